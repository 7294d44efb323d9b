/*
 * Stores small sets of entries in a program table, runs the schedule checks over them and compares
 * the findings exactly, order included. Each entry starts as a copy of one faultless entry and is
 * altered by a small function, so a finding can be traced to that alteration. Put writes the
 * entries through Store, Found runs CheckSchedule and cuts its findings down to comparable values,
 * and the parameterised test does this for each row of Cases. The tests after it look at what the
 * rows leave out: the message texts, the shared-day bits, raw bytes that Store did not write, and
 * program numbers outside the table.
 */
#include "schedule/checks.h"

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

// An entry with nothing to find: the page's new entry (08:00:00, Monday to Friday, MP3 track 1)
// in use, playing in zone 1.
EditorEntry Good() {
    EditorEntry e = DefaultEditorEntry();
    e.inUse = 1;
    // Without a zone the entry would be reported as PlaysNowhere, because the default has no power
    // output on either.
    e.zones[0] = 1;
    return e;
}

// Program and index both count from 0, while the message texts count from 1: index 2 is shown as
// 003.
struct Placed {
    unsigned program;
    unsigned index;
    std::function<void(EditorEntry&)> change;  // applied to Good()
};

// A finding without its shared days, which have tests of their own. For a clash, entry is the
// higher index and other the lower; for the remaining kinds other is NO_OTHER_ENTRY. The defaulted
// comparison is what lets whole vectors be compared.
struct Expected {
    unsigned program;
    unsigned entry;
    unsigned other;
    FindingKind kind;
    bool operator==(const Expected&) const = default;
};

// Starts from a new Good() on each call, so a change made for one entry cannot carry over to the
// next. The table must already be initialised.
void Put(ProgramTable& table, const Placed& placed) {
    EditorEntry e = Good();
    // Calling an empty std::function throws, so {} in a row stands for Good() unchanged.
    if (placed.change) {
        placed.change(e);
    }
    Store(table, placed.program, placed.index, e);
}

// Keeps the findings in the order CheckSchedule returns them, which makes that order part of what
// the rows assert.
std::vector<Expected> Found(const ProgramTable& table) {
    std::vector<Expected> found;
    for (const Finding& f : CheckSchedule(table)) {
        found.push_back({f.program, f.entry, f.other, f.kind});
    }
    return found;
}

// Spells findings out for failure messages, where gtest would otherwise print Expected as raw
// bytes. A finding without a partner starts like {0,2,- and a clash like {1,7,3.
std::string Describe(const std::vector<Expected>& list) {
    std::string text;
    for (const Expected& e : list) {
        text += "{" + std::to_string(e.program) + "," + std::to_string(e.entry) + "," +
                (e.other == NO_OTHER_ENTRY ? std::string("-") : std::to_string(e.other)) + "," +
                FindingKindName(e.kind) + "} ";
    }
    return text;
}

constexpr unsigned NONE = NO_OTHER_ENTRY;
using K = FindingKind;

// The member is an array, so sizeof covers all seven flags.
const auto NoDays = [](EditorEntry& e) { std::memset(e.weekdays, 0, sizeof e.weekdays); };
// Builds a change that leaves a single weekday. Day 0 is Sunday, so Only(1) means Monday. The
// inner lambda holds day by value because the parameter is gone by the time the change runs.
const auto Only = [](int day) {
    return [day](EditorEntry& e) {
        std::memset(e.weekdays, 0, sizeof e.weekdays);
        e.weekdays[day] = 1;
    };
};
// Clearing the zones is enough, as Good() switches on no power output.
const auto Nowhere = [](EditorEntry& e) { std::memset(e.zones, 0, sizeof e.zones); };

// The order of entries does not matter, as each is stored at its own index; the order of expected
// does.
struct Case {
    const char* name;
    std::vector<Placed> entries;
    std::vector<Expected> expected;
};

