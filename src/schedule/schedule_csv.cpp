#include "schedule/schedule_csv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "schedule/csv_reader.h"
#include "schedule/entry_controls.h"
#include "schedule/list_text.h"

namespace tarvex {
namespace {

using csv::AppendCell;
using csv::CsvReader;
using csv::IsBlank;
using csv::NotUtf8Cell;
using csv::Record;
using csv::Trim;

constexpr std::string_view BOM = "\xEF\xBB\xBF";
// The program page's own limits: the highest channel it lets the operator type, its power outputs
// and its zones.
constexpr unsigned FM_CHANNEL_LIMIT = FM_CHANNEL_MAX;
constexpr unsigned POWER_COUNT = POWER_OUTPUTS;
constexpr unsigned ZONE_COUNT = ZONES;

// --- writing -------------------------------------------------------------------------------------

std::string Number(unsigned value) {
    return std::to_string(value);
}

std::string Marked(unsigned value) {
    return CSV_RAW_MARK + Number(value);
}

// Members 0..count-1 that are set, as "1,3" or "1~4,7": three or more in a row become a range.
template <typename Name>
std::string JoinSet(const std::uint8_t* flags, unsigned count, Name name) {
    std::string text;
    unsigned k = 0;
    while (k < count) {
        if (flags[k] != 1) {
            ++k;
            continue;
        }
        unsigned end = k;
        while (end + 1 < count && flags[end + 1] == 1) {
            ++end;
        }
        if (!text.empty()) {
            text += ',';
        }
        text += name(k);
        if (end >= k + 2) {
            text += CSV_RANGE_MARK;
            text += name(end);
        } else if (end == k + 1) {
            text += ',';
            text += name(end);
        }
        k = end + 1;
    }
    return text;
}

std::array<std::string, CSV_COLUMN_COUNT> EntryCells(unsigned p, unsigned i, const EditorEntry& e) {
    std::array<std::string, CSV_COLUMN_COUNT> cells;
    cells[CSV_PROGRAM] = Number(p + 1);
    cells[CSV_SEQUENCE] = Number(i + 1);
    char time[24];
    const bool inDay = e.hour < 24 && e.minute < 60 && e.second < 60;
    std::snprintf(time, sizeof time, "%s%02u:%02u:%02u", inDay ? "" : "!", unsigned{e.hour},
                  unsigned{e.minute}, unsigned{e.second});
    cells[CSV_TIME] = time;
    cells[CSV_WEEKDAYS] = JoinSet(e.weekdays, 7, [](unsigned d) { return WEEKDAY_NAMES[d]; });
    cells[CSV_TYPE] = e.type < TYPE_NAMES.size() ? TypeText(e.type) : Marked(e.type);
    // An "关闭" entry plays nothing: as in the list, its row shows no command and no track unless
    // the file holds other values there than the page stores ("单曲播放", no track).
    const bool off = e.type == TYPE_OFF;
    if (!off || e.command != CMD_SINGLE) {
        cells[CSV_COMMAND] =
            e.command < COMMAND_NAMES.size() ? CommandText(e.command) : Marked(e.command);
    }
    if (e.type == TYPE_FM) {
        const unsigned channel = e.tracks[0];
        cells[CSV_CHANNEL] = channel > FM_CHANNEL_LIMIT ? Marked(channel) : Number(channel);
    } else {
        for (unsigned k = 0; k < 5; ++k) {
            if ((k == 0 && !off) || (e.command == CMD_GROUP && !off) || e.tracks[k] != 0) {
                cells[CSV_TRACK1 + k] = Number(e.tracks[k]);
            }
        }
    }
    cells[CSV_POWER] = JoinSet(e.power, POWER_COUNT, [](unsigned k) { return Number(k + 1); });
    cells[CSV_ZONES] = JoinSet(e.zones, ZONE_COUNT, [](unsigned k) { return Number(k + 1); });
    return cells;
}

void AppendRow(std::string& out, const std::array<std::string, CSV_COLUMN_COUNT>& cells) {
    for (int c = 0; c < CSV_COLUMN_COUNT; ++c) {
        if (c != 0) {
            out += ',';
        }
        AppendCell(out, cells[c]);
    }
    out += "\r\n";
}

// --- reading the cells ---------------------------------------------------------------------------

// A decimal number of digits alone (no sign, leading zeros allowed) that is at most `max`.
bool ParseNumber(std::string_view text, unsigned max, unsigned& value) {
    if (text.empty()) {
        return false;
    }
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > max) {
            return false;
        }
    }
    value = static_cast<unsigned>(v);
    return true;
}

