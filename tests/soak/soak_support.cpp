/*
 * Puts a tool through many downloads and clock sets in one process, and fails if a run goes wrong
 * or if the process ends with more descriptors, more threads or, where that is checked, too much
 * more memory than after its warm-up. ParseOptions fills the Options that Run needs. For each run,
 * Run readies the unit with the chosen fault, deletes the unit's old output files and calls the
 * tool's hook, which can use CheckUnitFile to compare what the unit wrote. All runs share one
 * RunOrder that is refilled each time, so a hook must not hold on to it.
 */
#include "soak_support.h"

#include <dirent.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"
#include "support/unit_process.h"

// Under AddressSanitizer freed memory is held back in a quarantine of up to 256 MiB, so resident
// memory grows by design there; its leak check at exit takes the memory's place. The descriptors
// and threads are checked in every build.
#ifndef TARVEX_SOAK_MEMORY_CHECK
#define TARVEX_SOAK_MEMORY_CHECK 1
#endif

namespace soak {
namespace {

// The entries of a /proc directory, "." and ".." left out.
std::vector<std::string> ListDir(const char* path) {
    // A directory that cannot be opened gives an empty list, the same as an empty one.
    std::vector<std::string> names;
    if (DIR* dir = opendir(path)) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                // The name is copied because the next readdir may overwrite the entry.
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

// What `after` holds more of than `before`, as " a b c".
std::string Added(const std::multiset<std::string>& before,
                  const std::multiset<std::string>& after) {
    // set_difference needs sorted input, which a multiset gives, and it respects counts: {a, a}
    // before and {a, a, a, b} after leave " a b".
    std::multiset<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(added, added.end()));
    std::string text;
    for (const std::string& a : added) {
        text += " " + a;
    }
    return text;
}

// The unit on COM 7: a well-behaved one between faulty runs, a fresh one for each faulty run
// (its faults strike once per process).
class CSoakUnit {
  public:
    CSoakUnit(std::string tablePath, std::string clockPath)
        : m_tablePath(std::move(tablePath)), m_clockPath(std::move(clockPath)) {}

    // Makes sure a unit with the wanted fault is running, and returns false with the error set if
    // it cannot be started. The old unit is kept only if it is alive and neither it nor the new
    // run has a fault, so a plain run after a faulty one also gets a new process.
    bool Ready(Fault fault, std::string& error) {
        const bool keep =
            m_running && fault == Fault::None && m_fault == Fault::None && !m_unit.Exited();
        if (keep) {
            return true;
        }
        m_unit.Stop();
        std::vector<std::string> args{"--save",  m_tablePath, "--save-clock",     m_clockPath,
                                      "--quiet", "--com",     std::to_string(COM)};
        for (const std::string& a : FaultArgs(fault)) {
            args.push_back(a);
        }
        // The fault and the count are updated even when the start fails; m_running is then false,
        // which makes the next call start again.
        m_running = m_unit.Start(args);
        m_fault = fault;
        // With 100 runs of each kind and a fault every 10th, this reaches 40 if no unit exits by
        // itself: 1 for the warm-up, 20 faulty ones, and 19 plain ones after them, as the last
        // faulty run has no successor.
        ++m_starts;
        if (!m_running) {
            error = "the unit did not start: " + m_unit.Error();
        }
        return m_running;
    }
    unsigned Starts() const { return m_starts; }
    std::string Output() const { return m_unit.Output(); }

  private:
    std::string m_tablePath;
    std::string m_clockPath;
    unittest::UnitProcess m_unit;
    bool m_running = false;
    Fault m_fault = Fault::None;
    unsigned m_starts = 0;
};

// The tool's own error goes first. Only a lost reply and a resend request must show up in the
// resend counts; noise and a spread reply are judged by the run's result alone.
std::string Check(const RunOrder& order, const RunReport& report) {
    if (!report.error.empty()) {
        return report.error;
    }
    // The fault must have struck, or the run proved nothing about it.
    if (order.fault == Fault::LostReply && report.controlResends == 0) {
        return "the handshake was lost, but nothing was sent again";
    }
    if (order.fault == Fault::ResendRequest && report.blockResends == 0) {
        return "the unit asked for a block again, but none was sent again";
    }
    return "";
}

}  // namespace

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "none";
        case Fault::LostReply:
            return "lost reply";
        case Fault::ResendRequest:
            return "resend request";
        case Fault::Noise:
            return "noise";
        case Fault::SpreadReply:
            return "reply byte by byte";
    }
    return "?";
}

std::vector<std::string> FaultArgs(Fault fault) {
    switch (fault) {
        case Fault::None:
            return {};
        case Fault::LostReply:
            return {"--ignore-first", "1"};
        case Fault::ResendRequest:
            return {"--ask-resend", "2:5"};
        case Fault::Noise:
            return {"--noise", "40"};
        case Fault::SpreadReply:
            return {"--spread", "1"};
    }
    return {};
}

