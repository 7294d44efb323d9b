// The undo history without a window: every step back and forth gives the table byte for byte,
// the steps it keeps, what counts as no step, the file each state belongs to and whether it
// differs from that file.
#include "schedule/edit_history.h"
#include "support/table_entries.h"
#include "support/test_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

// An MP3 entry at `hour` stored as entry i of program p, as the page stores one.
void Put(ProgramTable& table, unsigned p, unsigned i, std::uint8_t hour, std::uint16_t track = 1) {
    EditorEntry entry{};
    entry.inUse = 1;
    entry.hour = hour;
    entry.tracks[0] = track;
    entry.weekdays[1] = 1;
    Store(table, p, i, entry);
}

TEST(EditHistory, EveryUndoAndRedoGivesTheTableByteForByte) {
    std::mt19937 random(22);
    std::vector<ProgramTable> seen = {Fresh()};
    EditHistory history(seen.front());
    for (int step = 0; step < 40; ++step) {
        ProgramTable next = seen.back();
        Put(next, random() % PROGRAM_COUNT, random() % ENTRIES_PER_PROGRAM,
            static_cast<std::uint8_t>(random() % 24), static_cast<std::uint16_t>(step + 2));
        ASSERT_EQ(history.Record(next, ""), RecordResult::Step) << step;
        seen.push_back(next);
    }
    for (std::size_t k = seen.size() - 1; k > 0; --k) {
        const std::optional<HistoryState> back = history.Undo();
        ASSERT_TRUE(back);
        EXPECT_TRUE(Same(*back->table, seen[k - 1])) << k;
        EXPECT_TRUE(Same(history.Current(), seen[k - 1]));
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());
    for (std::size_t k = 1; k < seen.size(); ++k) {
        const std::optional<HistoryState> forth = history.Redo();
        ASSERT_TRUE(forth);
        EXPECT_TRUE(Same(*forth->table, seen[k])) << k;
    }
    EXPECT_FALSE(history.CanRedo());
}

TEST(EditHistory, KeepsTheLastHundredStepsInUnderTwoMebibytes) {
    ProgramTable table = Fresh();
    EditHistory history(table);
    std::vector<ProgramTable> seen = {table};
    for (unsigned step = 0; step < HISTORY_STEPS + 5; ++step) {
        Put(table, step % PROGRAM_COUNT, step % ENTRIES_PER_PROGRAM, 8,
            static_cast<std::uint16_t>(step + 1));
        history.Record(table, "");
        seen.push_back(table);
    }
    EXPECT_EQ(history.UndoSteps(), HISTORY_STEPS);
    EXPECT_LT(history.MemoryBytes(), 2u * 1024 * 1024);
    std::size_t undone = 0;
    while (history.Undo()) {
        ++undone;
    }
    EXPECT_EQ(undone, HISTORY_STEPS);
    // The oldest steps went first: the history now starts five steps in.
    EXPECT_TRUE(Same(history.Current(), seen[5]));
}

TEST(EditHistory, WhatIsNoStep) {
    ProgramTable table = Fresh();
    Put(table, 0, 3, 8);
    EditHistory history(table);
    EXPECT_EQ(history.Record(table, ""), RecordResult::Nothing);

    // Byte 19 of an MP3 entry and bytes 0 and 1 are read by no field: the page's rewriting of
    // them is taken into the current state without a step.
    ProgramTable rewritten = table;
    rewritten.Entry(0, 3)[entry_byte::FM_CHANNEL] = 9;
    rewritten.Entry(2, 5)[entry_byte::PROGRAM_BIT] = 0x55;
    EXPECT_EQ(history.Record(rewritten, ""), RecordResult::Amended);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(Same(history.Current(), rewritten));

    // An entry not in use holding other bytes is still no entry.
    ProgramTable unused = rewritten;
    unused.Entry(1, 7)[entry_byte::HOUR] = 12;
    EXPECT_EQ(history.Record(unused, ""), RecordResult::Amended);

    // A field that the page shows is a step.
    ProgramTable changed = unused;
    changed.Entry(0, 3)[entry_byte::MINUTE] = 1;
    EXPECT_EQ(history.Record(changed, ""), RecordResult::Step);
}

TEST(EditHistory, ANewStepDropsWhatCouldBeRedone) {
    ProgramTable a = Fresh();
    EditHistory history(a);
    ProgramTable b = a;
    Put(b, 0, 0, 8);
    ProgramTable c = b;
    Put(c, 0, 1, 9);
    history.Record(b, "");
    history.Record(c, "");
    history.Undo();
    ASSERT_TRUE(history.CanRedo());
    ProgramTable d = b;
    Put(d, 1, 0, 10);
    EXPECT_EQ(history.Record(d, ""), RecordResult::Step);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(Same(*history.Undo()->table, b));
}

