// A calendar file read whole, as tarvex-cli plan and the week view read it: the form chosen by the
// name, the refusals without the path, and the warnings of a file that was read.
#include <gtest/gtest.h>


#include "calendar/calendar_file.h"
#include "support/unit_process.h"

using namespace tarvex::calendar;

namespace {

const char* const TOML = "[[day]]\nname = \"Labour Day\"\ndate = 2027-05-05\nwhat = \"silent\"\n";
const char* const ICS =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//School office//EN\r\n"
    "BEGIN:VEVENT\r\nUID:1@school\r\nDTSTAMP:20260901T000000Z\r\nSUMMARY:Labour Day\r\n"
    "DTSTART;VALUE=DATE:20270505\r\nDTEND;VALUE=DATE:20270506\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:2@school\r\nDTSTAMP:20260901T000000Z\r\nSUMMARY:Staff meeting\r\n"
    "DTSTART:20270506T150000\r\nDTEND:20270506T160000\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST(CalendarFileRead, TheNameChoosesTheForm) {
    unittest::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // The same holiday from either form; an .ICS in capitals is iCalendar too, and iCalendar
    // text under another name is read as TOML, which refuses it.
    for (const char* name : {"school.toml", "school.ics", "SCHOOL.ICS"}) {
        const bool ics = std::string(name).find("ics") != std::string::npos ||
                         std::string(name).find("ICS") != std::string::npos;
        const CalendarFileRead read = ReadCalendarFile(dir.Write(name, ics ? ICS : TOML));
        ASSERT_TRUE(read.calendar) << name << ": " << read.error;
        EXPECT_TRUE(read.error.empty());
        ASSERT_EQ(read.calendar->items.size(), 1u) << name;
        EXPECT_EQ(read.calendar->items[0].name, "Labour Day");
        EXPECT_EQ(DateText(read.calendar->items[0].first), "2027-05-05");
        // The timed meeting is passed over with a warning naming it.
        ASSERT_EQ(read.warnings.size(), ics ? 1u : 0u) << name;
        if (ics) {
            EXPECT_NE(read.warnings[0].find("Staff meeting"), std::string::npos)
                << read.warnings[0];
        }
    }
    const CalendarFileRead wrong = ReadCalendarFile(dir.Write("school.txt", ICS));
    EXPECT_FALSE(wrong.calendar);
    EXPECT_NE(wrong.error.find("line 1"), std::string::npos) << wrong.error;
}

TEST(CalendarFileRead, RefusalsSayWhyWithoutThePath) {
    unittest::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const CalendarFileRead missing = ReadCalendarFile(dir.File("none.toml"));
    EXPECT_FALSE(missing.calendar);
    EXPECT_EQ(missing.error, "No such file or directory");

    const CalendarFileRead large =
        ReadCalendarFile(dir.Write("large.toml", std::string(CALENDAR_FILE_LIMIT + 1, '#')));
    EXPECT_FALSE(large.calendar);
    EXPECT_EQ(large.error, "larger than 4 MiB, not a calendar");
    // Exactly the limit is still read (a comment only: an empty calendar).
    const CalendarFileRead limit =
        ReadCalendarFile(dir.Write("limit.toml", std::string(CALENDAR_FILE_LIMIT, '#')));
    ASSERT_TRUE(limit.calendar) << limit.error;
    EXPECT_TRUE(limit.calendar->items.empty());

    const CalendarFileRead bad = ReadCalendarFile(
        dir.Write("bad.toml", "[[day]]\nname = \"x\"\ndate = 2300-01-01\nwhat = \"silent\"\n"));
    EXPECT_FALSE(bad.calendar);
    EXPECT_NE(bad.error.find("line 1"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("2300-01-01"), std::string::npos) << bad.error;
    EXPECT_EQ(bad.error.find(dir.Path()), std::string::npos) << bad.error;
}

}  // namespace
