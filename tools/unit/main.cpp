// tarvex-unit: plays the controller unit on a pseudo-terminal (or a given device) so that the
// configurator can be tried, tested and shown without hardware.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "serial/com_ports.h"
#include "unit_core.h"
#include "unit_line.h"
#include "unit_options.h"

using namespace tarvex;
using namespace tarvex::unit;
using Clock = std::chrono::steady_clock;

namespace {

// After the awaited exchange the unit stays until the configurator closes the line, so that its
// last reply is not cut off by the hang-up of an early exit.
constexpr auto LINGER = std::chrono::seconds(3);

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
    g_stop = 1;
}

// Writes all bytes to the non-blocking line; a far end that has gone simply loses them, as a
// real line would.
void WriteBytes(int fd, const std::uint8_t* data, std::size_t count) {
    std::size_t done = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (done < count && g_stop == 0) {
        const ssize_t n = write(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN && Clock::now() < giveUp) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 50);
            continue;
        }
        return;
    }
}

bool SaveFile(const std::string& path, const std::uint8_t* data, std::size_t count) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, count, f) == count;
    return std::fclose(f) == 0 && ok;
}

class UnitRun {
  public:
    UnitRun(const UnitOptions& options, int fd, bool pty)
        : m_o(options), m_fd(fd), m_pty(pty), m_core(options.faults) {}

