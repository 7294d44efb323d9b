// Test fixtures around the simulated unit: runs tarvex-unit as a child process with the given
// options (on a virtual COM port when asked) and stops it again; keeps a private virtual-port
// directory for the test's lifetime. Plain POSIX, usable from GoogleTest and Qt Test alike.
//
// The unit's path comes from the compile definition TARVEX_UNIT_PATH
// ($<TARGET_FILE:tarvex-unit>), or from the environment variable TARVEX_UNIT.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace unittest {

inline std::string UnitExecutable() {
#ifdef TARVEX_UNIT_PATH
    return TARVEX_UNIT_PATH;
#else
    const char* path = std::getenv("TARVEX_UNIT");
    return path != nullptr ? path : "tarvex-unit";
#endif
}

// Points XDG_RUNTIME_DIR at a private temporary directory for as long as it lives, so that
// virtual COM ports published by a unit under test are seen by this process alone. Create it
// before anything reads the virtual-port directory (before the main window, for GUI tests).
class ScopedRuntimeDir {
  public:
    ScopedRuntimeDir() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_old = old;
        }
        if (m_dir.Ok()) {
            chmod(m_dir.Path().c_str(), 0700);
            setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        }
    }
    ~ScopedRuntimeDir() {
        if (m_old) {
            setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ScopedRuntimeDir(const ScopedRuntimeDir&) = delete;
    ScopedRuntimeDir& operator=(const ScopedRuntimeDir&) = delete;

    bool Ok() const { return m_dir.Ok(); }
    const std::string& Path() const { return m_dir.Path(); }
    // Where a unit started with --com n publishes its link.
    std::string ComLink(unsigned n) const {
        return m_dir.Path() + "/tarvex/COM" + std::to_string(n);
    }

  private:
    TempDir m_dir;
    std::optional<std::string> m_old;
};

// One running tarvex-unit. Its standard output and error go to a file that Output() reads.
class UnitProcess {
  public:
    UnitProcess() = default;
    ~UnitProcess() { Stop(); }
    UnitProcess(const UnitProcess&) = delete;
    UnitProcess& operator=(const UnitProcess&) = delete;

    // Starts the unit with `args` and waits (at most `ready`) for the device path it prints on
    // its first line, which it does once its line (and COM link) is in place. False, with the
    // reason in Error(), when it did not get that far.
    bool Start(const std::vector<std::string>& args,
               std::chrono::milliseconds ready = std::chrono::seconds(10)) {
        Stop();
        m_status.reset();
        m_device.clear();
        if (!m_files.Ok()) {
            m_error = "no temporary directory";
            return false;
        }
        m_outputPath = m_files.File("unit-" + std::to_string(++m_runs) + ".out");
        std::vector<std::string> argv{UnitExecutable()};
        argv.insert(argv.end(), args.begin(), args.end());
        m_error = SpawnWithOutputIn(argv, {m_outputPath, ""}, m_pid);
        if (!m_error.empty()) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + ready;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string out = Output();
            const std::size_t newline = out.find('\n');
            if (newline != std::string::npos && out.rfind("/", 0) == 0) {
                m_device = out.substr(0, newline);
                return true;
            }
            if (Exited()) {
                m_error =
                    "the unit ended at once (status " + std::to_string(*m_status) + "): " + out;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_error = "the unit printed no device path in time: " + Output();
        return false;
    }

    // Start with --com n appended.
    bool StartOnCom(unsigned com, std::vector<std::string> args = {}) {
        args.push_back("--com");
        args.push_back(std::to_string(com));
        return Start(args);
    }

    // The device the unit's line is reached through (its pseudo-terminal's far end).
    const std::string& DevicePath() const { return m_device; }
    const std::string& Error() const { return m_error; }
    pid_t Pid() const { return m_pid; }

    // Everything the unit printed so far.
    std::string Output() const { return ReadText(m_outputPath); }

    // True once the unit has ended (its status is then in ExitStatus()).
    bool Exited() {
        if (m_pid <= 0) {
            return m_status.has_value();
        }
        int raw = 0;
        const pid_t done = waitpid(m_pid, &raw, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        }
        return false;
    }

    // Waits at most `timeout` for the unit to end by itself; its exit status, or empty.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!Exited()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_status;
    }

    // Sends `signal` and waits for the end (killing it after `grace`); the exit status, or
    // empty when it had not been started.
    std::optional<int> Stop(int signal = SIGTERM,
                            std::chrono::milliseconds grace = std::chrono::seconds(5)) {
        if (m_pid <= 0) {
            return m_status;
        }
        kill(m_pid, signal);
        if (std::optional<int> status = Wait(grace)) {
            return status;
        }
        kill(m_pid, SIGKILL);
        return Wait(std::chrono::seconds(5));
    }

    std::optional<int> ExitStatus() const { return m_status; }

  private:
    TempDir m_files;
    std::string m_outputPath;
    std::string m_device;
    std::string m_error;
    pid_t m_pid = -1;
    std::optional<int> m_status;
    unsigned m_runs = 0;
};

// The unit's clock against this computer's at the arrival of each clock frame, in seconds (behind
// positive, ahead negative), from the lines the unit prints as they come.
inline std::vector<double> ClockOffsetsAtArrival(const std::string& unitOutput) {
    std::vector<double> offsets;
    const std::string marker = "the unit's clock is ";
    std::istringstream lines(unitOutput);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        const std::string rest = line.substr(at + marker.size());
        const double seconds = std::strtod(rest.c_str(), nullptr);
        offsets.push_back(rest.find(" ahead of ") != std::string::npos ? -seconds : seconds);
    }
    return offsets;
}

}  // namespace unittest
