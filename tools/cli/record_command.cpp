/*
 * Appends a finished transfer to the record and serves `record`, which lists the lines or writes a
 * stored table back out as a schedule file. RecordTransfer and RunRecordCommand meet only in the
 * record in the default folder: one fills an entry and appends it, the other reads the entries
 * afresh on each run. A download's entry carries the SHA-256 of its table, and `show` uses that
 * hash to find the table again. Listings go to `out` and problems to `err`, so a piped listing
 * holds nothing but its lines.
 */
#include "record_command.h"

#include <filesystem>
#include <system_error>

#include "cli_options.h"
#include "schedule/schedule_file.h"
#include "tool_options.h"

namespace tarvex {
namespace {

constexpr const char* PREFIX = "tarvex-cli: ";

// Makes the path usable from another working directory, since the record outlives the one the
// transfer ran in. In /home/u, "a/../week.tvx" becomes /home/u/week.tvx. The normalising works on
// the text alone, so symbolic links are not resolved. An empty path stays empty, and a path that
// cannot be made absolute is kept as given.
std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// Receives the parsed values; an empty `unit` or `address` means that filter is off.
struct RecordArgs {
    std::string unit;
    std::string address;
    bool json = false;
    std::string showUnit;
    std::string output;
};

// The command line of `record`, its own CLI11 application so that the tool's shared one is
// left alone.
class CRecordLine {
  public:
    // The options hold references to the fields of `a`, so `a` must outlive this object.
    explicit CRecordLine(RecordArgs& a) : m_app("", "tarvex-cli record") {
        m_app.formatter(ToolHelpFormatter());
        m_app.set_help_flag("-h,--help", "this text");
        m_app.description(
            "Usage: tarvex-cli record [--unit NAME | --address ADDRESS] [--json]\n"
            "       tarvex-cli record show UNIT -o FILE.tvx\n\n"
            "Lists the record of transfers: every download and clock set made by the window and\n"
            "by tarvex-cli (unless given --no-record), oldest first, one line each. The record\n"
            "lives in $XDG_STATE_HOME/tarvex/ (by default ~/.local/state/tarvex/): journal.jsonl\n"
            "and, once for each table a unit completed, tables/SHA256.tvx.\n");
        m_app.footer(
            "Columns: time, unit (\"-\" without a name), address, kind (download, clock-set),\n"
            "outcome (completed, failed, not-opened, stopped, cancelled), blocks, resends, the\n"
            "SHA-256 of the 9504 bytes sent and the schedule file.\n\n"
            "Exit codes: 0 listed or written; 2 bad command line; 3 the record holds no\n"
            "completed table for UNIT, or FILE.tvx could not be written.\n");
        CLI::Option* unit =
            m_app.add_option("--unit", a.unit, "only the lines of the unit of this name")
                ->option_text("NAME");
        CLI::Option* address =
            m_app
                .add_option("--address", a.address,
                            "only the lines of this address (COM3, /dev/ttyUSB0, ...)")
                ->option_text("ADDRESS");
        // CLI11 then refuses a line with both filters, which RunRecordCommand reports in its own
        // words.
        unit->excludes(address);
        // Without the override, `--json=false` is refused instead of being read as a value.
        m_app.add_flag("--json", a.json, "the journal's own JSON lines instead of columns")
            ->disable_flag_override();
        m_show = m_app.add_subcommand("show", "write the table a unit last completed");
        m_show->set_help_flag("-h,--help", "this text");
        m_show->add_option("UNIT", a.showUnit, "the unit's name in the site file, or its address")
            ->required();
        m_show->add_option("-o,--output", a.output, "the schedule file to write")
            ->option_text("FILE.tvx")
            ->required();
    }
    CLI::App& App() { return m_app; }
    bool Show() const { return m_show->parsed(); }