    int Run() {
        const auto start = Clock::now();
        std::optional<Clock::time_point> lingerUntil;
        bool timedOut = false;
        std::uint8_t buffer[4096];
        while (g_stop == 0) {
            const auto now = Clock::now();
            if (m_o.timeoutSeconds &&
                now - start >= std::chrono::duration<double>(*m_o.timeoutSeconds)) {
                timedOut = true;
                break;
            }
            if (lingerUntil && now >= *lingerUntil) {
                break;
            }
            SendDueReplies();
            if (now < m_stallUntil) {
                // Stalled: nothing is read, so what the far end writes stays on the line.
                std::this_thread::sleep_until(std::min({m_stallUntil, NextReplyDue(), now + POLL}));
                continue;
            }
            if (!m_held.empty()) {
                TakeHeld();
                if (AfterTake(lingerUntil)) {
                    break;
                }
                continue;
            }
            pollfd p{m_fd, POLLIN, 0};
            const int ready = poll(&p, 1, PollMs(now));
            if (ready < 0) {
                continue;  // a signal; the loop head looks at it
            }
            if (ready == 0) {
                continue;
            }
            if ((p.revents & POLLIN) != 0) {
                const ssize_t n = read(m_fd, buffer, sizeof buffer);
                if (n > 0 && m_o.echo) {
                    FarOpened();
                    Detail("echoing " + std::to_string(n) + (n == 1 ? " byte" : " bytes"));
                    WriteBytes(m_fd, buffer, static_cast<std::size_t>(n));
                    continue;
                }
                if (n > 0) {
                    FarOpened();
                    m_held.insert(m_held.end(), buffer, buffer + n);
                    TakeHeld();
                    if (AfterTake(lingerUntil)) {
                        break;
                    }
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    continue;
                }
            }
            // No reader on the far side (a pseudo-terminal whose other end is closed reads as
            // EIO and polls as a hang-up until someone opens it again).
            if (m_farOpen) {
                m_farOpen = false;
                Detail("far end closed");
            }
            if (lingerUntil) {
                break;
            }
            if (!m_pty) {
                Warn("the line was hung up");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
        char text[160];
        std::snprintf(text, sizeof text, "stopped: %u frames, %u downloads, %u clock sets%s",
                      m_core.FramesReceived(), m_core.DownloadsCompleted(), m_core.ClocksSet(),
                      timedOut ? " (timed out)" : "");
        Say(text);
        if (m_o.await != Await::Nothing && !Awaited()) {
            return EXIT_NOT_DONE;
        }
        return EXIT_DONE;
    }

  private:
    static constexpr auto POLL = std::chrono::milliseconds(50);

    // True when the run is over: the unit hung up.
    bool AfterTake(std::optional<Clock::time_point>& lingerUntil) {
        if (m_core.HangUpRequested()) {
            Say("hanging up");
            close(m_fd);
            m_fd = -1;
            return true;
        }
        if (!lingerUntil && Awaited()) {
            lingerUntil = Clock::now() + LINGER;
        }
        return false;
    }

    Clock::time_point NextReplyDue() const {
        return m_queued.empty() ? Clock::time_point::max() : m_queued.front().due;
    }

    // The poll's wait, short enough not to miss a delayed reply's time.
    int PollMs(Clock::time_point now) const {
        const auto wait = std::min<Clock::duration>(NextReplyDue() - now, POLL);
        return static_cast<int>(
            std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }

    bool Awaited() const {
        switch (m_o.await) {
            case Await::Nothing:
                return false;
            case Await::Download:
                return m_core.DownloadsCompleted() > 0;
            case Await::ClockSet:
                return m_core.ClocksSet() > 0;
            case Await::Any:
                return m_core.DownloadsCompleted() > 0 || m_core.ClocksSet() > 0;
        }
        return false;
    }

    void Say(const std::string& line) {
        if (!m_o.quiet) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    void Detail(const std::string& line) {
        if (m_o.verbose) {
            Say(line);
        }
    }
    void Warn(const std::string& line) {
        std::fprintf(stderr, "tarvex-unit: warning: %s\n", line.c_str());
        std::fflush(stderr);
    }

    void FarOpened() {
        if (!m_farOpen) {
            m_farOpen = true;
            Detail("far end sending");
        }
        if (!m_pty) {
            return;
        }
        // The master's settings are the far side's: what the configurator set on its end.
        struct termios settings {};
        if (tcgetattr(m_fd, &settings) != 0) {
            return;
        }
        const LineCheck check = CheckLineSettings(settings);
        m_lineBaud = check.baud;
        if (check.text != m_lastLineText) {
            m_lastLineText = check.text;
            if (check.ok) {
                Say("line: " + check.text);
            } else {
                Warn("line " + check.text);
            }
        }
    }

    // Ten bits a byte, to the nanosecond: whole microseconds would make the line 0.9 % fast at
    // 115200 baud.
    std::chrono::nanoseconds ByteTime() const {
        unsigned baud = m_o.baud;
        if (baud == 0) {
            baud = m_lineBaud != 0 ? m_lineBaud : 9600;
        }
        return std::chrono::nanoseconds(10'000'000'000LL / baud);
    }

    // Hands the bytes read and not yet taken to the unit. A stall stops the taking right after
    // the frame that started it; the rest waits, as it would in an unread line.
    void TakeHeld() {
        if (!m_o.linePace && m_o.stallMs == 0) {
            Answer(m_core.Receive(m_held.data(), m_held.size()));
            m_held.clear();
            return;
        }
        // Each byte is handed on only once it could have crossed the line. The whole read had
        // arrived when it returned: a late wake from one byte's sleep must not delay the next.
        const auto now = Clock::now();
        std::size_t k = 0;
        while (k < m_held.size() && !m_core.HangUpRequested() && g_stop == 0) {
            if (m_o.linePace) {
                m_rxDue = std::max(m_rxDue, now) + ByteTime();
                std::this_thread::sleep_until(m_rxDue);
            }
            const unsigned framesBefore = m_core.FramesReceived();
            Answer(m_core.Receive(&m_held[k], 1));
            ++k;
            if (m_o.stallMs != 0 && m_core.FramesReceived() != framesBefore) {
                m_stallUntil = Clock::now() + std::chrono::milliseconds(m_o.stallMs);
                Detail("stalling " + std::to_string(m_o.stallMs) + " ms");
                break;
            }
        }
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(k));
    }

    struct QueuedReply {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };

    // Queues the replies for their time (now, without --delay) and writes those that are due.
    void Answer(const std::vector<UnitReply>& replies) {
        const auto due = Clock::now() + std::chrono::milliseconds(m_o.delayMs);
        for (const UnitReply& reply : replies) {
            std::vector<std::uint8_t> bytes = reply.noise;
            bytes.insert(bytes.end(), reply.frame.begin(), reply.frame.end());
            m_queued.push_back(QueuedReply{
                due + std::chrono::milliseconds(m_o.doubleGapMs) * reply.copy, std::move(bytes)});
        }
        SendDueReplies();
        Report();
    }

    void SendDueReplies() {
        while (!m_queued.empty() && m_queued.front().due <= Clock::now() && m_fd >= 0) {
            const std::vector<std::uint8_t> bytes = std::move(m_queued.front().bytes);
            m_queued.pop_front();
            if (!m_o.linePace && m_o.spreadMs == 0) {
                WriteBytes(m_fd, bytes.data(), bytes.size());
                continue;
            }
            // A paced byte reaches the far end once it has crossed the line. The due times run
            // on from the reply's start, so a late wake-up is not added again for every byte.
            auto txDue = Clock::now();
            for (std::size_t k = 0; k < bytes.size() && g_stop == 0; ++k) {
                if (m_o.linePace) {
                    txDue += ByteTime();
                    std::this_thread::sleep_until(txDue);
                }
                WriteBytes(m_fd, &bytes[k], 1);
                if (m_o.spreadMs != 0 && k + 1 < bytes.size()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(m_o.spreadMs));
                }
            }
        }
    }

    // The unit's log lines and the files of what it completed.
    void Report() {
        for (const UnitLogLine& line : m_core.TakeLog()) {
            line.detail ? Detail(line.text) : Say(line.text);
        }
        if (m_core.DownloadsCompleted() != m_savedDownloads) {
            m_savedDownloads = m_core.DownloadsCompleted();
            if (!m_o.saveTable.empty() &&
                !SaveFile(m_o.saveTable, m_core.CompletedTable().bytes, TABLE_SIZE)) {
                Warn("could not write " + m_o.saveTable + ": " + std::strerror(errno));
            }
        }
        if (m_core.ClocksSet() != m_savedClocks) {
            SayClockArrival(std::chrono::system_clock::now());
            m_savedClocks = m_core.ClocksSet();
            if (!m_o.saveClock.empty() &&
                !SaveFile(m_o.saveClock, m_core.Clock().data(), m_core.Clock().size())) {
                Warn("could not write " + m_o.saveClock + ": " + std::strerror(errno));
            }
        }
    }

    // How the clock just set stands against this computer's clock at the frame's arrival: the
    // unit's clock starts the second it was given at that moment. A clock set meant to be on the
    // second is measured by this line.
    void SayClockArrival(std::chrono::system_clock::time_point arrived) {
        const ClockBytes& c = m_core.Clock();
        std::tm given{};
        given.tm_year = 100 + c[0];
        given.tm_mon = c[1] - 1;
        given.tm_mday = c[2];
        given.tm_hour = c[3];
        given.tm_min = c[4];
        given.tm_sec = c[5];
        given.tm_isdst = -1;
        const std::time_t givenAt = std::mktime(&given);
        const std::time_t arrivedSecond = std::chrono::system_clock::to_time_t(arrived);
        const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                                arrived - std::chrono::system_clock::from_time_t(arrivedSecond))
                                .count();
        std::tm local{};
        localtime_r(&arrivedSecond, &local);
        char text[160];
        if (givenAt == static_cast<std::time_t>(-1)) {
            std::snprintf(text, sizeof text,
                          "clock frame arrived at %02d:%02d:%02d.%03lld by this computer's clock",
                          local.tm_hour, local.tm_min, local.tm_sec,
                          static_cast<long long>(millis));
        } else {
            const double behind = std::chrono::duration<double>(
                                      arrived - std::chrono::system_clock::from_time_t(givenAt))
                                      .count();
            std::snprintf(text, sizeof text,
                          "clock frame arrived at %02d:%02d:%02d.%03lld by this computer's clock: "
                          "the unit's clock is %.3f s %s it",
                          local.tm_hour, local.tm_min, local.tm_sec, static_cast<long long>(millis),
                          behind < 0 ? -behind : behind, behind < 0 ? "ahead of" : "behind");
        }
        Say(text);
    }

    const UnitOptions& m_o;
    int m_fd;
    bool m_pty;
    UnitCore m_core;
    bool m_farOpen = false;
    std::string m_lastLineText;
    unsigned m_lineBaud = 0;
    Clock::time_point m_rxDue{};
    unsigned m_savedDownloads = 0;
    unsigned m_savedClocks = 0;
    std::vector<std::uint8_t> m_held;  // read from the line, not yet taken
    Clock::time_point m_stallUntil{};
    std::deque<QueuedReply> m_queued;  // written in this order, each once it is due
};

}  // namespace

int main(int argc, char** argv) {
    const UnitParse parsed = ParseUnitArguments(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "tarvex-unit: %s\nTry 'tarvex-unit --help' for the options.\n",
                     parsed.error.c_str());
        return EXIT_USAGE;
    }
    const UnitOptions& options = parsed.options;
    if (options.help) {
        std::fputs(UnitHelpText().c_str(), stdout);
        return EXIT_DONE;
    }

