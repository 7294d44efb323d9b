/*
 * Holds the week view's functions to expected results: play texts, weekday and number runs,
 * side-by-side label columns, and the week's occurrences with their marks. The text and layout
 * tests pass hand-made input to one function per test. The plan tests fill a ProgramTable through
 * Put, which builds an entry with Playing and stores it, and then hand the table and
 * CheckSchedule's findings to PlanWeek. The table is initialised before the first Put, and
 * CheckSchedule runs after the last one, because its findings describe the table as it stands at
 * the call.
 */
#include "schedule/week_plan.h"
#include "support/table_entries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tarvex;

namespace {

// Tracks fill the entry from the front and the rest stay 0, so {1, 0, 3, 0, 5} leaves gaps between
// its numbers. The list must fit the entry's track array.
EditorEntry Playing(std::uint8_t type, std::uint8_t command, std::vector<std::uint16_t> tracks) {
    EditorEntry e{};
    e.inUse = 1;
    e.type = type;
    e.command = command;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        e.tracks[t] = tracks[t];
    }
    return e;
}

// Zero tracks are dropped from a group's text, and a group with none left reads as 0. An unknown
// command (9) falls back to the first track, and an unknown type (7) reads as its bare number.
TEST(WeekPlan, PlayTexts) {
    const struct {
        EditorEntry entry;
        const char* text;
    } rows[] = {
        {Playing(TYPE_MP3, CMD_SINGLE, {12}), "曲目 12"},
        {Playing(TYPE_MP3, CMD_REPEAT_ALL, {3, 9}), "曲目 3"},
        {Playing(TYPE_MP3, CMD_GROUP, {1, 0, 3, 0, 5}), "分组 1,3,5"},
        {Playing(TYPE_MP3, CMD_GROUP, {}), "分组 0"},
        {Playing(TYPE_MP3, 9, {4, 5}), "曲目 4"},
        {Playing(TYPE_FM, CMD_SINGLE, {7}), "FM 7"},
        {Playing(TYPE_OFF, CMD_SINGLE, {}), "关闭"},
        {Playing(7, CMD_SINGLE, {1}), "7"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PlayText(row.entry), row.text);
    }
}

TEST(WeekPlan, SideBySideColumnsKeepEveryLabelAtItsTimeWithoutOverlap) {
    // Labels 10 high: (column, columns) of each.
    const struct {
        std::vector<double> tops;
        std::vector<std::pair<unsigned, unsigned>> placed;
        const char* what;
    } rows[] = {
        {{}, {}, "none"},
        {{5}, {{0, 1}}, "one"},
        {{0, 10, 20}, {{0, 1}, {0, 1}, {0, 1}}, "touching is not overlapping"},
        {{0, 5, 6}, {{0, 3}, {1, 3}, {2, 3}}, "three overlapping"},
        {{0, 5, 100}, {{0, 2}, {1, 2}, {0, 1}}, "a later one far away keeps the whole width"},
        {{10, 10, 10, 10}, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}, "the same time"},
        // 0 and 5 overlap, 5 and 12 overlap, 0 and 12 do not: 12 takes the freed column, and all
        // three share the group's two columns.
        {{0, 5, 12}, {{0, 2}, {1, 2}, {0, 2}}, "a chain"},
        {{0, 5, 12, 30, 31}, {{0, 2}, {1, 2}, {0, 2}, {0, 2}, {1, 2}}, "two groups"},
    };
    for (const auto& row : rows) {
        const std::vector<SideBySide> placed = SideBySideColumns(row.tops, 10);
        // The loop below indexes both lists, so a wrong length has to end the test here.
        ASSERT_EQ(placed.size(), row.placed.size()) << row.what;
        for (std::size_t k = 0; k < placed.size(); ++k) {
            EXPECT_EQ(placed[k].column, row.placed[k].first) << row.what << " " << k;
            EXPECT_EQ(placed[k].columns, row.placed[k].second) << row.what << " " << k;
        }
    }
}

