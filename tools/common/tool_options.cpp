/*
 * Prints help in the tools' own layout on top of CLI11's formatter, and translates CLI11's errors
 * and value checks for them. make_help joins description, option groups, commands and footer;
 * CLI11's group code comes back to make_option_name and make_option_opts for the options it lists.
 * Commands must be entered with ListCommand before help is asked for, or they show by name alone.
 * ReadUsageError goes by exception type and by CLI11's English wording, and what it does not
 * recognise stays Other.
 */
#include "tool_options.h"

#include <charconv>
#include <sstream>

namespace tarvex {
namespace {

constexpr std::size_t OPTION_COLUMN = 22;

bool StartsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The length test comes first, as the subtraction would wrap around on a shorter text.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// CLI11 names a flag in some reports without its dashes.
std::string Dashed(const std::string& name) {
    if (name.empty() || name[0] == '-') {
        return name;
    }
    // "q" becomes "-q", "quiet" becomes "--quiet".
    return (name.size() == 1 ? "-" : "--") + name;
}

}  // namespace

CToolHelpFormatter::CToolHelpFormatter() {
    column_width(OPTION_COLUMN);
}

void CToolHelpFormatter::ListCommand(const std::string& name, std::string synopsis,
                                     std::string summary) {
    m_commands.push_back({name, std::move(synopsis), std::move(summary)});
}

std::string CToolHelpFormatter::make_help(const CLI::App* app, std::string,
                                          CLI::AppFormatMode mode) const {
    std::string out = app->get_description();
    if (!out.empty() && out.back() != '\n') {
        out += '\n';
    }
    out += make_groups(app, mode);
    out += make_subcommands(app, mode);
    // Groups come each with a blank line before them; CLI11 adds one more between two.
    for (std::size_t at = out.find("\n\n\n"); at != std::string::npos; at = out.find("\n\n\n")) {
        // Takes one newline out and searches from the start again, so a run of four shrinks to
        // three and then to two.
        out.erase(at, 1);
    }
    const std::string footer = app->get_footer();
    if (!footer.empty()) {
        out += "\n" + footer;
        if (footer.back() != '\n') {
            out += '\n';
        }
    }
    return out;
}

std::string CToolHelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode) const {
    // The empty filter asks for every declared command; without an argument CLI11 gives only those
    // parsed.
    const std::vector<const CLI::App*> commands = app->get_subcommands({});
    if (commands.empty()) {
        return "";
    }
    std::stringstream out;
    out << "\nCommands:\n";
    for (const CLI::App* command : commands) {
        // Kept for a command that was not listed; if a name was listed twice, the later entry
        // wins.
        std::string synopsis = command->get_name();
        std::string summary;
        for (const Listing& listing : m_commands) {
            if (listing.name == command->get_name()) {
                synopsis = listing.synopsis;
                summary = listing.summary;
            }
        }
        CLI::detail::format_help(out, synopsis, summary, column_width_);
    }
    return out.str();
}

std::string CToolHelpFormatter::make_option_opts(const CLI::Option* option) const {
    const std::string text = option->get_option_text();
    return text.empty() ? std::string() : " " + text;
}

std::string CToolHelpFormatter::make_option_name(const CLI::Option* option, bool positional) const {
    std::string names = CLI::Formatter::make_option_name(option, positional);
    // Moves on past the blank just put in: "-c,--com" has its comma at 2, gets the blank at 3 and
    // is searched on from 4.
    for (std::size_t at = names.find(','); at != std::string::npos; at = names.find(',', at + 2)) {
        names.insert(at + 1, " ");
    }
    return names;
}

std::shared_ptr<CToolHelpFormatter> ToolHelpFormatter() {
    return std::make_shared<CToolHelpFormatter>();
}

UsageError ReadUsageError(const CLI::Error& error) {
    UsageError out;
    const std::string what = error.what();
    out.text = what;
    // Cuts at the first colon and blank only, so a check's message may hold others: "--com: bad:
    // x" gives "--com" and "bad: x".
    const std::size_t colon = what.find(": ");
    const std::string head = colon == std::string::npos ? std::string() : what.substr(0, colon);
    const std::string rest = colon == std::string::npos ? what : what.substr(colon + 2);

    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && !head.empty()) {
        out.problem = UsageProblem::Invalid;
        out.option = head;
        out.text = rest;
    } else if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
        const std::size_t at = what.find(" excludes ");
        if (at != std::string::npos) {
            out.problem = UsageProblem::Excluded;
            out.option = what.substr(0, at);
            // 10 is the length of " excludes ": in "--a excludes --b" it starts at 3 and the other
            // option at 13.
            out.other = what.substr(at + 10);
        }
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        static const std::string FLAG_OVERRIDE = " was given a disallowed flag override";
        if (EndsWith(what, FLAG_OVERRIDE)) {
            out.problem = UsageProblem::FlagValue;
            out.option = Dashed(what.substr(0, what.size() - FLAG_OVERRIDE.size()));
        } else if (!head.empty() && StartsWith(rest, "At Most ")) {
            out.problem = UsageProblem::Repeated;
            out.option = head;
        } else if (!head.empty() && (StartsWith(rest, "At least ") || EndsWith(rest, " missing"))) {
            out.problem = UsageProblem::MissingValue;
            out.option = head;
        }
    }
    return out;
}

CLI::Validator Check(std::function<std::string(const std::string&)> accept) {
    return CLI::Validator(
        [accept = std::move(accept)](std::string& value) { return accept(value); }, "");
}

CLI::Validator DecimalIn(unsigned long low, unsigned long high,
                         std::function<std::string(const std::string&)> refuse) {
    // Captures copies, since the validator is called after this function has returned.
    auto accept = [=](std::string& value) -> std::string {
        unsigned long number = 0;
        const char* end = value.data() + value.size();
        const bool decimal = !value.empty() && value[0] >= '0' && value[0] <= '9';
        // Reading must stop at the very end: "12x" stops at the x and is refused, while "007"
        // passes, if 7 is in range, and becomes "7".
        if (decimal && std::from_chars(value.data(), end, number).ptr == end && number >= low &&
            number <= high) {
            // CLI11 would read a leading 0 as octal.
            value = std::to_string(number);
            return "";
        }
        return refuse(value);
    };
    return CLI::Validator(accept, "");
}

}  // namespace tarvex
