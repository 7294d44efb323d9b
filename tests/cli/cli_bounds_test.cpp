// tarvex-cli against units that never let a transfer end, or end it out of turn: the time limit,
// SIGINT and SIGTERM end it as the window's cancel does; an end reply out of turn is no success;
// and the progress says when a download went back. The real binaries over a pseudo-terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "random_schedule.h"
#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "serial/com_ports.h"
#include "support/child_process.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Lines;
using test::RunProgram;
using test::RunResult;
using unittest::BackgroundProgram;
using unittest::TempDir;
using unittest::UnitProcess;

using test::CLI;
using test::LastLine;
using test::WriteRandomSchedule;
// From a signal, or from the time limit, to the end of the process: the cancel's settle pause
// and the process's own end.
constexpr std::chrono::milliseconds STOP_BOUND{TARVEX_STOP_BOUND_MS};

// "FILE" in a command stands for a schedule file written into `dir`.
std::vector<std::string> Command(std::vector<std::string> args, const TempDir& dir,
                                 const UnitProcess& unit) {
    for (std::string& a : args) {
        if (a == "FILE") {
            a = WriteRandomSchedule(dir, 17);
        }
    }
    args.insert(args.end(), {"--device", unit.DevicePath()});
    return args;
}

// The whole command line of a tarvex-cli run with `args`.
std::vector<std::string> WithCli(std::vector<std::string> args) {
    args.insert(args.begin(), CLI);
    return args;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// --- an end reply out of turn ---

struct EndedEarlyCase {
    const char* name;
    std::vector<std::string> command;  // before the port option
    const char* frame;                 // the unit answers this frame (1 the handshake) with an end
    const char* says;
};

void PrintTo(const EndedEarlyCase& c, std::ostream* os) {
    *os << c.name;
}

class CliEndedEarlyTest : public ::testing::TestWithParam<EndedEarlyCase> {};

TEST_P(CliEndedEarlyTest, ExitsWithOneSayingTheUnitEndedItEarly) {
    const EndedEarlyCase& c = GetParam();
    TempDir dir;
    const std::string table = dir.File("unit-table.bin");
    const std::string clock = dir.File("unit-clock.bin");
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--end-reply-at", c.frame, "--save", table, "--save-clock", clock}))
        << unit.Error();
    const RunResult r = RunProgram(CLI, Command(c.command, dir, unit));
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err << "\nunit:\n" << unit.Output();
    EXPECT_EQ(LastLine(r.err), std::string("tarvex-cli: ") + c.says) << r.err;
    EXPECT_EQ(r.err.find("数据下载完成！"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("accepted the clock"), std::string::npos) << r.err;
    unit.Stop();
    EXPECT_FALSE(std::filesystem::exists(table)) << unit.Output();
    EXPECT_FALSE(std::filesystem::exists(clock)) << unit.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CliEndedEarlyTest,
    ::testing::Values(
        // The handshake is frame 1, so frame 13 is block 12.
        EndedEarlyCase{"BlockAnswered",
                       {"download", "FILE"},
                       "13",
                       "the unit ended the download early, at block 12/40 (program 2, block 2): "
                       "it does not hold the schedule"},
        EndedEarlyCase{"DownloadHandshake",
                       {"download", "FILE", "--quiet"},
                       "1",
                       "the unit ended the download early, before the first block went out: it "
                       "does not hold the schedule"},
        EndedEarlyCase{"ClockSetHandshake",
                       {"set-clock", "--at", "2024-05-01 13:45:30"},
                       "1",
                       "the unit ended the clock set early, before the clock frame went out: its "
                       "clock was not set"}),
    [](const ::testing::TestParamInfo<EndedEarlyCase>& info) { return info.param.name; });

// --- the time limit ---

struct TimeoutCase {
    const char* name;
    std::vector<std::string> unitFaults;
    std::vector<std::string> command;  // before the port option; a --timeout of 3 s follows
    const char* position;              // a regular expression for how far it got
};

void PrintTo(const TimeoutCase& c, std::ostream* os) {
    *os << c.name;
}

class CliTimeoutTest : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(CliTimeoutTest, EndsTheTransferAndSaysHowFarItGot) {
    const TimeoutCase& c = GetParam();
    TempDir dir;
    const std::string table = dir.File("unit-table.bin");
    std::vector<std::string> unitArgs = {"--save", table};
    unitArgs.insert(unitArgs.end(), c.unitFaults.begin(), c.unitFaults.end());
    UnitProcess unit;
    ASSERT_TRUE(unit.Start(unitArgs)) << unit.Error();
    std::vector<std::string> args = Command(c.command, dir, unit);
    args.insert(args.end(), {"--timeout", "3"});
    const auto start = Clock::now();
    const RunResult r = RunProgram(CLI, args);
    const auto took = Clock::now() - start;
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err << "\nunit:\n" << unit.Output();
    EXPECT_GE(took, 3s);
    // The limit, then the cancel's steps; and the process's own start.
    EXPECT_LT(took, 3s + STOP_BOUND + 1s);
    const std::string last = LastLine(r.err);
    EXPECT_TRUE(std::regex_match(
        last, std::regex(std::string("tarvex-cli: timed out after 3 s, ") + c.position +
                         ", ([0-9]+ frames?|no frame) sent again: the "
                         "(download|clock set) was ended")))
        << last;
    // Ended as a cancel ends it: no failure message, and nothing claimed.
    EXPECT_EQ(r.err.find("数据发送失败！"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("数据下载完成！"), std::string::npos) << r.err;
    unit.Stop();
    EXPECT_FALSE(std::filesystem::exists(table)) << unit.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Units, CliTimeoutTest,
    ::testing::Values(
        // Every reply after the resend: each names a block already answered.
        TimeoutCase{"LateUnit",
                    {"--delay", "2100"},
                    {"download", "FILE"},
                    "(at block [0-9]+/40 "
                    "\\(program [1-4], "
                    "block [0-9]+\\)|before "
                    "the first block went "
                    "out)"},
        // Stalled past the resend after every frame: each reply is to a copy already answered,
        // and the copies pile up unread on the line.
        TimeoutCase{"StalledUnit",
                    {"--stall", "2300"},
                    {"download", "FILE", "--quiet"},
                    "(at block [0-9]+/40 \\(program 1, block [0-9]+\\)|before the first block went "
                    "out)"},
        // Status 2 for ever.
        TimeoutCase{"BusyUnit",
                    {"--busy"},
                    {"download", "FILE", "--quiet"},
                    "at block 1/40 \\(program 1, block 1\\)"},
        // The failure would come only at 8 s.
        TimeoutCase{"SilentUnitClockSet",
                    {"--silent"},
                    {"set-clock", "--now"},
                    "before the clock frame went out"}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return info.param.name; });

TEST(CliTimeoutTest, NoLimitAtZero) {
    TempDir dir;
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--exit-after", "download"})) << unit.Error();
    const RunResult r =
        RunProgram(CLI, Command({"download", "FILE", "--timeout", "0", "--quiet"}, dir, unit));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LastLine(r.err), "数据下载完成！") << r.err;
    EXPECT_EQ(r.err.find("timed out"), std::string::npos) << r.err;
}

// --- signals ---

struct SignalCase {
    const char* name;
    int number;
    std::vector<std::string> unitFaults;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CliSignalTest, EndsARunningDownloadAtOnceAndReleasesThePort) {
    const SignalCase& c = GetParam();
    TempDir dir;
    UnitProcess unit;
    ASSERT_TRUE(unit.Start(c.unitFaults)) << unit.Error();
    BackgroundProgram cli(dir, "cli");
    ASSERT_TRUE(cli.Start(WithCli(Command({"download", "FILE", "--timeout", "0"}, dir, unit))))
        << cli.Error();
    ASSERT_TRUE(cli.WaitForErr("block 1/40 (program 1, block 1)", 20s)) << cli.Err();

    const auto signalled = Clock::now();
    cli.Signal(c.number);
    const std::optional<int> code = cli.Wait(10s);
    const auto took = Clock::now() - signalled;
    ASSERT_TRUE(code.has_value()) << cli.Err();
    EXPECT_EQ(*code, 6) << cli.Err();
    EXPECT_LT(took, STOP_BOUND) << "the cancel's steps take half a second";
    const std::string last = LastLine(cli.Err());
    EXPECT_EQ(last.rfind(std::string("tarvex-cli: stopped by ") + c.name + ", at block ", 0), 0u)
        << last;
    EXPECT_NE(last.find(": the download was ended"), std::string::npos) << last;

    // Released: another opening takes the line at once, and a transfer on it goes through.
    int error = 0;
    const int fd = OpenComDevice(unit.DevicePath(), &error);
    EXPECT_GE(fd, 0) << std::strerror(error);
    if (fd >= 0) {
        CloseComDevice(fd);
    }
    const RunResult next = RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath()});
    EXPECT_EQ(next.exitCode, 0) << next.err << "\nunit:\n" << unit.Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, {"--busy"}},
                                           SignalCase{"SIGINT", SIGINT, {"--busy"}}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return info.param.name;
                         });

