// One program's week as a picture needs it: every present entry on each of its weekdays at its
// second of the day, with a short label, its type, the zones and power outputs it switches and
// whether a check found something in it. Shared by the week view on screen and the printed sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/checks.h"
#include "schedule/program_table.h"

namespace tarvex {

constexpr unsigned DAY_SECONDS = 24 * 3600;
constexpr unsigned WEEK_DAYS = WEEKDAY_COUNT;
constexpr unsigned ZONE_LANES = ZONES;           // zones 1 to 16
constexpr unsigned POWER_LANES = POWER_OUTPUTS;  // power outputs 1 to 4, after the zones
constexpr unsigned SWITCH_LANES = ZONE_LANES + POWER_LANES;

struct WeekOccurrence {
    unsigned entry = 0;        // 0..98
    unsigned day = 0;          // column, 0 Sunday to 6 Saturday, as the page's weekday boxes
    unsigned secondOfDay = 0;  // hour * 3600 + minute * 60 + second, at most DAY_SECONDS - 1
    bool timeShown = true;     // false when the entry's time lies outside a day (a raw file value)
    std::uint8_t type = 0;     // byte 2 as it stands
    std::uint16_t zones = 0;   // bit k: zone k + 1
    std::uint8_t power = 0;    // bit k: output k + 1
    // A check found something in this entry; a clash marks only the days its two entries share.
    bool flagged = false;
    std::string label;  // "003 曲目 12", "003 分组 1,2,3", "003 FM 7", "003 关闭"
};

// The occurrences of program p, by day, then time, then entry. Entries without a weekday appear
// on no day. An hour, minute or second beyond a day's range is drawn at the day's last second
// with timeShown false. `findings` are the checks of the whole schedule (or of p); only those of
// p mark entries: a clash on the days both of its entries share, any other finding on every day
// of its entry. Nothing when p > 3.
std::vector<WeekOccurrence> PlanWeek(const ProgramTable& table, unsigned p,
                                     const std::vector<Finding>& findings);

// What an entry plays, as the week view labels it: "曲目 12", "分组 1,2,3" (the non-zero tracks
// of group play), "FM 7", "关闭", or the type's number for a type outside the list.
std::string PlayText(const EditorEntry& entry);

// True when program p holds at least one present entry.
bool ProgramInUse(const ProgramTable& table, unsigned p);

// Label tops for labels of `height` wanted at `wanted` (ascending): each top is at least its
// wanted position and at least the previous top plus `height`, so that no two labels overlap and
// each stays as close to its time as the ones before it allow.
std::vector<double> StackTops(const std::vector<double>& wanted, double height);

}  // namespace tarvex
