/*
 * Applies a calendar to seven dates of a weekly schedule, and separately finds the dates on which
 * local time's UTC offset changes. CompileWeek first looks up each date's calendar item, then
 * warns of play-as days that would stay silent, then rewrites the weekday flags in its own copy of
 * the table. It decides from the entries loaded from the source schedule, never from the copy, so
 * the order of the dates does not affect the flags.
 */
#include "calendar/week_compile.h"

#include <array>
#include <ctime>

namespace tarvex::calendar {

namespace {

// The page's weekday flag index (Sunday 0, Monday 1 .. Saturday 6) of a clock weekday.
unsigned FlagIndex(unsigned clockWeekday) {
    // The two numberings differ only on Sunday: 7 % 7 gives 0, while 1 to 6 stay as they are.
    return clockWeekday % 7;
}

// Only the value 1 counts as a set flag, as in CompileWeek's own tests.
bool AnyDay(const std::uint8_t (&weekdays)[WEEKDAY_COUNT]) {
    for (const std::uint8_t flag : weekdays) {
        if (flag == 1) {
            return true;
        }
    }
    return false;
}

// Going through sys_days carries over month and year ends: 2027-02-28 plus 1 day is 2027-03-01.
Date AddDays(Date date, int days) {
    return Date(std::chrono::sys_days(date) + std::chrono::days(days));
}

}  // namespace

CompiledWeek CompileWeek(const ProgramTable& schedule, const Calendar& calendar, Date from) {
    CompiledWeek week;
    week.table = schedule;
    for (unsigned d = 0; d < COMPILED_DAYS; ++d) {
        CompiledDay day;
        day.date = AddDays(from, static_cast<int>(d));
        day.weekday = ClockWeekday(day.date);
        // The returned week keeps this pointer, not a copy, so the item must outlive the week.
        day.item = ItemOn(calendar, day.date);
        week.days.push_back(day);
    }
    std::array<EditorEntries, PROGRAM_COUNT> programs;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        LoadProgram(schedule, p, programs[p]);
    }
    for (const CompiledDay& day : week.days) {
        if (day.item == nullptr || day.item->rule != DayRule::PlayAs) {
            continue;
        }
        bool any = false;
        for (const EditorEntries& entries : programs) {
            for (const EditorEntry& e : entries) {
                any = any || (e.inUse != 0 && e.weekdays[FlagIndex(day.item->playAs)] == 1);
            }
        }
        if (!any) {
            week.warnings.push_back(DateText(day.date) + " '" + day.item->name + "' plays as " +
                                    WeekdayWord(day.item->playAs) +
                                    ", which has no entries: nothing plays that day");
        }
    }
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        const EditorEntries& entries = programs[p];
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            const EditorEntry& original = entries[i];
            if (original.inUse == 0) {
                continue;
            }
            std::uint8_t weekdays[WEEKDAY_COUNT];
            for (unsigned k = 0; k < WEEKDAY_COUNT; ++k) {
                weekdays[k] = original.weekdays[k] == 1 ? 1 : 0;
            }
            // Seven dates in a row hold each weekday once, so no flag is rewritten twice; a date
            // without an item leaves its flag alone.
            for (CompiledDay& day : week.days) {
                if (day.item == nullptr) {
                    continue;
                }
                const unsigned flag = FlagIndex(day.weekday);
                const bool before = original.weekdays[flag] == 1;
                // A play-as day takes its entries from the schedule as it stands, not from what
                // another date of the same week made of them.
                const bool after = day.item->rule == DayRule::PlayAs &&
                                   original.weekdays[FlagIndex(day.item->playAs)] == 1;
                // A rule other than PlayAs clears the flag. A Wednesday that plays as Sunday
                // copies flag 0 into flag 3.
                weekdays[flag] = after ? 1 : 0;
                if (before && !after) {
                    day.removed.push_back({p, i});
                } else if (!before && after) {
                    day.added.push_back({p, i});
                }
            }
            StoreWeekdays(week.table, p, i, weekdays);
            // An entry that had no weekday to begin with stays in use; only one that the calendar
            // emptied is taken out.
            if (!AnyDay(weekdays) && AnyDay(original.weekdays)) {
                TakeOutOfUse(week.table, p, i);
                week.outOfUse.push_back({p, i});
            }
        }
    }
    return week;
}

long LocalUtcOffsetAtNoon(Date date) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 2027-03-28 becomes 127, 2, 28.
    local.tm_year = static_cast<int>(date.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    local.tm_hour = 12;
    // A negative value makes mktime work out for itself whether daylight saving holds at that
    // noon.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    std::tm check{};
    localtime_r(&t, &check);
    return check.tm_gmtoff;
}

std::vector<Date> OffsetChanges(Date from, unsigned days, const UtcOffsetAt& offsetAt) {
    std::vector<Date> changes;
    // A change during the night before `from` also leaves the clock wrong for the days ahead.
    long previous = offsetAt(AddDays(from, -1));
    for (unsigned d = 0; d < days; ++d) {
        const Date date = AddDays(from, static_cast<int>(d));
        const long offset = offsetAt(date);
        if (offset != previous) {
            changes.push_back(date);
        }
        // Comparing with the day before lists a change once, on its first day: after 3600, the
        // offsets 3600, 7200, 7200 give the second day alone.
        previous = offset;
    }
    return changes;
}

}  // namespace tarvex::calendar
