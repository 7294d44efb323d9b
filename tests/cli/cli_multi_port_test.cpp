// tarvex-cli with several ports at once against simulated units over pseudo-terminals: units that
// answer (by COM number and by path), a silent one and a port that is not there, in one run; the
// table on stdout, the lines on stderr, the exit code, and what each unit really received.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "support/random_table.h"
#include "support/temp_dir.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using namespace tarvex::test;
using namespace unittest;

// Runs the real command line against several simulated units and compares its stdout, stderr and
// exit code, and the bytes each unit saved, with what the case predicts. The parameterized test
// starts the units first, because their device paths go on the command line, and fills parallel
// vectors that its later loops read by port index. The binary then runs once for all the ports,
// and a unit is waited for or stopped before its saved file is looked at. The standalone tests
// cover a repeated device, the time limit and a single port.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The order of ports in a case is the order of the arguments and of the table's rows. A silent
// unit's port opens and its transfer then fails, while a missing path never opens, so the two have
// different outcomes.
enum class Port {
    AnswersByCom,     // a unit published as a COM number, given with --com
    AnswersByDevice,  // a unit given by its device path
    Silent,           // a unit that never answers, given by its path
    Missing,          // a device path with nothing behind it
};

enum class Job { Download, ClockAt, ClockNow };

struct MultiCase {
    const char* name;
    Job job;
    std::vector<Port> ports;
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup and names the case on a failure; without it
// the struct would be printed as raw bytes.
void PrintTo(const MultiCase& c, std::ostream* os) {
    *os << c.name;
}

// With no default in the switch, a compiler that warns about unhandled enumerators points here
// when Port grows. Missing breaks to the final return, which gives the function a value on every
// path.
const char* ExpectedOutcome(Port port) {
    switch (port) {
        case Port::AnswersByCom:
        case Port::AnswersByDevice:
            return "completed";
        case Port::Silent:
            return "failed";
        case Port::Missing:
            break;
    }
    return "not opened";
}

class CliMultiPortTest : public ::testing::TestWithParam<MultiCase> {};

TEST_P(CliMultiPortTest, EveryPortGetsItsOwnTransferAndItsLineInTheTable) {
    const MultiCase& c = GetParam();
    ScopedRuntimeDir runtime;
    ASSERT_TRUE(runtime.Ok());
    TempDir dir;
    ASSERT_TRUE(dir.Ok());

    const ProgramTable table = unittest::RandomTable(16);
    const std::string file = dir.File("school.tvx");
    ASSERT_EQ(WriteScheduleFile(file, table), FileStatus::Ok);

    // One unit (or none) per port, each with its own file for what it received.
    std::vector<std::unique_ptr<UnitProcess>> units;
    std::vector<std::string> saved;
    std::vector<std::string> labels;
    std::vector<std::string> devices;
    std::vector<std::string> cli;
    const bool download = c.job == Job::Download;
    if (download) {
        cli = {"download", file, "--quiet"};
    } else if (c.job == Job::ClockAt) {
        cli = {"set-clock", "--at", "2024-05-01 13:45:30", "--quiet"};
    } else {
        cli = {"set-clock", "--now", "--quiet"};
    }
    // Each COM port takes the next number, so ThreeAnswer uses COM30 and COM31; a number given
    // twice would be refused.
    unsigned com = 30;
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        const Port port = c.ports[i];
        saved.push_back(dir.File("received-" + std::to_string(i)));
        // A missing port gets an object too, never started, so that units[i] stays in step with
        // ports[i] and saved[i].
        units.push_back(std::make_unique<UnitProcess>());
        UnitProcess& unit = *units.back();
        std::vector<std::string> args = {download ? "--save" : "--save-clock", saved.back(),
                                         "--quiet", "--timeout", "30"};
        // A silent unit has no completed transfer to exit after, so it is left running until the
        // test stops it below.
        if (port == Port::Silent) {
            args.push_back("--silent");
        } else {
            args.insert(args.end(), {"--exit-after", download ? "download" : "clock"});
        }
        switch (port) {
            case Port::AnswersByCom:
                ASSERT_TRUE(unit.StartOnCom(com, args)) << unit.Error();
                labels.push_back("COM" + std::to_string(com));
                // The table shows the COM name under PORT but the real device under DEVICE, so the
                // published link is followed to its target. This has to come after StartOnCom:
                // with no link there yet, Resolved would hand back the link's own path.
                devices.push_back(Resolved(runtime.ComLink(com)));
                cli.insert(cli.end(), {"--com", std::to_string(com)});
                ++com;
                break;
            case Port::AnswersByDevice:
            case Port::Silent:
                ASSERT_TRUE(unit.Start(args)) << unit.Error();
                labels.push_back(unit.DevicePath());
                devices.push_back(unit.DevicePath());
                cli.insert(cli.end(), {"--device", unit.DevicePath()});
                break;
            case Port::Missing:
                // Nothing creates this name in the test's own directory, and the index keeps
                // several missing ports in one case apart.
                labels.push_back(dir.File("ttyUSB-gone-" + std::to_string(i)));
                devices.push_back(labels.back());
                cli.insert(cli.end(), {"--device", labels.back()});
                break;
        }
    }

