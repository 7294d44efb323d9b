// The round trip users make: tarvex-cli export, the file opened and saved as CSV by LibreOffice
// Calc with its default options on a Chinese and on an English desktop, tarvex-cli import. Calc
// turns what it recognises into dates and times and saves them as it shows them; the schedule
// must come back all the same. Runs where LibreOffice is installed (scripts/deps installs
// libreoffice-calc-nogui) and skips, saying so, where it is not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// soffice on PATH, or "" when LibreOffice is not installed.
std::string FindOffice() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/soffice";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// Every entry in use, as the page makes them (times across the day, around noon and midnight
// most of all, every shape of list), and a few with values only a marked cell holds.
ProgramTable FullTable() {
    std::mt19937 rng(2027);
    const auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    static const std::uint8_t HOURS[] = {0, 0, 1, 11, 12, 12, 13, 23};
    ProgramTable table;
    InitProgramTable(table);
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            EditorEntry e{};
            e.inUse = 1;
            e.hour = pick(2) == 0 ? HOURS[pick(8)] : static_cast<std::uint8_t>(pick(24));
            e.minute = static_cast<std::uint8_t>(pick(60));
            e.second = static_cast<std::uint8_t>(pick(60));
            // Runs of ticked members most of the time, so that ranges of every length appear.
            const bool runs = pick(3) != 0;
            std::uint8_t last = 0;
            const auto flag = [&] {
                last = runs && pick(4) != 0 ? last : static_cast<std::uint8_t>(pick(2));
                return last;
            };
            for (auto& day : e.weekdays) {
                day = flag();
            }
            e.type = static_cast<std::uint8_t>(pick(3));
            e.command = e.type == TYPE_MP3 ? static_cast<std::uint8_t>(pick(5)) : 0;
            if (e.type == TYPE_FM) {
                e.tracks[0] = static_cast<std::uint16_t>(pick(49));
            } else if (e.type == TYPE_MP3) {
                for (unsigned k = 0; k < (e.command == CMD_GROUP ? 5u : 1u); ++k) {
                    e.tracks[k] = static_cast<std::uint16_t>(pick(3) == 0 ? pick(65536) : pick(20));
                }
            }
            for (auto& power : e.power) {
                power = flag();
            }
            for (auto& zone : e.zones) {
                zone = flag();
            }
            DeviceEntry record{};
            PackEntry(e, record);
            StoreEntry(table, p, i, record);
        }
    }
    std::uint8_t* odd = table.Entry(3, 98);
    odd[entry_byte::TYPE] = 9;
    odd[entry_byte::COMMAND] = 200;
    odd[entry_byte::HOUR] = 25;
    std::uint8_t* fm = table.Entry(3, 97);
    fm[entry_byte::TYPE] = TYPE_FM;
    fm[entry_byte::FM_CHANNEL] = 200;
    return table;
}

struct Desktop {
    const char* name;
    const char* lang;
    // The language the text import dialog preselects on that desktop, as its Windows language
    // number: the filter options below name it, since a language the C library does not have
    // installed would otherwise leave Calc on English.
    const char* language;
    const char* probeAfter;  // a cell of the probe as Calc saves it there
};

void PrintTo(const Desktop& d, std::ostream* os) {
    *os << d.name;
}

class CliSpreadsheet : public ::testing::TestWithParam<Desktop> {};

TEST_P(CliSpreadsheet, AnExportSavedByCalcImportsBackToTheSameTable) {
    const Desktop& desktop = GetParam();
    const std::string office = FindOffice();
    if (office.empty()) {
        GTEST_SKIP() << "LibreOffice Calc is not installed (no soffice on PATH); scripts/deps "
                        "installs libreoffice-calc-nogui";
    }
    TempDir dir;
    std::filesystem::create_directories(dir.File("in"));
    const ProgramTable table = FullTable();
    ASSERT_EQ(WriteScheduleFile(dir.File("week.tvx"), table), FileStatus::Ok);
    const RunResult exported =
        RunProgram(CLI, {"export", dir.File("week.tvx"), "-o", dir.File("in/week.csv")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The cells that went wrong before, in the earlier form, to show that Calc here converts
    // what it recognises as a user's Calc does.
    ASSERT_TRUE(WriteText(dir.File("in/probe.csv"), "zones,time\r\n1-16,07:50:00\r\n"));

    // The text import dialog's defaults (comma, quote, UTF-8, from line 1, the desktop's language,
    // quoted fields not forced to text, special numbers detected) and the CSV export's (cells
    // saved as shown). Headless Calc without options would detect no dates and times at all.
    RunOptions options;
    options.env = {
        {"HOME", dir.File("")}, {"LANG", desktop.lang}, {"LC_ALL", desktop.lang}, {"LANGUAGE", ""}};
    options.limit = std::chrono::seconds(180);
    const RunResult calc = RunProgram(
        office,
        {"-env:UserInstallation=file://" + dir.File("profile"), "--headless", "--norestore",
         std::string("--infilter=CSV:44,34,76,1,,") + desktop.language + ",false,true",
         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
         "--outdir", dir.File("out"), dir.File("in/week.csv"), dir.File("in/probe.csv")},
        options);
    ASSERT_EQ(calc.exitCode, 0) << calc.out << calc.err;
    const std::string probe = ReadText(dir.File("out/probe.csv"));
    ASSERT_NE(probe.find(desktop.probeAfter), std::string::npos) << probe;

    const std::string saved = ReadText(dir.File("out/week.csv"));
    ASSERT_FALSE(saved.empty()) << calc.out << calc.err;
    const RunResult imported =
        RunProgram(CLI, {"import", dir.File("out/week.csv"), "-o", dir.File("back.tvx")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The same table as the export read straight back (the marked values settle the way any
    // import settles them).
    ProgramTable direct;
    InitProgramTable(direct);
    ASSERT_FALSE(ImportCsv(ReadText(dir.File("in/week.csv")), direct).has_value());
    EXPECT_EQ(ReadText(dir.File("back.tvx")),
              std::string(reinterpret_cast<const char*>(direct.bytes), TABLE_SIZE));
    const RunResult again = RunProgram(CLI, {"export", dir.File("back.tvx")});
    EXPECT_EQ(again.out, ReadText(dir.File("in/week.csv")));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, CliSpreadsheet,
    ::testing::Values(
        // 1-16 becomes the date 16 January, saved as "26年1月16日" (the year the test runs).
        Desktop{"zh_CN", "zh_CN.UTF-8", "2052", "月16日"},
        Desktop{"en_US", "en_US.UTF-8", "1033", "07:50:00 AM"}),
    [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvex
