// What the program page's controls show for an entry, including entries a file may hold with
// values no selector lists.
#include "schedule/entry_controls.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace tarvex;

namespace {

// Builds an entry marked in use, with the given time, type and command and five fixed, distinct
// tracks. The braces in `entry{}` initialise the members not named below as well, so flags such as
// weekdays and zones hold no stray values. A test that needs other flags sets them on the returned
// copy.
EditorEntry Entry(std::uint8_t hour, std::uint8_t minute, std::uint8_t second, std::uint8_t type,
                  std::uint8_t command) {
    EditorEntry entry{};
    entry.inUse = 1;
    entry.hour = hour;
    entry.minute = minute;
    entry.second = second;
    entry.type = type;
    entry.command = command;
    // The tracks differ in width so that the rows can check the formatting: 7 and 12 are padded to
    // "007" and "012", 300 fills three digits exactly, and 4000 and 65535 must come out whole, not
    // cut to three. 65535 is also the largest 16-bit value.
    entry.tracks[0] = 7;
    entry.tracks[1] = 12;
    entry.tracks[2] = 300;
    entry.tracks[3] = 4000;
    entry.tracks[4] = 65535;
    return entry;
}

// One case: the entry that goes in and the controls expected for it. The rows fill it by position,
// so a member added or moved here shifts the meaning of the values in each row.
struct Row {
    const char* name;
    EditorEntry entry;
    // Positions in the selectors, not raw entry values; -1 means that nothing is chosen because
    // the value is in no list.
    int hour, minute, second, type, command;
    bool commandEnabled;
    // Kept apart from `texts` because the two are independent: a locked track field can still show
    // its number.
    std::array<bool, 5> tracksEnabled;
    std::array<const char*, 5> texts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Row`.
// Without it a failure would print the row as raw bytes instead of its name.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class EntryControlsRows : public ::testing::TestWithParam<Row> {};

// The checks are all non-fatal, so one run shows each control that differs for a row. Weekday,
// power and zone ticks are not part of a row; the separate tests below cover them.
TEST_P(EntryControlsRows, ShowsTheEntryWithinTheLists) {
    const Row& row = GetParam();
    const EntryControls controls = EntryToControls(row.entry);
    EXPECT_EQ(controls.hour, row.hour);
    EXPECT_EQ(controls.minute, row.minute);
    EXPECT_EQ(controls.second, row.second);
    EXPECT_EQ(controls.type, row.type);
    EXPECT_EQ(controls.command, row.command);
    EXPECT_EQ(controls.enables.command, row.commandEnabled);
    EXPECT_EQ(controls.enables.tracks, row.tracksEnabled);
    for (unsigned k = 0; k < 5; ++k) {
        EXPECT_EQ(controls.trackTexts[k], row.texts[k]) << "track " << k + 1;
    }
}

const bool T = true;
const bool F = false;

// Each value differs from the default the row expects (23:59:59 against 8:00:00, FM against
// position 0, group against position 0, track 7 against "001"), so a field taken from the unused
// entry would show up.
EditorEntry NotInUse() {
    EditorEntry entry = Entry(23, 59, 59, TYPE_FM, CMD_GROUP);
    entry.inUse = 0;
    return entry;
}

// Two rules combine in these rows. The command decides how many tracks have text: group shows
// five, single or an unknown command only the first. The type decides what is locked: FM locks the
// command, off locks the command and all tracks, and an unknown type locks as MP3 does. So off
// with group shows five texts in five locked fields. The out-of-list values sit just past the last
// known ones (hour 24, minute 60, type 3, command 5) or at 255, the top of a byte.
INSTANTIATE_TEST_SUITE_P(Entries, EntryControlsRows,
                         ::testing::Values(Row{"NotInUseShowsTheDefault",
                                               NotInUse(),
                                               8,
                                               0,
                                               0,
                                               0,
                                               0,
                                               T,
                                               {T, F, F, F, F},
                                               {"001", "", "", "", ""}},
                                           Row{"Mp3SingleTrack",
                                               Entry(8, 30, 0, TYPE_MP3, CMD_SINGLE),
                                               8,
                                               30,
                                               0,
                                               0,
                                               0,
                                               T,
                                               {T, F, F, F, F},
                                               {"007", "", "", "", ""}},
                                           Row{"Mp3GroupPlayOpensAllFive",
                                               Entry(23, 59, 59, TYPE_MP3, CMD_GROUP),
                                               23,
                                               59,
                                               59,
                                               0,
                                               4,
                                               T,
                                               {T, T, T, T, T},
                                               {"007", "012", "300", "4000", "65535"}},
                                           Row{"FmLocksTheCommand",
                                               Entry(18, 0, 5, TYPE_FM, CMD_SINGLE),
                                               18,
                                               0,
                                               5,
                                               1,
                                               0,
                                               F,
                                               {T, F, F, F, F},
                                               {"007", "", "", "", ""}},
                                           Row{"OffLocksEverything",
                                               Entry(0, 0, 0, TYPE_OFF, CMD_SINGLE),
                                               0,
                                               0,
                                               0,
                                               2,
                                               0,
                                               F,
                                               {F, F, F, F, F},
                                               {"007", "", "", "", ""}},
                                           Row{"OffGroupStaysLocked",
                                               Entry(0, 0, 0, TYPE_OFF, CMD_GROUP),
                                               0,
                                               0,
                                               0,
                                               2,
                                               4,
                                               F,
                                               {F, F, F, F, F},
                                               {"007", "012", "300", "4000", "65535"}},
                                           Row{"TimeBeyondTheListsChoosesNothing",
                                               Entry(24, 60, 255, TYPE_MP3, CMD_SINGLE),
                                               -1,
                                               -1,
                                               -1,
                                               0,
                                               0,
                                               T,
                                               {T, F, F, F, F},
                                               {"007", "", "", "", ""}},
                                           Row{"UnknownTypePlaysLikeMp3",
                                               Entry(1, 2, 3, 3, CMD_SINGLE),
                                               1,
                                               2,
                                               3,
                                               -1,
                                               0,
                                               T,
                                               {T, F, F, F, F},
                                               {"007", "", "", "", ""}},
                                           Row{"UnknownCommandShowsOneTrack",
                                               Entry(1, 2, 3, TYPE_MP3, 5),
                                               1,
                                               2,
                                               3,
                                               0,
                                               -1,
                                               T,
                                               {T, F, F, F, F},
                                               {"007", "", "", "", ""}},
                                           Row{"BothUnknown",
                                               Entry(255, 255, 255, 255, 255),
                                               -1,
                                               -1,
                                               -1,
                                               -1,
                                               -1,
                                               T,
                                               {T, F, F, F, F},
                                               {"007", "", "", "", ""}}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // The row name becomes part of the test name, so it must be unique
                             // and made of letters and digits, without spaces or dashes.
                             return std::string(info.param.name);
                         });

// A flag counts as set only when it is exactly 1. The 2, 3 and 0xFF written here are non-zero, so
// a plain truth test would tick them wrongly.
TEST(EntryControls, OnlyFlagsHoldingOneAreTicked) {
    EditorEntry entry = Entry(8, 0, 0, TYPE_MP3, CMD_SINGLE);
    entry.weekdays[0] = 1;
    entry.weekdays[1] = 2;
    entry.weekdays[6] = 0xFF;
    entry.power[3] = 1;
    entry.power[0] = 2;
    entry.zones[15] = 1;
    entry.zones[0] = 3;
    const EntryControls controls = EntryToControls(entry);
    EXPECT_EQ(controls.weekdays, (std::array<bool, 7>{T, F, F, F, F, F, F}));
    EXPECT_EQ(controls.power, (std::array<bool, 4>{F, F, F, T}));
    // Only index 15, the last zone, holds 1; index 0 holds 3 and must stay clear like the
    // untouched ones.
    for (unsigned k = 0; k < 16; ++k) {
        EXPECT_EQ(controls.zones[k], k == 15) << "zone " << k + 1;
    }
}

// Nothing here sets a weekday, yet indexes 1 to 5 come out ticked and 0 and 6 clear, so index 1 is
// Monday. Power and zones stay clear.
TEST(EntryControls, TheDefaultEntryTicksMondayToFriday) {
    const EntryControls controls = EntryToControls(EditorEntry{});
    EXPECT_EQ(controls.weekdays, (std::array<bool, 7>{F, T, T, T, T, T, F}));
    EXPECT_EQ(controls.power, (std::array<bool, 4>{}));
    EXPECT_EQ(controls.zones, (std::array<bool, 16>{}));
}

TEST(EntryControls, SelectorPositionsStayInsideTheirLists) {
    // The counter is wider than a byte on purpose: a `std::uint8_t` would wrap from 255 to 0 and
    // the loop would not end.
    for (unsigned value = 0; value < 256; ++value) {
        for (int items : {HOUR_ITEMS, MINUTE_ITEMS, TYPE_ITEMS, COMMAND_ITEMS}) {
            const int position = SelectorPosition(value, items);
            // A listed value is its own position, and the item count is the first value outside:
            // hour 23 gives 23, hour 24 gives `NOT_IN_LIST`.
            EXPECT_EQ(position,
                      static_cast<int>(value) < items ? static_cast<int>(value) : NOT_IN_LIST);
        }
    }
    // An empty list has no first position, so even 0 is outside it.
    EXPECT_EQ(SelectorPosition(0, 0), NOT_IN_LIST);
}

}  // namespace
