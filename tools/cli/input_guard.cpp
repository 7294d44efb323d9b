/*
 * Compares the files a command reads with the place it is to write to, by file identity and not by
 * path text. Inputs gives the paths for each command, InputIdentity turns a path into an identity,
 * and OutputOverInput returns the refusal text at the first match. It must be asked before the
 * command runs, since the command is what writes.
 */
#include "input_guard.h"

#include <unistd.h>

#include <vector>

#include "schedule/file_identity.h"

namespace tarvex {
namespace {

std::optional<FileIdentity> InputIdentity(const std::string& path) {
    return path == STANDARD_STREAM ? RegularFileIdentity(STDIN_FILENO) : RegularFileIdentity(path);
}

std::vector<std::string> Inputs(const CliOptions& o) {
    switch (o.command) {
        case Command::Show:
        case Command::Download:
        case Command::Export:
        case Command::Import:
        case Command::Check:
        case Command::Edit:
            return {o.file};
        case Command::Plan:
            return {o.file, o.calendarFile};
        case Command::Diff:
            return {o.file, o.otherFile};
        case Command::SetClock:
        case Command::Ports:
        case Command::None:
            break;
    }
    return {};
}

}  // namespace

std::optional<std::string> OutputOverInput(const CliOptions& options, int stdoutFd) {
    if (options.help || options.version) {
        return std::nullopt;
    }
    for (const std::string& input : Inputs(options)) {
        const std::optional<FileIdentity> in = InputIdentity(input);
        // An input without an identity is passed over. The test also protects the comparisons
        // below: two empty optionals compare equal, so an output that does not exist yet would
        // otherwise match such an input.
        if (!in) {
            continue;
        }
        if (!options.output.empty() && RegularFileIdentity(options.output) == in) {
            return options.output + " is the input file " + input +
                   " itself; writing it would destroy what is being read. Nothing written; "
                   "choose another output file";
        }
        // import writes nothing to standard output; every other command writes its listing or
        // its progress there.
        if (options.command != Command::Import && options.output.empty() &&
            RegularFileIdentity(stdoutFd) == in) {
            return "standard output is the input file " + input +
                   " itself; writing it would destroy what is being read. Nothing written; "
                   "redirect the output to another file";
        }
    }
    return std::nullopt;
}

}  // namespace tarvex