bool EqualsAsciiFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k];
        char y = b[k];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A name of `names` (ASCII letters in any case), or a number up to `max`.
template <std::size_t N>
bool ParseNameOrNumber(std::string_view text, const std::array<const char*, N>& names, unsigned max,
                       unsigned& value) {
    for (std::size_t k = 0; k < N; ++k) {
        if (EqualsAsciiFold(text, names[k])) {
            value = static_cast<unsigned>(k);
            return true;
        }
    }
    return ParseNumber(text, max, value);
}

// A value of a list: one of its names or its number, or with CSV_RAW_MARK any byte.
template <std::size_t N>
bool ParseListValue(std::string_view text, const std::array<const char*, N>& names,
                    std::uint8_t& value) {
    unsigned number;
    const bool ok = !text.empty() && text.front() == CSV_RAW_MARK
                        ? ParseNumber(text.substr(1), 255, number)
                        : ParseNameOrNumber(text, names, N - 1, number);
    if (ok) {
        value = static_cast<std::uint8_t>(number);
    }
    return ok;
}

// A time that ends in AM or PM (any case, a space before it or not), as a spreadsheet on an
// English desktop saves the times it recognised: 12 is the hour after 11, so that "12:30:00 AM"
// is 00:30:00 and "12:30:00 PM" 12:30:00. Gives false with the text unchanged when there is no
// such end; the hours of `text` are then 1 to 12 and `pm` says which half of the day.
bool TwelveHourEnd(std::string_view& text, bool& pm) {
    if (text.size() < 2) {
        return false;
    }
    const std::string_view end = text.substr(text.size() - 2);
    const bool am = EqualsAsciiFold(end, "AM");
    pm = EqualsAsciiFold(end, "PM");
    if (!am && !pm) {
        return false;
    }
    text = Trim(text.substr(0, text.size() - 2));
    return true;
}

// "H:M" or "H:M:S", within the day, also with AM or PM; marked with CSV_RAW_MARK each part up
// to 255.
bool ParseTime(std::string_view text, std::uint8_t& hour, std::uint8_t& minute,
               std::uint8_t& second) {
    bool raw = false;
    if (!text.empty() && text.front() == CSV_RAW_MARK) {
        raw = true;
        text.remove_prefix(1);
    }
    bool pm = false;
    const bool twelveHour = !raw && TwelveHourEnd(text, pm);
    unsigned parts[3] = {0, 0, 0};
    unsigned count = 0;
    while (count < 3) {
        const std::size_t colon = text.find(':');
        const std::string_view part = text.substr(0, colon);
        if (part.empty() || part.size() > (raw ? 3u : 2u) ||
            !ParseNumber(part, 255, parts[count])) {
            return false;
        }
        ++count;
        if (colon == std::string_view::npos) {
            break;
        }
        text.remove_prefix(colon + 1);
        if (count == 3) {
            return false;  // a fourth part
        }
    }
    if (count < 2) {
        return false;
    }
    if (twelveHour) {
        if (parts[0] < 1 || parts[0] > 12) {
            return false;
        }
        parts[0] = parts[0] % 12 + (pm ? 12 : 0);
    }
    if (!raw && (parts[0] >= 24 || parts[1] >= 60 || parts[2] >= 60)) {
        return false;
    }
    hour = static_cast<std::uint8_t>(parts[0]);
    minute = static_cast<std::uint8_t>(parts[1]);
    second = static_cast<std::uint8_t>(parts[2]);
    return true;
}

// Splits at ",", "，" or "、" (what a Chinese keyboard gives).
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    std::size_t k = 0;
    while (k <= text.size()) {
        std::size_t width = 0;
        if (k == text.size()) {
            width = 1;
        } else if (text[k] == ',') {
            width = 1;
        } else if (text.substr(k, 3) == "，" || text.substr(k, 3) == "、") {
            width = 3;
        }
        if (width == 0) {
            ++k;
            continue;
        }
        items.push_back(Trim(text.substr(start, k - start)));
        k += width;
        start = k;
    }
    return items;
}

