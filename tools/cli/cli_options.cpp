/*
 * Turns the tool's argument list into a ParseResult: filled CliOptions, or one error text in the
 * tool's own words. ParseArguments builds a CCommandLine around the result's options, so CLI11
 * writes most values straight into them while it parses. The rest (ports in the order given, the
 * time text, the language word) lands in members of CCommandLine and is moved over after the
 * parse. What CLI11 refuses is reworded by Explain, arguments nobody took are worded by Leftover,
 * and what is still missing is found last by Incomplete, which needs the ports and the clock time
 * filled in first. HelpText builds the same command tree without parsing, so the help describes
 * the options the parser takes.
 */
#include "cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "edit_command.h"
#include "help_text.h"
#include "serial/port_address.h"
#include "tool_options.h"

namespace tarvex {
namespace {

// One past the highest number, so the range check uses COM_NUMBER_LIMIT - 1. The texts of --com
// spell out 0 to 39 themselves and have to change with it.
constexpr unsigned COM_NUMBER_LIMIT = 40;  // COM numbers 0..39
// The refusal in BaudChoice and the help texts of --baud name these rates again, so a new rate
// needs new words there too.
constexpr int BAUD_CHOICES[] = {9600, 19200, 115200};

// The commands that `help COMMAND` accepts and CommandFromName can find. A command left out here
// would still parse but could not be named after `help`. Command::None stays out, as it has no
// word.
constexpr Command COMMANDS[] = {
    Command::Show,   Command::Download, Command::SetClock, Command::Ports, Command::Export,
    Command::Import, Command::Diff,     Command::Check,    Command::Edit,  Command::Plan};

// Reads exactly `width` decimal digits at `pos`.
bool Digits(const std::string& text, std::size_t pos, std::size_t width, int& out) {
    // Tested first, because the pointers below must not run past the end of the text.
    if (pos + width > text.size()) {
        return false;
    }
    const char* first = text.data() + pos;
    const char* last = first + width;
    // from_chars would accept a minus sign, so "-5" would pass as a two-character number without
    // this test. The cast matters because isdigit is undefined for negative char values.
    if (!std::all_of(first, last,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
    }
    // Callers ask for 2 or 4 digits, so the value fits an int and the conversion ends exactly at
    // `last`.
    return std::from_chars(first, last, out).ptr == last;
}

// A decimal number in [low, high], refused with `takes`.
CLI::Validator Within(unsigned low, unsigned high, std::string takes) {
    // The lambda takes its own copy of `takes`, because the validator lives on in the option after
    // this call has returned. With `takes` "--program takes 1, 2, 3 or 4" and the value 7 the text
    // reads: --program takes 1, 2, 3 or 4, not "7".
    return DecimalIn(
        low, high, [takes](const std::string& value) { return takes + ", not \"" + value + "\""; });
}

// Compares the text and not a number, so "09600" is refused although it has the value of 9600. An
// empty result means accepted, as in the other checks here.
CLI::Validator BaudChoice() {
    return Check([](const std::string& value) -> std::string {
        for (int choice : BAUD_CHOICES) {
            if (value == std::to_string(choice)) {
                return "";
            }
        }
        return "--baud takes 9600, 19200 or 115200, not \"" + value + "\"";
    });
}

// The application with one subcommand per command. Each command adds its own options, so a new
// command is a new function here and a line in the constructor.
class CCommandLine {
  public:
    // The options added below keep references to `o` and to this object's members, so `o` must
    // outlive the object. The formatter is set before the Add calls because a CLI11 subcommand
    // takes over its parent's formatter when it is created.
    explicit CCommandLine(CliOptions& o) : m_o(o) {
        m_app.formatter(m_help);
        m_app.set_help_flag("-h,--help", "this text");
        // Unknown arguments are collected instead of thrown as an error, so that Leftover can word
        // the refusal to suit the command.
        m_app.allow_extras();
        m_app.add_flag("--version", m_o.version, "the tool's version")->disable_flag_override();
        AddLanguage(m_app);
        AddShow();
        AddDownload();
        AddSetClock();
        AddPorts();
        AddExport();
        AddImport();
        AddDiff();
        AddCheck();
        AddEdit();
        AddPlan();
        AddHelp();
        Describe(m_app, WordsFor(Command::None));
    }

    CLI::App& App() { return m_app; }
    // Null for Command::None, and callers rely on that to fall back to the top-level application.
    CLI::App* CommandApp(Command command) const {
        for (const auto& [app, c] : m_commands) {
            if (c == command) {
                return app;
            }
        }
        return nullptr;
    }

    // After a parse (also a failed one): the command named, and whether any --help was given.
    Command Named() const {
        // Searches in the order the commands were registered, not the order on the line, so if
        // CLI11 parsed more than one, the one registered first is returned. `help` is not in
        // m_commands and so never shows up here.
        for (const auto& [app, command] : m_commands) {
            if (app->parsed()) {
                return command;
            }
        }
        return Command::None;
    }
    bool HelpCommandGiven() const { return m_helpCommand->parsed(); }
    // The top level and the commands have separate help flags, so each has to be asked. The `help`
    // command must stay out of m_commands: its flag is removed, and get_help_ptr() would be null
    // for it.
    bool HelpFlagGiven() const {
        if (m_app.get_help_ptr()->count() > 0) {
            return true;
        }
        for (const auto& [app, command] : m_commands) {
            if (app->get_help_ptr()->count() > 0) {
                return true;
            }
        }
        return false;
    }
    const std::string& HelpTopic() const { return m_helpTopic; }
    // After a parse: every --com and --device of the named command, in the order given.
    std::vector<PortChoice> Ports() const {
        std::vector<PortChoice> ports;
        const CLI::App* app = CommandApp(Named());
        const auto options = std::find_if(m_portOptions.begin(), m_portOptions.end(),
                                          [app](const PortOptions& p) { return p.app == app; });
        // Reached for commands without --com and --device, and when no command was named, since a
        // null app equals no recorded one.
        if (options == m_portOptions.end()) {
            return ports;
        }
        // The numbers and the addresses sit in two lists, and only CLI11's parse order tells how
        // they were mixed. For `--com 3 --device PATH --com 5` the order is com, device, com, so
        // the two counters pick 3, then PATH, then 5. This holds because one occurrence of either
        // option brings exactly one value.
        std::size_t com = 0;
        std::size_t device = 0;
        for (const CLI::Option* given : app->parse_order()) {
            if (given == options->com && com < m_comNumbers.size()) {
                ports.push_back({false, m_comNumbers[com++], ""});
            } else if (given == options->device && device < m_devices.size()) {
                // The check has refused every address that does not parse.
                const AddressParse parse = ParsePortAddress(m_devices[device++]);
                // A COM number written as an address becomes the same choice as --com would give,
                // so `--com 3 --device COM3` is caught as a repeated port in Incomplete.
                if (parse.address.kind == AddressKind::Com) {
                    ports.push_back({false, parse.address.comNumber, ""});
                } else {
                    ports.push_back({true, 0, parse.address.text});
                }
            }
        }
        return ports;
    }
    bool AtGiven() const { return Given("--at"); }
    const std::string& AtText() const { return m_atText; }
    const std::string& LanguageWord() const { return m_language; }

    // What CLI11 refused, in this tool's words.
    std::string Explain(const CLI::Error& error) const {
        // ReadUsageError sorts the CLI11 error into a problem, an option name and a text. The
        // cases below put the option name into a sentence, or pass the text on where no better
        // wording exists.
        const UsageError e = ReadUsageError(error);
        switch (e.problem) {
            case UsageProblem::Invalid:
                return e.text;
            case UsageProblem::MissingValue:
                return e.option + " needs a value";
            case UsageProblem::FlagValue:
                return e.option + " takes no value";
            case UsageProblem::Repeated:
                return e.option + " given twice";
            case UsageProblem::Excluded:
                // --now and --at exclude each other, and either may be the one the error names, so
                // both lead to the same sentence.
                return e.option == "--now" || e.option == "--at" ? ONE_TIME : e.text;
            case UsageProblem::Other:
                break;
        }
        return e.text;
    }

    // Arguments nobody took: an unknown option or command, or one argument too many.
    std::string Leftover() const {
        const Command command = Named();
        CLI::App* app = CommandApp(command);
        std::vector<std::string> left = app != nullptr ? app->remaining() : m_app.remaining();
        // Arguments placed before the command word stay with the top-level application, as in
        // `--bogus show FILE`. They are looked at only when the command itself has nothing left
        // over.
        if (left.empty() && app != nullptr) {
            left = m_app.remaining();
        }
        // CLI11 keeps the "--" that ended the options among the arguments it did not take.
        left.erase(std::remove(left.begin(), left.end(), "--"), left.end());
        if (left.empty()) {
            return "";
        }
        const std::string first = left.front();
        // Without a command there is nothing to measure the argument against, so a leading dash
        // alone decides between an unknown option and an unknown command.
        if (command == Command::None) {
            return first.rfind('-', 0) == 0 ? "unknown option \"" + first + "\""
                                            : "unknown command \"" + first + "\"";
        }
        // A lone "-" counts as a plain argument. The value is cut off for the message: `show
        // --baud=9600 FILE` names only "--baud" as not an option of show.
        if (first.rfind('-', 0) == 0 && first != "-") {
            return "\"" + first.substr(0, first.find('=')) + "\" is not an option of " +
                   CommandName(command);
        }
        // What is left is a plain word beyond the positionals the command takes, so the message
        // says how many files it accepts. Only set-clock and ports, which take no positionals,
        // reach the general text at the end.
        if (command == Command::Show || command == Command::Download ||
            command == Command::Export || command == Command::Check || command == Command::Edit ||
            command == Command::Plan) {
            return "one schedule FILE only";
        }
        if (command == Command::Import) {
            return "one CSV FILE only";
        }
        if (command == Command::Diff) {
            return "two schedule files only";
        }
        return "unexpected argument \"" + first + "\"";
    }

  private:
    // Whether the named command was given `option`.
    bool Given(const char* option) const {
        const CLI::App* app = CommandApp(Named());
        // The no-throw lookup returns null for a command that lacks the option, so AtGiven can be
        // asked after any command.
        const CLI::Option* given = app != nullptr ? app->get_option_no_throw(option) : nullptr;
        return given != nullptr && given->count() > 0;
    }

    static constexpr const char* ONE_TIME = "give one time: --now or --at, once";

    // --lang before or after the command: the language of the window's texts the tool prints.
    void AddLanguage(CLI::App& app) {
        // The top level and the commands bind the same m_language, which is why the option works
        // on either side of the command word.
        app.add_option("--lang", m_language,
                       "zh or en: the language of the window's texts this prints (its messages, "
                       "the list's names and headings, the findings); without it the window's "
                       "rule: Chinese under a Chinese locale or the C locale, else English")
            ->check(Check([](const std::string& value) -> std::string {
                return ParseLanguage(value) ? "" : "--lang takes zh or en, not \"" + value + "\"";
            }))
            ->type_name("zh|en");
    }

    // The shared start of a command. Entering it in m_commands is what makes Named, CommandApp and
    // HelpFlagGiven see it, and the help flag must exist by then because HelpFlagGiven uses it
    // without a null test. The returned pointer belongs to m_app.
    CLI::App* AddCommand(Command command) {
        CLI::App* app = m_app.add_subcommand(CommandName(command));
        app->allow_extras();
        app->set_help_flag("-h,--help", "this text");
        AddLanguage(*app);
        Describe(*app, WordsFor(command));
        m_commands.emplace_back(app, command);
        return app;
    }

    void Describe(CLI::App& app, const HelpWords& words) {
        app.description(words.description);
        app.footer(words.footer);
        // The top-level application is not a command, so it gets its description and footer but no
        // line in the list of commands.
        if (&app != &m_app) {
            m_help->ListCommand(app.get_name(), words.synopsis, words.summary);
        }
    }

    // A CLI11 option name without dashes is a positional. It is not marked as required here:
    // Incomplete reports a missing file, in words that name the command.
    void AddFile(CLI::App& app) { app.add_option("FILE", m_o.file, "the schedule file"); }

    // The line to the unit, shared by every command that talks to one. --com and --device may
    // each be given more than once, one value each time, for several units at once.
    void AddPortOptions(CLI::App& app) {
        // A CLI11 option bound to a vector would by default also take the words that follow it, so
        // in `download --com 3 FILE` the file would be read as a second port. expected(1) and
        // allow_extra_args(false) stop that, and TakeAll lets a repeated --com add to the list.
        // Ports depends on this one value per occurrence.
        CLI::Option* com = app.add_option("--com", m_comNumbers,
                                          "COM number 0 to 39 (see `tarvex-cli --help` for the "
                                          "devices);\nagain for more units")
                               ->option_text("N")
                               ->expected(1)
                               ->allow_extra_args(false)
                               ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                               ->transform(Within(0, COM_NUMBER_LIMIT - 1,
                                                  "--com takes a COM number from 0 to 39"));
        // Same repetition rules as --com. The check only tests the address and keeps the text as
        // typed; Ports parses it again when it builds the choices.
        CLI::Option* device =
            app.add_option("--device", m_devices,
                           "the unit's address: a device path (/dev/ttyUSB10,\n"
                           "/dev/serial/by-id/...), a COM number (COM3 or 3),\n"
                           "tcp://HOST:PORT (a serial server's raw port) or\n"
                           "rfc2217://HOST:PORT (its telnet port, line set from here);\n"
                           "again for more units")
                ->option_text("PATH")
                ->expected(1)
                ->allow_extra_args(false)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->check(Check([](const std::string& value) {
                    if (value.empty()) {
                        return std::string("--device needs a path");
                    }
                    const AddressParse parse = ParsePortAddress(value);
                    return parse.ok ? std::string() : "--device " + parse.error;
                }));
        // Commands that talk to a unit have their own --com and --device options but fill the same
        // two lists. Ports therefore needs these pointers to recognise the named command's options
        // in its parse order.
        m_portOptions.push_back({&app, com, device});
        app.add_option("--baud", m_o.baud,
                       "9600, 19200 or 115200 (default 115200, as in the window)")
            ->option_text("B")
            ->check(BaudChoice());
        app.add_flag("--quiet", m_o.quiet,
                     "no progress lines; messages and errors still go to stderr")
            ->disable_flag_override();
        app.add_flag("--no-record", m_o.noRecord,
                     "leave the transfer out of the record of what went to which unit")
            ->disable_flag_override();
        AddTimeout(app);
    }

    // The bound on a whole transfer, for the units that never let one end.
    void AddTimeout(CLI::App& app) {
        // The upper bound is written out again in the refusal text, so a changed
        // MAX_TIMEOUT_SECONDS needs new words there.
        app.add_option("--timeout", m_o.timeoutSeconds,
                       "end the transfer after SECONDS (default 300; 0 means no limit), as the\n"
                       "window's 取消 ends it, and exit 1 saying how far it got")
            ->option_text("SECONDS")
            ->transform(Within(0, MAX_TIMEOUT_SECONDS,
                               "--timeout takes whole seconds from 0 (no limit) to 86400"));
    }

    void AddShow() {
        CLI::App& app = *AddCommand(Command::Show);
        AddFile(app);
        app.add_option("--program", m_o.program, "only program N (1 第一套程序 to 4 第四套程序)")
            ->option_text("N")
            ->transform(Within(1, 4, "--program takes 1, 2, 3 or 4"));
        app.add_flag("--csv", m_o.csv,
                     "CSV instead: a header row \"程序\" plus the eight headings, then one row\n"
                     "per entry with the program's name first; fields holding commas are quoted")
            ->disable_flag_override();
        app.add_flag("--in-use", m_o.inUseOnly,
                     "only the entries in use, not the rows that show only a sequence number")
            ->disable_flag_override();
    }

    void AddDownload() {
        CLI::App& app = *AddCommand(Command::Download);
        AddFile(app);
        AddPortOptions(app);
    }

    void AddSetClock() {
        CLI::App& app = *AddCommand(Command::SetClock);
        CLI::Option* now =
            app.add_flag("--now", m_o.clockNow,
                         "this computer's local date and time at the moment the clock frame goes "
                         "out")
                ->disable_flag_override();
        // Bound to text, because the target is a DateTime that only ParseDateTime can fill. The
        // check parses into a throwaway value just to refuse bad text early, and ParseArguments
        // parses the text again for the options.
        CLI::Option* at =
            app.add_option("--at", m_atText,
                           "the given local date and time, \"YYYY-MM-DD HH:MM:SS\": a real\n"
                           "calendar date in the years 2000 to 2255 (the clock's year byte holds\n"
                           "year - 2000)")
                ->option_text("TEXT")
                ->check(Check([](const std::string& value) {
                    DateTime unused;
                    std::string why;
                    return ParseDateTime(value, unused, why) ? std::string() : "--at: " + why;
                }));
        // Works in both directions, whichever of the two comes first on the line. That at least
        // one is given is checked in Incomplete.
        now->excludes(at);
        AddPortOptions(app);
    }

    void AddPorts() {
        // Adds its own --baud and --quiet instead of calling AddPortOptions, because it takes no
        // --com or --device. It therefore has no entry in m_portOptions, and Ports returns an
        // empty list for it.
        CLI::App& app = *AddCommand(Command::Ports);
        app.add_flag("--probe", m_o.probe,
                     "send the transfer's handshake to every port that opens and say which\n"
                     "answer")
            ->disable_flag_override();
        app.add_option("--baud", m_o.baud, "with --probe: 9600, 19200 or 115200 (default 115200)")
            ->option_text("B")
            ->check(BaudChoice());
        app.add_flag("--quiet", m_o.quiet, "with --probe: no progress lines")
            ->disable_flag_override();
    }

    void AddExport() {
        CLI::App& app = *AddCommand(Command::Export);
        AddFile(app);
        // Optional here, unlike the output of import, plan and edit: without it the CSV goes to
        // stdout.
        app.add_option("-o,--output", m_o.output, "write the CSV file OUT instead of stdout")
            ->option_text("OUT");
    }

    void AddImport() {
        CLI::App& app = *AddCommand(Command::Import);
        app.add_option("FILE", m_o.file, "the CSV file");
        // The help calls it required, but Incomplete enforces that and not CLI11, so the message
        // can say what OUT is.
        app.add_option("-o,--output", m_o.output, "the schedule file to write (required)")
            ->option_text("OUT");
    }

    void AddDiff() {
        CLI::App& app = *AddCommand(Command::Diff);
        // CLI11 fills positionals in the order they are added, so the first file on the line is
        // the schedule before and the second the one after.
        app.add_option("A", m_o.file, "the schedule before");
        app.add_option("B", m_o.otherFile, "the schedule after");
    }

    void AddCheck() {
        CLI::App& app = *AddCommand(Command::Check);
        AddFile(app);
        app.add_option("--program", m_o.program, "only program N (1 第一套程序 to 4 第四套程序)")
            ->option_text("N")
            ->transform(Within(1, 4, "--program takes 1, 2, 3 or 4"));
    }

    void AddPlan() {
        CLI::App& app = *AddCommand(Command::Plan);
        app.add_option("FILE", m_o.file, "the schedule file");
        app.add_option("--calendar", m_o.calendarFile,
                       "the calendar: an iCalendar file (.ics) or the calendar's TOML form")
            ->option_text("CAL");
        // Kept as typed; this parser does not check that the text is a date.
        app.add_option("--from", m_o.planFrom,
                       "the first of the seven days, YYYY-MM-DD (default today)")
            ->option_text("DATE");
        app.add_option("-o,--output", m_o.output, "the schedule file to write (required)")
            ->option_text("OUT");
        app.add_flag("--explain", m_o.explain,
                     "list each date, what the calendar says of it and the entries that changed")
            ->disable_flag_override();
    }

    void AddEdit() {
        // The field, list and shift arguments are only collected as text here. ReadEditPlan,
        // called from Incomplete, judges them together once the line has been parsed. The two
        // program numbers are range-checked right away.
        CLI::App& app = *AddCommand(Command::Edit);
        AddFile(app);
        app.add_option("-o,--output", m_o.output, "the schedule file to write (required)")
            ->option_text("OUT");
        app.add_option("--program", m_o.program,
                       "the program whose entries are edited, 1 第一套程序 to 4 第四套程序\n"
                       "(required)")
            ->option_text("N")
            ->transform(Within(1, 4, "--program takes 1, 2, 3 or 4"));
        app.add_option("--select", m_o.editSelect,
                       "the sequence numbers 1 to 99 to edit, as numbers and ranges: 3-7,12\n"
                       "(required); numbers not in use are passed over")
            ->option_text("LIST");
        // One FIELD=VALUE per occurrence, so a FILE after it is not taken as another value. Commas
        // do not split the text, so `--set weekdays=1,2` arrives as one entry. --set, --add and
        // --clear go into separate lists: the order within each is kept, but not the order between
        // them.
        app.add_option("--set", m_o.editSets,
                       "set a field of every selected entry; again for more fields:\n"
                       "  weekdays=LIST  the days 1 (Monday) to 7 (Sunday, also 0), or none\n"
                       "  power=LIST     the power outputs 1 to 4, or none\n"
                       "  zones=LIST     the zones 1 to 16, or none\n"
                       "  type=T         mp3, fm or off (the command and tracks start again\n"
                       "                 as a type change on the page leaves them)\n"
                       "  command=C      single, sequence, repeat-one, repeat-all or group\n"
                       "                 (MP3 entries only)\n"
                       "  tracks=N,...   track 1, or tracks 1 to 5 for group play (0-65535)\n"
                       "  channel=N      the FM channel, 0 to 48 (FM entries only)")
            ->option_text("FIELD=VALUE")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("--add", m_o.editAdds,
                       "tick these weekdays, power outputs or zones, keeping the others:\n"
                       "--add zones=5-6")
            ->option_text("FIELD=LIST")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("--clear", m_o.editClears,
                       "clear these weekdays, power outputs or zones, keeping the others")
            ->option_text("FIELD=LIST")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("--shift", m_o.editShift,
                       "move the entries later (+) or earlier (-) by HH:MM:SS; a move past\n"
                       "midnight is refused naming the entries")
            ->option_text("[+-]HH:MM:SS");
        app.add_option("--copy-to-program", m_o.copyToProgram,
                       "copy the entries into program M (1 to 4, also the same one) as new\n"
                       "entries")
            ->option_text("M")
            ->transform(Within(1, 4, "--copy-to-program takes 1, 2, 3 or 4"));
        app.add_option("--copy-to-days", m_o.copyToDays,
                       "copy each entry once more into its program, on the days LIST\n"
                       "(1 Monday to 7 Sunday) instead of its own")
            ->option_text("LIST");
        app.add_flag("--delete", m_o.deleteEntries, "delete the entries")->disable_flag_override();
    }

    void AddHelp() {
        // Not a Command value, so it is kept in m_helpCommand and not in m_commands. Extras are
        // switched off again because ParseArguments does not call Leftover for `help`; CLI11
        // itself has to refuse a surplus word here.
        m_helpCommand = m_app.add_subcommand("help");
        m_helpCommand->allow_extras(false);
        m_helpCommand->set_help_flag();
        const HelpWords& words = HelpCommandWords();
        m_helpCommand->description(words.description);
        m_helpCommand->footer(words.footer);
        m_help->ListCommand("help", words.synopsis, words.summary);
        m_helpCommand->add_option("COMMAND", m_helpTopic, "the command to describe")
            ->check(Check([](const std::string& value) {
                // Accepts only words from COMMANDS, so CommandFromName finds a command for a topic
                // that passed.
                for (Command command : COMMANDS) {
                    if (value == CommandName(command)) {
                        return std::string();
                    }
                }
                return "unknown command \"" + value + "\"";
            }));
    }

    // The caller's options, written during the parse through references that the CLI11 options
    // hold.
    CliOptions& m_o;
    std::shared_ptr<CToolHelpFormatter> m_help = ToolHelpFormatter();
    CLI::App m_app{"", "tarvex-cli"};
    CLI::App* m_helpCommand = nullptr;
    std::string m_helpTopic;
    // In order of registration, which decides what Named returns. The pointers are owned by m_app.
    std::vector<std::pair<CLI::App*, Command>> m_commands;
    std::string m_atText;
    std::string m_language;  // --lang, at the top or after any command
    struct PortOptions {
        const CLI::App* app;
        const CLI::Option* com;
        const CLI::Option* device;
    };
    std::vector<PortOptions> m_portOptions;
    // Shared by the commands that take ports. Ports reads this list and m_devices side by side, in
    // parse order.
    std::vector<unsigned> m_comNumbers;
    std::vector<std::string> m_devices;
};

// The reverse of CommandName. An unknown or empty name gives Command::None, which HelpText answers
// with the general help.
Command CommandFromName(const std::string& name) {
    for (Command command : COMMANDS) {
        if (name == CommandName(command)) {
            return command;
        }
    }
    return Command::None;
}

// What a parsed line still lacks.
std::string Incomplete(const CliOptions& o) {
    // The two commands that send to a unit, and so cannot do without a port. The checks below
    // return at the first gap, so a missing file is reported before a missing port.
    const bool transfer = o.command == Command::Download || o.command == Command::SetClock;
    if ((o.command == Command::Show || o.command == Command::Download ||
         o.command == Command::Check) &&
        o.file.empty()) {
        return std::string(CommandName(o.command)) + " needs a schedule FILE";
    }
    if (o.command == Command::Export && o.file.empty()) {
        return "export needs a schedule FILE";
    }
    if (o.command == Command::Import && o.file.empty()) {
        return "import needs a CSV FILE";
    }
    if (o.command == Command::Import && o.output.empty()) {
        return "import needs -o OUT, the schedule file to write";
    }
    if (o.command == Command::Plan) {
        if (o.file.empty()) {
            return "plan needs a schedule FILE";
        }
        if (o.calendarFile.empty()) {
            return "plan needs --calendar CAL";
        }
        if (o.output.empty()) {
            return "plan needs -o OUT, the schedule file to write";
        }
    }
    if (o.command == Command::Edit) {
        if (o.file.empty()) {
            return "edit needs a schedule FILE";
        }
        // The plan itself is dropped. ReadEditPlan runs here only for its error text, so that a
        // faulty edit is refused as a usage error before any file is opened.
        EditPlan plan;
        return ReadEditPlan(o, plan);
    }
    // Positionals fill from the left, so an empty B covers both no file and only one file.
    if (o.command == Command::Diff && o.otherFile.empty()) {
        return "diff needs two schedule files, A and B";
    }
    if (transfer && o.ports.empty()) {
        return std::string(CommandName(o.command)) + " needs --com N or --device PATH";
    }
    // Two transfers on one line would garble each other's frames.
    for (auto p = o.ports.begin(); p != o.ports.end(); ++p) {
        // Looks only at the ports before `p`, and the search returns `p` itself when none of them
        // matches. For COM3, PATH, COM3 the first two find nothing, and the third finds the first,
        // which gives "COM3 given twice".
        const auto same = std::find_if(o.ports.begin(), p, [&p](const PortChoice& q) {
            return q.byPath == p->byPath && q.comNumber == p->comNumber && q.device == p->device;
        });
        if (same != p) {
            return (p->byPath ? p->device : "COM" + std::to_string(p->comNumber)) +
                   " given twice: give each port once";
        }
    }
    if (o.command == Command::SetClock && !o.clockNow && !o.clockAt) {
        return "set-clock needs --now or --at \"YYYY-MM-DD HH:MM:SS\"";
    }
    return "";
}

}  // namespace

// These words are the subcommand names, the topics of `help` and the names in the messages at
// once, so changing one changes the command line itself. The switch has no default, which lets a
// compiler warn about a new command without a word.
const char* CommandName(Command command) {
    switch (command) {
        case Command::Show:
            return "show";
        case Command::Download:
            return "download";
        case Command::SetClock:
            return "set-clock";
        case Command::Ports:
            return "ports";
        case Command::Export:
            return "export";
        case Command::Import:
            return "import";
        case Command::Diff:
            return "diff";
        case Command::Check:
            return "check";
        case Command::Edit:
            return "edit";
        case Command::Plan:
            return "plan";
        case Command::None:
            break;
    }
    return "";
}
// Within the clock's years 2000 to 2255 the century rule matters: 2000 is a leap year, 2100 and
// 2200 are not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Returns 0 for a month outside 1 to 12, so no day can be valid in it. February 2024 gives 29,
// February 2023 gives 28 from the table.
int DaysInMonth(int year, int month) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// Checks shape, year, month, day and time in that order and reports the first fault. `out` is
// written only on success, since Digits may already have filled part of the local value when a
// later field fails. For "2023-02-29 10:00:00" the shape and year pass, February 2023 has 28 days,
// and the error is: no such date: "2023-02-29".
bool ParseDateTime(const std::string& text, DateTime& out, std::string& error) {
    DateTime value;
    // 0123456789012345678
    // YYYY-MM-DD HH:MM:SS
    const bool shaped = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
                        text[13] == ':' && text[16] == ':' && Digits(text, 0, 4, value.year) &&
                        Digits(text, 5, 2, value.month) && Digits(text, 8, 2, value.day) &&
                        Digits(text, 11, 2, value.hour) && Digits(text, 14, 2, value.minute) &&
                        Digits(text, 17, 2, value.second);
    if (!shaped) {
        error = "expected \"YYYY-MM-DD HH:MM:SS\", got \"" + text + "\"";
        return false;
    }
    // The unit keeps the year as one byte holding year - 2000, so 2255 is stored as 255, the most
    // a byte can hold.
    if (value.year < CLOCK_YEAR_MIN || value.year > CLOCK_YEAR_MAX) {
        error = "the unit's clock holds the years 2000 to 2255, not " + std::to_string(value.year);
        return false;
    }
    if (value.month < 1 || value.month > 12) {
        error = "no month " + std::to_string(value.month) + " in \"" + text + "\"";
        return false;
    }
    if (value.day < 1 || value.day > DaysInMonth(value.year, value.month)) {
        error = "no such date: \"" + text.substr(0, 10) + "\"";
        return false;
    }
    // Only upper limits are needed, as Digits lets no sign through. A leap second written as 60 is
    // refused.
    if (value.hour > 23 || value.minute > 59 || value.second > 59) {
        error = "no such time of day: \"" + text.substr(11) + "\"";
        return false;
    }
    out = value;
    return true;
}

// Help comes first, then faults of the line, then what is missing. The order of the steps matters:
// the command must be known before the leftovers can be worded, and the ports and the time must be
// in the options before Incomplete looks at them.
ParseResult ParseArguments(const std::vector<std::string>& args) {
    ParseResult result;
    CliOptions& o = result.options;
    CCommandLine line(o);
    std::string error;
    try {
        // CLI11 takes the arguments last first.
        line.App().parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
    } catch (const CLI::ParseError& e) {
        // The error is only noted, because a line that failed to parse may still hold a command
        // and a --help flag, and those are read below.
        error = line.Explain(e);
    }
    o.command = line.Named();
    // The environment decides when ParseLanguage gets no language out of the word.
    o.language = ParseLanguage(line.LanguageWord()).value_or(LanguageOfEnvironment());
    if (line.HelpCommandGiven()) {
        // `help show` may have parsed "show" as the command itself.
        o.help = error.empty();
        // Without a topic the command stays as Named found it: Command::None for `help` alone,
        // which leads to the general help.
        if (!line.HelpTopic().empty()) {
            o.command = CommandFromName(line.HelpTopic());
        }
    } else if (line.HelpFlagGiven()) {
        // --help wins over every other fault of the line, so that a half-written line still
        // gets its command's help.
        o.help = true;
        error.clear();
    } else if (error.empty()) {
        // Runs only after a parse without error, so CLI11's own complaint is not replaced by one
        // about a leftover word.
        error = line.Leftover();
        // `--version` is complete without a command.
        if (error.empty() && o.command == Command::None && !o.version) {
            error = "no command given";
        }
        if (error.empty()) {
            o.ports = line.Ports();
            if (!o.ports.empty()) {
                // The first port is copied into the single-port fields as well, next to the full
                // list. For a path comNumber is 0, and for a COM number `device` is empty.
                const PortChoice& first = o.ports.front();
                o.hasCom = !first.byPath;
                o.comNumber = first.comNumber;
                o.device = first.device;
            }
            // The option's check has already refused text that does not parse, so this second
            // parse fills o.at. Without --at it is skipped and clockAt stays false.
            o.clockAt = line.AtGiven() && ParseDateTime(line.AtText(), o.at, error);
            error = Incomplete(o);
        }
    }
    result.error = error;
    // An empty error text is the one mark of success, so a step that finds a fault must leave some
    // text.
    result.ok = error.empty();
    return result;
}

// No parse takes place; the options object exists only because CCommandLine needs something to
// bind to, and it must be declared before `line`. Command::None has no subcommand and so gives the
// top-level help.
std::string HelpText(Command command) {
    CliOptions unused;
    CCommandLine line(unused);
    CLI::App* app = line.CommandApp(command);
    return app != nullptr ? app->help() : line.App().help();
}

}  // namespace tarvex
