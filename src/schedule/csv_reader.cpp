/*
 * Splits CSV text into records one call at a time, writes cells back in the same form, and checks
 * text for UTF-8 and blankness. A CsvReader keeps its position and physical line between calls to
 * Next, so its caller repeats Next until it returns false and then looks at the error to tell the
 * end of the text from a fault. The reader takes bytes as they come; NotUtf8Cell and IsBlank look
 * at a finished record afterwards.
 */
#include "schedule/csv_reader.h"

#include <cstdint>

namespace tarvex::csv {
namespace {

// Blanks around a value, also the line breaks a spreadsheet cell may hold, mean nothing.
bool IsBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// The two false results differ only in `error`, which the end of the text leaves untouched. After
// a fault the record holds just the cells finished before it. An empty line gives a record with
// one empty cell, not none.
bool CsvReader::Next(Record& record, std::optional<CsvError>& error) {
    if (m_pos >= m_text.size()) {
        return false;
    }
    record.line = m_line;
    record.cells.clear();
    for (;;) {
        std::string cell;
        const unsigned cellNumber = static_cast<unsigned>(record.cells.size()) + 1;
        bool endOfRecord = false;
        // A quote opens a quoted cell only as its very first character; after a leading space it
        // ends up in the unquoted branch and is refused.
        if (m_pos < m_text.size() && m_text[m_pos] == '"') {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size()) {
                    // Names the record's first line, because by now m_line has run on to the end
                    // of the text.
                    error = Fault(CsvProblem::UnclosedQuote, record.line, cellNumber);
                    return false;
                }
                const char c = m_text[m_pos];
                if (c == '"') {
                    // A doubled quote stands for one and keeps the cell open: `"a""b"` reads as
                    // a"b.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                        cell += '"';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                if (c == '\r' || c == '\n') {
                    // LineBreak moves both m_pos and m_line, so the cell keeps its break unchanged
                    // while the line count stays right.
                    cell += LineBreak();
                    continue;
                }
                cell += c;
                ++m_pos;
            }
            if (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '\r' &&
                m_text[m_pos] != '\n') {
                error = Fault(CsvProblem::StrayQuote, m_line, cellNumber);
                return false;
            }
        } else {
            while (m_pos < m_text.size()) {
                const char c = m_text[m_pos];
                if (c == ',' || c == '\r' || c == '\n') {
                    break;
                }
                if (c == '"') {
                    error = Fault(CsvProblem::StrayQuote, m_line, cellNumber);
                    return false;
                }
                cell += c;
                ++m_pos;
            }
        }
        record.cells.push_back(std::move(cell));
        // Tested after the cell is stored, so `a,` at the end of the text goes round once more and
        // yields a second, empty cell.
        if (m_pos >= m_text.size()) {
            endOfRecord = true;
        } else if (m_text[m_pos] == ',') {
            ++m_pos;
        } else {
            LineBreak();
            endOfRecord = true;
        }
        if (endOfRecord) {
            return true;
        }
    }
}

// Needs m_pos on a CR or LF inside the text. CRLF counts as one line; LF followed by CR counts as
// two.
std::string CsvReader::LineBreak() {
    ++m_line;
    if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
        m_pos += 2;
        return "\r\n";
    }
    return std::string(1, m_text[m_pos++]);
}

CsvError CsvReader::Fault(CsvProblem problem, unsigned line, unsigned cell) {
    CsvError error;
    error.problem = problem;
    error.line = line;
    error.cell = cell;
    return error;
}

void AppendCell(std::string& out, std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        unsigned length;
        std::uint32_t code;
        // The lead byte fixes the length and gives the top bits. 0xC0 and 0xC1 could only start
        // overlong ASCII, and 0xF5 upwards would pass U+10FFFF, so they fall through to the
        // refusal.
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (unsigned k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (c & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are no text.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankChar(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A record without cells counts as blank too.
bool IsBlank(const Record& record) {
    for (const std::string& cell : record.cells) {
        if (!Trim(cell).empty()) {
            return false;
        }
    }
    return true;
}

std::optional<CsvError> NotUtf8Cell(const Record& record) {
    for (std::size_t k = 0; k < record.cells.size(); ++k) {
        if (!IsUtf8(record.cells[k])) {
            CsvError error;
            error.problem = CsvProblem::NotUtf8;
            error.line = record.line;
            error.cell = static_cast<unsigned>(k) + 1;
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace tarvex::csv
