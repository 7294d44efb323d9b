// The words of a schedule diff, in the schedule list's Chinese or its English (which the command
// line shows as well).
#include <string>

#include "schedule/list_text.h"
#include "schedule/schedule_diff.h"

namespace tarvex {
namespace {

constexpr const char* NONE = "（无）";
constexpr const char* HIDDEN = "（列表不显示）";
constexpr const char* NONE_EN = "(none)";
constexpr const char* HIDDEN_EN = " (not in the list)";

// The English mark brings its own leading space, so callers append either mark directly to the
// text.
const char* Hidden(Language language) {
    return language == Language::English ? HIDDEN_EN : HIDDEN;
}

// An empty field gets the "none" words and no hidden mark, even when markHidden is set.
std::string Side(const EditorEntry& entry, EntryField field, bool markHidden, Language language) {
    const std::string text = FieldText(entry, field, language);
    if (text.empty()) {
        return language == Language::English ? NONE_EN : NONE;
    }
    return markHidden ? text + Hidden(language) : text;
}

}  // namespace

// A mark on one side only goes onto that side's value. With both sides hidden, `both` moves it to
// the field name and turns it off for the values, so it is not shown three times.
ChangeWords ChangeText(const EntryDiff& diff, const FieldChange& change, Language language) {
    // Hidden on both sides, the mark goes once onto the name.
    const bool both = change.hiddenBefore && change.hiddenAfter;
    ChangeWords words;
    const FieldInfo& info = InfoOf(change.field);
    words.field = std::string(language == Language::English ? info.english : info.heading) +
                  (both ? Hidden(language) : "");
    words.before = Side(diff.before, change.field, change.hiddenBefore && !both, language);
    words.after = Side(diff.after, change.field, change.hiddenAfter && !both, language);
    return words;
}

// Empty columns are skipped together with their separator, so two blanks stand between shown
// values and none at either end.
std::string ShownEntryText(const EditorEntry& entry, Language language) {
    std::string text;
    for (const std::string& column : EntryColumns(entry, language)) {
        if (!column.empty()) {
            text += (text.empty() ? "" : "  ") + column;
        }
    }
    return text;
}

// A program's heading is written whenever the program differs from that of the diff before, so the
// diffs of one program must stand together or its heading repeats. An empty list gives an empty
// text.
std::string DiffText(const std::vector<EntryDiff>& diffs, Language language) {
    std::string out;
    // PROGRAM_COUNT is one past the last program index, so the first diff gets a heading even for
    // program 0.
    unsigned program = PROGRAM_COUNT;
    for (const EntryDiff& diff : diffs) {
        if (diff.program != program) {
            program = diff.program;
            out += ProgramName(program, language);
            out += '\n';
        }
        out += "  ";
        switch (diff.kind) {
            case DiffKind::Added:
                out +=
                    "+ " + SequenceText(diff.index) + "  " + ShownEntryText(diff.after, language);
                break;
            case DiffKind::Removed:
                out +=
                    "- " + SequenceText(diff.index) + "  " + ShownEntryText(diff.before, language);
                break;
            case DiffKind::Changed: {
                out += "~ " + SequenceText(diff.index) + " ";
                // Starts as a blank to complete the two-blank gap that added and removed lines
                // have after the number; later changes are set apart by "; ".
                const char* separator = " ";
                for (const FieldChange& change : diff.changes) {
                    const ChangeWords words = ChangeText(diff, change, language);
                    out += separator + words.field + ": " + words.before + " → " + words.after;
                    separator = "; ";
                }
                break;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace tarvex
