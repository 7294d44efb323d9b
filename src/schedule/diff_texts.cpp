// The words of a schedule diff, in the schedule list's Chinese (which the command line shows as
// well).
#include <string>

#include "schedule/list_text.h"
#include "schedule/schedule_diff.h"

namespace tarvex {
namespace {

constexpr const char* NONE = "（无）";
constexpr const char* HIDDEN = "（列表不显示）";

std::string Side(const EditorEntry& entry, EntryField field, bool markHidden) {
    const std::string text = FieldText(entry, field);
    if (text.empty()) {
        return NONE;
    }
    return markHidden ? text + HIDDEN : text;
}

}  // namespace

ChangeWords ChangeText(const EntryDiff& diff, const FieldChange& change) {
    // Hidden on both sides, the mark goes once onto the name.
    const bool both = change.hiddenBefore && change.hiddenAfter;
    ChangeWords words;
    words.field = std::string(InfoOf(change.field).heading) + (both ? HIDDEN : "");
    words.before = Side(diff.before, change.field, change.hiddenBefore && !both);
    words.after = Side(diff.after, change.field, change.hiddenAfter && !both);
    return words;
}

std::string ShownEntryText(const EditorEntry& entry) {
    std::string text;
    for (const std::string& column : EntryColumns(entry)) {
        if (!column.empty()) {
            text += (text.empty() ? "" : "  ") + column;
        }
    }
    return text;
}

std::string DiffText(const std::vector<EntryDiff>& diffs) {
    std::string out;
    unsigned program = PROGRAM_COUNT;
    for (const EntryDiff& diff : diffs) {
        if (diff.program != program) {
            program = diff.program;
            out += PROGRAM_NAMES[program];
            out += '\n';
        }
        out += "  ";
        switch (diff.kind) {
            case DiffKind::Added:
                out += "+ " + SequenceText(diff.index) + "  " + ShownEntryText(diff.after);
                break;
            case DiffKind::Removed:
                out += "- " + SequenceText(diff.index) + "  " + ShownEntryText(diff.before);
                break;
            case DiffKind::Changed: {
                out += "~ " + SequenceText(diff.index) + " ";
                const char* separator = " ";
                for (const FieldChange& change : diff.changes) {
                    const ChangeWords words = ChangeText(diff, change);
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
