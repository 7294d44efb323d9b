// The calendar's own file form, TOML, also embedded in a site file as its `calendar` table:
//   [[day]]
//   name = "Spring break"
//   from = 2027-04-05        # a TOML date, or the same as a string "2027-04-05"
//   to = 2027-04-16
//   what = "silent"          # or "play-as monday" (any weekday, in any case)
//   [[day]]
//   name = "Make-up day"
//   date = 2027-05-08        # one date instead of from and to
//   what = "play-as monday"
#pragma once

#include <string_view>

#include <toml++/toml.h>

#include "calendar/calendar.h"

namespace tarvex::calendar {

// Reads a calendar file's text; a refusal names its line.
CalendarRead ReadCalendarToml(std::string_view text);

// Reads the `day` items of a table already parsed (a calendar file's top, or a site file's
// `calendar` table); a refusal names its line.
CalendarRead ReadCalendarTable(const toml::table& table);

}  // namespace tarvex::calendar
