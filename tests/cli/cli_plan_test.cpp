// tarvex-cli plan as the real binary on files written here: the file it writes is the week the
// calendar rule compiles from the same schedule and calendar, --explain says each date, a bad
// calendar is refused naming its line or event with nothing written, and a bad command line
// exits 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "calendar/calendar_toml.h"
#include "calendar/week_compile.h"
#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "support/table_entries.h"
#include "support/temp_dir.h"
#include "support/test_name.h"

namespace tarvex {
namespace {

using test::RunProgram;
using test::RunResult;

const std::string CLI = TARVEX_CLI_PATH;

class PlanFiles : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder or its week.tvx.
        ASSERT_TRUE(m_dir.Ok());
        InitProgramTable(m_schedule);
        // 001 Monday to Friday 08:00, 002 Wednesday only 10:00.
        Put(0, {1, 2, 3, 4, 5}, 8);
        // This entry has no day but Wednesday, so silencing that one date leaves it with no
        // weekday at all.
        Put(1, {3}, 10);
        ASSERT_EQ(WriteScheduleFile(File("week.tvx"), m_schedule), FileStatus::Ok);
    }

    // `i` counts from 0 while the command's listing counts from 1, so program 0, entry 1 is
    // printed as 1:002. Days run from 1 for Monday. Only m_schedule changes: a Put after SetUp
    // would not reach week.tvx.
    void Put(unsigned i, std::initializer_list<int> days, std::uint8_t hour) {
        Store(m_schedule, 0, i, Mp3Entry(hour, days));
    }

    std::string File(const std::string& name) const { return m_dir.File(name); }
    void Write(const std::string& name, const std::string& text) const {
        unittest::WriteText(File(name), text);
    }

    unittest::TempDir m_dir;
    ProgramTable m_schedule{};
};

// Both dates lie in the week from Monday 2027-05-03: the 5th is its Wednesday, the 8th its
// Saturday. The bad --from case uses this text too, so that the date option is the only thing
// wrong there.
constexpr const char* CALENDAR = R"([[day]]
name = "Holiday"
date = 2027-05-05
what = "silent"
[[day]]
name = "Make-up"
date = 2027-05-08
what = "play-as monday"
)";

