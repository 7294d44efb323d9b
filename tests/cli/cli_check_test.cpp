// tarvex-cli check on schedule files written here, and download's warnings of the same findings
// against the simulated unit: the real binary, its output and exit codes, and what the unit got.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/checks.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "support/random_table.h"
#include "support/temp_dir.h"
#include "support/unit_process.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using namespace tarvex::test;
using namespace unittest;

// Builds small schedule tables from rows, writes them to files and runs the real program on them.
// For check, the printed lines and the exit code are compared with the findings; for download, the
// same findings must come first as warnings, and the unit must still receive the file byte for
// byte. Expected lines come from two sources: sentences written out by hand for known mistakes,
// and CheckSchedule with FindingText run in the test itself for the rest. This prefix is shared by
// the lines the download tests expect and by the filters that pick warnings out of the error
// output.
const std::string WARNING = "tarvex-cli: warning: ";

// Program and index both count from 0, while the findings count from 1: program 0, index 2 is
// reported as 第一套程序 003.
struct EntryRow {
    unsigned program;
    unsigned index;
    std::uint8_t hour, minute;
    std::vector<int> days;  // 0 Sunday .. 6 Saturday
    // The defaults from here on let a row stop after its days: it is then an MP3 entry of track 1
    // in zone 1, complete enough to give no finding unless it has no day or clashes with another
    // row.
    std::uint8_t type = TYPE_MP3;
    std::uint16_t track = 1;
    std::vector<int> zones = {1};  // 1..16
};

// Slots that no row names keep what InitProgramTable put there, so a finding can be traced to the
// rows. Each row goes through the editor's form and PackEntry, not straight into bytes, which
// gives the file the same packing as an edited entry.
ProgramTable TableOf(const std::vector<EntryRow>& rows) {
    ProgramTable table;
    InitProgramTable(table);
    for (const EntryRow& s : rows) {
        // Zeroed first, because the loops below only ever set flags: a day or zone the row leaves
        // out must already be off.
        EditorEntry e{};
        e.inUse = 1;
        e.hour = s.hour;
        e.minute = s.minute;
        for (int d : s.days) {
            // The day is the index itself, without a check, so rows must keep to 0..6.
            e.weekdays[d] = 1;
        }
        e.type = s.type;
        // The row's number goes into the first track whatever the type is, so the 7 of the FM row
        // in CLEAN lands here too.
        e.tracks[0] = s.track;
        for (int z : s.zones) {
            // Zones count from 1 and the array from 0, so zone 16 sets element 15. A zone of 0
            // would write before the array.
            e.zones[z - 1] = 1;
        }
        DeviceEntry record{};
        PackEntry(e, record);
        StoreEntry(table, s.program, s.index, record);
    }
    return table;
}

// Bells that are all fine: nothing for the checks to find.
const std::vector<EntryRow> CLEAN = {
    {0, 0, 8, 0, {1, 2, 3, 4, 5}},
    {0, 1, 8, 45, {1, 2, 3, 4, 5}, TYPE_MP3, 2, {1, 2, 3}},
    {1, 0, 12, 0, {0, 6}, TYPE_FM, 7, {16}},
    {3, 98, 17, 0, {1, 2, 3, 4, 5}, TYPE_OFF, 0, {}},
};

// One mistake in three programs: no weekday, a clash, an entry that plays nowhere.
const std::vector<EntryRow> MISTAKES = {
    {0, 0, 8, 0, {1, 2, 3, 4, 5}},
    {0, 2, 9, 0, {}},
    {1, 0, 10, 0, {1, 3}},
    {1, 1, 10, 0, {3}, TYPE_MP3, 4},
    {3, 9, 11, 0, {2}, TYPE_MP3, 5, {}},
};

// 003 plays at 001's time on Monday and at 002's on Tuesday: two clashes, each its own line.
const std::vector<EntryRow> TWO_CLASHES = {
    {0, 0, 8, 0, {1}},
    {0, 1, 8, 0, {2}},
    {0, 2, 8, 0, {1, 2}},
};

