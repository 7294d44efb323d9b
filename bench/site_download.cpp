// A site at scale: tarvex-cli site download to a site file's units, each a tarvex-unit
// --line-pace on a pseudo-terminal of its own at 115200 baud. First 32 units behind one ser2net
// (every unit on a loopback TCP port of its own, raw) against a site of one unit behind the same
// ser2net, in turns, so that the machine's load falls on both; then 200 units on their
// pseudo-terminals directly with --jobs 32, watching the tool's resident memory and its threads as
// it runs. A time counts only when the tool exited 0, its table names every unit "completed" and
// every unit saved the file's 9504 bytes.
//   bench_site_download --unit PATH --cli PATH [--units N] [--many N] [--jobs N] [--rounds N]
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "ser2net_gateway.h"

namespace {

using bench::Clock;

constexpr double TARGET_RATIO = 1.10;
constexpr long TARGET_RSS_KIB = 64 * 1024;
constexpr unsigned THREADS_OVER_JOBS = 4;

// What ser2net sets every unit's line to when a client connects.
constexpr const char* LINE_SETTINGS = "115200n81";

// How long a unit may take, after the tool has exited, to save the table it completed: behind the
// server the end frame is still on its way when the tool closes its connection.
constexpr auto SAVE_GRACE = std::chrono::seconds(5);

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
    unsigned jobs = 32;
};

struct Run {
    double seconds = -1.0;  // negative when anything was not as it must be
    long maxRssKiB = 0;
    unsigned maxThreads = 0;
};