// Every N-th run is faulty, and the three faults of its kind take turns: with every = 10, run 10
// gets the first, 20 the second, 30 the third and 40 the first again. Runs count from 1 here,
// since run 0 would wrap the subtraction; the warm-up passes Fault::None directly.
Fault FaultFor(Kind kind, unsigned run, unsigned every) {
    if (every == 0 || run % every != 0) {
        return Fault::None;
    }
    static const Fault download[] = {Fault::LostReply, Fault::ResendRequest, Fault::Noise};
    static const Fault clock[] = {Fault::LostReply, Fault::Noise, Fault::SpreadReply};
    // The 3 must match the length of both arrays above.
    const unsigned turn = (run / every - 1) % 3;
    return kind == Kind::Download ? download[turn] : clock[turn];
}

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    // This stream stays open until the function returns, so its own descriptor is in each snapshot
    // alike and cancels out when two are compared.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> figures.rssKiB;
        } else if (key == "Threads:") {
            status >> figures.threads;
        }
        // Skips the rest of the line, so that the next word read is again a key.
        status.ignore(1 << 16, '\n');
    }
    for (const std::string& fd : ListDir("/proc/self/fd")) {
        char target[512];
        const ssize_t length = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        // The listing's own descriptor is closed by now, and so no longer there.
        if (length > 0) {
            // readlink adds no terminator, so the length decides where the text ends. The multiset
            // keeps equal targets apart, and two descriptors on one device count as two.
            figures.fdTargets.insert(std::string(target, static_cast<std::size_t>(length)));
        } else if (errno != ENOENT) {
            // The descriptor is open though its target cannot be read, so it must still be
            // counted.
            figures.fdTargets.insert("?");
        }
    }
    figures.fds = static_cast<long>(figures.fdTargets.size());
    for (const std::string& task : ListDir("/proc/self/task")) {
        std::ifstream comm("/proc/self/task/" + task + "/comm");
        std::string name;
        std::getline(comm, name);
        figures.threadNames.insert(name);
    }
    return figures;
}

// Gives each run its own time, 3607 seconds (1 h 0 min 7 s) after the one before, starting from
// midnight on 1 January 2024. Run 24 is 86568 seconds on: 2024-01-02 00:02:48, a Tuesday, weekday
// 2.
Moment MomentFor(unsigned run) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_sec = static_cast<int>(run) * 3607;
    // Called for its side effect: it carries the excess seconds into minutes, hours and days and
    // fills in tm_wday, in UTC and so without clock changes. At 100000 runs the seconds are
    // 360700000, which still fits an int.
    timegm(&t);
    // struct tm has Sunday as 0; here the week runs from Monday 1 to Sunday 7.
    return {t.tm_year + 1900,
            t.tm_mon + 1,
            t.tm_mday,
            t.tm_hour,
            t.tm_min,
            t.tm_sec,
            t.tm_wday == 0 ? 7 : t.tm_wday};
}

// Seven plain binary bytes, the year counted from 2000: run 24 gives 24, 1, 2, 0, 2, 48, 2.
std::vector<std::uint8_t> ClockBytesOf(const Moment& m) {
    const int fields[] = {m.year - 2000, m.month, m.day, m.hour, m.minute, m.second, m.weekday};
    std::vector<std::uint8_t> bytes;
    for (int field : fields) {
        bytes.push_back(static_cast<std::uint8_t>(field));
    }
    return bytes;
}

// Polls until the file has the expected size, for 2000 waits of 5 ms, then compares the content.
// Wrong bytes of the right size are therefore reported at once, and a wrong size only after the
// full wait. Returns an empty text when all matches.
std::string CheckUnitFile(const std::string& path, const std::vector<std::uint8_t>& expected,
                          const std::function<void(int)>& wait, const char* what) {
    for (int waited = 0; waited < 10000; waited += 5) {
        if (unittest::ReadBytes(path).size() == expected.size()) {
            break;
        }
        wait(5);
    }
    const std::vector<std::uint8_t> got = unittest::ReadBytes(path);
    if (got.size() != expected.size()) {
        return std::string("the unit wrote no ") + what + " (" + std::to_string(got.size()) +
               " bytes)";
    }
    return got == expected ? "" : std::string("the unit holds another ") + what;
}

// False means the caller should return exit at once, which is not always a failure: --help also
// arrives as a ParseError, with exit code 0.
bool ParseOptions(const char* tool, int argc, char** argv, Options& options, int& exit) {
    options.memoryCheck = TARVEX_SOAK_MEMORY_CHECK != 0;
    CLI::App app{std::string("Soak of ") + tool +
                 ": downloads and clock sets in a row against tarvex-unit on virtual COM 7, "
                 "then the process's memory, descriptors and threads compared."};
    app.add_option("--runs", options.runs, "downloads, and as many clock sets (1..100000)")
        ->check(CLI::Range(1u, 100000u));
    app.add_option("--fault-every", options.faultEvery,
                   "a line fault every N-th run of each kind; 0: none (0..1000)")
        ->check(CLI::Range(0u, 1000u));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exit = app.exit(e);
        return false;
    }
    return true;
}