// The seed sets the number of labels, 1 to 30: seed 29 gives 30 and seed 30 gives 1. The sequence
// is fixed, so the seed printed with a failure is enough to repeat it.
TEST(WeekPlan, SideBySideColumnsSweep) {
    // Any times: within its group's columns, and no two in the same column overlap.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::vector<double> tops;
        unsigned state = seed;
        double t = 0;
        for (unsigned k = 0; k < 1 + seed % 30; ++k) {
            // A linear congruential step with unsigned wrap-around. The next line uses the high
            // bits because the low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            t += (state >> 16) % 25;  // 0 to 24 apart, labels 10 high
            tops.push_back(t);
        }
        const std::vector<SideBySide> placed = SideBySideColumns(tops, 10);
        for (std::size_t a = 0; a < tops.size(); ++a) {
            ASSERT_LT(placed[a].column, placed[a].columns) << seed;
            for (std::size_t b = a + 1; b < tops.size(); ++b) {
                // Tops never descend, so b starts at or after a. The comparison is strict: with a
                // at 0, a label at 9 overlaps and one at 10 only touches, which may share the
                // column.
                if (tops[b] < tops[a] + 10) {
                    // Overlapping in time: the same group, other columns.
                    EXPECT_EQ(placed[a].columns, placed[b].columns) << seed;
                    EXPECT_NE(placed[a].column, placed[b].column) << seed;
                }
            }
        }
    }
}

// Three or more days in a row become a range, while two are listed singly. The week does not wrap:
// {0, 1, 5, 6} gives Monday, then Friday to Sunday, although Sunday and Monday are neighbours.
TEST(WeekPlan, WeekdayNamesMondayFirst) {
    const struct {
        std::vector<int> days;  // 0 Sunday .. 6 Saturday
        const char* text;
    } rows[] = {
        {{}, ""},
        {{1, 2, 3, 4, 5}, "周一至周五"},
        {{0, 6}, "周六、周日"},
        {{0, 1, 2, 3, 4, 5, 6}, "周一至周日"},
        {{1, 3, 4, 5}, "周一、周三至周五"},
        {{0}, "周日"},
        {{1, 2}, "周一、周二"},
        {{0, 1, 5, 6}, "周一、周五至周日"},  // Sunday ends the week
    };
    for (const auto& row : rows) {
        EditorEntry e{};
        e.inUse = 1;
        for (int d : row.days) {
            e.weekdays[d] = 1;
        }
        EXPECT_EQ(WeekdayNamesText(e), row.text);
    }
}

TEST(WeekPlan, NumberRuns) {
    const struct {
        std::vector<int> on;  // 1-based
        unsigned count;
        const char* text;
    } rows[] = {
        {{}, 16, ""},
        {{1}, 16, "01"},
        {{1, 2}, 4, "01,02"},
        {{1, 2, 3, 4}, 4, "01-04"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16}, 16, "01-12,15,16"},
        {{2, 4, 6, 7, 8, 16}, 16, "02,04,06-08,16"},
    };
    for (const auto& row : rows) {
        // Number n sits at index n - 1, and 16 flags cover the largest count in the rows.
        std::uint8_t flags[16] = {};
        for (int n : row.on) {
            flags[n - 1] = 1;
        }
        EXPECT_EQ(NumberRunsText(flags, row.count), row.text);
    }
}

// The track is i + 1, so a label tells which entry it came from: entry 0 plays track 1. Without a
// zones argument the entry plays in the first zone only.
void Put(ProgramTable& table, unsigned p, unsigned i, std::uint8_t hour, std::uint8_t minute,
         std::vector<int> days, std::uint16_t zones = 1) {
    EditorEntry e = Playing(TYPE_MP3, CMD_SINGLE, {static_cast<std::uint16_t>(i + 1)});
    e.hour = hour;
    e.minute = minute;
    for (int d : days) {
        e.weekdays[d] = 1;
    }
    // Bit k of the mask becomes zones[k], so 0x8001 sets the first and the last of the 16.
    for (unsigned k = 0; k < 16; ++k) {
        e.zones[k] = (zones >> k & 1u) != 0 ? 1 : 0;
    }
    Store(table, p, i, e);
}

