// The command-line tool's main-thread loop: a queue of tasks posted from any thread, and the one
// periodic timer the transfer rules use. Everything the loop runs runs on the thread inside Run,
// so the rules and the decoder need no lock, just as in the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tarvex {

class CEventLoop {
  public:
    using Clock = std::chrono::steady_clock;

    // Any thread. Queues `task` to run on the loop thread, after the tasks queued before it.
    void Post(std::function<void()> task);

    // Loop thread (or before Run). Starts the timer afresh: the first tick comes `periodMs` from
    // now and then every `periodMs`, until StopTimer or the next StartTimer.
    void StartTimer(unsigned periodMs, std::function<void()> tick);
    void StopTimer();
    bool TimerActive() const;

    // Runs tasks and timer ticks until Quit is called or, when `limit` is given and passes first,
    // until then. Returns true when it ended by Quit. Tasks still queued stay queued.
    bool Run();
    bool RunFor(std::chrono::milliseconds limit);

    // Any thread. Makes Run return once the task or tick in progress has finished.
    void Quit();

  private:
    bool RunUntil(const Clock::time_point* limit);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_quit = false;
    bool m_timerActive = false;
    std::chrono::milliseconds m_period{0};
    Clock::time_point m_deadline{};
    std::function<void()> m_tick;
};

}  // namespace tarvex
