/*
 * Checks the CSV form of the schedule in both directions. ExportCsv writes a heading row and one
 * row for each entry in use, and ImportCsv either fills a whole table from such text or returns a
 * CsvError and leaves the table as it was. Random tables go out and back, further cases cover the
 * spellings import accepts and the faults it refuses, and the last group checks quoting and exact
 * wordings. Import and the refusal tests start from Sentinel's bytes, so both a byte left
 * unwritten and one written too early are seen.
 */
#include "schedule/schedule_csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "csv_file_cases.h"
#include "schedule/csv_reader.h"
#include "schedule/list_text.h"
#include "schedule/program_table.h"
#include "settled_table.h"
#include "support/table_entries.h"

using namespace tarvex;

namespace {

// The UTF-8 byte order mark. Export puts it first, while import also reads text without it.
const std::string BOM = "\xEF\xBB\xBF";
// The fourteen headings in export's order. The cell positions in the refusal cases count from 1
// along this row, so the time is cell 3 and the zones are cell 14.
const std::string HEADER =
    "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,电源开关,分区开关";

// A table of numbered empty entries, the starting point for expected results.
ProgramTable Fresh() {
    ProgramTable table;
    InitProgramTable(table);
    return table;
}

// A table no import could make, to show that a refusal leaves the target as it was.
ProgramTable Sentinel() {
    ProgramTable table;
    for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
        // The value wraps at 256: position 36 holds 255 and position 37 holds 6. Neighbours always
        // differ, so bytes written one place off are noticed too.
        table.bytes[k] = static_cast<std::uint8_t>(k * 7 + 3);
    }
    return table;
}

// What the program page's "添加" stores from random control settings: selector positions inside
// their lists, ticks, the numeric value of the track texts (any 16-bit number; the FM check keeps
// channel 1 at or below 48), and the tracks the type and command let through.
EditorEntry PageEntry(std::mt19937& rng) {
    // Gives 0 to n - 1, so n must not be 0.
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    EditorEntry e{};
    e.inUse = 1;
    e.hour = static_cast<std::uint8_t>(pick(24));
    e.minute = static_cast<std::uint8_t>(pick(60));
    e.second = static_cast<std::uint8_t>(pick(60));
    for (auto& day : e.weekdays) {
        day = static_cast<std::uint8_t>(pick(2));
    }
    e.type = static_cast<std::uint8_t>(pick(3));
    // The command selector is open only under "MP3"; a type change chooses "单曲播放".
    e.command = e.type == TYPE_MP3 ? static_cast<std::uint8_t>(pick(5)) : std::uint8_t{CMD_SINGLE};
    // An FM entry carries its channel in tracks[0], here 0 to 48. An entry that is off gets no
    // track at all.
    if (e.type == TYPE_FM) {
        e.tracks[0] = static_cast<std::uint16_t>(pick(49));
    } else if (e.type == TYPE_MP3) {
        // Tracks that the command does not use stay 0, as a row has nothing to bring them back
        // from.
        const unsigned tracks = e.command == CMD_GROUP ? 5 : 1;
        for (unsigned k = 0; k < tracks; ++k) {
            // Small numbers mostly, now and then the full 16-bit range a typed text reaches.
            e.tracks[k] = static_cast<std::uint16_t>(pick(4) == 0 ? pick(65536) : pick(1000));
        }
    }
    for (auto& power : e.power) {
        power = static_cast<std::uint8_t>(pick(2));
    }
    for (auto& zone : e.zones) {
        zone = static_cast<std::uint8_t>(pick(2));
    }
    return e;
}

// Makes up to 396 entries, 4 times 99. Places may repeat, and then the later entry replaces the
// earlier, so fewer are usually in use. A draw of 0 gives the empty table.
ProgramTable PageTable(std::mt19937& rng) {
    ProgramTable table = Fresh();
    const unsigned entries = static_cast<unsigned>(rng() % 397);
    for (unsigned n = 0; n < entries; ++n) {
        Store(table, static_cast<unsigned>(rng() % 4), static_cast<unsigned>(rng() % 99),
              PageEntry(rng));
    }
    return table;
}