TEST(CliSignalTest, StopsEveryTransferOfSeveralPorts) {
    TempDir dir;
    UnitProcess first;
    UnitProcess second;
    ASSERT_TRUE(first.Start({"--busy"})) << first.Error();
    ASSERT_TRUE(second.Start({"--busy"})) << second.Error();
    BackgroundProgram cli(dir, "cli");
    std::vector<std::string> args = Command({"download", "FILE"}, dir, first);
    args.insert(args.end(), {"--device", second.DevicePath()});
    ASSERT_TRUE(cli.Start(WithCli(args))) << cli.Error();
    for (const UnitProcess* unit : {&first, &second}) {
        ASSERT_TRUE(cli.WaitForErr(unit->DevicePath() + ": tarvex-cli: block 1/40", 20s))
            << cli.Err();
    }
    const auto signalled = Clock::now();
    cli.Signal(SIGTERM);
    const std::optional<int> code = cli.Wait(10s);
    const auto took = Clock::now() - signalled;
    ASSERT_TRUE(code.has_value()) << cli.Err();
    EXPECT_EQ(*code, 6) << cli.Err();
    EXPECT_LT(took, STOP_BOUND) << "the transfers end side by side";
    EXPECT_EQ(
        Lines(cli.Out()),
        (std::vector<std::string>{"PORT\tDEVICE\tOUTCOME",
                                  first.DevicePath() + "\t" + first.DevicePath() + "\tstopped",
                                  second.DevicePath() + "\t" + second.DevicePath() + "\tstopped"}));
    for (const UnitProcess* unit : {&first, &second}) {
        EXPECT_NE(cli.Err().find(unit->DevicePath() + ": tarvex-cli: stopped by SIGTERM, at block"),
                  std::string::npos)
            << cli.Err();
    }
}

