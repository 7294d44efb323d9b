/*
 * Turns SIGINT and SIGTERM into calls of registered callbacks, made by one thread that sits in
 * sigwait. The first signal's number is kept, so a callback registered later still hears of it.
 * One mutex guards the callback map and is held during the calls, so a callback must not call
 * Register or Unregister itself.
 */
#include "stop_signals.h"

#include <pthread.h>

#include <utility>

namespace tarvex {

CStopSignals::CStopSignals() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGINT);
    sigaddset(&m_set, SIGTERM);
    // Blocked before the thread starts, which inherits the mask sigwait relies on.
    m_blocked = pthread_sigmask(SIG_BLOCK, &m_set, &m_old) == 0;
    if (m_blocked) {
        m_waiter = std::thread([this] { Wait(); });
    }
}

CStopSignals::~CStopSignals() {
    if (m_waiter.joinable()) {
        // Set before the wake-up: a waiter that still read false would hand SIGTERM to the
        // registered stops.
        m_ending = true;
        // Wakes the waiter with a signal meant for it alone; it sees that it is ending and
        // passes nothing on.
        pthread_kill(m_waiter.native_handle(), SIGTERM);
        m_waiter.join();
    }
    if (m_blocked) {
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
}

int CStopSignals::Register(Stop stop) {
    std::lock_guard<std::mutex> guard(m_lock);
    const int key = m_nextKey++;
    if (const int received = m_received.load(); received != 0) {
        stop(received);
    }
    m_stops.emplace(key, std::move(stop));
    return key;
}

void CStopSignals::Unregister(int key) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stops.erase(key);
}

void CStopSignals::Wait() {
    while (true) {
        int number = 0;
        if (sigwait(&m_set, &number) != 0) {
            continue;
        }
        if (m_ending) {
            return;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        int none = 0;
        m_received.compare_exchange_strong(none, number);
        for (const auto& [key, stop] : m_stops) {
            stop(number);
        }
    }
}

}  // namespace tarvex
