// tarvex-cli's host over the in-memory port: the real loop, retry timer and transfer rules, with
// the simulated unit at the far end answering late, twice, byte by byte or not at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "cli_host.h"
#include "cli_options.h"
#include "link/messages.h"
#include "serial/com_ports.h"
#include "support/memory_port.h"
#include "support/random_table.h"

namespace tarvex::test {
namespace {

// A download is the handshake, 40 blocks and the end frame; a clock set the handshake and the
// clock frame.
constexpr unsigned COM = 7;

class CliHostTimingTest : public ::testing::TestWithParam<TimingCase> {
  protected:
    // A host aimed at COM 7 whose port is an in-memory one with `unit` at its far end.
    CCliHost& Host() {
        const LinkTarget target{.comNumber = COM, .device = {}, .baud = 19200};
        m_host = std::make_unique<CCliHost>(target, false, err, [this] {
            auto port = std::make_unique<CMemoryPort>(UnitFarEnd(unit), GetParam().script);
            memoryPort = port.get();
            return port;
        });
        return *m_host;
    }

    void ExpectFrames(unsigned undisturbed) const {
        const unsigned expected = undisturbed + GetParam().extraFrames;
        if (GetParam().exact) {
            EXPECT_EQ(unit.FramesReceived(), expected);
        } else {
            EXPECT_GE(unit.FramesReceived(), expected);
        }
    }

    // The port went where the target said, at its speed,.
    void ExpectPortUsedAndClosed() const {
        ASSERT_NE(memoryPort, nullptr);
        EXPECT_EQ(memoryPort->ComNumber(), COM);
        EXPECT_EQ(memoryPort->DevicePath(), ComDevicePath(COM));
        EXPECT_EQ(memoryPort->BaudRate(), 19200);
        EXPECT_EQ(memoryPort->Openings(), 1u);
    }

    unit::UnitCore unit{unit::UnitFaults{}};
    std::ostringstream err;
    CMemoryPort* memoryPort = nullptr;

  private:
    std::unique_ptr<CCliHost> m_host;
};

TEST_P(CliHostTimingTest, DownloadsTheWholeTable) {
    const ProgramTable table = unittest::RandomTable(21);
    ASSERT_EQ(Host().RunDownload(table), EXIT_SUCCESS_CODE) << err.str();

    EXPECT_EQ(unit.DownloadsCompleted(), 1u);
    EXPECT_EQ(TableBytes(unit.CompletedTable()), TableBytes(table));
    ExpectPortUsedAndClosed();
    EXPECT_NE(err.str().find(TEXT_DOWNLOAD_COMPLETE), std::string::npos) << err.str();
}

TEST_P(CliHostTimingTest, SetsTheClock) {
    const ClockBytes clock{26, 12, 31, 23, 59, 30, 4};
    ASSERT_EQ(Host().RunClockSet([&] { return clock; }), EXIT_SUCCESS_CODE) << err.str();

    EXPECT_GE(unit.ClocksSet(), 1u);
    EXPECT_EQ(unit.Clock(), clock);
    EXPECT_EQ(unit.DownloadsCompleted(), 0u);
    ExpectPortUsedAndClosed();
    EXPECT_NE(err.str().find("the unit accepted the clock"), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Timings, CliHostTimingTest, ::testing::ValuesIn(TimingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvex::test