// Where a range item splits, and how wide its mark is: "~" as export writes it, "～" as a Chinese
// keyboard gives it, "-" as earlier exports wrote it. npos when the item is one member.
std::size_t RangeMark(std::string_view item, std::size_t& width) {
    for (const std::string_view mark :
         {std::string_view("~"), std::string_view("～"), std::string_view("-")}) {
        const std::size_t at = item.find(mark);
        if (at != std::string_view::npos) {
            width = mark.size();
            return at;
        }
    }
    return std::string_view::npos;
}

// A set as "1,3" or "1~4,7": each item one member or an increasing range, read by `member`
// (which gives the flag's index). Sets the flags of `flags`; an empty text is the empty set.
template <typename Member>
bool ParseSet(std::string_view text, std::uint8_t* flags, unsigned count, Member member) {
    if (text.empty()) {
        return true;
    }
    for (std::string_view item : SplitList(text)) {
        unsigned first;
        unsigned last;
        std::size_t width = 0;
        const std::size_t mark = RangeMark(item, width);
        if (mark == std::string_view::npos) {
            if (!member(item, first)) {
                return false;
            }
            last = first;
        } else if (!member(Trim(item.substr(0, mark)), first) ||
                   !member(Trim(item.substr(mark + width)), last) || last < first) {
            return false;
        }
        for (unsigned k = first; k <= last && k < count; ++k) {
            flags[k] = 1;
        }
    }
    return true;
}

bool ParseWeekday(std::string_view text, unsigned& day) {
    for (unsigned d = 0; d < 7; ++d) {
        if (text == WEEKDAY_NAMES[d]) {
            day = d;
            return true;
        }
    }
    // The list's own numbering: Sunday 0 to Saturday 6.
    return ParseNumber(text, 6, day);
}

bool ParseOneBased(std::string_view text, unsigned count, unsigned& index) {
    unsigned number;
    if (!ParseNumber(text, count, number) || number == 0) {
        return false;
    }
    index = number - 1;
    return true;
}

struct RowContext {
    const Record& record;
    const std::array<int, CSV_COLUMN_COUNT>& cellOf;  // cell index of each of our columns

    std::string_view Cell(int column) const {
        const auto at = static_cast<std::size_t>(cellOf[column]);
        return at < record.cells.size() ? Trim(record.cells[at]) : std::string_view();
    }

    CsvError Fault(CsvProblem problem, int column) const {
        CsvError error;
        error.problem = problem;
        error.line = record.line;
        error.column = column;
        error.cell = static_cast<unsigned>(cellOf[column]) + 1;
        error.text = std::string(Cell(column));
        error.marked = !error.text.empty() && error.text.front() == CSV_RAW_MARK;
        return error;
    }
};

struct ParsedRow {
    unsigned program = 0;
    unsigned index = 0;
    EditorEntry entry{};
};

