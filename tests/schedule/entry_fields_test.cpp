#include "schedule/entry_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "schedule/entry_controls.h"
#include "schedule/list_text.h"
#include "schedule/schedule_csv.h"

using namespace tarvex;

namespace {

EditorEntry OfType(std::uint8_t type, std::uint8_t command = CMD_SINGLE) {
    EditorEntry e = DefaultEditorEntry();
    e.inUse = 1;
    e.type = type;
    e.command = command;
    return e;
}

// A value for each field unlike the default entry's, inside what packing keeps.
std::uint32_t Sample(EntryField field) {
    switch (field) {
        case EntryField::Time:
            return 23u << 16 | 59u << 8 | 58u;
        case EntryField::Weekdays:
            return 0x41;  // Sunday and Saturday
        case EntryField::Type:
            return 7;
        case EntryField::Command:
            return 3;
        case EntryField::Track1:
        case EntryField::Track2:
        case EntryField::Track3:
        case EntryField::Track4:
        case EntryField::Track5:
            return 60000u + static_cast<unsigned>(TrackOf(field));
        case EntryField::Channel:
            return 200;
        case EntryField::Power:
            return 0x9;
        case EntryField::Zones:
            return 0x8001;
    }
    return 0;
}

// Every field survives packing, storing and loading again, and writing one field changes no
// other: a field added to the list but not to the packed form (or the other way) fails here.
TEST(EntryFields, EachFieldGoesThroughThePackedEntryAlone) {
    for (const FieldInfo& info : ENTRY_FIELDS) {
        EditorEntry e = OfType(info.field == EntryField::Channel ? TYPE_FM : TYPE_MP3);
        const EditorEntry start = e;
        SetFieldValue(e, info.field, Sample(info.field));
        ProgramTable table;
        InitProgramTable(table);
        DeviceEntry record{};
        PackEntry(e, record);
        StoreEntry(table, 1, 5, record);
        EditorEntries loaded;
        LoadProgram(table, 1, loaded);
        for (const FieldInfo& other : ENTRY_FIELDS) {
            const std::uint32_t expected =
                other.field == info.field ? Sample(info.field) : FieldValue(start, other.field);
            EXPECT_EQ(FieldValue(loaded[5], other.field), expected)
                << "writing " << info.english << ", reading " << other.english;
        }
    }
}

TEST(EntryFields, WhatEachTypeKeepsAndTheListShows) {
    const struct {
        const char* name;
        EditorEntry entry;
        const char* held;   // one letter a field in list order: 1 kept, 0 not
        const char* shown;  // the same for what the list shows
    } rows[] = {
        //                                         time .. zones: T W Y C 1 2 3 4 5 F P Z
        {"MP3 single", OfType(TYPE_MP3), "111111111011", "111110000011"},
        {"MP3 group", OfType(TYPE_MP3, CMD_GROUP), "111111111011", "111111111011"},
        {"FM", OfType(TYPE_FM), "111100000111", "111100000111"},
        {"FM in group play", OfType(TYPE_FM, CMD_GROUP), "111100000111", "111101111111"},
        {"off", OfType(TYPE_OFF), "111111111011", "111000000011"},
        {"off in group play", OfType(TYPE_OFF, CMD_GROUP), "111111111011", "111000000011"},
        {"a type outside the list", OfType(9), "111111111011", "111110000011"},
    };
    for (const auto& row : rows) {
        std::string held;
        std::string shown;
        for (const FieldInfo& info : ENTRY_FIELDS) {
            held += FieldHeld(row.entry, info.field) ? '1' : '0';
            shown += FieldShown(row.entry, info.field) ? '1' : '0';
        }
        EXPECT_EQ(held, row.held) << row.name;
        EXPECT_EQ(shown, row.shown) << row.name;
    }
}

TEST(EntryFields, AFieldNotKeptReadsZeroAsItsBytesDo) {
    EditorEntry fm = OfType(TYPE_FM);
    fm.tracks[0] = 300;
    fm.tracks[2] = 9;
    EXPECT_EQ(FieldValue(fm, EntryField::Channel), 44u);  // the low 8 bits, as packed
    EXPECT_EQ(FieldValue(fm, EntryField::Track1), 0u);
    EXPECT_EQ(FieldValue(fm, EntryField::Track3), 0u);
    EXPECT_EQ(FieldText(fm, EntryField::Track3), "");
    EditorEntry mp3 = OfType(TYPE_MP3);
    mp3.tracks[0] = 12;
    EXPECT_EQ(FieldValue(mp3, EntryField::Channel), 0u);
    EXPECT_EQ(FieldValue(mp3, EntryField::Track1), 12u);
}

TEST(EntryFields, FlagsCountOnlyWhenTheyHoldOne) {
    EditorEntry e = OfType(TYPE_MP3);
    std::memset(e.weekdays, 0, sizeof e.weekdays);
    e.weekdays[0] = 1;
    e.weekdays[3] = 2;
    e.power[3] = 1;
    e.power[0] = 255;
    e.zones[15] = 1;
    EXPECT_EQ(DayMask(e), 0x01u);
    EXPECT_EQ(FieldValue(e, EntryField::Power), 0x08u);
    EXPECT_EQ(FieldValue(e, EntryField::Zones), 0x8000u);
    EXPECT_EQ(FieldText(e, EntryField::Weekdays), "0,");
    EXPECT_EQ(FieldText(e, EntryField::Power), "04,");
    EXPECT_EQ(FieldText(e, EntryField::Zones), "16,");
}

// The weekdays of a packed record rewritten in place read back as the same day mask, and no other
// byte moves (bulk copies onto other days keep what the page does not show).
TEST(EntryFields, RecordWeekdaysRewrittenAlone) {
    DeviceEntry record{};
    for (std::size_t b = 0; b < ENTRY_SIZE; ++b) {
        record.bytes[b] = static_cast<std::uint8_t>(0x11 * b + 1);
    }
    record.bytes[ENTRY_SIZE - 1] = PRESENCE_MARK;
    for (unsigned days : {0x00u, 0x01u, 0x7Fu, 0x41u, 0x3Eu}) {
        DeviceEntry rewritten = record;
        SetRecordWeekdays(rewritten, days);
        EditorEntry e{};
        UnpackEntry(rewritten, e);
        EXPECT_EQ(DayMask(e), days);
        for (std::size_t b = 0; b < ENTRY_SIZE; ++b) {
            if (b != entry_byte::WEEKDAYS) {
                EXPECT_EQ(rewritten.bytes[b], record.bytes[b]) << "byte " << b;
            }
        }
    }
}

// Each field has a column of the schedule list, and the CSV form's named columns (CSV_TIME ..
// CSV_ZONES, which its cell rules use) stand where the field list puts them, after the program and
// sequence columns.
TEST(EntryFields, ColumnsAndHeadings) {
    for (std::size_t k = 0; k < ENTRY_FIELDS.size(); ++k) {
        const FieldInfo& info = ENTRY_FIELDS[k];
        ASSERT_GE(info.listColumn, 1);
        ASSERT_LE(info.listColumn, static_cast<int>(FIELD_COLUMNS));
        EXPECT_STREQ(CSV_HEADINGS[CSV_TIME + k], info.heading);
        EXPECT_STREQ(CSV_HEADINGS_ENGLISH[CSV_TIME + k], info.english);
    }
    EXPECT_EQ(CSV_COLUMN_COUNT, CSV_TIME + static_cast<int>(ENTRY_FIELD_COUNT));
    EXPECT_STREQ(CSV_HEADINGS[CSV_CHANNEL], "FM频道");
    EXPECT_STREQ(CSV_HEADINGS_ENGLISH[CSV_TRACK5], "track 5");
    EXPECT_STREQ(CSV_HEADINGS[CSV_PROGRAM], "程序");
    EXPECT_STREQ(InfoOf(EntryField::Command).heading, LIST_HEADINGS[4]);
    EXPECT_EQ(InfoOf(EntryField::Channel).listColumn, 5);
}

}  // namespace
