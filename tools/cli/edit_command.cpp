/*
 * Turns the edit options into a plan, applies it to the schedule in memory and writes the result
 * to the output path. ReadEditPlan checks the whole command line before a file is opened, using
 * ReadAssignment for the field edits, which all gather in one EntryChange. The helpers that read
 * text return an empty string for success and the error message otherwise. RunEdit writes only
 * after the edit has succeeded, so a refused edit leaves the output file alone.
 */
#include "edit_command.h"
#include "cli_texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands.h"
#include "schedule/entry_fields.h"
#include "schedule/list_text.h"
#include "schedule/schedule_file.h"

namespace tarvex {
namespace {

constexpr unsigned WEEKDAY_LOW = 0;  // 0 and 7 both name Sunday, as weekday numbers are written
constexpr unsigned WEEKDAY_HIGH = 7;

struct Named {
    const char* name;
    std::uint8_t value;
};
constexpr Named TYPE_WORDS[] = {{"mp3", TYPE_MP3}, {"fm", TYPE_FM}, {"off", TYPE_OFF}};
constexpr Named COMMAND_WORDS[] = {{"single", CMD_SINGLE},
                                   {"sequence", CMD_SEQUENCE},
                                   {"repeat-one", CMD_REPEAT_ONE},
                                   {"repeat-all", CMD_REPEAT_ALL},
                                   {"group", CMD_GROUP}};

// Folds ASCII letters only, so the bytes of a Chinese name pass through unchanged whatever the
// locale.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// A name of the window's own ("MP3", "单曲播放"), the English word, or the position in the list.
template <std::size_t N, std::size_t M>
bool ReadName(const std::string& value, const Named (&words)[N],
              const std::array<const char*, M>& names, std::uint8_t& out) {
    // The English words match in any letter case, while the window's names and the position must
    // match exactly: "2" is accepted, "02" is not.
    for (const Named& word : words) {
        if (Lower(value) == word.name) {
            out = word.value;
            return true;
        }
    }
    for (std::size_t k = 0; k < M; ++k) {
        if (value == names[k] || value == std::to_string(k)) {
            // The position itself becomes the stored value, so `names` has to be ordered by value.
            out = static_cast<std::uint8_t>(k);
            return true;
        }
    }
    return false;
}

std::string FieldName(EntryField field) {
    return InfoOf(field).english;
}

// The members a set field's list names, in flag order (weekdays Sunday first).
template <std::size_t N>
std::string ReadMembers(const std::string& key, const std::string& value,
                        std::array<bool, N>& members) {
    members = {};
    // An empty set is a valid answer: with --set it clears every flag, with --add or --clear it
    // changes nothing.
    if (value == "none") {
        return "";
    }
    // The array's size alone tells weekdays from the other sets, so another set of seven members
    // would be read as weekdays.
    const bool days = N == 7;
    std::string error;
    const std::optional<std::vector<unsigned>> numbers =
        ParseNumberList(value, days ? WEEKDAY_LOW : 1, days ? WEEKDAY_HIGH : N, error);
    if (!numbers) {
        return key + ": " + error;
    }
    for (unsigned n : *numbers) {
        // Weekdays count from 0 and wrap, so 7 lands on index 0 with Sunday; the other sets count
        // from 1, so "1,3" marks indexes 0 and 2.
        members[days ? n % 7 : n - 1] = true;
    }
    return "";
}

// "set" decides every flag, so weekdays=1,3 sets those two and clears the other five. "add" and
// "clear" touch only the members named and leave the rest as earlier assignments put them.
template <std::size_t N>
std::string ApplyMembers(const std::string& how, const std::string& key, const std::string& value,
                         std::array<FlagChange, N>& flags) {
    std::array<bool, N> members{};
    if (std::string error = ReadMembers(key, value, members); !error.empty()) {
        return error;
    }
    for (std::size_t k = 0; k < N; ++k) {
        if (how == "set") {
            flags[k] = members[k] ? FlagChange::Set : FlagChange::Clear;
        } else if (members[k]) {
            flags[k] = how == "add" ? FlagChange::Set : FlagChange::Clear;
        }
    }
    return "";
}

// One --set, --add or --clear, "FIELD=VALUE".
std::string ReadAssignment(const std::string& how, const std::string& assignment,
                           EntryChange& change) {
    // Only the first '=' splits, so a later one stays in the value. The key is lowercased, but the
    // value is kept as typed for the window's names and the error messages.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        return "--" + how + " takes FIELD=VALUE, not \"" + assignment + "\"";
    }
    const std::string key = Lower(assignment.substr(0, equals));
    const std::string value = assignment.substr(equals + 1);
    if (key == FieldName(EntryField::Weekdays) || key == "days") {
        return ApplyMembers(how, key, value, change.weekdays);
    }
    if (key == FieldName(EntryField::Power)) {
        return ApplyMembers(how, key, value, change.power);
    }
    if (key == FieldName(EntryField::Zones)) {
        return ApplyMembers(how, key, value, change.zones);
    }
    // Prepared once for the single-value fields below, which have no members to add or clear.
    const std::string setOnly = "--" + how + " " + key + ": only weekdays, power and zones are " +
                                (how == "add" ? "added to" : "cleared") + "; use --set";
    if (key == FieldName(EntryField::Type)) {
        std::uint8_t type = 0;
        if (how != "set") {
            return setOnly;
        }
        if (!ReadName(value, TYPE_WORDS, TYPE_NAMES, type)) {
            return "type takes mp3, fm or off, not \"" + value + "\"";
        }
        change.type = type;
        return "";
    }
    if (key == FieldName(EntryField::Command)) {
        std::uint8_t command = 0;
        if (how != "set") {
            return setOnly;
        }
        if (!ReadName(value, COMMAND_WORDS, COMMAND_NAMES, command)) {
            return "command takes single, sequence, repeat-one, repeat-all or group, not \"" +
                   value + "\"";
        }
        change.command = command;
        return "";
    }
    if (key == "tracks" || key == "track") {
        if (how != "set") {
            return setOnly;
        }
        const std::optional<std::vector<std::uint16_t>> tracks = ParseTrackList(value);
        if (!tracks) {
            return "tracks takes one to five track numbers 0 to 65535, not \"" + value + "\"";
        }
        change.tracks = *tracks;
        return "";
    }
    if (key == FieldName(EntryField::Channel)) {
        if (how != "set") {
            return setOnly;
        }
        std::string error;
        // A comma or dash is refused before parsing, so "3,5" is an error instead of quietly
        // becoming channel 3, and front() is the one number given.
        const std::optional<std::vector<unsigned>> channel =
            value.find_first_of(",-") == std::string::npos ? ParseNumberList(value, 0, 255, error)
                                                           : std::nullopt;
        if (!channel) {
            return "channel takes an FM channel 0 to " + std::to_string(FM_CHANNEL_MAX) +
                   ", not \"" + value + "\"";
        }
        change.channel = static_cast<std::uint16_t>(channel->front());
        return "";
    }
    return "no field \"" + key +
           "\": give weekdays, power, zones, type, command, tracks or channel";
}

// Joins the entries' sequence texts with commas for the closing report line.
std::string Numbers(const std::vector<unsigned>& entries) {
    std::string text;
    for (unsigned i : entries) {
        text += (text.empty() ? "" : ", ") + SequenceText(i);
    }
    return text;
}

}  // namespace

