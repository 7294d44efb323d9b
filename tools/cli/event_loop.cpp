#include "event_loop.h"

#include <utility>

namespace tarvex {

void CEventLoop::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void CEventLoop::StartTimer(unsigned periodMs, std::function<void()> tick) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_period = std::chrono::milliseconds(periodMs);
    m_deadline = Clock::now() + m_period;
    m_tick = std::move(tick);
    m_timerActive = true;
}

void CEventLoop::StopTimer() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_timerActive = false;
}

bool CEventLoop::TimerActive() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_timerActive;
}

void CEventLoop::Quit() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
    }
    m_wake.notify_one();
}

bool CEventLoop::Run() {
    return RunUntil(nullptr);
}

bool CEventLoop::RunFor(std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    return RunUntil(&end);
}

bool CEventLoop::RunUntil(const Clock::time_point* limit) {
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        if (m_quit) {
            m_quit = false;
            return true;
        }
        const Clock::time_point now = Clock::now();
        // A due tick goes before queued tasks, so a steady stream of bytes cannot starve it.
        if (m_timerActive && now >= m_deadline) {
            m_deadline += m_period;
            if (m_deadline <= now) {
                // The loop was held up (a blocking pause): missed ticks are not made up.
                m_deadline = now + m_period;
            }
            // A copy: the tick may restart the timer with a new callback while it runs.
            std::function<void()> tick = m_tick;
            lock.unlock();
            tick();
            lock.lock();
            continue;
        }
        if (!m_tasks.empty()) {
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (limit != nullptr && now >= *limit) {
            return false;
        }
        if (m_timerActive && (limit == nullptr || m_deadline < *limit)) {
            m_wake.wait_until(lock, m_deadline);
        } else if (limit != nullptr) {
            m_wake.wait_until(lock, *limit);
        } else {
            m_wake.wait(lock);
        }
    }
}

}  // namespace tarvex
