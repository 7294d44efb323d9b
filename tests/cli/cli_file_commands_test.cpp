// tarvex-cli export, import and diff on files written here, run as the real binary: what each
// writes, its exit code, and that a refusal writes nothing and leaves an existing file as it was.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"
#include "support/table_entries.h"
#include "support/temp_dir.h"

namespace tarvex {
namespace {

using test::RunProgram;
using test::RunResult;
using unittest::ReadText;
using unittest::TempDir;
using unittest::WriteText;

const std::string CLI = TARVEX_CLI_PATH;
// The UTF-8 byte order mark. The constants here are joined into SAMPLE_CSV while the program
// starts, and objects in one source file are initialised in order of definition, so they must stay
// above it.
const std::string BOM = "\xEF\xBB\xBF";
const std::string HEADER =
    "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,电源开关,分区开关"
    "\r\n";
// Takes sequence 1 of program 1, which the duplicate_sequence case relies on. Cells that contain
// commas are quoted.
const std::string GOOD_ROW = "1,1,08:00:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1-4,7\"\r\n";

// Turns CSV text into the table a test expects. A text that does not import is reported as a
// failure, but the table is still returned and the test goes on.
ProgramTable TableOf(const std::string& csv) {
    ProgramTable table;
    InitProgramTable(table);
    EXPECT_FALSE(ImportCsv(csv, table).has_value());
    return table;
}

// Two programs' worth of entries of every type, written as a schedule file.
const std::string SAMPLE_CSV = BOM + HEADER + GOOD_ROW +
                               "1,7,12:30:00,周六,FM,单曲播放,,,,,,12,4,16\r\n"
                               "3,99,23:59:59,,关闭,单曲播放,,,,,,,,\r\n"
                               "2,2,06:00:00,周日,MP3,分组播放,1,2,3,4,5,,1-4,1-16\r\n";

// Covers both destinations: without -o the CSV goes to stdout, with -o it goes to the file and
// stdout stays empty.
TEST(CliExport, WritesTheCsvFormToStdoutOrToAFile) {
    TempDir dir;
    const ProgramTable table = TableOf(SAMPLE_CSV);
    ASSERT_EQ(WriteScheduleFile(dir.File("week.tvx"), table), FileStatus::Ok);

    const RunResult out = RunProgram(CLI, {"export", dir.File("week.tvx")});
    EXPECT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, ExportCsv(table));
    EXPECT_EQ(out.err, "");

    // The target already exists with other text, so the export must replace it completely.
    ASSERT_TRUE(WriteText(dir.File("old.csv"), "an older export"));
    const RunResult file =
        RunProgram(CLI, {"export", dir.File("week.tvx"), "-o", dir.File("old.csv")});
    EXPECT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(file.out, "");
    EXPECT_EQ(ReadText(dir.File("old.csv")), ExportCsv(table));
    // The listing also shows that no temporary file is left beside the output.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"old.csv", "week.tvx"}));
}

TEST(CliExport, ABadScheduleFileWritesNothing) {
    TempDir dir;
    // A file of 100 zero bytes can be opened but is too short for a schedule, while missing.tvx
    // cannot be opened at all. Both end in exit 3.
    ASSERT_TRUE(WriteText(dir.File("short.tvx"), std::string(100, '\0')));
    for (const std::string& input : {dir.File("short.tvx"), dir.File("missing.tvx")}) {
        const RunResult r = RunProgram(CLI, {"export", input, "-o", dir.File("out.csv")});
        EXPECT_EQ(r.exitCode, 3) << input;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
    }
    // An empty but valid schedule, so that the missing output directory is the only thing that can
    // fail.
    ProgramTable table;
    InitProgramTable(table);
    ASSERT_EQ(WriteScheduleFile(dir.File("week.tvx"), table), FileStatus::Ok);
    const RunResult r =
        RunProgram(CLI, {"export", dir.File("week.tvx"), "-o", dir.File("no/such/out.csv")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("保存文件失败"), std::string::npos) << r.err;
}

TEST(CliImport, WritesTheScheduleTheCsvDescribes) {
    TempDir dir;
    ASSERT_TRUE(WriteText(dir.File("week.csv"), SAMPLE_CSV));
    // The old target is not a valid schedule, and import must replace it all the same.
    ASSERT_TRUE(WriteText(dir.File("week.tvx"), "an older schedule"));
    const RunResult r =
        RunProgram(CLI, {"import", dir.File("week.csv"), "-o", dir.File("week.tvx")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadText(dir.File("week.tvx")), Bytes(TableOf(SAMPLE_CSV)));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"week.csv", "week.tvx"}));
    // And back: export writes what import read, in program and sequence order.
    const RunResult back = RunProgram(CLI, {"export", dir.File("week.tvx")});
    // Tables are compared here, not text: SAMPLE_CSV lists program 3 before program 2, so the
    // exported rows come back in a different order.
    EXPECT_EQ(Bytes(TableOf(back.out)), Bytes(TableOf(SAMPLE_CSV)));
}

