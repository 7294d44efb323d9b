/*
 * Checks the packed form of a schedule entry and the table that holds four programs of 99 such
 * records. PackEntry turns an EditorEntry into a 24-byte record, and StoreEntry puts it in its
 * place and writes the sequence number and program bit itself. UnpackEntry and LoadProgram go the
 * other way. Tables and entries are often filled with a pattern first, so that a byte the code
 * fails to write, or should not have written, shows up.
 */
#include "schedule/program_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

// Copies the bytes so that EXPECT_EQ compares and prints contents, where two raw pointers would
// compare addresses. The caller must have n bytes at that address.
std::vector<std::uint8_t> Bytes(const std::uint8_t* at, std::size_t n = ENTRY_SIZE) {
    return {at, at + n};
}

// Reads two digits and steps over one space, so the text must be pairs with single spaces between
// them. A 24-byte record is 71 characters, and k runs 0, 3, up to 69.
std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t k = 0; k + 1 < text.size() + 1; k += 3) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(k, 2), nullptr, 16)));
    }
    return out;
}

// Type and command stay 0, the values packed for MP3 and single play, and every flag stays clear.
EditorEntry Mp3(std::uint8_t h, std::uint8_t m, std::uint8_t s) {
    EditorEntry e{};
    e.inUse = 1;
    e.hour = h;
    e.minute = m;
    e.second = s;
    return e;
}

// An entry, the place it is stored at, counted from 0, and the 24 bytes expected there.
struct PackedExample {
    const char* name;
    unsigned program;
    unsigned index;
    EditorEntry entry;
    const char* hex;
};

std::vector<PackedExample> PackedExamples() {
    // Bytes 4 to 6 are second, minute and hour, so 8:30:00 is 00 1E 08. Monday to Friday are bits
    // 1 to 5, together 3E. Zones 1 and 16 are the lowest bit of the first zone byte and the
    // highest of the second: 01 80.
    EditorEntry weekdayMorning = Mp3(8, 30, 0);
    for (int d = 1; d <= 5; ++d)
        weekdayMorning.weekdays[d] = 1;
    weekdayMorning.tracks[0] = 12;
    weekdayMorning.power[0] = weekdayMorning.power[1] = 1;
    weekdayMorning.zones[0] = weekdayMorning.zones[15] = 1;

    // Sunday is bit 7 and not bit 0, so Sunday and Saturday make C0. The channel comes from
    // tracks[0] but lands in its own byte, 07, and the track bytes stay 0.
    EditorEntry radio = Mp3(18, 0, 5);
    radio.type = TYPE_FM;
    radio.tracks[0] = 7;
    radio.weekdays[0] = radio.weekdays[6] = 1;
    radio.power[3] = 1;

    // Tracks are 16 bits with the low byte first: 01 00 02 00 and so on. Zones 9 to 16 fill the
    // second zone byte alone, 00 FF.
    EditorEntry group = Mp3(7, 0, 0);
    group.command = CMD_GROUP;
    for (int t = 0; t < 5; ++t)
        group.tracks[t] = static_cast<std::uint16_t>(t + 1);
    for (int z = 8; z < 16; ++z)
        group.zones[z] = 1;

    // The names become part of the test names, so they keep to letters, digits and underscores.
    return {
        {"mp3_weekdays", 0, 0, weekdayMorning,
         "01 01 00 1F 00 1E 08 3E 0C 00 00 00 00 00 00 00 00 00 00 00 01 80 03 AA"},
        {"fm_weekend", 2, 98, radio,
         "63 04 01 1F 05 00 12 C0 00 00 00 00 00 00 00 00 00 00 00 07 00 00 08 AA"},
        {"group_play", 3, 9, group,
         "0A 08 00 1F 00 00 07 00 01 00 02 00 03 00 04 00 05 00 04 00 00 FF 00 AA"},
    };
}

class PackedExampleTest : public ::testing::TestWithParam<PackedExample> {};

