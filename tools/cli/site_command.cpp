/*
 * Runs one job over the units of a site file: listing their state, downloading their schedules or
 * setting their clocks. RunSiteCommand parses the line, reads the site file, picks the units and
 * reads the record; status ends there with RunStatus. For the other jobs it prepares a UnitWork
 * per unit, then runs the ones to be sent side by side and joins the outcomes back to the units
 * for the closing table. Preparation comes strictly before sending, so a refused file stops the
 * command while no unit has been changed. MeantTable is shared by status and download, so both
 * judge a unit by the same table.
 */
#include "site_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "calendar/week_compile.h"
#include "cli_host.h"
#include "cli_options.h"
#include "commands.h"
#include "link/clock.h"
#include "multi_port.h"
#include "plan_command.h"
#include "record_command.h"
#include "site/record.h"
#include "site/site_file.h"
#include "stop_signals.h"
#include "tool_options.h"

namespace tarvex {
namespace {

constexpr const char* PREFIX = "tarvex-cli: ";
// The option texts and the error message below spell this limit out as 1024, so they have to
// change with it.
constexpr unsigned MAX_JOBS = 1024;

enum class SiteJob { Status, Download, SetClock };

// One set of values serves the three subcommands; fields whose option was not given, or does not
// exist for the job, keep these defaults. `job` is filled in after parsing.
struct SiteArgs {
    SiteJob job = SiteJob::Status;
    std::string site;
    std::vector<std::string> units;
    unsigned jobs = DEFAULT_SITE_JOBS;
    unsigned timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
    int baud = DEFAULT_BAUD;
    bool quiet = false;
    bool noRecord = false;
    bool planned = false;
    bool orCom = false;
};

class CSiteLine {
  public:
    // The options are bound to the fields of `a`, which therefore has to outlive this object.
    explicit CSiteLine(SiteArgs& a) : m_app("", "tarvex-cli site") {
        m_app.formatter(ToolHelpFormatter());
        m_app.set_help_flag("-h,--help", "this text");
        // A bare `site` is a usage error, and so are two subcommands on one line. Job() relies on
        // this, as does the sharing of `units` and `site` in Add.
        m_app.require_subcommand(1);
        m_app.description(
            "Usage: tarvex-cli site status [UNIT...] --site FILE\n"
            "       tarvex-cli site download [UNIT...] --site FILE [--planned] [--jobs N]\n"
            "       tarvex-cli site set-clock [UNIT...] --site FILE [--jobs N]\n\n"
            "The units of a site file: every unit, or those named. The site file (TOML) names\n"
            "the site and, in one [[unit]] table each, a unit's name, its address (COM3, a\n"
            "device path, tcp://HOST:PORT or rfc2217://HOST:PORT), its schedule file and\n"
            "optionally resend_ms (a longer resend period, 2000 to 60000), timeout (seconds)\n"
            "and calendar (a calendar file's path, or a [unit.calendar] table of days). The\n"
            "file, every schedule file and every calendar are read and checked before any\n"
            "port opens; a fault is named by its line and key.\n\n"
            "status lists, from the record, each unit's last completed download and clock set\n"
            "and whether its schedule now differs from what the unit got (\"needs download\").\n"
            "download and set-clock run the units side by side, at most --jobs at a time, each\n"
            "with its own time limit, and end with a table of the units and their outcomes.\n");
        m_app.footer(
            "Exit codes: 0 every unit completed (status: listed); 1 a transfer failed; 2 bad\n"
            "command line or a unit the site does not have; 3 the site file, a schedule file\n"
            "or a calendar was refused; 4 a unit's port could not be opened; 6 stopped by\n"
            "SIGINT or SIGTERM.\n");
        m_status = Add("status", "what the record says of each unit", a);
        m_download = Add("download", "download each unit's schedule", a);
        m_setClock = Add("set-clock", "set each unit's clock to this computer's time", a);
        // These options exist only for the jobs that open ports, so `site status --jobs 4` is
        // refused rather than ignored.
        for (CLI::App* app : {m_download, m_setClock}) {
            app->add_option("--jobs", a.jobs, "at most N units at a time (default 32, 1 to 1024)")
                ->option_text("N")
                ->transform(DecimalIn(1, MAX_JOBS, [](const std::string& v) {
                    return "--jobs takes a number from 1 to 1024, not \"" + v + "\"";
                }));
            app->add_option("--timeout", a.timeoutSeconds,
                            "each unit's transfer ends after SECONDS unless its timeout says\n"
                            "otherwise (default 300, 0 for no limit)")
                ->option_text("SECONDS")
                ->transform(DecimalIn(0, MAX_TIMEOUT_SECONDS, [](const std::string& v) {
                    return "--timeout takes whole seconds from 0 to 86400, not \"" + v + "\"";
                }));
            app->add_option("--baud", a.baud, "9600, 19200 or 115200 (default 115200)")
                ->option_text("B")
                ->check(CLI::IsMember({9600, 19200, 115200}));
            app->add_flag("--quiet", a.quiet, "no progress lines")->disable_flag_override();
            app->add_flag("--no-record", a.noRecord, "leave the transfers out of the record")
                ->disable_flag_override();
        }
        m_setClock
            ->add_flag("--or-com", a.orCom,
                       "a UNIT the site does not have may be a COM number (3 or COM3) instead:\n"
                       "that port's clock is set, and the site file need not exist (the nightly\n"
                       "tarvex-clock@ units); anything else is refused")
            ->disable_flag_override();
        m_download
            ->add_flag("--planned", a.planned,
                       "only the units with a calendar: the week compiled from the schedule and\n"
                       "the calendar for today and the next 6 days, and only where it differs\n"
                       "from what the record says the unit last completed")
            ->disable_flag_override();
    }
    CLI::App& App() { return m_app; }
    // Meant for after a successful parse, when one subcommand is certain; before that it would
    // answer Status.
    SiteJob Job() const {
        return m_download->parsed()   ? SiteJob::Download
               : m_setClock->parsed() ? SiteJob::SetClock
                                      : SiteJob::Status;
    }
    // Chooses whose help to print. Parsing may have ended before a subcommand was met, as with
    // `site --help`, and then the answer is the application itself.
    CLI::App* Parsed() {
        for (CLI::App* app : {m_status, m_download, m_setClock}) {
            if (app->parsed()) {
                return app;
            }
        }
        return &m_app;
    }

