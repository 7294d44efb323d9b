// The refusal to write over an input: a command whose output file (-o, or standard output
// redirected into a file) is one of the files it reads would destroy what it is reading.
#pragma once

#include <optional>
#include <string>

#include "cli_options.h"

namespace tarvex {

// The name the input "-" stands for: standard input.
constexpr const char* STANDARD_STREAM = "-";

// Why the command of `options` may not run, in the tool's English, when one of its outputs is
// one of its inputs; nothing otherwise. `stdoutFd` is the descriptor its listing goes to.
std::optional<std::string> OutputOverInput(const CliOptions& options, int stdoutFd);

}  // namespace tarvex