// A CSV text that import must refuse, and the place its message must point to.
struct ImportRefusal {
    const char* name;
    std::string csv;
    const char* where;  // the start of the message: line and column
};

// gtest finds this by the type of its argument, so it must stay in the same namespace as
// ImportRefusal. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ImportRefusal& c, std::ostream* os) {
    *os << c.name;
}

class CliImportRefuses : public ::testing::TestWithParam<ImportRefusal> {};

TEST_P(CliImportRefuses, NamesLineAndColumnAndWritesNothing) {
    const ImportRefusal& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(WriteText(dir.File("in.csv"), c.csv));
    // A new target is not created, an existing one keeps its bytes.
    const RunResult fresh =
        RunProgram(CLI, {"import", dir.File("in.csv"), "-o", dir.File("new.tvx")});
    EXPECT_EQ(fresh.exitCode, 3);
    // rfind with position 0 can match only at the very start, which makes this a prefix test: the
    // message must open with the tool's name, the input path and the place of the error.
    EXPECT_EQ(fresh.err.rfind("tarvex-cli: " + dir.File("in.csv") + ": " + c.where, 0), 0u)
        << fresh.err;
    EXPECT_NE(fresh.err.find("nothing written"), std::string::npos);
    // Only the input may be left, which rules out both the target and a stray temporary file.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.csv"});

    // As long as a real schedule file but filled with one byte, so any overwriting would show. The
    // parentheses matter: braces would be read as a list of characters.
    const std::string old(TABLE_SIZE, '\x5A');
    ASSERT_TRUE(WriteText(dir.File("old.tvx"), old));
    const RunResult kept =
        RunProgram(CLI, {"import", dir.File("in.csv"), "-o", dir.File("old.tvx")});
    EXPECT_EQ(kept.exitCode, 3);
    EXPECT_EQ(ReadText(dir.File("old.tvx")), old);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.csv", "old.tvx"}));
}

std::string Body(const std::string& bad) {
    return BOM + HEADER + GOOD_ROW + bad;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliImportRefuses,
    ::testing::Values(
        ImportRefusal{"bad_time", Body("1,2,25:00:00,,MP3,单曲播放,1,,,,,,,\r\n"), "line 3, time:"},
        ImportRefusal{"bad_weekday", Body("1,2,08:00:00,周八,MP3,单曲播放,1,,,,,,,\r\n"),
                      "line 3, weekdays:"},
        ImportRefusal{"bad_type", Body("1,2,08:00:00,,MP4,单曲播放,1,,,,,,,\r\n"), "line 3, type:"},
        ImportRefusal{"bad_command", Body("1,2,08:00:00,,MP3,随机,1,,,,,,,\r\n"),
                      "line 3, command:"},
        ImportRefusal{"bad_track", Body("1,2,08:00:00,,MP3,单曲播放,70000,,,,,,,\r\n"),
                      "line 3, track 1:"},
        ImportRefusal{"bad_channel", Body("1,2,08:00:00,,FM,单曲播放,,,,,,49,,\r\n"),
                      "line 3, channel:"},
        ImportRefusal{"bad_output", Body("1,2,08:00:00,,MP3,单曲播放,1,,,,,,5,\r\n"),
                      "line 3, power:"},
        ImportRefusal{"bad_zone", Body("1,2,08:00:00,,MP3,单曲播放,1,,,,,,,17\r\n"),
                      "line 3, zones:"},
        ImportRefusal{"duplicate_sequence", Body("1,001,09:00:00,,MP3,单曲播放,1,,,,,,,\r\n"),
                      "line 3, sequence:"},
        ImportRefusal{
            "missing_column",
            "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,电源开关,"
            "分区开关\r\n",
            "line 1, channel:"},
        ImportRefusal{"stray_quote", Body("1,2,08:00:00,,MP3,单曲\"播放,1,,,,,,,\r\n"),
                      "line 3, column 6:"},
        ImportRefusal{"empty_file", "", "line 1:"},
        ImportRefusal{"not_utf8", Body("1,2,08:00:00,\xD6\xDC\xD2\xBB,MP3,单曲播放,1,,,,,,,\r\n"),
                      "line 3, column 4:"}),
    [](const ::testing::TestParamInfo<ImportRefusal>& info) { return info.param.name; });

