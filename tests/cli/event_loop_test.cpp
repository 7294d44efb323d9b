// The tool's main-thread loop: tasks from other threads run on the loop thread in order, the one
// timer ticks and can be stopped and restarted from its own tick, and Quit ends the run. Every
// wait here is bounded; nothing asserts how long anything took.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "event_loop.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
constexpr auto BOUND = 10s;  // liveness bound only

TEST(EventLoopTest, RunsPostedTasksOnTheLoopThreadInOrder) {
    CEventLoop loop;
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int k = 0; k < 100; ++k) {
            loop.Post([&, k] {
                seen.push_back(k);
                threads.push_back(std::this_thread::get_id());
            });
        }
        loop.Post([&] { loop.Quit(); });
    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    poster.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(seen[k], k);
        EXPECT_EQ(threads[k], std::this_thread::get_id());
    }
}

TEST(EventLoopTest, TimerTicksUntilStopped) {
    CEventLoop loop;
    int ticks = 0;
    loop.StartTimer(5, [&] {
        if (++ticks == 3) {
            loop.StopTimer();
            loop.Post([&] { loop.Quit(); });
        }
    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(loop.TimerActive());
}

TEST(EventLoopTest, StopTimerPreventsAnyTick) {
    CEventLoop loop;
    int ticks = 0;
    loop.StartTimer(1, [&] { ++ticks; });
    loop.StopTimer();
    EXPECT_FALSE(loop.RunFor(50ms));
    EXPECT_EQ(ticks, 0);
}

TEST(EventLoopTest, ATickMayRestartTheTimerWithANewCallback) {
    CEventLoop loop;
    int first = 0;
    int second = 0;
    loop.StartTimer(2, [&] {
        ++first;
        loop.StopTimer();
        loop.StartTimer(2, [&] {
            ++second;
            loop.Quit();
        });
    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(EventLoopTest, AStreamOfTasksDoesNotStarveTheTimer) {
    CEventLoop loop;
    std::atomic<bool> fired{false};
    std::function<void()> again = [&] {
        if (!fired) {
            loop.Post(again);
        }
    };
    loop.Post(again);
    loop.StartTimer(5, [&] {
        fired = true;
        loop.Quit();
    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_TRUE(fired);
}

TEST(EventLoopTest, RunForEndsWithoutQuitWhenNothingHappens) {
    CEventLoop loop;
    EXPECT_FALSE(loop.RunFor(20ms));
}

TEST(EventLoopTest, QuitBeforeRunEndsTheNextRunAtOnce) {
    // A transfer that fails while it is being started quits before the loop runs.
    CEventLoop loop;
    loop.Quit();
    EXPECT_TRUE(loop.RunFor(BOUND));
    // The quit is used up: the next run waits again.
    EXPECT_FALSE(loop.RunFor(20ms));
}

TEST(EventLoopTest, TasksLeftAfterQuitRunInTheNextRun) {
    CEventLoop loop;
    int ran = 0;
    loop.Post([&] { loop.Quit(); });
    loop.Post([&] { ++ran; });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_EQ(ran, 0);
    loop.Post([&] { loop.Quit(); });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_EQ(ran, 1);
}

TEST(EventLoopTest, ABlockedLoopDoesNotReplayMissedTicks) {
    // A blocking pause on the loop thread holds the timer up; afterwards it goes on at its
    // period instead of firing once for every period missed (ticks go before tasks, so a replay
    // would run twenty ticks before the quit gets its turn).
    CEventLoop loop;
    int ticks = 0;
    loop.StartTimer(10, [&] {
        ++ticks;
        if (ticks == 1) {
            std::this_thread::sleep_for(200ms);  // twenty periods
            loop.Post([&] { loop.Quit(); });
        }
    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_LE(ticks, 2);
}

// The port's input, waited for by the loop itself (a pipe stands in for the device).
class EventLoopInputTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Put(char c) { ASSERT_EQ(::write(fds[1], &c, 1), 1); }
    char Take() {
        char c = 0;
        return ::read(fds[0], &c, 1) == 1 ? c : '\0';
    }
    int fds[2] = {-1, -1};
};

TEST_F(EventLoopInputTest, InputFromAnotherThreadIsTakenOnTheLoopThread) {
    CEventLoop loop;
    std::vector<char> seen;
    std::vector<std::thread::id> threads;
    loop.WatchInput([&] { return fds[0]; },
                    [&] {
                        for (char c = Take(); c != '\0'; c = Take()) {
                            seen.push_back(c);
                            threads.push_back(std::this_thread::get_id());
                        }
                        if (!seen.empty() && seen.back() == 'z') {
                            loop.Quit();
                        }
                    });
    std::thread writer([&] {
        for (char c : std::string("abcz")) {
            std::this_thread::sleep_for(2ms);
            Put(c);
        }
    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    writer.join();
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "abcz");
    for (const std::thread::id& id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(EventLoopInputTest, DueTicksAndQueuedTasksGoBeforeInput) {
    CEventLoop loop;
    std::string order;
    loop.WatchInput([&] { return fds[0]; },
                    [&] {
                        Take();
                        order += 'i';
                        loop.Quit();
                    });
    loop.StartTimer(1, [&] {
        order += 't';
        loop.StopTimer();
    });
    loop.Post([&] { order += 'p'; });
    Put('x');
    std::this_thread::sleep_for(5ms);  // the tick is due before the loop first looks
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_EQ(order, "tpi");
}

TEST_F(EventLoopInputTest, NoDescriptorMeansNoWaitForInput) {
    CEventLoop loop;
    int calls = 0;
    bool closed = true;  // as a port that has closed its device gives -1
    loop.WatchInput([&] { return closed ? -1 : fds[0]; }, [&] { ++calls; });
    Put('x');
    EXPECT_FALSE(loop.RunFor(20ms));
    EXPECT_EQ(calls, 0);
    // Asked again before every wait: once there, it is waited on.
    closed = false;
    loop.Post([] {});
    loop.WatchInput([&] { return closed ? -1 : fds[0]; },
                    [&] {
                        ++calls;
                        Take();
                        loop.Quit();
                    });
    ASSERT_TRUE(loop.RunFor(BOUND));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tarvex
