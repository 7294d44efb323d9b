// The week the unit can play, compiled from a schedule and a calendar: for each of seven dates,
// a silent date's weekday is taken off every entry, and a date that plays as another weekday
// gets exactly that weekday's entries; nothing but weekday bits changes (an entry left with no
// weekday is taken out of use), so every entry keeps its number and the other days their
// entries. Shared by `tarvex-cli plan`, the site's nightly download and the week view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "schedule/program_table.h"

namespace tarvex::calendar {

constexpr unsigned COMPILED_DAYS = 7;

// One entry that the compiling changed, by program (0..3) and index (0..98).
struct EntryRef {
    unsigned program = 0;
    unsigned index = 0;
    bool operator==(const EntryRef&) const = default;
};

// One of the seven dates and what the calendar made of it.
struct CompiledDay {
    Date date;
    unsigned weekday = 0;                // 1 Monday .. 7 Sunday
    const CalendarItem* item = nullptr;  // the calendar's item on that date, or none
    std::vector<EntryRef> removed;       // entries that no longer play on this weekday
    std::vector<EntryRef> added;         // entries that now play on it (play-as)
};

struct CompiledWeek {
    ProgramTable table{};
    std::vector<CompiledDay> days;      // the seven dates from the first, in order
    std::vector<EntryRef> outOfUse;     // entries left with no weekday, taken out of use
    std::vector<std::string> warnings;  // play-as onto a weekday without entries, and the like
};

// Compiles the seven days from `from` (a date of the unit's years). The calendar has passed
// CheckCalendar; `schedule` is left as it is.
CompiledWeek CompileWeek(const ProgramTable& schedule, const Calendar& calendar, Date from);

// The UTC offset in seconds that local time has at noon of `date`; the default reads the
// system's time zone.
using UtcOffsetAt = std::function<long(Date)>;
long LocalUtcOffsetAtNoon(Date date);

// The dates among the `days` days from `from` on which local time changes its offset to UTC (a
// daylight-saving change of the hour): the unit's clock is then an hour off until the next clock
// set.
std::vector<Date> OffsetChanges(Date from, unsigned days,
                                const UtcOffsetAt& offsetAt = LocalUtcOffsetAtNoon);

}  // namespace tarvex::calendar