    const std::time_t before = std::time(nullptr);
    const RunResult r = RunProgram(CLI, cli);
    const std::time_t after = std::time(nullptr);
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;

    // Rows come in command-line order, whichever port finishes first: MissingFirst expects its
    // "not opened" row and then the "completed" one.
    std::string expected = "PORT\tDEVICE\tOUTCOME\n";
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        expected += labels[i] + "\t" + devices[i] + "\t" + ExpectedOutcome(c.ports[i]) + "\n";
    }
    EXPECT_EQ(r.out, expected) << r.err;

    // Each port's own lines lead with its name, the window's verdict among them; the summary
    // comes last.
    std::size_t completed = 0;
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        // The newline ties the label to the start of a line; err gets one in front as well, so
        // that the very first line can match.
        const std::string lead = "\n" + labels[i] + ": ";
        const std::string err = "\n" + r.err;
        switch (c.ports[i]) {
            case Port::AnswersByCom:
            case Port::AnswersByDevice:
                ++completed;
                if (download) {
                    EXPECT_NE(err.find(lead + "数据下载完成！\n"), std::string::npos) << r.err;
                }
                break;
            case Port::Silent:
                EXPECT_NE(err.find(lead + "数据发送失败！\n"), std::string::npos) << r.err;
                break;
            case Port::Missing:
                EXPECT_NE(err.find(lead + "tarvex-cli: cannot open " + labels[i]),
                          std::string::npos)
                    << r.err;
                break;
        }
    }
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    // SilentAndMissing has two answering ports out of four, so its last line is "tarvex-cli: 2 of
    // 4 ports completed".
    EXPECT_EQ(lines.back(), "tarvex-cli: " + std::to_string(completed) + " of " +
                                std::to_string(c.ports.size()) + " ports completed");
    for (std::size_t l = 0; l + 1 < lines.size(); ++l) {
        bool led = false;
        for (const std::string& label : labels) {
            // The match is anchored at position 0 and takes in the colon, so a line of /dev/pts/12
            // does not pass for one of /dev/pts/1.
            led = led || lines[l].rfind(label + ": ", 0) == 0;
        }
        EXPECT_TRUE(led) << "a line of no port: " << lines[l];
    }

    // What each unit has is what was sent, and only the answering ones have anything.
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        const Port port = c.ports[i];
        if (port == Port::Missing) {
            continue;
        }
        if (port == Port::Silent) {
            units[i]->Stop();
            EXPECT_FALSE(std::filesystem::exists(saved[i])) << labels[i];
            continue;
        }
        // The unit exits by itself after its one transfer; waiting for that means its file is
        // finished before ReadBytes opens it.
        EXPECT_EQ(units[i]->Wait(10s), std::optional<int>(0)) << units[i]->Output();
        const std::vector<std::uint8_t> got = ReadBytes(saved[i]);
        if (download) {
            EXPECT_EQ(got,
                      std::vector<std::uint8_t>(std::begin(table.bytes), std::end(table.bytes)))
                << labels[i];
        } else if (c.job == Job::ClockAt) {
            // 2024-05-01 13:45:30 as clock bytes: 2024 - 2000 = 24 (0x18), month 5, day 1, hour 13
            // (0x0D), minute 45 (0x2D), second 30 (0x1E), and 3 for Wednesday.
            EXPECT_EQ(got, (std::vector<std::uint8_t>{0x18, 0x05, 0x01, 0x0D, 0x2D, 0x1E, 0x03}))
                << labels[i];
        } else {
            ASSERT_EQ(got.size(), 7u) << labels[i];
            const std::time_t sent = LocalTimeOf(got);
            // Both bounds are inclusive because the clock bytes and the two readings carry whole
            // seconds: a run within one second gives before == sent == after.
            EXPECT_GE(sent, before) << labels[i];
            EXPECT_LE(sent, after) << labels[i];
        }
    }
}

