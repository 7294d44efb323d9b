// The bulk edits without a window: each change on a small program of mixed entries, the refusals
// that leave the table as it was and the entries they name, where new entries land, the
// clipboard's forms, and the command line's lists.
#include "schedule/bulk_edit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "schedule/entry_controls.h"
#include "support/table_entries.h"
#include "support/test_name.h"

using namespace tarvex;

namespace {

// Builds an entry in the editor's form, in use on weekdays 1 to 5 with no zones or power outputs
// set. The first track slot does double duty: for FM it carries the channel (7), for MP3 the track
// (5), and an off entry leaves it zero because it plays nothing.
EditorEntry Entry(std::uint8_t type, std::uint8_t h, std::uint8_t m, std::uint8_t s) {
    EditorEntry e{};
    e.inUse = 1;
    e.type = type;
    e.hour = h;
    e.minute = m;
    e.second = s;
    for (int d = 1; d <= 5; ++d) {
        e.weekdays[d] = 1;
    }
    if (type != TYPE_OFF) {
        e.tracks[0] = type == TYPE_FM ? 7 : 5;
    }
    return e;
}

// Reads an entry back through the device record, so the checks see what was really stored. An
// empty record is not unpacked and gives an all-zero entry, so a check that expects zeros should
// also make sure that the entry is present.
EditorEntry At(const ProgramTable& table, unsigned p, unsigned i) {
    EditorEntry e{};
    const DeviceEntry record = ReadEntry(table, p, i);
    if (IsPresent(record)) {
        UnpackEntry(record, e);
    }
    return e;
}

// Program 0: 001 MP3 08:00:00, 002 FM 09:00:00 channel 7, 003 关闭 10:00:00, 004 empty,
// 005 group play 07:00:00 tracks 1-5, 099 MP3 23:59:30; program 1: 001 MP3 12:00:00.
ProgramTable Sample() {
    // Indices here are zero-based while the list numbers start at 001, so index 4 is entry 005 and
    // index 98 is 099. Many expected values below follow from these times and from the gap at
    // index 3; changing either moves landing places and refusals in several tests.
    ProgramTable table;
    InitProgramTable(table);
    Store(table, 0, 0, Entry(TYPE_MP3, 8, 0, 0));
    Store(table, 0, 1, Entry(TYPE_FM, 9, 0, 0));
    Store(table, 0, 2, Entry(TYPE_OFF, 10, 0, 0));
    EditorEntry group = Entry(TYPE_MP3, 7, 0, 0);
    group.command = CMD_GROUP;
    for (int t = 0; t < 5; ++t) {
        group.tracks[t] = static_cast<std::uint16_t>(t + 1);
    }
    Store(table, 0, 4, group);
    Store(table, 0, 98, Entry(TYPE_MP3, 23, 59, 30));
    Store(table, 1, 0, Entry(TYPE_MP3, 12, 0, 0));
    return table;
}

// googletest takes only letters, digits and underscores in a parameter name, so the readable case
// names with spaces go through TestName before they are used.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return TestName(info.param.name);
}

// --- 修改所选 / --set ------------------------------------------------------------------------

struct ChangeCase {
    const char* name;
    // Zero-based indices in program 0; a selection may include empty rows, which the edit passes
    // over.
    EntrySelection selection;
    // Fills in a change that starts out asking for nothing, so each case states only the fields it
    // touches.
    std::function<void(EntryChange&)> make;
    BulkProblem problem;
    std::vector<unsigned> entries;  // done: changed; refused: named
    // Null for the refused cases; the test returns before it would call it.
    std::function<void(const ProgramTable&)> check;
};

// Each case starts from a fresh sample, so no case depends on what another one changed.
class ChangeEntriesTest : public testing::TestWithParam<ChangeCase> {};

