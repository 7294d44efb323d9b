// The command-line loop reading its port itself, over kernel pseudo-terminals: no reader thread
// beside the loop, every byte on the loop's thread in order, input from before the reading
// dropped, a far end that hangs up reported once and no longer waited on, and a byte handler
// that shuts the port down in the middle of a burst ending the drain without a false fault.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "event_loop.h"
#include "serial_test_support.h"

namespace tarvex::test {
namespace {

using namespace std::chrono_literals;

class LoopReader : public IPortOwner {
  public:
    LoopReader() {
        loop.WatchInput([this] { return port->OwnerReadHandle(); },
                        [this] { port->ServiceInput(); });
    }

    void PostToOwner(std::function<void()> task) override { loop.Post(std::move(task)); }
    void OnPortByte(std::uint8_t byte, unsigned /*comNumber*/) override {
        bytes.push_back(byte);
        threads.push_back(std::this_thread::get_id());
        threadCounts.push_back(ThreadCount());
        if (onByte) {
            onByte();
        }
    }
    void ShowPortFailure(const std::string& report) override { reports.push_back(report); }

    // Runs the loop until `done` holds (true) or the liveness bound passes (false).
    bool RunUntil(const std::function<bool()>& done) {
        loop.StartTimer(1, [&] {
            if (done()) {
                loop.Quit();
            }
        });
        const bool quit = loop.RunFor(WAIT_LIMIT);
        loop.StopTimer();
        return quit && done();
    }

    CEventLoop loop;
    std::unique_ptr<IPort> port = MakeSerialPort();
    std::vector<std::uint8_t> bytes;
    std::vector<std::thread::id> threads;
    std::vector<std::size_t> threadCounts;
    std::vector<std::string> reports;
    std::function<void()> onByte;
};

class OwnerReadingTest : public ::testing::Test {
  protected:
    void Open() {
        ASSERT_EQ(reader.port->InitialisePath(&reader, pty.path, 115200), 1);
        ASSERT_TRUE(reader.port->IsOpen());
    }
    // Waits until the terminal side holds `count` unread bytes, so that they are all there
    // before the loop looks.
    void WaitQueued(int count) {
        ASSERT_TRUE(WaitUntil([&] { return pty.Queued() == count; })) << pty.Queued();
    }

    Pty pty;
    LoopReader reader;
};

TEST_F(OwnerReadingTest, EveryByteReachesTheLoopThreadInOrderWithoutAReaderThread) {
    Open();
    const std::size_t before = ThreadCount();
    ASSERT_TRUE(reader.port->StartReadingOnOwner());
    EXPECT_GE(reader.port->OwnerReadHandle(), 0);

    std::vector<std::uint8_t> sent(256);
    for (int i = 0; i < 256; ++i) {
        sent[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    std::mt19937 random(20261231);
    for (int i = 0; i < 2048; ++i) {
        sent.push_back(static_cast<std::uint8_t>(random()));
    }
    pty.Send(sent);
    ASSERT_TRUE(reader.RunUntil([&] { return reader.bytes.size() >= sent.size(); }))
        << reader.bytes.size() << " of " << sent.size();

    EXPECT_EQ(reader.bytes, sent);
    for (std::size_t i = 0; i < reader.bytes.size(); ++i) {
        EXPECT_EQ(reader.threads[i], std::this_thread::get_id()) << "byte " << i;
        EXPECT_EQ(reader.threadCounts[i], before) << "a thread beside the loop at byte " << i;
    }
    EXPECT_TRUE(reader.reports.empty());
}

TEST_F(OwnerReadingTest, InputFromBeforeTheReadingIsDropped) {
    Open();
    pty.Send({0x10, 0x11, 0x12});
    WaitQueued(3);
    ASSERT_TRUE(reader.port->StartReadingOnOwner());
    pty.Send({0x55});
    ASSERT_TRUE(reader.RunUntil([&] { return !reader.bytes.empty(); }));
    EXPECT_FALSE(reader.loop.RunFor(20ms));
    EXPECT_EQ(reader.bytes, (std::vector<std::uint8_t>{0x55}));
}

TEST_F(OwnerReadingTest, AFarEndThatHangsUpIsReportedOnceAndNoLongerWaitedOn) {
    Open();
    ASSERT_TRUE(reader.port->StartReadingOnOwner());
    pty.Send({0x01, 0x02});
    ASSERT_TRUE(reader.RunUntil([&] { return reader.bytes.size() == 2; }));
    pty.CloseMaster();
    ASSERT_TRUE(reader.RunUntil([&] { return !reader.reports.empty(); }));
    EXPECT_NE(reader.reports.front().find("ReadFile()"), std::string::npos)
        << reader.reports.front();
    EXPECT_FALSE(reader.port->IsOpen());
    EXPECT_EQ(reader.port->OwnerReadHandle(), -1);
    // A hang-up that stayed watched would wake the loop at once and forever.
    EXPECT_FALSE(reader.loop.RunFor(50ms));
    EXPECT_EQ(reader.reports.size(), 1u);
    EXPECT_EQ(reader.bytes.size(), 2u);
}

TEST_F(OwnerReadingTest, AHandlerThatShutsThePortDownHasItClosedOnceTheByteIsTakenWithoutAFault) {
    Open();
    ASSERT_TRUE(reader.port->StartReadingOnOwner());
    bool openAfterShutdown = false;
    reader.onByte = [&] {
        if (reader.bytes.size() == 3) {
            reader.port->SignalShutdown();
            // As with a reader waiting for its hand-off: the line closes once the byte is
            // taken, so what the owner does with it first (a frame's last bytes, the settling
            // pause) happens on an open line.
            openAfterShutdown = reader.port->IsOpen();
        }
    };
    pty.Send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    WaitQueued(10);
    ASSERT_TRUE(reader.RunUntil([&] { return !reader.port->IsOpen(); }));
    EXPECT_FALSE(reader.loop.RunFor(20ms));
    EXPECT_EQ(reader.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(openAfterShutdown);
    EXPECT_TRUE(reader.reports.empty()) << reader.reports.front();
    EXPECT_EQ(reader.port->OwnerReadHandle(), -1);
}

TEST_F(OwnerReadingTest, StartReaderBesideAReadingOwnerStartsNoSecondTaker) {
    Open();
    ASSERT_TRUE(reader.port->StartReadingOnOwner());
    const std::size_t before = ThreadCount();
    reader.port->StartReader();  // must not start a second taker of the same input
    EXPECT_EQ(ThreadCount(), before);
    pty.Send({0x42});
    ASSERT_TRUE(reader.RunUntil([&] { return !reader.bytes.empty(); }));
    EXPECT_EQ(reader.bytes, (std::vector<std::uint8_t>{0x42}));
}

}  // namespace
}  // namespace tarvex::test
