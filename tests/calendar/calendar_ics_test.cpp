// Calendars from iCalendar files: all-day events of one or several days, recurring events with
// their exceptions, an event that plays as another weekday, timed events passed over, and files
// that cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar_ics.h"
#include "dates.h"
#include "support/test_name.h"

using namespace tarvex::calendar;

namespace {

// The events are pasted in with nothing added between them, so each must already end in CRLF, or
// END:VCALENDAR would run on from its last line.
std::string Ics(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//School office//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

// The UID is a hash of the lines, so events with different content get different UIDs without the
// caller naming them, and two events with the same lines would share one. The hash value differs
// between standard libraries, so no expectation should rest on it. The lines must end in CRLF here
// too.
std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:" + std::to_string(std::hash<std::string>{}(lines)) +
           "@school\r\nDTSTAMP:20260901T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

TEST(CalendarIcs, AllDayEventsOfOneAndSeveralDays) {
    // The summaries are split across adjacent literals, which the compiler joins: the first event
    // is 'Founders' Day'. The third event has no DTEND.
    const CalendarRead read = ReadCalendarIcs(
        Ics(Event("SUMMARY:Founders' "
                  "Day\r\nDTSTART;VALUE=DATE:20261016\r\nDTEND;VALUE=DATE:20261017\r\n") +
            Event("SUMMARY:Autumn "
                  "break\r\nDTSTART;VALUE=DATE:20261026\r\nDTEND;VALUE=DATE:20261031\r\n") +
            Event("SUMMARY:Staff day\r\nDTSTART;VALUE=DATE:20261109\r\n")));
    ASSERT_FALSE(read.error) << CalendarErrorText(*read.error);
    const auto& items = read.calendar->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, D(2026, 10, 16));
    // DTEND is 17 October and exclusive, so the event's only day is the 16th.
    EXPECT_EQ(items[0].last, D(2026, 10, 16));
    EXPECT_EQ(items[0].rule, DayRule::Silent);
    // DTEND is the day after the last.
    EXPECT_EQ(items[1].first, D(2026, 10, 26));
    EXPECT_EQ(items[1].last, D(2026, 10, 30));
    // Items from iCalendar take their origin from the event's summary, where items from TOML name
    // a line.
    EXPECT_EQ(items[1].origin, "event 'Autumn break'");
    // Without a DTEND an all-day event lasts one day, so its last date is its start.
    EXPECT_EQ(items[2].last, D(2026, 11, 9));
    EXPECT_TRUE(read.warnings.empty());
}

// COUNT=4 yields 1 May of 2027, 2028, 2029 and 2030, and EXDATE then removes 2028. The excluded
// date still uses up one of the four, so three items remain and the series ends in 2030, not 2031.
TEST(CalendarIcs, RecurringEventsExpandLessTheirExceptions) {
    const CalendarRead read = ReadCalendarIcs(
        Ics(Event("SUMMARY:May Day\r\nDTSTART;VALUE=DATE:20270501\r\nDTEND;VALUE=DATE:20270502\r\n"
                  "RRULE:FREQ=YEARLY;COUNT=4\r\nEXDATE;VALUE=DATE:20280501\r\n")));
    ASSERT_FALSE(read.error) << CalendarErrorText(*read.error);
    const auto& items = read.calendar->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, D(2027, 5, 1));
    EXPECT_EQ(items[1].first, D(2029, 5, 1));
    EXPECT_EQ(items[2].first, D(2030, 5, 1));
}

TEST(CalendarIcs, AnEndlessRuleStopsAtTheUnitsLastYear) {
    const CalendarRead read = ReadCalendarIcs(
        Ics(Event("SUMMARY:New Year\r\nDTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=YEARLY\r\n")));
    ASSERT_FALSE(read.error) << CalendarErrorText(*read.error);
    // Both the first and the last year count: 2255 - 2027 + 1 is 229 items, one for each year.
    EXPECT_EQ(read.calendar->items.size(), 2255u - 2027u + 1u);
    EXPECT_EQ(read.calendar->items.back().first, D(2255, 1, 1));
}

