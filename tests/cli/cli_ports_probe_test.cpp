// `tarvex-cli ports --probe` on the real binary: tarvex-unit answering, tarvex-unit silent, a
// far end that answers garbage, on virtual COM ports of the test's own.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "run_cli.h"
#include "serial/com_ports.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using test::Lines;
using test::RunProgram;
using test::RunResult;
using unittest::ScopedRuntimeDir;
using unittest::UnitProcess;

const std::string CLI = TARVEX_CLI_PATH;
// The bait that only an echo sends back, then the handshake.
const std::string GREETING("\xF5\xAA\x04\x00\x01\x01\xFB\xF5\xAA\x04\x00\x01\x01\x04", 14);

// A pseudo-terminal published as COM n whose far end answers every write with garbage: a
// refused handshake, noise and a reply with a bad check byte.
class GarbageEnd {
  public:
    GarbageEnd(const ScopedRuntimeDir& runtime, unsigned com) {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty";
            return;
        }
        if (symlink(name, runtime.ComLink(com).c_str()) != 0) {
            ADD_FAILURE() << "symlink";
        }
        m_thread = std::thread([this] { Answer(); });
    }
    ~GarbageEnd() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        close(m_master);
        close(m_slave);
    }
    std::string Received() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }

  private:
    void Answer() {
        // A refused handshake, noise, a bad check byte. One literal: gcc 12 takes the sum of three
        // strings for a copy out of bounds (-Warray-bounds) once the test headers are precompiled.
        const std::string garbage(
            "\xF5\xAA\x04\x00\x01\x00\x05"
            "\x13\x37\x5A"
            "\xF5\xAA\x04\x00\x01\x01\x00",
            17);
        while (!m_stop) {
            pollfd in{m_master, POLLIN, 0};
            if (poll(&in, 1, 20) <= 0 || (in.revents & POLLIN) == 0) {
                continue;
            }
            char buffer[256];
            const ssize_t got = read(m_master, buffer, sizeof buffer);
            if (got <= 0) {
                continue;
            }
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_received.append(buffer, static_cast<std::size_t>(got));
            }
            if (write(m_master, garbage.data(), garbage.size()) < 0) {
                ADD_FAILURE() << "far end write";
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::string m_received;
    std::thread m_thread;
};

// Every COM number not used by the test leads nowhere, so the machine's own ports hear nothing.
void MaskTheRest(const ScopedRuntimeDir& runtime) {
    for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
        (void)symlink((runtime.Path() + "/nowhere").c_str(), runtime.ComLink(n).c_str());
    }
}