TEST(EditHistory, UndoingBackToTheLastSaveIsUnmodified) {
    ProgramTable table = Fresh();
    EditHistory history(table);
    EXPECT_FALSE(history.Modified());  // the new window's empty table is no change
    Put(table, 0, 0, 8);
    history.Record(table, "");
    EXPECT_TRUE(history.Modified());
    history.Saved("/s/school.tvx", table);
    EXPECT_FALSE(history.Modified());
    EXPECT_EQ(history.Path(), "/s/school.tvx");

    ProgramTable later = table;
    Put(later, 0, 1, 9);
    history.Record(later, "/s/school.tvx");
    EXPECT_TRUE(history.Modified());
    history.Undo();
    EXPECT_FALSE(history.Modified());
    // Further back than the save: the file holds what was saved, the table no longer does. The
    // edits before the save now belong to the file they were saved under.
    const std::optional<HistoryState> first = history.Undo();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, "/s/school.tvx");
    EXPECT_TRUE(history.Modified());
    history.Redo();
    EXPECT_FALSE(history.Modified());
    history.Redo();
    EXPECT_TRUE(history.Modified());
}

TEST(EditHistory, UndoOfAnOpenGivesBackTheFileTheWindowHad) {
    ProgramTable school = Fresh();
    Put(school, 0, 0, 8);
    EditHistory history(Fresh());
    history.Read("/s/school.tvx", school);
    history.Record(school, "/s/school.tvx");
    EXPECT_FALSE(history.Modified());

    ProgramTable edited = school;
    Put(edited, 0, 1, 9);
    history.Record(edited, "/s/school.tvx");

    ProgramTable office = Fresh();
    Put(office, 3, 98, 17);
    history.Read("/s/office.tvx", office);
    EXPECT_EQ(history.Record(office, "/s/office.tvx"), RecordResult::Step);
    EXPECT_FALSE(history.Modified());

    std::optional<HistoryState> back = history.Undo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, "/s/school.tvx");
    EXPECT_TRUE(Same(*back->table, edited));
    EXPECT_TRUE(history.Modified());  // school.tvx never got the edit
    ASSERT_NE(history.Known("/s/school.tvx"), nullptr);
    EXPECT_TRUE(Same(*history.Known("/s/school.tvx"), school));

    back = history.Undo();
    back = history.Undo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, "");
    EXPECT_FALSE(history.Modified());

    std::optional<HistoryState> forth = history.Redo();
    ASSERT_TRUE(forth);
    EXPECT_EQ(forth->path, "/s/school.tvx");
    forth = history.Redo();
    forth = history.Redo();
    ASSERT_TRUE(forth);
    EXPECT_EQ(forth->path, "/s/office.tvx");
}

TEST(EditHistory, ASaveUnderANewNameKeepsTheFilesOfStatesBeforeAnOpen) {
    ProgramTable school = Fresh();
    Put(school, 0, 0, 8);
    EditHistory history(Fresh());
    history.Read("/s/school.tvx", school);
    history.Record(school, "/s/school.tvx");
    ProgramTable edited = school;
    Put(edited, 0, 1, 9);
    history.Record(edited, "/s/school.tvx");
    history.Saved("/s/copy.tvx", edited);

    EXPECT_EQ(history.Undo()->path, "/s/copy.tvx");
    EXPECT_TRUE(history.Modified());
    EXPECT_EQ(history.Undo()->path, "");
}

struct FocusCase {
    const char* name;
    std::vector<std::pair<unsigned, unsigned>> changes;  // program, entry
    unsigned preferred;
    unsigned program;
    std::vector<unsigned> entries;
};

class ChangedEntriesTest : public testing::TestWithParam<FocusCase> {};

TEST_P(ChangedEntriesTest, NamesTheProgramAndItsChangedEntries) {
    const FocusCase& c = GetParam();
    const ProgramTable before = Fresh();
    ProgramTable after = before;
    for (const auto& [p, i] : c.changes) {
        Put(after, p, i, 8);
    }
    const EditFocus focus = ChangedEntries(before, after, c.preferred);
    EXPECT_EQ(focus.program, c.program);
    EXPECT_EQ(focus.entries, c.entries);
    // The same either way round.
    EXPECT_EQ(ChangedEntries(after, before, c.preferred).entries, c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Focus, ChangedEntriesTest,
    testing::Values(FocusCase{"shown", {{0, 4}, {0, 2}, {2, 1}}, 0, 0, {2, 4}},
                    FocusCase{"elsewhere", {{2, 1}}, 0, 2, {1}},
                    FocusCase{"most", {{1, 1}, {3, 0}, {3, 98}}, 0, 3, {0, 98}},
                    FocusCase{"first of equals", {{3, 1}, {1, 5}}, 2, 1, {5}},
                    FocusCase{"nothing", {}, 2, 2, {}}),
    [](const testing::TestParamInfo<FocusCase>& info) { return TestName(info.param.name); });

}  // namespace
