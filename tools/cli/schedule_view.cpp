/*
 * Renders a schedule as aligned text or as CSV. RenderSchedule first has CollectRows turn the
 * chosen programs into rows of ready text, then hands them to RenderText or RenderCsv, so both
 * formats show the same entries in the same order. Text needs two passes, one to measure the
 * columns in terminal cells and one to pad them; CSV needs only quoting. No state is kept between
 * calls.
 */
#include "schedule_view.h"

#include <algorithm>
#include <array>
#include <vector>

#include "schedule/list_text.h"

namespace tarvex {
namespace {

// CollectRows writes the sequence number and seven entry columns into a row, so this must not drop
// below 8.
constexpr std::size_t COLUMN_COUNT = LIST_HEADINGS.size();
constexpr const char* CSV_PROGRAM_HEADING = "程序";
constexpr const char* CSV_PROGRAM_HEADING_EN = "Program";
constexpr std::size_t COLUMN_GAP = 2;

using Row = std::array<std::string, COLUMN_COUNT>;

// `rows` may be empty when `inUseOnly` drops each entry; text then still shows the program's name
// and headings, while CSV shows nothing for it.
struct ProgramRows {
    unsigned position = 0;  // 0..3
    std::vector<Row> rows;
};

std::vector<ProgramRows> CollectRows(const ProgramTable& table, const ShowOptions& options) {
    std::vector<ProgramRows> programs;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        // The option counts from 1 and `p` from 0: program 3 selects p == 2, and 0 lets each one
        // through.
        if (options.program != 0 && options.program != p + 1) {
            continue;
        }
        // The same path the page takes after opening a file: load the program, then the texts.
        EditorEntries entries;
        LoadProgram(table, p, entries);
        ProgramRows program;
        program.position = p;
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            if (options.inUseOnly && entries[i].inUse == 0) {
                continue;
            }
            Row row;
            row[0] = SequenceText(i);
            const std::array<std::string, 7> columns = EntryColumns(entries[i], options.language);
            // Starts at the second cell, because the first already holds the sequence number.
            std::copy(columns.begin(), columns.end(), row.begin() + 1);
            program.rows.push_back(row);
        }
        programs.push_back(std::move(program));
    }
    return programs;
}

// Pads by terminal cells, not bytes: "程序" takes 4 cells, so in a column of width 8 it gets 8 - 4 +
// 2 = 6 spaces. `width` must be at least the text's own width, or the unsigned subtraction wraps
// to a huge count; RenderText ensures this by taking the maximum over headings and rows.
void AppendPadded(std::string& line, const std::string& text, std::size_t width) {
    line += text;
    line.append(width - DisplayWidth(text) + COLUMN_GAP, ' ');
}

// Drops the padding after the last filled column, so lines carry no trailing blanks.
void AppendLine(std::string& out, std::string line) {
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    out += line;
    out += '\n';
}

std::string RenderText(const std::vector<ProgramRows>& programs, Language language) {
    // One set of widths for everything shown, so that programs line up under each other.
    std::array<std::size_t, COLUMN_COUNT> widths{};
    // The headings set the minimum, which also covers a column whose cells are all narrower or a
    // listing without rows.
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
        widths[c] = DisplayWidth(ListHeading(c, language));
    }
    for (const ProgramRows& program : programs) {
        for (const Row& row : program.rows) {
            for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
                widths[c] = std::max(widths[c], DisplayWidth(row[c]));
            }
        }
    }
    std::string out;
    bool first = true;
    for (const ProgramRows& program : programs) {
        if (!first) {
            out += '\n';
        }
        first = false;
        out += ProgramName(program.position, language);
        out += '\n';
        std::string heading;
        for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
            AppendPadded(heading, ListHeading(c, language), widths[c]);
        }
        AppendLine(out, heading);
        for (const Row& row : program.rows) {
            std::string line;
            for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
                AppendPadded(line, row[c], widths[c]);
            }
            AppendLine(out, line);
        }
    }
    return out;
}

std::string RenderCsv(const std::vector<ProgramRows>& programs, Language language) {
    std::string out = language == Language::English ? CSV_PROGRAM_HEADING_EN : CSV_PROGRAM_HEADING;
    for (std::size_t c = 0; c < COLUMN_COUNT; ++c) {
        out += ',';
        out += CsvField(ListHeading(c, language));
    }
    out += '\n';
    for (const ProgramRows& program : programs) {
        for (const Row& row : program.rows) {
            // The name goes out without CsvField, so program names must stay free of commas,
            // quotes and line breaks.
            out += ProgramName(program.position, language);
            for (const std::string& field : row) {
                out += ',';
                out += CsvField(field);
            }
            out += '\n';
        }
    }
    return out;
}

// The ranges leave out U+FF61 to U+FFDF, where the half-width forms lie; those count one cell
// although their full-width neighbours count two.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

// Decodes by the lead byte and adds one or two cells per character. For "程", bytes E7 A8 8B, the
// lead gives 7, then (7 << 6) | 0x28 = 0x1E8, then (0x1E8 << 6) | 0x0B = 0x7A0B, which is wide.
// The input is not validated: a stray continuation byte counts as one cell.
std::size_t DisplayWidth(const std::string& utf8) {
    std::size_t width = 0;
    std::size_t k = 0;
    while (k < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[k]);
        std::size_t length = 1;
        char32_t c = lead;
        if (lead >= 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            c = lead & 0x1F;
        }
        // The second condition stops at the end of the text, so a character cut short is not read
        // past the end; `k` then steps beyond the size and ends the outer loop.
        for (std::size_t j = 1; j < length && k + j < utf8.size(); ++j) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[k + j]) & 0x3F);
        }
        width += IsWide(c) ? 2 : 1;
        k += length;
    }
    return width;
}

// Inner quotes are doubled, so `a "b", c` becomes `"a ""b"", c"`. Text without a special character
// is returned unchanged.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string RenderSchedule(const ProgramTable& table, const ShowOptions& options) {
    const std::vector<ProgramRows> programs = CollectRows(table, options);
    return options.csv ? RenderCsv(programs, options.language)
                       : RenderText(programs, options.language);
}

}  // namespace tarvex
