// A school's calendar: dates and date ranges on which the unit's week does not hold as it
// stands, each with a name and what happens that day. Nothing plays on a silent day; a day that
// plays as another weekday (a make-up Saturday running Monday's bells) plays that weekday's
// entries. The unit knows only weekdays, so the calendar lives here and reaches the unit as a
// compiled week (week_compile.h).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::calendar {

using Date = std::chrono::year_month_day;

// The years the unit's clock can carry: a calendar date outside them can never come.
constexpr int FIRST_YEAR = 2000;
constexpr int LAST_YEAR = 2255;

enum class DayRule { Silent, PlayAs };

struct CalendarItem {
    std::string name;
    Date first;  // the first date it holds
    Date last;   // its last date, the first again for a single day
    DayRule rule = DayRule::Silent;
    // PlayAs: the weekday whose entries play, 1 Monday to 7 Sunday (as the clock counts them).
    unsigned playAs = 0;
    // Where it came from, for messages: "line 12" of a calendar file, or "event 'Spring break'".
    std::string origin;
};

struct Calendar {
    std::vector<CalendarItem> items;
};

// Why a calendar was refused, with where (a line, an event) and what.
struct CalendarError {
    enum class Kind {
        Syntax,          // the file cannot be read as its form: `detail` is the reader's word
        MissingKey,      // `detail` names the key
        BadValue,        // `detail` names the key; `value` what it held
        UnknownKey,      // `detail` names the key
        OutsideYears,    // a date outside FIRST_YEAR..LAST_YEAR: `value` is the date
        EndBeforeStart,  // a range whose last date is before its first
        Overlap,         // two items on one date: `value` the date, `other` the other's origin
        NoEvents,        // an iCalendar file without a calendar in it
    };
    Kind kind = Kind::Syntax;
    std::string origin;  // where: "line 12", "event 'Spring break'"
    std::string detail;
    std::string value;
    std::string other;
};

// A calendar read, or why not, with the warnings of a read that went through (timed events an
// iCalendar import passed over, for example).
struct CalendarRead {
    std::optional<Calendar> calendar;
    std::optional<CalendarError> error;
    std::vector<std::string> warnings;
};

// Refuses a date outside the unit's years, a range that ends before it starts and two items on
// one date (naming both). Called by every reader before it returns a calendar.
std::optional<CalendarError> CheckCalendar(const Calendar& calendar);

// The item that holds `date`, or none. The calendar has passed CheckCalendar.
const CalendarItem* ItemOn(const Calendar& calendar, Date date);

// The clock's weekday of `date`: 1 Monday to 7 Sunday.
unsigned ClockWeekday(Date date);

// "monday" .. "sunday" for 1..7 (the calendar file's words), "" otherwise.
std::string WeekdayWord(unsigned clockWeekday);
// 1..7 for a weekday word in any case ("Monday", "MONDAY", "mon"), 0 when it is none.
unsigned ParseWeekdayWord(const std::string& word);

// "2027-02-27".
std::string DateText(Date date);
// A real date written "YYYY-MM-DD", or none.
std::optional<Date> ParseDate(const std::string& text);

// The refusal in words: "calendar.toml line 12: ..." is the caller's; this is the rest.
std::string CalendarErrorText(const CalendarError& error);

}  // namespace tarvex::calendar
