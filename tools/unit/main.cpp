// tarvex-unit: plays the controller unit on a pseudo-terminal (or a given device) so that the
// configurator can be tried, tested and shown without hardware.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "serial/com_ports.h"
#include "unit_core.h"
#include "unit_line.h"

using namespace tarvex;
using namespace tarvex::unit;
using Clock = std::chrono::steady_clock;

namespace {

enum class Await { Nothing, Download, ClockSet, Any };

// Exit statuses.
constexpr int EXIT_DONE = 0;      // the awaited exchange completed, or none was awaited
constexpr int EXIT_NOT_DONE = 1;  // stopped before the awaited exchange completed
constexpr int EXIT_USAGE = 2;     // bad command line
constexpr int EXIT_NO_LINE = 3;   // the line could not be opened or published

// After the awaited exchange the unit stays until the configurator closes the line, so that its
// last reply is not cut off by the hang-up of an early exit.
constexpr auto LINGER = std::chrono::seconds(3);

struct Options {
    std::optional<unsigned> com;
    std::string device;
    unsigned baud = 0;  // 0: from the line settings, else 9600
    Await await = Await::Nothing;
    std::optional<double> timeoutSeconds;
    std::string saveTable;
    std::string saveClock;
    UnitFaults faults;
    unsigned spreadMs = 0;
    bool linePace = false;
    bool quiet = false;
    bool verbose = false;
};

const char* HELP = R"(Usage: tarvex-unit [OPTION]...
Plays the timed public-address controller unit on a serial line, so that the Tarvex configurator
can download schedules and set the clock without hardware. It opens a new pseudo-terminal and
prints its device path on the first line of its output (or uses --device), answers handshake,
clock, block and end frames, and keeps the table and clock it receives.

The line:
  --com N              also publish the line as COM N (0..39): a link COM<N> in the virtual-port
                       directory ($XDG_RUNTIME_DIR/tarvex, else /tmp/tarvex-<uid>), removed on exit;
                       the configurator's serial settings page then offers COM N
  --device PATH        use this device (a serial port, one end of a pair) instead of a new
                       pseudo-terminal; it is set raw 8N1 at --baud
  --baud RATE          speed for --device and for --line-pace when the line's own settings give
                       none (default 9600)

What to wait for:
  --exit-after WHAT    exit as soon as WHAT has completed (and the configurator has closed the
                       line, or 3 s passed): download, clock, or any (whichever comes first)
  --timeout SECONDS    stop after SECONDS even if nothing completed
  --save FILE          write the 9504 table bytes to FILE whenever a download completes
  --save-clock FILE    write the 7 clock bytes to FILE whenever a clock set completes

Faults (each off unless given):
  --silent             never answer anything
  --ignore-first N     ignore the first N frames: neither answer nor keep them
  --ask-resend P:B     answer status 2 (send it again) to block B of program P, once
  --reject-block P:B:S answer status S to block B of program P, once (S other than 1 and 2
                       makes the configurator start over at block 1 of program 1)
  --noise N            send N noise bytes (never a frame start) before every reply, so also
                       between replies
  --alt-sync           use 0x55 as the second sync byte of every reply
  --spread MS          wait MS milliseconds between the bytes of a reply
  --line-pace          read and write at the line's speed, ten bits a byte at the baud rate (a
                       pseudo-terminal ignores the baud rate); for benchmarks and timing faults
  --hang-up-after N    answer N frames, then close the line when the next one arrives

Output:
  --verbose            also print every handshake and block as it arrives
  --quiet              print only the device path, warnings and errors
  --help               show this help and exit

The unit checks the settings the configurator gave a pseudo-terminal and warns when they are not
raw 8N1 (no flow control) at 9600, 19200 or 115200 baud. When a download completes it prints the
entries in use per program; when a clock set completes, the date and time it was given.

Exit status:
  0  the awaited exchange completed (or none was awaited and the unit was stopped)
  1  the unit stopped (signal, --timeout, --hang-up-after) before the awaited exchange completed
  2  bad command line
  3  the line could not be opened or published
)";

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
    g_stop = 1;
}

