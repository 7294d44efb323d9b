#include "schedule/schedule_diff.h"

#include <gtest/gtest.h>

#include "schedule/entry_controls.h"
#include "schedule/program_table.h"

using namespace tarvex;

namespace {

ProgramTable Fresh() {
    ProgramTable table;
    InitProgramTable(table);
    return table;
}

EditorEntry Morning() {
    EditorEntry e = DefaultEditorEntry();
    e.inUse = 1;
    e.power[0] = e.power[1] = 1;
    return e;
}

void Store(ProgramTable& table, unsigned p, unsigned i, const EditorEntry& entry) {
    DeviceEntry record{};
    PackEntry(entry, record);
    StoreEntry(table, p, i, record);
}

TEST(ScheduleDiff, TheSameScheduleHasNoDifferences) {
    ProgramTable a = Fresh();
    Store(a, 1, 4, Morning());
    EXPECT_TRUE(CompareTables(a, a).empty());
    EXPECT_EQ(DiffText(CompareTables(a, a), "(none)"), "");
}

TEST(ScheduleDiff, BytesNoFieldHoldsMakeNoDifference) {
    ProgramTable a = Fresh();
    ProgramTable b = Fresh();
    Store(a, 0, 0, Morning());
    Store(b, 0, 0, Morning());
    b.Entry(0, 0)[entry_byte::CONSTANT] = 0;      // the entry constant
    b.Entry(0, 1)[entry_byte::HOUR] = 9;          // an empty entry's leftovers
    b.Entry(0, 0)[entry_byte::WEEKDAYS] |= 0x01;  // the weekday bit that stands for no day
    EXPECT_TRUE(CompareTables(a, b).empty());
}

TEST(ScheduleDiff, AddedRemovedAndChangedInProgramOrder) {
    ProgramTable before = Fresh();
    ProgramTable after = Fresh();
    Store(before, 0, 6, Morning());
    EditorEntry later = Morning();
    later.hour = 9;
    later.zones[0] = later.zones[1] = 1;
    Store(after, 0, 6, later);
    Store(before, 2, 3, Morning());  // removed
    EditorEntry fm{};
    fm.inUse = 1;
    fm.hour = 18;
    fm.type = TYPE_FM;
    fm.tracks[0] = 7;
    Store(after, 1, 0, fm);  // added

    const std::vector<EntryDiff> diffs = CompareTables(before, after);
    ASSERT_EQ(diffs.size(), 3u);
    EXPECT_EQ(diffs[0].kind, DiffKind::Changed);
    EXPECT_EQ(diffs[0].program, 0u);
    EXPECT_EQ(diffs[0].index, 6u);
    ASSERT_EQ(diffs[0].changes.size(), 2u);
    EXPECT_EQ(diffs[0].changes[0].column, 1);
    EXPECT_EQ(diffs[0].changes[0].before, "08:00:00");
    EXPECT_EQ(diffs[0].changes[0].after, "09:00:00");
    EXPECT_EQ(diffs[0].changes[1].column, 7);
    EXPECT_EQ(diffs[0].changes[1].before, "");
    EXPECT_EQ(diffs[0].changes[1].after, "01,02,");
    EXPECT_EQ(diffs[1].kind, DiffKind::Added);
    EXPECT_EQ(diffs[1].program, 1u);
    EXPECT_EQ(diffs[2].kind, DiffKind::Removed);
    EXPECT_EQ(diffs[2].program, 2u);
    EXPECT_EQ(diffs[2].index, 3u);

    EXPECT_EQ(DiffText(diffs, "（无）"),
              "第一套程序\n"
              "  ~ 007  时间: 08:00:00 → 09:00:00; 分区开关: （无） → 01,02,\n"
              "第二套程序\n"
              "  + 001  18:00:00  FM  单曲播放  7\n"
              "第三套程序\n"
              "  - 004  08:00:00  1,2,3,4,5,  MP3  单曲播放  1  01,02,\n");
}

// The list hides an off entry's command and the tracks a single-track command leaves unplayed; a
// difference there is still one, and is shown in full.
TEST(ScheduleDiff, FieldsTheListHidesStillDiffer) {
    ProgramTable a = Fresh();
    ProgramTable b = Fresh();
    EditorEntry off{};
    off.inUse = 1;
    off.type = TYPE_OFF;
    Store(a, 3, 98, off);
    off.command = CMD_REPEAT_ALL;
    Store(b, 3, 98, off);
    EditorEntry single = Morning();
    Store(a, 3, 0, single);
    single.tracks[3] = 40;
    Store(b, 3, 0, single);

    const std::vector<EntryDiff> diffs = CompareTables(a, b);
    ASSERT_EQ(diffs.size(), 2u);
    ASSERT_EQ(diffs[0].changes.size(), 1u);
    EXPECT_EQ(diffs[0].changes[0].column, 5);
    EXPECT_EQ(diffs[0].changes[0].before, "001,000,000,000,000,");
    EXPECT_EQ(diffs[0].changes[0].after, "001,000,000,040,000,");
    ASSERT_EQ(diffs[1].changes.size(), 1u);
    EXPECT_EQ(diffs[1].changes[0].column, 4);
    EXPECT_EQ(diffs[1].changes[0].before, "单曲播放");
    EXPECT_EQ(diffs[1].changes[0].after, "全部循环");
}

}  // namespace
