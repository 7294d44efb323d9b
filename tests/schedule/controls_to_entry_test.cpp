// The entry "添加" makes from the program page's controls, without any widget: the track-number
// rule, the FM channel limit, which tracks, boxes and held fields reach the entry, and that an
// entry loaded into the controls and added back unchanged is the entry it was.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "schedule/entry_controls.h"

using namespace tarvex;

namespace {

// --- track numbers -------------------------------------------------------------------------------

struct TrackRow {
    // Becomes the last part of the gtest name, so it may hold only letters, digits and underscores
    // and must be unique within its list.
    const char* name;
    std::string text;
    std::uint16_t number;
};

// gtest finds this overload through the type's namespace and prints the row's name in place of its
// bytes.
void PrintTo(const TrackRow& row, std::ostream* out) {
    *out << row.name;
}

class TrackNumberRows : public ::testing::TestWithParam<TrackRow> {};

// The rule the rows pin down: skip leading blanks, take at most one sign, read digits up to the
// first other character, and keep the low sixteen bits. Without a digit the result is 0.
TEST_P(TrackNumberRows, IsTheNumberAtTheStartInSixteenBits) {
    EXPECT_EQ(TrackNumber(GetParam().text), GetParam().number) << "\"" << GetParam().text << "\"";
}

// Numbers wrap and do not stop at the largest value: 70000 - 65536 = 4464, 65536 gives 0 and -1
// gives 65535. The thirty-digit text is too big for 64 bits, yet must still give its remainder by
// 65536, which is 2770; a conversion that stopped at its largest value would give 65535.
// Full-width digits are multi-byte characters and end the number before it starts.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrackNumberRows,
    ::testing::Values(
        TrackRow{"Plain", "25", 25}, TrackRow{"LeadingZeros", "001", 1},
        TrackRow{"LeadingBlanksAndPlus", "  +12", 12},
        TrackRow{"EveryKindOfBlank", " \t\n\v\f\r9", 9}, TrackRow{"DigitsThenLetters", "7abc", 7},
        TrackRow{"StopsAtAnInnerBlank", "12 34", 12}, TrackRow{"NoDigits", "abc", 0},
        TrackRow{"Empty", "", 0}, TrackRow{"OnlyASign", "+", 0},
        TrackRow{"BlankAfterTheSign", "- 5", 0}, TrackRow{"TwoSigns", "--1", 0},
        TrackRow{"Zero", "0", 0}, TrackRow{"MinusZero", "-0", 0}, TrackRow{"MinusOne", "-1", 65535},
        TrackRow{"MinusTwo", "-2", 65534}, TrackRow{"Largest", "65535", 65535},
        TrackRow{"OnePastTheLargest", "65536", 0}, TrackRow{"LowSixteenBits", "70000", 4464},
        TrackRow{"VeryLong", "123456789012345678901234567890", 2770},
        TrackRow{"FullWidthDigitsAreNoDigits", "１２", 0},
        TrackRow{"DigitsBeforeChinese", "3号", 3}),
    [](const ::testing::TestParamInfo<TrackRow>& info) { return std::string(info.param.name); });

// --- the FM channel limit -----------------------------------------------------------------------

struct FmRow {
    const char* name;
    // An int, because the type selector may also report NOT_IN_LIST, and a file may hold a type
    // beyond the list.
    int type;
    std::string track1;
    // True when the channel is to be refused.
    bool tooHigh;
};

void PrintTo(const FmRow& row, std::ostream* out) {
    *out << row.name;
}

class FmLimitRows : public ::testing::TestWithParam<FmRow> {};

// The limit applies to the number that would be stored, after the wrap to sixteen bits, and only
// when the type is FM.
TEST_P(FmLimitRows, RefusesOnlyFmChannelsAbove48) {
    EXPECT_EQ(FmChannelTooHigh(GetParam().type, GetParam().track1), GetParam().tooHigh);
}