    int fd = -1;
    std::string farPath;
    std::string lineError;
    const bool pty = options.device.empty();
    if (pty) {
        if (!OpenPseudoTerminal(fd, farPath, lineError)) {
            std::fprintf(stderr, "tarvex-unit: %s\n", lineError.c_str());
            return EXIT_NO_LINE;
        }
    } else {
        farPath = options.device;
        if (!OpenLineDevice(options.device, options.baud != 0 ? options.baud : 9600, fd,
                            lineError)) {
            std::fprintf(stderr, "tarvex-unit: %s\n", lineError.c_str());
            return EXIT_NO_LINE;
        }
    }

    // Stop cleanly on the usual signals so that the published link goes away.
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    PublishedPort published;
    if (options.com && !published.Publish(*options.com, farPath, lineError)) {
        std::fprintf(stderr, "tarvex-unit: %s\n", lineError.c_str());
        close(fd);
        return EXIT_NO_LINE;
    }

    // The first line is the device, for scripts and fixtures; it comes only once the link (if
    // any) is in place.
    std::printf("%s\n", farPath.c_str());
    if (options.com && !options.quiet) {
        std::printf("published as COM%u: %s\n", *options.com, published.LinkPath().c_str());
    }
    std::fflush(stdout);

    UnitRun run(options, fd, pty);
    const int status = run.Run();
    published.Remove();
    return status;
}
