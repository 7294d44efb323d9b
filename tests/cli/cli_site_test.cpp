// tarvex-cli site against simulated units over pseudo-terminals: a site file's units run side by
// side with their table and exit codes, a refused site file or schedule reaches no unit, status
// from the record ("needs download" once the schedule file changes), and the planned week
// downloaded only where it differs from what the unit last completed.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/week_compile.h"
#include "run_cli.h"
#include "schedule/entry_fields.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "site/record.h"
#include "support/temp_dir.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace tarvex::test;
using namespace unittest;

// A schedule whose entry 1 of program 1 plays every day at 08:00, the rest random bytes in no
// entry's way.
ProgramTable EveryDaySchedule(unsigned seed) {
    // The seed becomes the track number and changes nothing else. Two seeds thus give tables that
    // differ in one entry: enough to notice when units get each other's table, or to make a
    // schedule count as changed.
    ProgramTable table;
    InitProgramTable(table);
    EditorEntry e{};
    e.inUse = 1;
    e.hour = 8;
    for (std::uint8_t& day : e.weekdays) {
        day = 1;
    }
    e.type = TYPE_MP3;
    e.tracks[0] = static_cast<std::uint16_t>(seed);
    e.zones[0] = 1;
    DeviceEntry record{};
    PackEntry(e, record);
    StoreEntry(table, 0, 0, record);
    return table;
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The text needs eleven bytes, ten for a date such as 2024-05-01 and one for the terminator.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Each test gets its own directory, which holds the site file, the schedules, the tool's record
// and the tables the units received. Cli runs the tool with that state, Unit starts a simulated
// unit, and Entries and the .got files show afterwards what really happened.
class CliSiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        // The tool keeps its record below XDG_STATE_HOME. The redirection starts every test with
        // no history and keeps the user's own record out of it; Entries reads the same place,
        // state/tarvex.
        m_options.env = {{"XDG_STATE_HOME", m_dir.File("state")}};
        m_options.limit = std::chrono::seconds(60);
    }
    RunResult Cli(const std::vector<std::string>& args) { return RunProgram(CLI, args, m_options); }
    // Reads the record through the library class and not through the tool, so a test can check
    // what a command left behind independently of what it printed. Warnings are dropped.
    std::vector<RecordEntry> Entries() {
        std::vector<std::string> warnings;
        return CRecord(m_dir.File("state/tarvex")).Read(warnings);
    }
    // A unit that keeps answering for the whole test and saves every table it completes.
    UnitProcess& Unit(const std::string& name, std::vector<std::string> more = {}) {
        // The vector holds pointers, so the reference returned for one unit stays valid when a
        // later call makes the vector grow. The tests keep several of these references at once.
        m_units.push_back(std::make_unique<UnitProcess>());
        std::vector<std::string> args = {"--quiet", "--timeout", "60", "--save",
                                         m_dir.File(name + ".got")};
        // Extra options come after the common ones; "--silent" for the unit that is to fail is
        // passed this way.
        args.insert(args.end(), more.begin(), more.end());
        // The reference is returned even when the start failed, because a function with a return
        // value cannot use ASSERT_TRUE. The failure is recorded here with the unit's own error
        // text.
        EXPECT_TRUE(m_units.back()->Start(args)) << m_units.back()->Error();
        return *m_units.back();
    }
    std::string WriteSite(const std::string& text) {
        const std::string path = m_dir.File("site.toml");
        std::ofstream(path) << "name = \"North school\"\n" << text;
        return path;
    }
    static std::string UnitText(const std::string& name, const std::string& address,
                                const std::string& schedule, const std::string& more = "") {
        return "[[unit]]\nname = \"" + name + "\"\naddress = \"" + address + "\"\nschedule = \"" +
               schedule + "\"\n" + more;
    }

    // Members are destroyed in reverse order, so the UnitProcess objects go before the directory
    // whose files they were told to write. Keep m_dir declared ahead of m_units.
    TempDir m_dir;
    RunOptions m_options;
    std::vector<std::unique_ptr<UnitProcess>> m_units;
};