TEST(CliImport, UnreadableInputOrOutputIsAFileError) {
    TempDir dir;
    const RunResult missing =
        RunProgram(CLI, {"import", dir.File("missing.csv"), "-o", dir.File("out.tvx")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("打开文件失败"), std::string::npos) << missing.err;
    // A failed open must not create the input or the output.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});

    ASSERT_TRUE(WriteText(dir.File("week.csv"), SAMPLE_CSV));
    // The CSV is valid this time, so the failure can come only from saving, and the message
    // changes accordingly.
    const RunResult unwritable =
        RunProgram(CLI, {"import", dir.File("week.csv"), "-o", dir.File("no/such/out.tvx")});
    EXPECT_EQ(unwritable.exitCode, 3);
    EXPECT_NE(unwritable.err.find("保存文件失败"), std::string::npos) << unwritable.err;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class CliFileCommandUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliFileCommandUsage, IsRefusedWithExitTwo) {
    const UsageCase& c = GetParam();
    // The files named in these cases are not created by the test. Exit 2 rather than 3 shows that
    // the arguments are refused before any file is opened.
    const RunResult r = RunProgram(CLI, c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // The newline is part of the prefix, so the first line must match in full, while further text
    // may follow it.
    EXPECT_EQ(r.err.rfind(std::string("tarvex-cli: ") + c.error + "\n", 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFileCommandUsage,
    ::testing::Values(
        UsageCase{"export_without_file", {"export"}, "export needs a schedule FILE"},
        UsageCase{"export_two_files", {"export", "a.tvx", "b.tvx"}, "one schedule FILE only"},
        UsageCase{"import_without_output",
                  {"import", "a.csv"},
                  "import needs -o OUT, the schedule file to write"},
        UsageCase{"import_without_file", {"import", "-o", "a.tvx"}, "import needs a CSV FILE"},
        UsageCase{"diff_one_file", {"diff", "a.tvx"}, "diff needs two schedule files, A and B"},
        UsageCase{
            "diff_three_files", {"diff", "a.tvx", "b.tvx", "c.tvx"}, "two schedule files only"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// Exit 0 means equal, 1 different and 3 unreadable, so a script can tell a difference from a
// failure.
TEST(CliDiff, ExitCodesAsDiffHasThem) {
    TempDir dir;
    const ProgramTable before =
        TableOf(BOM + HEADER + GOOD_ROW + "1,7,12:30:00,周六,FM,单曲播放,,,,,,12,4,16\r\n");
    // Against the first table, 001 has a new time, 007 is gone and program 2 gains 005, which
    // gives one line each of ~, - and +.
    const ProgramTable after =
        TableOf(BOM + HEADER +
                "1,1,09:00:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1-4,7\"\r\n"
                "2,5,10:00:00,,关闭,单曲播放,,,,,,,,\r\n");
    ASSERT_EQ(WriteScheduleFile(dir.File("a.tvx"), before), FileStatus::Ok);
    ASSERT_EQ(WriteScheduleFile(dir.File("b.tvx"), after), FileStatus::Ok);
    ASSERT_TRUE(WriteText(dir.File("short.tvx"), "short"));

    const RunResult same = RunProgram(CLI, {"diff", dir.File("a.tvx"), dir.File("a.tvx")});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");

    const RunResult differ = RunProgram(CLI, {"diff", dir.File("a.tvx"), dir.File("b.tvx")});
    EXPECT_EQ(differ.exitCode, 1) << differ.err;
    // Programs without differences get no heading. An FM entry is listed with its channel and no
    // tracks, and an entry that is off with only its time and type.
    EXPECT_EQ(differ.out,
              "第一套程序\n"
              "  ~ 001  时间: 08:00:00 → 09:00:00\n"
              "  - 007  12:30:00  6,  FM  单曲播放  12  04,  16,\n"
              "第二套程序\n"
              "  + 005  10:00:00  关闭\n");
    EXPECT_EQ(differ.err, "");

    // The bad file is B in the first pair and A in the second, so each side's read error is
    // covered.
    for (const auto& [a, b] : {std::pair{dir.File("a.tvx"), dir.File("short.tvx")},
                               std::pair{dir.File("missing.tvx"), dir.File("a.tvx")}}) {
        const RunResult bad = RunProgram(CLI, {"diff", a, b});
        EXPECT_EQ(bad.exitCode, 3) << a << " " << b;
        EXPECT_EQ(bad.out, "");
    }
}

}  // namespace
}  // namespace tarvex
