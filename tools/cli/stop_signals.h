// SIGINT and SIGTERM while transfers run: instead of killing the process mid-frame, each is
// taken by a thread of its own and handed to every transfer registered, which ends itself the way
// the window's cancel does. Outside its lifetime the signals act as they did before.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace tarvex {

class CStopSignals {
  public:
    using Stop = std::function<void(int signalNumber)>;

    // Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts from now on,
    // so they reach only the waiting thread. Create it before any other thread (a port's reader,
    // a transfer's thread) is started.
    CStopSignals();
    // Ends the waiting thread and gives the calling thread its old signal mask back; a signal
    // still pending then acts as it would have.
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // Any thread. `stop` is called, on the waiting thread, for each signal that comes until
    // Unregister; at once, on the calling thread, when one came before. Returns the key for
    // Unregister.
    int Register(Stop stop);
    // Once it returns, `stop` is not running and will not be called again.
    void Unregister(int key);

    // The signal that came first, 0 while none did.
    int Received() const { return m_received.load(); }

  private:
    void Wait();

    sigset_t m_set{};
    sigset_t m_old{};
    bool m_blocked = false;
    std::atomic<bool> m_ending{false};
    std::atomic<int> m_received{0};
    std::mutex m_lock;  // the registered transfers, and calls into them
    std::map<int, Stop> m_stops;
    int m_nextKey = 1;
    std::thread m_waiter;
};

// Registers `stop` for as long as it lives; nothing when `signals` is null.
class CStopRegistration {
  public:
    CStopRegistration(CStopSignals* signals, CStopSignals::Stop stop)
        : m_signals(signals), m_key(signals != nullptr ? signals->Register(std::move(stop)) : 0) {}
    ~CStopRegistration() {
        if (m_signals != nullptr) {
            m_signals->Unregister(m_key);
        }
    }
    CStopRegistration(const CStopRegistration&) = delete;
    CStopRegistration& operator=(const CStopRegistration&) = delete;

  private:
    CStopSignals* m_signals;
    int m_key;
};

}  // namespace tarvex