::testing::AssertionResult SameTable(const ProgramTable& a, const ProgramTable& b) {
    for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
        // Stops at the first difference and names its place, with program and entry counted from 1
        // and the byte from 0. With 24-byte records, 99 to a program, position 2400 is program 2,
        // entry 2, byte 0. The int casts print numbers where uint8_t would print characters.
        if (a.bytes[k] != b.bytes[k]) {
            return ::testing::AssertionFailure()
                   << "program " << k / PROGRAM_SIZE + 1 << " entry "
                   << (k % PROGRAM_SIZE) / ENTRY_SIZE + 1 << " byte " << k % ENTRY_SIZE << ": "
                   << int{a.bytes[k]} << " vs " << int{b.bytes[k]};
        }
    }
    return ::testing::AssertionSuccess();
}

// For text that must be accepted. The table starts with Sentinel's bytes, so an import that wrote
// only the entries it read would not match. A refusal fails the test but does not stop it, and the
// table returned then still holds those bytes.
ProgramTable Import(const std::string& text) {
    ProgramTable table = Sentinel();
    const std::optional<CsvError> error = ImportCsv(text, table);
    EXPECT_FALSE(error.has_value()) << (error ? CsvErrorTextEnglish(*error) : "");
    return table;
}

// --- round trips ---------------------------------------------------------------------------------

TEST(ScheduleCsv, PageTablesComeBackByteForByte) {
    // The seed is fixed, so a round that fails comes back when the same build runs again.
    std::mt19937 rng(20260101);
    for (int round = 0; round < 200; ++round) {
        const ProgramTable made = PageTable(rng);
        const std::string csv = ExportCsv(made);
        const ProgramTable back = Import(csv);
        ASSERT_TRUE(SameTable(back, made)) << "round " << round << "\n" << csv;
        // The second export must equal the first, so going round again changes nothing in the text
        // either.
        ASSERT_EQ(ExportCsv(back), csv);
    }
}

TEST(ScheduleCsv, AnyFileKeepsItsEntriesInUseAndTheirValues) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        ProgramTable read;
        // Covers the whole table, sequence and program bytes included, so import has to number the
        // entries itself.
        for (auto& byte : read.bytes) {
            byte = static_cast<std::uint8_t>(rng());
        }
        // About half of the entries present, with any values a file may carry.
        for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
            for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
                // The others keep a random presence byte, which may by chance be the mark. That
                // does no harm, as the checks below read presence from the table and not from this
                // draw.
                if (rng() % 2 == 0) {
                    read.Entry(p, i)[entry_byte::PRESENCE] = PRESENCE_MARK;
                }
            }
        }
        const std::string csv = ExportCsv(read);
        const ProgramTable back = Import(csv);
        // The random bytes themselves cannot come back: an entry not in use has no row, so
        // whatever its record held is lost. Settled gives the form to compare with.
        ASSERT_TRUE(SameTable(back, Settled(read))) << "round " << round;
        for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
            for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
                // Compares with the raw table and not with Settled's result. An entry dropped by
                // both Settled and the CSV would pass the check above and fail here.
                ASSERT_EQ(IsPresent(ReadEntry(back, p, i)), IsPresent(ReadEntry(read, p, i)));
            }
        }
    }
}

TEST(ScheduleCsv, AFreshTableIsTheHeaderAlone) {
    // Even with no entries the heading row is written, and it ends with a line break.
    EXPECT_EQ(ExportCsv(Fresh()), BOM + HEADER + "\r\n");
    // The headings alone are a complete schedule: import must empty every entry and not leave the
    // old ones.
    EXPECT_TRUE(SameTable(Import(BOM + HEADER + "\r\n"), Fresh()));
}