// The rule comes from the X-TARVEX-PLAY-AS property, not from the words of the summary. An all-day
// event without that property is silent, as the first test shows.
TEST(CalendarIcs, AnEventCanPlayAsAnotherWeekday) {
    const CalendarRead read = ReadCalendarIcs(Ics(Event(
        "SUMMARY:Make-up Saturday\r\nDTSTART;VALUE=DATE:20270508\r\nX-TARVEX-PLAY-AS:Monday\r\n")));
    ASSERT_FALSE(read.error) << CalendarErrorText(*read.error);
    ASSERT_EQ(read.calendar->items.size(), 1u);
    EXPECT_EQ(read.calendar->items[0].rule, DayRule::PlayAs);
    EXPECT_EQ(read.calendar->items[0].playAs, 1u);
}

// A DTSTART with a time of day does not make the file fail. The event leaves a warning and no
// item, and the all-day event after it is still read.
TEST(CalendarIcs, TimedEventsArePassedOverByName) {
    const CalendarRead read = ReadCalendarIcs(Ics(
        Event("SUMMARY:Parents' evening\r\nDTSTART:20261112T180000\r\nDTEND:20261112T200000\r\n") +
        Event("SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20261113\r\n")));
    ASSERT_FALSE(read.error) << CalendarErrorText(*read.error);
    EXPECT_EQ(read.calendar->items.size(), 1u);
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0],
              "passed over the timed event 'Parents' evening' on 2026-11-12: only all-day events "
              "mark days");
}

// The text is a std::string because most cases build it with Ics and Event; a plain pointer would
// dangle once that temporary is gone. Only the kind and origin are compared, so the wording of a
// message can change without touching these cases.
struct IcsRefusal {
    const char* what;
    std::string text;
    CalendarError::Kind kind;
    const char* origin;
};

class CalendarIcsRefusal : public testing::TestWithParam<IcsRefusal> {};

TEST_P(CalendarIcsRefusal, IsRefusedWithItsEvent) {
    const CalendarRead read = ReadCalendarIcs(GetParam().text);
    // The error is dereferenced below, so a text that was wrongly accepted must end the test here.
    ASSERT_TRUE(read.error) << GetParam().what;
    EXPECT_FALSE(read.calendar);
    EXPECT_EQ(read.error->kind, GetParam().kind) << CalendarErrorText(*read.error);
    EXPECT_EQ(read.error->origin, GetParam().origin) << CalendarErrorText(*read.error);
}

// Text with no iCalendar in it counts as having no events, not as a syntax error, and its origin
// is empty because there is no event to name. The other cases name the event at fault, and for an
// overlap that is the later one, 'Two'. An endless daily rule is refused, while the endless yearly
// rule above is cut off at 2255.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarIcsRefusal,
    testing::Values(
        IcsRefusal{"not iCalendar", "this is not a calendar\n", CalendarError::Kind::NoEvents, ""},
        IcsRefusal{"a broken date", Ics(Event("SUMMARY:Broken\r\nDTSTART;VALUE=DATE:2026XX13\r\n")),
                   CalendarError::Kind::Syntax, "event 'Broken'"},
        IcsRefusal{"no start", Ics(Event("SUMMARY:Startless\r\n")), CalendarError::Kind::MissingKey,
                   "event 'Startless'"},
        IcsRefusal{
            "an unknown weekday",
            Ics(Event("SUMMARY:Odd\r\nDTSTART;VALUE=DATE:20270508\r\nX-TARVEX-PLAY-AS:Funday\r\n")),
            CalendarError::Kind::BadValue, "event 'Odd'"},
        IcsRefusal{
            "a daily rule without end",
            Ics(Event("SUMMARY:Every day\r\nDTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=DAILY\r\n")),
            CalendarError::Kind::BadValue, "event 'Every day'"},
        IcsRefusal{"two events on one date",
                   Ics(Event("SUMMARY:One\r\nDTSTART;VALUE=DATE:20270101\r\n") +
                       Event("SUMMARY:Two\r\nDTSTART;VALUE=DATE:20270101\r\n")),
                   CalendarError::Kind::Overlap, "event 'Two'"},
        IcsRefusal{"outside the unit's years",
                   Ics(Event("SUMMARY:Long ago\r\nDTSTART;VALUE=DATE:19991231\r\n")),
                   CalendarError::Kind::OutsideYears, "event 'Long ago'"}),
    [](const testing::TestParamInfo<IcsRefusal>& info) { return TestName(info.param.what); });

}  // namespace
