// The command-line tool's main-thread loop: a queue of tasks posted from any thread, the one
// periodic timer the transfer rules use, and the port's input, which the loop waits for itself
// so that a transfer needs no reader thread beside it. Everything the loop runs runs on the
// thread inside Run, so the rules and the decoder need no lock, just as in the window.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

namespace tarvex {

class CEventLoop {
  public:
    using Clock = std::chrono::steady_clock;

    CEventLoop();
    ~CEventLoop();
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    // Any thread. Queues `task` to run on the loop thread, after the tasks queued before it.
    void Post(std::function<void()> task);

    // Before Run. While `descriptor()` gives a descriptor (it is asked again before every wait,
    // so a closed and reopened port is followed), the loop also waits for it to become readable
    // or to report a hang-up or error, and then runs `ready`. Due ticks and queued tasks go
    // first.
    void WatchInput(std::function<int()> descriptor, std::function<void()> ready);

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

    // Wakes a wait for a posted task or a quit; an eventfd, so that it can be waited on beside
    // the port.
    void Wake();
    void TakeWake();

    mutable std::mutex m_lock;
    int m_wakeEvent = -1;
    std::function<int()> m_inputDescriptor;
    std::function<void()> m_inputReady;
    std::deque<std::function<void()>> m_tasks;
    bool m_quit = false;
    bool m_timerActive = false;
    std::chrono::milliseconds m_period{0};
    Clock::time_point m_deadline{};
    std::function<void()> m_tick;
};

}  // namespace tarvex