int Run(const char* tool, const Options& options, const Hooks& hooks) {
    unittest::TempDir files;
    if (!files.Ok()) {
        std::fprintf(stderr, "soak: no temporary directory\n");
        return 1;
    }
    RunOrder order;
    order.tablePath = files.File("unit-table.bin");
    order.clockPath = files.File("unit-clock.bin");
    CSoakUnit unit(order.tablePath, order.clockPath);
    unsigned faults = 0;
    unsigned controlResends = 0;
    unsigned blockResends = 0;
    // One run from start to verdict. A unit that did not start and a run that failed its check
    // both end in the message below, with the unit's output.
    const auto perform = [&](Kind kind, unsigned run, Fault fault) {
        order.kind = kind;
        order.run = run;
        order.fault = fault;
        std::string error;
        if (unit.Ready(fault, error)) {
            // Without this a file left by an earlier run could satisfy CheckUnitFile before the
            // unit has written anything.
            std::remove(order.tablePath.c_str());
            std::remove(order.clockPath.c_str());
            const RunReport report =
                kind == Kind::Download ? hooks.download(order) : hooks.clockSet(order);
            error = Check(order, report);
            controlResends += report.controlResends;
            blockResends += report.blockResends;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "soak %s: %s %u (fault: %s): %s\nthe unit said: %s\n", tool,
                         kind == Kind::Download ? "download" : "clock set", run, FaultName(fault),
                         error.c_str(), unit.Output().c_str());
            return false;
        }
        faults += fault != Fault::None ? 1 : 0;
        return true;
    };
    // Waits first, so that what a run is still winding down is gone before the count.
    // beforeFigures may be left unset; the other hooks are called without a test.
    const auto figures = [&] {
        hooks.wait(SETTLE_MS);
        if (hooks.beforeFigures) {
            hooks.beforeFigures();
        }
        return ReadProcessFigures();
    };

    // Only its memory figure is used, and only in the summary; the checks compare before and
    // after.
    const ProcessFigures start = ReadProcessFigures();
    // A download and a clock set first warm the process up (the first paint, the allocator's
    // arenas, the reader thread's stack); the figures that count are taken after them.
    if (!perform(Kind::Download, 0, Fault::None) || !perform(Kind::ClockSet, 0, Fault::None)) {
        return 1;
    }
    const ProcessFigures before = figures();
    const auto began = std::chrono::steady_clock::now();
    for (const Kind kind : {Kind::Download, Kind::ClockSet}) {
        for (unsigned run = 1; run <= options.runs; ++run) {
            if (!perform(kind, run, FaultFor(kind, run, options.faultEvery))) {
                return 1;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Taken after the elapsed time, so the settling wait is not part of the seconds printed.
    const ProcessFigures after = figures();

    // Printed ahead of the checks, so the figures are there even when one fails. A failed run has
    // already returned and prints no summary.
    std::printf(
        "SOAK tool=%s downloads=%u clock_sets=%u faults=%u control_resends=%u block_resends=%u "
        "unit_starts=%u seconds=%.1f rss_start_kib=%ld rss_before_kib=%ld rss_after_kib=%ld "
        "fds_before=%ld fds_after=%ld threads_before=%ld threads_after=%ld memory_checked=%d\n",
        tool, options.runs, options.runs, faults, controlResends, blockResends, unit.Starts(),
        seconds, start.rssKiB, before.rssKiB, after.rssKiB, before.fds, after.fds, before.threads,
        after.threads, options.memoryCheck ? 1 : 0);
    std::fflush(stdout);

    bool ok = true;
    // Growth of exactly the limit still passes. The checks do not stop at the first failure, so
    // one soak reports all that grew.
    if (options.memoryCheck && after.rssKiB - before.rssKiB > RSS_GROWTH_LIMIT_KIB) {
        std::fprintf(stderr, "soak %s: resident memory grew by %ld KiB (limit %ld KiB)\n", tool,
                     after.rssKiB - before.rssKiB, RSS_GROWTH_LIMIT_KIB);
        ok = false;
    }
    if (after.fds > before.fds) {
        std::fprintf(stderr, "soak %s: %ld descriptors more open than before\n", tool,
                     after.fds - before.fds);
        ok = false;
    }
    if (after.threads > before.threads) {
        std::fprintf(stderr, "soak %s: %ld threads more than before\n", tool,
                     after.threads - before.threads);
        ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "soak %s: new descriptors:%s\nnew threads:%s\n", tool,
                     Added(before.fdTargets, after.fdTargets).c_str(),
                     Added(before.threadNames, after.threadNames).c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace soak