// The three packed examples of the entry layout, as rows and as bytes.
TEST(ScheduleCsv, WorkedEntriesAsRows) {
    ProgramTable table = Fresh();
    EditorEntry a{};
    a.inUse = 1;
    a.hour = 8;
    a.minute = 30;
    for (int d = 1; d <= 5; ++d) {
        a.weekdays[d] = 1;
    }
    a.tracks[0] = 12;
    a.power[0] = a.power[1] = 1;
    a.zones[0] = a.zones[15] = 1;
    // Places count from 0 and the columns from 1, so program 0, index 0 is the row that starts
    // 1,1, and program 2, index 98 below is 3,99.
    Store(table, 0, 0, a);
    EditorEntry b{};
    b.inUse = 1;
    b.hour = 18;
    b.second = 5;
    b.weekdays[0] = b.weekdays[6] = 1;
    b.type = TYPE_FM;
    // The channel is set through tracks[0] but written in the FM column, and the five track cells
    // stay empty.
    b.tracks[0] = 7;
    b.power[3] = 1;
    Store(table, 2, 98, b);
    EditorEntry c{};
    c.inUse = 1;
    c.hour = 7;
    c.command = CMD_GROUP;
    for (int k = 0; k < 5; ++k) {
        c.tracks[k] = static_cast<std::uint16_t>(k + 1);
    }
    for (int z = 8; z < 16; ++z) {
        c.zones[z] = 1;
    }
    Store(table, 3, 9, c);

    // A long run is written as a range, 周一~周五 or 9~16, but outputs 1 and 2 stay a list. A list
    // holds a comma, so its cell is quoted, while a range or a single number needs no quotes. Days
    // follow their index, which puts Sunday before Saturday.
    const std::string rows = BOM + HEADER +
                             "\r\n"
                             "1,1,08:30:00,周一~周五,MP3,单曲播放,12,,,,,,\"1,2\",\"1,16\"\r\n"
                             "3,99,18:00:05,\"周日,周六\",FM,单曲播放,,,,,,7,4,\r\n"
                             "4,10,07:00:00,,MP3,分组播放,1,2,3,4,5,,,9~16\r\n";
    EXPECT_EQ(ExportCsv(table), rows);
    const ProgramTable back = Import(rows);
    EXPECT_TRUE(SameTable(back, table));
    // Bytes written out by hand, so that export and import cannot both be wrong in the same way
    // and still agree.
    const std::uint8_t first[24] = {0x01, 0x01, 0x00, 0x1F, 0x00, 0x1E, 0x08, 0x3E,
                                    0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0x03, 0xAA};
    EXPECT_EQ(std::memcmp(back.Entry(0, 0), first, 24), 0);
}

// A value outside its list gets a "!" in front, which tells import that the odd number is meant.
// The time takes one mark for all three parts, as in !25:61:255.
TEST(ScheduleCsv, ValuesOutsideTheListsAreWrittenMarked) {
    ProgramTable table = Fresh();
    std::uint8_t* e = table.Entry(1, 4);
    e[entry_byte::PRESENCE] = PRESENCE_MARK;
    e[entry_byte::TYPE] = 9;
    e[entry_byte::COMMAND] = 200;
    e[entry_byte::HOUR] = 25;
    e[entry_byte::MINUTE] = 61;
    e[entry_byte::SECOND] = 255;
    // Low byte first: 0x1234 is 4660. It is written without a mark, since a track may be any
    // 16-bit number.
    e[entry_byte::TRACKS] = 0x34;
    e[entry_byte::TRACKS + 1] = 0x12;
    std::uint8_t* fm = table.Entry(0, 0);
    fm[entry_byte::PRESENCE] = PRESENCE_MARK;
    fm[entry_byte::TYPE] = TYPE_FM;
    fm[entry_byte::FM_CHANNEL] = 200;
    // Group play is a listed command, so it is written by name, although the entry is FM and has
    // no tracks.
    fm[entry_byte::COMMAND] = CMD_GROUP;
    const std::string csv = ExportCsv(table);
    // The line breaks on both sides make this match a whole row and not a part of one.
    EXPECT_NE(csv.find("\r\n1,1,00:00:00,,FM,分组播放,,,,,,!200,,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n2,5,!25:61:255,,!9,!200,4660,,,,,,,\r\n"), std::string::npos) << csv;
    EXPECT_TRUE(SameTable(Import(csv), Settled(table)));
}

// --- what import also reads ----------------------------------------------------------------------

struct ReadCase {
    // Ends up in the test's name, so it holds only letters, digits and underscores.
    const char* name;
    std::string text;
};

class ScheduleCsvReads : public ::testing::TestWithParam<ReadCase> {};

