// A site at scale: tarvex-cli site download to a site file's units, each a tarvex-unit
// --line-pace on a pseudo-terminal of its own, at 115200 baud. First 32 units against a site of
// one such unit in the same run (in turns, so that the machine's load falls on both); then 200
// units with --jobs 32, watching the tool's resident memory and its threads as it runs. A time
// counts only when the tool exited 0, its table names every unit "completed" and every unit saved
// the file's 9504 bytes.
//   bench_site_download --unit PATH --cli PATH [--units N] [--many N] [--jobs N] [--rounds N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "schedule/program_table.h"
#include "schedule/schedule_file.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double TARGET_RATIO = 1.10;
constexpr long TARGET_RSS_KIB = 64 * 1024;
constexpr unsigned THREADS_OVER_JOBS = 4;

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    Child child;
    const int rc =
        posix_spawn(&child.pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    child.out = fds[0];
    return child;
}

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

std::string ReadRest(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

int Wait(Child& child, rusage* usage = nullptr) {
    int status = 0;
    rusage ignored{};
    ::wait4(child.pid, &status, 0, usage != nullptr ? usage : &ignored);
    ::close(child.out);
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Threads: line of /proc/PID/status, 0 once it is gone.
unsigned ThreadsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            return static_cast<unsigned>(std::strtoul(line.c_str() + 8, nullptr, 10));
        }
    }
    return 0;
}

struct Setup {
    std::string unit;
    std::string cli;
    std::string dir;
    std::string file;
    std::vector<std::uint8_t> bytes;
};

struct Run {
    double seconds = -1.0;  // negative when anything was not as it must be
    long maxRssKiB = 0;
    unsigned maxThreads = 0;
};