std::optional<CsvError> ParseRow(const RowContext& row, ParsedRow& parsed) {
    EditorEntry& e = parsed.entry;
    e = EditorEntry{};
    e.inUse = 1;

    const auto required = [&](int column, CsvProblem bad, auto parse) -> std::optional<CsvError> {
        const std::string_view text = row.Cell(column);
        if (text.empty()) {
            return row.Fault(CsvProblem::MissingValue, column);
        }
        if (!parse(text)) {
            return row.Fault(bad, column);
        }
        return std::nullopt;
    };

    std::optional<CsvError> fault;
    if ((fault = required(CSV_PROGRAM, CsvProblem::BadProgram, [&](std::string_view t) {
             unsigned number;
             if (ParseNameOrNumber(t, PROGRAM_NAMES, PROGRAM_COUNT, number)) {
                 // A name gives its position, a number counts from 1.
                 const bool byName = number < PROGRAM_COUNT && t == PROGRAM_NAMES[number];
                 if (byName) {
                     parsed.program = number;
                     return true;
                 }
                 if (number >= 1) {
                     parsed.program = number - 1;
                     return true;
                 }
             }
             return false;
         }))) {
        return fault;
    }
    if ((fault = required(CSV_SEQUENCE, CsvProblem::BadSequence, [&](std::string_view t) {
             return ParseOneBased(t, ENTRIES_PER_PROGRAM, parsed.index);
         }))) {
        return fault;
    }
    if ((fault = required(CSV_TIME, CsvProblem::BadTime, [&](std::string_view t) {
             return ParseTime(t, e.hour, e.minute, e.second);
         }))) {
        return fault;
    }
    if (!ParseSet(row.Cell(CSV_WEEKDAYS), e.weekdays, 7, ParseWeekday)) {
        return row.Fault(CsvProblem::BadWeekday, CSV_WEEKDAYS);
    }
    if ((fault = required(CSV_TYPE, CsvProblem::BadType, [&](std::string_view t) {
             return ParseListValue(t, TYPE_NAMES, e.type);
         }))) {
        return fault;
    }
    // Only "MP3" offers a command on the page; the others store "单曲播放" unless a file says else.
    if (!row.Cell(CSV_COMMAND).empty() &&
        !ParseListValue(row.Cell(CSV_COMMAND), COMMAND_NAMES, e.command)) {
        return row.Fault(CsvProblem::BadCommand, CSV_COMMAND);
    }

    const bool fm = e.type == TYPE_FM;
    for (unsigned k = 0; k < 5; ++k) {
        const int column = CSV_TRACK1 + static_cast<int>(k);
        const std::string_view text = row.Cell(column);
        if (text.empty()) {
            continue;
        }
        unsigned track;
        if (!ParseNumber(text, 0xFFFF, track)) {
            return row.Fault(CsvProblem::BadTrack, column);
        }
        if (fm && track != 0) {
            return row.Fault(CsvProblem::TrackOnFm, column);
        }
        if (!fm) {
            e.tracks[k] = static_cast<std::uint16_t>(track);
        }
    }
    const std::string_view channelText = row.Cell(CSV_CHANNEL);
    if (fm) {
        if (channelText.empty()) {
            return row.Fault(CsvProblem::MissingValue, CSV_CHANNEL);
        }
        const bool raw = channelText.front() == CSV_RAW_MARK;
        unsigned channel;
        if (!ParseNumber(raw ? channelText.substr(1) : channelText, raw ? 255u : FM_CHANNEL_LIMIT,
                         channel)) {
            return row.Fault(CsvProblem::BadChannel, CSV_CHANNEL);
        }
        e.tracks[0] = static_cast<std::uint16_t>(channel);
    } else if (!channelText.empty() && channelText != "0") {
        return row.Fault(CsvProblem::ChannelNotFm, CSV_CHANNEL);
    }

    if (!ParseSet(row.Cell(CSV_POWER), e.power, POWER_COUNT, [](std::string_view t, unsigned& k) {
            return ParseOneBased(t, POWER_COUNT, k);
        })) {
        return row.Fault(CsvProblem::BadPower, CSV_POWER);
    }
    if (!ParseSet(row.Cell(CSV_ZONES), e.zones, ZONE_COUNT, [](std::string_view t, unsigned& k) {
            return ParseOneBased(t, ZONE_COUNT, k);
        })) {
        return row.Fault(CsvProblem::BadZone, CSV_ZONES);
    }
    return std::nullopt;
}

// True when none of the schedule's cells of the row holds anything: a row of notes alone.
bool HoldsNoEntry(const Record& record, const std::array<int, CSV_COLUMN_COUNT>& cellOf) {
    for (int c = 0; c < CSV_COLUMN_COUNT; ++c) {
        const auto at = static_cast<std::size_t>(cellOf[c]);
        if (at < record.cells.size() && !Trim(record.cells[at]).empty()) {
            return false;
        }
    }
    return true;
}

// A spreadsheet set to save with another separator (';' where the decimal mark is a comma, or
// tabs) gives a header row that is one cell to us. When the first line that is not blank reads as
// at least two of our headings split at ';' or a tab, that is the refusal to give instead of
// "a column is missing".
std::optional<CsvError> ForeignSeparator(std::string_view text) {
    unsigned line = 1;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::string_view current =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (!Trim(current).empty() || end == std::string_view::npos) {
            text = current;
            break;
        }
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++line;
    }
    for (const char separator : {';', '\t'}) {
        unsigned headings = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t at = std::min(text.find(separator, start), text.size());
            std::string_view piece = Trim(text.substr(start, at - start));
            if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"') {
                piece = piece.substr(1, piece.size() - 2);
            }
            for (const char* heading : CSV_HEADINGS) {
                headings += piece == heading ? 1 : 0;
            }
            start = at + 1;
        }
        if (headings >= 2) {
            CsvError error;
            error.problem = CsvProblem::WrongSeparator;
            error.line = line;
            error.text = std::string(1, separator);
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ExportCsv(const ProgramTable& table) {
    std::string out(BOM);
    std::array<std::string, CSV_COLUMN_COUNT> headings;
    for (int c = 0; c < CSV_COLUMN_COUNT; ++c) {
        headings[c] = CSV_HEADINGS[c];
    }
    AppendRow(out, headings);
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            const DeviceEntry record = ReadEntry(table, p, i);
            if (!IsPresent(record)) {
                continue;
            }
            EditorEntry entry{};
            UnpackEntry(record, entry);
            AppendRow(out, EntryCells(p, i, entry));
        }
    }
    return out;
}

