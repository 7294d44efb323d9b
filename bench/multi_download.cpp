// Several units at once: tarvex-cli downloading one schedule to eight simulated units, each on a
// pseudo-terminal of its own and pacing its line at the baud rate, timed against the same tool
// downloading to one such unit in the same run. Each unit's received table is compared with the
// file and the tool's table of outcomes is read back; only then does a time count.
//   bench_multi_download --unit PATH --cli PATH [--units N] [--rounds N] [--baud RATE]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
#include <vector>

#include "schedule/program_table.h"
#include "schedule/schedule_file.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double TARGET_RATIO = 1.10;

struct Child {
    pid_t pid = -1;
    int out = -1;  // its stdout
};

Child Spawn(const std::vector<std::string>& argv) {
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
    Child child;
    const int rc =
        posix_spawn(&child.pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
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

int Wait(Child& child) {
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.out);
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Setup {
    std::string unit;
    std::string cli;
    std::string dir;
    std::string file;
    std::vector<std::uint8_t> bytes;
    int baud = 115200;
};

// One download of the file to `count` units at once; the seconds from the tool's start to its
// end, or a negative number when anything was not as it must be (said on stderr).
double TimedDownload(const Setup& s, unsigned count, unsigned round) {
    std::vector<Child> units;
    std::vector<std::string> devices;
    std::vector<std::string> saved;
    for (unsigned i = 0; i < count; ++i) {
        saved.push_back(s.dir + "/r" + std::to_string(round) + "-" + std::to_string(count) + "-" +
                        std::to_string(i));
        units.push_back(Spawn({s.unit, "--line-pace", "--exit-after", "download", "--save",
                               saved.back(), "--quiet", "--timeout", "120"}));
        devices.push_back(ReadLine(units.back().out));
        if (devices.back().empty()) {
            throw std::runtime_error("a unit did not start: " + s.unit);
        }
    }
    std::vector<std::string> argv = {s.cli,     "download", s.file,
                                     "--quiet", "--baud",   std::to_string(s.baud)};
    for (const std::string& device : devices) {
        argv.insert(argv.end(), {"--device", device});
    }
    const Clock::time_point start = Clock::now();
    Child cli = Spawn(argv);
    const std::string out = ReadRest(cli.out);
    const int cliStatus = Wait(cli);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    bool good = cliStatus == 0;
    if (!good) {
        std::fprintf(stderr, "%u units: tarvex-cli exited %d\n", count, cliStatus);
    }
    // One unit gets the single-port output (none on stdout); several get the table.
    std::string table;
    if (count > 1) {
        table = "PORT\tDEVICE\tOUTCOME\n";
        for (const std::string& device : devices) {
            table += device + "\t" + device + "\tcompleted\n";
        }
    }
    if (out != table) {
        std::fprintf(stderr, "%u units: the table is\n%s", count, out.c_str());
        good = false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const int unitStatus = Wait(units[i]);
        if (unitStatus != 0 || ReadFile(saved[i]) != s.bytes) {
            std::fprintf(stderr, "%u units: unit %s exited %d, its table %s\n", count,
                         devices[i].c_str(), unitStatus,
                         ReadFile(saved[i]) == s.bytes ? "matches" : "differs");
            good = false;
        }
        ::unlink(saved[i].c_str());
    }
    return good ? seconds : -1.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRow(const std::string& measure, const std::string& result, const std::string& met) {
    std::printf("ROW\t%s\t%s\t<= %.2f x one unit\t%s\n", measure.c_str(), result.c_str(),
                TARGET_RATIO, met.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Setup s;
    unsigned count = 8;
    unsigned rounds = 3;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--unit" && k + 1 < argc) {
            s.unit = argv[++k];
        } else if (arg == "--cli" && k + 1 < argc) {
            s.cli = argv[++k];
        } else if (arg == "--units" && k + 1 < argc) {
            count = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--rounds" && k + 1 < argc) {
            rounds = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--baud" && k + 1 < argc) {
            s.baud = std::atoi(argv[++k]);
        } else {
            std::fprintf(stderr,
                         "usage: bench_multi_download --unit PATH --cli PATH [--units N] "
                         "[--rounds N] [--baud RATE]\n");
            return 2;
        }
    }
    if (s.unit.empty() || s.cli.empty() || count < 2 || rounds < 1) {
        std::fprintf(stderr, "bench_multi_download: --unit and --cli are required, --units >= 2\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);

    char pattern[] = "/tmp/tarvex-bench-multi-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    s.dir = pattern;
    tarvex::ProgramTable table;
    std::mt19937 random(8);
    for (std::uint8_t& b : table.bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    s.file = s.dir + "/schedule.tvx";
    if (tarvex::WriteScheduleFile(s.file, table) != tarvex::FileStatus::Ok) {
        std::fprintf(stderr, "cannot write %s\n", s.file.c_str());
        return 1;
    }
    s.bytes.assign(std::begin(table.bytes), std::end(table.bytes));

    const std::string measure = std::to_string(count) + " units at once at " +
                                std::to_string(s.baud) + " baud (tarvex-cli, line pace)";
    // One unit and all of them in turns, so that a change in the machine's load falls on both.
    std::vector<double> one;
    std::vector<double> all;
    int status = 0;
    try {
        for (unsigned r = 0; r < rounds; ++r) {
            const double single = TimedDownload(s, 1, r);
            const double several = TimedDownload(s, count, r);
            if (single < 0 || several < 0) {
                status = 1;
                break;
            }
            one.push_back(single);
            all.push_back(several);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_multi_download: %s\n", e.what());
        status = 1;
    }
    ::unlink(s.file.c_str());
    ::rmdir(s.dir.c_str());
    if (status != 0) {
        PrintRow(measure, "failed", "no");
        return status;
    }
    const double t1 = Median(one);
    const double tn = Median(all);
    const double ratio = tn / t1;
    char result[200];
    std::snprintf(result, sizeof result,
                  "%.3f s for %u, %.3f s for one (medians of %u rounds), ratio %.3f; every "
                  "table checked",
                  tn, count, t1, rounds, ratio);
    PrintRow(measure, result, ratio <= TARGET_RATIO ? "yes" : "no");
    return 0;
}