  private:
    CLI::App* Add(const char* name, const char* summary, SiteArgs& a) {
        CLI::App* app = m_app.add_subcommand(name, summary);
        app->set_help_flag("-h,--help", "this text");
        app->add_option("UNIT", a.units, "the units' names (default: every unit of the site)");
        // Required even with --or-com, where the file it names may be absent.
        app->add_option("--site", a.site, "the site file")->option_text("FILE")->required();
        return app;
    }

    CLI::App m_app;
    CLI::App* m_status = nullptr;
    CLI::App* m_download = nullptr;
    CLI::App* m_setClock = nullptr;
};

calendar::Date Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so tm_year 125 and tm_mon 0 mean January
    // 2025. The date is the local one, so a new planning day begins at local midnight.
    return calendar::Date{std::chrono::year(local.tm_year + 1900),
                          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

// Fills either the COM number or the device text, leaving the other at its default; device paths
// and network addresses both travel as text.
LinkTarget TargetOf(const SiteUnit& unit, int baud) {
    LinkTarget target;
    target.baud = baud;
    if (unit.address.kind == AddressKind::Com) {
        target.comNumber = unit.address.comNumber;
    } else {
        target.device = unit.address.text;
    }
    return target;
}

// What a unit is to get: its schedule, or with a calendar the week compiled for today.
struct UnitWork {
    // Points into the site's list of units, which must stay unchanged while this is in use.
    const SiteUnit* unit = nullptr;
    ProgramTable table{};
    bool run = true;
    const char* skipped = "";  // why not run: "unchanged", "no calendar"
};

// A calendar written in the site file wins over a path to one. Call this only for a unit that has
// a calendar; an empty result means the file was refused.
std::optional<calendar::Calendar> CalendarOf(const SiteUnit& unit, std::ostream& err) {
    if (unit.calendar) {
        return unit.calendar;
    }
    return LoadCalendarFile(unit.calendarPath, err);
}

// The table the unit is meant to hold today: the compiled week where it has a calendar (when
// `planned`), else its schedule file. False when a file was refused (said on `err`).
bool MeantTable(const SiteUnit& unit, bool planned, ProgramTable& table, std::ostream& err) {
    // Loaded in either case, because the schedule is also what the calendar's week is compiled
    // from; `table` is then replaced by the result.
    if (!LoadScheduleFile(unit.schedule, table, err)) {
        return false;
    }
    if (planned && unit.HasCalendar()) {
        const std::optional<calendar::Calendar> cal = CalendarOf(unit, err);
        if (!cal) {
            return false;
        }
        const calendar::CompiledWeek week = calendar::CompileWeek(table, *cal, Today());
        for (const std::string& warning : week.warnings) {
            err << PREFIX << "warning: unit " << unit.name << ": " << warning << '\n';
        }
        table = week.table;
    }
    return true;
}

std::string WhenText(const RecordEntry* entry) {
    return entry == nullptr ? "never" : entry->time;
}

// Compares hashes, not dates: a unit is up to date when the table it last completed has the
// SHA-256 of the one it is meant to hold now. A file that was refused only marks its own row, and
// the listing goes on with exit code 0.
int RunStatus(const std::vector<const SiteUnit*>& units, const std::vector<RecordEntry>& entries,
              std::ostream& out, std::ostream& err) {
    out << "UNIT\tADDRESS\tDOWNLOADED\tCLOCK SET\tSCHEDULE\n";
    for (const SiteUnit* unit : units) {
        const RecordEntry* download =
            LastCompleted(entries, unit->name, unit->address.text, RecordKind::Download);
        const RecordEntry* clock =
            LastCompleted(entries, unit->name, unit->address.text, RecordKind::ClockSet);
        ProgramTable meant;
        std::string state;
        // `planned` is true here, so a unit with a calendar is measured against the week compiled
        // for today. It can turn to "needs download" overnight without an edit to its files.
        if (!MeantTable(*unit, true, meant, err)) {
            state = "cannot be read";
        } else if (download == nullptr || download->sha256 != TableSha256(meant)) {
            state = "needs download";
        } else {
            state = "up to date";
        }
        out << unit->name << '\t' << unit->address.text << '\t' << WhenText(download) << '\t'
            << WhenText(clock) << '\t' << state << '\n';
    }
    out.flush();
    return EXIT_SUCCESS_CODE;
}

}  // namespace

int RunSiteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    SiteArgs a;
    CSiteLine line(a);
    try {
        // CLI11 expects a vector of arguments last one first, hence the reverse iterators.
        line.App().parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        out << line.Parsed()->help();
        return EXIT_SUCCESS_CODE;
    } catch (const CLI::ParseError& e) {
        err << PREFIX << "site: " << ReadUsageError(e).text << "\nTry `tarvex-cli site --help`.\n";
        return EXIT_USAGE;
    }
    a.job = line.Job();