// 65584 - 65536 = 48, which is just allowed, while -1 becomes 65535 and is refused. Text without
// digits counts as channel 0 and passes, so an empty or half-typed box is not refused.
INSTANTIATE_TEST_SUITE_P(Texts, FmLimitRows,
                         ::testing::Values(FmRow{"FmAtTheLimit", TYPE_FM, "48", false},
                                           FmRow{"FmOneAbove", TYPE_FM, "49", true},
                                           FmRow{"FmTypedOneDigitAtATime", TYPE_FM, "4", false},
                                           FmRow{"FmWithLeadingZeros", TYPE_FM, "0048", false},
                                           FmRow{"FmThreeHundred", TYPE_FM, "300", true},
                                           FmRow{"FmMinusOneIs65535", TYPE_FM, "-1", true},
                                           FmRow{"FmWrapsToTheLimit", TYPE_FM, "65584", false},
                                           FmRow{"FmWithoutDigits", TYPE_FM, "abc", false},
                                           FmRow{"FmEmpty", TYPE_FM, "", false},
                                           FmRow{"Mp3TakesAnyNumber", TYPE_MP3, "49", false},
                                           FmRow{"OffTakesAnyNumber", TYPE_OFF, "999", false},
                                           FmRow{"NoTypeChosen", NOT_IN_LIST, "49", false},
                                           FmRow{"TypeBeyondTheList", 3, "49", false}),
                         [](const ::testing::TestParamInfo<FmRow>& info) {
                             return std::string(info.param.name);
                         });

// --- the entry the controls make -----------------------------------------------------------------

using Tracks = std::array<std::uint16_t, 5>;
using Texts = std::array<std::string, 5>;

// Sets the selectors and the track texts only; boxes and enables keep the defaults of
// EntryControls, and a test that needs them sets them afterwards.
EntryControls Controls(int hour, int minute, int second, int type, int command, Texts texts) {
    EntryControls controls;
    controls.hour = hour;
    controls.minute = minute;
    controls.second = second;
    controls.type = type;
    controls.command = command;
    // The texts were passed by value, so they can be moved on without touching the caller's array.
    controls.trackTexts = std::move(texts);
    return controls;
}

// An entry no item names in any of its selectors, as a file may hold one.
EditorEntry Held() {
    EditorEntry held{};
    held.inUse = 1;
    // Each value from here on lies outside its selector's list, so if it turns up in a result it
    // can only have come from the held entry.
    held.hour = 24;
    held.minute = 61;
    held.second = 200;
    held.type = 3;
    held.command = 9;
    return held;
}

// One call of ControlsToEntry and the fields it must give. The held entry matters only where a
// selector says NOT_IN_LIST.
struct MadeRow {
    const char* name;
    EntryControls controls;
    EditorEntry held;
    // The expected results, after any held values have been filled in.
    int hour, minute, second, type, command;
    Tracks tracks;
};

void PrintTo(const MadeRow& row, std::ostream* out) {
    *out << row.name;
}

class ControlsToEntryRows : public ::testing::TestWithParam<MadeRow> {};

// The type and command that decide about the tracks are the final ones, whether chosen or held.
// Off stores no track, group play stores all five, and any other command stores track 1 alone.
TEST_P(ControlsToEntryRows, TakesTheChosenFieldsAndTheTracksTheCommandPlays) {
    const MadeRow& row = GetParam();
    const EditorEntry entry = ControlsToEntry(row.controls, row.held);
    // Required for each row, whichever held entry goes in.
    EXPECT_EQ(entry.inUse, 1);
    EXPECT_EQ(entry.hour, row.hour);
    EXPECT_EQ(entry.minute, row.minute);
    EXPECT_EQ(entry.second, row.second);
    EXPECT_EQ(entry.type, row.type);
    EXPECT_EQ(entry.command, row.command);
    for (unsigned k = 0; k < 5; ++k) {
        // The message counts tracks from 1, as the page does.
        EXPECT_EQ(entry.tracks[k], row.tracks[k]) << "track " << k + 1;
    }
}

// Texts that give 1, 2, 300, 0 and 65535. The 300 does not fit in a byte, the x has no digits, and
// the -1 wraps, so a track that is cut short, skipped or moved shows up in the result.
const Texts FIVE = {"1", "2", "300", "x", "-1"};

