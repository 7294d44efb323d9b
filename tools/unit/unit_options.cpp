#include "unit_options.h"

#include <charconv>
#include <map>

#include "serial/com_ports.h"
#include "tool_options.h"

namespace tarvex::unit {
namespace {

constexpr double TIMEOUT_LIMIT_SECONDS = 86400.0 * 365;

const char* const DESCRIPTION = R"(Usage: tarvex-unit [OPTION]...
Plays the timed public-address controller unit on a serial line, so that the Tarvex configurator
can download schedules and set the clock without hardware. It opens a new pseudo-terminal and
prints its device path on the first line of its output (or uses --device), answers handshake,
clock, block and end frames, and keeps the table and clock it receives.
)";

const char* const FOOTER =
    R"(The unit checks the settings the configurator gave a pseudo-terminal and warns when they are not
raw 8N1 (no flow control) at 9600, 19200 or 115200 baud. When a download completes it prints the
entries in use per program; when a clock set completes, the date and time it was given.

Exit status:
  0  the awaited exchange completed (or none was awaited and the unit was stopped)
  1  the unit stopped (signal, --timeout, --hang-up-after) before the awaited exchange completed
  2  bad command line
  3  the line could not be opened or published
)";

const char* const GROUP_LINE = "The line";
const char* const GROUP_AWAIT = "What to wait for";
const char* const GROUP_FAULTS = "Faults (each off unless given)";
const char* const GROUP_OUTPUT = "Output";

CLI::Validator Count(unsigned long high, std::string wants) {
    return DecimalIn(0, high,
                     [wants](const std::string& value) { return wants + ", not '" + value + "'"; });
}

class CUnitCommandLine {
  public:
    explicit CUnitCommandLine(UnitOptions& o) : m_o(o) {
        m_app.formatter(ToolHelpFormatter());
        m_app.description(DESCRIPTION);
        m_app.footer(FOOTER);
        m_app.allow_extras();
        // A value given twice: the last one counts.
        m_app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        AddLine();
        AddAwait();
        AddFaults();
        AddOutput();
    }

    CLI::App& App() { return m_app; }
    bool HelpGiven() const { return m_app.get_help_ptr()->count() > 0; }

    std::string Explain(const CLI::Error& error) const {
        const UsageError e = ReadUsageError(error);
        switch (e.problem) {
            case UsageProblem::Invalid:
                return e.text;
            case UsageProblem::MissingValue:
                return "option " + e.option + " needs a value";
            case UsageProblem::FlagValue:
                return "option " + e.option + " takes no value";
            case UsageProblem::Excluded:
                return "--quiet and --verbose exclude each other";
            case UsageProblem::Repeated:
            case UsageProblem::Other:
                break;
        }
        return e.text;
    }

    std::string Leftover() const {
        for (const std::string& arg : m_app.remaining()) {
            if (arg != "--") {
                return "unknown option '" + arg + "'";
            }
        }
        return "";
    }

  private:
    CLI::Option* Flag(const char* names, bool& target, const char* what, const char* group) {
        return m_app.add_flag(names, target, what)->disable_flag_override()->group(group);
    }

    void AddLine() {
        m_app
            .add_option("--com", m_o.com,
                        "also publish the line as COM N (0..39): a link COM<N> in the\n"
                        "virtual-port directory ($XDG_RUNTIME_DIR/tarvex, else\n"
                        "/tmp/tarvex-<uid>), removed on exit; the configurator's serial\n"
                        "settings page then offers COM N")
            ->option_text("N")
            ->group(GROUP_LINE)
            ->transform(Count(COM_NUMBER_COUNT - 1, "--com wants a COM number from 0 to 39"));
        m_app
            .add_option("--device", m_o.device,
                        "use this device (a serial port, one end of a pair) instead of a new\n"
                        "pseudo-terminal; it is set raw 8N1 at --baud")
            ->option_text("PATH")
            ->group(GROUP_LINE)
            ->check(Check([](const std::string& value) {
                return value.empty() ? std::string("--device wants a path") : std::string();
            }));
        m_app
            .add_option("--baud", m_o.baud,
                        "speed for --device and for --line-pace when the line's own settings\n"
                        "give none (1 to 4000000; default 9600)")
            ->option_text("RATE")
            ->group(GROUP_LINE)
            ->transform(DecimalIn(1, 4000000, [](const std::string& value) {
                return "--baud wants a speed in bits per second, not '" + value + "'";
            }));
    }