  private:
    CLI::App m_app;
    CLI::App* m_show = nullptr;
};

// Keeps an empty field visible, so that a row has the same nine tab-separated columns as the
// heading.
std::string Column(const std::string& text) {
    return text.empty() ? "-" : text;
}

}  // namespace

// An exit code without a case of its own counts as Failed, so a code added later lands there until
// it gets a case.
RecordOutcome OutcomeOfExit(int exitCode) {
    switch (exitCode) {
        case EXIT_SUCCESS_CODE:
            return RecordOutcome::Completed;
        case EXIT_PORT_ERROR:
            return RecordOutcome::NotOpened;
        case EXIT_STOPPED:
            return RecordOutcome::Stopped;
        default:
            return RecordOutcome::Failed;
    }
}

void RecordTransfer(const TransferNote& note, std::ostream& err) {
    // A port that did not open carried no transfer: nothing reached a unit, and the window
    // records none either.
    if (note.exitCode == EXIT_PORT_ERROR) {
        return;
    }
    RecordEntry entry;
    entry.time = RecordTimeNow();
    entry.host = RecordHostName();
    entry.address = note.address;
    entry.unit = note.unit;
    entry.kind = note.kind;
    entry.outcome = OutcomeOfExit(note.exitCode);
    entry.blocks = note.count.Blocks();
    entry.resends = note.count.Resends();
    // A clock set sends no table, so its `file` and `sha256` stay empty and the listing shows "-"
    // for both.
    if (note.kind == RecordKind::Download && note.table != nullptr) {
        entry.file = AbsolutePath(note.file);
        entry.sha256 = TableSha256(*note.table);
    }
    const CRecord record(DefaultRecordDirectory());
    std::string error;
    if (!record.Append(entry, note.table, error)) {
        err << PREFIX << "the record could not be written: " << error << '\n';
    }
}

std::string RecordHelpText() {
    // Nothing is parsed here; the options only need fields to bind to, and these must be declared
    // before `line`.
    RecordArgs unused;
    CRecordLine line(unused);
    return line.App().help();
}

int RunRecordCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RecordArgs a;
    CRecordLine line(a);
    try {
        // CLI11 takes a vector of arguments in reverse order, last one first; given in plain
        // order, `show UNIT` would be read backwards.
        line.App().parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::CallForHelp&) {
        // `record show --help` also ends up here, and Show() tells it from `record --help` so that
        // the subcommand's own help is printed.
        out << (line.Show() ? line.App().get_subcommand("show")->help() : line.App().help());
        return EXIT_SUCCESS_CODE;
    } catch (const CLI::ParseError& e) {
        const UsageError why = ReadUsageError(e);
        err << PREFIX << "record: "
            << (why.problem == UsageProblem::Excluded ? "give --unit or --address, not both"
                                                      : why.text)
            << "\nTry `tarvex-cli record --help`.\n";
        return EXIT_USAGE;
    }
    const CRecord record(DefaultRecordDirectory());
    std::vector<std::string> warnings;
    const std::vector<RecordEntry> entries = record.Read(warnings);
    for (const std::string& warning : warnings) {
        err << PREFIX << warning << '\n';
    }
    if (line.Show()) {
        // The one UNIT argument is passed both as name and as address, so `show COM3` can find a
        // unit that has no name.
        const RecordEntry* last =
            LastCompleted(entries, a.showUnit, a.showUnit, RecordKind::Download);
        if (last == nullptr) {
            err << PREFIX << "the record holds no completed download for " << a.showUnit << '\n';
            return EXIT_FILE_ERROR;
        }
        ProgramTable table;
        // The table is read before the output file is touched, so a missing or damaged one leaves
        // FILE.tvx as it was.
        if (!record.ReadTable(last->sha256, table)) {
            err << PREFIX << record.TablePath(last->sha256) << ": the table of the download of "
                << last->time << " is missing or damaged\n";
            return EXIT_FILE_ERROR;
        }
        if (WriteScheduleFile(a.output, table) != FileStatus::Ok) {
            err << PREFIX << a.output << ": could not be written\n";
            return EXIT_FILE_ERROR;
        }
        return EXIT_SUCCESS_CODE;
    }
    // The heading belongs to the columns alone; with --json the output is one JSON line per entry,
    // with nothing a line-by-line reader would have to skip.
    if (!a.json) {
        out << "TIME\tUNIT\tADDRESS\tKIND\tOUTCOME\tBLOCKS\tRESENDS\tSHA256\tFILE\n";
    }
    for (const RecordEntry& e : entries) {
        // Both filters compare the whole text exactly, so `--address COM3` does not match an entry
        // for COM30. Entries keep the order in which Read returned them.
        if ((!a.unit.empty() && e.unit != a.unit) ||
            (!a.address.empty() && e.address != a.address)) {
            continue;
        }
        if (a.json) {
            out << RecordLine(e) << '\n';
        } else {
            out << e.time << '\t' << Column(e.unit) << '\t' << e.address << '\t'
                << RecordKindName(e.kind) << '\t' << RecordOutcomeName(e.outcome) << '\t'
                << e.blocks << '\t' << e.resends << '\t' << Column(e.sha256) << '\t'
                << Column(e.file) << '\n';
        }
    }
    out.flush();
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