// Most rows pass FIVE even where a single track is wanted, so that the zeros expected for tracks 2
// to 5 prove those texts were dropped. In the row without any choice, held type 3 is not off and
// held command 9 is not group play, so track 1 is stored and the others are not.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlsToEntryRows,
    ::testing::
        Values(
            MadeRow{"Mp3SinglePlaysTrackOneOnly", Controls(8, 30, 0, TYPE_MP3, CMD_SINGLE, FIVE),
                    EditorEntry{}, 8, 30, 0, TYPE_MP3, CMD_SINGLE, Tracks{1, 0, 0, 0, 0}},
            MadeRow{"Mp3RepeatAllPlaysTrackOneOnly",
                    Controls(23, 59, 59, TYPE_MP3, CMD_REPEAT_ALL, {"25", "7", "7", "7", "7"}),
                    EditorEntry{}, 23, 59, 59, TYPE_MP3, CMD_REPEAT_ALL, Tracks{25, 0, 0, 0, 0}},
            MadeRow{"GroupPlayTakesAllFiveLeftToRight",
                    Controls(0, 0, 0, TYPE_MP3, CMD_GROUP, FIVE), EditorEntry{}, 0, 0, 0, TYPE_MP3,
                    CMD_GROUP, Tracks{1, 2, 300, 0, 65535}},
            MadeRow{"FmKeepsTheChannelInTrackOne",
                    Controls(18, 0, 5, TYPE_FM, CMD_SINGLE, {"007", "", "", "", ""}), EditorEntry{},
                    18, 0, 5, TYPE_FM, CMD_SINGLE, Tracks{7, 0, 0, 0, 0}},
            MadeRow{"FmGroupFromAFileTakesAllFive", Controls(1, 2, 3, TYPE_FM, CMD_GROUP, FIVE),
                    EditorEntry{}, 1, 2, 3, TYPE_FM, CMD_GROUP, Tracks{1, 2, 300, 0, 65535}},
            MadeRow{"OffStoresNoTrack", Controls(6, 7, 8, TYPE_OFF, CMD_SINGLE, FIVE),
                    EditorEntry{}, 6, 7, 8, TYPE_OFF, CMD_SINGLE, Tracks{}},
            MadeRow{"OffGroupStoresNoTrack", Controls(6, 7, 8, TYPE_OFF, CMD_GROUP, FIVE),
                    EditorEntry{}, 6, 7, 8, TYPE_OFF, CMD_GROUP, Tracks{}},
            MadeRow{"SelectorsWithoutAChoiceKeepTheHeldFields",
                    Controls(NOT_IN_LIST, NOT_IN_LIST, NOT_IN_LIST, NOT_IN_LIST, NOT_IN_LIST, FIVE),
                    Held(), 24, 61, 200, 3, 9, Tracks{1, 0, 0, 0, 0}},
            MadeRow{"AChosenItemWinsOverTheHeldField",
                    Controls(5, NOT_IN_LIST, 6, TYPE_MP3, CMD_GROUP, FIVE), Held(), 5,
                    61, 6, TYPE_MP3, CMD_GROUP, Tracks{1, 2, 300, 0, 65535}},
            MadeRow{"AHeldOffTypeStoresNoTrack", Controls(1, 1, 1, NOT_IN_LIST, CMD_GROUP, FIVE),
                    [] {
                        EditorEntry held = Held();
                        // The command chosen in this row is group play, but the held type is off
                        // and wins: no track is stored.
                        held.type = TYPE_OFF;
                        return held;
                    }(),
                    1, 1, 1, TYPE_OFF, CMD_GROUP, Tracks{}},
            MadeRow{"AHeldGroupCommandTakesAllFive", Controls(1, 1, 1, TYPE_MP3, NOT_IN_LIST, FIVE),
                    [] {
                        EditorEntry held = Held();
                        // Here the type is chosen and the command is held, and the held group play
                        // brings in all five tracks.
                        held.command = CMD_GROUP;
                        return held;
                    }(),
                    1, 1, 1, TYPE_MP3, CMD_GROUP, Tracks{1, 2, 300, 0, 65535}}),
    [](const ::testing::TestParamInfo<MadeRow>& info) { return std::string(info.param.name); });

TEST(ControlsToEntry, TicksBecomeFlagsInTheirOrder) {
    EntryControls controls = Controls(8, 0, 0, TYPE_MP3, CMD_SINGLE, {"1", "", "", "", ""});
    // The first and last days, to check both ends of the array.
    controls.weekdays = {true, false, false, false, false, false, true};
    // This pattern differs from its mirror image, so outputs copied in reverse order would be
    // noticed.
    controls.power = {false, true, false, true};
    controls.zones[0] = true;
    controls.zones[15] = true;
    const EditorEntry entry = ControlsToEntry(controls, EditorEntry{});
    const std::uint8_t weekdays[7] = {1, 0, 0, 0, 0, 0, 1};
    const std::uint8_t power[4] = {0, 1, 0, 1};
    // The flags are single bytes, so seven bytes cover the whole week.
    EXPECT_EQ(std::memcmp(entry.weekdays, weekdays, 7), 0);
    EXPECT_EQ(std::memcmp(entry.power, power, 4), 0);
    for (unsigned k = 0; k < 16; ++k) {
        // The fourteen zones in between must be 0, not just the two ends 1.
        EXPECT_EQ(entry.zones[k], k == 0 || k == 15 ? 1 : 0) << "zone " << k + 1;
    }
}