// Runs one change on a copy of the sample and compares it with the untouched original. A refusal
// must leave the whole table equal and have words in both languages; a success must pass the
// case's own check and leave all other entries as they were.
TEST_P(ChangeEntriesTest, ChangesEveryEntryOrNone) {
    const ChangeCase& c = GetParam();
    const ProgramTable before = Sample();
    ProgramTable table = before;
    EntryChange change;
    c.make(change);
    const BulkResult result = ChangeEntries(table, 0, c.selection, change);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(result.entries, c.entries);
    if (c.problem != BulkProblem::None) {
        EXPECT_TRUE(Same(table, before)) << "a refusal changed the table";
        EXPECT_FALSE(BulkResultText(result).empty());
        EXPECT_FALSE(BulkResultTextEnglish(result).empty());
        return;
    }
    c.check(table);
    // Entries not selected, and the other programs, stay byte for byte.
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            // Goes by the entries reported as changed, not by the selection. An empty row that was
            // selected, such as index 3 in the first case, is therefore held to the byte
            // comparison too.
            const bool selected =
                p == 0 && std::find(c.entries.begin(), c.entries.end(), i) != c.entries.end();
            if (!selected) {
                // Compares the raw record instead of the unpacked form, so a change in a byte the
                // editor does not show would also be found.
                EXPECT_EQ(std::memcmp(table.Entry(p, i), before.Entry(p, i), ENTRY_SIZE), 0)
                    << p << "/" << i;
            }
        }
    }
}

