// tarvex-cli edit as the real binary on files written here: each edit gives the file the bulk
// edit itself makes of the same table, a refusal exits 3 and writes nothing, and a bad command
// line exits 2 before any file is touched.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/bulk_edit.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"
#include "support/table_entries.h"
#include "support/temp_dir.h"
#include "support/test_name.h"

namespace tarvex {
namespace {

using test::RunProgram;
using test::RunResult;
using unittest::ReadText;
using unittest::TempDir;

const std::string CLI = TARVEX_CLI_PATH;

// Program 1: 003 MP3 08:00:00, 004 FM 23:58:00 channel 12, 007 group play 07:00:00;
// program 2: 001 MP3 12:00:00.
ProgramTable Sample() {
    // Slots count from 0 while the CSV and the command line count from 1: sequence 3 of program 1
    // is slot 2 of program 0 in the rules below. ImportCsv returns an empty optional on success.
    ProgramTable table;
    InitProgramTable(table);
    const std::string csv =
        "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,电源开关,"
        "分区开关\r\n"
        "1,3,08:00:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",1-4\r\n"
        "1,4,23:58:00,周六,FM,单曲播放,,,,,,12,,\r\n"
        "1,7,07:00:00,周日,MP3,分组播放,1,2,3,4,5,,,16\r\n"
        "2,1,12:00:00,周一,MP3,单曲播放,9,,,,,,,\r\n";
    EXPECT_FALSE(ImportCsv(csv, table).has_value());
    return table;
}

// A full program 3, so that a copy into it has no room.
ProgramTable WithFullProgram3() {
    ProgramTable table = Sample();
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        // Only the presence byte is written. That is enough for all slots of the program to count
        // as taken, and the refusal then reports 0 free sequence numbers.
        table.Entry(2, i)[entry_byte::PRESENCE] = PRESENCE_MARK;
    }
    return table;
}

// One command line and what must come of it. A case with a rule is a success and has its output
// file, stdout and empty stderr checked exactly; a case without one is a refusal and needs only a
// part of its message.
struct EditCase {
    const char* name;
    std::vector<std::string> args;  // after FILE -o OUT
    int exitCode;
    std::string out;  // exactly, for a success
    std::string err;  // a part of it, for a failure
    // The same edit through the rule itself; null when nothing may be written.
    std::function<BulkResult(ProgramTable&)> rule;
    // Held as a function and called in the test body, so that a failed import in Sample is
    // reported by the test that needs the table. A case that leaves it out gets Sample.
    std::function<ProgramTable()> input = Sample;
};

class CliEditTest : public testing::TestWithParam<EditCase> {};

// Runs the tool on a file and applies the same edit in memory to a copy of the same table, then
// compares the two results byte for byte. The expected bytes come from the bulk edit functions, so
// these cases check how the command line is translated into a call, not the edit rules themselves.
TEST_P(CliEditTest, WritesWhatTheRuleMakesOrNothing) {
    const EditCase& c = GetParam();
    TempDir dir;
    const ProgramTable input = c.input();
    ASSERT_EQ(WriteScheduleFile(dir.File("week.tvx"), input), FileStatus::Ok);
    std::vector<std::string> args = {"edit", dir.File("week.tvx"), "-o", dir.File("out.tvx")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(CLI, args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Checked ahead of the branch because it must hold for successes and refusals alike.
    EXPECT_EQ(ReadText(dir.File("week.tvx")), Bytes(input)) << "the input file changed";
    // A refusal has to return here: calling an empty std::function below would throw.
    if (!c.rule) {
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.tvx"))) << "a refusal wrote a file";
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        return;
    }
    ProgramTable expected = input;
    // An ASSERT, because a rule that refused would leave no meaningful table to compare the tool's
    // file with.
    ASSERT_TRUE(c.rule(expected).Ok());
    EXPECT_EQ(ReadText(dir.File("out.tvx")), Bytes(expected));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
}

// What --set zones=1-4 means: set replaces the whole field, so zones 5 to 16 are cleared
// explicitly rather than left out. Entry 007 shows the difference, since it starts with zone 16 (z
// = 15) and must lose it.
EntryChange Zones1To4() {
    EntryChange change;
    for (int z = 0; z < 16; ++z) {
        change.zones[z] = z < 4 ? FlagChange::Set : FlagChange::Clear;
    }
    return change;
}

// Exit 2 is for a command line that cannot be accepted as written, such as zone 17 or two edits at
// once. Exit 3 is for a well-formed edit the table or its rules refuse, such as channel 49 or a
// selection with nothing in use. One unsuitable entry refuses the whole edit: with 3-4 selected,
// FM entry 004 blocks a command that MP3 entry 003 could take. The case names contain spaces,
// which gtest does not allow in test names, so they go through TestName.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliEditTest,
    testing::Values(
        EditCase{"shift later",
                 {"--program", "1", "--select", "3,7,12", "--shift", "+00:05:00"},
                 0,
                 "program 1: 2 entries moved: 003, 007\n",
                 "",
                 [](ProgramTable& t) {
                     // Five minutes are 300 seconds. Sequence 12 is selected but not in use, so it
                     // is passed over without an error and the message counts only 003 and 007.
                     return ShiftEntries(t, 0, {2, 6, 11}, 300);
                 }},
        EditCase{"shift earlier",
                 {"--program", "1", "--select", "3-7", "--shift", "-01:00:30"},
                 0,
                 "program 1: 3 entries moved: 003, 004, 007\n",
                 "",
                 [](ProgramTable& t) {
                     // -01:00:30 is -(3600 + 30) = -3630 seconds, so 08:00:00 becomes 06:59:30.
                     // The next case fails on 004 alone: 23:58:00 plus five minutes passes
                     // midnight, and 003 and 007 are then not moved either.
                     return ShiftEntries(t, 0, {2, 3, 4, 5, 6}, -3630);
                 }},
        EditCase{"shift past midnight",
                 {"--program", "1", "--select", "3-7", "--shift", "+00:05:00"},
                 3,
                 "",
                 "past midnight, out of the day: 004\ntarvex-cli: nothing written",
                 nullptr},
        EditCase{"set zones",
                 {"--program", "1", "--select", "3-7", "--set", "zones=1-4"},
                 0,
                 "program 1: 3 entries changed: 003, 004, 007\n",
                 "",
                 [](ProgramTable& t) {
                     // The rule gets just the slots in use, while the tool was given the range
                     // 3-7; both must give the same table. Entry 003 already has zones 1-4 and is
                     // still counted as changed.
                     return ChangeEntries(t, 0, {2, 3, 6}, Zones1To4());
                 }},
        EditCase{
            "set several fields, add and clear",
            {"--program", "1", "--select", "3,7", "--set", "weekdays=6-7", "--set", "command=group",
             "--set", "tracks=4,5,6", "--add", "power=2", "--clear", "power=1"},
            0,
            "program 1: 2 entries changed: 003, 007\n",
            "",
            [](ProgramTable& t) {
                // All five options must end up in a single change. Only 003 and 007 are selected
                // because both are MP3 entries; FM entry 004 would refuse the command.
                EntryChange change;
                for (int d = 0; d < 7; ++d) {
                    // The command line numbers Saturday and Sunday 6 and 7, but the array starts
                    // with Sunday at index 0. So 6-7 sets indexes 6 and 0, and the other five days
                    // are cleared as part of the set.
                    change.weekdays[d] = d == 0 || d == 6 ? FlagChange::Set : FlagChange::Clear;
                }
                change.command = CMD_GROUP;
                change.tracks = {4, 5, 6};
                // Add and clear touch only the outputs they name, unlike set. Entry 003 starts
                // with outputs 1 and 3, gains 2, loses 1 and ends with 2 and 3.
                change.power[1] = FlagChange::Set;
                change.power[0] = FlagChange::Clear;
                return ChangeEntries(t, 0, {2, 6}, change);
            }},
        EditCase{"set a type by its window name",
                 {"--program", "1", "--select", "3", "--set", "type=关闭"},
                 0,
                 "program 1: 1 entry changed: 003\n",
                 "",
                 [](ProgramTable& t) {
                     EntryChange change;
                     // The type is given by its Chinese name 关闭 on the command line and must reach
                     // the rule as TYPE_OFF.
                     change.type = TYPE_OFF;
                     return ChangeEntries(t, 0, {2}, change);
                 }},
        EditCase{"a channel above 48",
                 {"--program", "1", "--select", "4", "--set", "channel=49"},
                 3,
                 "",
                 "an FM channel may not exceed 48",
                 nullptr},
        EditCase{"a command for an FM entry",
                 {"--program", "1", "--select", "3-4", "--set", "command=sequence"},
                 3,
                 "",
                 "only an MP3 entry has a command to choose: 004",
                 nullptr},
        EditCase{"copy to another program",
                 {"--program", "1", "--select", "1-99", "--copy-to-program", "2"},
                 0,
                 "program 2: 3 entries made: 002, 003, 004\n",
                 "",
                 [](ProgramTable& t) {
                     // Selecting 1-99 takes the whole program, of which three entries are in use.
                     // Sequence 001 of program 2 is already taken, so the copies land in 002 to
                     // 004.
                     return CopyToProgram(t, 0, {2, 3, 6}, 1);
                 }},
        EditCase{"copy into a full program",
                 {"--program", "1", "--select", "3", "--copy-to-program", "3"},
                 3,
                 "",
                 "program 3 has 0 free sequence numbers, 1 are needed",
                 nullptr,
                 WithFullProgram3},
        EditCase{"copy to days",
                 {"--program", "1", "--select", "3", "--copy-to-days", "6,0"},
                 0,
                 "program 1: 1 entry made: 001\n",
                 "",
                 [](ProgramTable& t) {
                     std::array<bool, 7> weekend{};
                     // In --copy-to-days Sunday is written 0, matching its array index, whereas
                     // --set weekdays writes it as 7. Two days still make one copy, which carries
                     // both and takes the first free number, 001.
                     weekend[0] = weekend[6] = true;
                     return CopyToDays(t, 0, {2}, weekend);
                 }},
        EditCase{"delete",
                 {"--program", "2", "--select", "1-5", "--delete"},
                 0,
                 "program 2: 1 entry deleted: 001\n",
                 "",
                 [](ProgramTable& t) {
                     // The rule is handed the unused slots too, just as the tool is given 1-5;
                     // only 001 exists in program 2, so one entry is deleted.
                     return DeleteEntries(t, 1, {0, 1, 2, 3, 4});
                 }},
        EditCase{"nothing in use selected",
                 {"--program", "1", "--select", "50-60", "--delete"},
                 3,
                 "",
                 "no entry in use among the selected sequence numbers of program 1",
                 nullptr},
        EditCase{"no edit", {"--program", "1", "--select", "3"}, 2, "", "give one edit", nullptr},
        EditCase{"two edits",
                 {"--program", "1", "--select", "3", "--delete", "--shift", "+00:01:00"},
                 2,
                 "",
                 "give one edit",
                 nullptr},
        EditCase{"no program", {"--select", "3", "--delete"}, 2, "", "--program N", nullptr},
        EditCase{"no selection", {"--program", "1", "--delete"}, 2, "", "--select LIST", nullptr},
        EditCase{"a selection beyond 99",
                 {"--program", "1", "--select", "98-100", "--delete"},
                 2,
                 "",
                 "--select: \"98-100\" lies outside 1 to 99",
                 nullptr},
        EditCase{"a bad shift",
                 {"--program", "1", "--select", "3", "--shift", "5 minutes"},
                 2,
                 "",
                 "--shift takes +HH:MM:SS",
                 nullptr},
        EditCase{"an unknown field",
                 {"--program", "1", "--select", "3", "--set", "colour=red"},
                 2,
                 "",
                 "no field \"colour\"",
                 nullptr},
        EditCase{"a zone beyond 16",
                 {"--program", "1", "--select", "3", "--add", "zones=17"},
                 2,
                 "",
                 "zones: \"17\" lies outside 1 to 16",
                 nullptr},
        EditCase{"add to a type",
                 {"--program", "1", "--select", "3", "--add", "type=fm"},
                 2,
                 "",
                 "use --set",
                 nullptr},
        EditCase{"a program beyond 4",
                 {"--program", "5", "--select", "3", "--delete"},
                 2,
                 "",
                 "--program takes 1, 2, 3 or 4",
                 nullptr}),
    [](const testing::TestParamInfo<EditCase>& info) { return TestName(info.param.name); });

TEST(CliEdit, NeverWritesOverItsInputAndReportsAFileThatCannotBeWritten) {
    TempDir dir;
    const ProgramTable input = Sample();
    ASSERT_EQ(WriteScheduleFile(dir.File("week.tvx"), input), FileStatus::Ok);
    // The link has a different path but leads to the input, so comparing the two path strings
    // would not catch it. The delete itself is a valid edit, which leaves the output path as the
    // only ground for refusal.
    std::filesystem::create_symlink(dir.File("week.tvx"), dir.File("link.tvx"));
    for (const std::string& out : {dir.File("week.tvx"), dir.File("link.tvx")}) {
        const RunResult r = RunProgram(CLI, {"edit", dir.File("week.tvx"), "-o", out, "--program",
                                             "1", "--select", "3", "--delete"});
        EXPECT_EQ(r.exitCode, 2) << out;
        EXPECT_NE(r.err.find("itself; writing it would destroy"), std::string::npos) << r.err;
        // Checked in each round, as the second run needs the input still intact.
        EXPECT_EQ(ReadText(dir.File("week.tvx")), Bytes(input));
    }
    // The parent directory does not exist, so the edit succeeds and only the save fails. That is a
    // file error with exit 3, unlike the refused output path above with exit 2.
    const RunResult unwritable =
        RunProgram(CLI, {"edit", dir.File("week.tvx"), "-o", dir.File("no/such/out.tvx"),
                         "--program", "1", "--select", "3", "--delete"});
    EXPECT_EQ(unwritable.exitCode, 3);
    EXPECT_NE(unwritable.err.find("保存文件失败"), std::string::npos) << unwritable.err;
    // No earlier run in this test names out.tvx as its target, so finding it afterwards could only
    // mean that this run created it.
    const RunResult missing =
        RunProgram(CLI, {"edit", dir.File("missing.tvx"), "-o", dir.File("out.tvx"), "--program",
                         "1", "--select", "3", "--delete"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.tvx")));
}

TEST(CliEdit, TheToolsHelpListsTheCommand) {
    const RunResult tool = RunProgram(CLI, {"--help"});
    EXPECT_NE(tool.out.find("edit FILE -o OUT"), std::string::npos) << tool.out;
    const RunResult edit = RunProgram(CLI, {"help", "edit"});
    EXPECT_EQ(edit.exitCode, 0);
    // The last item is no option but the heading of the exit code section, which the help must
    // contain as well.
    for (const char* option : {"--select", "--set", "--add", "--clear", "--shift",
                               "--copy-to-program", "--copy-to-days", "--delete", "Exit codes"}) {
        EXPECT_NE(edit.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace tarvex