    void AddAwait() {
        const std::map<std::string, Await> names = {
            {"download", Await::Download}, {"clock", Await::ClockSet}, {"any", Await::Any}};
        m_app
            .add_option("--exit-after", m_o.await,
                        "exit as soon as WHAT has completed (and the configurator has closed\n"
                        "the line, or 3 s passed): download, clock, or any (whichever comes\n"
                        "first)")
            ->option_text("WHAT")
            ->group(GROUP_AWAIT)
            ->transform(CLI::Validator(
                [names](std::string& value) {
                    const auto found = names.find(value);
                    if (found == names.end()) {
                        return "--exit-after wants download, clock or any, not '" + value + "'";
                    }
                    value = std::to_string(static_cast<int>(found->second));
                    return std::string();
                },
                ""));
        m_app
            .add_option("--timeout", m_o.timeoutSeconds,
                        "stop after SECONDS (more than 0, at most a year; fractions allowed)\n"
                        "even if nothing completed")
            ->option_text("SECONDS")
            ->group(GROUP_AWAIT)
            ->check(Check([](const std::string& value) {
                double seconds = 0;
                const char* end = value.data() + value.size();
                const bool number = std::from_chars(value.data(), end, seconds).ptr == end;
                if (!value.empty() && number && seconds > 0 && seconds <= TIMEOUT_LIMIT_SECONDS) {
                    return std::string();
                }
                return "--timeout wants a positive number of seconds, not '" + value + "'";
            }));
        m_app
            .add_option("--save", m_o.saveTable,
                        "write the 9504 table bytes to FILE whenever a download completes")
            ->option_text("FILE")
            ->group(GROUP_AWAIT);
        m_app
            .add_option("--save-clock", m_o.saveClock,
                        "write the 7 clock bytes to FILE whenever a clock set completes")
            ->option_text("FILE")
            ->group(GROUP_AWAIT);
    }

