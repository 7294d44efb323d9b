// tarvex-cli import and export of the CSV form where the command line differs from the window:
// the case files of tests/schedule/csv_cases through the real binary (the whole message, nothing
// raw from a cell), input from standard input, pipes and FIFOs, and why a file was not read or
// written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "csv_file_cases.h"
#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"
#include "support/temp_dir.h"

namespace tarvex {
namespace {

using test::CLI;
using test::RunOptions;
using test::RunProgram;
using test::RunResult;
using unittest::ReadText;
using unittest::TempDir;
using unittest::WriteText;

// Runs import and export as a user would, on case files, redirected input, pipes and paths that
// can't be used, and compares exit codes, whole messages and the resulting files. Accepted input
// is checked either by exporting it again or against the table bytes that ImportCsv gives here for
// the same text. Refused input must leave the scratch folder as it was, so a partial or temporary
// file counts as a failure too. Cases that need redirection go through a shell line, which finds
// its paths in environment variables.
std::string TableBytesOf(const std::string& csv) {
    ProgramTable table;
    InitProgramTable(table);
    EXPECT_FALSE(ImportCsv(csv, table).has_value());
    return {reinterpret_cast<const char*>(table.bytes), TABLE_SIZE};
}

// What a message shows must not steer the terminal: no control byte but the line ends.
bool OnlyLineEndsAmongControls(const std::string& text) {
    for (const char c : text) {
        // Plain char may be signed, and then the UTF-8 bytes of the Chinese text would be negative
        // and count as below 0x20. As unsigned values they are 0x80 or more and pass.
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7F) {
            return false;
        }
    }
    return true;
}

// Runs a shell line with the paths in its environment, so that no path needs quoting.
RunResult Shell(const std::string& line,
                const std::vector<std::pair<std::string, std::string>>& env) {
    RunOptions options;
    options.env = env;
    // Every line can therefore start the program as "$CLI" without its caller passing the path.
    options.env.emplace_back("CLI", CLI);
    // The exit code is the shell's, which is that of the last command it ran, so the program has
    // to come last in a pipeline or have its status passed on.
    return RunProgram("/bin/sh", {"-c", line}, options);
}

// --- the case files ------------------------------------------------------------------------------

class CliCsvFileRefusals : public ::testing::TestWithParam<test::CsvFileRefusal> {};

TEST_P(CliCsvFileRefusals, GiveTheWholeMessageAndWriteNothing) {
    const test::CsvFileRefusal& c = GetParam();
    TempDir dir;
    const std::string in = test::CsvCasePath(c.file);
    const RunResult r = RunProgram(CLI, {"import", in, "-o", dir.File("new.tvx")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    // Equality, not a search: the message must hold the file, the reason and the closing line,
    // with nothing before, between or after them.
    EXPECT_EQ(r.err, "tarvex-cli: " + in + ": " + c.english + "\ntarvex-cli: nothing written\n");
    EXPECT_TRUE(OnlyLineEndsAmongControls(r.err)) << r.err;
    // The folder must be empty, so neither the target nor a temporary file beside it may be left
    // behind.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, CliCsvFileRefusals, ::testing::ValuesIn(test::CSV_FILE_REFUSALS),
                         [](const ::testing::TestParamInfo<test::CsvFileRefusal>& info) {
                             const std::string file = info.param.file;
                             // Test names may hold only letters, digits and underscores, so the
                             // name ends before the first dot: type_3_unmarked.csv becomes
                             // type_3_unmarked.
                             return file.substr(0, file.find('.'));
                         });

class CliCsvFileReads : public ::testing::TestWithParam<test::CsvFileRead> {};

TEST_P(CliCsvFileReads, ImportAndExportBack) {
    const test::CsvFileRead& c = GetParam();
    TempDir dir;
    const RunResult r =
        RunProgram(CLI, {"import", test::CsvCasePath(c.file), "-o", dir.File("week.tvx")});
    // Fatal, because the export below needs the file this import writes.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const RunResult back = RunProgram(CLI, {"export", dir.File("week.tvx")});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    // The first three bytes are the UTF-8 byte order mark. This header is expected for each case
    // file, however its own header was written, so the cases list only the rows after it.
    const std::string header =
        "\xEF\xBB\xBF程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,"
        "电源开关,分区开关\r\n";
    EXPECT_EQ(back.out, header + c.rows);
}

INSTANTIATE_TEST_SUITE_P(Files, CliCsvFileReads, ::testing::ValuesIn(test::CSV_FILE_READS),
                         [](const ::testing::TestParamInfo<test::CsvFileRead>& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// --- where the CSV comes from --------------------------------------------------------------------

struct InputCase {
    const char* name;
    const char* line;  // $IN the CSV file, $OUT the schedule to write, $DIR a scratch folder
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCsvInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(CliCsvInputs, AreReadToTheirEnd) {
    TempDir dir;
    const std::string in = test::CsvCasePath("quotes_in_notes.csv");
    const RunResult r =
        Shell(GetParam().line, {{"IN", in}, {"OUT", dir.File("week.tvx")}, {"DIR", dir.File("")}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Input cut short at a pause or between two pieces would give another table or a refusal, so
    // equal bytes show that it was read to its end.
    EXPECT_EQ(ReadText(dir.File("week.tvx")),
              TableBytesOf(test::ReadCsvCase("quotes_in_notes.csv")));
}

// In the FIFO case head sends bytes 1 to 100 and tail starts at byte 101, so the pieces join
// without gap or overlap. The program's status is saved before wait, which would replace it, and
// wait lets the background writer finish before the shell exits. A failed mkfifo exits with 9, so
// it isn't mistaken for a result of the program.
INSTANTIATE_TEST_SUITE_P(
    Ways, CliCsvInputs,
    ::testing::Values(
        InputCase{"dash_redirected", "\"$CLI\" import - -o \"$OUT\" < \"$IN\""},
        InputCase{"dash_from_a_pipe", "cat \"$IN\" | \"$CLI\" import - -o \"$OUT\""},
        InputCase{"dev_stdin_from_a_pipe", "cat \"$IN\" | \"$CLI\" import /dev/stdin -o \"$OUT\""},
        // A writer that is slow to come and gives its bytes in pieces.
        InputCase{"fifo",
                  "mkfifo \"$DIR/in.fifo\" || exit 9; "
                  "{ sleep 0.2; head -c 100 \"$IN\"; sleep 0.2; tail -c +101 \"$IN\"; } "
                  "> \"$DIR/in.fifo\" & \"$CLI\" import \"$DIR/in.fifo\" -o \"$OUT\"; "
                  "status=$?; wait; exit $status"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(CliCsvInput, StandardInputIsNamedSoInItsRefusals) {
    TempDir dir;
    // A refusal normally begins with the path of the file; with "-" there is none, so the message
    // has to say "standard input" in its place.
    const RunResult refused =
        Shell("\"$CLI\" import - -o \"$OUT\" < \"$IN\"",
              {{"IN", test::CsvCasePath("type_3_unmarked.csv")}, {"OUT", dir.File("week.tvx")}});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err,
              "tarvex-cli: standard input: line 3, type: 3 is not a valid type (MP3, FM, 关闭)\n"
              "tarvex-cli: nothing written\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// The limit holds for input without a length: 4 MiB of blank lines are read (and are an empty
// file), one byte more is refused unread.
TEST(CliCsvInput, APipeIsReadUpToTheSizeLimit) {
    TempDir dir;
    const std::string atLimit = std::to_string(CSV_MAX_SIZE);
    const std::string overLimit = std::to_string(CSV_MAX_SIZE + 1);
    // Zero bytes turned into line feeds give input of an exact size with no content, and a pipe
    // has no length to ask for beforehand, so the limit has to be kept while reading.
    const std::string line =
        "head -c \"$SIZE\" /dev/zero | tr '\\000' '\\n' | \"$CLI\" import - -o \"$OUT\"";
    const RunResult full = Shell(line, {{"SIZE", atLimit}, {"OUT", dir.File("week.tvx")}});
    // Both runs end with 3, so only the message tells them apart: at the limit the complaint is
    // about the missing header, which means the size was accepted, and one byte later it is about
    // the size.
    EXPECT_EQ(full.exitCode, 3);
    EXPECT_EQ(full.err,
              "tarvex-cli: standard input: line 1: the file is empty; it has no header row\n"
              "tarvex-cli: nothing written\n");
    const RunResult over = Shell(line, {{"SIZE", overLimit}, {"OUT", dir.File("week.tvx")}});
    EXPECT_EQ(over.exitCode, 3);
    EXPECT_EQ(over.err,
              "tarvex-cli: standard input: line 1: the file is too large to be a schedule (over 4 "
              "MiB)\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// --- why a file was not read or not written ------------------------------------------------------

TEST(CliCsvInput, AnUnreadableInputSaysWhy) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("folder.csv").c_str(), 0755), 0);
    const struct {
        std::string in;
        // System errors are expected in the words of strerror, so the test follows the platform's
        // texts. /dev/null can be opened without an error and is refused for its kind, hence a
        // text of its own.
        std::string reason;
    } rows[] = {{dir.File("missing.csv"), std::strerror(ENOENT)},
                {dir.File("folder.csv"), std::strerror(EISDIR)},
                {"/dev/null", "not a regular file or a pipe"}};
    for (const auto& row : rows) {
        const RunResult r = RunProgram(CLI, {"import", row.in, "-o", dir.File("week.tvx")});
        EXPECT_EQ(r.exitCode, 3) << row.in;
        EXPECT_EQ(r.err, "打开文件失败\ntarvex-cli: " + row.in + ": " + row.reason + "\n");
    }
    // The folder made above is the one name allowed to remain, so no refused import has created
    // week.tvx.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"folder.csv"});
}

TEST(CliCsvOutput, AFailedWriteGivesTheReason) {
    TempDir dir;
    ASSERT_TRUE(WriteText(dir.File("week.csv"), test::ReadCsvCase("quotes_in_notes.csv")));
    // The export half needs a valid schedule to read, or its failure could come from the input and
    // not from the output path.
    ASSERT_EQ(
        RunProgram(CLI, {"import", dir.File("week.csv"), "-o", dir.File("week.tvx")}).exitCode, 0);
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
    const struct {
        std::string out;
        std::string reason;
    } rows[] = {{dir.File("folder"), std::strerror(EISDIR)},
                {dir.File("no/such/out"), std::strerror(ENOENT)},
                {"/dev/full", "not a regular file; only a regular file is written"}};
    // Import and export are held to one expected text for each path, so both must report a failed
    // write in the same way.
    for (const auto& row : rows) {
        const std::string expected =
            "保存文件失败\ntarvex-cli: " + row.out + ": " + row.reason + "\n";
        const RunResult import = RunProgram(CLI, {"import", dir.File("week.csv"), "-o", row.out});
        EXPECT_EQ(import.exitCode, 3) << row.out;
        EXPECT_EQ(import.err, expected);
        // The same schedule is read again for each row, so the output path is the only thing that
        // differs.
        const RunResult exported = RunProgram(CLI, {"export", dir.File("week.tvx"), "-o", row.out});
        EXPECT_EQ(exported.exitCode, 3) << row.out;
        EXPECT_EQ(exported.err, expected);
    }
}

TEST(CliCsvHelp, ImportNamesItsInputsAndItsLimit) {
    const RunResult help = RunProgram(CLI, {"import", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Only the fragments are looked for, leaving the rest of the help text free to change.
    EXPECT_NE(help.out.find("4 MiB"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("standard input"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace tarvex
