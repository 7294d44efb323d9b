// The differences between two schedules, entry by entry, in the schedule list's own texts. Shared
// by the window's compare dialog and `tarvex-cli diff`.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "schedule/program_table.h"

namespace tarvex {

enum class DiffKind { Added, Removed, Changed };

// One field that differs: which of the list's columns 1 to 7 (time .. zones), and its texts.
struct FieldChange {
    int column = 0;  // 1..7, an index into LIST_HEADINGS
    std::string before;
    std::string after;
};

struct EntryDiff {
    unsigned program = 0;  // 0..3
    unsigned index = 0;    // 0..98
    DiffKind kind = DiffKind::Changed;
    std::array<std::string, 7> columns;  // Added: the new entry's texts; Removed: the old one's
    std::vector<FieldChange> changes;    // Changed: every field that differs, in column order
};

// What turns `before` into `after`, program by program in sequence order. Entries are compared as
// the window shows them (unpacked), so bytes no entry field holds make no difference.
std::vector<EntryDiff> CompareTables(const ProgramTable& before, const ProgramTable& after);

// The differences as lines of text, a heading per program with differences:
//   第一套程序
//     + 003  08:00:00  1,2,3,4,5,  MP3  单曲播放  1  01,02,
//     - 004  ...
//     ~ 007  时间: 08:00:00 → 09:00:00; 分区开关: 01, → 01,02,
// An empty text is written as `none`. Empty when the schedules are the same.
std::string DiffText(const std::vector<EntryDiff>& diffs, const std::string& none);

}  // namespace tarvex