// Every case means the same two entries as `expected` below.
TEST_P(ScheduleCsvReads, TheSameTwoEntries) {
    ProgramTable expected = Fresh();
    // Program 2, sequence 3. The zones at index 0 to 3 and 6 are what the cell 1-4,7 means.
    EditorEntry a{};
    a.inUse = 1;
    a.hour = 8;
    a.weekdays[1] = a.weekdays[3] = 1;
    a.tracks[0] = 3;
    a.zones[0] = a.zones[1] = a.zones[2] = a.zones[3] = a.zones[6] = 1;
    Store(expected, 1, 2, a);
    // Program 1, sequence 99. The command stays 0, which is what an empty command cell has to
    // give.
    EditorEntry b{};
    b.inUse = 1;
    b.hour = 12;
    b.minute = 5;
    b.type = TYPE_OFF;
    b.power[0] = b.power[2] = 1;
    Store(expected, 0, 98, b);
    EXPECT_TRUE(SameTable(Import(GetParam().text), expected));
}

// Both rows are in a plain spelling. ROW_A writes its range with "-", where export writes "~".
const std::string ROW_A = "2,3,08:00:00,\"周一,周三\",MP3,单曲播放,3,,,,,,,\"1-4,7\"";
const std::string ROW_B = "1,99,12:05:00,,关闭,,,,,,,,\"1,3\",";

// Shows how far a file may stray from export's form. Line breaks may be CRLF, LF or CR, blank
// lines and rows of empty cells are skipped, and columns may be moved or joined by an unknown one.
// Cells may have spaces around them, names may be given as numbers, seconds may be left out, and
// lists may use Chinese commas. Missing cells at the end of a row count as empty, and extra empty
// ones are ignored. A track or channel of 0 is accepted where the type has none.
INSTANTIATE_TEST_SUITE_P(
    Forms, ScheduleCsvReads,
    ::testing::Values(
        ReadCase{"bom_crlf", BOM + HEADER + "\r\n" + ROW_A + "\r\n" + ROW_B + "\r\n"},
        ReadCase{"no_bom_lf", HEADER + "\n" + ROW_A + "\n" + ROW_B + "\n"},
        ReadCase{"cr_alone_no_last_break", HEADER + "\r" + ROW_A + "\r" + ROW_B},
        ReadCase{"rows_in_any_order", HEADER + "\n" + ROW_B + "\n" + ROW_A + "\n"},
        ReadCase{"blank_lines_and_empty_rows",
                 "\n" + HEADER + "\n\n" + ROW_A + "\n,,,,,,,,,,,,,\n" + ROW_B + "\n\n"},
        ReadCase{"columns_reordered_and_a_notes_column",
                 "分区开关,备注,程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,"
                 "曲目5,FM频道,电源开关\n"
                 "\"1-4,7\",早上,2,3,08:00:00,\"周一,周三\",MP3,单曲播放,3,,,,,,\n"
                 "\"\",\"a, \"\"quoted\"\" note\",1,99,12:05:00,,关闭,,,,,,,,\"1,3\"\n"},
        ReadCase{"other_spellings",
                 HEADER + "\n" +
                     "第二套程序,003,8:00,\"1，3\",mp3,0,0003,0,,,,0,,\"1-3, 4 ,7\"\n"
                     "1,99,12:05,,2,单曲播放,0,,,,,,\"1、3\",\n"},
        ReadCase{"trailing_cells_left_off",
                 HEADER + "\n" + ROW_A + "\n1,99,12:05:00,,关闭,,,,,,,,\"1,3\"\n"},
        ReadCase{"spaces_around_cells",
                 HEADER + "\n 2 , 3 ,08:00:00 ,\"周一,周三\", MP3 ,单曲播放,3,,,,,,,\"1-4,7\"\n" +
                     ROW_B + ",,\n"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// --- refusals ------------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::string text;
    CsvProblem problem;
    unsigned line;
    int column;     // CSV_NO_COLUMN when the refusal names a cell position instead
    unsigned cell;  // position of the cell in its row, 0 when none
};

class ScheduleCsvRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ScheduleCsvRefuses, NamesLineAndColumnAndChangesNothing) {
    const RefusalCase& c = GetParam();
    // Starts from bytes that no import makes, so that a single changed byte shows.
    ProgramTable table = Sentinel();
    const std::optional<CsvError> error = ImportCsv(c.text, table);
    ASSERT_TRUE(error.has_value());
    // Compared as numbers so that a failure prints them. The wording added to it says which fault
    // was reported.
    EXPECT_EQ(static_cast<int>(error->problem), static_cast<int>(c.problem))
        << CsvErrorTextEnglish(*error);
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->column, c.column);
    EXPECT_EQ(error->cell, c.cell);
    EXPECT_TRUE(SameTable(table, Sentinel()));
    // Both wordings start with the line, and name the column when there is one.
    const std::string chinese = CsvErrorText(*error);
    const std::string english = CsvErrorTextEnglish(*error);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the line.
    EXPECT_EQ(chinese.rfind("第 " + std::to_string(c.line) + " 行", 0), 0u) << chinese;
    EXPECT_EQ(english.rfind("line " + std::to_string(c.line), 0), 0u) << english;
    if (c.column != CSV_NO_COLUMN) {
        EXPECT_NE(chinese.find(CSV_HEADINGS[c.column]), std::string::npos) << chinese;
        EXPECT_NE(english.find(CSV_HEADINGS_ENGLISH[c.column]), std::string::npos) << english;
    } else if (c.cell != 0) {
        EXPECT_NE(chinese.find("第 " + std::to_string(c.cell) + " 列"), std::string::npos)
            << chinese;
    }
}