TEST_F(CliSiteTest, UnitsRunSideBySideWithTheirTableAndExitCode) {
    // Different seeds make the two files differ, so the byte comparisons below would notice tables
    // that were swapped between units running at the same time.
    const ProgramTable hallTable = EveryDaySchedule(1);
    const ProgramTable gymTable = EveryDaySchedule(2);
    ASSERT_EQ(WriteScheduleFile(m_dir.File("hall.tvx"), hallTable), FileStatus::Ok);
    ASSERT_EQ(WriteScheduleFile(m_dir.File("gym.tvx"), gymTable), FileStatus::Ok);
    UnitProcess& hall = Unit("hall");
    UnitProcess& gym = Unit("gym");
    UnitProcess& attic = Unit("attic", {"--silent"});
    // Four units for four situations: two that answer, one that stays silent and gives up after
    // its timeout of 2, and one whose port does not exist. The schedules are bare file names and
    // no working directory is set, so they have to be found beside the site file.
    const std::string site =
        WriteSite(UnitText("hall", hall.DevicePath(), "hall.tvx") +
                  UnitText("gym", gym.DevicePath(), "gym.tvx", "resend_ms = 3000\n") +
                  UnitText("attic", attic.DevicePath(), "hall.tvx", "timeout = 2\n") +
                  UnitText("cellar", m_dir.File("ttyUSB-gone"), "hall.tvx"));

    RunResult r = Cli({"site", "download", "--site", site, "--jobs", "2", "--quiet"});
    EXPECT_EQ(r.exitCode, 4) << r.err;  // a port that did not open outranks a failure
    // Rows come in the order of the site file, whichever unit finishes first, and that is why the
    // whole output can be compared. With two jobs for four units, some have to wait for their
    // turn.
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "UNIT\tADDRESS\tOUTCOME",
                                "hall\t" + hall.DevicePath() + "\tcompleted",
                                "gym\t" + gym.DevicePath() + "\tcompleted",
                                "attic\t" + attic.DevicePath() + "\tfailed",
                                "cellar\t" + m_dir.File("ttyUSB-gone") + "\tnot opened",
                            }))
        << r.out;
    EXPECT_NE(r.err.find("hall: 数据下载完成！"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tarvex-cli: 2 of 4 units completed"), std::string::npos) << r.err;
    // The unit's saved table must equal the schedule file byte for byte, so the word "completed"
    // is not taken on trust from the tool.
    EXPECT_EQ(ReadBytes(m_dir.File("hall.got")), ReadBytes(m_dir.File("hall.tvx")));
    EXPECT_EQ(ReadBytes(m_dir.File("gym.got")), ReadBytes(m_dir.File("gym.tvx")));

    // Every transfer carries its unit's name in the record.
    const std::vector<RecordEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);  // the port that did not open carried none
    // Units that run side by side may finish in any order, so the outcome is checked by name and
    // not by position in the record.
    for (const RecordEntry& e : entries) {
        EXPECT_TRUE(e.unit == "hall" || e.unit == "gym" || e.unit == "attic") << e.unit;
        EXPECT_EQ(e.outcome, e.unit == "attic" ? RecordOutcome::Failed : RecordOutcome::Completed);
    }

    // The named units only; all of them completing is exit 0.
    r = Cli({"site", "set-clock", "gym", "hall", "--site", site, "--quiet"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The command line names gym before hall, yet the table keeps the order of the site file. The
    // units that were not named do not appear.
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "UNIT\tADDRESS\tOUTCOME",
                                "hall\t" + hall.DevicePath() + "\tcompleted",
                                "gym\t" + gym.DevicePath() + "\tcompleted",
                            }))
        << r.out;
    // A unit the site does not have is a usage error before anything is sent.
    r = Cli({"site", "set-clock", "hall", "loft", "--site", site});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("has no unit \"loft\""), std::string::npos) << r.err;
    // Three entries from the download and two from the clock run. The refused command added none,
    // not even for hall, which the site does have.
    EXPECT_EQ(Entries().size(), 5u);
}

