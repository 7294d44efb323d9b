// Checks over a whole schedule: mistakes an operator wants to hear about before the download,
// because the unit can never be read back. The checks only read the table; the download sends
// the table as it stands whatever they find, since the unit takes whatever it is sent.
//
// A finding is a kind with its values; check_texts.cpp words it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/language.h"
#include "schedule/program_table.h"

namespace tarvex {

enum class FindingKind : std::uint8_t {
    NoWeekday,      // in use, but no weekday ticked: it never plays
    SameTime,       // the same time as an earlier entry of its program on a shared weekday
    NothingToPlay,  // MP3 whose tracks used by its command are all 0
    PlaysNowhere,   // MP3 or FM that switches no zone and no power output
    UnshownValue,   // a value no selector of the page offers (a file may hold any byte)
};

// The entry of a finding that names no second entry.
constexpr unsigned NO_OTHER_ENTRY = ~0u;

// A value of an UnshownValue finding: which selector lacks it.
enum class UnshownPart : std::uint8_t { Hour, Minute, Second, Type, Command, Channel };

struct UnshownItem {
    UnshownPart part = UnshownPart::Hour;
    unsigned value = 0;
    bool operator==(const UnshownItem&) const = default;
};

struct Finding {
    unsigned program = 0;  // 0..3
    unsigned entry = 0;    // 0..98
    FindingKind kind = FindingKind::NoWeekday;
    // SameTime: the earlier entry (0..98) this one clashes with; otherwise NO_OTHER_ENTRY.
    unsigned other = NO_OTHER_ENTRY;
    // SameTime: the days both entries play on, bit 0 Sunday to bit 6 Saturday, and their time.
    unsigned sharedDays = 0;
    std::uint8_t hour = 0, minute = 0, second = 0;
    // NothingToPlay: the entry is in group play, so all five of its tracks are 0.
    bool group = false;
    // UnshownValue: each value no selector offers, in the order of UnshownPart.
    std::vector<UnshownItem> unshown;
};

// Every finding of the present entries of program p (nothing when p > 3), ordered by entry and
// then by kind. Every pair of entries that clash is reported once, on the later entry, the earlier
// entries in sequence order. Called by the program page, the week view and tarvex-cli.
std::vector<Finding> CheckProgram(const ProgramTable& table, unsigned p);

// The findings of all four programs, program 0 first.
std::vector<Finding> CheckSchedule(const ProgramTable& table);

// The finding in the window's words, after its program and sequence number:
// "第二套程序 008：与 004 同在周一 08:00:00，设备播放哪一条无法确定。" What the window and the
// command line show.
// In English: "Program 2 Entry 008: same time as entry 004 on Mon at 08:00:00, ...".
std::string FindingText(const Finding& finding, Language language = Language::Chinese);
// The same without the program and sequence number, for a list that has columns for them.
std::string FindingReason(const Finding& finding, Language language = Language::Chinese);

// A short name of a kind for a column or a tag: "星期", "同时", "无曲目", "无输出", "超范围".
const char* FindingKindName(FindingKind kind);

}  // namespace tarvex