TEST(CliPortsProbeTest, NamesTheAnsweringUnitOnly) {
    ScopedRuntimeDir runtime;
    ASSERT_EQ(mkdir((runtime.Path() + "/tarvex").c_str(), 0700), 0);
    UnitProcess sound;
    UnitProcess silent;
    ASSERT_TRUE(sound.StartOnCom(7, {"--timeout", "60"})) << sound.Error();
    ASSERT_TRUE(silent.StartOnCom(5, {"--silent", "--timeout", "60"})) << silent.Error();
    GarbageEnd garbage(runtime, 2);
    MaskTheRest(runtime);

    const RunResult r = RunProgram(CLI, {"ports", "--probe"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind("COM2\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("\tno answer"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "COM5\t" + silent.DevicePath() + "\tno answer");
    EXPECT_EQ(lines[2], "COM7\t" + sound.DevicePath() + "\tanswered");
    EXPECT_NE(r.err.find("probing COM2 (1/3)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("probing COM7 (3/3)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the unit answered on COM7\n"), std::string::npos) << r.err;
    EXPECT_EQ(garbage.Received(), GREETING);
    EXPECT_NE(sound.Output().find("handshake"), std::string::npos) << sound.Output();

    // The unit's port was let go: a clock set through it goes straight through.
    const RunResult clock = RunProgram(CLI, {"set-clock", "--now", "--com", "7", "--quiet"});
    EXPECT_EQ(clock.exitCode, 0) << clock.err;
}

TEST(CliPortsProbeTest, NoAnswerIsExitOne) {
    ScopedRuntimeDir runtime;
    ASSERT_EQ(mkdir((runtime.Path() + "/tarvex").c_str(), 0700), 0);
    UnitProcess silent;
    ASSERT_TRUE(silent.StartOnCom(3, {"--silent", "--timeout", "60"})) << silent.Error();
    GarbageEnd garbage(runtime, 4);
    MaskTheRest(runtime);

    const RunResult r = RunProgram(CLI, {"ports", "--probe", "--quiet", "--baud", "9600"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
    EXPECT_EQ(r.err.find("probing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no port answered the handshake at 9600 baud"), std::string::npos)
        << r.err;
    EXPECT_EQ(garbage.Received(), GREETING);
}

// A loopback plug on COM4 sends the handshake back byte for byte, which is what the unit's reply
// looks like; the bait it sends back too tells it from the unit on COM6.
TEST(CliPortsProbeTest, AnEchoIsNeverTakenForTheUnit) {
    ScopedRuntimeDir runtime;
    ASSERT_EQ(mkdir((runtime.Path() + "/tarvex").c_str(), 0700), 0);
    UnitProcess echo;
    UnitProcess sound;
    ASSERT_TRUE(echo.StartOnCom(4, {"--echo", "--timeout", "60"})) << echo.Error();
    ASSERT_TRUE(sound.StartOnCom(6, {"--timeout", "60"})) << sound.Error();
    MaskTheRest(runtime);

    const RunResult r = RunProgram(CLI, {"ports", "--probe"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{"COM4\t" + echo.DevicePath() + "\techo, not the unit",
                                        "COM6\t" + sound.DevicePath() + "\tanswered"}));
    EXPECT_NE(r.err.find("the unit answered on COM6\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("COM4 sends back what it is sent"), std::string::npos) << r.err;
    // The unit dropped the bait and took the handshake once.
    const std::vector<std::string> unitLines = Lines(sound.Output());
    EXPECT_EQ(std::count(unitLines.begin(), unitLines.end(), "handshake"), 1) << sound.Output();
}

TEST(CliPortsProbeTest, OnlyEchoesAnsweringIsExitOne) {
    ScopedRuntimeDir runtime;
    ASSERT_EQ(mkdir((runtime.Path() + "/tarvex").c_str(), 0700), 0);
    UnitProcess first;
    UnitProcess second;
    ASSERT_TRUE(first.StartOnCom(4, {"--echo", "--timeout", "60"})) << first.Error();
    ASSERT_TRUE(second.StartOnCom(9, {"--echo", "--timeout", "60"})) << second.Error();
    MaskTheRest(runtime);

    const RunResult r = RunProgram(CLI, {"ports", "--probe", "--quiet"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{"COM4\t" + first.DevicePath() + "\techo, not the unit",
                                        "COM9\t" + second.DevicePath() + "\techo, not the unit"}));
    EXPECT_NE(r.err.find("COM4 and COM9 send back what they are sent"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no port answered the handshake"), std::string::npos) << r.err;
}

TEST(CliPortsProbeTest, NothingToProbeIsExitOne) {
    ScopedRuntimeDir runtime;
    ASSERT_EQ(mkdir((runtime.Path() + "/tarvex").c_str(), 0700), 0);
    MaskTheRest(runtime);
    const RunResult r = RunProgram(CLI, {"ports", "--probe"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("nothing to probe"), std::string::npos) << r.err;
}

TEST(CliPortsProbeTest, ABadBaudIsAUsageError) {
    const RunResult r = RunProgram(CLI, {"ports", "--probe", "--baud", "4800"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("--baud takes 9600, 19200 or 115200"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarvex
