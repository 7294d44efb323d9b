/*
 * Edits many entries of one program at once, and converts entries to and from raw bytes and CSV
 * text so they can be carried elsewhere. The editing functions first check the program, the
 * entries and the room needed, and store only when nothing stands in the way, so a refusal leaves
 * the table as it was. Field changes and time shifts work on unpacked EditorEntry values, while
 * copies move packed records and meet in PlaceEntries, which picks the free numbers. The parsers
 * at the end turn command line text into the numbers and seconds these functions take.
 */
#include "schedule/bulk_edit.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "schedule/entry_controls.h"

namespace tarvex {
namespace {

constexpr int SECONDS_PER_DAY = 24 * 60 * 60;

// The selection as valid indexes, increasing, each once.
std::vector<unsigned> Indexes(const EntrySelection& selection) {
    std::vector<unsigned> out;
    for (unsigned i : selection) {
        if (i < ENTRIES_PER_PROGRAM) {
            out.push_back(i);
        }
    }
    // unique only removes equal neighbours, so the sort must come first: 5,2,5 becomes 2,5,5 and
    // then 2,5.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Reads the table without checking p, so callers must have made sure that it is below
// PROGRAM_COUNT. Selected numbers that hold no entry are left out silently.
std::vector<unsigned> InUse(const ProgramTable& table, unsigned p,
                            const EntrySelection& selection) {
    std::vector<unsigned> out;
    for (unsigned i : Indexes(selection)) {
        if (IsPresent(ReadEntry(table, p, i))) {
            out.push_back(i);
        }
    }
    return out;
}

// Also builds results that are no refusal: with BulkProblem::None it serves Done and the blank
// result that ChangeEntries starts from.
BulkResult Refused(BulkProblem problem, unsigned p, std::vector<unsigned> entries = {}) {
    BulkResult result;
    result.problem = problem;
    result.program = p;
    result.entries = std::move(entries);
    return result;
}

BulkResult Done(unsigned p, std::vector<unsigned> entries) {
    return Refused(BulkProblem::None, p, std::move(entries));
}

EditorEntry Unpacked(const ProgramTable& table, unsigned p, unsigned i) {
    EditorEntry entry{};
    UnpackEntry(ReadEntry(table, p, i), entry);
    return entry;
}

// Stores an edited entry the way the page stores one.
void StorePacked(ProgramTable& table, unsigned p, unsigned i, const EditorEntry& entry) {
    DeviceEntry record{};
    PackEntry(entry, record);
    StoreEntry(table, p, i, record);
}

// A Keep leaves the flag byte as it is. N comes from the list of changes, so `flags` must point to
// at least that many bytes.
template <std::size_t N>
void ApplyFlags(const std::array<FlagChange, N>& changes, std::uint8_t* flags) {
    for (std::size_t k = 0; k < N; ++k) {
        if (changes[k] == FlagChange::Set) {
            flags[k] = 1;
        } else if (changes[k] == FlagChange::Clear) {
            flags[k] = 0;
        }
    }
}

template <std::size_t N>
bool AllKept(const std::array<FlagChange, N>& changes) {
    return std::all_of(changes.begin(), changes.end(),
                       [](FlagChange c) { return c == FlagChange::Keep; });
}

// The entry as `change` leaves it, or the problem that stops it.
BulkProblem Changed(const EntryChange& change, EditorEntry& e) {
    // Works on `e` in place and may return a problem with `e` half changed, so the caller must not
    // store it then. The type comes first because the later checks go by the new type. Naming the
    // type an entry already has resets nothing; a real change drops the old command and tracks,
    // which belonged to the old type.
    if (change.type && *change.type != e.type) {
        e.type = *change.type;
        e.command = CMD_SINGLE;
        std::fill(std::begin(e.tracks), std::end(e.tracks), 0);
        if (e.type != TYPE_OFF) {
            e.tracks[0] = 1;
        }
    }
    const bool mp3 = e.type != TYPE_FM && e.type != TYPE_OFF;
    if (change.command) {
        if (!mp3) {
            return BulkProblem::CommandNotMp3;
        }
        e.command = *change.command;
    }
    if (!change.tracks.empty()) {
        if (!mp3) {
            return BulkProblem::TracksNotMp3;
        }
        // Tested after the command was applied, so one change can switch an entry to group play
        // and give it several tracks.
        if (change.tracks.size() > 1 && e.command != CMD_GROUP) {
            return BulkProblem::TracksNotGroup;
        }
        // Cleared first so that a shorter list leaves no old tracks behind: 4,5,6 replaced by 9
        // gives 9,0,0,0,0.
        std::fill(std::begin(e.tracks), std::end(e.tracks), 0);
        std::copy_n(change.tracks.begin(), std::min<std::size_t>(change.tracks.size(), 5),
                    std::begin(e.tracks));
    }
    // Only group play keeps tracks 2 to 5, as the page's add stores an entry.
    if (e.command != CMD_GROUP) {
        std::fill(std::begin(e.tracks) + 1, std::end(e.tracks), 0);
    }
    if (change.channel) {
        if (e.type != TYPE_FM) {
            return BulkProblem::ChannelNotFm;
        }
        if (*change.channel > FM_CHANNEL_MAX) {
            return BulkProblem::ChannelTooHigh;
        }
        // An FM entry keeps its channel in the first track slot, which is why tracks are refused
        // for this type above.
        e.tracks[0] = *change.channel;
    }
    ApplyFlags(change.weekdays, e.weekdays);
    ApplyFlags(change.power, e.power);
    ApplyFlags(change.zones, e.zones);
    return BulkProblem::None;
}

int SecondOfDay(const EditorEntry& e) {
    return e.hour * 3600 + e.minute * 60 + e.second;
}

// Unpacks the whole record just to get a sort key for PlaceEntries.
int RecordSecond(const DeviceEntry& r) {
    EditorEntry e{};
    UnpackEntry(r, e);
    return SecondOfDay(e);
}

// --- reading the command line's lists ----------------------------------------------------------

std::optional<unsigned> Number(std::string_view text) {
    unsigned value = 0;
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Only digits reach this point, so what can still fail is a value too large for unsigned,
    // which is refused rather than wrapped.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Cells split at tabs, as a spreadsheet puts rows on the clipboard, quoted again as CSV cells. A
// cell the spreadsheet quoted (it held a tab or a line break) is passed on as it stands.
std::string TabsToCsv(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // The bound includes the end of the text, so a tab in last place still yields its empty last
    // cell.
    while (start <= text.size()) {
        std::size_t end = text.find('\t', start);
        const bool last = end == std::string_view::npos;
        // A line ends the cell too; the line break itself is copied below.
        const std::size_t lineEnd = text.find_first_of("\r\n", start);
        // A line break before the next tab ends the cell. With a CR LF pair the CR ends the cell,
        // and the LF then ends an empty one that adds nothing, so both are copied unchanged.
        if (lineEnd != std::string_view::npos && (last || lineEnd < end)) {
            end = lineEnd;
        }
        const std::string_view cell = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The length test keeps a cell that is a single quote mark from passing as a quoted one.
        const bool quoted = cell.size() >= 2 && cell.front() == '"' && cell.back() == '"';
        // Commas and quotes would be read as CSV syntax, so such a cell is wrapped and its quotes
        // are doubled: b,c becomes "b,c".
        if (!quoted && cell.find_first_of(",\"") != std::string_view::npos) {
            out += '"';
            for (char c : cell) {
                out += c;
                if (c == '"') {
                    out += '"';
                }
            }
            out += '"';
        } else {
            out += cell;
        }
        if (end == std::string_view::npos) {
            break;
        }
        if (text[end] == '\t') {
            out += ',';
        } else {
            out += text[end];
        }
        start = end + 1;
    }
    return out;
}

// Whether the first line names our columns (in Chinese or English) rather than holding an entry.
bool StartsWithHeader(std::string_view text) {
    std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    // A UTF-8 byte order mark may precede the text; it is skipped for this test only and stays in
    // the caller's string.
    if (first.substr(0, 3) == "\xEF\xBB\xBF") {
        first.remove_prefix(3);
    }
    std::string lower(first);
    // Lowers ASCII letters only, so the bytes of Chinese headings pass through unchanged. The
    // English heading is matched against lowered text and must therefore be lower case itself.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // The time column alone decides: a first line without its heading is taken for an entry.
    return lower.find(CSV_HEADINGS[CSV_TIME]) != std::string::npos ||
           lower.find(CSV_HEADINGS_ENGLISH[CSV_TIME]) != std::string::npos;
}

// Ends in one line break, so putting it before a text moves each line down by exactly one;
// RecordsFromText counts on that.
std::string ExportHeader() {
    std::string header;
    for (int c = 0; c < CSV_COLUMN_COUNT; ++c) {
        header += (c == 0 ? "" : ",");
        header += CSV_HEADINGS[static_cast<std::size_t>(c)];
    }
    return header + "\r\n";
}

}  // namespace

// An empty track list means that no tracks were given, so a change cannot ask for an entry's
// tracks to be emptied.
bool EntryChange::ChangesNothing() const {
    return AllKept(weekdays) && AllKept(power) && AllKept(zones) && !type && !command &&
           tracks.empty() && !channel;
}

// Gives 0 for a program out of range as well as for a full one.
unsigned FreeNumbers(const ProgramTable& table, unsigned p) {
    if (p >= PROGRAM_COUNT) {
        return 0;
    }
    unsigned free = 0;
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        free += IsPresent(ReadEntry(table, p, i)) ? 0 : 1;
    }
    return free;
}

BulkResult ChangeEntries(ProgramTable& table, unsigned p, const EntrySelection& selection,
                         const EntryChange& change) {
    if (p >= PROGRAM_COUNT) {
        return Refused(BulkProblem::BadProgram, p);
    }
    if (change.ChangesNothing()) {
        return Refused(BulkProblem::NothingToDo, p);
    }
    const std::vector<unsigned> entries = InUse(table, p, selection);
    if (entries.empty()) {
        return Refused(BulkProblem::NoEntry, p);
    }
    // Every entry is checked before any is stored; the first kind of problem met is reported with
    // every entry it stops.
    std::vector<EditorEntry> changed;
    BulkResult refusal = Refused(BulkProblem::None, p);
    for (unsigned i : entries) {
        EditorEntry e = Unpacked(table, p, i);
        const BulkProblem problem = Changed(change, e);
        if (problem != BulkProblem::None && refusal.Ok()) {
            refusal.problem = problem;
        }
        // Suppose a change sets a command and a channel, and entries 3 and 8 are MP3 while 5 is
        // FM. Entry 3 fails with ChannelNotFm, which becomes the reported problem; 8 joins it, and
        // 5, stopped by CommandNotMp3, is not listed.
        if (problem != BulkProblem::None && problem == refusal.problem) {
            refusal.entries.push_back(i);
        }
        // Refused entries are kept as well, so that changed[k] stays the edited form of entries[k]
        // for the loop below.
        changed.push_back(e);
    }
    if (!refusal.Ok()) {
        return refusal;
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        StorePacked(table, p, entries[k], changed[k]);
    }
    return Done(p, entries);
}

BulkResult ShiftEntries(ProgramTable& table, unsigned p, const EntrySelection& selection,
                        int seconds) {
    if (p >= PROGRAM_COUNT) {
        return Refused(BulkProblem::BadProgram, p);
    }
    if (seconds == 0) {
        return Refused(BulkProblem::NothingToDo, p);
    }
    const std::vector<unsigned> entries = InUse(table, p, selection);
    if (entries.empty()) {
        return Refused(BulkProblem::NoEntry, p);
    }
    std::vector<unsigned> outside;
    for (unsigned i : entries) {
        // Summed as long long because `seconds` may be any int, and a large one could overflow the
        // sum.
        const long long moved =
            static_cast<long long>(SecondOfDay(Unpacked(table, p, i))) + seconds;
        // Times do not wrap into the next day: 23:59:30 is second 86370, and 45 more gives 86415,
        // which is outside. One such entry stops the shift for the whole selection.
        if (moved < 0 || moved >= SECONDS_PER_DAY) {
            outside.push_back(i);
        }
    }
    if (!outside.empty()) {
        return Refused(BulkProblem::PastMidnight, p, outside);
    }
    for (unsigned i : entries) {
        EditorEntry e = Unpacked(table, p, i);
        // The first pass has shown the sum to lie in 0 to 86399, so int and the byte casts hold
        // it. 08:00:10 shifted by -20 is 28790, which splits into 7, 59 and 50.
        const int moved = SecondOfDay(e) + seconds;
        e.hour = static_cast<std::uint8_t>(moved / 3600);
        e.minute = static_cast<std::uint8_t>(moved / 60 % 60);
        e.second = static_cast<std::uint8_t>(moved % 60);
        StorePacked(table, p, i, e);
    }
    return Done(p, entries);
}

BulkResult DeleteEntries(ProgramTable& table, unsigned p, const EntrySelection& selection) {
    if (p >= PROGRAM_COUNT) {
        return Refused(BulkProblem::BadProgram, p);
    }
    const std::vector<unsigned> entries = InUse(table, p, selection);
    if (entries.empty()) {
        return Refused(BulkProblem::NoEntry, p);
    }
    // The remaining entries keep their numbers; nothing moves up to fill the gap.
    for (unsigned i : entries) {
        StoreEntry(table, p, i, DeviceEntry{});
    }
    return Done(p, entries);
}

BulkResult CopyToProgram(ProgramTable& table, unsigned from, const EntrySelection& selection,
                         unsigned to) {
    if (from >= PROGRAM_COUNT || to >= PROGRAM_COUNT) {
        return Refused(BulkProblem::BadProgram, from >= PROGRAM_COUNT ? from : to);
    }
    // The records are copied out before anything is stored, so `from` and `to` may be the same
    // program, which then gets duplicates. A selection with nothing in use comes back as NoEntry
    // for `to`, since PlaceEntries makes that check.
    return PlaceEntries(table, to, SelectedRecords(table, from, selection));
}

BulkResult CopyToDays(ProgramTable& table, unsigned p, const EntrySelection& selection,
                      const std::array<bool, 7>& days) {
    if (p >= PROGRAM_COUNT) {
        return Refused(BulkProblem::BadProgram, p);
    }
    if (std::none_of(days.begin(), days.end(), [](bool d) { return d; })) {
        return Refused(BulkProblem::NothingToDo, p);
    }
    // Bit d stands for days[d]: days 0 and 2 give 1 + 4 = 5.
    unsigned mask = 0;
    for (std::size_t d = 0; d < days.size(); ++d) {
        mask |= days[d] ? 1u << d : 0u;
    }
    std::vector<DeviceEntry> records = SelectedRecords(table, p, selection);
    // Each selected entry yields one copy carrying all the chosen days, not one copy per day. The
    // mask goes into the copies only; the originals stay as they are.
    for (DeviceEntry& record : records) {
        SetRecordWeekdays(record, mask);
    }
    return PlaceEntries(table, p, std::move(records));
}

// Takes the records by value because it filters and sorts them. Empty records are dropped before
// counting, so they neither need a free number nor show up in `needed`.
BulkResult PlaceEntries(ProgramTable& table, unsigned p, std::vector<DeviceEntry> records) {
    if (p >= PROGRAM_COUNT) {
        return Refused(BulkProblem::BadProgram, p);
    }
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const DeviceEntry& r) { return !IsPresent(r); }),
                  records.end());
    if (records.empty()) {
        return Refused(BulkProblem::NoEntry, p);
    }
    std::vector<unsigned> free;
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        if (!IsPresent(ReadEntry(table, p, i))) {
            free.push_back(i);
        }
    }
    // Either all records fit or none is stored; the two counts let the caller say how many numbers
    // are missing.
    if (free.size() < records.size()) {
        BulkResult refusal = Refused(BulkProblem::TooFewFree, p);
        refusal.freeCount = static_cast<unsigned>(free.size());
        refusal.needed = static_cast<unsigned>(records.size());
        return refusal;
    }
    // Free numbers are listed in increasing order, so earlier times get lower ones: with 2, 7 and
    // 9 free, records at 12:00 and 08:00 go to 7 and 2. The stable sort keeps records of equal
    // time in the order given. Entries already in the program are not reordered.
    std::stable_sort(records.begin(), records.end(),
                     [](const DeviceEntry& a, const DeviceEntry& b) {
                         return RecordSecond(a) < RecordSecond(b);
                     });
    std::vector<unsigned> placed;
    for (std::size_t k = 0; k < records.size(); ++k) {
        StoreEntry(table, p, free[k], records[k]);
        placed.push_back(free[k]);
    }
    return Done(p, placed);
}

