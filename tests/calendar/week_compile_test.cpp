// Compiling a week: only weekday bits change, each date's entries are what the calendar says, an
// entry left with no weekday is taken out of use, and the warnings.
#include <gtest/gtest.h>

#include <cstring>

#include "calendar/week_compile.h"
#include "dates.h"
#include "support/table_entries.h"

using namespace tarvex;
using namespace tarvex::calendar;

namespace {

// Page flag indexes: Sunday 0, Monday 1 .. Saturday 6.
enum { SUN, MON, TUE, WED, THU, FRI, SAT };

void Put(ProgramTable& table, unsigned p, unsigned i, std::initializer_list<int> days,
         std::uint8_t hour = 8) {
    Store(table, p, i, Mp3Entry(hour, days, static_cast<std::uint16_t>(i + 1)));
}

EditorEntry Read(const ProgramTable& table, unsigned p, unsigned i) {
    EditorEntries entries;
    LoadProgram(table, p, entries);
    return entries[i];
}

CalendarItem Item(const char* name, Date first, Date last, DayRule rule, unsigned playAs = 0) {
    return {name, first, last, rule, playAs, name};
}

// The week from Monday 2027-05-03 to Sunday 2027-05-09.
const Date MONDAY = D(2027, 5, 3);

TEST(WeekCompile, OnlyWeekdayBitsChangeAndEveryEntryKeepsItsNumber) {
    ProgramTable schedule;
    InitProgramTable(schedule);
    Put(schedule, 0, 0, {MON, TUE, WED, THU, FRI});
    Put(schedule, 0, 1, {WED});
    Put(schedule, 2, 5, {MON, SAT}, 9);
    // A byte no field of the page holds: the weekday byte's unused low bit, kept as it is.
    schedule.Entry(0, 0)[entry_byte::WEEKDAYS] |= 0x01;

    Calendar calendar;
    calendar.items = {Item("Holiday", D(2027, 5, 5), D(2027, 5, 5), DayRule::Silent),
                      Item("Make-up", D(2027, 5, 8), D(2027, 5, 8), DayRule::PlayAs, 1)};
    const CompiledWeek week = CompileWeek(schedule, calendar, MONDAY);

    // Wednesday silent: 001 loses Wednesday, 002 had only Wednesday and goes out of use;
    // Saturday plays Monday's entries: 001 gains it, 003 of program 3 keeps it (it has Monday).
    const EditorEntry first = Read(week.table, 0, 0);
    EXPECT_EQ(first.weekdays[WED], 0);
    EXPECT_EQ(first.weekdays[SAT], 1);
    EXPECT_EQ(first.weekdays[MON], 1);
    EXPECT_EQ(first.weekdays[FRI], 1);
    EXPECT_FALSE(IsPresent(reinterpret_cast<const DeviceEntry&>(*week.table.Entry(0, 1))));
    EXPECT_EQ(Read(week.table, 2, 5).weekdays[SAT], 1);
    ASSERT_EQ(week.outOfUse.size(), 1u);
    EXPECT_EQ(week.outOfUse[0], (EntryRef{0, 1}));

    // Nothing else differs, byte for byte: the weekday bytes of 001 and 002, the presence of 002.
    for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
        const std::size_t entry = k / ENTRY_SIZE;
        const std::size_t byte = k % ENTRY_SIZE;
        const bool weekdayOf001 = entry == 0 && byte == entry_byte::WEEKDAYS;
        const bool presenceOf002 =
            entry == 1 && (byte == entry_byte::PRESENCE || byte == entry_byte::WEEKDAYS);
        if (!weekdayOf001 && !presenceOf002) {
            EXPECT_EQ(week.table.bytes[k], schedule.bytes[k]) << "byte " << k;
        }
    }
    EXPECT_EQ(week.table.Entry(0, 0)[entry_byte::WEEKDAYS] & 0x01, 0x01);

    ASSERT_EQ(week.days.size(), 7u);
    EXPECT_EQ(week.days[2].date, D(2027, 5, 5));
    EXPECT_EQ(week.days[2].removed, (std::vector<EntryRef>{{0, 0}, {0, 1}}));
    EXPECT_EQ(week.days[5].added, (std::vector<EntryRef>{{0, 0}}));
    EXPECT_EQ(week.days[0].item, nullptr);
    EXPECT_TRUE(week.warnings.empty());
}

TEST(WeekCompile, PlayAsTakesTheScheduleAsItStandsNotAnotherDatesChange) {
    ProgramTable schedule;
    InitProgramTable(schedule);
    Put(schedule, 0, 0, {MON});
    Calendar calendar;
    // Monday itself is silent, and Saturday still plays what Monday holds in the schedule.
    calendar.items = {Item("Closed", MONDAY, MONDAY, DayRule::Silent),
                      Item("Make-up", D(2027, 5, 8), D(2027, 5, 8), DayRule::PlayAs, 1)};
    const CompiledWeek week = CompileWeek(schedule, calendar, MONDAY);
    const EditorEntry e = Read(week.table, 0, 0);
    EXPECT_EQ(e.weekdays[MON], 0);
    EXPECT_EQ(e.weekdays[SAT], 1);
}

TEST(WeekCompile, PlayAsOntoAnEmptyWeekdayLeavesTheDayEmptyWithAWarning) {
    ProgramTable schedule;
    InitProgramTable(schedule);
    Put(schedule, 0, 0, {MON, SAT});
    Calendar calendar;
    calendar.items = {Item("Odd day", D(2027, 5, 8), D(2027, 5, 8), DayRule::PlayAs, 7)};
    const CompiledWeek week = CompileWeek(schedule, calendar, MONDAY);
    EXPECT_EQ(Read(week.table, 0, 0).weekdays[SAT], 0);
    ASSERT_EQ(week.warnings.size(), 1u);
    EXPECT_EQ(week.warnings[0],
              "2027-05-08 'Odd day' plays as sunday, which has no entries: nothing plays that day");
}

TEST(WeekCompile, NoCalendarItemsLeavesTheTableAsItIs) {
    ProgramTable schedule;
    InitProgramTable(schedule);
    Put(schedule, 1, 3, {SUN, TUE});
    const CompiledWeek week = CompileWeek(schedule, Calendar{}, MONDAY);
    EXPECT_EQ(std::memcmp(week.table.bytes, schedule.bytes, TABLE_SIZE), 0);
}

TEST(WeekCompile, OffsetChangesFindTheDatesTheHourMoves) {
    // Summer time from 2027-03-28 and back on 2027-10-31, as in central Europe.
    const UtcOffsetAt offset = [](Date date) {
        const auto day = std::chrono::sys_days(date);
        const bool summer = day >= std::chrono::sys_days(D(2027, 3, 28)) &&
                            day < std::chrono::sys_days(D(2027, 10, 31));
        return summer ? 7200L : 3600L;
    };
    EXPECT_EQ(OffsetChanges(D(2027, 3, 24), 7, offset), (std::vector<Date>{D(2027, 3, 28)}));
    EXPECT_EQ(OffsetChanges(D(2027, 3, 28), 7, offset), (std::vector<Date>{D(2027, 3, 28)}));
    EXPECT_TRUE(OffsetChanges(D(2027, 3, 29), 7, offset).empty());
    EXPECT_EQ(OffsetChanges(D(2027, 10, 25), 7, offset), (std::vector<Date>{D(2027, 10, 31)}));
}

}  // namespace