// The exit code is 0 when all ports complete, 1 when a port that opened fails, and 4 when one
// cannot be opened; 4 wins when both happen, as in SilentAndMissing. MissingFirst shows that a
// port that cannot be opened does not keep the next one from its transfer. The case names become
// part of the test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliMultiPortTest,
    ::testing::Values(
        MultiCase{"ThreeAnswer",
                  Job::Download,
                  {Port::AnswersByCom, Port::AnswersByDevice, Port::AnswersByCom},
                  0},
        MultiCase{"OneSilent",
                  Job::Download,
                  {Port::AnswersByDevice, Port::Silent, Port::AnswersByCom},
                  1},
        MultiCase{"SilentAndMissing",
                  Job::Download,
                  {Port::AnswersByCom, Port::Silent, Port::Missing, Port::AnswersByDevice},
                  4},
        MultiCase{"MissingFirst", Job::Download, {Port::Missing, Port::AnswersByDevice}, 4},
        MultiCase{"ClockAnswer", Job::ClockAt, {Port::AnswersByDevice, Port::AnswersByCom}, 0},
        MultiCase{"ClockSilentAndMissing",
                  Job::ClockAt,
                  {Port::AnswersByDevice, Port::Silent, Port::Missing, Port::AnswersByCom},
                  4},
        MultiCase{"ClockNowSilent",
                  Job::ClockNow,
                  {Port::AnswersByCom, Port::Silent, Port::AnswersByDevice},
                  1}),
    [](const ::testing::TestParamInfo<MultiCase>& info) { return info.param.name; });

// The two names differ as text, so the clash shows only once COM33 is traced to its device. The
// unrelated port stands between them on the command line and must receive nothing either: the
// check has to cover the whole list before the first transfer starts.
TEST(CliMultiPortTest, OneDeviceGivenTwiceIsRefusedBeforeAnythingIsSent) {
    ScopedRuntimeDir runtime;
    ASSERT_TRUE(runtime.Ok());
    UnitProcess unit;
    ASSERT_TRUE(unit.StartOnCom(33, {"--timeout", "30"})) << unit.Error();
    UnitProcess other;
    ASSERT_TRUE(other.Start({"--timeout", "30"})) << other.Error();
    // COM33 is the unit's link; its device path is the same line under another name.
    const RunResult r = RunProgram(CLI, {"set-clock", "--now", "--com", "33", "--device",
                                         other.DevicePath(), "--device", unit.DevicePath()});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("COM33 and " + unit.DevicePath() + " are the same device"),
              std::string::npos)
        << r.err;
    // Both units are stopped before their output is read, because the frame count is in the line
    // about stopping.
    unit.Stop();
    other.Stop();
    EXPECT_NE(unit.Output().find("stopped: 0 frames"), std::string::npos) << unit.Output();
    EXPECT_NE(other.Output().find("stopped: 0 frames"), std::string::npos) << other.Output();
}

TEST(CliMultiPortTest, TheTimeLimitHoldsForEachPortOnItsOwn) {
    // A unit that asks for every block again never finishes; the limit ends its transfer alone,
    // while the one beside it completes.
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    ProgramTable table;
    InitProgramTable(table);
    const std::string file = dir.File("school.tvx");
    ASSERT_EQ(WriteScheduleFile(file, table), FileStatus::Ok);
    const std::string saved = dir.File("received");
    UnitProcess good;
    ASSERT_TRUE(good.Start({"--save", saved, "--exit-after", "download", "--quiet"}))
        << good.Error();
    UnitProcess busy;
    // The unit's own 30 seconds are far longer than the tool's 3, so the tool's limit is the one
    // that ends this transfer.
    ASSERT_TRUE(busy.Start({"--busy", "--quiet", "--timeout", "30"})) << busy.Error();

    const RunResult r =
        RunProgram(CLI, {"download", file, "--device", good.DevicePath(), "--device",
                         busy.DevicePath(), "--timeout", "3", "--quiet"});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "PORT\tDEVICE\tOUTCOME\n" + good.DevicePath() + "\t" + good.DevicePath() +
                         "\tcompleted\n" + busy.DevicePath() + "\t" + busy.DevicePath() +
                         "\tfailed\n")
        << r.err;
    EXPECT_NE(r.err.find(busy.DevicePath() + ": tarvex-cli: timed out after 3 s"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(good.DevicePath() + ": 数据下载完成！"), std::string::npos) << r.err;
    EXPECT_EQ(good.Wait(10s), std::optional<int>(0)) << good.Output();
    EXPECT_EQ(ReadBytes(saved),
              std::vector<std::uint8_t>(std::begin(table.bytes), std::end(table.bytes)));
}

TEST(CliMultiPortTest, OnePortKeepsTheSinglePortOutput) {
    // Given once, a port runs as it always did: no table, no port names before the lines.
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--exit-after", "clock", "--quiet"})) << unit.Error();
    const RunResult r = RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The lines lead with the program's name here, where a run over several ports would put the
    // port's label in front of it.
    for (const std::string& line : Lines(r.err)) {
        EXPECT_EQ(line.rfind("tarvex-cli: ", 0), 0u) << line;
    }
    EXPECT_EQ(unit.Wait(10s), std::optional<int>(0)) << unit.Output();
}

}  // namespace
}  // namespace tarvex
