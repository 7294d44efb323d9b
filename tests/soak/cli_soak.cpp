// The soak of tarvex-cli in one process: every run goes the way the tool's main() goes, its
// command line parsed by ParseArguments and run by RunDownloadCommand or RunSetClock, so through
// the same CCliHost, event loop, serial port and transfer rules, against tarvex-unit on virtual
// COM 7. The tool runs one transfer per process; here the runs follow one another in one, so
// whatever a run leaves behind adds up. See soak_support.h for the runs, the faults and the
// figures.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_options.h"
#include "commands.h"
#include "link/clock.h"
#include "link/messages.h"
#include "schedule/schedule_file.h"
#include "soak_support.h"
#include "support/random_table.h"
#include "support/unit_process.h"

namespace {

using tarvex::CliOptions;

// The progress lines the tool prints, counted the way soak_support.h counts resends.
soak::RunReport ReadProgress(const std::string& progress) {
    soak::RunReport report;
    std::istringstream lines(progress);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" sent again") == std::string::npos) {
            continue;
        }
        if (line.find("tarvex-cli: block ") == 0) {
            ++report.blockResends;
        } else if (line.find("tarvex-cli: no reply, ") == 0) {
            ++report.controlResends;
        }
    }
    return report;
}

bool Parse(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
    const tarvex::ParseResult parsed = tarvex::ParseArguments(args);
    options = parsed.options;
    error = parsed.error;
    return parsed.ok;
}

class CCliSoak {
  public:
    explicit CCliSoak(std::string schedulePath) : m_schedulePath(std::move(schedulePath)) {}

    soak::RunReport Download(const soak::RunOrder& order) {
        tarvex::ProgramTable table;
        // A table of its own for every run, so that a table left from an earlier run cannot pass.
        unittest::FillRandom(table, order.run + 1);
        if (tarvex::WriteScheduleFile(m_schedulePath, table) != tarvex::FileStatus::Ok) {
            return Failed("cannot write " + m_schedulePath);
        }
        CliOptions options;
        std::string error;
        if (!Parse({"download", m_schedulePath, "--com", std::to_string(soak::COM), "--baud",
                    std::to_string(soak::BAUD)},
                   options, error)) {
            return Failed("the command line was refused: " + error);
        }
        std::ostringstream out;
        std::ostringstream err;
        const int code = tarvex::RunDownloadCommand(options, out, err);
        soak::RunReport report = ReadProgress(err.str());
        const std::string complete = std::string(tarvex::TEXT_DOWNLOAD_COMPLETE) + "\n";
        const std::string said = err.str();
        if (code != tarvex::EXIT_SUCCESS_CODE || said.size() < complete.size() ||
            said.compare(said.size() - complete.size(), complete.size(), complete) != 0) {
            report.error = "exit " + std::to_string(code) + "; the tool said:\n" + said;
            return report;
        }
        report.error = soak::CheckUnitFile(
            order.tablePath,
            std::vector<std::uint8_t>(table.bytes, table.bytes + tarvex::TABLE_SIZE), Waiter(),
            "table");
        return report;
    }

    soak::RunReport ClockSet(const soak::RunOrder& order) {
        const soak::Moment m = soak::MomentFor(order.run);
        char at[80];
        std::snprintf(at, sizeof at, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day,
                      m.hour, m.minute, m.second);
        CliOptions options;
        std::string error;
        if (!Parse({"set-clock", "--at", at, "--com", std::to_string(soak::COM), "--baud",
                    std::to_string(soak::BAUD)},
                   options, error)) {
            return Failed("the command line was refused: " + error);
        }
        std::ostringstream out;
        std::ostringstream err;
        const int code = tarvex::RunSetClock(options, out, err);
        soak::RunReport report = ReadProgress(err.str());
        if (code != tarvex::EXIT_SUCCESS_CODE ||
            err.str().find("the unit accepted the clock\n") == std::string::npos) {
            report.error = "exit " + std::to_string(code) + "; the tool said:\n" + err.str();
            return report;
        }
        report.error =
            soak::CheckUnitFile(order.clockPath, soak::ClockBytesOf(m), Waiter(), "clock");
        return report;
    }

    static std::function<void(int)> Waiter() {
        return [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    }

  private:
    static soak::RunReport Failed(std::string error) {
        soak::RunReport report;
        report.error = std::move(error);
        return report;
    }

    std::string m_schedulePath;
};

}  // namespace

int main(int argc, char** argv) {
    soak::Options options;
    int exit = 0;
    if (!soak::ParseOptions("tarvex-cli", argc, argv, options, exit)) {
        return exit;
    }
    unittest::ScopedRuntimeDir runtime;
    unittest::TempDir files;
    if (!runtime.Ok() || !files.Ok()) {
        std::fprintf(stderr, "soak: no private directories\n");
        return 1;
    }
    CCliSoak cli(files.File("soak.tvx"));
    soak::Hooks hooks;
    hooks.download = [&](const soak::RunOrder& order) { return cli.Download(order); };
    hooks.clockSet = [&](const soak::RunOrder& order) { return cli.ClockSet(order); };
    hooks.wait = CCliSoak::Waiter();
    return soak::Run("cli", options, hooks);
}
