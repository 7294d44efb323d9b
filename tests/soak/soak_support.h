// The long-run soak shared by the window and the command-line tool: many downloads and clock sets
// in a row in one process against tarvex-unit on a virtual COM port, a line fault every so many
// runs, every table and clock the unit received checked, and the process's resident memory, open
// descriptors and threads compared before and after. Each program supplies one download and one
// clock set; the rest (the unit, the faults, the figures, the verdict) is soak_support.cpp.
// Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "schedule/program_table.h"

namespace soak {

constexpr unsigned COM = 7;
// The window's fastest speed; a pseudo-terminal carries bytes as fast as they come anyway, and
// the unit runs without its line pacing.
constexpr int BAUD = 115200;
// Growth allowed over the whole run: what an allocator may keep for itself, no more.
constexpr long RSS_GROWTH_LIMIT_KIB = 1024;
// Before each reading of the figures: long enough for a port reader that has been told to stop
// to have ended.
constexpr int SETTLE_MS = 200;

// What the unit does wrong in a faulty run. Each is one the transfer rules must ride out.
enum class Fault { None, LostReply, ResendRequest, Noise, SpreadReply };

enum class Kind { Download, ClockSet };

const char* FaultName(Fault fault);

// The unit's options for a fault. The handshake's reply is the one lost: the transfer sends the
// handshake again after its retry period. A clock set has no block to ask again for, so its
// second fault is a reply whose bytes come 1 ms apart.
std::vector<std::string> FaultArgs(Fault fault);

// Run `run` (1-based) of its kind: every `every`-th one has a fault, the faults taking turns.
Fault FaultFor(Kind kind, unsigned run, unsigned every);

struct ProcessFigures {
    long rssKiB = 0;
    long fds = 0;
    long threads = 0;
    std::multiset<std::string> fdTargets;    // what each descriptor is open on
    std::multiset<std::string> threadNames;  // each thread's name
};

// This process as the kernel accounts it right now.
ProcessFigures ReadProcessFigures();

// A moment of its own for every run: an hour and a few seconds on from the one before.
struct Moment {
    int year, month, day, hour, minute, second;
    int weekday;  // 1 Monday .. 7 Sunday, from the C library's calendar
};
Moment MomentFor(unsigned run);

// The seven bytes a clock set of `m` must put on the line, composed here from the C library's
// calendar rather than by the configurator's own clock code.
std::vector<std::uint8_t> ClockBytesOf(const Moment& m);

// One run as a program performs it.
struct RunOrder {
    Kind kind = Kind::Download;
    unsigned run = 0;
    Fault fault = Fault::None;
    std::string tablePath;  // where the unit writes a completed download's table
    std::string clockPath;  // and a completed clock set's bytes
};

// What a run saw. `error` is empty when it ended as it must: the operator told of completion,
// the unit holding exactly the table (or clock) that was sent.
struct RunReport {
    std::string error;
    unsigned controlResends = 0;  // handshake or clock frame sent again after no reply
    unsigned blockResends = 0;    // blocks sent again, on request or after no reply
};

struct Hooks {
    std::function<RunReport(const RunOrder&)> download;
    std::function<RunReport(const RunOrder&)> clockSet;
    // Waits `ms` the way the program waits (the window keeps its event loop running).
    std::function<void(int ms)> wait;
    // Before each reading of the figures: lets go of what a library keeps idle on its own
    // schedule and would only blur them. May be empty.
    std::function<void()> beforeFigures;
};

// Checks the file the unit writes once a transfer completed: it appears within a few seconds
// with exactly `expected`. Empty when it did, else what was wrong.
std::string CheckUnitFile(const std::string& path, const std::vector<std::uint8_t>& expected,
                          const std::function<void(int)>& wait, const char* what);

struct Options {
    unsigned runs = 500;
    unsigned faultEvery = 10;
    bool memoryCheck = true;
};

// The soak program's command line. False when the program is to end at once with `exit` (help,
// or a bad command line, already reported).
bool ParseOptions(const char* tool, int argc, char** argv, Options& options, int& exit);

// Runs the soak and prints one line of figures, "SOAK tool=... key=value ...", which scripts/soak
// reads. Returns the process's exit code: 0 when every run ended as it must and nothing grew.
int Run(const char* tool, const Options& options, const Hooks& hooks);

}  // namespace soak