struct CountRow {
    const char* name;
    // The counts are ints because a count selector without a choice passes NOT_IN_LIST.
    int powerCount;
    int zoneCount;
    unsigned powers;  // boxes that reach the entry, from the first
    unsigned zones;
};

void PrintTo(const CountRow& row, std::ostream* out) {
    *out << row.name;
}

class CountRows : public ::testing::TestWithParam<CountRow> {};

// A box at or beyond its count is stored as 0 even when it is ticked. With counts of 2 and 9,
// outputs 1 and 2 and zones 1 to 9 get through.
TEST_P(CountRows, OnlyTheBoxesBelowTheCountsReachTheEntry) {
    const CountRow& row = GetParam();
    EntryControls controls = Controls(8, 0, 0, TYPE_MP3, CMD_SINGLE, {"1", "", "", "", ""});
    // With all boxes ticked, the counts alone decide which flags are set.
    controls.power.fill(true);
    controls.zones.fill(true);
    const EditorEntry entry =
        ControlsToEntry(controls, EditorEntry{}, row.powerCount, row.zoneCount);
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(entry.power[k], k < row.powers ? 1 : 0) << "power " << k + 1;
    }
    for (unsigned k = 0; k < 16; ++k) {
        EXPECT_EQ(entry.zones[k], k < row.zones ? 1 : 0) << "zone " << k + 1;
    }
}

// NOT_IN_LIST has to act as 0. A count of 99 has to be cut to the 4 outputs and 16 zones that
// exist, or the copy would run past the end of the arrays.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountRows,
    ::testing::Values(CountRow{"TheFixedCounts", POWER_OUTPUTS, ZONES, 4, 16},
                      CountRow{"Fewer", 2, 9, 2, 9}, CountRow{"None", 0, 0, 0, 0},
                      CountRow{"NothingChosen", NOT_IN_LIST, NOT_IN_LIST, 0, 0},
                      CountRow{"MoreThanThereAre", 99, 99, 4, 16}),
    [](const ::testing::TestParamInfo<CountRow>& info) { return std::string(info.param.name); });

// Which controls are greyed out has no say in what is stored; the type and the command alone
// decide which tracks count.
TEST(ControlsToEntry, TheEnablesAreNotRead) {
    EntryControls controls = Controls(8, 0, 0, TYPE_MP3, CMD_GROUP, FIVE);
    controls.enables.command = false;
    // Clears the enables of the five track boxes, while group play still has to read all five
    // texts.
    controls.enables.tracks = {};
    const EditorEntry entry = ControlsToEntry(controls, EditorEntry{});
    EXPECT_EQ(entry.command, CMD_GROUP);
    // The fifth text of FIVE is -1, stored as 65535.
    EXPECT_EQ(entry.tracks[4], 65535);
}

// --- loaded and added back -----------------------------------------------------------------------

// The fields in which two entries differ, named; empty when they are alike.
std::string Differences(const EditorEntry& a, const EditorEntry& b) {
    std::string differences;
    // Takes unsigned values so that byte and sixteen-bit fields go through the same comparison and
    // are printed as numbers, not characters.
    const auto compare = [&](const char* name, unsigned x, unsigned y) {
        if (x != y) {
            differences +=
                std::string(name) + " " + std::to_string(x) + " != " + std::to_string(y) + "; ";
        }
    };
    compare("in use", static_cast<unsigned>(a.inUse), static_cast<unsigned>(b.inUse));
    compare("hour", a.hour, b.hour);
    compare("minute", a.minute, b.minute);
    compare("second", a.second, b.second);
    compare("type", a.type, b.type);
    compare("command", a.command, b.command);
    for (unsigned k = 0; k < 7; ++k) {
        compare("weekday", a.weekdays[k], b.weekdays[k]);
    }
    for (unsigned k = 0; k < 5; ++k) {
        compare("track", a.tracks[k], b.tracks[k]);
    }
    for (unsigned k = 0; k < 4; ++k) {
        compare("power", a.power[k], b.power[k]);
    }
    for (unsigned k = 0; k < 16; ++k) {
        compare("zone", a.zones[k], b.zones[k]);
    }
    return differences;
}

