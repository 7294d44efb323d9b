// The calendar's refusals in words. The command line and the window both show them.
#include "calendar/calendar.h"

namespace tarvex::calendar {

// Which fields are filled, and what `detail` means, depends on the kind: a key for MissingKey,
// BadValue and UnknownKey, the item's name for the three date refusals.
std::string CalendarErrorText(const CalendarError& e) {
    const std::string where = e.origin.empty() ? std::string() : e.origin + ": ";
    switch (e.kind) {
        case CalendarError::Kind::Syntax:
            return where + "cannot be read: " + e.detail;
        case CalendarError::Kind::MissingKey:
            return where + "'" + e.detail + "' is missing";
        case CalendarError::Kind::BadValue:
            return where + "'" + e.detail + "' cannot be '" + e.value + "'";
        case CalendarError::Kind::UnknownKey:
            return where + "unknown key '" + e.detail + "'";
        case CalendarError::Kind::OutsideYears:
            return where + "'" + e.detail + "' falls on " + e.value + ", outside the years " +
                   std::to_string(FIRST_YEAR) + " to " + std::to_string(LAST_YEAR) +
                   " the unit's clock can hold";
        case CalendarError::Kind::EndBeforeStart:
            return where + "'" + e.detail + "' ends on " + e.value + ", before it starts on " +
                   e.other;
        case CalendarError::Kind::Overlap:
            return where + "'" + e.detail + "' falls on " + e.value + ", a date " + e.other +
                   " already holds: give each date one item";
        case CalendarError::Kind::NoEvents:
            return where + "holds no calendar (no BEGIN:VCALENDAR)";
    }
    // A kind without a case above ends here with nothing but its origin, so a new kind needs its
    // own case.
    return where;
}

}  // namespace tarvex::calendar