// The refused cases mix entries that fit the change with ones that do not, and expect only the
// latter to be named: a channel for entries 0 and 1 names 0, the MP3 entry, since 1 is FM already.
// Empty rows are never named; a selection of nothing else gives NoEntry with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Fields, ChangeEntriesTest,
    testing::Values(
        ChangeCase{"zones set and cleared, others kept",
                   {0, 1, 2, 3},
                   [](EntryChange& c) {
                       // Flags left alone in a change keep their present value, which is why zone
                       // 2 and weekday 1 are checked as well as the two zones being set.
                       c.zones[0] = c.zones[1] = FlagChange::Set;
                       c.zones[15] = FlagChange::Clear;
                   },
                   BulkProblem::None,
                   {0, 1, 2},
                   [](const ProgramTable& t) {
                       for (unsigned i : {0u, 1u, 2u}) {
                           EXPECT_EQ(At(t, 0, i).zones[0], 1);
                           EXPECT_EQ(At(t, 0, i).zones[1], 1);
                           EXPECT_EQ(At(t, 0, i).zones[2], 0);
                           EXPECT_EQ(At(t, 0, i).weekdays[1], 1);  // kept
                       }
                       // Index 3 was selected, yet setting zones on it must not bring an entry
                       // into being.
                       EXPECT_FALSE(IsPresent(ReadEntry(t, 0, 3)));  // empty rows stay empty
                   }},
        ChangeCase{"weekday cleared and power set",
                   {4, 98},
                   [](EntryChange& c) {
                       c.weekdays[1] = FlagChange::Clear;
                       c.weekdays[6] = FlagChange::Set;
                       c.power[3] = FlagChange::Set;
                   },
                   BulkProblem::None,
                   {4, 98},
                   [](const ProgramTable& t) {
                       // Weekdays 1 to 5 are bits 1 to 5, 0x3E. Clearing day 1 takes away 0x02 and
                       // leaves 0x3C; setting day 6 adds 0x40.
                       EXPECT_EQ(t.Entry(0, 4)[entry_byte::WEEKDAYS], 0x3C | 0x40);
                       // Power output 3 is bit 3, so it alone gives 0x08.
                       EXPECT_EQ(t.Entry(0, 98)[entry_byte::POWER], 0x08);
                       EXPECT_EQ(At(t, 0, 4).tracks[4], 5);  // group play keeps its tracks
                   }},
        ChangeCase{"type FM with a channel",
                   {0, 1},
                   [](EntryChange& c) {
                       // The channel has to be judged against the type the entry will have after
                       // the change. Entry 0 is still MP3 when the edit starts, and a channel
                       // without the type change is refused for it further down.
                       c.type = TYPE_FM;
                       c.channel = 12;
                   },
                   BulkProblem::None,
                   {0, 1},
                   [](const ProgramTable& t) {
                       for (unsigned i : {0u, 1u}) {
                           EXPECT_EQ(t.Entry(0, i)[entry_byte::TYPE], TYPE_FM);
                           EXPECT_EQ(t.Entry(0, i)[entry_byte::FM_CHANNEL], 12);
                           // In the device record the channel has a byte of its own, so the old
                           // MP3 track must not stay behind in the track field.
                           EXPECT_EQ(t.Entry(0, i)[entry_byte::TRACKS], 0);
                       }
                   }},
        ChangeCase{"type change resets command and tracks as the page does",
                   {4},
                   [](EntryChange& c) { c.type = TYPE_FM; },
                   BulkProblem::None,
                   {4},
                   [](const ProgramTable& t) {
                       // Entry 005 was group play with tracks 1 to 5. As FM it falls back to the
                       // single command, and to channel 1 because the change names no channel.
                       EXPECT_EQ(t.Entry(0, 4)[entry_byte::COMMAND], CMD_SINGLE);
                       EXPECT_EQ(t.Entry(0, 4)[entry_byte::FM_CHANNEL], 1);
                   }},
        ChangeCase{"type off plays nothing",
                   {0, 4},
                   [](EntryChange& c) { c.type = TYPE_OFF; },
                   BulkProblem::None,
                   {0, 4},
                   [](const ProgramTable& t) {
                       for (unsigned i : {0u, 4u}) {
                           EXPECT_EQ(At(t, 0, i).type, TYPE_OFF);
                           // Covers both a single-track entry and a group one, so all five slots
                           // have to be cleared and not just the first.
                           for (int k = 0; k < 5; ++k) {
                               EXPECT_EQ(At(t, 0, i).tracks[k], 0);
                           }
                       }
                   }},
        ChangeCase{"group play with five tracks",
                   {0, 98},
                   [](EntryChange& c) {
                       // Command and tracks go in together: entries 0 and 98 are not group play
                       // yet, and three tracks are accepted only because the same change makes
                       // them so.
                       c.command = CMD_GROUP;
                       c.tracks = {9, 8, 7};
                   },
                   BulkProblem::None,
                   {0, 98},
                   [](const ProgramTable& t) {
                       const EditorEntry e = At(t, 0, 98);
                       EXPECT_EQ(e.command, CMD_GROUP);
                       EXPECT_EQ(e.tracks[0], 9);
                       EXPECT_EQ(e.tracks[2], 7);
                       // Slots past the given tracks become zero; the list is not padded by
                       // repeating a track.
                       EXPECT_EQ(e.tracks[3], 0);
                   }},
        ChangeCase{"leaving group play drops tracks 2 to 5",
                   {4},
                   [](EntryChange& c) { c.command = CMD_REPEAT_ALL; },
                   BulkProblem::None,
                   {4},
                   [](const ProgramTable& t) {
                       // Only group play uses more than one slot, so the first track of 1 to 5
                       // survives and the rest are emptied.
                       EXPECT_EQ(At(t, 0, 4).tracks[0], 1);
                       EXPECT_EQ(At(t, 0, 4).tracks[1], 0);
                   }},
        ChangeCase{"a command for FM and off entries",
                   {0, 1, 2},
                   [](EntryChange& c) { c.command = CMD_SEQUENCE; },
                   BulkProblem::CommandNotMp3,
                   {1, 2},
                   nullptr},
        ChangeCase{"several tracks without group play",
                   {0, 4, 98},
                   [](EntryChange& c) {
                       // No command is given, so each entry's present one decides. Entry 4 is
                       // group play and could take two tracks; 0 and 98 could not, and these two
                       // are named while entry 4 stays unchanged as well.
                       c.tracks = {1, 2};
                   },
                   BulkProblem::TracksNotGroup,
                   {0, 98},
                   nullptr},
        ChangeCase{"tracks for an FM entry",
                   {0, 1},
                   [](EntryChange& c) { c.tracks = {3}; },
                   BulkProblem::TracksNotMp3,
                   {1},
                   nullptr},
        ChangeCase{"a channel above 48",
                   {1},
                   [](EntryChange& c) { c.channel = 49; },
                   BulkProblem::ChannelTooHigh,
                   {1},
                   nullptr},
        ChangeCase{"a channel for an MP3 entry",
                   {0, 1},
                   [](EntryChange& c) { c.channel = 3; },
                   BulkProblem::ChannelNotFm,
                   {0},
                   nullptr},
        ChangeCase{
            "nothing to change", {0}, [](EntryChange&) {}, BulkProblem::NothingToDo, {}, nullptr},
        ChangeCase{"only empty rows",
                   {3, 5, 120},
                   [](EntryChange& c) { c.power[0] = FlagChange::Set; },
                   BulkProblem::NoEntry,
                   {},
                   nullptr}),
    CaseName<ChangeCase>);

// --- 调整时间 / --shift --------------------------------------------------------------------------

struct ShiftCase {
    const char* name;
    EntrySelection selection;
    // Signed; negative moves entries earlier.
    int seconds;
    BulkProblem problem;
    // The entries moved or, for a shift past midnight, those that would leave the day.
    std::vector<unsigned> entries;
    std::vector<std::pair<unsigned, int>> times;  // entry, second of the day afterwards
};

