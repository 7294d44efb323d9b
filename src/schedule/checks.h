// Checks over a whole schedule: mistakes an operator wants to hear about before the download,
// because the unit can never be read back. The checks only read the table; the download sends
// the table as it stands whatever they find, since the unit takes whatever it is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/program_table.h"

namespace tarvex {

// The highest FM channel the program page accepts.
constexpr unsigned FM_CHANNEL_LIMIT = 48;

enum class FindingKind : std::uint8_t {
    NoWeekday,      // in use, but no weekday ticked: it never plays
    SameTime,       // the same time as an earlier entry of its program on a shared weekday
    NothingToPlay,  // MP3 whose tracks used by its command are all 0
    PlaysNowhere,   // MP3 or FM that switches no zone and no power output
    UnshownValue,   // a value no selector of the page offers (a file may hold any byte)
};

// The entry of a finding that names no second entry.
constexpr unsigned NO_OTHER_ENTRY = ~0u;

struct Finding {
    unsigned program = 0;  // 0..3
    unsigned entry = 0;    // 0..98
    // For SameTime the earlier entry (0..98) whose time and weekday this one shares; otherwise
    // NO_OTHER_ENTRY.
    unsigned other = NO_OTHER_ENTRY;
    FindingKind kind = FindingKind::NoWeekday;
    std::string text;  // what the window and the command line show, in the page's language
};

// Every finding of the present entries of program p (nothing when p > 3), ordered by entry and
// then by kind. A SameTime finding is reported once, on the later entry, against the first
// earlier entry it clashes with. Called by the program page, the week view and tarvex-cli.
std::vector<Finding> CheckProgram(const ProgramTable& table, unsigned p);

// The findings of all four programs, program 0 first.
std::vector<Finding> CheckSchedule(const ProgramTable& table);

// A short name of a kind for a column or a tag: "星期", "同时", "无曲目", "无输出", "超范围".
const char* FindingKindName(FindingKind kind);

}  // namespace tarvex