// Fills `plan` from the options and returns "" when it is complete. On an error the plan may be
// partly filled and must not be used.
std::string ReadEditPlan(const CliOptions& o, EditPlan& plan) {
    plan = EditPlan{};
    if (o.program == 0) {
        return "edit needs --program N, the program whose entries are edited";
    }
    // Users count programs and entries from 1, the table functions from 0: program 1 becomes 0,
    // and the selection 3-7,12 becomes 2 to 6 and 11.
    plan.program = o.program - 1;
    if (o.editSelect.empty()) {
        return "edit needs --select LIST, the sequence numbers to edit (for example 3-7,12)";
    }
    std::string error;
    const std::optional<std::vector<unsigned>> numbers =
        ParseNumberList(o.editSelect, 1, 99, error);
    if (!numbers) {
        return "--select: " + error;
    }
    for (unsigned n : *numbers) {
        plan.selection.push_back(n - 1);
    }
    // Counts the kinds of edit asked for. Each kind overwrites plan.action, which is harmless
    // because any count but one is refused below.
    int actions = 0;
    const bool change = !o.editSets.empty() || !o.editAdds.empty() || !o.editClears.empty();
    if (change) {
        ++actions;
        plan.action = EditPlan::Action::Change;
        // The kinds apply in this fixed order, whatever their order on the command line. With
        // --set weekdays=1,2, --add weekdays=6 and --clear weekdays=2, days 1 and 6 end up set and
        // the others cleared.
        for (const auto& [how, list] :
             {std::pair<std::string, const std::vector<std::string>*>{"set", &o.editSets},
              {"add", &o.editAdds},
              {"clear", &o.editClears}}) {
            for (const std::string& assignment : *list) {
                if (std::string why = ReadAssignment(how, assignment, plan.change); !why.empty()) {
                    return why;
                }
            }
        }
    }
    if (!o.editShift.empty()) {
        ++actions;
        plan.action = EditPlan::Action::Shift;
        const std::optional<int> seconds = ParseShift(o.editShift);
        if (!seconds) {
            return "--shift takes +HH:MM:SS or -HH:MM:SS (under 24 hours), not \"" + o.editShift +
                   "\"";
        }
        plan.shiftSeconds = *seconds;
    }
    if (o.copyToProgram != 0) {
        ++actions;
        plan.action = EditPlan::Action::CopyToProgram;
        plan.toProgram = o.copyToProgram - 1;
    }
    if (!o.copyToDays.empty()) {
        ++actions;
        plan.action = EditPlan::Action::CopyToDays;
        // Uses the weekday rules of --set, so 0 and 7 both mean Sunday here too; the option's name
        // serves as the key that opens the error message.
        if (std::string why = ReadMembers("--copy-to-days", o.copyToDays, plan.days);
            !why.empty()) {
            return why;
        }
    }
    if (o.deleteEntries) {
        ++actions;
        plan.action = EditPlan::Action::Delete;
    }
    // Zero fails as well, so the plan's default action is never run by accident. A malformed value
    // is reported before this, even when several edits were given.
    if (actions != 1) {
        return "give one edit: --set/--add/--clear, --shift, --copy-to-program, --copy-to-days "
               "or --delete";
    }
    if (o.output.empty()) {
        return "edit needs -o OUT, the schedule file to write";
    }
    return "";
}

