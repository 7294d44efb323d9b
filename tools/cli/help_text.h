// The words of tarvex-cli's help: for the tool and each command, the usage line and what it does
// (the description), and the exit codes (the footer). The options describe themselves where the
// command line defines them.
#pragma once

#include "cli_options.h"

namespace tarvex {

struct HelpWords {
    const char* synopsis;     // "show FILE", for the tool's list of commands
    const char* summary;      // one line for that list
    const char* description;  // opens with the "Usage:" line
    const char* footer;       // the exit codes
};

// Command::None gives the tool's own words.
const HelpWords& WordsFor(Command command);
// The `help` command's.
const HelpWords& HelpCommandWords();

}  // namespace tarvex
