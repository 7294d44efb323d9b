#include "schedule/week_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tarvex;

namespace {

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

TEST(WeekPlan, StackTopsKeepLabelsApartAndNeverAboveTheirTime) {
    const struct {
        std::vector<double> wanted;
        std::vector<double> tops;
    } rows[] = {
        {{}, {}},
        {{5}, {5}},
        {{0, 20, 40}, {0, 20, 40}},   // far enough apart: untouched
        {{0, 5, 6}, {0, 10, 20}},     // close: each pushed below the one before
        {{0, 5, 100}, {0, 10, 100}},  // a later one far away is not moved
        {{10, 10, 10, 10}, {10, 20, 30, 40}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StackTops(row.wanted, 10), row.tops);
    }
}

void Put(ProgramTable& table, unsigned p, unsigned i, std::uint8_t hour, std::uint8_t minute,
         std::vector<int> days, std::uint16_t zones = 1) {
    EditorEntry e = Playing(TYPE_MP3, CMD_SINGLE, {static_cast<std::uint16_t>(i + 1)});
    e.hour = hour;
    e.minute = minute;
    for (int d : days) {
        e.weekdays[d] = 1;
    }
    for (unsigned k = 0; k < 16; ++k) {
        e.zones[k] = (zones >> k & 1u) != 0 ? 1 : 0;
    }
    DeviceEntry record{};
    PackEntry(e, record);
    StoreEntry(table, p, i, record);
}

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