int RunEdit(const CliOptions& options, std::ostream& out, std::ostream& err) {
    EditPlan plan;
    // A bad command line ends here with the usage code, before the schedule file is read.
    if (const std::string why = ReadEditPlan(options, plan); !why.empty()) {
        err << "tarvex-cli: " << why << '\n';
        return EXIT_USAGE;
    }
    ProgramTable table;
    if (!LoadScheduleFile(options.file, table, err)) {
        return EXIT_FILE_ERROR;
    }
    BulkResult result;
    const char* done = "";
    // Each action changes only the table in memory and picks the verb for the report line.
    switch (plan.action) {
        case EditPlan::Action::Change:
            result = ChangeEntries(table, plan.program, plan.selection, plan.change);
            done = "changed";
            break;
        case EditPlan::Action::Shift:
            result = ShiftEntries(table, plan.program, plan.selection, plan.shiftSeconds);
            done = "moved";
            break;
        case EditPlan::Action::CopyToProgram:
            result = CopyToProgram(table, plan.program, plan.selection, plan.toProgram);
            done = "made";
            break;
        case EditPlan::Action::CopyToDays:
            result = CopyToDays(table, plan.program, plan.selection, plan.days);
            done = "made";
            break;
        case EditPlan::Action::Delete:
            result = DeleteEntries(table, plan.program, plan.selection);
            done = "deleted";
            break;
    }
    // The output path has not been touched yet. A refused edit shares its exit code with file
    // errors.
    if (!result.Ok()) {
        err << "tarvex-cli: " << BulkResultTextEnglish(result) << '\n'
            << "tarvex-cli: nothing written\n";
        return EXIT_FILE_ERROR;
    }
    // Cleared so that an error left by an earlier call is not blamed on this write; if it is still
    // 0 after a failure, the general wording is printed.
    errno = 0;
    if (WriteScheduleFile(options.output, table) != FileStatus::Ok) {
        err << SaveFileFailedText(CliLanguage()) << '\n'
            << "tarvex-cli: " << options.output << ": "
            << (errno != 0 ? std::strerror(errno) : "it could not be written") << '\n';
        return EXIT_FILE_ERROR;
    }
    // The program and entries come from the result, not from the plan, and the program goes back
    // to counting from 1.
    out << "program " << result.program + 1 << ": " << result.entries.size() << " "
        << (result.entries.size() == 1 ? "entry " : "entries ") << done << ": "
        << Numbers(result.entries) << '\n';
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