// The first two bytes come from StoreEntry: index 98 of program 2 gives 63 (99) and 04 (bit 2).
TEST_P(PackedExampleTest, PacksAndStoresByteForByte) {
    const PackedExample& example = GetParam();
    ProgramTable table;
    InitProgramTable(table);
    DeviceEntry record{};
    PackEntry(example.entry, record);
    ASSERT_EQ(StoreEntry(table, example.program, example.index, record), 1);
    EXPECT_EQ(Bytes(table.Entry(example.program, example.index)), Hex(example.hex));
}

TEST_P(PackedExampleTest, UnpackThenPackGivesTheSameRecord) {
    const PackedExample& example = GetParam();
    const std::vector<std::uint8_t> packed = Hex(example.hex);
    DeviceEntry record{};
    std::memcpy(record.bytes, packed.data(), ENTRY_SIZE);
    EditorEntry entry{};
    UnpackEntry(record, entry);
    // Compares the whole object, so a field that unpacking leaves wrong fails here even when
    // packing would ignore it.
    EXPECT_EQ(std::memcmp(&entry, &example.entry, sizeof entry), 0);
    DeviceEntry again{};
    PackEntry(entry, again);
    // Sequence and program belong to StoreEntry, which is not called here, so only the 22 bytes
    // after them are compared.
    EXPECT_EQ(Bytes(again.bytes + 2, 22), Bytes(record.bytes + 2, 22));
}

INSTANTIATE_TEST_SUITE_P(Examples, PackedExampleTest, ::testing::ValuesIn(PackedExamples()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTable, InitGivesNumberedEmptyEntries) {
    ProgramTable table;
    // Without this pattern, bytes that InitProgramTable skipped might happen to be 0 and pass.
    std::memset(table.bytes, 0x5A, sizeof table.bytes);
    InitProgramTable(table);
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            std::vector<std::uint8_t> expected(ENTRY_SIZE, 0);
            expected[0] = static_cast<std::uint8_t>(i + 1);
            expected[1] = static_cast<std::uint8_t>(1u << p);
            ASSERT_EQ(Bytes(table.Entry(p, i)), expected) << "program " << p << " entry " << i;
        }
    }
    EXPECT_EQ(Bytes(table.Entry(3, 98), 2), (std::vector<std::uint8_t>{0x63, 0x08}));
    EditorEntries entries;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        // Starts with inUse set everywhere, so LoadProgram has to clear it for empty records.
        std::memset(entries.data(), 1, sizeof entries);
        LoadProgram(table, p, entries);
        for (const EditorEntry& e : entries)
            ASSERT_EQ(e.inUse, 0);
    }
}

// A refused store returns 0 and writes nothing. Index 99 of program 0 matters most: it still lies
// inside the table's bytes, where the first record of the next program begins. The -1 values wrap
// to the largest unsigned number.
TEST(ProgramTable, StoreRejectsPositionsOutsideTheTable) {
    ProgramTable table;
    InitProgramTable(table);
    const ProgramTable before = table;
    DeviceEntry record{};
    std::memset(record.bytes, 0x77, ENTRY_SIZE);
    const struct {
        unsigned p;
        unsigned i;
    } rejected[] = {
        {4, 0}, {0, 99}, {static_cast<unsigned>(-1), 0}, {0, static_cast<unsigned>(-1)}};
    for (const auto& r : rejected) {
        EXPECT_EQ(StoreEntry(table, r.p, r.i, record), 0) << r.p << "," << r.i;
    }
    EXPECT_EQ(std::memcmp(table.bytes, before.bytes, TABLE_SIZE), 0);
}

// The record claims sequence 5 of the first program but is stored at program 3, index 7. Both
// bytes become 08, one as 7 + 1 and the other as 1 << 3, while byte 5 is kept.
TEST(ProgramTable, StoreRewritesSequenceAndProgramBytes) {
    ProgramTable table;
    InitProgramTable(table);
    DeviceEntry record{};
    record.bytes[0] = 0x05;
    record.bytes[1] = 0x01;
    record.bytes[5] = 0x42;
    ASSERT_EQ(StoreEntry(table, 3, 7, record), 1);
    EXPECT_EQ(table.Entry(3, 7)[0], 0x08);
    EXPECT_EQ(table.Entry(3, 7)[1], 0x08);
    EXPECT_EQ(table.Entry(3, 7)[5], 0x42);
}

