// tarvex-cli through a real ser2net on loopback to the simulated unit on a pseudo-terminal: the
// unit's line reached as a raw TCP port and as a telnet port with RFC 2217, the gateway refusing,
// dying mid-transfer, slow, and restarted.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "random_schedule.h"
#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "support/ser2net_process.h"
#include "support/temp_dir.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using namespace tarvex::test;
using namespace unittest;
using Mode = Ser2net::Mode;

const char* ModeName(Mode mode) {
    return mode == Mode::Raw ? "Raw" : "Rfc2217";
}

// The unit on a fresh pseudo-terminal with ser2net in front of it.
struct Gateway {
    UnitProcess unit;
    Ser2net server;

    // `unitArgs` for the unit; ser2net sets the line to `lineSettings` at each connection.
    ::testing::AssertionResult Start(Mode mode, const std::vector<std::string>& unitArgs,
                                     const std::string& lineSettings = "115200n81") {
        if (!unit.Start(unitArgs)) {
            return ::testing::AssertionFailure() << unit.Error();
        }
        if (!server.Start(unit.DevicePath(), mode, lineSettings)) {
            return ::testing::AssertionFailure() << server.Error();
        }
        return ::testing::AssertionSuccess();
    }
};

class CliSer2netTest : public ::testing::TestWithParam<Mode> {};

// The client's baud is what the unit's line gets over RFC 2217; over raw TCP the server's own
// setting stands whatever the client asks.
TEST_P(CliSer2netTest, ADownloadCompletesWithTheUnitsTableEqualToTheFile) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = WriteRandomSchedule(dir, 24);
    const std::string saved = dir.File("received.bin");
    Gateway gateway;
    ASSERT_TRUE(gateway.Start(GetParam(), {"--save", saved, "--exit-after", "download"}));

    const RunResult r =
        RunProgram(CLI, {"download", file, "--device", gateway.server.Address(), "--quiet"});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << gateway.unit.Output();
    EXPECT_EQ(Lines(r.err).back(), "数据下载完成！") << r.err;
    EXPECT_EQ(gateway.unit.Wait(10s), std::optional<int>(0)) << gateway.unit.Output();
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file));
}

// 2255 puts 0xFF in the clock frame's year byte.
TEST_P(CliSer2netTest, AClockSetCompletesWithTheBytesGiven) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string saved = dir.File("clock.bin");
    Gateway gateway;
    ASSERT_TRUE(gateway.Start(GetParam(), {"--save-clock", saved, "--exit-after", "clock"}));

    const RunResult r = RunProgram(CLI, {"set-clock", "--at", "2255-12-31 12:00:00", "--device",
                                         gateway.server.Address(), "--quiet"});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << gateway.unit.Output();
    EXPECT_EQ(gateway.unit.Wait(10s), std::optional<int>(0)) << gateway.unit.Output();
    EXPECT_EQ(ReadBytes(saved),
              (std::vector<std::uint8_t>{0xFF, 0x0C, 0x1F, 0x0C, 0x00, 0x00, 0x01}));
}

// Every reply 200 ms after its frame: a gateway far away still completes, without a resend.
TEST_P(CliSer2netTest, ARoundTripDelayedBy200MsCompletes) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = WriteRandomSchedule(dir, 25);
    const std::string saved = dir.File("received.bin");
    Gateway gateway;
    ASSERT_TRUE(
        gateway.Start(GetParam(), {"--save", saved, "--exit-after", "download", "--delay", "200"}));

    RunOptions options;
    options.limit = 60s;
    const RunResult r =
        RunProgram(CLI, {"download", file, "--device", gateway.server.Address()}, options);
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << gateway.unit.Output();
    EXPECT_EQ(r.err.find("sent again"), std::string::npos) << r.err;
    EXPECT_EQ(gateway.unit.Wait(10s), std::optional<int>(0)) << gateway.unit.Output();
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file));
}

// A gateway that went away and came back on its port serves the next download.
TEST_P(CliSer2netTest, ARestartedGatewayServesTheNextDownload) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string first = WriteRandomSchedule(dir, 26);
    const std::string second = WriteRandomSchedule(dir, 27);
    const std::string saved = dir.File("received.bin");
    Gateway gateway;
    ASSERT_TRUE(gateway.Start(GetParam(), {"--save", saved}));

    const RunResult before =
        RunProgram(CLI, {"download", first, "--device", gateway.server.Address(), "--quiet"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    ASSERT_EQ(ReadBytes(saved), ReadBytes(first));

    gateway.server.Stop();
    const RunResult down =
        RunProgram(CLI, {"download", second, "--device", gateway.server.Address(), "--quiet"});
    EXPECT_EQ(down.exitCode, 4) << down.err;
    ASSERT_TRUE(gateway.server.Restart()) << gateway.server.Error();

    const RunResult after =
        RunProgram(CLI, {"download", second, "--device", gateway.server.Address(), "--quiet"});
    EXPECT_EQ(after.exitCode, 0) << after.err << "\nunit:\n" << gateway.unit.Output();
    EXPECT_EQ(ReadBytes(saved), ReadBytes(second));
}

// The gateway dies (SIGKILL: no goodbye) once block 20 has reached the unit. The transfer fails;
// it never completes, and the unit never has a whole table.
TEST_P(CliSer2netTest, AConnectionDroppedAfterBlock20FailsTheDownload) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = WriteRandomSchedule(dir, 28);
    const std::string saved = dir.File("received.bin");
    Gateway gateway;
    ASSERT_TRUE(gateway.Start(GetParam(), {"--verbose", "--save", saved}));

    RunResult r;
    std::atomic<bool> done{false};
    std::thread cli([&] {
        RunOptions options;
        options.limit = 90s;
        r = RunProgram(CLI, {"download", file, "--device", gateway.server.Address()}, options);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done && gateway.unit.Output().find("block 2:10\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    const bool reached = gateway.unit.Output().find("block 2:10\n") != std::string::npos;
    gateway.server.Stop(SIGKILL);
    cli.join();

    ASSERT_TRUE(reached) << r.err << "\nunit:\n" << gateway.unit.Output();
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err.find("数据下载完成！"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("block 40/40"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("数据发送失败！"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadBytes(saved).empty());
}

// Nothing listens: "not opened", with the reason, before anything is sent.
TEST_P(CliSer2netTest, ARefusedAddressExits4WithTheReason) {
    const int port = Ser2net::FreePort();
    ASSERT_GT(port, 0);
    const std::string address = std::string(GetParam() == Mode::Raw ? "tcp" : "rfc2217") +
                                "://127.0.0.1:" + std::to_string(port);
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string file = WriteRandomSchedule(dir, 29);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"download", file}, {"set-clock", "--now"}}) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--device", address});
        const RunResult r = RunProgram(CLI, args);
        EXPECT_EQ(r.exitCode, 4) << r.err;
        EXPECT_NE(r.err.find("cannot open " + address + " (Connection refused)"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("handshake sent"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Gateways, CliSer2netTest, ::testing::Values(Mode::Raw, Mode::Rfc2217),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return ModeName(info.param);
                         });

}  // namespace
}  // namespace tarvex
