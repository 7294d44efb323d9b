#include "schedule/schedule_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "schedule/entry_controls.h"
#include "schedule/program_table.h"
#include "support/table_entries.h"

using namespace tarvex;

namespace {

EditorEntry Morning() {
    EditorEntry e = DefaultEditorEntry();
    e.inUse = 1;
    e.power[0] = e.power[1] = 1;
    return e;
}

TEST(ScheduleDiff, TheSameScheduleHasNoDifferences) {
    ProgramTable a = Fresh();
    Store(a, 1, 4, Morning());
    EXPECT_TRUE(CompareTables(a, a).empty());
    EXPECT_EQ(DiffText(CompareTables(a, a)), "");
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
    EXPECT_EQ(diffs[0].changes[0].field, EntryField::Time);
    EXPECT_EQ(ChangeText(diffs[0], diffs[0].changes[0]).before, "08:00:00");
    EXPECT_EQ(ChangeText(diffs[0], diffs[0].changes[0]).after, "09:00:00");
    EXPECT_EQ(diffs[0].changes[1].field, EntryField::Zones);
    EXPECT_EQ(ChangeText(diffs[0], diffs[0].changes[1]).before, "（无）");
    EXPECT_EQ(ChangeText(diffs[0], diffs[0].changes[1]).after, "01,02,");
    EXPECT_EQ(diffs[1].kind, DiffKind::Added);
    EXPECT_EQ(diffs[1].program, 1u);
    EXPECT_EQ(diffs[2].kind, DiffKind::Removed);
    EXPECT_EQ(diffs[2].program, 2u);
    EXPECT_EQ(diffs[2].index, 3u);

    EXPECT_EQ(DiffText(diffs),
              "第一套程序\n"
              "  ~ 007  时间: 08:00:00 → 09:00:00; 分区开关: （无） → 01,02,\n"
              "第二套程序\n"
              "  + 001  18:00:00  FM  单曲播放  7\n"
              "第三套程序\n"
              "  - 004  08:00:00  1,2,3,4,5,  MP3  单曲播放  1  01,02,\n");
}

// The words of one change: its field's name, both sides, the list's hidden fields marked.
ChangeWords Words(const EntryDiff& diff, std::size_t k) {
    return ChangeText(diff, diff.changes.at(k));
}

// The list hides an off entry's command and the tracks a single-track command leaves unplayed; a
// difference there is still one, named by its field and marked as not in the list.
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
    EXPECT_EQ(diffs[0].changes[0].field, EntryField::Track4);
    EXPECT_TRUE(diffs[0].changes[0].hiddenBefore && diffs[0].changes[0].hiddenAfter);
    EXPECT_EQ(Words(diffs[0], 0).field, "曲目4（列表不显示）");
    EXPECT_EQ(Words(diffs[0], 0).before, "0");
    EXPECT_EQ(Words(diffs[0], 0).after, "40");
    ASSERT_EQ(diffs[1].changes.size(), 1u);
    EXPECT_EQ(diffs[1].changes[0].field, EntryField::Command);
    EXPECT_EQ(Words(diffs[1], 0).field, "控制命令（列表不显示）");
    EXPECT_EQ(Words(diffs[1], 0).before, "单曲播放");
    EXPECT_EQ(Words(diffs[1], 0).after, "全部循环");
}

// A change the list shows no longer hides one it does not in the same entry.
TEST(ScheduleDiff, EveryChangedFieldOfAnEntryIsNamed) {
    ProgramTable a = Fresh();
    ProgramTable b = Fresh();
    EditorEntry off = Morning();
    off.type = TYPE_OFF;
    Store(a, 0, 4, off);
    off.hour = 9;
    off.tracks[1] = 5;
    off.command = CMD_GROUP;
    Store(b, 0, 4, off);
    EXPECT_EQ(DiffText(CompareTables(a, b)),
              "第一套程序\n"
              "  ~ 005  时间: 08:00:00 → 09:00:00; 控制命令（列表不显示）: 单曲播放 → 分组播放; "
              "曲目2（列表不显示）: 0 → 5\n");
}

// Turning an entry off changes its type alone: it still holds its command and tracks, and the
// download still sends them, so they are no difference.
TEST(ScheduleDiff, AnEntryTurnedOffKeepsItsCommandAndTracks) {
    ProgramTable a = Fresh();
    ProgramTable b = Fresh();
    EditorEntry e = Morning();
    e.tracks[0] = 12;
    Store(a, 1, 0, e);
    e.type = TYPE_OFF;
    Store(b, 1, 0, e);
    EXPECT_EQ(DiffText(CompareTables(a, b)), "第二套程序\n  ~ 001  曲目类型: MP3 → 关闭\n");
}

// Hidden on one side only, the mark goes to that side; a field the entry does not keep (the
// channel of an MP3 entry, the tracks of an FM one) is empty there.
TEST(ScheduleDiff, SidesAreMarkedOneByOne) {
    const struct {
        const char* name;
        std::function<void(EditorEntry&)> before;
        std::function<void(EditorEntry&)> after;
        std::string line;
    } rows[] = {
        {"an off entry turned on with another command",
         [](EditorEntry& e) {
             e.type = TYPE_OFF;
             e.command = CMD_REPEAT_ALL;
         },
         [](EditorEntry&) {}, "曲目类型: 关闭 → MP3; 控制命令: 全部循环（列表不显示） → 单曲播放"},
        {"MP3 to FM", [](EditorEntry& e) { e.tracks[0] = 12; },
         [](EditorEntry& e) {
             e.type = TYPE_FM;
             e.tracks[0] = 7;
         },
         "曲目类型: MP3 → FM; 曲目1: 12 → （无）; FM频道: （无） → 7"},
        {"a weekday dropped to none", [](EditorEntry&) {},
         [](EditorEntry& e) { std::memset(e.weekdays, 0, sizeof e.weekdays); },
         "星期: 1,2,3,4,5, → （无）"},
    };
    for (const auto& row : rows) {
        ProgramTable a = Fresh();
        ProgramTable b = Fresh();
        EditorEntry before = Morning();
        row.before(before);
        EditorEntry after = Morning();
        row.after(after);
        Store(a, 2, 9, before);
        Store(b, 2, 9, after);
        EXPECT_EQ(DiffText(CompareTables(a, b)), "第三套程序\n  ~ 010  " + row.line + "\n")
            << row.name;
    }
}

}  // namespace
