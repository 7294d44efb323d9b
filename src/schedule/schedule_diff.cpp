/*
 * Compares two schedules slot by slot, so an entry moved to another index shows up as changes at
 * both places. CompareTables loads each program from both tables and sorts every slot by whether
 * it is in use on each side. Where both are, Changes compares the fields and asks Hidden about
 * each side.
 */
#include "schedule/schedule_diff.h"

namespace tarvex {
namespace {

bool Hidden(const EditorEntry& entry, EntryField field) {
    return FieldHeld(entry, field) && !FieldShown(entry, field);
}

std::vector<FieldChange> Changes(const EditorEntry& a, const EditorEntry& b) {
    std::vector<FieldChange> changes;
    for (const FieldInfo& info : ENTRY_FIELDS) {
        if (FieldValue(a, info.field) != FieldValue(b, info.field)) {
            // Hidden is asked per side because one field can be shown before and held but not
            // shown after.
            changes.push_back({info.field, Hidden(a, info.field), Hidden(b, info.field)});
        }
    }
    return changes;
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
            const bool inA = a[i].inUse != 0;
            const bool inB = b[i].inUse != 0;
            // A slot unused on both sides is skipped even if its leftover bytes differ.
            if (!inA && !inB) {
                continue;
            }
            EntryDiff diff;
            diff.program = p;
            diff.index = i;
            diff.before = a[i];
            diff.after = b[i];
            if (!inA) {
                diff.kind = DiffKind::Added;
            } else if (!inB) {
                diff.kind = DiffKind::Removed;
            } else {
                diff.kind = DiffKind::Changed;
                diff.changes = Changes(a[i], b[i]);
                // No differing field means no diff at all, so identical tables give an empty
                // result.
                if (diff.changes.empty()) {
                    continue;
                }
            }
            diffs.push_back(std::move(diff));
        }
    }
    return diffs;
}

}  // namespace tarvex
