// The differences between two schedules, entry by entry and field by field. Shared by the
// window's compare dialog and `tarvex-cli diff`; diff_texts.cpp words them in the schedule list's
// own texts.
#pragma once

#include <string>
#include <vector>

#include "schedule/entry_fields.h"
#include "schedule/language.h"
#include "schedule/program_table.h"

namespace tarvex {

enum class DiffKind { Added, Removed, Changed };

// One field that differs, and on which side the schedule list does not show it although the
// entry keeps it (the command of a "关闭" entry, the tracks group play alone shows).
struct FieldChange {
    EntryField field = EntryField::Time;
    bool hiddenBefore = false;
    bool hiddenAfter = false;
};

struct EntryDiff {
    unsigned program = 0;  // 0..3
    unsigned index = 0;    // 0..98
    DiffKind kind = DiffKind::Changed;
    EditorEntry before{};  // not in use for an added entry
    EditorEntry after{};   // not in use for a removed entry
    // Changed: every field that differs, shown or hidden, in the field list's order.
    std::vector<FieldChange> changes;
};

// What turns `before` into `after`, program by program in sequence order. Entries are compared
// field by field as the unit receives them (FieldValue), so bytes no field holds make no
// difference.
std::vector<EntryDiff> CompareTables(const ProgramTable& before, const ProgramTable& after);

// One change in words: the field's name, and each side's value ("（无）" for an empty one), a
// field the list does not show marked as such on the side where it is hidden, or on its name
// when it is hidden on both.
struct ChangeWords {
    std::string field;
    std::string before;
    std::string after;
};
// In English the field's English name, "(none)" and " (not in the list)".
ChangeWords ChangeText(const EntryDiff& diff, const FieldChange& change,
                       Language language = Language::Chinese);

// What the list shows of an entry, its non-empty column texts joined by two spaces.
std::string ShownEntryText(const EditorEntry& entry, Language language = Language::Chinese);

// The differences as lines of text, a heading per program with differences:
//   第一套程序
//     + 003  08:00:00  1,2,3,4,5,  MP3  单曲播放  1  01,02,
//     - 004  ...
//     ~ 007  时间: 08:00:00 → 09:00:00; 曲目2（列表不显示）: 0 → 5
// Empty when the schedules are the same.
std::string DiffText(const std::vector<EntryDiff>& diffs, Language language = Language::Chinese);

}  // namespace tarvex
