// tarvex-cli without a unit: `show` on schedule files written here, the window's file verdicts,
// the help texts and the refusal of bad command lines. Every case runs the real binary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "schedule_view.h"
#include "support/temp_dir.h"

namespace tarvex {
namespace {

using test::Lines;
using test::RunOptions;
using test::RunProgram;
using test::RunResult;
using unittest::TempDir;

// The path is compiled in through TARVEX_CLI_PATH, so the cases run that binary and not whichever
// one a PATH search would find.
const std::string CLI = TARVEX_CLI_PATH;

// Value initialisation zeroes every field before inUse is set, so a fixture entry names just the
// fields it wants shown; the others stay 0 and come out as empty cells or as 00 in the time.
EditorEntry Blank() {
    EditorEntry e{};
    e.inUse = 1;
    return e;
}

// Both indices count from zero: Store(table, 0, 98, e) fills the row shown as program 1, 099. The
// function returns void because ASSERT_EQ needs that. A failed ASSERT_EQ leaves this helper, not
// its caller, so FixtureTable would go on with the entry missing.
void Store(ProgramTable& table, unsigned p, unsigned i, const EditorEntry& e) {
    DeviceEntry record{};
    PackEntry(e, record);
    ASSERT_EQ(StoreEntry(table, p, i, record), 1);
}

// A schedule with one entry of every kind the list shows differently.
ProgramTable FixtureTable() {
    // Slots that get no entry below stay as InitProgramTable leaves them, and the tests expect
    // those rows to show a sequence number and nothing else.
    ProgramTable table;
    InitProgramTable(table);

    // Weekday digits are the array index, while switches and zones print index plus one in two
    // digits. Days 1 to 5 give "1,2,3,4,5,", power[0] and power[1] give "01,02,", zones[0] and
    // zones[2] give "01,03,".
    EditorEntry workday = Blank();  // program 1, 001
    workday.hour = 7;
    workday.minute = 30;
    for (int d = 1; d <= 5; ++d) {
        workday.weekdays[d] = 1;
    }
    workday.type = TYPE_MP3;
    workday.command = CMD_SINGLE;
    workday.tracks[0] = 12;
    workday.power[0] = workday.power[1] = 1;
    workday.zones[0] = workday.zones[2] = 1;
    Store(table, 0, 0, workday);

    // No power switch is set here, which leaves an empty cell between two filled ones. Skipping
    // slot 002 also puts an empty row between two used rows.
    EditorEntry radio = Blank();  // program 1, 003
    radio.hour = 12;
    radio.second = 5;
    radio.weekdays[0] = radio.weekdays[6] = 1;
    radio.type = TYPE_FM;
    radio.command = CMD_SINGLE;
    radio.tracks[0] = 7;
    // With all sixteen zones on, this row carries the longest zone text, ALL_ZONES.
    for (auto& zone : radio.zones) {
        zone = 1;
    }
    Store(table, 0, 2, radio);

    // Slot index 98 is the last of a program's 99, so this entry covers the end of the block. It
    // sets no weekday and no zone, and its five tracks come out as three-digit numbers,
    // "001,002,003,004,005,", unlike the plain "12" of a single track.
    EditorEntry group = Blank();  // program 1, 099
    group.hour = 23;
    group.minute = 59;
    group.second = 59;
    group.type = TYPE_MP3;
    group.command = CMD_GROUP;
    for (int k = 0; k < 5; ++k) {
        group.tracks[k] = static_cast<std::uint16_t>(k + 1);
    }
    group.power[3] = 1;
    Store(table, 0, 98, group);

    // Command and track hold real values on purpose: if they were left at 0, the test could not
    // tell a hidden cell from an empty one. zones[15] is the highest zone and prints as "16,".
    EditorEntry off = Blank();  // program 3, 005
    off.hour = 18;
    off.type = TYPE_OFF;
    off.command = CMD_REPEAT_ALL;  // not shown for 关闭
    off.tracks[0] = 33;
    off.weekdays[3] = 1;
    off.power[1] = 1;
    off.zones[15] = 1;
    Store(table, 2, 4, off);

    // Program 4, 011: bytes that are not marked present show as an empty row.
    std::uint8_t* raw = table.Entry(3, 10);
    // Bytes 0 and 1 and the last byte of the entry keep what InitProgramTable gave them; the bytes
    // between are filled. The row must still come out empty, so the listing has to go by the mark
    // and not by whether the entry holds data.
    for (std::size_t k = 2; k < ENTRY_SIZE - 1; ++k) {
        raw[k] = 0x5A;
    }
    return table;
}

// EXPECT_EQ and not ASSERT_EQ, since a function that returns a value cannot use the fatal form.
// The path is returned even if the write failed, and the caller's own checks then fail as well.
std::string WriteFixture(const TempDir& dir) {
    const std::string path = dir.File("fixture.tvx");
    EXPECT_EQ(WriteScheduleFile(path, FixtureTable()), FileStatus::Ok);
    return path;
}

// A size of 0 still creates the file, because opening the stream does that. The stream closes on
// return, so the bytes are on file before the tool is started.
void WriteBytes(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::string bytes(size, '\x01');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The cells of a text row: runs of two or more blanks separate them, empty cells vanish.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t k = 0;
    while (k < line.size()) {
        // A single blank stays inside its cell. For "001  07:30:00" the search stops at 3, the
        // cell is "001", and the next one starts at 5. Without a further pair of blanks the cell
        // runs to the end of the line. As empty cells vanish, the result does not tell which
        // column a text stood in; ColumnOf covers that.
        std::size_t end = line.find("  ", k);
        if (end == std::string::npos) {
            end = line.size();
        }
        cells.push_back(line.substr(k, end - k));
        k = line.find_first_not_of(' ', end);
        if (k == std::string::npos) {
            break;
        }
    }
    return cells;
}

// The terminal column at which `cell` starts in `line`.
std::size_t ColumnOf(const std::string& line, const std::string& cell) {
    // find gives a byte offset, which is no column once CJK text precedes the cell: such a
    // character takes three bytes in UTF-8 but two terminal cells. Measuring the prefix with
    // DisplayWidth makes heading and row comparable. The first match counts, so the cell's text
    // must not occur earlier in the line.
    const std::size_t at = line.find(cell);
    return at == std::string::npos ? std::string::npos : DisplayWidth(line.substr(0, at));
}

// Nine columns, hence eight commas in a row with empty cells: one after the program name and seven
// after the sequence number.
const std::string HEADER_CSV = "程序,序号,时间,星期,曲目类型,控制命令,曲目/频道,电源开关,分区开关";
// The comma after the last zone belongs to the text, as in the other lists of days, tracks and
// switches.
const std::string ALL_ZONES = "01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,";

TEST(CliShowTest, TextShowsEveryProgramWithTheListTexts) {
    TempDir dir;
    const RunResult r = RunProgram(CLI, {"show", WriteFixture(dir)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    // Four blocks: name, headings, 99 rows; a blank line between blocks.
    ASSERT_EQ(lines.size(), 4u * 101 + 3);
    const char* names[] = {"第一套程序", "第二套程序", "第三套程序", "第四套程序"};
    for (unsigned p = 0; p < 4; ++p) {
        const std::size_t top = p * 102;
        EXPECT_EQ(lines[top], names[p]);
        EXPECT_EQ(Cells(lines[top + 1]),
                  (std::vector<std::string>{"序号", "时间", "星期", "曲目类型", "控制命令",
                                            "曲目/频道", "电源开关", "分区开关"}));
        for (unsigned i = 0; i < 99; ++i) {
            char seq[8];
            std::snprintf(seq, sizeof seq, "%03u", i + 1);
            EXPECT_EQ(lines[top + 2 + i].substr(0, 3), seq);
        }
        // The last block has no separator after it. Its top + 101 would be 407, one past the last
        // index of the 407 lines.
        if (p < 3) {
            EXPECT_EQ(lines[top + 101], "");
        }
    }
    const std::string& heading = lines[1];
    const std::string& workday = lines[2];
    EXPECT_EQ(Cells(workday), (std::vector<std::string>{"001", "07:30:00", "1,2,3,4,5,", "MP3",
                                                        "单曲播放", "12", "01,02,", "01,03,"}));
    // The columns line up under their headings, CJK headings counting two cells a character.
    EXPECT_EQ(ColumnOf(workday, "MP3"), ColumnOf(heading, "曲目类型"));
    EXPECT_EQ(ColumnOf(workday, "01,02,"), ColumnOf(heading, "电源开关"));
    EXPECT_EQ(ColumnOf(workday, "01,03,"), ColumnOf(heading, "分区开关"));
    // The comparison takes the whole line: an empty row is its bare number, with no blanks padding
    // the missing cells.
    EXPECT_EQ(lines[3], "002");
    EXPECT_EQ(Cells(lines[4]), (std::vector<std::string>{"003", "12:00:05", "0,6,", "FM",
                                                         "单曲播放", "7", ALL_ZONES}));
    // Cells drops the empty switch cell, so the list above would also match if the zones had slid
    // one column to the left. The column check rules that out.
    EXPECT_EQ(ColumnOf(lines[4], ALL_ZONES), ColumnOf(heading, "分区开关"));
    // Index 100 is the last row of the first block: two lines of name and headings, then slot
    // index 98. Weekdays and zones are unset and so missing from the list.
    EXPECT_EQ(Cells(lines[100]), (std::vector<std::string>{"099", "23:59:59", "MP3", "分组播放",
                                                           "001,002,003,004,005,", "04,"}));
    // Program 3, entry 005: 关闭 shows no command and no track.
    const std::string& off = lines[2 * 102 + 2 + 4];
    EXPECT_EQ(Cells(off),
              (std::vector<std::string>{"005", "18:00:00", "3,", "关闭", "02,", "16,"}));
    // The suppressed command and track must still take up their width, or the switches would move
    // left under another heading.
    EXPECT_EQ(ColumnOf(off, "02,"), ColumnOf(heading, "电源开关"));
    // Program 4, entry 011: not present.
    EXPECT_EQ(lines[3 * 102 + 2 + 10], "011");
}

TEST(CliShowTest, CsvHasTheSameColumnsWithTheProgramFirst) {
    TempDir dir;
    const RunResult r = RunProgram(CLI, {"show", WriteFixture(dir), "--csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 4 * 99);
    EXPECT_EQ(lines[0], HEADER_CSV);
    EXPECT_EQ(lines[1],
              "第一套程序,001,07:30:00,\"1,2,3,4,5,\",MP3,单曲播放,12,\"01,02,\",\"01,03,\"");
    // Empty rows keep their seven commas, so a reader of the CSV finds nine fields in every row.
    EXPECT_EQ(lines[2], "第一套程序,002,,,,,,,");
    EXPECT_EQ(lines[3], "第一套程序,003,12:00:05,\"0,6,\",FM,单曲播放,7,,\"" + ALL_ZONES + "\"");
    // The closing comma outside the quotes is the separator before the empty zone field; the one
    // inside "04," belongs to the switch text.
    EXPECT_EQ(lines[99], "第一套程序,099,23:59:59,,MP3,分组播放,\"001,002,003,004,005,\",\"04,\",");
    // Quotes appear around the fields that contain a comma. 关闭 is followed by two empty fields,
    // the command and track that the entry holds but the list hides.
    EXPECT_EQ(lines[1 + 2 * 99 + 4], "第三套程序,005,18:00:00,\"3,\",关闭,,,\"02,\",\"16,\"");
    EXPECT_EQ(lines[1 + 3 * 99 + 10], "第四套程序,011,,,,,,,");
}

TEST(CliShowTest, ProgramAndInUseNarrowTheListing) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    // Each row pairs options with the exact lines expected. Program 2 holds no entry, so its case
    // shows that the heading is printed even when nothing follows it and that an empty result is
    // still exit 0.
    const struct {
        std::vector<std::string> extra;
        std::vector<std::string> lines;
    } rows[] = {
        {{"--program", "3", "--in-use", "--csv"},
         {HEADER_CSV, "第三套程序,005,18:00:00,\"3,\",关闭,,,\"02,\",\"16,\""}},
        {{"--program", "2", "--in-use", "--csv"}, {HEADER_CSV}},
        {{"--program", "1", "--in-use", "--csv"},
         {HEADER_CSV,
          "第一套程序,001,07:30:00,\"1,2,3,4,5,\",MP3,单曲播放,12,\"01,02,\",\"01,03,\"",
          "第一套程序,003,12:00:05,\"0,6,\",FM,单曲播放,7,,\"" + ALL_ZONES + "\"",
          "第一套程序,099,23:59:59,,MP3,分组播放,\"001,002,003,004,005,\",\"04,\","}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {"show", file};
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        const RunResult r = RunProgram(CLI, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // extra[1] is the program number in every row of the table, which is enough to tell the
        // cases apart in a failure message.
        EXPECT_EQ(Lines(r.out), row.lines) << row.extra[1];
    }
    // Text form of one program: its name, the headings and its 99 rows, nothing else.
    const RunResult r = RunProgram(CLI, {"show", file, "--program", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // One name, one heading line and 99 rows make 101, so the last entry is at index 100 and no
    // blank line follows the block.
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], "第四套程序");
    EXPECT_EQ(lines[100], "099");
}

TEST(CliShowTest, AFreshTableShowsOnlySequenceNumbers) {
    TempDir dir;
    ProgramTable table;
    InitProgramTable(table);
    const std::string file = dir.File("veksystem.tvx");
    ASSERT_EQ(WriteScheduleFile(file, table), FileStatus::Ok);
    const RunResult r = RunProgram(CLI, {"show", file, "--csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 397u);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        // find returns the first run of seven commas, and that run must begin seven characters
        // before the end. A filled cell would break the run, and an eighth comma would move the
        // first match forward, so both fail.
        EXPECT_EQ(lines[k].find(",,,,,,,"), lines[k].size() - 7) << lines[k];
    }
}

// The size is what the test writes to disk; the text goes into failure messages.
struct LengthCase {
    std::size_t size;
    const char* what;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of LengthCase. Without it the parameter would be printed as raw bytes, including a pointer value
// that can change from run to run.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.size << " bytes";
}

class CliWrongLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CliWrongLengthTest, GivesTheWindowsVerdictWithTheFullPath) {
    TempDir dir;
    WriteBytes(dir.File("short.tvx"), GetParam().size);
    // A relative name: the verdict names the file by its full path, as the window's chooser does.
    RunOptions options;
    options.workingDir = dir.Path();
    // Both commands read a schedule, so both must give the same verdict and the same exit code for
    // the same file.
    for (const char* command : {"show", "download"}) {
        std::vector<std::string> args = {command, "short.tvx"};
        // The conversion to std::string matters: comparing two const char pointers with == would
        // compare addresses and not the words.
        if (std::string(command) == "download") {
            // The file is refused before any port is tried: this device does not exist.
            args.insert(args.end(), {"--device", dir.File("no-such-device")});
        }
        const RunResult r = RunProgram(CLI, args, options);
        EXPECT_EQ(r.exitCode, 3) << GetParam().what << " " << command;
        EXPECT_EQ(r.out, "");
        // at(0) throws when stderr is empty, which GoogleTest reports as a failure of this case,
        // whereas [0] on an empty vector would be undefined behaviour.
        EXPECT_EQ(Lines(r.err).at(0), "文件" + dir.File("short.tvx") + ", 长度不对！")
            << GetParam().what << " " << command;
    }
}

// The accepted length is exactly 9504. The cases sit one byte to either side of it, at nothing,
// and at 19008, which a check for whole multiples of a table would let through.
INSTANTIATE_TEST_SUITE_P(Lengths, CliWrongLengthTest,
                         ::testing::Values(LengthCase{9503, "one byte short"},
                                           LengthCase{9505, "one byte long"},
                                           LengthCase{0, "empty"},
                                           LengthCase{2 * 9504, "two tables"}));

TEST(CliShowTest, AnyNineThousandFiveHundredAndFourBytesAreAccepted) {
    TempDir dir;
    WriteBytes(dir.File("ones.tvx"), 9504);
    const RunResult r = RunProgram(CLI, {"show", dir.File("ones.tvx"), "--in-use"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // No entry carries the presence mark, so only names and headings remain.
    EXPECT_EQ(Lines(r.out).size(), 4u * 2 + 3);
}

TEST(CliShowTest, AFileThatDoesNotOpenGivesTheWindowsText) {
    TempDir dir;
    ::mkdir(dir.File("folder.tvx").c_str(), 0755);
    // A FIFO nobody writes to must not make the tool wait for a writer.
    ASSERT_EQ(::mkfifo(dir.File("fifo.tvx").c_str(), 0644), 0);
    for (const std::string& path :
         {dir.File("missing.tvx"), dir.File("folder.tvx"), dir.File("fifo.tvx")}) {
        // The limit turns a blocking open into a failed check: if the tool waited on the FIFO,
        // RunProgram would stop after ten seconds and timedOut would say so, and the suite would
        // not hang.
        RunOptions bounded;
        bounded.limit = std::chrono::seconds(10);
        const RunResult r = RunProgram(CLI, {"show", path}, bounded);
        EXPECT_FALSE(r.timedOut) << path;
        EXPECT_EQ(r.exitCode, 3) << path;
        EXPECT_EQ(r.out, "");
        // Fatal, because the next line indexes the first element, which an empty vector does not
        // have.
        ASSERT_FALSE(Lines(r.err).empty());
        EXPECT_EQ(Lines(r.err)[0], "打开文件失败") << path;
        EXPECT_NE(r.err.find(path), std::string::npos);
    }
}

TEST(CliShowTest, AnUnreadableFileGivesTheWindowsTextAlsoForRoot) {
    // Root reads any file, so the unreadable case runs in a child that gave up root.
    TempDir dir;
    // The file is written first and loses its permission bits afterwards. The directory is then
    // opened to mode 0755 so that the unprivileged user below can reach the file, and the refusal
    // comes from the file itself and not from the path to it.
    const std::string file = WriteFixture(dir);
    ::chmod(file.c_str(), 0000);
    ::chmod(dir.Path().c_str(), 0755);
    // For an ordinary user mode 0000 is enough, since it shuts out the owner too, and no child is
    // needed.
    if (::geteuid() != 0) {
        const RunResult r = RunProgram(CLI, {"show", file});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(Lines(r.err).at(0), "打开文件失败");
        return;
    }
    // A process that gives up root with setuid cannot take it back, so this happens in a child and
    // the rest of the suite keeps its rights. GoogleTest failures recorded in the child would stay
    // in its copy of memory, hence the plain bool and the exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to go first: after setuid the process no longer has the right to change
        // its group. Status 100 keeps a failed switch of user apart from a wrong answer of the
        // tool, which gives 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(100);
        }
        const RunResult r = RunProgram(CLI, {"show", file});
        // The size test stands before [0] so that an empty stderr makes the result false. The
        // child then leaves through _exit, which runs no destructors, so its copy of dir is not
        // destroyed while the parent still uses the original.
        const bool ok = r.exitCode == 3 && Lines(r.err).size() >= 1 &&
                        Lines(r.err)[0] == "打开文件失败" && r.out.empty();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only for a child that exited by itself, so a child killed by a
    // signal has to be ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child saw another result";
}

TEST(CliHelpTest, ToolAndEveryCommandHaveHelp) {
    // The usage texts are prefixes, not whole lines. The row with "--at garbage" shows that a
    // request for help wins over a value that would otherwise be refused with exit code 2.
    const struct {
        std::vector<std::string> args;
        const char* usage;
    } rows[] = {
        {{"--help"}, "Usage: tarvex-cli COMMAND"},
        {{"-h"}, "Usage: tarvex-cli COMMAND"},
        {{"help"}, "Usage: tarvex-cli COMMAND"},
        {{"show", "--help"}, "Usage: tarvex-cli show FILE"},
        {{"help", "show"}, "Usage: tarvex-cli show FILE"},
        {{"download", "--help"}, "Usage: tarvex-cli download FILE"},
        {{"set-clock", "--help"}, "Usage: tarvex-cli set-clock"},
        {{"set-clock", "--at", "garbage", "-h"}, "Usage: tarvex-cli set-clock"},
        {{"ports", "--help"}, "Usage: tarvex-cli ports"},
    };
    for (const auto& row : rows) {
        const RunResult r = RunProgram(CLI, row.args);
        EXPECT_EQ(r.exitCode, 0) << row.args[0];
        // rfind with position 0 can match only at the very start, which makes this a test for a
        // prefix: the usage line must come first on stdout.
        EXPECT_EQ(r.out.rfind(row.usage, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const RunResult tool = RunProgram(CLI, {"--help"});
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  "}) {
        // The leading newline and the blanks on both sides tie the digit to the start of a table
        // line, so a digit somewhere in the prose does not count. Codes 0 to 6 must all be there.
        EXPECT_NE(tool.out.find(std::string("\n") + code), std::string::npos)
            << "exit code" << code << "is documented";
    }
    for (const char* command : {"download", "set-clock"}) {
        const RunResult help = RunProgram(CLI, {command, "--help"});
        EXPECT_NE(help.out.find("--timeout SECONDS"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("default 300"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("0 means no limit"), std::string::npos) << help.out;
    }
}

TEST(CliUsageTest, BadCommandLinesExitWithTwoAndSayWhyOnStderr) {
    TempDir dir;
    const std::string file = WriteFixture(dir);
    // The numbers probe the edges: COM 40 is one above the range, the years 1999 and 2256 lie just
    // outside 2000 to 2255, 2023 is no leap year and June has 30 days. In the last row a device
    // stands between the two COM1 options, so comparing neighbours would not find the repeat.
    const struct {
        std::vector<std::string> args;
        const char* why;
    } rows[] = {
        {{}, "no command"},
        {{"upload", file}, "unknown command"},
        {{"show"}, "needs a schedule FILE"},
        {{"show", file, "--program", "5"}, "--program takes"},
        {{"show", file, "--baud", "9600"}, "not an option of show"},
        {{"download", file}, "needs --com N or --device PATH"},
        {{"download", file, "--com", "40"}, "0 to 39"},
        {{"download", file, "--com", "1", "--baud", "57600"}, "--baud takes"},
        {{"set-clock", "--com", "1"}, "needs --now or --at"},
        {{"set-clock", "--at", "2023-02-29 08:00:00", "--com", "1"}, "no such date"},
        {{"set-clock", "--at", "2024-06-31 08:00:00", "--com", "1"}, "no such date"},
        {{"set-clock", "--at", "1999-12-31 23:59:59", "--com", "1"}, "2000 to 2255"},
        {{"set-clock", "--at", "2256-01-01 00:00:00", "--com", "1"}, "2000 to 2255"},
        {{"set-clock", "--at", "2024-05-01 25:00:00", "--com", "1"}, "no such time"},
        {{"set-clock", "--at", "2024/05/01 10:00:00", "--com", "1"}, "YYYY-MM-DD HH:MM:SS"},
        {{"set-clock", "--now", "--com", "1", "--device", "/dev/null", "--com", "1"},
         "COM1 given twice"},
    };
    for (const auto& row : rows) {
        const RunResult r = RunProgram(CLI, row.args);
        // The first case has no arguments, so args[0] exists only for the others.
        const std::string line = row.args.empty() ? "(nothing)" : row.args[0];
        EXPECT_EQ(r.exitCode, 2) << line << ": " << r.err;
        EXPECT_EQ(r.out, "") << line;
        // The tool's name must open the message, while the reason may stand anywhere after it.
        EXPECT_EQ(r.err.rfind("tarvex-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(row.why), std::string::npos) << r.err;
    }
}

TEST(CliPortsTest, ListsWithoutFailing) {
    // The devices of this machine are unknown; a link in a private virtual-port directory is the
    // one port this test can count on.
    TempDir dir;
    const std::string ports = dir.File("tarvex");
    ASSERT_EQ(::mkdir(ports.c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/null", (ports + "/COM37").c_str()), 0);
    RunOptions options;
    // The tool looks for virtual ports in the tarvex directory below XDG_RUNTIME_DIR. Pointing the
    // variable at the temporary directory makes the link above visible to it.
    options.env = {{"XDG_RUNTIME_DIR", dir.Path()}};
    const RunResult r = RunProgram(CLI, {"ports"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // /dev/null is no serial device: listed among the ports that cannot be opened, with why.
    bool found = false;
    for (const std::string& line : Lines(r.out)) {
        // The tab ends the name, so a longer name that merely starts with COM37 does not match.
        // Lines for other ports are passed over, as they depend on the machine.
        if (line.rfind("COM37\t", 0) == 0) {
            found = true;
            EXPECT_EQ(line.find("\tavailable"), std::string::npos) << line;
        }
    }
    // Without this flag the test would pass when the port is not listed at all, because the check
    // inside the loop would never run.
    EXPECT_TRUE(found) << r.out;
}

TEST(CliViewTest, DisplayWidthAndCsvFields) {
    // These cases call the view functions directly and start no process. 曲目/频道 has four wide
    // characters and one slash, 4 * 2 + 1 = 9, and the full-width ！ counts two although it is
    // punctuation.
    const struct {
        const char* text;
        std::size_t width;
    } widths[] = {{"", 0},    {"001", 3},  {"序号", 4}, {"曲目/频道", 9},
                  {"MP3", 3}, {"1,2,", 4}, {"关闭", 4}, {"！", 2}};
    for (const auto& row : widths) {
        EXPECT_EQ(DisplayWidth(row.text), row.width) << row.text;
    }
    // A comma, a quote or a line break makes the field quoted, and a quote inside is doubled: a"b
    // becomes "a""b". Wide characters alone need no quotes, and empty text stays empty and does
    // not become a pair of quotes.
    const struct {
        const char* text;
        const char* field;
    } fields[] = {{"", ""},
                  {"MP3", "MP3"},
                  {"1,2,", "\"1,2,\""},
                  {"a\"b", "\"a\"\"b\""},
                  {"x\ny", "\"x\ny\""},
                  {"单曲播放", "单曲播放"}};
    for (const auto& row : fields) {
        EXPECT_EQ(CsvField(row.text), row.field) << row.text;
    }
}

}  // namespace
}  // namespace tarvex
