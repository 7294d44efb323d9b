// The CSV structure under the schedule's CSV form: records split as RFC 4180 describes them, the
// checks every record gets before its cells are read, and cells written the way they are split.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/schedule_csv.h"

namespace tarvex::csv {

struct Record {
    unsigned line = 0;  // where the record starts
    std::vector<std::string> cells;
};

// Splits the text into records as RFC 4180 describes them, also taking LF or CR alone as a line
// end. Counts physical lines so that a refusal points where a text editor shows it.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : m_text(text) {}

    // The next record, or false at the end of the text or on a fault (then `error` is set).
    bool Next(Record& record, std::optional<CsvError>& error);

  private:
    // Consumes CRLF, LF or CR and returns it as it stood.
    std::string LineBreak();
    static CsvError Fault(CsvProblem problem, unsigned line, unsigned cell);

    std::string_view m_text;
    std::size_t m_pos = 0;
    unsigned m_line = 1;
};

// Appends `cell` to `out` as one CSV cell: as it stands, or quoted with its quotes doubled when it
// holds a comma, a quote or a line break. CsvReader reads it back as the same text.
void AppendCell(std::string& out, std::string_view cell);

// True when `text` is well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

// `text` without the blanks around it (spaces, tabs and the line breaks a cell may hold).
std::string_view Trim(std::string_view text);

// True when every cell of the record is blank.
bool IsBlank(const Record& record);

// The first cell of the record that is not UTF-8 text, as a refusal; none when all are text.
std::optional<CsvError> NotUtf8Cell(const Record& record);

}  // namespace tarvex::csv