// A site file naming `addresses` as units u0, u1, … with the one schedule.
std::string WriteSite(const std::string& path, const std::vector<std::string>& addresses,
                      const bench::RandomSchedule& schedule) {
    std::ofstream text(path);
    text << "name = \"bench\"\n";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        text << "[[unit]]\nname = \"u" << i << "\"\naddress = \"" << addresses[i]
             << "\"\nschedule = \"" << schedule.path << "\"\n";
    }
    if (!text.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

// One timed `tarvex-cli site download` over `site`, whose units are at `addresses`; its seconds
// are negative unless it exited 0 with every unit "completed" in its table. What the tool said on
// stderr is shown when it did not.
Run SiteDownload(const Setup& s, const std::string& site,
                 const std::vector<std::string>& addresses) {
    Run run;
    const std::string said = site + ".err";
    ::unlink(said.c_str());
    const Clock::time_point start = Clock::now();
    bench::ChildProcess cli({s.cli, "site", "download", "--site", site, "--quiet", "--no-record",
                             "--jobs", std::to_string(s.jobs)},
                            said);
    // The tool's threads, seen every few milliseconds while it runs; the watcher ends when the
    // tool's /proc entry is gone.
    const pid_t pid = cli.Pid();
    std::thread watch([&run, pid] {
        for (unsigned threads = ThreadsOf(pid); threads != 0; threads = ThreadsOf(pid)) {
            run.maxThreads = std::max(run.maxThreads, threads);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    const std::string out = cli.ReadRest();
    rusage usage{};
    const int cliStatus = cli.Wait(&usage);
    const double seconds = bench::Seconds(Clock::now() - start);
    watch.join();
    run.maxRssKiB = usage.ru_maxrss;

    bool good = cliStatus == 0;
    if (!good) {
        std::fprintf(stderr, "%zu units: tarvex-cli exited %d\n", addresses.size(), cliStatus);
    }
    std::string table = "UNIT\tADDRESS\tOUTCOME\n";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        table += "u" + std::to_string(i) + "\t" + addresses[i] + "\tcompleted\n";
    }
    if (out != table) {
        std::fprintf(stderr, "%zu units: the table is\n%s", addresses.size(), out.c_str());
        good = false;
    }
    if (!good) {
        const std::vector<std::uint8_t> text = bench::ReadFile(said);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    run.seconds = good ? seconds : -1.0;
    return run;
}

// True once `path` holds the schedule's bytes, false if it does not by `deadline`. The file is
// removed either way, so that the next download must write it again.
bool Saved(const std::string& path, const bench::RandomSchedule& schedule,
           Clock::time_point deadline) {
    bool same = bench::ReadFile(path) == schedule.bytes;
    while (!same && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        same = bench::ReadFile(path) == schedule.bytes;
    }
    ::unlink(path.c_str());
    return same;
}

// Units that stay up from one download to the next, behind one ser2net: `count` of them in one
// site and a site of one more, on the same server.
class GatewaySites {
  public:
    GatewaySites(const Setup& s, const bench::ScratchDir& dir,
                 const bench::RandomSchedule& schedule, unsigned count)
        : m_setup(s), m_schedule(schedule) {
        std::vector<std::string> devices;
        for (unsigned i = 0; i <= count; ++i) {
            m_saved.push_back(dir.File("saved-" + std::to_string(i)));
            m_units.emplace_back(
                s.unit, std::vector<std::string>{"--line-pace", "--baud", "115200", "--save",
                                                 m_saved.back(), "--quiet", "--timeout", "3600"});
            devices.push_back(m_units.back().device);
        }
        m_gateway.emplace(dir, devices, LINE_SETTINGS);
        for (unsigned i = 0; i < count; ++i) {
            m_addresses.push_back(m_gateway->Address(i));
        }
        m_site = WriteSite(dir.File("site.toml"), m_addresses, schedule);
        m_oneAddress = {m_gateway->Address(count)};
        m_oneSite = WriteSite(dir.File("site-one.toml"), m_oneAddress, schedule);
    }

    // The seconds of a download to the site of one, or of all `count`; negative on any fault.
    double One() { return Checked(m_oneSite, m_oneAddress, m_units.size() - 1, m_units.size()); }
    double All() { return Checked(m_site, m_addresses, 0, m_units.size() - 1); }

  private:
    double Checked(const std::string& site, const std::vector<std::string>& addresses,
                   std::size_t first, std::size_t end) {
        const Run run = SiteDownload(m_setup, site, addresses);
        bool good = run.seconds >= 0;
        const Clock::time_point deadline = Clock::now() + SAVE_GRACE;
        for (std::size_t i = first; i < end; ++i) {
            if (!Saved(m_saved[i], m_schedule, deadline) || !m_units[i].process.Running()) {
                std::fprintf(stderr, "%zu units: unit %s (%s) did not save the table\n",
                             addresses.size(), m_units[i].device.c_str(),
                             m_gateway->Address(i).c_str());
                good = false;
            }
        }
        if (!m_gateway->Running()) {
            std::fprintf(stderr, "ser2net ended:\n%s", m_gateway->Log().c_str());
            good = false;
        }
        return good ? run.seconds : -1.0;
    }

    const Setup& m_setup;
    const bench::RandomSchedule& m_schedule;
    std::vector<bench::SimulatedUnit> m_units;
    std::vector<std::string> m_saved;
    std::optional<bench::Ser2netGateway> m_gateway;
    std::vector<std::string> m_addresses;
    std::vector<std::string> m_oneAddress;
    std::string m_site;
    std::string m_oneSite;
};

// `count` units on their pseudo-terminals, each gone after its download: the tool's memory and
// threads over a large site.
Run DirectSite(const Setup& s, const bench::ScratchDir& dir, const bench::RandomSchedule& schedule,
               unsigned count) {
    std::vector<bench::SimulatedUnit> units;
    std::vector<std::string> devices;
    std::vector<std::string> saved;
    for (unsigned i = 0; i < count; ++i) {
        saved.push_back(dir.File("direct-" + std::to_string(i)));
        units.emplace_back(
            s.unit,
            std::vector<std::string>{"--line-pace", "--baud", "115200", "--exit-after", "download",
                                     "--save", saved.back(), "--quiet", "--timeout", "300"});
        devices.push_back(units.back().device);
    }
    Run run = SiteDownload(s, WriteSite(dir.File("site-direct.toml"), devices, schedule), devices);
    if (run.seconds < 0) {
        return run;  // the units that got nothing are ended, not waited for
    }
    for (unsigned i = 0; i < count; ++i) {
        const int unitStatus = units[i].process.Wait();
        if (!Saved(saved[i], schedule, Clock::now()) || unitStatus != 0) {
            std::fprintf(stderr, "%u units: unit %s exited %d\n", count, devices[i].c_str(),
                         unitStatus);
            run.seconds = -1.0;
        }
    }
    return run;
}

const char* Met(bool met) {
    return met ? "yes" : "no";
}

// A row's measure and its target, known before the row's figures are.
struct RowName {
    std::string measure;
    std::string target;
};

RowName GatewayRowName(unsigned count) {
    return {"site download, " + std::to_string(count) + " units behind one ser2net (raw TCP)",
            bench::Format("<= %.2f x one unit", TARGET_RATIO)};
}

std::vector<RowName> ManyRowNames(const Setup& s, unsigned many) {
    const std::string measure = "site download, " + std::to_string(many) +
                                " units on pseudo-terminals, --jobs " + std::to_string(s.jobs);
    return {{measure + ": memory", "<= 64 MiB"},
            {measure + ": threads", "<= " + std::to_string(s.jobs + THREADS_OVER_JOBS)}};
}

// Throws when no round counted. A round that did not count fails the row, its figure shown.
int GatewayRow(const Setup& s, const bench::ScratchDir& dir, const bench::RandomSchedule& schedule,
               unsigned count, unsigned rounds) {
    GatewaySites sites(s, dir, schedule, count);
    std::vector<double> one;
    std::vector<double> all;
    for (unsigned r = 0; r < rounds; ++r) {
        const double single = sites.One();
        const double site = sites.All();
        if (single >= 0 && site >= 0) {
            one.push_back(single);
            all.push_back(site);
        }
    }
    if (one.empty()) {
        throw std::runtime_error("no round behind ser2net counted");
    }
    const double ratio = bench::Median(all) / bench::Median(one);
    char result[200];
    std::snprintf(result, sizeof result,
                  "%.2f s for %u units, %.2f s for one (medians of %zu round%s): %.3f x",
                  bench::Median(all), count, bench::Median(one), one.size(),
                  one.size() == 1 ? "" : "s", ratio);
    std::string text = result;
    if (one.size() < rounds) {
        text += "; " + std::to_string(rounds - one.size()) + " of " + std::to_string(rounds) +
                " rounds failed";
    }
    const RowName row = GatewayRowName(count);
    bench::PrintRow(row.measure, text, row.target,
                    Met(one.size() == rounds && ratio <= TARGET_RATIO));
    return one.size() == rounds ? 0 : 1;
}

// Throws when the large site did not count.
int ManyRows(const Setup& s, const bench::ScratchDir& dir, const bench::RandomSchedule& schedule,
             unsigned many) {
    const Run big = DirectSite(s, dir, schedule, many);
    if (big.seconds < 0) {
        throw std::runtime_error("the site of " + std::to_string(many) + " units did not count");
    }
    const std::vector<RowName> rows = ManyRowNames(s, many);
    bench::PrintRow(rows[0].measure,
                    bench::Format("%.1f MiB resident at most (%.1f s)",
                                  static_cast<double>(big.maxRssKiB) / 1024.0, big.seconds),
                    rows[0].target, Met(big.maxRssKiB <= TARGET_RSS_KIB));
    bench::PrintRow(rows[1].measure, std::to_string(big.maxThreads) + " threads at most",
                    rows[1].target, Met(big.maxThreads <= s.jobs + THREADS_OVER_JOBS));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Setup s;
    unsigned count = 32;
    unsigned many = 200;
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
            s.jobs = static_cast<unsigned>(std::atoi(argv[++k]));
        } else if (arg == "--rounds" && value) {
            rounds = static_cast<unsigned>(std::atoi(argv[++k]));
        } else {
            std::fprintf(stderr,
                         "usage: bench_site_download --unit PATH --cli PATH [--units N] "
                         "[--many N] [--jobs N] [--rounds N]\n");
            return 2;
        }
    }
    if (s.unit.empty() || s.cli.empty() || count < 2 || rounds < 1 || s.jobs < 1) {
        std::fprintf(stderr, "bench_site_download: --unit and --cli are required\n");
        return 2;
    }
    // A unit or a server that is gone must not end the benchmark on a write.
    ::signal(SIGPIPE, SIG_IGN);
    bench::RaiseFileLimit();
    // Each part on its own, so that one that fails (its rows say so) leaves the other measured.
    int status = 0;
    const auto part = [&](const std::vector<RowName>& rows, const auto& measure) {
        try {
            const bench::ScratchDir dir("tarvex-bench-site");
            const bench::RandomSchedule schedule(dir.File("school.tvx"), 24);
            status |= measure(dir, schedule);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_site_download: %s\n", e.what());
            for (const RowName& row : rows) {
                bench::PrintRow(row.measure, "failed", row.target, Met(false));
            }
            status = 1;
        }
    };
    part({GatewayRowName(count)},
         [&](const bench::ScratchDir& dir, const bench::RandomSchedule& schedule) {
             return GatewayRow(s, dir, schedule, count, rounds);
         });
    part(ManyRowNames(s, many),
         [&](const bench::ScratchDir& dir, const bench::RandomSchedule& schedule) {
             return ManyRows(s, dir, schedule, many);
         });
    return status;
}
