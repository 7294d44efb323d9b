// A calendar file read whole: iCalendar when its name ends in .ics (in any case), the calendar's
// TOML form otherwise. Shared by `tarvex-cli plan` and the week view's "日历…".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace tarvex::calendar {

// The file's size limit, far beyond any school's year (a feed of many years is small).
constexpr std::size_t CALENDAR_FILE_LIMIT = 4 * 1024 * 1024;

struct CalendarFileRead {
    std::optional<Calendar> calendar;
    // Why not, without the path: the system's word for a file that cannot be read, the size
    // refusal, or CalendarErrorText of the reader's refusal. Empty when read.
    std::string error;
    // The reader's warnings (timed events passed over), also when it refused the file.
    std::vector<std::string> warnings;
};

// Reads `path` and the calendar in it.
CalendarFileRead ReadCalendarFile(const std::string& path);

}  // namespace tarvex::calendar