// Shifts work on the second of the day, 0 to 86399, and do not wrap round into the next or
// previous day.
class ShiftEntriesTest : public testing::TestWithParam<ShiftCase> {};

// One entry that would leave the day stops the shift for the whole selection. The listed times are
// checked after refusals too, which shows that entries that could have moved stayed where they
// were.
TEST_P(ShiftEntriesTest, MovesWithinTheDayOrNothing) {
    const ShiftCase& c = GetParam();
    const ProgramTable before = Sample();
    ProgramTable table = before;
    const BulkResult result = ShiftEntries(table, 0, c.selection, c.seconds);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(result.entries, c.entries);
    if (!result.Ok()) {
        EXPECT_TRUE(Same(table, before));
    }
    for (const auto& [i, second] : c.times) {
        const EditorEntry e = At(table, 0, i);
        // Folding the three fields into seconds checks the carries between them: 07:00:00 less 61
        // seconds is 25200 - 61 = 25139, or 06:58:59.
        EXPECT_EQ(e.hour * 3600 + e.minute * 60 + e.second, second) << i;
    }
}

// The limits are tried from both sides. Entry 099 at 23:59:30 is second 86370: 29 more reaches
// 86399, the last of the day, while 30 gives 86400 and is refused. Moving back by 28801 seconds
// takes 08:00:00 to -1 and 07:00:00 to -3601, so both are named, but 09:00:00 would still be at
// 3599 and is not.
INSTANTIATE_TEST_SUITE_P(
    Shifts, ShiftEntriesTest,
    testing::Values(
        ShiftCase{"five minutes later",
                  {0, 1, 3},
                  300,
                  BulkProblem::None,
                  {0, 1},
                  {{0, 8 * 3600 + 300}, {1, 9 * 3600 + 300}, {2, 10 * 3600}}},
        ShiftCase{"earlier across the hour",
                  {4},
                  -61,
                  BulkProblem::None,
                  {4},
                  {{4, 6 * 3600 + 58 * 60 + 59}}},
        ShiftCase{"to the last second", {98}, 29, BulkProblem::None, {98}, {{98, 86399}}},
        ShiftCase{"past midnight", {0, 98}, 30, BulkProblem::PastMidnight, {98}, {{0, 8 * 3600}}},
        ShiftCase{"before midnight",
                  {0, 1, 4},
                  -8 * 3600 - 1,
                  BulkProblem::PastMidnight,
                  {0, 4},
                  {{1, 9 * 3600}}},
        ShiftCase{"no time", {0}, 0, BulkProblem::NothingToDo, {}, {}},
        ShiftCase{"only an empty row", {3}, 60, BulkProblem::NoEntry, {}, {}}),
    CaseName<ShiftCase>);

// --- new entries -------------------------------------------------------------------------------

TEST(BulkEdit, CopiesTakeTheFirstFreeNumbersInTimeOrder) {
    ProgramTable table = Sample();
    // 099 23:59:30, 001 08:00:00 and 005 07:00:00 into program 2, which has 001 taken.
    Store(table, 1, 1, Entry(TYPE_MP3, 6, 0, 0));
    // The selection is out of time order and includes the empty index 3, which yields no copy.
    // Indices 0 and 1 of the target are both taken by now, so 07:00:00, 08:00:00 and 23:59:30 land
    // at 2, 3 and 4.
    const BulkResult result = CopyToProgram(table, 0, {98, 0, 4, 3}, 1);
    ASSERT_TRUE(result.Ok()) << BulkResultTextEnglish(result);
    EXPECT_EQ(result.program, 1u);
    EXPECT_EQ(result.entries, (std::vector<unsigned>{2, 3, 4}));
    EXPECT_EQ(At(table, 1, 2).hour, 7);
    EXPECT_EQ(At(table, 1, 3).hour, 8);
    EXPECT_EQ(At(table, 1, 4).hour, 23);
    // A copy takes on its new place: sequence number 3 for index 2, and bit 1 (0x02) for the
    // second program.
    EXPECT_EQ(table.Entry(1, 2)[entry_byte::SEQUENCE], 3);
    EXPECT_EQ(table.Entry(1, 2)[entry_byte::PROGRAM_BIT], 0x02);
    // The first two bytes hold that place and must differ from the source's; everything after them
    // has to match the group entry at index 4 exactly.
    EXPECT_EQ(std::memcmp(table.Entry(1, 2) + 2, Sample().Entry(0, 4) + 2, ENTRY_SIZE - 2), 0);
}

