// tarvex-unit's command line: what to open, what to wait for, which faults to commit.
#pragma once

#include <optional>
#include <string>

#include "unit_core.h"

namespace tarvex::unit {

enum class Await { Nothing, Download, ClockSet, Any };

// Exit statuses, documented in --help.
constexpr int EXIT_DONE = 0;      // the awaited exchange completed, or none was awaited
constexpr int EXIT_NOT_DONE = 1;  // stopped before the awaited exchange completed
constexpr int EXIT_USAGE = 2;     // bad command line
constexpr int EXIT_NO_LINE = 3;   // the line could not be opened or published

struct UnitOptions {
    std::optional<unsigned> com;
    std::string device;
    unsigned baud = 0;  // 0: from the line settings, else 9600
    Await await = Await::Nothing;
    std::optional<double> timeoutSeconds;
    std::string saveTable;
    std::string saveClock;
    UnitFaults faults;
    unsigned spreadMs = 0;
    unsigned stallMs = 0;      // after each frame, nothing read for this long
    unsigned delayMs = 0;      // each reply written this long after its frame
    unsigned doubleGapMs = 0;  // each extra copy of a --double reply this long after the one before
    bool linePace = false;
    bool echo = false;  // a loopback plug: every byte goes back as it came, nothing is answered
    bool quiet = false;
    bool verbose = false;
    bool help = false;
};

struct UnitParse {
    bool ok = false;
    UnitOptions options;
    std::string error;  // what was wrong, without the program's name
};

// The arguments after the program name. --help ends the parse: what follows is not looked at.
UnitParse ParseUnitArguments(int argc, const char* const* argv);

// Every option with its values, the faults, and the exit statuses.
std::string UnitHelpText();

}  // namespace tarvex::unit