// The list is built once, on the first call, and handed out by reference.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"an empty table", {}, {}},
        {"a good entry", {{0, 0, {}}}, {}},
        {"no weekday", {{0, 2, NoDays}}, {{0, 2, NONE, K::NoWeekday}}},
        {"weekday flag 2 is no tick",
         {{0, 2,
           [](EditorEntry& e) {
               NoDays(e);
               // A flag counts only when it is exactly 1, so after NoDays a 2 still leaves the
               // entry without a weekday.
               e.weekdays[3] = 2;
           }}},
         {{0, 2, NONE, K::NoWeekday}}},
        {"same time on a shared weekday",
         {{1, 3, Only(2)}, {1, 7, [](EditorEntry& e) { e.weekdays[6] = 1; }}},
         {{1, 7, 3, K::SameTime}}},
        {"same time on different weekdays", {{1, 3, Only(1)}, {1, 7, Only(2)}}, {}},
        {"different seconds", {{0, 0, {}}, {0, 1, [](EditorEntry& e) { e.second = 1; }}}, {}},
        {"different minutes", {{0, 0, {}}, {0, 1, [](EditorEntry& e) { e.minute = 1; }}}, {}},
        {"same time in different programs", {{0, 0, {}}, {1, 0, {}}}, {}},
        {"three at one time are three pairs, each named once",
         {{2, 10, {}}, {2, 20, {}}, {2, 30, {}}},
         {{2, 20, 10, K::SameTime}, {2, 30, 10, K::SameTime}, {2, 30, 20, K::SameTime}}},
        {"an entry clashing with two on different days names both",
         {{0, 0, Only(1)},
          {0, 1, Only(2)},
          {0, 2,
           [](EditorEntry& e) {
               // Only clears the other days, so it has to run before Tuesday is added. Entries 0
               // and 1 share no day with each other, which leaves just the two clashes of entry 2.
               Only(1)(e);
               e.weekdays[2] = 1;
           }}},
         {{0, 2, 0, K::SameTime}, {0, 2, 1, K::SameTime}}},
        {"a clash with an entry without weekdays is none",
         {{0, 0, NoDays}, {0, 1, {}}},
         {{0, 0, NONE, K::NoWeekday}}},
        {"MP3 track 0",
         {{0, 4, [](EditorEntry& e) { e.tracks[0] = 0; }}},
         {{0, 4, NONE, K::NothingToPlay}}},
        {"MP3 track 0 with track 2 set, single play",
         {{0, 4,
           [](EditorEntry& e) {
               e.tracks[0] = 0;
               // Single play uses track 1 alone, so the 5 in track 2 does not help.
               e.tracks[1] = 5;
           }}},
         {{0, 4, NONE, K::NothingToPlay}}},
        {"group play with all five tracks 0",
         {{0, 4,
           [](EditorEntry& e) {
               e.command = CMD_GROUP;
               // Track 1 is the only one Good() sets, so this leaves all five at 0.
               e.tracks[0] = 0;
           }}},
         {{0, 4, NONE, K::NothingToPlay}}},
        {"group play with track 4 set",
         {{0, 4,
           [](EditorEntry& e) {
               e.command = CMD_GROUP;
               e.tracks[0] = 0;
               // One track other than 0 among the five is enough for group play.
               e.tracks[3] = 9;
           }}},
         {}},
        {"an FM entry with tracks 0",
         {{0, 5,
           [](EditorEntry& e) {
               e.type = TYPE_FM;
               e.tracks[0] = 7;
           }}},
         {}},
        {"FM channel 0 still plays somewhere",
         {{0, 5,
           [](EditorEntry& e) {
               e.type = TYPE_FM;
               // The rule about track 0 is for MP3; on FM the number is a channel, and 0 is
               // accepted.
               e.tracks[0] = 0;
           }}},
         {}},
        {"an off entry with tracks 0 and no zone",
         {{0, 6,
           [](EditorEntry& e) {
               // An off entry plays nothing, so neither its tracks nor its zones are held against
               // it.
               e.type = TYPE_OFF;
               e.tracks[0] = 0;
               Nowhere(e);
           }}},
         {}},
        {"MP3 with no zone and no power", {{3, 8, Nowhere}}, {{3, 8, NONE, K::PlaysNowhere}}},
        {"FM with no zone and no power",
         {{3, 8,
           [](EditorEntry& e) {
               e.type = TYPE_FM;
               // Channel 3 is within the FM limit, so the missing zone is the only thing to
               // report.
               e.tracks[0] = 3;
               Nowhere(e);
           }}},
         {{3, 8, NONE, K::PlaysNowhere}}},
        {"power output 4 alone is somewhere",
         {{3, 8,
           [](EditorEntry& e) {
               Nowhere(e);
               // Index 3 is the last of the four outputs, so a loop that ended early would miss
               // it.
               e.power[3] = 1;
           }}},
         {}},
        {"zone 16 alone is somewhere",
         {{3, 8,
           [](EditorEntry& e) {
               Nowhere(e);
               // Likewise the last of the sixteen zones.
               e.zones[15] = 1;
           }}},
         {}},
        {"hour 24", {{0, 9, [](EditorEntry& e) { e.hour = 24; }}}, {{0, 9, NONE, K::UnshownValue}}},
        {"minute 60",
         {{0, 9, [](EditorEntry& e) { e.minute = 60; }}},
         {{0, 9, NONE, K::UnshownValue}}},
        {"second 60",
         {{0, 9, [](EditorEntry& e) { e.second = 60; }}},
         {{0, 9, NONE, K::UnshownValue}}},
        {"23:59:59 is shown",
         {{0, 9,
           [](EditorEntry& e) {
               // The highest values that pass; 24, 60 and 60 in the rows above are the first that
               // do not.
               e.hour = 23;
               e.minute = e.second = 59;
           }}},
         {}},
        {"type 3", {{0, 9, [](EditorEntry& e) { e.type = 3; }}}, {{0, 9, NONE, K::UnshownValue}}},
        {"command 5",
         {{0, 9, [](EditorEntry& e) { e.command = 5; }}},
         {{0, 9, NONE, K::UnshownValue}}},
        {"command 5 in an off entry",
         {{0, 9,
           [](EditorEntry& e) {
               // Being off excuses tracks and zones but not a command outside the list.
               e.type = TYPE_OFF;
               e.tracks[0] = 0;
               e.command = 5;
           }}},
         {{0, 9, NONE, K::UnshownValue}}},
        {"FM channel 49",
         {{0, 9,
           [](EditorEntry& e) {
               e.type = TYPE_FM;
               // One past the limit; the next row shows that 48 itself passes.
               e.tracks[0] = 49;
           }}},
         {{0, 9, NONE, K::UnshownValue}}},
        {"FM channel 48",
         {{0, 9,
           [](EditorEntry& e) {
               e.type = TYPE_FM;
               e.tracks[0] = 48;
           }}},
         {}},
        {"several kinds on one entry, in kind order",
         {{1, 0,
           [](EditorEntry& e) {
               // Four separate faults give four findings, sorted by kind and not by the order of
               // these lines.
               NoDays(e);
               e.tracks[0] = 0;
               Nowhere(e);
               e.hour = 30;
           }}},
         {{1, 0, NONE, K::NoWeekday},
          {1, 0, NONE, K::NothingToPlay},
          {1, 0, NONE, K::PlaysNowhere},
          {1, 0, NONE, K::UnshownValue}}},
        {"findings of all four programs, program 0 first",
         {{3, 98, NoDays}, {2, 0, NoDays}, {1, 50, NoDays}, {0, 1, NoDays}, {0, 0, NoDays}},
         {{0, 0, NONE, K::NoWeekday},
          {0, 1, NONE, K::NoWeekday},
          {1, 50, NONE, K::NoWeekday},
          {2, 0, NONE, K::NoWeekday},
          {3, 98, NONE, K::NoWeekday}}},
    };
    return cases;
}

class CheckCase : public testing::TestWithParam<Case> {};

TEST_P(CheckCase, FindsExactlyTheseFindings) {
    const Case& c = GetParam();
    ProgramTable table;
    InitProgramTable(table);
    for (const Placed& placed : c.entries) {
        Put(table, placed);
    }
    // Copied after the entries are stored and before the checks run, so a later difference can
    // only come from the checks.
    const ProgramTable before = table;
    const std::vector<Expected> found = Found(table);
    EXPECT_EQ(found, c.expected) << "found " << Describe(found) << "\nexpected "
                                 << Describe(c.expected);
    // The checks never change the table.
    EXPECT_EQ(std::memcmp(before.bytes, table.bytes, TABLE_SIZE), 0);
}

INSTANTIATE_TEST_SUITE_P(Checks, CheckCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // gtest takes only letters, digits and underscores in these names,
                             // and requires them to be unique. The index keeps two rows apart even
                             // if their names come out alike.
                             const std::string name = TestName(info.param.name);
                             return name + "_" + std::to_string(info.index);
                         });

TEST(Checks, TextsNameProgramAndSequenceNumber) {
    ProgramTable table = Fresh();
    Put(table, {0, 2, NoDays});
    Put(table, {1, 3, Only(1)});
    // Good() already has Monday to Friday, so with Sunday added the only day shared with entry 3
    // is Monday, and the text names just that one.
    Put(table, {1, 7, [](EditorEntry& e) { e.weekdays[1] = e.weekdays[0] = 1; }});
    Put(table, {2, 0, [](EditorEntry& e) { e.tracks[0] = 0; }});
    Put(table, {2, 1, [](EditorEntry& e) {
                    e.command = CMD_GROUP;
                    e.tracks[0] = 0;
                    // Moves the entry one second away from entry 0 of this program, which would
                    // otherwise add a clash.
                    e.second = 1;
                }});
    Put(table, {3, 98, Nowhere});
    // Two values out of range make one finding that lists both. It is stored after entry 98 but
    // reported before it, since findings follow the index.
    Put(table, {3, 9, [](EditorEntry& e) {
                    e.type = TYPE_FM;
                    e.tracks[0] = 60;
                    e.hour = 25;
                }});
    std::vector<std::string> texts;
    for (const Finding& f : CheckSchedule(table)) {
        texts.push_back(FindingText(f));
    }
    const std::vector<std::string> expected = {
        "第一套程序 003：没有选择星期，永远不会播放。",
        "第二套程序 008：与 004 同在周一 08:00:00，设备播放哪一条无法确定。",
        "第三套程序 001：曲目是0，没有可播放的内容。",
        "第三套程序 002：分组播放的五个曲目都是0，没有可播放的内容。",
        "第四套程序 010：时 25、FM频道 60 不在页面的选择范围内，列表只显示数字。",
        "第四套程序 099：没有打开任何分区和电源，播放时哪里都听不到。",
    };
    EXPECT_EQ(texts, expected);
}

