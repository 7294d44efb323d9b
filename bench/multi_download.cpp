// Several units at once: tarvex-cli downloading one schedule to eight simulated units, each on a
// pseudo-terminal of its own and pacing its line at the baud rate, timed against the same tool
// downloading to one such unit in the same run. Each unit's received table is compared with the
// file and the tool's table of outcomes is read back; only then does a time count.
//   bench_multi_download --unit PATH --cli PATH [--units N] [--rounds N] [--baud RATE]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

constexpr double TARGET_RATIO = 1.10;

struct Setup {
    std::string unit;
    std::string cli;
    int baud = 115200;
};

// One download of the file to `count` units at once; the seconds from the tool's start to its
// end, or a negative number when anything was not as it must be (said on stderr).
double TimedDownload(const Setup& s, const bench::ScratchDir& dir,
                     const bench::RandomSchedule& schedule, unsigned count, unsigned round) {
    std::vector<bench::SimulatedUnit> units;
    std::vector<std::string> saved;
    std::vector<std::string> argv = {s.cli,     "download", schedule.path,
                                     "--quiet", "--baud",   std::to_string(s.baud)};
    for (unsigned i = 0; i < count; ++i) {
        saved.push_back(dir.File("r" + std::to_string(round) + "-" + std::to_string(count) + "-" +
                                 std::to_string(i)));
        units.emplace_back(
            s.unit, std::vector<std::string>{"--line-pace", "--exit-after", "download", "--save",
                                             saved.back(), "--quiet", "--timeout", "120"});
        argv.insert(argv.end(), {"--device", units.back().device});
    }
    const bench::Clock::time_point start = bench::Clock::now();
    bench::ChildProcess cli(argv);
    const std::string out = cli.ReadRest();
    const int cliStatus = cli.Wait();
    const double seconds = bench::Seconds(bench::Clock::now() - start);

    bool good = cliStatus == 0;
    if (!good) {
        std::fprintf(stderr, "%u units: tarvex-cli exited %d\n", count, cliStatus);
    }
    // One unit gets the single-port output (none on stdout); several get the table.
    std::string table;
    if (count > 1) {
        table = "PORT\tDEVICE\tOUTCOME\n";
        for (const bench::SimulatedUnit& unit : units) {
            table += unit.device + "\t" + unit.device + "\tcompleted\n";
        }
    }
    if (out != table) {
        std::fprintf(stderr, "%u units: the table is\n%s", count, out.c_str());
        good = false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const int unitStatus = units[i].process.Wait();
        const bool same = bench::ReadFile(saved[i]) == schedule.bytes;
        if (unitStatus != 0 || !same) {
            std::fprintf(stderr, "%u units: unit %s exited %d, its table %s\n", count,
                         units[i].device.c_str(), unitStatus, same ? "matches" : "differs");
            good = false;
        }
        ::unlink(saved[i].c_str());
    }
    return good ? seconds : -1.0;
}

void PrintRow(const std::string& measure, const std::string& result, const std::string& met) {
    bench::PrintRow(measure, result, bench::Format("<= %.2f x one unit", TARGET_RATIO), met);
}

}  // namespace

int main(int argc, char** argv) {
    Setup s;
    unsigned count = 8;
    unsigned rounds = 3;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--unit" && k + 1 < argc) {
            s.unit = argv[++k];
        } else if (arg == "--cli" && k + 1 < argc) {
            s.cli = argv[++k];
        } else if (arg == "--units" && k + 1 < argc) {
            count = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--rounds" && k + 1 < argc) {
            rounds = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--baud" && k + 1 < argc) {
            s.baud = std::atoi(argv[++k]);
        } else {
            std::fprintf(stderr,
                         "usage: bench_multi_download --unit PATH --cli PATH [--units N] "
                         "[--rounds N] [--baud RATE]\n");
            return 2;
        }
    }
    if (s.unit.empty() || s.cli.empty() || count < 2 || rounds < 1) {
        std::fprintf(stderr, "bench_multi_download: --unit and --cli are required, --units >= 2\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);

    const std::string measure = std::to_string(count) + " units at once at " +
                                std::to_string(s.baud) + " baud (tarvex-cli, line pace)";
    // One unit and all of them in turns, so that a change in the machine's load falls on both.
    std::vector<double> one;
    std::vector<double> all;
    int status = 0;
    try {
        const bench::ScratchDir dir("tarvex-bench-multi");
        const bench::RandomSchedule schedule(dir.File("schedule.tvx"), 8);
        for (unsigned r = 0; r < rounds; ++r) {
            const double single = TimedDownload(s, dir, schedule, 1, r);
            const double several = TimedDownload(s, dir, schedule, count, r);
            if (single < 0 || several < 0) {
                status = 1;
                break;
            }
            one.push_back(single);
            all.push_back(several);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_multi_download: %s\n", e.what());
        status = 1;
    }
    if (status != 0) {
        PrintRow(measure, "failed", "no");
        return status;
    }
    const double t1 = bench::Median(one);
    const double tn = bench::Median(all);
    const double ratio = tn / t1;
    char result[200];
    std::snprintf(result, sizeof result,
                  "%.3f s for %u, %.3f s for one (medians of %u rounds), ratio %.3f; every "
                  "table checked",
                  tn, count, t1, rounds, ratio);
    PrintRow(measure, result, ratio <= TARGET_RATIO ? "yes" : "no");
    return 0;
}
