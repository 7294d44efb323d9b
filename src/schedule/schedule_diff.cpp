#include "schedule/schedule_diff.h"

#include <cstdio>
#include <cstring>

#include "schedule/list_text.h"

namespace tarvex {
namespace {

bool SameEntry(const EditorEntry& a, const EditorEntry& b) {
    return a.inUse == b.inUse && a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           std::memcmp(a.weekdays, b.weekdays, sizeof a.weekdays) == 0 && a.type == b.type &&
           a.command == b.command && std::memcmp(a.tracks, b.tracks, sizeof a.tracks) == 0 &&
           std::memcmp(a.power, b.power, sizeof a.power) == 0 &&
           std::memcmp(a.zones, b.zones, sizeof a.zones) == 0;
}

// The list hides the command and tracks of an "关闭" entry and tracks 2 to 5 outside group play;
// when only those differ, these texts show what the list does not.
std::array<std::string, 7> FullColumns(const EditorEntry& entry) {
    std::array<std::string, 7> columns = EntryColumns(entry);
    columns[3] = CommandText(entry.command);
    columns[4].clear();
    for (std::uint16_t track : entry.tracks) {
        char text[8];
        std::snprintf(text, sizeof text, "%03u,", unsigned{track});
        columns[4] += text;
    }
    return columns;
}

std::vector<FieldChange> Changes(const std::array<std::string, 7>& a,
                                 const std::array<std::string, 7>& b) {
    std::vector<FieldChange> changes;
    for (int c = 0; c < 7; ++c) {
        if (a[c] != b[c]) {
            changes.push_back({c + 1, a[c], b[c]});
        }
    }
    return changes;
}

std::string Or(const std::string& text, const std::string& none) {
    return text.empty() ? none : text;
}

}  // namespace

std::vector<EntryDiff> CompareTables(const ProgramTable& before, const ProgramTable& after) {
    std::vector<EntryDiff> diffs;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        EditorEntries a;
        EditorEntries b;
        LoadProgram(before, p, a);
        LoadProgram(after, p, b);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            if (SameEntry(a[i], b[i])) {
                continue;
            }
            EntryDiff diff;
            diff.program = p;
            diff.index = i;
            if (a[i].inUse == 0) {
                diff.kind = DiffKind::Added;
                diff.columns = EntryColumns(b[i]);
            } else if (b[i].inUse == 0) {
                diff.kind = DiffKind::Removed;
                diff.columns = EntryColumns(a[i]);
            } else {
                diff.kind = DiffKind::Changed;
                diff.changes = Changes(EntryColumns(a[i]), EntryColumns(b[i]));
                if (diff.changes.empty()) {
                    diff.changes = Changes(FullColumns(a[i]), FullColumns(b[i]));
                }
            }
            diffs.push_back(std::move(diff));
        }
    }
    return diffs;
}

std::string DiffText(const std::vector<EntryDiff>& diffs, const std::string& none) {
    std::string out;
    unsigned program = PROGRAM_COUNT;
    for (const EntryDiff& diff : diffs) {
        if (diff.program != program) {
            program = diff.program;
            out += PROGRAM_NAMES[program];
            out += '\n';
        }
        out += diff.kind == DiffKind::Added     ? "  + "
               : diff.kind == DiffKind::Removed ? "  - "
                                                : "  ~ ";
        out += SequenceText(diff.index);
        if (diff.kind == DiffKind::Changed) {
            out += ' ';
            bool first = true;
            for (const FieldChange& change : diff.changes) {
                out += first ? " " : "; ";
                first = false;
                out += LIST_HEADINGS[change.column];
                out += ": " + Or(change.before, none) + " → " + Or(change.after, none);
            }
        } else {
            for (const std::string& column : diff.columns) {
                if (!column.empty()) {
                    out += "  " + column;
                }
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace tarvex