    SiteRead read = ReadSiteFile(a.site);
    // Printed before the result is checked, so the warnings appear even when the file is then
    // refused.
    for (const std::string& warning : read.warnings) {
        err << PREFIX << "warning: " << a.site << ": " << warning << '\n';
    }
    // Without named units there is nothing that could be a COM number, so --or-com then changes
    // nothing and the site file is needed as usual.
    const bool orCom = a.job == SiteJob::SetClock && a.orCom && !a.units.empty();
    struct stat st {};
    // An empty site stands in only when the file cannot be found by stat. A file that exists but
    // was refused still ends the command, so a typing error in it is not passed over.
    if (!read.site && orCom && ::stat(a.site.c_str(), &st) != 0) {
        read.site = SiteFile{};  // no site file: only COM numbers can be meant
    }
    if (!read.site) {
        err << PREFIX << a.site << ": " << read.error << '\n';
        return EXIT_FILE_ERROR;
    }
    if (orCom) {
        // The names the site does not have become units of their own on their COM number.
        for (const std::string& name : a.units) {
            const bool known = std::any_of(read.site->units.begin(), read.site->units.end(),
                                           [&](const SiteUnit& unit) { return unit.name == name; });
            if (known) {
                continue;
            }
            // Only names missing from the site get here, so a unit that happens to be called "3"
            // keeps its meaning as a unit.
            const AddressParse com = ParsePortAddress(name);
            if (!com.ok || com.address.kind != AddressKind::Com) {
                err << PREFIX << "site: \"" << name << "\" is neither a unit of " << a.site
                    << " nor a COM number (0 to 39, or COM0 to COM39)\n";
                return EXIT_USAGE;
            }
            SiteUnit unit;
            unit.name = com.address.text;
            unit.address = com.address;
            read.site->units.push_back(unit);
            std::replace(a.units.begin(), a.units.end(), name, unit.name);
        }
    }
    std::string missing;
    // Hands out pointers into `read.site->units`. Units must be added before this call, since a
    // later push_back could move the list and leave the pointers dangling.
    const std::optional<std::vector<const SiteUnit*>> units =
        PickUnits(*read.site, a.units, missing);
    if (!units) {
        err << PREFIX << "site: " << a.site << " has no unit \"" << missing << "\"\n";
        return EXIT_USAGE;
    }
    std::vector<std::string> warnings;
    // Read once before any transfer, so the comparisons below see what the units held before this
    // run.
    const std::vector<RecordEntry> entries = CRecord(DefaultRecordDirectory()).Read(warnings);
    for (const std::string& warning : warnings) {
        err << PREFIX << warning << '\n';
    }
    if (a.job == SiteJob::Status) {
        return RunStatus(*units, entries, out, err);
    }