// Entry 0 occurs on two days, entries 1 and 3 on one each and entry 2 on none, which makes four.
// On day 3 entry 1 comes before entry 0, because time counts ahead of the entry number.
TEST(WeekPlan, EveryWeekdayOfEveryEntryByDayThenTime) {
    ProgramTable table;
    InitProgramTable(table);
    Put(table, 1, 0, 9, 0, {1, 3});
    Put(table, 1, 1, 8, 0, {3}, 0x8001);
    Put(table, 1, 2, 8, 0, {});    // no weekday: on no day
    Put(table, 1, 3, 25, 0, {0});  // an hour beyond the day: at its end, not shown as a time
    Put(table, 0, 0, 8, 0, {3});   // another program
    const std::vector<WeekOccurrence> plan = PlanWeek(table, 1, CheckSchedule(table));
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].entry, 3u);
    EXPECT_EQ(plan[0].day, 0u);
    EXPECT_EQ(plan[0].secondOfDay, DAY_SECONDS - 1);
    EXPECT_FALSE(plan[0].timeShown);
    EXPECT_TRUE(plan[0].flagged);
    EXPECT_EQ(plan[1].entry, 0u);
    EXPECT_EQ(plan[1].day, 1u);
    EXPECT_EQ(plan[1].secondOfDay, 9u * 3600);
    EXPECT_EQ(plan[1].label, "001 曲目 1");
    EXPECT_EQ(plan[2].entry, 1u);
    EXPECT_EQ(plan[2].day, 3u);
    EXPECT_EQ(plan[2].zones, 0x8001);
    EXPECT_EQ(plan[3].entry, 0u);
    EXPECT_EQ(plan[3].day, 3u);
    EXPECT_FALSE(plan[1].flagged);
    EXPECT_TRUE(PlanWeek(table, 4, {}).empty());
    EXPECT_TRUE(ProgramInUse(table, 1));
    EXPECT_FALSE(ProgramInUse(table, 2));
}

// Entries 4 and 9 start in the same minute of the same day. Entry 10 starts one minute later and
// must stay unmarked.
TEST(WeekPlan, BothSidesOfAClashAreMarked) {
    ProgramTable table;
    InitProgramTable(table);
    Put(table, 2, 4, 10, 15, {3});
    Put(table, 2, 9, 10, 15, {3});
    Put(table, 2, 10, 10, 16, {3});
    for (const WeekOccurrence& o : PlanWeek(table, 2, CheckSchedule(table))) {
        EXPECT_EQ(o.flagged, o.entry != 10) << o.entry;
    }
}

TEST(WeekPlan, AClashIsMarkedOnTheDaysItsEntriesShareAndOtherFindingsOnEveryDay) {
    ProgramTable table;
    InitProgramTable(table);
    Put(table, 0, 0, 8, 0, {1, 2, 3, 4, 5});  // a bell on school days
    Put(table, 0, 1, 8, 0, {3, 6});           // clashes with it on Wednesday only
    Put(table, 0, 2, 9, 0, {1, 3}, 0);        // plays nowhere: marked on both its days
    Put(table, 0, 3, 9, 0, {2});              // the same time, but no day shared
    // Pairs of entry and day, so the order of the plan does not matter. Unmarked occurrences never
    // get in, hence the separate count: 5 + 2 + 2 + 1 = 10.
    std::set<std::pair<unsigned, unsigned>> marked;
    std::size_t occurrences = 0;
    for (const WeekOccurrence& o : PlanWeek(table, 0, CheckSchedule(table))) {
        ++occurrences;
        if (o.flagged) {
            marked.insert({o.entry, o.day});
        }
    }
    EXPECT_EQ(occurrences, 10u);
    EXPECT_EQ(marked, (std::set<std::pair<unsigned, unsigned>>{{0, 3}, {1, 3}, {2, 1}, {2, 3}}));
}

}  // namespace