TEST(BulkEdit, EqualTimesKeepTheirOrder) {
    ProgramTable table;
    InitProgramTable(table);
    EditorEntry a = Entry(TYPE_MP3, 8, 0, 0);
    EditorEntry b = a;
    // The track is the only difference between the two entries, and so the only way to tell which
    // came first. An unstable sort by time could swap them.
    b.tracks[0] = 99;
    Store(table, 0, 10, a);
    Store(table, 0, 20, b);
    // Source and target are the same program; the copies go to its free numbers from index 0 and
    // do not disturb indices 10 and 20.
    ASSERT_TRUE(CopyToProgram(table, 0, {10, 20}, 0).Ok());
    EXPECT_EQ(At(table, 0, 0).tracks[0], 5);
    EXPECT_EQ(At(table, 0, 1).tracks[0], 99);
}

TEST(BulkEdit, CopyOntoOtherDaysMakesNewEntriesOnThoseDays) {
    ProgramTable table = Sample();
    // Indexed like an entry's weekdays, where 0 and 6 are the two weekend days.
    std::array<bool, 7> weekend{};
    weekend[0] = weekend[6] = true;
    const BulkResult result = CopyToDays(table, 0, {0, 1}, weekend);
    ASSERT_TRUE(result.Ok());
    // Index 4 holds the group entry, so the second copy skips over it from 3 to 5.
    EXPECT_EQ(result.entries, (std::vector<unsigned>{3, 5}));
    // Day 6 is 0x40 and day 0 is 0x80, not 0x01. The source's 0x3E is gone: the chosen days
    // replace the old ones instead of being added to them.
    EXPECT_EQ(table.Entry(0, 3)[entry_byte::WEEKDAYS], 0xC0);
    EXPECT_EQ(table.Entry(0, 3)[entry_byte::HOUR], 8);
    EXPECT_EQ(table.Entry(0, 5)[entry_byte::TYPE], TYPE_FM);
    EXPECT_EQ(table.Entry(0, 0)[entry_byte::WEEKDAYS], 0x3E);  // the entry itself stays

    const ProgramTable before = table;
    // With no day chosen a copy would never play, so the call is refused before anything is
    // placed.
    EXPECT_EQ(CopyToDays(table, 0, {0}, {}).problem, BulkProblem::NothingToDo);
    EXPECT_TRUE(Same(table, before));
}

TEST(BulkEdit, TooFewFreeNumbersChangeNothingAndSayHowManyAreFree) {
    ProgramTable table = Sample();
    // Fills the program from the front and leaves exactly the last two numbers free.
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM - 2; ++i) {
        Store(table, 2, i, Entry(TYPE_MP3, 6, 0, 0));
    }
    const ProgramTable before = table;
    // Three present entries for two places. Placing the two that fit would leave a half-done copy,
    // so the count has to be settled before the first write.
    const BulkResult result = CopyToProgram(table, 0, {0, 1, 2}, 2);
    EXPECT_EQ(result.problem, BulkProblem::TooFewFree);
    EXPECT_EQ(result.freeCount, 2u);
    EXPECT_EQ(result.needed, 3u);
    EXPECT_TRUE(Same(table, before));
    // The words count programs from one, so index 2 reads as the third program.
    EXPECT_EQ(BulkResultText(result), "第三套程序只有 2 个空序号，需要 3 个");
    EXPECT_EQ(BulkResultTextEnglish(result), "program 3 has 2 free sequence numbers, 3 are needed");
    EXPECT_EQ(FreeNumbers(table, 2), 2u);
    // Two fit.
    EXPECT_TRUE(CopyToProgram(table, 0, {0, 1}, 2).Ok());
    // The earlier refusal used up no number; the two copies that fit now take both that were left.
    EXPECT_EQ(FreeNumbers(table, 2), 0u);
}

