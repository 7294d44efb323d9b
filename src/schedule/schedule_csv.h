// The schedule as a spreadsheet: one row per entry in use, every field in a column of its own.
// Written as UTF-8 with a byte-order mark and CRLF line ends, quoted as RFC 4180 quotes; read with
// or without the mark, with CRLF, LF or CR. Shared by the window and tarvex-cli, which each turn a
// refusal into their own words.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "schedule/entry_fields.h"
#include "schedule/list_text.h"
#include "schedule/program_table.h"

namespace tarvex {

// The columns in the order export writes them: the entry's program and sequence number, then
// every field of the field list in its order, headed by the field's name. Import finds them by
// heading in any order and passes over columns of other headings (a spreadsheet user's notes).
constexpr int CSV_FIRST_FIELD = 2;
constexpr int CsvColumnOf(EntryField field) {
    return CSV_FIRST_FIELD + static_cast<int>(field);
}
enum CsvColumn : int {
    CSV_PROGRAM,
    CSV_SEQUENCE,
    CSV_TIME = CsvColumnOf(EntryField::Time),
    CSV_WEEKDAYS = CsvColumnOf(EntryField::Weekdays),
    CSV_TYPE = CsvColumnOf(EntryField::Type),
    CSV_COMMAND = CsvColumnOf(EntryField::Command),
    CSV_TRACK1 = CsvColumnOf(EntryField::Track1),
    CSV_TRACK2 = CsvColumnOf(EntryField::Track2),
    CSV_TRACK3 = CsvColumnOf(EntryField::Track3),
    CSV_TRACK4 = CsvColumnOf(EntryField::Track4),
    CSV_TRACK5 = CsvColumnOf(EntryField::Track5),
    CSV_CHANNEL = CsvColumnOf(EntryField::Channel),
    CSV_POWER = CsvColumnOf(EntryField::Power),
    CSV_ZONES = CsvColumnOf(EntryField::Zones),
    CSV_COLUMN_COUNT = CSV_FIRST_FIELD + static_cast<int>(ENTRY_FIELD_COUNT),
};
constexpr int CSV_NO_COLUMN = -1;

constexpr std::array<const char*, CSV_COLUMN_COUNT> CsvHeadings(const char* program,
                                                                const char* sequence,
                                                                bool english) {
    std::array<const char*, CSV_COLUMN_COUNT> headings{program, sequence};
    for (const FieldInfo& info : ENTRY_FIELDS) {
        headings[static_cast<std::size_t>(CsvColumnOf(info.field))] =
            english ? info.english : info.heading;
    }
    return headings;
}
inline constexpr std::array<const char*, CSV_COLUMN_COUNT> CSV_HEADINGS =
    CsvHeadings("程序", "序号", false);
inline constexpr std::array<const char*, CSV_COLUMN_COUNT> CSV_HEADINGS_ENGLISH =
    CsvHeadings("program", "sequence", true);

// A value the page's lists cannot show (a time past the day, a channel above 48, a type above 2, a
// command above 4, as a file may carry them) is written with this mark in front, and only a marked
// cell may hold one, so that a mistyped "25:00:00" or "7" is refused while such a file still comes
// back byte for byte. A marked cell holds numbers alone, each up to 255.
constexpr char CSV_RAW_MARK = '!';

// Export writes a run of three or more list members as a range with this mark ("1~16",
// "周一~周五"): a spreadsheet keeps it as text, where "1-16" becomes a date on a Chinese desktop.
// Import reads
// "-" and "～" as well.
constexpr char CSV_RANGE_MARK = '~';

// Anything larger is no schedule (a full one is some 60 KiB); refusing it bounds the work.
constexpr std::size_t CSV_MAX_SIZE = 4 * 1024 * 1024;

enum class CsvProblem {
    Empty,            // nothing but perhaps a byte-order mark and blank lines
    WrongSeparator,   // the header row's fields are separated by ';' or tabs, not commas
    TooLarge,         // over CSV_MAX_SIZE
    NotUtf8,          // a cell that is not UTF-8 text
    StrayQuote,       // a quote inside an unquoted cell, or text after a closing quote
    UnclosedQuote,    // a quoted cell still open at the end of the file
    DuplicateColumn,  // a heading given twice
    MissingColumn,    // a heading of ours the header row lacks
    ExtraCell,        // a row with more cells than the header row
    MissingValue,     // an empty cell where a value is needed
    BadProgram,
    BadSequence,
    BadTime,
    BadWeekday,
    BadType,
    BadCommand,
    BadTrack,
    BadChannel,
    BadPower,
    BadZone,
    DuplicateSequence,  // a program's sequence number on a second row
    TrackOnFm,          // an FM entry plays no tracks
    ChannelNotFm,       // only an FM entry has a channel
};

// Why an import refused a file: where (line of the file, counted from 1, and the cell) and what.
struct CsvError {
    CsvProblem problem = CsvProblem::Empty;
    unsigned line = 1;
    int column = CSV_NO_COLUMN;  // which of our columns, or CSV_NO_COLUMN
    unsigned cell = 0;           // the cell's position in its row, counted from 1; 0 for none
    std::string text;            // the offending cell as read (empty when not text); for
                                 // WrongSeparator the separator
    bool marked = false;         // the offending cell carries CSV_RAW_MARK
    unsigned firstLine = 0;      // DuplicateSequence: the line that used the number first
    unsigned program = 0;        // DuplicateSequence: the program's position, 0 to 3
};

// The CSV form of every entry in use, program by program in sequence order. Values outside the
// page's lists are kept, written as numbers with CSV_RAW_MARK.
std::string ExportCsv(const ProgramTable& table);

// Reads `text` into `table`. All or nothing: on a refusal the table is untouched and the first
// problem in file order is returned. Rows may come in any order; an entry no row names is empty,
// exactly as a fresh table holds it, and every named entry is stored the way the page stores it.
std::optional<CsvError> ImportCsv(std::string_view text, ProgramTable& table);

// The refusal in the window's words, e.g. "第 3 行，时间：25:00:00 不是有效的时间". A cell quoted
// back shows its control characters escaped ("\n", "\0", "\x1B"), so that a message never
// carries them raw into a terminal or a box.
std::string CsvErrorText(const CsvError& error);
// The refusal in the command line's words, e.g. "line 3, time: 25:00:00 is not a valid time".
std::string CsvErrorTextEnglish(const CsvError& error);

}  // namespace tarvex
