// Qt-free pieces every benchmark shares: the clock, medians and percentiles, the table row format,
// and the processes the end-to-end benchmarks start (the simulated units, tarvex-cli, a serial
// server), each of which dies with the benchmark however the benchmark ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "schedule/program_table.h"
#include "schedule/schedule_file.h"

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}
inline double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The wire time of one byte at `baud`, 8N1: a start bit, eight data bits, a stop bit.
inline double ByteSeconds(int baud) {
    return 10.0 / baud;
}

// The q-quantile (0..1) by nearest rank.
inline double Percentile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

inline double Median(const std::vector<double>& values) {
    return Percentile(values, 0.5);
}

inline std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// One line of the table scripts/bench prints.
inline void PrintRow(const std::string& measure, const std::string& result,
                     const std::string& target, const std::string& met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\n", measure.c_str(), result.c_str(), target.c_str(),
                met.c_str());
    std::fflush(stdout);
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program by the path given, or else by the first directory of $PATH that holds it.
inline std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate =
            (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    throw std::runtime_error(name + " is not on PATH");
}

// Each unit, the tool and the server hold descriptors while a large site runs.
inline void RaiseFileLimit() {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// A started program with its stdout on a pipe. The kernel ends it (SIGTERM) when the benchmark
// ends, however it ends, so that no unit or server outlives a benchmark that failed or was killed;
// the destructor ends it in order before that.
class ChildProcess {
  public:
    ChildProcess() = default;

    // argv[0] is a path or a name on $PATH; stdin is /dev/null, stderr goes to `errorPath` and
    // stdout to the pipe, or with `outputPath` to that file.
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::string& errorPath = "/dev/null",
                          const std::string& outputPath = "") {
        const std::string program = FindProgram(argv.at(0));
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int error =
            ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int output =
            outputPath.empty()
                ? ::fcntl(fds[1], F_DUPFD_CLOEXEC, 0)
                : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        const pid_t pid = input >= 0 && error >= 0 && output >= 0 ? ::fork() : -1;
        if (pid == 0) {
            // Only async-signal-safe calls from here to the exec.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) {
                ::_exit(127);
            }
            ::dup2(input, STDIN_FILENO);
            ::dup2(output, STDOUT_FILENO);
            ::dup2(error, STDERR_FILENO);
            ::execve(program.c_str(), args.data(), environ);
            ::_exit(127);
        }
        const int forkError = errno;
        for (const int fd : {fds[1], input, error, output}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (pid < 0) {
            ::close(fds[0]);
            throw std::runtime_error("cannot start " + program + ": " + std::strerror(forkError));
        }
        m_pid = pid;
        m_out = fds[0];
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(ChildProcess&& other) noexcept
        : m_pid(std::exchange(other.m_pid, -1)), m_out(std::exchange(other.m_out, -1)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            Stop();
            m_pid = std::exchange(other.m_pid, -1);
            m_out = std::exchange(other.m_out, -1);
        }
        return *this;
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // One line of its stdout without the newline; empty when it ended first.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (::read(m_out, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // Its stdout up to its end.
    std::string ReadRest() {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_out, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    // Waits for it to end: its exit code, or 128 + the signal that ended it.
    int Wait(rusage* usage = nullptr) {
        if (m_pid <= 0) {
            return -1;
        }
        int status = 0;
        rusage ignored{};
        ::wait4(m_pid, &status, 0, usage != nullptr ? usage : &ignored);
        return Reaped(status);
    }

    // True while it runs; once it has ended it is reaped.
    bool Running() {
        if (m_pid <= 0) {
            return false;
        }
        int status = 0;
        const pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
        if (reaped == 0) {
            return true;
        }
        Reaped(reaped == m_pid ? status : 0);
        return false;
    }

    // Ends it: SIGTERM, and SIGKILL for one that has not ended five seconds later.
    void Stop() {
        if (m_pid <= 0) {
            CloseOut();
            return;
        }
        ::kill(m_pid, SIGTERM);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        while (Running()) {
            if (Clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                Wait();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

  private:
    int Reaped(int status) {
        m_pid = -1;
        CloseOut();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void CloseOut() {
        if (m_out >= 0) {
            ::close(m_out);
            m_out = -1;
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
};

// A tarvex-unit on a new pseudo-terminal of its own, started with `options`.
struct SimulatedUnit {
    ChildProcess process;
    std::string device;

    SimulatedUnit(const std::string& program, const std::vector<std::string>& options) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), options.begin(), options.end());
        process = ChildProcess(argv);
        device = process.ReadLine();
        if (device.empty()) {
            throw std::runtime_error("a unit did not start: " + program);
        }
    }
};

// A folder of the benchmark's own under /tmp, removed with everything in it.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// A schedule file of random table bytes, the same for the same seed, and the bytes a unit must
// save after downloading it.
struct RandomSchedule {
    std::string path;
    std::vector<std::uint8_t> bytes;

    RandomSchedule(std::string file, unsigned seed) : path(std::move(file)) {
        tarvex::ProgramTable table;
        std::mt19937 random(seed);
        for (std::uint8_t& b : table.bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        if (tarvex::WriteScheduleFile(path, table) != tarvex::FileStatus::Ok) {
            throw std::runtime_error("cannot write " + path);
        }
        bytes.assign(std::begin(table.bytes), std::end(table.bytes));
    }
};

}  // namespace bench
