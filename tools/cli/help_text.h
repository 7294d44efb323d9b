// The --help texts of tarvex-cli and of each command.
#pragma once

#include "cli_options.h"

namespace tarvex {

// The tool's own help for Command::None, otherwise the command's.
const char* HelpText(Command command);

}  // namespace tarvex
