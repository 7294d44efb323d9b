// The CSV form against what the operator can make and read: tables built entry by entry through
// the program page's own rules (the controls as an operator may set them, then "添加"), and the
// example the README gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "schedule/entry_controls.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "support/table_entries.h"

using namespace tarvex;

namespace {

// What an operator may type into a track edit: numbers small and large, blanks, signs and
// trailing letters, which the page reads by its own track-number rule.
std::string TrackText(std::mt19937& rng) {
    static const char* const ODD[] = {"", " 42", "-1", "7abc", "065535", "99999", "+3", "x"};
    switch (rng() % 4) {
        case 0:
            return ODD[rng() % std::size(ODD)];
        case 1:
            return std::to_string(rng() % 65536);
        default:
            return std::to_string(rng() % 1000);
    }
}

// The controls after the operator set them: every selector on one of its items, the command
// selector back on "单曲播放" wherever the type locks it, and an FM channel the page accepts.
EntryControls OperatorControls(std::mt19937& rng) {
    EntryControls c;
    c.hour = static_cast<int>(rng() % HOUR_ITEMS);
    c.minute = static_cast<int>(rng() % MINUTE_ITEMS);
    c.second = static_cast<int>(rng() % SECOND_ITEMS);
    c.type = static_cast<int>(rng() % TYPE_ITEMS);
    c.enables = TypeRule(c.type);
    c.command = c.enables.command ? static_cast<int>(rng() % COMMAND_ITEMS) : int{CMD_SINGLE};
    ApplyCommandRule(c.command, c.enables);
    for (auto& day : c.weekdays) {
        day = rng() % 2 == 0;
    }
    for (auto& output : c.power) {
        output = rng() % 2 == 0;
    }
    for (auto& zone : c.zones) {
        zone = rng() % 2 == 0;
    }
    for (auto& text : c.trackTexts) {
        text = TrackText(rng);
    }
    while (FmChannelTooHigh(c.type, c.trackTexts[0])) {
        c.trackTexts[0] = std::to_string(rng() % (FM_CHANNEL_MAX + 1));
    }
    return c;
}

}  // namespace

TEST(CsvRoundTrip, TablesMadeThroughThePageComeBackToTheSameBytes) {
    std::mt19937 rng(15);
    for (int round = 0; round < 300; ++round) {
        ProgramTable made;
        InitProgramTable(made);
        const unsigned adds = rng() % 4 == 0 ? 396 : static_cast<unsigned>(rng() % 60);
        for (unsigned n = 0; n < adds; ++n) {
            const EditorEntry entry = ControlsToEntry(OperatorControls(rng), DefaultEditorEntry());
            DeviceEntry record{};
            PackEntry(entry, record);
            StoreEntry(made, static_cast<unsigned>(rng() % PROGRAM_COUNT),
                       static_cast<unsigned>(rng() % ENTRIES_PER_PROGRAM), record);
        }
        const std::string csv = ExportCsv(made);
        ProgramTable back;
        std::memset(back.bytes, 0x5A, TABLE_SIZE);
        const std::optional<CsvError> error = ImportCsv(csv, back);
        ASSERT_FALSE(error.has_value())
            << "round " << round << ": " << CsvErrorTextEnglish(*error) << "\n"
            << csv;
        ASSERT_EQ(Bytes(back), Bytes(made)) << "round " << round << "\n" << csv;
        ASSERT_EQ(ExportCsv(back), csv) << "round " << round;
    }
}

// The block after the README's csv-example mark, as the reader sees it in the README.
std::string ReadmeExample() {
    std::ifstream in(TARVEX_README, std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t mark = readme.find("<!-- csv-example");
    const std::size_t open = readme.find("```csv\n", mark);
    const std::size_t close = readme.find("```\n", open + 7);
    if (mark == std::string::npos || open == std::string::npos || close == std::string::npos) {
        return "";
    }
    return readme.substr(open + 7, close - open - 7);
}

TEST(CsvRoundTrip, TheReadmeExampleImportsAndIsWhatExportWrites) {
    const std::string example = ReadmeExample();
    ASSERT_FALSE(example.empty()) << "no csv-example block in " << TARVEX_README;
    ProgramTable table;
    InitProgramTable(table);
    const std::optional<CsvError> error = ImportCsv(example, table);
    ASSERT_FALSE(error.has_value()) << CsvErrorTextEnglish(*error);
    unsigned rows = 0;
    unsigned inUse = 0;
    for (char c : example) {
        rows += c == '\n';
    }
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            inUse += IsPresent(ReadEntry(table, p, i)) ? 1 : 0;
        }
    }
    EXPECT_EQ(inUse, rows - 1);
    // The README shows export's own form, but for the byte-order mark and the CRLF line ends.
    std::string exported = ExportCsv(table);
    ASSERT_EQ(exported.rfind("\xEF\xBB\xBF", 0), 0u);
    exported.erase(0, 3);
    std::string lf;
    for (char c : exported) {
        if (c != '\r') {
            lf += c;
        }
    }
    EXPECT_EQ(lf, example);
}
