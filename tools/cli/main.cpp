// tarvex-cli: the schedule and the unit from the command line.
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "check_command.h"
#include "cli_options.h"
#include "cli_texts.h"
#include "commands.h"
#include "edit_command.h"
#include "file_commands.h"
#include "input_guard.h"
#include "plan_command.h"
#include "ports_probe.h"
#include "record_command.h"
#include "site_command.h"

// Hands `record` and `site` to their own commands and takes everything else through parsing,
// language, help, version and the input guard, in that order, before one command runs. A command's
// return value becomes the exit code unchanged.
int main(int argc, char** argv) {
    using namespace tarvex;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The record's and the site's commands have command lines of their own.
    if (!args.empty() && args.front() == "record") {
        // The leading word is dropped: `record a b` arrives as {a, b}.
        return RunRecordCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    }
    if (!args.empty() && args.front() == "site") {
        return RunSiteCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    }
    const ParseResult parsed = ParseArguments(args);
    if (!parsed.ok) {
        std::cerr << "tarvex-cli: " << parsed.error << '\n';
        // The options of a failed parse can still name a command, so the hint leads to that
        // command's help; with Command::None both conditionals give nothing and it reads
        // `tarvex-cli --help`.
        const Command command = parsed.options.command;
        std::cerr << "Try `tarvex-cli " << (command == Command::None ? "" : CommandName(command))
                  << (command == Command::None ? "" : " ") << "--help`.\n";
        return EXIT_USAGE;
    }
    const CliOptions& options = parsed.options;
    // Comes before the commands because their texts depend on it: RunPlan asks CliLanguage() when
    // a save fails.
    SetCliLanguage(options.language);
    if (options.help) {
        std::cout << HelpText(options.command);
        return EXIT_SUCCESS_CODE;
    }
    if (options.version) {
        std::cout << "tarvex-cli " << TARVEX_VERSION << '\n';
        return EXIT_SUCCESS_CODE;
    }
    // The guard stands last before the switch, so a refusal returns before the command starts.
    if (const std::optional<std::string> refusal = OutputOverInput(options, STDOUT_FILENO)) {
        std::cerr << "tarvex-cli: " << *refusal << '\n';
        return EXIT_USAGE;
    }
    switch (options.command) {
        case Command::Show:
            return RunShow(options, std::cout, std::cerr);
        case Command::Download:
            return RunDownloadCommand(options, std::cout, std::cerr);
        case Command::SetClock:
            return RunSetClock(options, std::cout, std::cerr);
        case Command::Ports:
            return options.probe ? RunPortsProbe(options, std::cout, std::cerr)
                                 : RunPorts(std::cout, std::cerr);
        case Command::Export:
            return RunExport(options, std::cout, std::cerr);
        case Command::Import:
            // Gets no std::cout, which matches the exception OutputOverInput makes for import.
            return RunImport(options, std::cerr);
        case Command::Diff:
            return RunDiff(options, std::cout, std::cerr);
        case Command::Check:
            return RunCheck(options, std::cout, std::cerr);
        case Command::Edit:
            return RunEdit(options, std::cout, std::cerr);
        case Command::Plan:
            return RunPlan(options, std::cout, std::cerr);
        // A line that parses but names no command, and asks for neither help nor version, ends as
        // a usage error.
        case Command::None:
            break;
    }
    return EXIT_USAGE;
}