TEST(BulkEdit, DeleteEmptiesTheSelectedEntries) {
    ProgramTable table = Sample();
    const BulkResult result = DeleteEntries(table, 0, {0, 3, 98});
    ASSERT_TRUE(result.Ok());
    // Index 3 was empty already and is not reported as deleted.
    EXPECT_EQ(result.entries, (std::vector<unsigned>{0, 98}));
    for (unsigned i : {0u, 98u}) {
        // An emptied record is not all zero. It keeps its sequence number and program bit, as a
        // record in its place must, and only the bytes from 2 onwards are cleared.
        EXPECT_EQ(table.Entry(0, i)[0], i + 1);
        EXPECT_EQ(table.Entry(0, i)[1], 1);
        for (std::size_t b = 2; b < ENTRY_SIZE; ++b) {
            EXPECT_EQ(table.Entry(0, i)[b], 0);
        }
    }
    EXPECT_TRUE(IsPresent(ReadEntry(table, 0, 1)));
    // Deleting nothing but empty rows is a refusal, not a silent success, and a program index out
    // of range is told apart from it.
    EXPECT_EQ(DeleteEntries(table, 0, {3}).problem, BulkProblem::NoEntry);
    EXPECT_EQ(DeleteEntries(table, 4, {0}).problem, BulkProblem::BadProgram);
}

// --- the clipboard's forms -----------------------------------------------------------------------

TEST(BulkEdit, TheCsvFormComesBackAsTheSameEntries) {
    const ProgramTable table = Sample();
    const std::vector<DeviceEntry> records = SelectedRecords(table, 0, {0, 1, 2, 3, 4});
    // Five rows are selected but index 3 is empty, so four records come out. The sizes are
    // asserted because the loop below indexes both lists together.
    ASSERT_EQ(records.size(), 4u);
    const std::string csv = SelectionCsv(table, 0, {0, 1, 2, 3, 4});
    // The UTF-8 mark takes three bytes, which puts the header at offset 3.
    EXPECT_EQ(csv.find("程序,序号,时间"), 3u);  // after the byte-order mark
    std::vector<DeviceEntry> back;
    // The result is the error, so false here means that the text was read.
    ASSERT_FALSE(RecordsFromText(csv, back));
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Leaves out the sequence number and program bit: those say where an entry was, and
        // placing it writes them anew. Times, days, tracks and switches must all survive the trip
        // through text.
        EXPECT_EQ(std::memcmp(back[k].bytes + 2, records[k].bytes + 2, ENTRY_SIZE - 2), 0) << k;
    }
    // The binary form goes there and back as well, and is compared whole, with the place bytes
    // included.
    const std::optional<std::vector<DeviceEntry>> bytes = RecordsFromBytes(RecordsBytes(records));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(RecordsBytes(*bytes), RecordsBytes(records));
}

struct TextCase {
    const char* name;
    std::string text;
    bool read;
    // Each row in a case has a different hour, so this list shows both which rows were read and in
    // what order.
    std::vector<int> hours;  // read: the entries' hours in order
    // Counted from 1, with the header line included when there is one.
    unsigned line;           // refused: the line named
};

class RecordsFromTextTest : public testing::TestWithParam<TextCase> {};

// Text is taken whole or refused whole, like the edits above. On failure only the line number is
// checked, not what the list of records holds by then.
TEST_P(RecordsFromTextTest, ReadsAllRowsOrNone) {
    const TextCase& c = GetParam();
    std::vector<DeviceEntry> records;
    const std::optional<CsvError> error = RecordsFromText(c.text, records);
    // The assertion stops the test if reading went the other way than expected, and prints the
    // parser's reason when there is one.
    ASSERT_EQ(!error, c.read) << (error ? CsvErrorTextEnglish(*error) : "");
    if (error) {
        EXPECT_EQ(error->line, c.line);
        return;
    }
    std::vector<int> hours;
    for (const DeviceEntry& r : records) {
        hours.push_back(r.bytes[entry_byte::HOUR]);
    }
    EXPECT_EQ(hours, c.hours);
}

// Fourteen columns. The rows below fill all of them, with empty fields for unused tracks, channel
// and switches, so a column added here has to be added to the rows too.
const std::string HEADER =
    "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,电源开关,"
    "分区开关\r\n";