TEST_F(PlanFiles, WritesTheCompiledWeekAndExplainsEachDate) {
    Write("school.toml", CALENDAR);
    const RunResult r =
        RunProgram(CLI, {"plan", File("week.tvx"), "--calendar", File("school.toml"), "--from",
                         "2027-05-03", "-o", File("out.tvx"), "--explain"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const calendar::CalendarRead read = calendar::ReadCalendarToml(CALENDAR);
    // Fatal, because the calendar is dereferenced just below.
    ASSERT_TRUE(read.calendar);
    const calendar::CompiledWeek week = calendar::CompileWeek(
        m_schedule, *read.calendar,
        calendar::Date{std::chrono::year(2027), std::chrono::month(5), std::chrono::day(3)});
    // The length is given because the table is binary and may hold zero bytes, which would end a
    // plain C string early.
    EXPECT_EQ(unittest::ReadText(File("out.tvx")),
              std::string(reinterpret_cast<const char*>(week.table.bytes), TABLE_SIZE));
    // The silent Wednesday takes off both entries. 001 still has its other days, but 002 has none
    // left and goes out of use. Saturday played as Monday gains 001, which rings on Mondays, and
    // not 002. The whole output is compared, so wording and order count too.
    EXPECT_EQ(r.out,
              "2027-05-03 monday: as the schedule stands\n"
              "2027-05-04 tuesday: as the schedule stands\n"
              "2027-05-05 wednesday: 'Holiday' silent; taken off this day: 1:001 1:002; put on "
              "this day: none\n"
              "2027-05-06 thursday: as the schedule stands\n"
              "2027-05-07 friday: as the schedule stands\n"
              "2027-05-08 saturday: 'Make-up' plays as monday; taken off this day: none; put on "
              "this day: 1:001\n"
              "2027-05-09 sunday: as the schedule stands\n"
              "left with no weekday, taken out of use: 1:002\n");
}

TEST_F(PlanFiles, AnIcsCalendarIsReadByItsName) {
    // One all-day event on the Wednesday and one timed event on the Thursday. Lines end in CR LF,
    // as iCalendar requires.
    Write("school.ics",
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VEVENT\r\nUID:1@x\r\n"
          "DTSTAMP:20260101T000000Z\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20270505\r\n"
          "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:2@x\r\nDTSTAMP:20260101T000000Z\r\n"
          "SUMMARY:Concert\r\nDTSTART:20270506T190000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const RunResult r = RunProgram(CLI, {"plan", File("week.tvx"), "--calendar", File("school.ics"),
                                         "--from", "2027-05-03", "-o", File("out.tvx")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A timed event is no error: the exit code stays 0 and the event is named on standard error.
    EXPECT_NE(r.err.find("warning: " + File("school.ics") +
                         ": passed over the timed event 'Concert' on 2027-05-06"),
              std::string::npos)
        << r.err;
    ProgramTable out;
    ASSERT_EQ(ReadScheduleFile(File("out.tvx"), out), FileStatus::Ok);
    EditorEntries entries;
    LoadProgram(out, 0, entries);
    EXPECT_EQ(entries[0].weekdays[3], 0);  // Wednesday silent
    // Thursday still rings, so the timed concert silenced nothing.
    EXPECT_EQ(entries[0].weekdays[4], 1);
}

struct Refused {
    // Also becomes the test's name through TestName, so it must differ from case to case.
    const char* what;
    const char* calendar;  // written as school.toml; nullptr for none
    std::vector<std::string> extra;
    int exitCode;
    const char* says;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one PlanFiles already has.
class PlanRefusal : public PlanFiles, public testing::WithParamInterface<Refused> {};

TEST_P(PlanRefusal, WritesNothing) {
    // Without a calendar text the command line still names school.toml, which then does not exist.
    if (GetParam().calendar != nullptr) {
        Write("school.toml", GetParam().calendar);
    }
    std::vector<std::string> args = {"plan", File("week.tvx"), "--calendar", File("school.toml"),
                                     "-o",   File("out.tvx")};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    const RunResult r = RunProgram(CLI, args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    // The folder is new for each test, so an out.tvx found here could only come from this run.
    EXPECT_FALSE(std::filesystem::exists(File("out.tvx")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRefusal,
    testing::Values(
        Refused{"two items on one date",
                "[[day]]\nname = \"A\"\nfrom = 2027-05-01\nto = 2027-05-09\nwhat = \"silent\"\n"
                "[[day]]\nname = \"B\"\ndate = 2027-05-05\nwhat = \"silent\"\n",
                {},
                3,
                "line 6: 'B' falls on 2027-05-05, a date line 1 (A) already holds"},
        Refused{"a date outside the unit's years",
                "[[day]]\nname = \"Old\"\ndate = 1999-01-01\nwhat = \"silent\"\n",
                {},
                3,
                "outside the years 2000 to 2255"},
        Refused{"no calendar file", nullptr, {}, 3, "No such file or directory"},
        Refused{"a bad --from",
                CALENDAR,
                {"--from", "2027-13-01"},
                2,
                "--from takes a date YYYY-MM-DD"},
        Refused{"a bad key",
                "[[day]]\nname = \"A\"\ndate = 2027-05-05\nwhat = \"silent\"\nhour = 8\n",
                {},
                3,
                "line 5: unknown key 'hour'"}),
    [](const testing::TestParamInfo<Refused>& info) { return TestName(info.param.what); });

TEST_F(PlanFiles, TheCommandLineNeedsItsParts) {
    // Each command line lacks one part: the calendar, the output, then the schedule. c.toml is
    // never written, yet the exit is 2 and not the 3 of a missing calendar file, so the missing
    // part is what gets reported.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plan", File("week.tvx"), "-o", File("out.tvx")},
          std::vector<std::string>{"plan", File("week.tvx"), "--calendar", File("c.toml")},
          std::vector<std::string>{"plan", "--calendar", File("c.toml"), "-o", File("out.tvx")}}) {
        const RunResult r = RunProgram(CLI, args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("plan needs"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tarvex