TEST(Checks, SharedDaysAreAllNamedSundayFirst) {
    ProgramTable table = Fresh();
    // Together with Monday to Friday this sets all seven days.
    Put(table, {0, 0, [](EditorEntry& e) { e.weekdays[0] = e.weekdays[6] = 1; }});
    Put(table, {0, 1, [](EditorEntry& e) { e.weekdays[0] = e.weekdays[6] = 1; }});
    const std::vector<Finding> found = CheckProgram(table, 0);
    // Stops the test here if the count is wrong, because found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(FindingText(found[0]),
              "第一套程序 002：与 001 同在周日、周一、周二、周三、周四、周五、周六 "
              "08:00:00，设备播放哪一条无法确定。");
}

// Each clash names the days its own two entries share, not those of another clash.
TEST(Checks, EachClashNamesTheDaysOfItsPair) {
    ProgramTable table = Fresh();
    Put(table, {0, 0, Only(1)});
    Put(table, {0, 1, Only(2)});
    Put(table, {0, 2, [](EditorEntry& e) {
                    Only(1)(e);
                    e.weekdays[2] = 1;
                }});
    std::vector<std::string> texts;
    for (const Finding& f : CheckProgram(table, 0)) {
        texts.push_back(FindingText(f));
    }
    const std::vector<std::string> expected = {
        "第一套程序 003：与 001 同在周一 08:00:00，设备播放哪一条无法确定。",
        "第一套程序 003：与 002 同在周二 08:00:00，设备播放哪一条无法确定。",
    };
    EXPECT_EQ(texts, expected);
    const std::vector<Finding> found = CheckProgram(table, 0);
    ASSERT_EQ(found.size(), 2u);
    // Bit n stands for weekday n, so Monday is 1u << 1, or 2, and Tuesday is 1u << 2, or 4.
    EXPECT_EQ(found[0].sharedDays, 1u << 1);
    EXPECT_EQ(found[1].sharedDays, 1u << 2);
    // The reason is the second text above without the part that names the program and the entry's
    // own number.
    EXPECT_EQ(FindingReason(found[1]), "与 002 同在周二 08:00:00，设备播放哪一条无法确定。");
}

// What a file may hold beyond what the page writes: only the bytes the unit acts on count.
TEST(Checks, RawBitsTheUnitIgnoresCountForNothing) {
    ProgramTable table = Fresh();
    Put(table, {0, 0, {}});
    // Writes straight into the stored bytes, because an EditorEntry has no field for bits that
    // mean nothing.
    std::uint8_t* e = table.Entry(0, 0);
    e[entry_byte::WEEKDAYS] = 0x01;  // the bit that stands for no day
    // Sixteen zones take two bytes, and both must be 0 for the entry to play nowhere.
    e[entry_byte::ZONES] = e[entry_byte::ZONES + 1] = 0;
    e[entry_byte::POWER] = 0xF0;  // bits of no output
    const std::vector<Expected> found = Found(table);
    const std::vector<Expected> expected = {{0, 0, NONE, K::NoWeekday},
                                            {0, 0, NONE, K::PlaysNowhere}};
    EXPECT_EQ(found, expected) << Describe(found);
}

TEST(Checks, AnEntryWithoutThePresenceMarkIsNotChecked) {
    ProgramTable table = Fresh();
    // If the entry were read, these bytes would give findings, for instance an hour of 255. The
    // presence byte is set afterwards so that the fill cannot overwrite it.
    std::memset(table.Entry(2, 5) + 2, 0xFF, ENTRY_SIZE - 2);
    table.Entry(2, 5)[entry_byte::PRESENCE] = 0x55;
    EXPECT_TRUE(CheckSchedule(table).empty());
}

TEST(Checks, AProgramOutsideTheTableHasNoFindings) {
    ProgramTable table = Fresh();
    // Gives program 0 a finding, so a bad number that was wrapped or clamped to 0 would return it.
    Put(table, {0, 0, NoDays});
    EXPECT_TRUE(CheckProgram(table, 4).empty());
    // The largest unsigned value, for which a check such as program + 1 <= 4 would wrap to 0 and
    // pass.
    EXPECT_TRUE(CheckProgram(table, ~0u).empty());
    EXPECT_EQ(CheckProgram(table, 0).size(), 1u);
}

}  // namespace
