/*
 * Checks how EntryColumns turns an EditorEntry into the texts of one list row. Positions 0 to 6
 * hold time, weekdays, type, command, tracks, power outputs and zones. The tests set a few fields
 * on a zeroed entry and compare the texts by position, with no table or packed record involved.
 */
#include "schedule/list_text.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// The zeroed fields still show: type 0 reads as MP3 and command 0 as single play, which tests that
// leave them alone count on.
EditorEntry InUse() {
    EditorEntry e{};
    e.inUse = 1;
    return e;
}

// Hour and weekday are set on purpose: without inUse they must not show, not even as a time.
TEST(ListText, AnEntryNotInUseShowsNothing) {
    EditorEntry e{};
    e.hour = 5;
    e.weekdays[1] = 1;
    for (const std::string& column : EntryColumns(e))
        EXPECT_EQ(column, "");
}

TEST(ListText, TheAddExampleRow) {
    EditorEntry e = InUse();
    e.hour = 8;
    // Index 0 is Sunday, so 1 to 5 are Monday to Friday.
    for (int d = 1; d <= 5; ++d)
        e.weekdays[d] = 1;
    e.tracks[0] = 1;
    e.power[0] = e.power[1] = 1;
    const auto c = EntryColumns(e);
    EXPECT_EQ(c[0], "08:00:00");
    EXPECT_EQ(c[1], "1,2,3,4,5,");
    EXPECT_EQ(c[2], "MP3");
    EXPECT_EQ(c[3], "单曲播放");
    EXPECT_EQ(c[4], "1");
    EXPECT_EQ(c[5], "01,02,");
    EXPECT_EQ(c[6], "");
}

// Weekdays show their index from 0, while zones count from 1 in two digits. A comma follows the
// last item too.
TEST(ListText, EmptySetsAndAllZones) {
    EditorEntry e = InUse();
    EXPECT_EQ(EntryColumns(e)[1], "");
    EXPECT_EQ(EntryColumns(e)[5], "");
    EXPECT_EQ(EntryColumns(e)[6], "");
    for (auto& z : e.zones)
        z = 1;
    e.weekdays[0] = 1;
    e.weekdays[6] = 1;
    e.weekdays[3] = 2;  // not exactly 1: not set
    EXPECT_EQ(EntryColumns(e)[6], "01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,");
    EXPECT_EQ(EntryColumns(e)[1], "0,6,");
}

TEST(ListText, TypesAndCommands) {
    const struct {
        const char* name;
        std::uint8_t type;
        std::uint8_t command;
        std::uint16_t track1;
        const char* typeText;
        const char* commandText;
        const char* trackText;
    } rows[] = {
        {"fm channel 7", TYPE_FM, CMD_SINGLE, 7, "FM", "单曲播放", "7"},
        {"off hides command and tracks", TYPE_OFF, CMD_GROUP, 5, "关闭", "", ""},
        {"repeat all", TYPE_MP3, CMD_REPEAT_ALL, 123, "MP3", "全部循环", "123"},
        {"unknown type shows its number", 9, CMD_SEQUENCE, 4, "9", "循序播放", "4"},
        {"unknown command shows its number", TYPE_MP3, 200, 65535, "MP3", "200", "65535"},
    };
    for (const auto& row : rows) {
        EditorEntry e = InUse();
        e.type = row.type;
        e.command = row.command;
        e.tracks[0] = row.track1;
        const auto c = EntryColumns(e);
        EXPECT_EQ(c[2], row.typeText) << row.name;
        EXPECT_EQ(c[3], row.commandText) << row.name;
        EXPECT_EQ(c[4], row.trackText) << row.name;
    }
}

// Group play pads tracks to three digits, but a longer number such as 1234 is kept whole.
TEST(ListText, GroupPlayListsAllFiveTracks) {
    EditorEntry e = InUse();
    e.command = CMD_GROUP;
    for (int t = 0; t < 5; ++t)
        e.tracks[t] = static_cast<std::uint16_t>(t + 1);
    EXPECT_EQ(EntryColumns(e)[4], "001,002,003,004,005,");
    e.tracks[4] = 1234;
    EXPECT_EQ(EntryColumns(e)[4], "001,002,003,004,1234,");
}

TEST(ListText, SequenceNumbers) {
    EXPECT_EQ(SequenceText(0), "001");
    EXPECT_EQ(SequenceText(98), "099");
}

}  // namespace
