// The calendar's own file: what it holds, and every refusal with the line it names.
#include <gtest/gtest.h>

#include "calendar/calendar_toml.h"
#include "dates.h"
#include "support/test_name.h"

using namespace tarvex::calendar;

namespace {

// The day items come back in file order. A single `date` fills both ends of an item, while `from`
// and `to` give an inclusive range.
TEST(CalendarFile, ReadsSingleDaysRangesAndPlayAs) {
    const CalendarRead read = ReadCalendarToml(R"(
[[day]]
name = "New Year's Day"
date = 2027-01-01
what = "silent"

[[day]]
name = "Spring break"
from = "2027-04-05"
to = 2027-04-16
what = "silent"

[[day]]
name = "Make-up day"
date = 2027-05-08
what = "play-as Monday"
)");
    // The streamed text is evaluated only when the assertion fails, so the error is dereferenced
    // only when there is one.
    ASSERT_FALSE(read.error) << CalendarErrorText(*read.error);
    ASSERT_TRUE(read.calendar);
    const std::vector<CalendarItem>& items = read.calendar->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "New Year's Day");
    EXPECT_EQ(items[0].first, D(2027, 1, 1));
    EXPECT_EQ(items[0].last, D(2027, 1, 1));
    EXPECT_EQ(items[0].rule, DayRule::Silent);
    // `from` is a quoted string here and `to` a bare TOML date, so this item covers both
    // spellings.
    EXPECT_EQ(items[1].first, D(2027, 4, 5));
    EXPECT_EQ(items[1].last, D(2027, 4, 16));
    EXPECT_EQ(items[2].rule, DayRule::PlayAs);
    // Weekdays count from 1 for Monday, so the word Monday in 'play-as Monday' is held as 1.
    EXPECT_EQ(items[2].playAs, 1u);
    EXPECT_EQ(items[1].origin, "line 7");  // its [[day]] header

    // The pointers are compared, so ItemOn must return the item inside this very calendar. 10
    // April lies within 5 to 16 April, and 17 April is the first date past the inclusive end.
    EXPECT_EQ(ItemOn(*read.calendar, D(2027, 4, 10)), &items[1]);
    EXPECT_EQ(ItemOn(*read.calendar, D(2027, 4, 17)), nullptr);
}

struct Refusal {
    const char* what;
    const char* text;
    CalendarError::Kind kind;
    const char* message;  // the whole refusal as the tool shows it; the reader's own when null
};

// The fixture holds no state; it only hands one Refusal to each run of the test below.
class CalendarFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CalendarFileRefusal, NamesTheLineAndWhatIsWrong) {
    const CalendarRead read = ReadCalendarToml(GetParam().text);
    // This has to be an ASSERT: the lines after it dereference the error, which would be undefined
    // behaviour if the text had been accepted.
    ASSERT_TRUE(read.error) << GetParam().what;
    EXPECT_FALSE(read.calendar);
    EXPECT_EQ(read.error->kind, GetParam().kind);
    // Only the syntax case has a null message, since its wording belongs to the reader. For that
    // case just the kind is compared.
    if (GetParam().message != nullptr) {
        EXPECT_EQ(CalendarErrorText(*read.error), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarFileRefusal,
    testing::Values(
        Refusal{"not TOML", "[[day]\nname = 1", CalendarError::Kind::Syntax, nullptr},
        Refusal{"no name", "[[day]]\ndate = 2027-01-01\nwhat = \"silent\"\n",
                CalendarError::Kind::MissingKey, "line 1: 'name' is missing"},
        Refusal{"no date", "[[day]]\nname = \"x\"\nwhat = \"silent\"\n",
                CalendarError::Kind::MissingKey, "line 1: 'date' is missing"},
        Refusal{"a date that is none",
                "[[day]]\nname = \"x\"\ndate = \"2027-02-30\"\nwhat = \"silent\"\n",
                CalendarError::Kind::BadValue, "line 3: 'date' cannot be '2027-02-30'"},
        Refusal{"an unknown key",
                "[[day]]\nname = \"x\"\ndate = 2027-01-01\nwhat = \"silent\"\nwhen = 1\n",
                CalendarError::Kind::UnknownKey, "line 5: unknown key 'when'"},
        Refusal{"an unknown table", "[days]\n", CalendarError::Kind::UnknownKey,
                "line 1: unknown key 'days'"},
        Refusal{"an unknown rule", "[[day]]\nname = \"x\"\ndate = 2027-01-01\nwhat = \"quiet\"\n",
                CalendarError::Kind::BadValue, "line 4: 'what' cannot be 'quiet'"},
        Refusal{"play-as no weekday",
                "[[day]]\nname = \"x\"\ndate = 2027-01-01\nwhat = \"play-as someday\"\n",
                CalendarError::Kind::BadValue, "line 4: 'what' cannot be 'play-as someday'"},
        Refusal{"before the unit's years",
                "[[day]]\nname = \"Old\"\ndate = 1999-12-31\nwhat = \"silent\"\n",
                CalendarError::Kind::OutsideYears,
                "line 1: 'Old' falls on 1999-12-31, outside the years 2000 to 2255 the unit's "
                "clock can hold"},
        Refusal{"after the unit's years",
                "[[day]]\nname = \"Far\"\nfrom = 2255-12-30\nto = 2256-01-02\nwhat = \"silent\"\n",
                CalendarError::Kind::OutsideYears,
                "line 1: 'Far' falls on 2256-01-02, outside the years 2000 to 2255 the unit's "
                "clock can hold"},
        Refusal{"a range backwards",
                "[[day]]\nname = \"Back\"\nfrom = 2027-03-02\nto = 2027-03-01\nwhat = \"silent\"\n",
                CalendarError::Kind::EndBeforeStart,
                "line 1: 'Back' ends on 2027-03-01, before it starts on 2027-03-02"},
        Refusal{"two items on one date",
                "[[day]]\nname = \"Break\"\nfrom = 2027-04-05\nto = 2027-04-16\nwhat = \"silent\"\n"
                "[[day]]\nname = \"Make-up\"\ndate = 2027-04-10\nwhat = \"play-as monday\"\n",
                CalendarError::Kind::Overlap,
                "line 6: 'Make-up' falls on 2027-04-10, a date line 1 (Break) already holds: "
                "give each date one item"}),
    [](const testing::TestParamInfo<Refusal>& info) { return TestName(info.param.what); });

TEST(CalendarFile, ASyntaxErrorNamesItsLine) {
    const CalendarRead read =
        ReadCalendarToml("[[day]]\nname = \"x\"\ndate = 2027-01-01\nwhat = \n");
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->origin, "line 4");
}

// Weekday numbers run from 1 for Monday to 7 for Sunday, leaving 0 free to mean that the word is
// no weekday. The three-letter 'Sat' is accepted and the two-letter 'mo' is not.
TEST(CalendarFile, WeekdayWordsInAnyCase) {
    EXPECT_EQ(ParseWeekdayWord("monday"), 1u);
    EXPECT_EQ(ParseWeekdayWord("SUNDAY"), 7u);
    EXPECT_EQ(ParseWeekdayWord("Sat"), 6u);
    EXPECT_EQ(ParseWeekdayWord("mo"), 0u);
    EXPECT_EQ(WeekdayWord(3), "wednesday");
    EXPECT_EQ(ClockWeekday(D(2027, 5, 8)), 6u);  // a Saturday
    // A Sunday must give 7, not the 0 that C-style weekday numbering uses, to agree with
    // ParseWeekdayWord.
    EXPECT_EQ(ClockWeekday(D(2026, 12, 27)), 7u);
}

}  // namespace
