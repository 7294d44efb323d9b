// A man in the middle of the serial line: a pseudo-terminal published as a virtual COM port on the
// configurator's side, relaying to the simulated unit's line on the other side. Bytes towards the
// unit pass unchanged; each reply frame from the unit goes through a filter that may rewrite it or
// put bytes before it. This makes faults the unit itself does not offer: a status-2 storm, or a
// flood of hostile garbage full of frame starts.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class LineProxy {
  public:
    // Rewrites one whole frame from the unit; returns the bytes to send on in its place.
    using Filter = std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t> frame)>;

    LineProxy() = default;
    ~LineProxy() { Stop(); }
    LineProxy(const LineProxy&) = delete;
    LineProxy& operator=(const LineProxy&) = delete;

    // Opens a pseudo-terminal, publishes it as `comLink` and connects its far end to the unit's
    // device `unitDevice`. False with Error() set on failure.
    bool Start(const std::string& comLink, const std::string& unitDevice, Filter filter) {
        m_filter = std::move(filter);
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
            return Fail("openpty");
        }
        // The configurator's end of the line; the proxy keeps it open too, so that the window
        // closing it is no hang-up for the proxy.
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        m_unit = ::open(unitDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_unit < 0) {
            return Fail("open " + unitDevice);
        }
        ::tcgetattr(m_unit, &raw);
        ::cfmakeraw(&raw);
        ::cfsetspeed(&raw, B9600);
        ::tcsetattr(m_unit, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            return Fail("pipe");
        }
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(comLink).parent_path(), ignored);
        std::filesystem::remove(comLink, ignored);
        char name[256] = {};
        if (::ttyname_r(m_slave, name, sizeof name) != 0 || ::symlink(name, comLink.c_str()) != 0) {
            return Fail("publish " + comLink);
        }
        m_link = comLink;
        m_thread = std::thread([this] { Relay(); });
        return true;
    }

    void Stop() {
        if (m_thread.joinable()) {
            const char stop = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (int* fd : {&m_master, &m_slave, &m_unit, &m_wake[0], &m_wake[1]}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
        if (!m_link.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_link, ignored);
            m_link.clear();
        }
    }

    const std::string& Error() const { return m_error; }
    // Frames from the unit seen so far.
    unsigned FramesSeen() const { return m_frames.load(); }

  private:
    bool Fail(const std::string& what) {
        m_error = what + ": " + std::strerror(errno);
        Stop();
        return false;
    }

    static void WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;  // the far end has gone; the line simply loses the bytes
            } else {
                pollfd out{fd, POLLOUT, 0};
                ::poll(&out, 1, 50);
            }
        }
    }

    // Cuts the unit's byte stream into frames (F5, AA or 55, LEN, LEN + 1 more bytes); anything
    // else passes through as it came.
    void FromUnit(const std::uint8_t* data, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k) {
            const std::uint8_t b = data[k];
            if (m_pending.empty() && b != 0xF5) {
                WriteAll(m_master, &b, 1);
                continue;
            }
            m_pending.push_back(b);
            if (m_pending.size() == 2 && b != 0xAA && b != 0x55) {
                WriteAll(m_master, m_pending.data(), m_pending.size());
                m_pending.clear();
            } else if (m_pending.size() >= 3 && m_pending.size() == m_pending[2] + 3u) {
                ++m_frames;
                const std::vector<std::uint8_t> out = m_filter ? m_filter(m_pending) : m_pending;
                WriteAll(m_master, out.data(), out.size());
                m_pending.clear();
            }
        }
    }

    void Relay() {
        std::uint8_t buffer[4096];
        for (;;) {
            pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_master, POLLIN, 0}, {m_unit, POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (fds[0].revents != 0) {
                return;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n > 0) {
                    WriteAll(m_unit, buffer, static_cast<std::size_t>(n));
                }
            }
            if ((fds[2].revents & POLLIN) != 0) {
                const ssize_t n = ::read(m_unit, buffer, sizeof buffer);
                if (n > 0) {
                    FromUnit(buffer, static_cast<std::size_t>(n));
                }
            }
            // A hang-up on either side with nothing left to read: wait for the stop, gently.
            if (((fds[1].revents | fds[2].revents) & (POLLHUP | POLLERR)) != 0 &&
                ((fds[1].revents | fds[2].revents) & POLLIN) == 0) {
                pollfd wake{m_wake[0], POLLIN, 0};
                ::poll(&wake, 1, 20);
            }
        }
    }

    Filter m_filter;
    int m_master = -1;
    int m_slave = -1;
    int m_unit = -1;
    int m_wake[2] = {-1, -1};
    std::string m_link;
    std::string m_error;
    std::thread m_thread;
    std::vector<std::uint8_t> m_pending;
    std::atomic<unsigned> m_frames{0};
};