    // Everything each unit is to get is read before the first port opens.
    std::vector<UnitWork> work;
    for (const SiteUnit* unit : *units) {
        UnitWork w;
        w.unit = unit;
        if (a.job == SiteJob::Download) {
            // Decided before any file is loaded, so with --planned a bad schedule of a unit
            // without a calendar does not stop the others.
            if (a.planned && !unit->HasCalendar()) {
                w.run = false;
                // Shown as the unit's outcome in the closing table.
                w.skipped = "no calendar";
            } else if (!MeantTable(*unit, a.planned, w.table, err)) {
                err << PREFIX << "unit " << unit->name << ": nothing was sent to any unit\n";
                return EXIT_FILE_ERROR;
            } else if (a.planned) {
                // Only --planned skips a unit whose last completed table has the same hash, which
                // makes it cheap to repeat daily. A plain download sends the schedule again even
                // when it is unchanged, and sends it without the calendar.
                const RecordEntry* last =
                    LastCompleted(entries, unit->name, unit->address.text, RecordKind::Download);
                if (last != nullptr && last->sha256 == TableSha256(w.table)) {
                    w.run = false;
                    w.skipped = "unchanged";
                }
            }
        }
        work.push_back(w);
    }

    // The three lists run in step and hold only the units to be run. If units 0 and 2 of three
    // run, `ran` is {0, 2}, and target 1 leads back to work[2].
    std::vector<LinkTarget> targets;
    std::vector<std::string> labels;
    std::vector<std::size_t> ran;  // index into `work` of each target
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (work[i].run) {
            targets.push_back(TargetOf(*work[i].unit, a.baud));
            labels.push_back(work[i].unit->name);
            ran.push_back(i);
        }
    }
    // Shared by the hosts of this run, so it must exist before the first one starts and outlive
    // the last.
    CStopSignals signals;
    // May be called for several `k` at once, so it only reads the shared lists and makes a host of
    // its own. `work` must not grow while this runs: the unit and table are used by reference.
    const IndexedPortRun run = [&](std::size_t k, std::ostream& portErr) {
        const UnitWork& w = work[ran[k]];
        const SiteUnit& unit = *w.unit;
        CCliHost host(targets[k], a.quiet, portErr);
        // A timeout in the site file overrides --timeout for that unit alone, including when it is
        // the shorter one.
        host.SetTimeLimit(unit.timeoutSeconds.value_or(a.timeoutSeconds));
        host.SetResendPeriod(unit.resendMs);
        host.SetStopSignals(&signals);
        const bool download = a.job == SiteJob::Download;
        const int code = download
                             ? host.RunDownload(w.table)
                             : host.RunClockSet([] { return LocalClockNearestSecond(); }, true);
        // Done inside the run, so each unit's line is written when its own transfer ends, without
        // waiting for slower ones. A port that did not open gets no line, as RecordTransfer
        // returns early for it.
        if (!a.noRecord) {
            RecordTransfer({PortLabel(targets[k]), unit.name, download ? unit.schedule : "",
                            download ? RecordKind::Download : RecordKind::ClockSet,
                            download ? &w.table : nullptr, code, host.Count()},
                           portErr);
        }
        return code;
    };
    const std::vector<PortOutcome> outcomes = RunOnEveryPort(targets, run, err, a.jobs, labels);
    const auto completed =
        std::count_if(outcomes.begin(), outcomes.end(),
                      [](const PortOutcome& o) { return o.exitCode == EXIT_SUCCESS_CODE; });
    // Counts against the units that were run. With five units, two of them skipped and one failed,
    // this reads "2 of 3 units completed, 2 left alone".
    err << PREFIX << completed << " of " << outcomes.size() << " units completed";
    if (outcomes.size() != work.size()) {
        err << ", " << work.size() - outcomes.size() << " left alone";
    }
    err << '\n';
    // Flushed before the table starts, so on a shared terminal the verdict stands above it.
    err.flush();
    out << "UNIT\tADDRESS\tOUTCOME\n";
    // Advances only for units that ran, which pairs them with their outcomes. This needs the
    // outcomes in the order of `targets`: with unit 1 skipped, unit 2 takes outcomes[1].
    std::size_t k = 0;
    for (const UnitWork& w : work) {
        out << w.unit->name << '\t' << w.unit->address.text << '\t'
            << (w.run ? OutcomeText(outcomes[k++].exitCode) : w.skipped) << '\n';
    }
    out.flush();
    // With nothing to run there are no outcomes to combine; a --planned night on which each unit
    // was unchanged or had no calendar counts as success.
    return outcomes.empty() ? EXIT_SUCCESS_CODE : CombinedExitCode(outcomes);
}

}  // namespace tarvex
