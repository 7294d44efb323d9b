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

// Where labels of one `height` go when each has its top at its time: `tops` ascending, one per
// label. Labels whose spans overlap share their row side by side: each gets a column, and every
// label of a group of overlapping ones (joined through any chain of overlaps) the group's number of
// columns, so that no two overlap and none leaves its time.
struct SideBySide {
    unsigned column = 0;   // 0 = leftmost
    unsigned columns = 1;  // how many the label's group has
};
std::vector<SideBySide> SideBySideColumns(const std::vector<double>& tops, double height);

// The weekdays an entry plays on as a printed sheet names them, Monday first and Sunday last:
// runs of three days or more as "周一至周五", others listed ("周六、周日", "周一、周三至周五").
// Empty for no day.
std::string WeekdayNamesText(const EditorEntry& entry);

// The numbers 1 to `count` whose flag is 1, two digits each, runs of three or more joined with a
// hyphen ("01-12,15,16"; the CJK fonts draw a dash as wide as a character): the printed sheet's
// form of the power outputs and zones.
std::string NumberRunsText(const std::uint8_t* flags, unsigned count);

}  // namespace tarvex