// --- going back ---

TEST(CliProgressTest, SaysWhenTheDownloadGoesBackToABlockAlreadyPassed) {
    TempDir dir;
    UnitProcess unit;
    // Status 9 to block 2:3: the download starts over at the first block.
    ASSERT_TRUE(unit.Start({"--reject-block", "2:3:9", "--exit-after", "download"}))
        << unit.Error();
    const RunResult r = RunProgram(CLI, Command({"download", "FILE"}, dir, unit));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // After the restart every block up to the one answered with 9 is one already passed.
    std::vector<std::string> back;
    for (const std::string& line : Lines(r.err)) {
        if (line.find("going back") != std::string::npos) {
            back.push_back(line);
        }
    }
    std::vector<std::string> expected;
    for (unsigned n = 1; n <= 13; ++n) {
        const unsigned program = (n - 1) / 10 + 1;
        const unsigned block = (n - 1) % 10 + 1;
        expected.push_back("tarvex-cli: block " + std::to_string(n) + "/40 (program " +
                           std::to_string(program) + ", block " + std::to_string(block) +
                           "), going back: 重新从第" + std::to_string(program) + "套程序 第" +
                           std::to_string(block) + "块");
    }
    EXPECT_EQ(back, expected) << r.err;
    // Block 14 was never passed: the second time it is sent it is plain progress.
    EXPECT_EQ(Count(r.err, "tarvex-cli: block 14/40 (program 2, block 4)\n"), 1u) << r.err;
    EXPECT_EQ(LastLine(r.err), "数据下载完成！");
}

}  // namespace
}  // namespace tarvex