std::optional<CsvError> ImportCsv(std::string_view text, ProgramTable& table) {
    if (text.size() > CSV_MAX_SIZE) {
        CsvError error;
        error.problem = CsvProblem::TooLarge;
        return error;
    }
    if (text.substr(0, BOM.size()) == BOM) {
        text.remove_prefix(BOM.size());
    }
    CsvReader reader(text);
    std::optional<CsvError> error;
    Record header;
    bool haveHeader = false;
    while (reader.Next(header, error)) {
        if (!IsBlank(header)) {
            haveHeader = true;
            break;
        }
    }
    if (error) {
        const std::optional<CsvError> separator = ForeignSeparator(text);
        return separator ? separator : error;
    }
    if (!haveHeader) {
        CsvError empty;
        empty.problem = CsvProblem::Empty;
        return empty;
    }
    if ((error = NotUtf8Cell(header))) {
        return error;
    }

    std::array<int, CSV_COLUMN_COUNT> cellOf;
    cellOf.fill(-1);
    for (std::size_t k = 0; k < header.cells.size(); ++k) {
        const std::string_view heading = Trim(header.cells[k]);
        for (int c = 0; c < CSV_COLUMN_COUNT; ++c) {
            if (heading != CSV_HEADINGS[c]) {
                continue;
            }
            if (cellOf[c] >= 0) {
                CsvError twice;
                twice.problem = CsvProblem::DuplicateColumn;
                twice.line = header.line;
                twice.column = c;
                twice.cell = static_cast<unsigned>(k) + 1;
                return twice;
            }
            cellOf[c] = static_cast<int>(k);
        }
    }
    for (int c = 0; c < CSV_COLUMN_COUNT; ++c) {
        if (cellOf[c] < 0) {
            if (std::optional<CsvError> separator = ForeignSeparator(text)) {
                return separator;
            }
            CsvError missing;
            missing.problem = CsvProblem::MissingColumn;
            missing.line = header.line;
            missing.column = c;
            return missing;
        }
    }

    ProgramTable scratch;
    InitProgramTable(scratch);
    std::array<std::array<unsigned, ENTRIES_PER_PROGRAM>, PROGRAM_COUNT> usedOn{};
    Record record;
    while (reader.Next(record, error)) {
        if (IsBlank(record)) {
            continue;
        }
        if ((error = NotUtf8Cell(record))) {
            return error;
        }
        if (HoldsNoEntry(record, cellOf)) {
            continue;
        }
        for (std::size_t k = header.cells.size(); k < record.cells.size(); ++k) {
            if (!Trim(record.cells[k]).empty()) {
                CsvError extra;
                extra.problem = CsvProblem::ExtraCell;
                extra.line = record.line;
                extra.cell = static_cast<unsigned>(k) + 1;
                extra.text = std::string(Trim(record.cells[k]));
                return extra;
            }
        }
        const RowContext row{record, cellOf};
        ParsedRow parsed;
        if ((error = ParseRow(row, parsed))) {
            return error;
        }
        unsigned& first = usedOn[parsed.program][parsed.index];
        if (first != 0) {
            CsvError twice = row.Fault(CsvProblem::DuplicateSequence, CSV_SEQUENCE);
            twice.firstLine = first;
            twice.program = parsed.program;
            return twice;
        }
        first = record.line;
        DeviceEntry packed{};
        PackEntry(parsed.entry, packed);
        StoreEntry(scratch, parsed.program, parsed.index, packed);
    }
    if (error) {
        return error;
    }
    std::memcpy(table.bytes, scratch.bytes, TABLE_SIZE);
    return std::nullopt;
}

}  // namespace tarvex
