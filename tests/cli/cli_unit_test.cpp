// tarvex-cli against the simulated unit over a pseudo-terminal: the real binary, the real serial
// port, the real transfer rules, and tarvex-unit misbehaving on request at the other end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "random_schedule.h"
#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "serial/com_ports.h"
#include "support/temp_dir.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using namespace tarvex::test;
using namespace unittest;

// The unit at the far end of a run: on COM `com`, published in a virtual-port directory of the
// test's own, or on its pseudo-terminal's path, which is opened as it is and needs no directory.
class FarUnit {
  public:
    FarUnit(bool viaCom, unsigned com) : m_viaCom(viaCom), m_com(com) {
        if (viaCom) {
            m_runtime.emplace();
        }
    }

    // Starts the unit with `args`; false with Error() saying why when it does not run.
    bool Start(const std::vector<std::string>& args) {
        if (m_runtime && !m_runtime->Ok()) {
            m_error = "no private directory for the virtual ports";
            return false;
        }
        return m_viaCom ? m_unit.StartOnCom(m_com, args) : m_unit.Start(args);
    }
    std::string Error() const { return m_error.empty() ? m_unit.Error() : m_error; }
    UnitProcess& Unit() { return m_unit; }

    // Runs tarvex-cli with `args` and the port option that reaches this unit: --com N or
    // --device PATH.
    RunResult RunCli(std::vector<std::string> args) const {
        if (m_viaCom) {
            args.insert(args.end(), {"--com", std::to_string(m_com)});
        } else {
            args.insert(args.end(), {"--device", m_unit.DevicePath()});
        }
        return RunProgram(CLI, args);
    }

  private:
    std::optional<ScopedRuntimeDir> m_runtime;  // outlives the unit, which publishes into it
    UnitProcess m_unit;
    bool m_viaCom;
    unsigned m_com;
    std::string m_error;
};

struct DownloadCase {
    const char* name;
    bool viaCom;  // --com N through a published link, otherwise --device PATH
    const char* baud;
    std::vector<std::string> faults;
};

void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDownloadTest : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(CliDownloadTest, TheUnitReceivesTheFileByteForByte) {
    const DownloadCase& c = GetParam();
    FarUnit far(c.viaCom, 6);
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = WriteRandomSchedule(dir, 10);
    const std::string saved = dir.File("received.bin");

    std::vector<std::string> args = {"--save", saved, "--exit-after", "download"};
    args.insert(args.end(), c.faults.begin(), c.faults.end());
    ASSERT_TRUE(far.Start(args)) << far.Error();

    const RunResult r = far.RunCli({"download", file, "--baud", c.baud});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << far.Unit().Output();
    EXPECT_EQ(LastLine(r.err), "数据下载完成！") << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("block 40/40 (program 4, block 10)"), std::string::npos) << r.err;

    EXPECT_EQ(far.Unit().Wait(10s), std::optional<int>(0)) << far.Unit().Output();
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file)) << far.Unit().Output();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CliDownloadTest,
    ::testing::Values(DownloadCase{"Device", false, "115200", {}},
                      DownloadCase{"Com", true, "19200", {}},
                      DownloadCase{"Com9600", true, "9600", {}},
                      DownloadCase{"ResendAsked", false, "115200", {"--ask-resend", "4:10"}},
                      DownloadCase{
                          "RejectStartsOver", false, "115200", {"--reject-block", "2:7:9"}},
                      DownloadCase{"Noise", false, "115200", {"--noise", "7"}},
                      DownloadCase{"AltSync", true, "115200", {"--alt-sync"}},
                      // One frame lost: the timer's resend after 2 s carries the download on.
                      DownloadCase{"LostFrame", false, "115200", {"--ignore-first", "1"}}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return info.param.name; });

struct RepeatCase {
    const char* name;
    std::vector<std::string> faults;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRepeatedLastReplyTest : public ::testing::TestWithParam<RepeatCase> {};

// The last block's acceptance comes three times: once the download has completed, the copies
// belong to nothing, whether they come with the first or during the closing pause.
TEST_P(CliRepeatedLastReplyTest, CompletesOnceAndSendsOneEndFrame) {
    TempDir dir;
    const std::string file = WriteRandomSchedule(dir, 12);
    const std::string saved = dir.File("received.bin");
    std::vector<std::string> args = {"--save",   saved,      "--exit-after",
                                     "download", "--double", "41,41"};
    args.insert(args.end(), GetParam().faults.begin(), GetParam().faults.end());
    UnitProcess unit;
    ASSERT_TRUE(unit.Start(args)) << unit.Error();

    const RunResult r = RunProgram(CLI, {"download", file, "--device", unit.DevicePath()});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << unit.Output();
    std::size_t completions = 0;
    for (const std::string& line : Lines(r.err)) {
        completions += line == "数据下载完成！" ? 1 : 0;
    }
    EXPECT_EQ(completions, 1u) << r.err;
    EXPECT_EQ(LastLine(r.err), "数据下载完成！") << r.err;
    EXPECT_EQ(r.err.find("请先打开串口！"), std::string::npos) << r.err;

    ASSERT_EQ(unit.Wait(10s), std::optional<int>(0)) << unit.Output();
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file));
    // The handshake, 40 blocks and one end frame: nothing went out after the end.
    EXPECT_NE(unit.Output().find("stopped: 42 frames, 1 downloads"), std::string::npos)
        << unit.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Copies, CliRepeatedLastReplyTest,
    ::testing::Values(RepeatCase{"BackToBack", {}},
                      // 150 and 300 ms after the first: inside the 500 ms closing pause.
                      RepeatCase{"DuringTheClosingPause", {"--double-gap", "150"}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return info.param.name; });

struct ClockCase {
    const char* at;
    std::vector<std::uint8_t> bytes;  // as the clock page composes them
    bool viaCom = false;              // --com N through a published link, otherwise --device
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.at;
}

class CliClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(CliClockTest, TheUnitGetsTheBytesTheClockPageComposes) {
    const ClockCase& c = GetParam();
    FarUnit far(c.viaCom, 11);
    TempDir dir;
    const std::string saved = dir.File("clock.bin");
    ASSERT_TRUE(far.Start({"--save-clock", saved, "--exit-after", "clock"})) << far.Error();

    const RunResult r = far.RunCli({"set-clock", "--at", c.at});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << far.Unit().Output();
    EXPECT_EQ(far.Unit().Wait(10s), std::optional<int>(0)) << far.Unit().Output();

    const std::vector<std::uint8_t> got = ReadBytes(saved);
    EXPECT_EQ(got, c.bytes);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ASSERT_EQ(std::sscanf(c.at, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second),
              6);
    const ClockBytes page = ComposeClockBytes(year, month, day, hour, minute, second);
    EXPECT_EQ(got, std::vector<std::uint8_t>(page.begin(), page.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, CliClockTest,
    ::testing::Values(
        ClockCase{"2016-03-07 14:30:00", {0x10, 0x03, 0x07, 0x0E, 0x1E, 0x00, 0x01}, true},
        ClockCase{"2024-05-01 13:45:30", {0x18, 0x05, 0x01, 0x0D, 0x2D, 0x1E, 0x03}},
        ClockCase{"2023-01-01 00:00:00", {0x17, 0x01, 0x01, 0x00, 0x00, 0x00, 0x07}},
        ClockCase{"2024-02-29 23:59:59", {0x18, 0x02, 0x1D, 0x17, 0x3B, 0x3B, 0x04}},
        ClockCase{"2255-12-31 12:00:00", {0xFF, 0x0C, 0x1F, 0x0C, 0x00, 0x00, 0x01}}));

TEST(CliClockNowTest, SendsTheLocalTimeOfTheMomentItRuns) {
    TempDir dir;
    const std::string saved = dir.File("clock.bin");
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--save-clock", saved, "--exit-after", "clock"})) << unit.Error();
    const std::time_t before = std::time(nullptr);
    const RunResult r =
        RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath(), "--quiet"});
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "--quiet leaves only messages, and a clock set has none";
    ASSERT_EQ(unit.Wait(10s), std::optional<int>(0)) << unit.Output();
    const std::vector<std::uint8_t> got = ReadBytes(saved);
    ASSERT_EQ(got.size(), 7u);
    const std::time_t sent = LocalTimeOf(got);
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, after);
    // The weekday byte is the date's, as the C library's calendar reckons it (1 Monday .. 7
    // Sunday), and the one the clock page computes.
    std::tm date{};
    date.tm_year = 2000 + got[0] - 1900;
    date.tm_mon = got[1] - 1;
    date.tm_mday = got[2];
    date.tm_hour = 12;
    ASSERT_NE(timegm(&date), static_cast<std::time_t>(-1));
    EXPECT_EQ(got[6], date.tm_wday == 0 ? 7 : date.tm_wday);
    EXPECT_EQ(got[6], ComposeClockBytes(2000 + got[0], got[1], got[2], 0, 0, 0)[6]);
}