TEST_F(CliSiteTest, ARefusedSiteFileOrScheduleReachesNoUnit) {
    ASSERT_EQ(WriteScheduleFile(m_dir.File("hall.tvx"), EveryDaySchedule(1)), FileStatus::Ok);
    UnitProcess& hall = Unit("hall");
    // The refusals give the line in the file and the unit's number counted from 1. The first two
    // cases fail in the site file itself, the third in a schedule it names.
    struct Case {
        std::string text;
        std::string refusal;
    } cases[] = {
        {UnitText("hall", hall.DevicePath(), "hall.tvx") + UnitText("gym", "COM77", "hall.tvx"),
         "site.toml: line 8: unit[2].address: "},
        {UnitText("hall", hall.DevicePath(), "hall.tvx", "colour = \"red\"\n"),
         "site.toml: line 6: unit[1].colour: not a key of a site file here"},
        // The second unit's schedule is not there: the first unit gets nothing either.
        {UnitText("hall", hall.DevicePath(), "hall.tvx") + UnitText("gym", "COM7", "missing.tvx"),
         "unit gym: nothing was sent to any unit"},
    };
    for (const Case& c : cases) {
        const std::string site = WriteSite(c.text);
        const RunResult r = Cli({"site", "download", "--site", site, "--quiet"});
        // A refused site file or schedule is exit 3, apart from the 2 that a wrong command line
        // gives.
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        // Not even the heading of the outcome table may be printed, since no unit was started.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Checked once after the loop: hall was listed first with a valid address in every case, so a
    // transfer in any of them would have left a table or a record entry behind.
    EXPECT_TRUE(ReadBytes(m_dir.File("hall.got")).empty());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CliSiteTest, StatusSaysNeedsDownloadOnceTheScheduleChanges) {
    const std::string schedule = m_dir.File("hall.tvx");
    ASSERT_EQ(WriteScheduleFile(schedule, EveryDaySchedule(1)), FileStatus::Ok);
    UnitProcess& hall = Unit("hall");
    // Nothing in this test opens COM5. The gym row shows that status answers from the record and
    // the files, and that one unit's transfers do not touch another's row.
    const std::string site = WriteSite(UnitText("hall", hall.DevicePath(), "hall.tvx") +
                                       UnitText("gym", "COM5", "hall.tvx"));
    // Runs the tool anew on every call, so each answer comes from the files as they are at that
    // moment. It uses EXPECT_EQ because a lambda that returns a value cannot hold a fatal
    // assertion.
    const auto status = [&] {
        const RunResult r = Cli({"site", "status", "--site", site});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Lines(r.out);
    };
    std::vector<std::string> lines = status();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "UNIT\tADDRESS\tDOWNLOADED\tCLOCK SET\tSCHEDULE");
    // A unit with no recorded download counts as out of date, just like one whose schedule has
    // changed.
    EXPECT_EQ(lines[1], "hall\t" + hall.DevicePath() + "\tnever\tnever\tneeds download");
    EXPECT_EQ(lines[2], "gym\tCOM5\tnever\tnever\tneeds download");

    RunResult r = Cli({"site", "download", "hall", "--site", site, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Cli({"site", "set-clock", "hall", "--site", site, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<RecordEntry> entries = Entries();
    // The two commands ran one after the other, so entry 0 is the download and entry 1 the clock.
    // Their times are the texts expected in the two columns below.
    ASSERT_EQ(entries.size(), 2u);
    lines = status();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "hall\t" + hall.DevicePath() + "\t" + entries[0].time + "\t" +
                            entries[1].time + "\tup to date");
    EXPECT_EQ(lines[2], "gym\tCOM5\tnever\tnever\tneeds download");

    // The schedule file changes: the unit no longer holds it.
    ASSERT_EQ(WriteScheduleFile(schedule, EveryDaySchedule(9)), FileStatus::Ok);
    lines = status();
    ASSERT_EQ(lines.size(), 3u);
    // Both times stay as they were and only the last column changes: editing the schedule does not
    // alter the history.
    EXPECT_EQ(lines[1], "hall\t" + hall.DevicePath() + "\t" + entries[0].time + "\t" +
                            entries[1].time + "\tneeds download");
}

TEST_F(CliSiteTest, PlannedDownloadsTheCompiledWeekOnlyWhereItDiffers) {
    const ProgramTable schedule = EveryDaySchedule(1);
    ASSERT_EQ(WriteScheduleFile(m_dir.File("hall.tvx"), schedule), FileStatus::Ok);
    // The date is written without quotes, as a TOML date and not a string. "silent" for today
    // makes the planned week differ from the plain schedule, which plays on every day.
    std::ofstream(m_dir.File("school.toml"))
        << "[[day]]\nname = \"Snow day\"\ndate = " << TodayText() << "\nwhat = \"silent\"\n";
    UnitProcess& hall = Unit("hall");
    UnitProcess& gym = Unit("gym");
    UnitProcess& office = Unit("office");
    // One schedule, three ways to a calendar: hall names a file of its own, gym has the day
    // written inside the site file, and office has none.
    const std::string site = WriteSite(
        UnitText("hall", hall.DevicePath(), "hall.tvx", "calendar = \"school.toml\"\n") +
        UnitText("gym", gym.DevicePath(), "hall.tvx",
                 "[unit.calendar]\n[[unit.calendar.day]]\nname = \"Sports day\"\ndate = " +
                     TodayText() + "\nwhat = \"silent\"\n") +
        UnitText("office", office.DevicePath(), "hall.tvx"));

    RunResult r = Cli({"site", "download", "--planned", "--site", site, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A unit without a calendar is passed over with "no calendar", which is no failure: the exit
    // code stays 0.
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "UNIT\tADDRESS\tOUTCOME",
                                "hall\t" + hall.DevicePath() + "\tcompleted",
                                "gym\t" + gym.DevicePath() + "\tcompleted",
                                "office\t" + office.DevicePath() + "\tno calendar",
                            }))
        << r.out;
    // What the units got is the week compiled for today: today's entry silenced, nothing else.
    calendar::Calendar cal;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 2024-05-01 arrives as 124, 4 and 1. The day
    // of the month needs no shift.
    const calendar::Date today{std::chrono::year(local.tm_year + 1900),
                               std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                               std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    // The item starts and ends today. gym's day has another name, yet its table is compared with
    // this one too, so the name must not reach the compiled bytes.
    cal.items.push_back({"Snow day", today, today, calendar::DayRule::Silent, 0, "line 1"});
    const ProgramTable compiled = calendar::CompileWeek(schedule, cal, today).table;
    const std::vector<std::uint8_t> expected(compiled.bytes, compiled.bytes + TABLE_SIZE);
    // Guards the comparisons that follow: if compiling changed nothing, they would also pass for a
    // tool that ignored the calendar and sent the plain file.
    EXPECT_NE(expected, ReadBytes(m_dir.File("hall.tvx")));
    EXPECT_EQ(ReadBytes(m_dir.File("hall.got")), expected);
    EXPECT_EQ(ReadBytes(m_dir.File("gym.got")), expected);
    EXPECT_TRUE(ReadBytes(m_dir.File("office.got")).empty());
    // One entry each for hall and gym; skipping office leaves no trace in the record.
    EXPECT_EQ(Entries().size(), 2u);

    // The same day again: every unit holds its week already, nothing is sent.
    std::remove(m_dir.File("hall.got").c_str());
    r = Cli({"site", "download", "--planned", "--site", site, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                "UNIT\tADDRESS\tOUTCOME",
                                "hall\t" + hall.DevicePath() + "\tunchanged",
                                "gym\t" + gym.DevicePath() + "\tunchanged",
                                "office\t" + office.DevicePath() + "\tno calendar",
                            }))
        << r.out;
    // No new table and still two entries: "unchanged" means that nothing was sent, not that the
    // same bytes were sent again.
    EXPECT_TRUE(ReadBytes(m_dir.File("hall.got")).empty());
    EXPECT_EQ(Entries().size(), 2u);
    // The status compares with the compiled week, so it agrees.
    r = Cli({"site", "status", "hall", "--site", site});
    // A comparison with hall.tvx itself would say "needs download" here, because the unit holds
    // the compiled week and not the file's bytes.
    EXPECT_NE(r.out.find("\tup to date"), std::string::npos) << r.out;

    // A plain download puts the schedule itself on the unit; the next planned run sends the
    // week again.
    r = Cli({"site", "download", "hall", "--site", site, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = Cli({"site", "download", "hall", "--planned", "--site", site, "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Index 0 is the heading, so index 1 is the one unit named. "completed" and not "unchanged"
    // shows that the decision rests on the last completed transfer, which was the plain schedule,
    // and not on any earlier planned one.
    EXPECT_EQ(Lines(r.out)[1], "hall\t" + hall.DevicePath() + "\tcompleted");
    // The plain download had saved the schedule to this file; the compiled week must have replaced
    // it.
    EXPECT_EQ(ReadBytes(m_dir.File("hall.got")), expected);
}

}  // namespace
}  // namespace tarvex
