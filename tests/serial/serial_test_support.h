// What the serial tests share: kernel pseudo-terminals, a private virtual-port directory, and an
// owner that runs the port's hand-offs on an event-loop thread of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serial/com_ports.h"
#include "serial/serial_port.h"

namespace tarvex::test {

// Generous: these bound liveness only, nothing is timed.
constexpr auto WAIT_LIMIT = std::chrono::seconds(10);

template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = WAIT_LIMIT) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

inline bool ThreadAlive(pid_t tid) {
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

// One pseudo-terminal. The port opens the terminal side by its path; `master` is the far end.
// `observer` is a second descriptor on the terminal side, opened before any port holds it, from
// which a test reads the line settings and the input queue the port sees.
class Pty {
  public:
    Pty() {
        char name[256] = {};
        if (openpty(&master, &observer, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
            return;
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(observer, F_SETFD, FD_CLOEXEC);
        path = name;
    }
    ~Pty() {
        CloseMaster();
        if (observer >= 0) {
            close(observer);
        }
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void CloseMaster() {
        if (master >= 0) {
            close(master);
            master = -1;
        }
    }

    // The far end sends (blocking until the terminal side has room).
    void Send(const std::vector<std::uint8_t>& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = write(master, bytes.data() + sent, bytes.size() - sent);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ASSERT_GT(n, 0) << "far end write failed: " << std::strerror(errno);
            sent += static_cast<std::size_t>(n);
        }
    }

    // The far end receives `count` bytes, or what came before the wait limit.
    std::vector<std::uint8_t> Receive(std::size_t count) const {
        std::vector<std::uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            struct pollfd in {
                master, POLLIN, 0
            };
            if (poll(&in, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t buffer[4096];
            const ssize_t n = read(master, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) {
                got.insert(got.end(), buffer, buffer + n);
            }
        }
        return got;
    }

    // Bytes that have reached the terminal side and wait to be read.
    int Queued() const {
        int queued = -1;
        ioctl(observer, FIONREAD, &queued);
        return queued;
    }

    int master = -1;
    int observer = -1;
    std::string path;
};

// A private virtual-port directory for the test, so the tests never see or touch the machine's
// serial devices: every COM number not linked on purpose is shadowed by a dangling link.
class VirtualPorts {
  public:
    VirtualPorts() {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (m_hadOld) {
            m_old = old;
        }
        char base[] = "/tmp/tarvex-serial-test-XXXXXX";
        if (mkdtemp(base) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_base = base;
        setenv("XDG_RUNTIME_DIR", m_base.c_str(), 1);
        std::filesystem::create_directory(Dir());
    }
    ~VirtualPorts() {
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
        if (m_hadOld) {
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    VirtualPorts(const VirtualPorts&) = delete;
    VirtualPorts& operator=(const VirtualPorts&) = delete;

    std::string Base() const { return m_base; }
    std::string Dir() const { return m_base + "/tarvex"; }
    std::string LinkPath(unsigned n) const { return Dir() + "/COM" + std::to_string(n); }

    void Link(unsigned n, const std::string& target) const {
        std::filesystem::remove(LinkPath(n));
        ASSERT_EQ(symlink(target.c_str(), LinkPath(n).c_str()), 0) << std::strerror(errno);
    }
    void Unlink(unsigned n) const { std::filesystem::remove(LinkPath(n)); }

    // Every number 0..39 without a link gets one to nowhere.
    void ShadowTable() const {
        for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
            if (!std::filesystem::is_symlink(LinkPath(n))) {
                Link(n, m_base + "/absent-device-" + std::to_string(n));
            }
        }
    }

  private:
    std::string m_base;
    std::string m_old;
    bool m_hadOld = false;
};

struct ReceivedByte {
    std::uint8_t byte;
    unsigned com;
    bool onOwnerThread;
};

struct Report {
    std::string text;
    bool onOwnerThread;
};

// The owner: posted tasks run in order on its own thread, as a window's would.
class LoopOwner : public IPortOwner {
  public:
    LoopOwner() : m_thread([this] { Loop(); }) {}
    ~LoopOwner() override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    LoopOwner(const LoopOwner&) = delete;
    LoopOwner& operator=(const LoopOwner&) = delete;

    void PostToOwner(std::function<void()> task) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_tasks.push_back(std::move(task));
            m_posterTids.push_back(gettid());
        }
        m_wake.notify_all();
    }

    void OnPortByte(std::uint8_t byte, unsigned comNumber) override {
        std::function<void(std::uint8_t)> hook;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bytes.push_back({byte, comNumber, OnOwnerThread()});
            hook = m_onByte;
        }
        if (hook) {
            hook(byte);
        }
    }

    void ShowPortFailure(const std::string& report) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_reports.push_back({report, OnOwnerThread()});
    }

    // Runs `work` on the owner's thread and returns once it has run. A deadlock ends the test
    // program with a message instead of hanging it.
    void Run(const std::function<void()>& work) {
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        PostToOwner([&] {
            work();
            std::lock_guard<std::mutex> guard(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
        std::unique_lock<std::mutex> guard(doneMutex);
        if (!doneSignal.wait_for(guard, WAIT_LIMIT, [&] { return done; })) {
            std::fprintf(stderr, "FATAL: work on the owner's thread did not return (deadlock)\n");
            std::fflush(stderr);
            std::_Exit(3);
        }
    }

    // Returns once every task posted so far has run.
    void Settle() {
        Run([] {});
    }

    // Called on the owner's thread, from inside OnPortByte, after the byte was recorded.
    void SetByteHook(std::function<void(std::uint8_t)> hook) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_onByte = std::move(hook);
    }

    std::vector<ReceivedByte> Bytes() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_bytes;
    }
    std::vector<std::uint8_t> ByteValues() const {
        std::vector<std::uint8_t> values;
        for (const ReceivedByte& b : Bytes()) {
            values.push_back(b.byte);
        }
        return values;
    }
    std::size_t ByteCount() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_bytes.size();
    }
    std::vector<Report> Reports() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_reports;
    }
    std::size_t ReportCount() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_reports.size();
    }
    std::size_t PostedCount() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_posterTids.size();
    }
    std::vector<pid_t> PosterTids() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_posterTids;
    }
    pid_t OwnerTid() const { return m_ownerTid.load(); }

  private:
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    void Loop() {
        m_ownerTid.store(gettid());
        std::unique_lock<std::mutex> guard(m_mutex);
        for (;;) {
            m_wake.wait(guard, [this] { return m_quit || !m_tasks.empty(); });
            if (m_tasks.empty()) {
                return;  // quit, with every posted task run
            }
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            guard.unlock();
            task();
            guard.lock();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<pid_t> m_posterTids;
    std::vector<ReceivedByte> m_bytes;
    std::vector<Report> m_reports;
    std::function<void(std::uint8_t)> m_onByte;
    std::atomic<pid_t> m_ownerTid{0};
    bool m_quit = false;
    std::thread m_thread;  // last: starts once everything it uses exists
};

inline std::string FailureReport(const char* step, int error, unsigned com) {
    return std::string("WARNING:  ") + step + " Failed with the following error: \n" +
           std::strerror(error) + "\nPort: " + std::to_string(com) + "\n";
}

}  // namespace tarvex::test