// --now sends the clock on the turn of a second, carrying that second: at the unit it stands
// within 0.05 s of this computer's clock, every time.
TEST(CliClockNowTest, TheUnitsClockIsWithinFiftyMillisecondsOfTheComputers) {
    constexpr int RUNS = 5;
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--timeout", "120"})) << unit.Error();
    for (int run = 0; run < RUNS; ++run) {
        const RunResult r =
            RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath(), "--quiet"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::vector<double> offsets = ClockOffsetsAtArrival(unit.Output());
    ASSERT_EQ(offsets.size(), static_cast<std::size_t>(RUNS)) << unit.Output();
    for (const double offset : offsets) {
        EXPECT_LE(std::abs(offset), 0.05) << unit.Output();
    }
}

struct SilentCase {
    const char* name;
    std::vector<std::string> command;  // before the port option
    const char* resent;
};

void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSilentUnitTest : public ::testing::TestWithParam<SilentCase> {};

TEST_P(CliSilentUnitTest, FailsWithTheWindowsTextAfterThreeResends) {
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--silent"})) << unit.Error();
    TempDir dir;
    std::vector<std::string> args = GetParam().command;
    for (std::string& a : args) {
        if (a == "FILE") {
            a = WriteRandomSchedule(dir, 3);
        }
    }
    args.insert(args.end(), {"--device", unit.DevicePath()});
    const RunResult r = RunProgram(CLI, args);  // about 9 s: 0.5 settle, 8 s, 0.5 close
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(LastLine(r.err), "数据发送失败！") << r.err;
    for (const char* round : {"(1 of 3)", "(2 of 3)", "(3 of 3)"}) {
        EXPECT_NE(r.err.find(std::string(GetParam().resent) + " sent again " + round),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(r.err.find("(4 of 3)"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliSilentUnitTest,
    ::testing::Values(SilentCase{"Download", {"download", "FILE"}, "handshake"},
                      SilentCase{"ClockSet", {"set-clock", "--now"}, "handshake"}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

TEST(CliUnitTest, AUnitThatHangsUpMidDownloadFails) {
    // The unit answers the handshake and two blocks, then closes its end of the line: the tool
    // neither hangs nor claims success.
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--hang-up-after", "3"})) << unit.Error();
    TempDir dir;
    const RunResult r =
        RunProgram(CLI, {"download", WriteRandomSchedule(dir, 4), "--device", unit.DevicePath()});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err << "\nunit:\n" << unit.Output();
    EXPECT_EQ(r.err.find("数据下载完成！"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("数据发送失败！"), std::string::npos) << r.err;
}

TEST(CliUnitTest, APortThatCannotBeOpenedGivesTheWindowsWarning) {
    ScopedRuntimeDir runtime;
    const std::string ports = runtime.Path() + "/tarvex";
    ASSERT_EQ(::mkdir(ports.c_str(), 0700), 0);
    // A link to nothing: COM 9 stands for a device that is not there.
    ASSERT_EQ(::symlink((runtime.Path() + "/gone").c_str(), runtime.ComLink(9).c_str()), 0);
    const RunResult r = RunProgram(CLI, {"set-clock", "--now", "--com", "9"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(Lines(r.err).at(0), "打开Com9 失败，请换一个串口打开!") << r.err;
}

TEST(CliUnitTest, ADeviceHeldByAnotherProgramIsNotTaken) {
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--exit-after", "clock"})) << unit.Error();
    int error = 0;
    const int held = OpenComDevice(unit.DevicePath(), &error);
    ASSERT_GE(held, 0) << std::strerror(error);
    const RunResult r = RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath()});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("cannot open " + unit.DevicePath()), std::string::npos) << r.err;
    CloseComDevice(held);

    // Once it is let go the same command goes through.
    const RunResult again = RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(CliUnitTest, DevicesThatAreNoSerialLineAreRefused) {
    TempDir dir;
    std::ofstream(dir.File("plain-file")) << "x";
    const struct {
        std::string device;
        const char* why;
    } rows[] = {
        {dir.File("missing"), "No such file or directory"},
        {dir.File("plain-file"), "not a device"},
        {dir.Path(), "not a device"},
        {"/dev/null", "cannot open /dev/null"},  // a device, but no terminal
    };
    for (const auto& row : rows) {
        const RunResult r = RunProgram(CLI, {"set-clock", "--now", "--device", row.device});
        EXPECT_EQ(r.exitCode, 4) << row.device << ": " << r.err;
        EXPECT_NE(r.err.find("cannot open " + row.device), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(row.why), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("handshake"), std::string::npos) << "nothing was sent: " << r.err;
    }
}

TEST(CliUnitTest, ADeviceReachedThroughLinksWorks) {
    // Stable names such as /dev/serial/by-id/... are links, often relative ones.
    TempDir dir;
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--exit-after", "clock"})) << unit.Error();
    ASSERT_EQ(::symlink(unit.DevicePath().c_str(), dir.File("by-id").c_str()), 0);
    ASSERT_EQ(::symlink("by-id", dir.File("by-name").c_str()), 0);
    test::RunOptions options;
    options.workingDir = dir.Path();
    const RunResult r = RunProgram(CLI, {"set-clock", "--now", "--device", "by-name"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(unit.Wait(10s), std::optional<int>(0)) << unit.Output();
}

TEST(CliUnitTest, PortsListsAPublishedUnit) {
    ScopedRuntimeDir runtime;
    UnitProcess unit;
    ASSERT_TRUE(unit.StartOnCom(23)) << unit.Error();
    const RunResult r = RunProgram(CLI, {"ports"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool listed = false;
    for (const std::string& line : Lines(r.out)) {
        if (line.rfind("COM23\t", 0) == 0) {
            listed = true;
            EXPECT_NE(line.find(unit.DevicePath()), std::string::npos) << line;
            EXPECT_NE(line.find("\tavailable"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(listed) << r.out;
}

// Runs tarvex-cli with `args` as uid/gid 65534 and returns its exit code and its standard output
// (or error), one line after the other; "" when the child could not report.
std::string RunAsNobody(const std::vector<std::string>& args, bool standardError = false) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return "";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(100);
        }
        const RunResult r = RunProgram(CLI, args);
        const std::string report =
            std::to_string(r.exitCode) + "\n" + (standardError ? r.err : r.out);
        const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 101);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "";
}

// A unit on COM 31 whose link uid 65534 can reach: the runtime directory open to all and the
// virtual-port directory owned by that user, who trusts only a directory of its own. Its device
// is given to group 5, any group but nobody's.
class NobodysUnit {
  public:
    static constexpr gid_t GROUP = 5;

    ::testing::AssertionResult Start() {
        if (!m_unit.StartOnCom(31)) {
            return ::testing::AssertionFailure() << m_unit.Error();
        }
        const std::string ports = m_runtime.Path() + "/tarvex";
        if (::chmod(m_runtime.Path().c_str(), 0755) != 0 || ::chmod(ports.c_str(), 0755) != 0 ||
            ::lchown(ports.c_str(), 65534, 65534) != 0) {
            return ::testing::AssertionFailure()
                   << "cannot hand " << ports << " to uid 65534: " << std::strerror(errno);
        }
        return ::testing::AssertionSuccess();
    }
    const std::string& DevicePath() const { return m_unit.DevicePath(); }

  private:
    ScopedRuntimeDir m_runtime;  // outlives the unit, which publishes into it
    UnitProcess m_unit;
};

// Runs `tarvex-cli ports` as uid/gid 65534 and returns its exit code and output.
std::string PortsAsNobody() {
    return RunAsNobody({"ports"});
}

TEST(CliUnitTest, PortsGivesTheReasonADeviceCannotBeOpened) {
    // Root opens every device node, so the listing is taken by a child that gave up root, with
    // the unit's device closed to it.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand a device to another user";
    }
    NobodysUnit unit;
    ASSERT_TRUE(unit.Start());
    const gid_t group = NobodysUnit::GROUP;
    const struct group* entry = ::getgrgid(group);
    const std::string groupName = entry != nullptr ? entry->gr_name : std::to_string(group);
    const std::string denied =
        "COM31\t" + unit.DevicePath() + "\tno permission (" + std::strerror(EACCES) + ")";

    const struct {
        mode_t mode;
        std::string line;
    } rows[] = {
        // Only the owner may open it: joining a group would not help, so no hint.
        {0600, denied},
        {0660, denied + "; members of the group \"" + groupName + "\" may open it"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(::chown(unit.DevicePath().c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(unit.DevicePath().c_str(), row.mode), 0);
        const std::vector<std::string> lines = Lines(PortsAsNobody());
        ASSERT_FALSE(lines.empty()) << "the unprivileged child did not report";
        EXPECT_EQ(lines[0], "0");
        bool listed = false;
        for (const std::string& line : lines) {
            if (line.rfind("COM31\t", 0) == 0) {
                listed = true;
                EXPECT_EQ(line, row.line) << std::oct << row.mode;
            }
        }
        EXPECT_TRUE(listed) << std::oct << row.mode;
    }
}

TEST(CliUnitTest, AnOpeningRefusedForWantOfPermissionSaysWhatToDo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand a device to another user";
    }
    NobodysUnit unit;
    ASSERT_TRUE(unit.Start());
    const gid_t group = NobodysUnit::GROUP;
    const struct group* entry = ::getgrgid(group);
    if (entry == nullptr) {
        GTEST_SKIP() << "this system has no group 5 to give the device";
    }
    const std::string name = entry->gr_name;
    const std::string dev = unit.DevicePath();
    const std::string denied = std::strerror(EACCES);
    const std::string join = ": add this user to the group \"" + name + "\": sudo usermod -aG " +
                             name + " $USER, then log in again";
    const std::string askAdmin = ": ask the administrator to let this user read and write it";

    const struct {
        mode_t mode;
        std::vector<std::string> port;
        std::vector<std::string> lines;  // stderr, in full
    } rows[] = {
        {0660,
         {"--device", dev},
         {"tarvex-cli: cannot open " + dev + " (" + denied + ")",
          "tarvex-cli: no permission to open " + dev + join}},
        {0600,
         {"--device", dev},
         {"tarvex-cli: cannot open " + dev + " (" + denied + ")",
          "tarvex-cli: no permission to open " + dev + askAdmin}},
        {0660,
         {"--com", "31"},
         {"打开Com31 失败，请换一个串口打开!",
          "tarvex-cli: COM31 is " + dev + ": no permission (" + denied +
              "); members of the group \"" + name + "\" may open it",
          "tarvex-cli: no permission to open " + dev + " (COM31)" + join}},
        {0600,
         {"--com", "31"},
         {"打开Com31 失败，请换一个串口打开!",
          "tarvex-cli: COM31 is " + dev + ": no permission (" + denied + ")",
          "tarvex-cli: no permission to open " + dev + " (COM31)" + askAdmin}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.port[0] + " " + std::to_string(row.mode));
        ASSERT_EQ(::chown(dev.c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(dev.c_str(), row.mode), 0);
        std::vector<std::string> args = {"set-clock", "--now"};
        args.insert(args.end(), row.port.begin(), row.port.end());
        std::vector<std::string> lines = Lines(RunAsNobody(args, true));
        ASSERT_FALSE(lines.empty()) << "the unprivileged child did not report";
        EXPECT_EQ(lines[0], "4");
        lines.erase(lines.begin());
        EXPECT_EQ(lines, row.lines);
    }
}

TEST(CliUnitTest, ADeviceIsOpenedWhereItIsWithNothingMadeOnTheWay) {
    // --device opens the path itself: no directory of its own, no link in the caller's
    // virtual-port directory, and a COM link that the caller's directory holds is not what opens.
    ScopedRuntimeDir runtime;
    ASSERT_TRUE(runtime.Ok());
    TempDir tmp;
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--exit-after", "clock"})) << unit.Error();
    UnitProcess decoy;
    ASSERT_TRUE(decoy.StartOnCom(0, {"--exit-after", "clock"})) << decoy.Error();
    test::RunOptions options;
    options.env = {{"TMPDIR", tmp.Path()}};
    const RunResult r =
        RunProgram(CLI, {"set-clock", "--now", "--device", unit.DevicePath()}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(unit.Wait(10s), std::optional<int>(0)) << unit.Output();
    EXPECT_EQ(decoy.Wait(100ms), std::nullopt) << decoy.Output();
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
    std::vector<std::string> links;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.Path() + "/tarvex")) {
        links.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(links, std::vector<std::string>{"COM0"}) << "only the decoy's own link";
}

}  // namespace
}  // namespace tarvex