// A program out of range gives an empty list, the same as a selection with nothing in use.
std::vector<DeviceEntry> SelectedRecords(const ProgramTable& table, unsigned p,
                                         const EntrySelection& selection) {
    std::vector<DeviceEntry> records;
    if (p >= PROGRAM_COUNT) {
        return records;
    }
    for (unsigned i : InUse(table, p, selection)) {
        records.push_back(ReadEntry(table, p, i));
    }
    return records;
}

std::string SelectionCsv(const ProgramTable& table, unsigned p, const EntrySelection& selection) {
    // The selected entries go into a scratch table at their own program and number, so ExportCsv
    // can write them like a full table.
    ProgramTable only;
    InitProgramTable(only);
    if (p < PROGRAM_COUNT) {
        for (unsigned i : InUse(table, p, selection)) {
            StoreEntry(only, p, i, ReadEntry(table, p, i));
        }
    }
    return ExportCsv(only);
}

// The records follow each other with no count or separator; RecordsFromBytes finds their number
// from the length alone.
std::string RecordsBytes(const std::vector<DeviceEntry>& records) {
    std::string bytes;
    for (const DeviceEntry& record : records) {
        bytes.append(reinterpret_cast<const char*>(record.bytes), ENTRY_SIZE);
    }
    return bytes;
}

std::optional<std::vector<DeviceEntry>> RecordsFromBytes(std::string_view bytes) {
    // A length that is no multiple of the record size means cut or foreign data, and nothing of it
    // is used.
    if (bytes.empty() || bytes.size() % ENTRY_SIZE != 0) {
        return std::nullopt;
    }
    std::vector<DeviceEntry> records(bytes.size() / ENTRY_SIZE);
    for (std::size_t k = 0; k < records.size(); ++k) {
        std::memcpy(records[k].bytes, bytes.data() + k * ENTRY_SIZE, ENTRY_SIZE);
        // PlaceEntries would drop an empty record quietly; here it condemns the whole block, since
        // RecordsBytes is meant for entries in use.
        if (!IsPresent(records[k])) {
            return std::nullopt;
        }
    }
    return records;
}

std::optional<CsvError> RecordsFromText(std::string_view text, std::vector<DeviceEntry>& records) {
    // A single tab anywhere makes the whole text count as tab-separated.
    std::string csv =
        text.find('\t') != std::string_view::npos ? TabsToCsv(text) : std::string(text);
    const bool headed = StartsWithHeader(csv);
    if (!headed) {
        csv.insert(0, ExportHeader());
    }
    // The import goes into a scratch table, so a faulty text cannot touch the caller's entries.
    ProgramTable read;
    InitProgramTable(read);
    if (std::optional<CsvError> error = ImportCsv(csv, read)) {
        // Lines are counted in the text as it was given.
        if (!headed) {
            error->line = error->line > 1 ? error->line - 1 : 1;
            error->firstLine = error->firstLine > 1 ? error->firstLine - 1 : error->firstLine;
        }
        return error;
    }
    // Cleared only now, so after an error the caller's list still holds what it had. The records
    // come out by program and number, but no longer say which program they were in.
    records.clear();
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            const DeviceEntry record = ReadEntry(read, p, i);
            if (IsPresent(record)) {
                records.push_back(record);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<unsigned>> ParseNumberList(std::string_view text, unsigned low,
                                                     unsigned high, std::string& error) {
    std::vector<unsigned> numbers;
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    if (text.empty()) {
        error = "an empty list: give numbers from " + range;
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const std::size_t dash = item.find('-');
        // Without a dash the whole item is the number, and it serves as a range of one. In "-5"
        // the part before the dash is empty, and in "3-7-9" the part after it is not all digits,
        // so both are refused, as is the empty item after a trailing comma.
        const std::optional<unsigned> first = Number(item.substr(0, dash));
        const std::optional<unsigned> last =
            dash == std::string_view::npos ? first : Number(item.substr(dash + 1));
        if (!first || !last) {
            error = Quoted(item) + " is not a number or a range like 3-7";
            return std::nullopt;
        }
        // Checked before the range is written out, so `high` limits how many numbers one item can
        // add to the list.
        if (*first < low || *first > high || *last < low || *last > high) {
            error = Quoted(item) + " lies outside " + range;
            return std::nullopt;
        }
        if (*last < *first) {
            error = Quoted(item) + " runs backwards";
            return std::nullopt;
        }
        for (unsigned n = *first; n <= *last; ++n) {
            numbers.push_back(n);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Overlapping items are merged: "5,3-6" collects 5,3,4,5,6 and returns 3,4,5,6.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Unlike ParseNumberList, this keeps the order and the duplicates as typed. An empty text is
// refused, because its one item is no number.
std::optional<std::vector<std::uint16_t>> ParseTrackList(std::string_view text) {
    std::vector<std::uint16_t> tracks;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::optional<unsigned> number = Number(text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // The count is tested before the number is added, so a sixth track refuses the list
        // instead of being cut off. The limit of 65535 is what makes the cast to 16 bits exact.
        if (!number || *number > 65535 || tracks.size() == 5) {
            return std::nullopt;
        }
        tracks.push_back(static_cast<std::uint16_t>(*number));
        if (comma == std::string_view::npos) {
            return tracks;
        }
        start = comma + 1;
    }
}

std::optional<int> ParseShift(std::string_view text) {
    int sign = 1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    // Exactly two colons are required, so "1:30" is refused rather than guessed to be hours or
    // minutes.
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<unsigned> h = Number(text.substr(0, first));
    const std::optional<unsigned> m = Number(text.substr(first + 1, second - first - 1));
    const std::optional<unsigned> s = Number(text.substr(second + 1));
    // Minutes and seconds need two digits each, while the hour may have one. The limits keep the
    // result within 86399 seconds either way.
    if (!h || !m || !s || text.substr(first + 1, second - first - 1).size() != 2 ||
        text.substr(second + 1).size() != 2 || *h > 23 || *m > 59 || *s > 59) {
        return std::nullopt;
    }
    // "-0:01:30" gives -90. A shift of zero parses as 0 here, and it is ShiftEntries that refuses
    // it as NothingToDo.
    return sign * static_cast<int>(*h * 3600 + *m * 60 + *s);
}

}  // namespace tarvex
