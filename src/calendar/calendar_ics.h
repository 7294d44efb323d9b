// A calendar taken from an iCalendar file (.ics), as a school's office or a holiday feed
// exports it, read with libical. Every all-day event is a silent day (or days: DTEND is the day
// after its last); an event with the property X-TARVEX-PLAY-AS:<weekday> plays as that weekday
// instead. Recurring events (RRULE, less their EXDATEs) are expanded within the unit's years;
// timed events are passed over with a warning naming them.
#pragma once

#include <string_view>

#include "calendar/calendar.h"

namespace tarvex::calendar {

// An event that recurs more often than this within the unit's years is refused: no school's
// calendar has so many holidays, and a daily rule without an end would make a table of them.
constexpr unsigned MAX_OCCURRENCES = 2000;

CalendarRead ReadCalendarIcs(std::string_view text);

}  // namespace tarvex::calendar