bool ParseUnsigned(const std::string& text, unsigned long high, unsigned& out) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > high) {
        return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

// Returns an error text, empty when the command line was good. `help` is set for --help.
std::string ParseOptions(int argc, char** argv, Options& o, bool& help) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t k = 0; k < args.size(); ++k) {
        std::string name = args[k];
        std::optional<std::string> inlineValue;
        const std::size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto flag = [&](bool& target) -> std::string {
            if (inlineValue) {
                return "option " + name + " takes no value";
            }
            target = true;
            return "";
        };
        std::string value;
        auto needValue = [&]() -> bool {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (k + 1 >= args.size()) {
                return false;
            }
            value = args[++k];
            return true;
        };
        const std::string missing = "option " + name + " needs a value";
        unsigned number = 0;

        if (name == "--help" || name == "-h") {
            help = true;
            return "";
        } else if (name == "--com") {
            if (!needValue())
                return missing;
            if (!ParseUnsigned(value, COM_NUMBER_COUNT - 1, number)) {
                return "--com wants a COM number from 0 to 39, not '" + value + "'";
            }
            o.com = number;
        } else if (name == "--device") {
            if (!needValue())
                return missing;
            if (value.empty())
                return "--device wants a path";
            o.device = value;
        } else if (name == "--baud") {
            if (!needValue())
                return missing;
            if (!ParseUnsigned(value, 4000000, number) || number == 0) {
                return "--baud wants a speed in bits per second, not '" + value + "'";
            }
            o.baud = number;
        } else if (name == "--exit-after") {
            if (!needValue())
                return missing;
            if (value == "download") {
                o.await = Await::Download;
            } else if (value == "clock") {
                o.await = Await::ClockSet;
            } else if (value == "any") {
                o.await = Await::Any;
            } else {
                return "--exit-after wants download, clock or any, not '" + value + "'";
            }
        } else if (name == "--timeout") {
            if (!needValue())
                return missing;
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || end == nullptr || *end != '\0' || !(seconds > 0) ||
                seconds > 86400.0 * 365) {
                return "--timeout wants a positive number of seconds, not '" + value + "'";
            }
            o.timeoutSeconds = seconds;
        } else if (name == "--save") {
            if (!needValue())
                return missing;
            o.saveTable = value;
        } else if (name == "--save-clock") {
            if (!needValue())
                return missing;
            o.saveClock = value;
        } else if (name == "--silent") {
            if (std::string e = flag(o.faults.silent); !e.empty())
                return e;
        } else if (name == "--ignore-first") {
            if (!needValue())
                return missing;
            if (!ParseUnsigned(value, 1000000, number)) {
                return "--ignore-first wants a number of frames, not '" + value + "'";
            }
            o.faults.ignoreFirst = number;
        } else if (name == "--ask-resend") {
            if (!needValue())
                return missing;
            o.faults.askResend = ParseBlockRef(value);
            if (!o.faults.askResend) {
                return "--ask-resend wants PROGRAM:BLOCK (1..4:1..10), not '" + value + "'";
            }
        } else if (name == "--reject-block") {
            if (!needValue())
                return missing;
            const auto parsed = ParseBlockStatus(value);
            if (!parsed) {
                return "--reject-block wants PROGRAM:BLOCK:STATUS (1..4:1..10:0..255), not '" +
                       value + "'";
            }
            o.faults.rejectBlock = parsed->first;
            o.faults.rejectStatus = parsed->second;
        } else if (name == "--noise") {
            if (!needValue())
                return missing;
            if (!ParseUnsigned(value, 4096, number)) {
                return "--noise wants a number of bytes up to 4096, not '" + value + "'";
            }
            o.faults.noiseBytes = number;
        } else if (name == "--alt-sync") {
            if (std::string e = flag(o.faults.altSync); !e.empty())
                return e;
        } else if (name == "--spread") {
            if (!needValue())
                return missing;
            if (!ParseUnsigned(value, 60000, number)) {
                return "--spread wants milliseconds up to 60000, not '" + value + "'";
            }
            o.spreadMs = number;
        } else if (name == "--line-pace") {
            if (std::string e = flag(o.linePace); !e.empty())
                return e;
        } else if (name == "--hang-up-after") {
            if (!needValue())
                return missing;
            if (!ParseUnsigned(value, 1000000, number)) {
                return "--hang-up-after wants a number of frames, not '" + value + "'";
            }
            o.faults.hangUpAfter = number;
        } else if (name == "--verbose" || name == "-v") {
            if (std::string e = flag(o.verbose); !e.empty())
                return e;
        } else if (name == "--quiet" || name == "-q") {
            if (std::string e = flag(o.quiet); !e.empty())
                return e;
        } else {
            return "unknown option '" + args[k] + "'";
        }
    }
    if (o.quiet && o.verbose) {
        return "--quiet and --verbose exclude each other";
    }
    return "";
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
    UnitRun(const Options& options, int fd, bool pty)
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
            pollfd p{m_fd, POLLIN, 0};
            const int ready = poll(&p, 1, 50);
            if (ready < 0) {
                continue;  // a signal; the loop head looks at it
            }
            if (ready == 0) {
                continue;
            }
            if ((p.revents & POLLIN) != 0) {
                const ssize_t n = read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    FarOpened();
                    Take(buffer, static_cast<std::size_t>(n));
                    if (m_core.HangUpRequested()) {
                        Say("hanging up");
                        close(m_fd);
                        m_fd = -1;
                        break;
                    }
                    if (!lingerUntil && Awaited()) {
                        lingerUntil = Clock::now() + LINGER;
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

    void Take(const std::uint8_t* data, std::size_t count) {
        if (!m_o.linePace) {
            Answer(m_core.Receive(data, count));
            return;
        }
        // Each byte is handed on only once it could have crossed the line. The whole read had
        // arrived when it returned: a late wake from one byte's sleep must not delay the next.
        const auto now = Clock::now();
        for (std::size_t k = 0; k < count && !m_core.HangUpRequested() && g_stop == 0; ++k) {
            m_rxDue = std::max(m_rxDue, now) + ByteTime();
            std::this_thread::sleep_until(m_rxDue);
            Answer(m_core.Receive(data + k, 1));
        }
    }

    void Answer(const std::vector<UnitReply>& replies) {
        for (const UnitReply& reply : replies) {
            std::vector<std::uint8_t> bytes = reply.noise;
            bytes.insert(bytes.end(), reply.frame.begin(), reply.frame.end());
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
            m_savedClocks = m_core.ClocksSet();
            if (!m_o.saveClock.empty() &&
                !SaveFile(m_o.saveClock, m_core.Clock().data(), m_core.Clock().size())) {
                Warn("could not write " + m_o.saveClock + ": " + std::strerror(errno));
            }
        }
    }

    const Options& m_o;
    int m_fd;
    bool m_pty;
    UnitCore m_core;
    bool m_farOpen = false;
    std::string m_lastLineText;
    unsigned m_lineBaud = 0;
    Clock::time_point m_rxDue{};
    unsigned m_savedDownloads = 0;
    unsigned m_savedClocks = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    const std::string error = ParseOptions(argc, argv, options, help);
    if (!error.empty()) {
        std::fprintf(stderr, "tarvex-unit: %s\nTry 'tarvex-unit --help' for the options.\n",
                     error.c_str());
        return EXIT_USAGE;
    }
    if (help) {
        std::fputs(HELP, stdout);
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
