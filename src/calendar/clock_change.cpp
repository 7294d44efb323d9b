/*
 * Pairs each date OffsetChanges finds with its shift, that noon's offset minus the noon before's:
 * 7200 - 3600 gives +3600.
 */
#include "calendar/clock_change.h"

namespace tarvex::calendar {

std::vector<ClockChange> ClockChangesAhead(Date today, const UtcOffsetAt& offsetAt) {
    std::vector<ClockChange> changes;
    for (const Date& date : OffsetChanges(today, CLOCK_CHANGE_DAYS, offsetAt)) {
        const Date before{std::chrono::sys_days(date) - std::chrono::days(1)};
        changes.push_back({date, offsetAt(date) - offsetAt(before)});
    }
    return changes;
}

}  // namespace tarvex::calendar