    void AddFaults() {
        UnitFaults& f = m_o.faults;
        Flag("--silent", f.silent, "never answer anything", GROUP_FAULTS);
        m_app
            .add_option("--ignore-first", f.ignoreFirst,
                        "ignore the first N frames: neither answer nor keep them")
            ->option_text("N")
            ->group(GROUP_FAULTS)
            ->transform(Count(1000000, "--ignore-first wants a number of frames"));
        m_app
            .add_option("--ask-resend",
                        "answer status 2 (send it again) to block B of program P, once")
            ->option_text("P:B")
            ->group(GROUP_FAULTS)
            ->check(Check([](const std::string& value) {
                return ParseBlockRef(value) ? std::string()
                                            : "--ask-resend wants PROGRAM:BLOCK (1..4:1..10), "
                                              "not '" +
                                                  value + "'";
            }))
            ->each([&f](const std::string& value) { f.askResend = ParseBlockRef(value); });
        m_app
            .add_option("--reject-block",
                        "answer status S to block B of program P, once (S other than 1 and 2\n"
                        "makes the configurator start over at block 1 of program 1)")
            ->option_text("P:B:S")
            ->group(GROUP_FAULTS)
            ->check(Check([](const std::string& value) {
                return ParseBlockStatus(value)
                           ? std::string()
                           : "--reject-block wants PROGRAM:BLOCK:STATUS (1..4:1..10:0..255), "
                             "not '" +
                                 value + "'";
            }))
            ->each([&f](const std::string& value) {
                const auto parsed = ParseBlockStatus(value);
                f.rejectBlock = parsed->first;
                f.rejectStatus = parsed->second;
            });
        m_app
            .add_option("--noise", f.noiseBytes,
                        "send N noise bytes (never a frame start; N up to 4096) before every\n"
                        "reply, so also between replies")
            ->option_text("N")
            ->group(GROUP_FAULTS)
            ->transform(Count(4096, "--noise wants a number of bytes up to 4096"));
        Flag("--echo", m_o.echo,
             "be no unit but a loopback plug: send every byte back as it comes and answer\n"
             "nothing (the other faults do not apply)",
             GROUP_FAULTS);
        Flag("--alt-sync", f.altSync, "use 0x55 as the second sync byte of every reply",
             GROUP_FAULTS);
        m_app
            .add_option("--spread", m_o.spreadMs,
                        "wait MS milliseconds (up to 60000) between the bytes of a reply")
            ->option_text("MS")
            ->group(GROUP_FAULTS)
            ->transform(Count(60000, "--spread wants milliseconds up to 60000"));
        Flag("--line-pace", m_o.linePace,
             "read and write at the line's speed, ten bits a byte at the baud rate (a\n"
             "pseudo-terminal ignores the baud rate); for benchmarks and timing faults",
             GROUP_FAULTS);
        m_app
            .add_option("--hang-up-after", f.hangUpAfter,
                        "answer N frames, then close the line when the next one arrives")
            ->option_text("N")
            ->group(GROUP_FAULTS)
            ->transform(Count(1000000, "--hang-up-after wants a number of frames"));
        m_app
            .add_option("--stall", m_o.stallMs,
                        "after each frame read nothing for MS milliseconds (up to 60000): what\n"
                        "the configurator writes meanwhile waits unread on the line")
            ->option_text("MS")
            ->group(GROUP_FAULTS)
            ->transform(Count(60000, "--stall wants milliseconds up to 60000"));
        m_app
            .add_option("--delay", m_o.delayMs,
                        "write every reply MS milliseconds (up to 60000) after its frame came,\n"
                        "reading on meanwhile; past 2000 the configurator has resent by then")
            ->option_text("MS")
            ->group(GROUP_FAULTS)
            ->transform(Count(60000, "--delay wants milliseconds up to 60000"));
        m_app
            .add_option("--double", f.doubleAt,
                        "send the reply to frame N (the handshake is 1) twice; a list N,M,...\n"
                        "for several, and a frame named k times is answered k + 1 times. While a\n"
                        "transfer runs, each copy makes the configurator send its next frame\n"
                        "once more, so every reply doubled would double the traffic at every\n"
                        "step; copies of the last reply come after the transfer has ended")
            ->option_text("N[,N...]")
            ->group(GROUP_FAULTS)
            ->delimiter(',')
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->transform(DecimalIn(1, 1000000, [](const std::string& value) {
                return "--double wants frame numbers from 1, not '" + value + "'";
            }));
        m_app
            .add_option("--double-gap", m_o.doubleGapMs,
                        "write each extra copy of a --double reply MS milliseconds (up to\n"
                        "60000) after the one before, instead of right behind it")
            ->option_text("MS")
            ->group(GROUP_FAULTS)
            ->transform(Count(60000, "--double-gap wants milliseconds up to 60000"));
        Flag("--busy", f.busy,
             "answer every block with status 2 (send it again), for ever; the handshake\n"
             "and the clock are answered as usual",
             GROUP_FAULTS);
        m_app
            .add_option("--end-reply-at", f.endReplyAt,
                        "answer frame N (the handshake is 1) with an end reply, CMD 0 SUB 3\n"
                        "status 1, and keep nothing of it")
            ->option_text("N")
            ->group(GROUP_FAULTS)
            ->transform(DecimalIn(1, 1000000, [](const std::string& value) {
                return "--end-reply-at wants a frame number from 1, not '" + value + "'";
            }));
    }

    void AddOutput() {
        CLI::Option* verbose =
            Flag("-v,--verbose", m_o.verbose, "also print every handshake and block as it arrives",
                 GROUP_OUTPUT);
        CLI::Option* quiet = Flag("-q,--quiet", m_o.quiet,
                                  "print only the device path, warnings and errors", GROUP_OUTPUT);
        quiet->excludes(verbose);
        m_app.set_help_flag("-h,--help", "show this help and exit")->group(GROUP_OUTPUT);
    }

    UnitOptions& m_o;
    CLI::App m_app{"", "tarvex-unit"};
};

}  // namespace

UnitParse ParseUnitArguments(int argc, const char* const* argv) {
    UnitParse result;
    CUnitCommandLine line(result.options);
    std::string error;
    try {
        line.App().parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
    } catch (const CLI::ParseError& e) {
        error = line.Explain(e);
    }
    if (line.HelpGiven()) {
        // --help wins, as it does for tarvex-cli.
        result.options.help = true;
        result.ok = true;
        return result;
    }
    if (error.empty()) {
        error = line.Leftover();
    }
    result.error = error;
    result.ok = error.empty();
    return result;
}

std::string UnitHelpText() {
    UnitOptions unused;
    CUnitCommandLine line(unused);
    return line.App().help();
}

}  // namespace tarvex::unit
