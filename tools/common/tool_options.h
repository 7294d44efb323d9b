// The command-line pieces both tools share: the help layout and the reading of CLI11's errors.
// Each tool keeps its own wording for what was wrong; this only says which option and what kind.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

// Help as the tools print it: the application's description (which opens with the "Usage:"
// line), its option groups with each option's value name and its description, its commands,
// then the footer (the exit codes). Value names come from option_text(), nothing else.
class CToolHelpFormatter : public CLI::Formatter {
  public:
    CToolHelpFormatter();
    // The line a command gets in its tool's list of commands: "show FILE", "print a schedule".
    void ListCommand(const std::string& name, std::string synopsis, std::string summary);

    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_option_name(const CLI::Option* option, bool positional) const override;

  private:
    struct Listing {
        std::string name;
        std::string synopsis;
        std::string summary;
    };
    std::vector<Listing> m_commands;
};

std::shared_ptr<CToolHelpFormatter> ToolHelpFormatter();

// What a CLI11 parse error was about.
enum class UsageProblem {
    Other,         // `text` is CLI11's own wording
    MissingValue,  // an option that takes a value came last
    FlagValue,     // a flag was given "=value"
    Repeated,      // an option that may be given once came twice
    Excluded,      // two options that exclude each other (`option` and `other`)
    Invalid,       // a value a check refused: `text` is the check's own message
};

struct UsageError {
    UsageProblem problem = UsageProblem::Other;
    std::string option;  // the option concerned, "--com"
    std::string other;   // for Excluded: the option it excludes
    std::string text;
};

UsageError ReadUsageError(const CLI::Error& error);

// A check that gives its whole message itself: `accept` returns "" for a good value, or what is
// wrong with it (shown as it is, without the option's name put before it).
CLI::Validator Check(std::function<std::string(const std::string&)> accept);

// A plain decimal number in [low, high] (no sign, no base prefix, no blanks), handed to CLI11's
// conversion into the option's type without leading zeros. Anything else gets `refuse(value)`.
// Give it with transform(), so that the rewritten value is what gets converted.
CLI::Validator DecimalIn(unsigned long low, unsigned long high,
                         std::function<std::string(const std::string&)> refuse);

}  // namespace tarvex