// Values 2 and 0xFF are nonzero but do not count as set. Tuesday gives 1 << 2, the third output 1
// << 2, and the fifth zone 1 << 4 in the first zone byte.
TEST(PackEntry, FlagsCountOnlyWhenExactlyOne) {
    EditorEntry e = Mp3(1, 2, 3);
    e.weekdays[1] = 2;  // Monday: not 1, so clear
    e.weekdays[2] = 1;  // Tuesday
    e.power[0] = 0xFF;
    e.power[2] = 1;
    e.zones[3] = 2;
    e.zones[4] = 1;
    DeviceEntry record{};
    PackEntry(e, record);
    EXPECT_EQ(record.bytes[entry_byte::WEEKDAYS], 0x04);
    EXPECT_EQ(record.bytes[entry_byte::POWER], 0x04);
    EXPECT_EQ(record.bytes[entry_byte::ZONES], 0x10);
    EXPECT_EQ(record.bytes[entry_byte::ZONES + 1], 0x00);
}

// 300 is 256 + 44, so 44 is what the one channel byte holds. Unpacking puts it back in tracks[0].
TEST(PackEntry, FmKeepsTheChannelsLowEightBits) {
    EditorEntry e = Mp3(0, 0, 0);
    e.type = TYPE_FM;
    e.tracks[0] = 300;
    e.tracks[1] = 9;  // never reaches an FM record
    DeviceEntry record{};
    PackEntry(e, record);
    EXPECT_EQ(record.bytes[entry_byte::FM_CHANNEL], 44);
    EXPECT_EQ(Bytes(record.bytes + entry_byte::TRACKS, 10), std::vector<std::uint8_t>(10, 0));
    EditorEntry back{};
    UnpackEntry(record, back);
    EXPECT_EQ(back.tracks[0], 44);
    EXPECT_EQ(back.tracks[1], 0);
}

TEST(PackEntry, OtherTypesKeepTheirFieldsAndLeaveTheChannelZero) {
    EditorEntry e = Mp3(23, 59, 59);
    e.type = 7;  // a file may carry any type; not FM
    e.command = 9;
    // The two halves differ, so a swapped byte order would show.
    e.tracks[0] = 0xBEEF;
    DeviceEntry record{};
    PackEntry(e, record);
    EXPECT_EQ(record.bytes[entry_byte::TYPE], 7);
    EXPECT_EQ(record.bytes[entry_byte::COMMAND], 9);
    EXPECT_EQ(record.bytes[entry_byte::TRACKS], 0xEF);
    EXPECT_EQ(record.bytes[entry_byte::TRACKS + 1], 0xBE);
    EXPECT_EQ(record.bytes[entry_byte::FM_CHANNEL], 0);
}

// 0x83 has bits 7, 1 and 0: Sunday, Monday and a bit that stands for no day. Of 0xF5 only the low
// four bits are outputs. Packing again therefore gives 82 and 05.
TEST(UnpackEntry, DropsWeekdayBitZeroAndHighPowerBits) {
    DeviceEntry record{};
    record.bytes[entry_byte::PRESENCE] = PRESENCE_MARK;
    record.bytes[entry_byte::WEEKDAYS] = 0x83;
    record.bytes[entry_byte::POWER] = 0xF5;
    EditorEntry e{};
    UnpackEntry(record, e);
    EXPECT_EQ(e.weekdays[0], 1);  // Sunday
    EXPECT_EQ(e.weekdays[1], 1);  // Monday
    for (int d = 2; d < 7; ++d)
        EXPECT_EQ(e.weekdays[d], 0);
    DeviceEntry again{};
    PackEntry(e, again);
    EXPECT_EQ(again.bytes[entry_byte::WEEKDAYS], 0x82);
    EXPECT_EQ(again.bytes[entry_byte::POWER], 0x05);
}