// One site download to `count` units at once, at most `jobs` at a time.
Run SiteDownload(const Setup& s, unsigned count, unsigned jobs, unsigned round) {
    std::vector<Child> units;
    std::vector<std::string> devices;
    std::vector<std::string> saved;
    const std::string site = s.dir + "/site-" + std::to_string(count) + ".toml";
    std::ofstream text(site);
    text << "name = \"bench\"\n";
    for (unsigned i = 0; i < count; ++i) {
        saved.push_back(s.dir + "/r" + std::to_string(round) + "-" + std::to_string(count) + "-" +
                        std::to_string(i));
        units.push_back(Spawn({s.unit, "--line-pace", "--baud", "115200", "--exit-after",
                               "download", "--save", saved.back(), "--quiet", "--timeout", "300"}));
        devices.push_back(ReadLine(units.back().out));
        if (devices.back().empty()) {
            throw std::runtime_error("a unit did not start: " + s.unit);
        }
        text << "[[unit]]\nname = \"u" << i << "\"\naddress = \"" << devices.back()
             << "\"\nschedule = \"" << s.file << "\"\n";
    }
    text.close();
    Run run;
    const Clock::time_point start = Clock::now();
    Child cli = Spawn({s.cli, "site", "download", "--site", site, "--quiet", "--no-record",
                       "--jobs", std::to_string(jobs)});
    // The tool's threads, seen every few milliseconds while it runs.
    std::thread watch([&] {
        while (true) {
            const unsigned threads = ThreadsOf(cli.pid);
            if (threads == 0) {
                break;
            }
            run.maxThreads = std::max(run.maxThreads, threads);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    const std::string out = ReadRest(cli.out);
    rusage usage{};
    // The watcher reads /proc while the process is there; it ends when the entry is gone.
    int status = 0;
    ::wait4(cli.pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    watch.join();
    ::close(cli.out);
    const int cliStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.maxRssKiB = usage.ru_maxrss;

    bool good = cliStatus == 0;
    if (!good) {
        std::fprintf(stderr, "%u units: tarvex-cli exited %d\n", count, cliStatus);
    }
    std::string table = "UNIT\tADDRESS\tOUTCOME\n";
    for (unsigned i = 0; i < count; ++i) {
        table += "u" + std::to_string(i) + "\t" + devices[i] + "\tcompleted\n";
    }
    if (out != table) {
        std::fprintf(stderr, "%u units: the table is\n%s", count, out.c_str());
        good = false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const int unitStatus = Wait(units[i]);
        if (unitStatus != 0 || ReadFile(saved[i]) != s.bytes) {
            std::fprintf(stderr, "%u units: unit %s exited %d\n", count, devices[i].c_str(),
                         unitStatus);
            good = false;
        }
        ::unlink(saved[i].c_str());
    }
    run.seconds = good ? seconds : -1.0;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRow(const std::string& measure, const std::string& result, const std::string& target,
              bool met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\n", measure.c_str(), result.c_str(), target.c_str(),
                met ? "yes" : "NO");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Setup s;
    unsigned count = 32;
    unsigned many = 200;
    unsigned jobs = 32;
    unsigned rounds = 3;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool value = k + 1 < argc;
        if (arg == "--unit" && value) {
            s.unit = argv[++k];
        } else if (arg == "--cli" && value) {
            s.cli = argv[++k];
        } else if (arg == "--units" && value) {
            count = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--many" && value) {
            many = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--jobs" && value) {
            jobs = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--rounds" && value) {
            rounds = static_cast<unsigned>(std::atoi(argv[++k]));
        } else {
            std::fprintf(stderr,
                         "usage: bench_site_download --unit PATH --cli PATH [--units N] "
                         "[--many N] [--jobs N] [--rounds N]\n");
            return 2;
        }
    }
    if (s.unit.empty() || s.cli.empty() || count < 2 || rounds < 1 || jobs < 1) {
        std::fprintf(stderr, "bench_site_download: --unit and --cli are required\n");
        return 2;
    }
    // Each unit keeps its pseudo-terminal and its pipe open while the tool runs.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    char dir[] = "/tmp/tarvex-bench-site-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    s.dir = dir;
    s.file = s.dir + "/school.tvx";
    tarvex::ProgramTable table;
    std::mt19937 random(24);
    for (std::uint8_t& b : table.bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    if (tarvex::WriteScheduleFile(s.file, table) != tarvex::FileStatus::Ok) {
        std::fprintf(stderr, "cannot write %s\n", s.file.c_str());
        return 1;
    }
    s.bytes.assign(table.bytes, table.bytes + tarvex::TABLE_SIZE);

    int status = 0;
    try {
        std::vector<double> one;
        std::vector<double> all;
        for (unsigned r = 0; r < rounds; ++r) {
            const Run single = SiteDownload(s, 1, jobs, r);
            const Run site = SiteDownload(s, count, jobs, r);
            if (single.seconds < 0 || site.seconds < 0) {
                status = 1;
                continue;
            }
            one.push_back(single.seconds);
            all.push_back(site.seconds);
        }
        if (!one.empty()) {
            const double ratio = Median(all) / Median(one);
            char result[160];
            std::snprintf(result, sizeof result, "%.2f s for %u units, %.2f s for one: %.3f x",
                          Median(all), count, Median(one), ratio);
            char target[64];
            std::snprintf(target, sizeof target, "<= %.2f x one unit", TARGET_RATIO);
            PrintRow("site download, " + std::to_string(count) + " units on pseudo-terminals",
                     result, target, ratio <= TARGET_RATIO);
        }
        const Run big = SiteDownload(s, many, jobs, rounds);
        if (big.seconds < 0) {
            status = 1;
        } else {
            char result[160];
            std::snprintf(result, sizeof result, "%.1f MiB resident at most (%.1f s)",
                          static_cast<double>(big.maxRssKiB) / 1024.0, big.seconds);
            PrintRow("site download, " + std::to_string(many) + " units, --jobs " +
                         std::to_string(jobs) + ": memory",
                     result, "<= 64 MiB", big.maxRssKiB <= TARGET_RSS_KIB);
            PrintRow("site download, " + std::to_string(many) + " units, --jobs " +
                         std::to_string(jobs) + ": threads",
                     std::to_string(big.maxThreads) + " threads at most",
                     "<= " + std::to_string(jobs + THREADS_OVER_JOBS),
                     big.maxThreads <= jobs + THREADS_OVER_JOBS);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_site_download: %s\n", e.what());
        status = 1;
    }
    ::unlink(s.file.c_str());
    std::system(("rm -rf " + s.dir).c_str());
    return status;
}
