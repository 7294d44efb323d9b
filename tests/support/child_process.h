// Starting a program of the suite (or ser2net) beside the test, its output in files rather than
// pipes, so that a test can watch it run, signal it and read what it wrote at any time. Started by
// posix_spawn: a fork in a multi-threaded test leaves the thread sanitizer refusing every thread
// started after it. Plain POSIX, usable from GoogleTest and Qt Test alike.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

extern char** environ;

namespace unittest {

// Where a started program's output goes.
struct OutputFiles {
    std::string out;      // standard output
    std::string err;      // standard error; empty for the same file as standard output
    bool append = false;  // add to `out` instead of writing it anew
};

// Starts `argv` (argv[0] a path, or a name looked up in PATH) with its input from /dev/null and
// its output in `files`; sets `pid`. The reason it could not be started, or empty once it runs.
inline std::string SpawnWithOutputIn(std::vector<std::string> argv, const OutputFiles& files,
                                     pid_t& pid) {
    std::vector<char*> pointers;
    for (std::string& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, files.out.c_str(),
                                     O_WRONLY | O_CREAT | (files.append ? O_APPEND : O_TRUNC),
                                     0600);
    if (files.err.empty()) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, files.err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const int spawned =
        posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid = -1;
        return "cannot start " + argv[0] + ": " + std::strerror(spawned);
    }
    return {};
}

// One program run in the background, its standard output and error in files of `files` named
// after it; killed when the test lets go of it.
class BackgroundProgram {
  public:
    BackgroundProgram(const TempDir& files, const std::string& name)
        : m_files{files.File(name + ".out"), files.File(name + ".err")} {}
    ~BackgroundProgram() { Kill(); }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Starts `argv`; false, with the reason in Error(), when it could not be started.
    bool Start(const std::vector<std::string>& argv) {
        m_error = SpawnWithOutputIn(argv, m_files, m_pid);
        return m_error.empty();
    }
    const std::string& Error() const { return m_error; }

    std::string Out() const { return ReadText(m_files.out); }
    std::string Err() const { return ReadText(m_files.err); }

    // True once its standard error holds `part`, within `limit`.
    bool WaitForErr(const std::string& part, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Err().find(part) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void Signal(int number) const { ::kill(m_pid, number); }

    bool Running() {
        if (m_pid > 0 && ::waitpid(m_pid, &m_raw, WNOHANG) == m_pid) {
            m_pid = -1;
        }
        return m_pid > 0;
    }

    // Its exit code once it ended within `limit`; -1 for a death by signal.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!Running()) {
                return ExitCode();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &m_raw, 0);
            m_pid = -1;
        }
    }

    // Once it no longer runs: whether it ended by itself, and with which code (-1 for a signal).
    bool ExitedNormally() const { return WIFEXITED(m_raw); }
    int ExitCode() const { return WIFEXITED(m_raw) ? WEXITSTATUS(m_raw) : -1; }

  private:
    OutputFiles m_files;
    std::string m_error;
    pid_t m_pid = -1;
    int m_raw = 0;
};

}  // namespace unittest