TEST(LoadProgram, OnlyThePresenceMarkMakesAnEntryInUse) {
    ProgramTable table;
    InitProgramTable(table);
    std::uint8_t* fake = table.Entry(1, 4);
    // Fills everything after the numbering, so the record looks used in each byte but the presence
    // mark. It must load as a blank entry, hour 0 and not 0x11.
    std::memset(fake + 2, 0x11, 22);
    fake[entry_byte::PRESENCE] = 0x55;
    std::uint8_t* real = table.Entry(1, 5);
    real[entry_byte::PRESENCE] = PRESENCE_MARK;
    real[entry_byte::HOUR] = 9;

    EditorEntries entries;
    std::memset(entries.data(), 1, sizeof entries);
    LoadProgram(table, 1, entries);
    EXPECT_EQ(entries[4].inUse, 0);
    EXPECT_EQ(entries[4].hour, 0);
    EXPECT_EQ(entries[5].inUse, 1);
    EXPECT_EQ(entries[5].hour, 9);
}

TEST(LoadProgram, APositionOutsideTheTableChangesNothing) {
    ProgramTable table;
    InitProgramTable(table);
    EditorEntries entries;
    std::memset(entries.data(), 3, sizeof entries);
    const EditorEntries before = entries;
    LoadProgram(table, 4, entries);
    LoadProgram(table, static_cast<unsigned>(-1), entries);
    EXPECT_EQ(std::memcmp(entries.data(), before.data(), sizeof entries), 0);
}

// Program 0 holds 15 entries, at 0, 7 and so on up to the last index 98, and the other programs
// are empty. The table is built again for each test.
class TableOperations : public ::testing::Test {
  protected:
    void SetUp() override {
        InitProgramTable(table);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; i += 7) {
            EditorEntry e = Mp3(static_cast<std::uint8_t>(i % 24), 1, 2);
            e.tracks[0] = static_cast<std::uint16_t>(i * 3);
            DeviceEntry record{};
            PackEntry(e, record);
            StoreEntry(table, 0, i, record);
        }
    }
    ProgramTable table;
};

// Bytes 2 to 23 must match, presence mark included, so gaps are copied as gaps. Only the program
// bit changes, to 1 << 2.
TEST_F(TableOperations, CopyCarriesEveryEntryWithTheTargetsProgramBit) {
    CopyProgram(table, 0, 2);
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const std::uint8_t* from = table.Entry(0, i);
        const std::uint8_t* to = table.Entry(2, i);
        EXPECT_EQ(to[0], from[0]);
        EXPECT_EQ(to[1], 0x04);
        EXPECT_EQ(Bytes(to + 2, 22), Bytes(from + 2, 22)) << "entry " << i;
    }
}

// Copying a program onto itself changes nothing here only because its numbering is already right.
TEST_F(TableOperations, CopyOntoItselfAndOutOfRangeChangeNothing) {
    const ProgramTable before = table;
    CopyProgram(table, 1, 1);
    CopyProgram(table, 0, 0);
    CopyProgram(table, 0, -1);
    CopyProgram(table, -1, 0);
    CopyProgram(table, 4, 0);
    ClearProgram(table, 4);
    ClearProgram(table, static_cast<unsigned>(-1));
    EXPECT_EQ(std::memcmp(table.bytes, before.bytes, TABLE_SIZE), 0);
}

// A copy onto itself is not skipped: it writes the first two bytes anew, here 4 for index 3 and
// bit 0 for program 0.
TEST_F(TableOperations, CopyOntoItselfRestoresNumbering) {
    table.Entry(0, 3)[0] = 0x99;  // as a file could leave it
    table.Entry(0, 3)[1] = 0x40;
    CopyProgram(table, 0, 0);
    EXPECT_EQ(table.Entry(0, 3)[0], 4);
    EXPECT_EQ(table.Entry(0, 3)[1], 1);
}

TEST_F(TableOperations, ClearLeavesOnlyNumberedEmptyEntries) {
    // Fills program 1 first, since clearing an empty program would prove nothing.
    CopyProgram(table, 0, 1);
    ClearProgram(table, 1);
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        std::vector<std::uint8_t> expected(ENTRY_SIZE, 0);
        expected[0] = static_cast<std::uint8_t>(i + 1);
        expected[1] = 0x02;
        EXPECT_EQ(Bytes(table.Entry(1, i)), expected);
    }
    EXPECT_EQ(table.Entry(0, 7)[entry_byte::PRESENCE], PRESENCE_MARK);  // others untouched
}

}  // namespace
