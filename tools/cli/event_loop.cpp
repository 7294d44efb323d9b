#include "event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace tarvex {

CEventLoop::CEventLoop() : m_wakeEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_wakeEvent < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

CEventLoop::~CEventLoop() {
    close(m_wakeEvent);
}

void CEventLoop::Wake() {
    eventfd_write(m_wakeEvent, 1);
}

void CEventLoop::TakeWake() {
    eventfd_t count = 0;
    eventfd_read(m_wakeEvent, &count);
}

void CEventLoop::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    Wake();
}

void CEventLoop::WatchInput(std::function<int()> descriptor, std::function<void()> ready) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_inputDescriptor = std::move(descriptor);
    m_inputReady = std::move(ready);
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
    Wake();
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
        const Clock::time_point* until = nullptr;
        if (m_timerActive && (limit == nullptr || m_deadline < *limit)) {
            until = &m_deadline;
        } else if (limit != nullptr) {
            until = limit;
        }
        timespec timeout{};
        if (until != nullptr) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*until - now);
            timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
        }
        const int input = m_inputDescriptor ? m_inputDescriptor() : -1;
        pollfd waitList[2] = {{m_wakeEvent, POLLIN, 0}, {input, POLLIN, 0}};
        lock.unlock();
        // A task posted or a quit after the checks above has written the event, so it is not
        // missed; a negative descriptor is left out by poll.
        const int ready = ppoll(waitList, 2, until != nullptr ? &timeout : nullptr, nullptr);
        if (ready > 0 && (waitList[0].revents & POLLIN) != 0) {
            TakeWake();
        }
        lock.lock();
        // A quit, a tick due meanwhile or a task go first; the input, still there, is taken
        // after them.
        const bool inputFirst = ready > 0 && waitList[1].revents != 0 && !m_quit &&
                                m_tasks.empty() && !(m_timerActive && Clock::now() >= m_deadline);
        if (inputFirst) {
            const std::function<void()> inputReady = m_inputReady;
            lock.unlock();
            inputReady();
            lock.lock();
        }
    }
}

}  // namespace tarvex
