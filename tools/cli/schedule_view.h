// The schedule as the window's list shows it, for a terminal or as CSV.
#pragma once

#include <string>

#include "schedule/language.h"
#include "schedule/program_table.h"

namespace tarvex {

struct ShowOptions {
    unsigned program = 0;  // 1..4, or 0 for all four in order
    bool csv = false;
    bool inUseOnly = false;  // leave out the rows that show only their sequence number
    Language language = Language::Chinese;  // of the names and headings
};

// Text: for each program its name, the eight list headings and one row per entry, the columns
// padded to line up on a terminal (CJK characters count two cells), programs separated by a
// blank line. CSV: one header row ("程序" and the eight headings), then one row per entry with
// the program's name first; fields holding commas are quoted.
std::string RenderSchedule(const ProgramTable& table, const ShowOptions& options);

// Terminal cells a UTF-8 text takes: two for wide (CJK, full-width) characters, one otherwise.
std::size_t DisplayWidth(const std::string& utf8);

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace tarvex