// What an entry keeps when the page shows it and adds it back untouched: everything but the tracks
// its command does not play, and a flag is 1 or 0.
EditorEntry AsAddedBack(EditorEntry entry) {
    for (auto& day : entry.weekdays) {
        // A 2 is shown as an empty box, so it comes back as 0.
        day = day == 1 ? 1 : 0;
    }
    for (auto& output : entry.power) {
        output = output == 1 ? 1 : 0;
    }
    for (auto& zone : entry.zones) {
        zone = zone == 1 ? 1 : 0;
    }
    for (unsigned k = 0; k < 5; ++k) {
        // Mirrors the track rule of ControlsToEntry. Type 3 with command 5 keeps track 1 only, and
        // an off entry keeps none, even with the group command.
        const bool played = entry.type != TYPE_OFF && (k == 0 || entry.command == CMD_GROUP);
        if (!played) {
            entry.tracks[k] = 0;
        }
    }
    return entry;
}

// Builds 5 types x 7 commands x 5 hours = 175 entries, many with values no selector offers, and
// sends each through EntryToControls and back.
TEST(ControlsToEntry, AnEntryShownAndAddedBackIsTheEntryItWas) {
    std::vector<EditorEntry> entries;
    // Numbers the entries from 0 to 174 and varies the remaining fields from one to the next.
    unsigned n = 0;
    for (unsigned type = 0; type < 5; ++type) {
        for (unsigned command = 0; command < 7; ++command) {
            // 24 and 255 are not in the hour list, so they can survive only by being taken from
            // the held entry.
            for (const std::uint8_t hour : {0, 13, 23, 24, 255}) {
                EditorEntry entry{};
                entry.inUse = 1;
                entry.hour = hour;
                // Runs from 0 to 63 and so goes past 59: n = 9 gives 63.
                entry.minute = static_cast<std::uint8_t>((n * 7) % 64);
                // Reaches 60 and 61 as well; n = 19 gives 247 % 62 = 61.
                entry.second = static_cast<std::uint8_t>((n * 13) % 62);
                entry.type = static_cast<std::uint8_t>(type);
                entry.command = static_cast<std::uint8_t>(command);
                for (unsigned k = 0; k < 5; ++k) {
                    // The cast keeps the low sixteen bits. At n = 68 the first track is 66436,
                    // stored as 900.
                    entry.tracks[k] = static_cast<std::uint16_t>(n * 977 + k * 12345);
                }
                for (unsigned k = 0; k < 7; ++k) {
                    // Gives 0, 1 or 2, where 2 is the flag value that is neither on nor off.
                    entry.weekdays[k] = static_cast<std::uint8_t>((n >> k) % 3);
                }
                for (unsigned k = 0; k < 4; ++k) {
                    entry.power[k] = static_cast<std::uint8_t>((n + k) % 3);
                }
                for (unsigned k = 0; k < 16; ++k) {
                    // n * 3 adds nothing to the remainder, so zone k gets k % 3, and each entry
                    // holds zones with 0, 1 and 2.
                    entry.zones[k] = static_cast<std::uint8_t>((n * 3 + k) % 3);
                }
                entries.push_back(entry);
                ++n;
            }
        }
    }
    for (const EditorEntry& entry : entries) {
        // The entry is its own held entry, as when it is loaded and added back; fields without a
        // matching item are filled from it.
        const EditorEntry back = ControlsToEntry(EntryToControls(entry), entry);
        // Compared with AsAddedBack and not with the entry itself, since unplayed tracks and flags
        // of 2 do not come back.
        EXPECT_EQ(Differences(back, AsAddedBack(entry)), "")
            << "hour " << int{entry.hour} << ", type " << int{entry.type} << ", command "
            << int{entry.command} << ", first track " << entry.tracks[0];
    }
}

TEST(ControlsToEntry, TheDefaultEntryAddsAsItIsShown) {
    // An empty entry goes into the controls, and what comes out must match the default entry, so
    // the page shows the default where there is nothing to show.
    const EditorEntry entry = ControlsToEntry(EntryToControls(EditorEntry{}), DefaultEditorEntry());
    EditorEntry expected = DefaultEditorEntry();
    // Adding marks an entry as in use, so the expected one needs the mark too.
    expected.inUse = 1;
    EXPECT_EQ(Differences(entry, expected), "");
}

}  // namespace
