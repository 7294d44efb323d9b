// No command writes over a file it reads: an output named by -o, or standard output redirected
// into a file, that is one of the command's inputs by any path, hard link or symbolic link is
// refused with exit 2 before anything is read or written, and the file keeps its bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_cli.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"
#include "support/temp_dir.h"

namespace tarvex {
namespace {

using test::RunProgram;
using test::RunResult;
using unittest::ReadText;
using unittest::TempDir;

const std::string CLI = TARVEX_CLI_PATH;

// A schedule with one entry, and its CSV form, in `dir`; plus every other name for each.
void Prepare(const TempDir& dir) {
    ProgramTable table;
    InitProgramTable(table);
    EditorEntry e{};
    e.inUse = 1;
    e.hour = 8;
    e.weekdays[1] = 1;
    e.tracks[0] = 3;
    e.zones[0] = 1;
    DeviceEntry record{};
    PackEntry(e, record);
    StoreEntry(table, 0, 0, record);
    ASSERT_EQ(WriteScheduleFile(dir / "s.tvx", table), FileStatus::Ok);
    ASSERT_EQ(WriteScheduleFile(dir / "other.tvx", table), FileStatus::Ok);
    const std::string csv = ExportCsv(table);
    ASSERT_EQ(WriteFileReplacing(dir / "x.csv", csv.data(), csv.size()), FileStatus::Ok);
    std::filesystem::create_hard_link(dir / "s.tvx", dir / "hard.tvx");
    std::filesystem::create_symlink(dir / "s.tvx", dir / "soft.tvx");
    std::filesystem::create_symlink("x.csv", dir / "soft.csv");
    std::filesystem::create_directory(dir / "sub");
}

struct OwnInputCase {
    const char* name;
    // The command; "@" stands for the folder. With `shell`, run by /bin/sh for its redirection.
    std::string command;
    bool shell;
    const char* victim;  // the file that must keep its bytes
    const char* says;    // part of the message
};

void PrintTo(const OwnInputCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Expand(std::string text, const std::string& dir) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, dir);
        at += dir.size();
    }
    return text;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

class CliOwnInput : public ::testing::TestWithParam<OwnInputCase> {};

TEST_P(CliOwnInput, IsRefusedWithExitTwoAndTheFileKeepsItsBytes) {
    const OwnInputCase& c = GetParam();
    TempDir dir;
    Prepare(dir);
    const std::string before = ReadText(dir / c.victim);
    ASSERT_FALSE(before.empty());
    const std::string command = Expand(c.command, dir.Path());
    const RunResult r = c.shell ? RunProgram("/bin/sh", {"-c", "'" + CLI + "' " + command})
                                : RunProgram(CLI, Words(command));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err.rfind("tarvex-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(dir / c.victim), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOwnInput,
    ::testing::Values(
        OwnInputCase{"export_onto_itself", "export @/s.tvx -o @/s.tvx", false, "s.tvx",
                     "is the input file"},
        OwnInputCase{"export_by_another_path", "export @/s.tvx -o @/sub/../s.tvx", false, "s.tvx",
                     "is the input file"},
        OwnInputCase{"export_onto_a_hard_link", "export @/s.tvx -o @/hard.tvx", false, "s.tvx",
                     "is the input file"},
        OwnInputCase{"export_onto_a_symbolic_link", "export @/s.tvx -o @/soft.tvx", false, "s.tvx",
                     "is the input file"},
        OwnInputCase{"export_from_a_link_onto_its_file", "export @/soft.tvx -o @/s.tvx", false,
                     "s.tvx", "is the input file"},
        OwnInputCase{"import_onto_itself", "import @/x.csv -o @/x.csv", false, "x.csv",
                     "is the input file"},
        OwnInputCase{"import_onto_a_symbolic_link", "import @/x.csv -o @/soft.csv", false, "x.csv",
                     "is the input file"},
        OwnInputCase{"export_appended_to_its_input", "export @/s.tvx >> @/s.tvx", true, "s.tvx",
                     "standard output is the input file"},
        OwnInputCase{"show_appended_to_its_input", "show @/s.tvx >> @/hard.tvx", true, "s.tvx",
                     "standard output is the input file"},
        OwnInputCase{"check_appended_to_its_input", "check @/s.tvx >> @/soft.tvx", true, "s.tvx",
                     "standard output is the input file"},
        OwnInputCase{"diff_appended_to_its_second_input", "diff @/other.tvx @/s.tvx >> @/s.tvx",
                     true, "s.tvx", "standard output is the input file"},
        OwnInputCase{"download_appended_to_its_input", "download @/s.tvx --com 1 >> @/s.tvx", true,
                     "s.tvx", "standard output is the input file"}),
    [](const ::testing::TestParamInfo<OwnInputCase>& info) { return info.param.name; });

// The same commands with outputs apart from their inputs run as before.
TEST(CliOwnInput, OtherOutputsAndTwoNamesOfOneInputAreFine) {
    TempDir dir;
    Prepare(dir);
    const RunResult exported = RunProgram(CLI, {"export", dir / "s.tvx", "-o", dir / "new.csv"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(ReadText(dir / "new.csv"), ReadText(dir / "x.csv"));
    const RunResult imported = RunProgram(CLI, {"import", dir / "x.csv", "-o", dir / "new.tvx"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadText(dir / "new.tvx"), ReadText(dir / "s.tvx"));
    // diff of one file under two names reads it twice and writes nothing.
    const RunResult same = RunProgram(CLI, {"diff", dir / "s.tvx", dir / "hard.tvx"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    const RunResult listed = RunProgram(
        "/bin/sh", {"-c", "'" + CLI + "' show '" + dir / "s.tvx" + "' >> '" + dir / "list.txt'"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_FALSE(ReadText(dir / "list.txt").empty());
}

}  // namespace
}  // namespace tarvex