std::string Write(const TempDir& dir, const std::string& name, const ProgramTable& table) {
    const std::string path = dir.File(name);
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value. After a failed write the path is still returned and the test goes on, already marked
    // as failed.
    EXPECT_EQ(WriteScheduleFile(path, table), FileStatus::Ok);
    return path;
}

// Keeps the order of the findings, which the callers compare as well. The lead is put before each
// text, so one function serves both check's bare lines and download's warnings.
std::vector<std::string> Texts(const std::vector<Finding>& findings, const std::string& lead) {
    std::vector<std::string> texts;
    for (const Finding& f : findings) {
        texts.push_back(lead + FindingText(f));
    }
    return texts;
}

struct CheckCase {
    const char* name;
    // Points at one of the tables above, which live as long as the program, so the case holds no
    // copy of the rows.
    const std::vector<EntryRow>* rows;
    std::vector<std::string> options;
    int exitCode;
    std::vector<std::string> lines;  // stdout, one finding a line
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CliCheckTest, OneLineAFindingAndTheExitCodeSaysWhetherThereWereAny) {
    const CheckCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::vector<std::string> args = {"check", Write(dir, "week.tvx", TableOf(*c.rows))};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = RunProgram(CLI, args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // The whole list is compared, so an extra, missing or reordered finding fails as surely as a
    // wrong text.
    EXPECT_EQ(Lines(r.out), c.lines) << r.out;
    EXPECT_EQ(r.err, "");
}

// These sentences are written out instead of being made with FindingText, so a wrong wording there
// can't also change what is expected.
const std::string NO_DAY = "第一套程序 003：没有选择星期，永远不会播放。";
// The two entries at 10:00 have days {1, 3} and {3}; Wednesday is the only day they share, so it
// is the one named. The clash is reported once, at the later entry, which points back to 001.
const std::string CLASH = "第二套程序 002：与 001 同在周三 10:00:00，设备播放哪一条无法确定。";
const std::string CLASH_MONDAY =
    "第一套程序 003：与 001 同在周一 08:00:00，设备播放哪一条无法确定。";
const std::string CLASH_TUESDAY =
    "第一套程序 003：与 002 同在周二 08:00:00，设备播放哪一条无法确定。";
const std::string NOWHERE = "第四套程序 010：没有打开任何分区和电源，播放时哪里都听不到。";

// The exit code follows the findings left after --program, not the whole file: MISTAKES has
// nothing in its third program, so asking for 3 gives exit code 0 although the other programs have
// mistakes. Program2 passes the option joined with "=", the others pass it as two arguments.
INSTANTIATE_TEST_SUITE_P(
    Files, CliCheckTest,
    ::testing::Values(CheckCase{"Clean", &CLEAN, {}, 0, {}},
                      CheckCase{"CleanProgram2", &CLEAN, {"--program", "2"}, 0, {}},
                      CheckCase{"Mistakes", &MISTAKES, {}, 5, {NO_DAY, CLASH, NOWHERE}},
                      CheckCase{"Program1", &MISTAKES, {"--program", "1"}, 5, {NO_DAY}},
                      CheckCase{"Program2", &MISTAKES, {"--program=2"}, 5, {CLASH}},
                      CheckCase{"Program3", &MISTAKES, {"--program", "3"}, 0, {}},
                      CheckCase{"Program4", &MISTAKES, {"--program", "4"}, 5, {NOWHERE}},
                      CheckCase{
                          "EveryClashingPair", &TWO_CLASHES, {}, 5, {CLASH_MONDAY, CLASH_TUESDAY}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(CliCheck, AnyTableGivesTheFindingsTheWindowCounts) {
    // Random bytes hold every kind of value a file may carry.
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    for (unsigned seed : {1u, 2u, 3u}) {
        const ProgramTable table = unittest::RandomTable(seed);
        const RunResult r = RunProgram(CLI, {"check", Write(dir, "random.tvx", table)});
        const std::vector<Finding> findings = CheckSchedule(table);
        // The exit code 5 expected below holds only for a table with findings, so a seed that gave
        // none would make the case meaningless.
        ASSERT_FALSE(findings.empty());
        EXPECT_EQ(r.exitCode, 5) << r.err;
        // The expected lines come from CheckSchedule on the very table that was written, so a
        // difference means the program lost, added or reordered findings between the file and its
        // output.
        EXPECT_EQ(Lines(r.out), Texts(findings, "")) << seed;
    }
}

TEST(CliCheck, AFileThatCannotBeReadIsAFileError) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    { std::ofstream(dir.File("short.tvx"), std::ios::binary) << std::string(100, '\0'); }
    // The stream above is a temporary, destroyed at the end of its statement, so the 100 bytes are
    // written out and the file closed before the program opens it.
    const RunResult shortFile = RunProgram(CLI, {"check", dir.File("short.tvx")});
    EXPECT_EQ(shortFile.exitCode, 3);
    EXPECT_EQ(shortFile.out, "");
    // at(0) throws when nothing was printed, which ends the test as failed; [0] on an empty list
    // would be undefined.
    EXPECT_EQ(Lines(shortFile.err).at(0), "文件" + dir.File("short.tvx") + ", 长度不对！")
        << shortFile.err;
    const RunResult missing = RunProgram(CLI, {"check", dir.File("missing.tvx"), "--program", "1"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(Lines(missing.err).at(0), "打开文件失败") << missing.err;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCheckUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliCheckUsageTest, IsRefusedWithTheReason) {
    const RunResult r = RunProgram(CLI, GetParam().args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // Only the first line is compared, so the program may print further lines, such as a usage
    // hint, after the reason.
    EXPECT_EQ(Lines(r.err).at(0), std::string("tarvex-cli: ") + GetParam().error) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CliCheckUsageTest,
    ::testing::Values(UsageCase{"NoFile", {"check"}, "check needs a schedule FILE"},
                      UsageCase{"TwoFiles", {"check", "a.tvx", "b.tvx"}, "one schedule FILE only"},
                      UsageCase{"ProgramFive",
                                {"check", "a.tvx", "--program", "5"},
                                "--program takes 1, 2, 3 or 4, not \"5\""},
                      UsageCase{"APortOption",
                                {"check", "a.tvx", "--com", "0"},
                                "\"--com\" is not an option of check"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(CliCheck, HelpNamesTheExitCodes) {
    const RunResult check = RunProgram(CLI, {"check", "--help"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_NE(check.out.find("Usage: tarvex-cli check FILE [--program 1-4]"), std::string::npos);
    EXPECT_NE(check.out.find("Exit codes: 0 no findings, 2 usage, 3 file error, 5 findings."),
              std::string::npos)
        << check.out;
    const RunResult tool = RunProgram(CLI, {"--help"});
    EXPECT_NE(tool.out.find("  5  check: the schedule checks found something"), std::string::npos)
        << tool.out;
    EXPECT_NE(tool.out.find("check FILE"), std::string::npos) << tool.out;
}

// --- download -----------------------------------------------------------------------------------

struct WarnCase {
    const char* name;
    const std::vector<EntryRow>* rows;
    bool quiet;
};

void PrintTo(const WarnCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDownloadWarningTest : public ::testing::TestWithParam<WarnCase> {};

TEST_P(CliDownloadWarningTest, WarnsFirstAndDownloadsAllTheSame) {
    const WarnCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const ProgramTable table = TableOf(*c.rows);
    const std::string file = Write(dir, "week.tvx", table);
    const std::string saved = dir.File("received.bin");
    UnitProcess unit;
    // The unit is told to end by itself after one download; the wait at the end of the test relies
    // on that.
    ASSERT_TRUE(unit.Start({"--save", saved, "--exit-after", "download"})) << unit.Error();

    std::vector<std::string> args = {"download", file, "--device", unit.DevicePath()};
    // Quiet changes nothing in what is expected below: the warnings must appear with it as well.
    if (c.quiet) {
        args.push_back("--quiet");
    }
    const RunResult r = RunProgram(CLI, args);
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err << "\nunit:\n" << unit.Output();
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "数据下载完成！") << r.err;

    // Every finding as a warning, then their count, all before anything of the transfer.
    std::vector<std::string> expected = Texts(CheckSchedule(table), WARNING);
    // Without findings there must be no count line either, so the list stays empty for CLEAN.
    if (!expected.empty()) {
        // The count is read while the argument is being built, before the new line is added: three
        // findings give "3 findings", not 4.
        expected.push_back(WARNING + std::to_string(expected.size()) +
                           (expected.size() == 1 ? " finding" : " findings") +
                           " (tarvex-cli check); downloading the schedule as it stands");
    }
    // One line more than the warnings, because the completion message must follow them. It also
    // keeps the range taken below within the output.
    ASSERT_GE(lines.size(), expected.size() + 1) << r.err;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected)
        << r.err;
    // Searching backwards from position 0 can match only at the very start of the line, so this
    // asks whether a warning turned up after the transfer's own output began.
    for (std::size_t l = expected.size(); l < lines.size(); ++l) {
        EXPECT_EQ(lines[l].rfind(WARNING, 0), std::string::npos) << lines[l];
    }

    // The unit has the file as it stands, findings and all.
    EXPECT_EQ(unit.Wait(10s), std::optional<int>(0)) << unit.Output();
    // Read only after the unit has exited, so that the saved file is complete when it is compared.
    EXPECT_EQ(ReadBytes(saved), ReadBytes(file)) << unit.Output();
}

INSTANTIATE_TEST_SUITE_P(Files, CliDownloadWarningTest,
                         ::testing::Values(WarnCase{"Mistakes", &MISTAKES, false},
                                           WarnCase{"MistakesQuiet", &MISTAKES, true},
                                           WarnCase{"Clean", &CLEAN, false}),
                         [](const ::testing::TestParamInfo<WarnCase>& info) {
                             return info.param.name;
                         });

TEST(CliDownloadWarning, SeveralUnitsEachGetTheWarningsOnTheirOwnLines) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const ProgramTable table = TableOf(MISTAKES);
    const std::string file = Write(dir, "week.tvx", table);
    UnitProcess first;
    UnitProcess second;
    ASSERT_TRUE(first.Start({"--save", dir.File("first.bin"), "--exit-after", "download"}))
        << first.Error();
    ASSERT_TRUE(second.Start({"--save", dir.File("second.bin"), "--exit-after", "download"}))
        << second.Error();
    // One run serves both units, so their lines share a single error output and may be mixed; each
    // is told apart by its device path in front.
    const RunResult r = RunProgram(CLI, {"download", file, "--device", first.DevicePath(),
                                         "--device", second.DevicePath(), "--quiet"});
    ASSERT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.err);
    for (const UnitProcess* unit : {&first, &second}) {
        std::vector<std::string> warned;
        for (const std::string& line : lines) {
            // The ": " after the path matters: without it /dev/pts/1 would also match the lines of
            // /dev/pts/10.
            const std::string lead = unit->DevicePath() + ": " + WARNING;
            if (line.rfind(lead, 0) == 0) {
                // The device is cut off and the plain prefix put back, so the line can be compared
                // with what Texts gives for a single unit.
                warned.push_back(WARNING + line.substr(lead.size()));
            }
        }
        std::vector<std::string> expected = Texts(CheckSchedule(table), WARNING);
        expected.push_back(WARNING +
                           "3 findings (tarvex-cli check); downloading the schedule as "
                           "it stands");
        EXPECT_EQ(warned, expected) << r.err;
    }
    EXPECT_EQ(first.Wait(10s), std::optional<int>(0)) << first.Output();
    EXPECT_EQ(second.Wait(10s), std::optional<int>(0)) << second.Output();
    // Each unit saves to a file of its own, so a schedule sent twice to one of them could not pass
    // for two downloads.
    EXPECT_EQ(ReadBytes(dir.File("first.bin")), ReadBytes(file));
    EXPECT_EQ(ReadBytes(dir.File("second.bin")), ReadBytes(file));
}

}  // namespace
}  // namespace tarvex