// The same columns between tabs, as rows copied from a spreadsheet come. A list such as 1,3 needs
// no quotes in this form, while the comma form has to quote it.
const std::string TAB_HEADER =
    "程序\t序号\t时间\t星期\t曲目类型\t控制命令\t曲目1\t曲目2\t曲目3\t曲目4\t曲目5\tFM频道\t电源开"
    "关"
    "\t分区开关\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, RecordsFromTextTest,
    testing::Values(TextCase{"csv with header",
                             HEADER + "1,3,08:00:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",1-4\r\n"
                                      "2,1,07:30:00,周六,FM,,,,,,,12,,\r\n",
                             true,
                             {8, 7},
                             0},
                    TextCase{"spreadsheet rows between tabs",
                             TAB_HEADER +
                                 "1\t3\t08:00:00\t周一-周五\tMP3\t单曲播放\t1\t\t\t\t\t\t1,3\t1-4\n"
                                 "1\t4\t09:15:00\t周一\tMP3\t单曲播放\t2\t\t\t\t\t\t\t\n",
                             true,
                             {8, 9},
                             0},
                    TextCase{"spreadsheet rows without their header",
                             "1\t3\t06:00:00\t周一\tMP3\t单曲播放\t1\t\t\t\t\t\t\t\n",
                             true,
                             {6},
                             0},
                    TextCase{"a bad time in the second row refuses all",
                             TAB_HEADER + "1\t3\t08:00:00\t周一\tMP3\t单曲播放\t1\t\t\t\t\t\t\t\n"
                                          "1\t4\t25:00:00\t周一\tMP3\t单曲播放\t1\t\t\t\t\t\t\t\n",
                             false,
                             {},
                             3},
                    TextCase{"lines counted as given without a header",
                             "1,3,08:00:00,周一,MP3,单曲播放,1,,,,,,,\r\n1,4,08:00:00,周八,MP3,"
                             "单曲播放,1,,,,,,,\r\n",
                             false,
                             {},
                             2},
                    TextCase{"not a schedule at all", "hello world\n", false, {}, 1}),
    CaseName<TextCase>);

TEST(BulkEdit, TheBytesFormTakesOnlyWholePresentRecords) {
    const std::vector<DeviceEntry> records = SelectedRecords(Sample(), 0, {0, 1});
    const std::string bytes = RecordsBytes(records);
    EXPECT_FALSE(RecordsFromBytes(""));
    // Cut at 47 bytes the data ends inside a record, and the whole record before the cut is not
    // taken on its own.
    EXPECT_FALSE(RecordsFromBytes(bytes.substr(0, 47)));
    std::string absent = bytes;
    // Clears the presence byte of the second record only. One absent record is enough to refuse
    // the lot, even though the first is still good.
    absent[ENTRY_SIZE + entry_byte::PRESENCE] = 0;
    EXPECT_FALSE(RecordsFromBytes(absent));
    EXPECT_TRUE(RecordsFromBytes(bytes));
}

TEST(BulkEdit, PastingPlacesEntriesFromAnywhere) {
    ProgramTable table = Sample();
    // Comes from program 1, at 12:00:00, so the program bit has to change on the way into program
    // 0.
    std::vector<DeviceEntry> records = SelectedRecords(table, 1, {0});
    records.push_back(DeviceEntry{});  // not present: passed over
    const BulkResult result = PlaceEntries(table, 0, records);
    ASSERT_TRUE(result.Ok());
    // The absent record takes up no number; the real one goes to index 3, the first gap in the
    // sample.
    EXPECT_EQ(result.entries, (std::vector<unsigned>{3}));
    EXPECT_EQ(table.Entry(0, 3)[entry_byte::PROGRAM_BIT], 0x01);
    EXPECT_EQ(table.Entry(0, 3)[entry_byte::HOUR], 12);
    // Passing over absent records can leave nothing to place, and that counts as a refusal.
    EXPECT_EQ(PlaceEntries(table, 0, {DeviceEntry{}}).problem, BulkProblem::NoEntry);
}

// --- the command line's lists ------------------------------------------------------------------

struct ListCase {
    const char* name;
    const char* text;
    std::vector<unsigned> numbers;  // empty: refused
};

// The lists use the numbers a user sees, from 1, not the zero-based indices of a selection.
class NumberListTest : public testing::TestWithParam<ListCase> {};

