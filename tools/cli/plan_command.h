// `tarvex-cli plan`: the week the unit can play, compiled from a schedule file and the school's
// calendar for the seven days from a date.
#pragma once

#include <ostream>
#include <string>

#include "calendar/calendar.h"
#include "cli_options.h"

namespace tarvex {

// Reads a calendar file: iCalendar when its name ends in .ics, the calendar's TOML form
// otherwise. A refusal is written to `err` as "tarvex-cli: PATH: ..." and yields none.
std::optional<calendar::Calendar> LoadCalendarFile(const std::string& path, std::ostream& err);

// Writes to options.output the table compiled from options.file and options.calendarFile for
// the seven days from options.planFrom (today when empty); with options.explain lists each date,
// what the calendar says of it and the entries that changed. 0 written, 2 usage, 3 a file was
// refused or could not be written.
int RunPlan(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarvex
