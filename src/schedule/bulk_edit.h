// Edits of many entries of one program at once, shared by the window's list actions and
// `tarvex-cli edit`: change fields, shift the time, delete, copy into another program or onto
// other weekdays, and place entries from elsewhere (a paste). Each either does all it was asked
// or changes nothing and says why, naming the entries that stand in the way.
//
// Entries placed as new ones take the first free sequence numbers of their program, earliest
// time first, so that the list reads in time order as far as the free numbers allow.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"

namespace tarvex {

// Entry indexes 0..98 of one program; any order, repeats and indexes beyond 98 are passed over.
using EntrySelection = std::vector<unsigned>;

enum class BulkProblem {
    None,
    BadProgram,      // a program position outside 0..3
    NoEntry,         // no entry in use among the selected
    NothingToDo,     // a change that changes no field, a copy onto no weekday
    PastMidnight,    // the shift moves `entries` out of the day
    TooFewFree,      // the program has `freeCount` free numbers for `needed` entries
    ChannelTooHigh,  // a channel above FM_CHANNEL_MAX
    CommandNotMp3,   // only an MP3 entry has a command the operator chooses
    TracksNotMp3,    // only an MP3 entry plays tracks
    ChannelNotFm,    // only an FM entry has a channel
    TracksNotGroup,  // tracks 2 to 5 belong to group play
};

struct BulkResult {
    BulkProblem problem = BulkProblem::None;
    unsigned program = 0;           // where `entries` are
    std::vector<unsigned> entries;  // done: the entries changed or made; refused: those in the way
    unsigned freeCount = 0;         // TooFewFree
    unsigned needed = 0;            // TooFewFree
    bool Ok() const { return problem == BulkProblem::None; }
};

// One member of a set of flags (a weekday, a power output, a zone): left as it is, set or cleared.
enum class FlagChange : std::uint8_t { Keep, Set, Clear };

// What "修改所选…" and `edit --set` change in every selected entry; anything not given is kept.
struct EntryChange {
    std::array<FlagChange, 7> weekdays{};  // Sunday first
    std::array<FlagChange, 4> power{};
    std::array<FlagChange, 16> zones{};
    // A new type resets what the type change on the page resets: the command to "单曲播放" and
    // the tracks to track 1 = 1 (none for "关闭"), unless given here as well.
    std::optional<std::uint8_t> type;
    std::optional<std::uint8_t> command;
    std::vector<std::uint16_t> tracks;  // 1 to 5 numbers, track 1 first; empty keeps them
    std::optional<std::uint16_t> channel;
    bool ChangesNothing() const;
};

// The number of entries of program p not in use (0 for a position outside 0..3).
unsigned FreeNumbers(const ProgramTable& table, unsigned p);

BulkResult ChangeEntries(ProgramTable& table, unsigned p, const EntrySelection& selection,
                         const EntryChange& change);
// Moves every selected entry in use `seconds` later (earlier when negative).
BulkResult ShiftEntries(ProgramTable& table, unsigned p, const EntrySelection& selection,
                        int seconds);
// Empties every selected entry; entries not in use stay as they are.
BulkResult DeleteEntries(ProgramTable& table, unsigned p, const EntrySelection& selection);
// The selected entries in use as new entries of program `to` (which may be `from`).
BulkResult CopyToProgram(ProgramTable& table, unsigned from, const EntrySelection& selection,
                         unsigned to);
// Each selected entry in use once more in the same program as a new entry on `days` (Sunday
// first) instead of its own weekdays.
BulkResult CopyToDays(ProgramTable& table, unsigned p, const EntrySelection& selection,
                      const std::array<bool, 7>& days);
// `records` (present entries from anywhere, their bytes 0 and 1 ignored) as new entries of p.
BulkResult PlaceEntries(ProgramTable& table, unsigned p, std::vector<DeviceEntry> records);

// The selected entries in use, as they stand in the table, in sequence order.
std::vector<DeviceEntry> SelectedRecords(const ProgramTable& table, unsigned p,
                                         const EntrySelection& selection);

// The clipboard's forms of entries: the CSV export's form (its header, then one row per selected
// entry in use, with its own program and sequence number), and the 24-byte records one after the
// other.
std::string SelectionCsv(const ProgramTable& table, unsigned p, const EntrySelection& selection);
std::string RecordsBytes(const std::vector<DeviceEntry>& records);
// Back from those forms. The bytes: empty unless a whole, non-zero number of present records.
// The text: read by the CSV import with all its checks, so it is taken all or nothing; rows that
// a spreadsheet copied (cells between tabs) are read as the same rows, and rows without the
// header row are read under the export's header. The program and sequence columns only have to
// be valid: the entries come back in the rows' order of programs and numbers.
std::optional<std::vector<DeviceEntry>> RecordsFromBytes(std::string_view bytes);
std::optional<CsvError> RecordsFromText(std::string_view text, std::vector<DeviceEntry>& records);

// The command line's number lists: "3-7,12" with each number or range end within [low, high].
// Empty on failure, with `error` saying what is wrong.
std::optional<std::vector<unsigned>> ParseNumberList(std::string_view text, unsigned low,
                                                     unsigned high, std::string& error);
// Track numbers as "5" or "1,2,3,4,5": one to five numbers 0 to 65535, in the order given.
std::optional<std::vector<std::uint16_t>> ParseTrackList(std::string_view text);
// "+00:05:00", "-1:30:00", "00:00:30": hours, minutes and seconds (minutes and seconds below 60,
// hours below 24), with an optional sign. Empty on failure.
std::optional<int> ParseShift(std::string_view text);

// The outcome in the window's words ("第二套程序只有 2 个空序号，需要 5 个") and in the command
// line's ("program 2 has 2 free sequence numbers, 5 are needed"); empty for a success.
std::string BulkResultText(const BulkResult& result);
std::string BulkResultTextEnglish(const BulkResult& result);

}  // namespace tarvex