// Reads with the limits 1 and 99, both of them allowed. A refusal has to give a reason as well,
// since the user has nothing else to go by.
TEST_P(NumberListTest, ReadsNumbersAndRanges) {
    const ListCase& c = GetParam();
    std::string error;
    const std::optional<std::vector<unsigned>> numbers = ParseNumberList(c.text, 1, 99, error);
    if (c.numbers.empty()) {
        EXPECT_FALSE(numbers);
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_TRUE(numbers) << error;
    EXPECT_EQ(*numbers, c.numbers);
}

// The result is ascending and free of duplicates: 5,3-6,5 gives 3, 4, 5, 6. One bad item refuses
// the whole list, so 98-100 is not cut down to 98 and 99, and a number too long for the integer
// type is refused and must not wrap round into range.
INSTANTIATE_TEST_SUITE_P(
    Lists, NumberListTest,
    testing::Values(ListCase{"one", "12", {12}},
                    ListCase{"range and one", "3-7,12", {3, 4, 5, 6, 7, 12}},
                    ListCase{"overlaps once", "5,3-6,5", {3, 4, 5, 6}},
                    ListCase{"the ends", "1,99", {1, 99}}, ListCase{"zero", "0", {}},
                    ListCase{"too high", "98-100", {}}, ListCase{"backwards", "7-3", {}},
                    ListCase{"empty", "", {}}, ListCase{"empty item", "3,,4", {}},
                    ListCase{"trailing comma", "3,", {}}, ListCase{"sign", "+3", {}},
                    ListCase{"open range", "3-", {}}, ListCase{"letters", "three", {}},
                    ListCase{"huge", "99999999999999999999", {}}),
    CaseName<ListCase>);

struct ShiftTextCase {
    const char* name;
    const char* text;
    // Empty when the text has to be refused; zero would be a value, not a failure.
    std::optional<int> seconds;
};

class ParseShiftTest : public testing::TestWithParam<ShiftTextCase> {};

// Comparing the optionals directly covers both outcomes: a refusal equals only an empty one, and a
// value only the same number of seconds.
TEST_P(ParseShiftTest, ReadsSignedHoursMinutesSeconds) {
    EXPECT_EQ(ParseShift(GetParam().text), GetParam().seconds);
}

// The sign applies to the whole time, so -1:30:15 is -(3600 + 1800 + 15) = -5415. Hours may have
// one digit but minutes need two, all three parts are required, and the size stops at 86399, one
// second short of a day.
INSTANTIATE_TEST_SUITE_P(Shifts, ParseShiftTest,
                         testing::Values(ShiftTextCase{"later", "+00:05:00", 300},
                                         ShiftTextCase{"earlier", "-1:30:15", -(3600 + 1800 + 15)},
                                         ShiftTextCase{"unsigned", "00:00:30", 30},
                                         ShiftTextCase{"a whole day less a second", "23:59:59",
                                                       86399},
                                         ShiftTextCase{"minutes only", "+05:00", std::nullopt},
                                         ShiftTextCase{"sixty seconds", "00:00:60", std::nullopt},
                                         ShiftTextCase{"a day", "24:00:00", std::nullopt},
                                         ShiftTextCase{"one digit minute", "0:5:00", std::nullopt},
                                         ShiftTextCase{"two signs", "+-00:01:00", std::nullopt},
                                         ShiftTextCase{"blank", "", std::nullopt},
                                         ShiftTextCase{"four parts", "00:00:00:01", std::nullopt}),
                         CaseName<ShiftTextCase>);

TEST(BulkEdit, TrackListsKeepTheirOrder) {
    EXPECT_EQ(ParseTrackList("5"), (std::vector<std::uint16_t>{5}));
    // Unlike the number lists above, this one is neither sorted nor checked against 1 to 99: the
    // order is the playing order, and 0 and 65535 are the ends of what a 16-bit track holds.
    EXPECT_EQ(ParseTrackList("9,0,65535,2,1"), (std::vector<std::uint16_t>{9, 0, 65535, 2, 1}));
    // Six tracks are one more than an entry has slots for, 65536 would wrap to 0 in 16 bits, and
    // ranges such as 1-3 are not understood here.
    for (const char* bad : {"", "1,2,3,4,5,6", "65536", "1,,2", "1-3", "x", "1,"}) {
        EXPECT_FALSE(ParseTrackList(bad)) << bad;
    }
}

TEST(BulkEdit, TheWordsNameTheEntriesAsTheListNumbersThem) {
    // Built by hand, without running an edit, so that only the wording is tested.
    BulkResult result;
    result.problem = BulkProblem::PastMidnight;
    // Zero-based indices, which the words must show one higher and padded to three digits: 2
    // becomes 003 and 98 becomes 099.
    result.entries = {2, 98};
    EXPECT_EQ(BulkResultText(result), "调整后的时间超出当天（越过午夜）：003、099");
    EXPECT_EQ(BulkResultTextEnglish(result),
              "the shift moves entries past midnight, out of the day: 003, 099");
    // A result without a problem has no words, so a caller can show the text only when it is not
    // empty.
    EXPECT_EQ(BulkResultText(BulkResult{}), "");
}

}  // namespace
