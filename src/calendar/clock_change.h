// The warning that local time changes its hour in the coming week (a daylight-saving change): the
// unit keeps the time it was last set to, so from the change until the next clock set every entry
// plays an hour early or late. The program page shows it among its checks.
#pragma once

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/week_compile.h"
#include "schedule/language.h"

namespace tarvex::calendar {

// The days ahead that the warning looks at: the coming week, today included.
constexpr unsigned CLOCK_CHANGE_DAYS = COMPILED_DAYS;

struct ClockChange {
    Date date;       // the first day with the new offset
    long shift = 0;  // seconds local time moves: +3600 when clocks go forward
    bool operator==(const ClockChange&) const = default;
};

// The changes of local time's offset among the CLOCK_CHANGE_DAYS days from `today` (a change in
// the night before today counts: the unit has not been set since). Called by the program page on
// every refresh; tests pass their own `offsetAt`.
std::vector<ClockChange> ClockChangesAhead(Date today,
                                           const UtcOffsetAt& offsetAt = LocalUtcOffsetAtNoon);

// The warning in the window's words:
// "2027-03-28（周日）本地时间拨快 1 小时（夏令时）：设备的时钟在下次校时前与本地时间相差 1 小时。"
// In English: "2027-03-28 (Sun): local time goes forward 1 hour (daylight saving): the unit's
// clock is 1 hour off local time until its next clock set."
std::string ClockChangeText(const ClockChange& change, Language language = Language::Chinese);

}  // namespace tarvex::calendar