std::string Body(const std::string& rows) {
    return BOM + HEADER + "\r\n" + ROW_A + "\r\n" + rows;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScheduleCsvRefuses,
    ::testing::Values(
        RefusalCase{"hour_25", Body("1,1,25:00:00,,MP3,单曲播放,1,,,,,,,\r\n"), CsvProblem::BadTime,
                    3, CSV_TIME, 3},
        RefusalCase{"minute_60", Body("1,1,08:60:00,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadTime, 3, CSV_TIME, 3},
        RefusalCase{"time_words", Body("1,1,noon,,MP3,单曲播放,1,,,,,,,\r\n"), CsvProblem::BadTime,
                    3, CSV_TIME, 3},
        RefusalCase{"time_four_parts", Body("1,1,08:00:00:00,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadTime, 3, CSV_TIME, 3},
        RefusalCase{"time_missing", Body("1,1,,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::MissingValue, 3, CSV_TIME, 3},
        RefusalCase{"weekday_name", Body("1,1,08:00:00,周八,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadWeekday, 3, CSV_WEEKDAYS, 4},
        RefusalCase{"weekday_backwards", Body("1,1,08:00:00,周五-周一,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadWeekday, 3, CSV_WEEKDAYS, 4},
        RefusalCase{"weekday_seven", Body("1,1,08:00:00,7,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadWeekday, 3, CSV_WEEKDAYS, 4},
        RefusalCase{"type", Body("1,1,08:00:00,,MP4,单曲播放,1,,,,,,,\r\n"), CsvProblem::BadType, 3,
                    CSV_TYPE, 5},
        RefusalCase{"type_256", Body("1,1,08:00:00,,256,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadType, 3, CSV_TYPE, 5},
        RefusalCase{"command", Body("1,1,08:00:00,,MP3,随机播放,1,,,,,,,\r\n"),
                    CsvProblem::BadCommand, 3, CSV_COMMAND, 6},
        RefusalCase{"track_too_big", Body("1,1,08:00:00,,MP3,单曲播放,65536,,,,,,,\r\n"),
                    CsvProblem::BadTrack, 3, CSV_TRACK1, 7},
        RefusalCase{"track_negative", Body("1,1,08:00:00,,MP3,分组播放,1,2,-3,,,,,\r\n"),
                    CsvProblem::BadTrack, 3, CSV_TRACK3, 9},
        RefusalCase{"track_on_fm", Body("1,1,08:00:00,,FM,单曲播放,5,,,,,7,,\r\n"),
                    CsvProblem::TrackOnFm, 3, CSV_TRACK1, 7},
        RefusalCase{"channel_49", Body("1,1,08:00:00,,FM,单曲播放,,,,,,49,,\r\n"),
                    CsvProblem::BadChannel, 3, CSV_CHANNEL, 12},
        RefusalCase{"channel_marked_256", Body("1,1,08:00:00,,FM,单曲播放,,,,,,!256,,\r\n"),
                    CsvProblem::BadChannel, 3, CSV_CHANNEL, 12},
        RefusalCase{"channel_missing", Body("1,1,08:00:00,,FM,单曲播放,,,,,,,,\r\n"),
                    CsvProblem::MissingValue, 3, CSV_CHANNEL, 12},
        RefusalCase{"channel_on_mp3", Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,7,,\r\n"),
                    CsvProblem::ChannelNotFm, 3, CSV_CHANNEL, 12},
        RefusalCase{"output_5", Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,,5,\r\n"),
                    CsvProblem::BadPower, 3, CSV_POWER, 13},
        RefusalCase{"output_0", Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,,\"0,1\",\r\n"),
                    CsvProblem::BadPower, 3, CSV_POWER, 13},
        RefusalCase{"zone_17", Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,,,1-17\r\n"),
                    CsvProblem::BadZone, 3, CSV_ZONES, 14},
        RefusalCase{"zone_open_range", Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,,,3-\r\n"),
                    CsvProblem::BadZone, 3, CSV_ZONES, 14},
        RefusalCase{"program_5", Body("5,1,08:00:00,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadProgram, 3, CSV_PROGRAM, 1},
        RefusalCase{"sequence_100", Body("1,100,08:00:00,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::BadSequence, 3, CSV_SEQUENCE, 2},
        RefusalCase{"duplicate_sequence",
                    Body("1,7,08:00:00,,MP3,单曲播放,1,,,,,,,\r\n"
                         "2,7,08:00:00,,MP3,单曲播放,1,,,,,,,\r\n"
                         "1,007,09:00:00,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::DuplicateSequence, 5, CSV_SEQUENCE, 2},
        RefusalCase{"missing_column",
                    "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,"
                    "电源开关\r\n1,1,08:00:00,,MP3,单曲播放,1,,,,,,\r\n",
                    CsvProblem::MissingColumn, 1, CSV_ZONES, 0},
        RefusalCase{"duplicate_column", HEADER + ",时间\r\n", CsvProblem::DuplicateColumn, 1,
                    CSV_TIME, 15},
        RefusalCase{"extra_cell", Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,,,,surplus\r\n"),
                    CsvProblem::ExtraCell, 3, CSV_NO_COLUMN, 15},
        RefusalCase{"stray_quote_inside", Body("1,1,08:00:00,,MP3,单曲\"播放,1,,,,,,,\r\n"),
                    CsvProblem::StrayQuote, 3, CSV_NO_COLUMN, 6},
        RefusalCase{"stray_quote_after", Body("1,1,\"08:00:00\"x,,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::StrayQuote, 3, CSV_NO_COLUMN, 3},
        RefusalCase{"unclosed_quote", Body("1,1,08:00:00,\"周一\r\n1,2,08:00:00\r\n"),
                    CsvProblem::UnclosedQuote, 3, CSV_NO_COLUMN, 4},
        RefusalCase{"empty_file", "", CsvProblem::Empty, 1, CSV_NO_COLUMN, 0},
        RefusalCase{"only_a_bom_and_blank_lines", BOM + "\r\n\r\n", CsvProblem::Empty, 1,
                    CSV_NO_COLUMN, 0},
        // "周一" in GBK, as a spreadsheet on a Chinese desktop saves it unless told otherwise.
        RefusalCase{"not_utf8", Body("1,1,08:00:00,\xD6\xDC\xD2\xBB,MP3,单曲播放,1,,,,,,,\r\n"),
                    CsvProblem::NotUtf8, 3, CSV_NO_COLUMN, 4},
        RefusalCase{"not_utf8_header", "\xB3\xCC\xD0\xF2,序号\r\n", CsvProblem::NotUtf8, 1,
                    CSV_NO_COLUMN, 1},
        // A quoted line break moves the lines that follow down by one.
        RefusalCase{"line_counts_quoted_breaks",
                    Body("1,1,08:00:00,,MP3,单曲播放,1,,,,,,,\"1,\r\n2\"\r\n"
                         "1,2,08:00:00,,MP3,单曲播放,x,,,,,,,\r\n"),
                    CsvProblem::BadTrack, 5, CSV_TRACK1, 7}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// --- the files of csv_cases/ ---------------------------------------------------------------------

class ScheduleCsvFileRefusals : public ::testing::TestWithParam<test::CsvFileRefusal> {};

// The cases come from files and are held to the full text in both languages, where the table above
// checks only how a text begins and which column it names.
TEST_P(ScheduleCsvFileRefusals, NameLineAndCellInBothWordingsAndChangeNothing) {
    const test::CsvFileRefusal& c = GetParam();
    const std::string text = test::ReadCsvCase(c.file);
    // Stops on an empty text, which import would refuse as Empty, so the test would report the
    // wrong fault.
    ASSERT_FALSE(text.empty()) << test::CsvCasePath(c.file);
    ProgramTable table = Sentinel();
    const std::optional<CsvError> error = ImportCsv(text, table);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(static_cast<int>(error->problem), static_cast<int>(c.problem))
        << CsvErrorTextEnglish(*error);
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->column, c.column);
    EXPECT_EQ(error->cell, c.cell);
    EXPECT_EQ(CsvErrorTextEnglish(*error), c.english);
    EXPECT_EQ(CsvErrorText(*error), c.chinese);
    EXPECT_TRUE(SameTable(table, Sentinel()));
}

INSTANTIATE_TEST_SUITE_P(Files, ScheduleCsvFileRefusals,
                         ::testing::ValuesIn(test::CSV_FILE_REFUSALS),
                         [](const ::testing::TestParamInfo<test::CsvFileRefusal>& info) {
                             const std::string file = info.param.file;
                             // The part before the first dot names the test, since a test name
                             // cannot hold a dot. Two files that differ only after it would clash.
                             return file.substr(0, file.find('.'));
                         });

class ScheduleCsvFileReads : public ::testing::TestWithParam<test::CsvFileRead> {};

// Judges a file by what export makes of the imported table, so any accepted spelling is compared
// in one standard form. The case lists its rows without the headings.
TEST_P(ScheduleCsvFileReads, GiveTheEntriesExportWritesBack) {
    const test::CsvFileRead& c = GetParam();
    const std::string text = test::ReadCsvCase(c.file);
    ASSERT_FALSE(text.empty()) << test::CsvCasePath(c.file);
    EXPECT_EQ(ExportCsv(Import(text)), BOM + HEADER + "\r\n" + c.rows);
}

INSTANTIATE_TEST_SUITE_P(Files, ScheduleCsvFileReads, ::testing::ValuesIn(test::CSV_FILE_READS),
                         [](const ::testing::TestParamInfo<test::CsvFileRead>& info) {
                             const std::string file = info.param.file;
                             // Cut at the dot for the same reason as the refusals' names.
                             return file.substr(0, file.find('.'));
                         });

// --- cells as written and read -------------------------------------------------------------------

// No cell export writes holds a quote today, but a cell written is read back as the same text
// whatever it holds: quotes doubled, commas and line breaks inside quotes.
TEST(CsvCells, WhatIsWrittenIsReadBackAsTheSameText) {
    // Quotes stand at the start, in the middle, at the end and alone, because a quote means
    // something different to the reader in each place.
    const std::string cells[] = {"",      "plain",  "a,b", "\"",         "\"\"",  "say \"hi\"",
                                 "\",\"", "a\r\nb", "\n",  "单曲\"播放", "end\"", "\"start"};
    std::string line;
    for (const std::string& cell : cells) {
        // Compares addresses and not texts, so the comma is left out only before the first
        // element, whatever the others hold. The loop must keep taking the cells by reference for
        // this.
        if (&cell != &cells[0]) {
            line += ',';
        }
        csv::AppendCell(line, cell);
    }
    line += "\r\n";
    csv::CsvReader reader(line);
    csv::Record record;
    std::optional<CsvError> error;
    ASSERT_TRUE(reader.Next(record, error)) << (error ? CsvErrorTextEnglish(*error) : "");
    // Stops here on a wrong count, as the loop below indexes the record by the number of cells
    // written.
    ASSERT_EQ(record.cells.size(), std::size(cells)) << line;
    for (std::size_t k = 0; k < std::size(cells); ++k) {
        EXPECT_EQ(record.cells[k], cells[k]) << "cell " << k + 1 << " of " << line;
    }
    // Next returns false both at the end and on a fault, and only the error tells them apart. None
    // here means the line breaks inside quotes did not start a second record.
    EXPECT_FALSE(reader.Next(record, error));
    EXPECT_FALSE(error.has_value());
}

// Quotes go around a cell only when it holds a quote, a comma or a line break. A lone quote
// becomes four: the outer pair and the doubled one inside.
TEST(CsvCells, AQuoteIsDoubledAndOnlyAQuotedCellIsQuoted) {
    const struct {
        std::string cell;
        std::string written;
    } rows[] = {{"单曲\"播放", "\"单曲\"\"播放\""},
                {"\"", "\"\"\"\""},
                {"1,3", "\"1,3\""},
                {"a\nb", "\"a\nb\""},
                {"08:00:00", "08:00:00"},
                {"", ""}};
    for (const auto& row : rows) {
        std::string out;
        csv::AppendCell(out, row.cell);
        EXPECT_EQ(out, row.written) << row.cell;
    }
}

TEST(ScheduleCsv, RefusalWordings) {
    // One table serves all four imports, since each is refused and none changes it.
    ProgramTable table = Fresh();
    const std::optional<CsvError> time =
        ImportCsv(Body("1,1,25:00:00,,MP3,单曲播放,1,,,,,,,\r\n"), table);
    ASSERT_TRUE(time);
    EXPECT_EQ(CsvErrorText(*time), "第 3 行，时间：25:00:00 不是有效的时间");
    EXPECT_EQ(CsvErrorTextEnglish(*time), "line 3, time: 25:00:00 is not a valid time");

    const std::optional<CsvError> twice = ImportCsv(Body("2,3,09:00:00,,关闭,,,,,,,,,\r\n"), table);
    ASSERT_TRUE(twice);
    EXPECT_EQ(CsvErrorText(*twice), "第 3 行，序号：第二套程序的序号 3 已在第 2 行用过");
    EXPECT_EQ(CsvErrorTextEnglish(*twice),
              "line 3, sequence: sequence number 3 of program 2 is already used on line 2");

    // A quote inside a cell that did not begin with one. The text gives the cell's position, 6,
    // and not the column's name.
    const std::optional<CsvError> quote =
        ImportCsv(Body("1,1,08:00:00,,MP3,单曲\"播放,1,,,,,,,\r\n"), table);
    ASSERT_TRUE(quote);
    EXPECT_EQ(CsvErrorText(*quote), "第 3 行，第 6 列：引号用得不对（单元格中的引号要写成两个）");

    // Cuts off the last heading, the zones. No rows are needed, as the headings alone are enough
    // for the refusal.
    const std::optional<CsvError> missing = ImportCsv(HEADER.substr(0, HEADER.rfind(',')), table);
    ASSERT_TRUE(missing);
    EXPECT_EQ(CsvErrorText(*missing), "第 1 行，分区开关：标题行缺少这一列");
}

TEST(ScheduleCsv, ALongCellIsCutInItsRefusal) {
    ProgramTable table = Fresh();
    std::string longType;
    // Thirty characters of three bytes each, 90 bytes in UTF-8. The refusal must show the cut with
    // "…" and must not hold the whole cell.
    for (int k = 0; k < 30; ++k) {
        longType += "类";
    }
    const std::optional<CsvError> error =
        ImportCsv(Body("1,1,08:00:00,," + longType + ",单曲播放,1,,,,,,,\r\n"), table);
    ASSERT_TRUE(error);
    const std::string text = CsvErrorText(*error);
    EXPECT_NE(text.find("…"), std::string::npos) << text;
    EXPECT_EQ(text.find(longType), std::string::npos);
}

TEST(ScheduleCsv, AFileTooLargeIsRefusedUnread) {
    ProgramTable table = Sentinel();
    // One byte over the limit, and nothing but line breaks. If the size were not checked first,
    // this would be refused as Empty, so TooLarge shows that the check comes before the reading.
    const std::string huge(CSV_MAX_SIZE + 1, '\n');
    const std::optional<CsvError> error = ImportCsv(huge, table);
    ASSERT_TRUE(error);
    EXPECT_EQ(static_cast<int>(error->problem), static_cast<int>(CsvProblem::TooLarge));
    EXPECT_TRUE(SameTable(table, Sentinel()));
}

}  // namespace
