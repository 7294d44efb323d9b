// The schedule: packed and unpacked entries and the four-program table they live in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvex {

constexpr unsigned PROGRAM_COUNT = 4;
constexpr unsigned ENTRIES_PER_PROGRAM = 99;
constexpr std::size_t ENTRY_SIZE = 24;
constexpr std::size_t PROGRAM_SIZE = ENTRIES_PER_PROGRAM * ENTRY_SIZE;  // 2376
constexpr std::size_t TABLE_SIZE = PROGRAM_COUNT * PROGRAM_SIZE;        // 9504

// Byte offsets inside a packed entry.
namespace entry_byte {
constexpr std::size_t SEQUENCE = 0;
constexpr std::size_t PROGRAM_BIT = 1;
constexpr std::size_t TYPE = 2;
constexpr std::size_t CONSTANT = 3;
constexpr std::size_t SECOND = 4;
constexpr std::size_t MINUTE = 5;
constexpr std::size_t HOUR = 6;
constexpr std::size_t WEEKDAYS = 7;
constexpr std::size_t TRACKS = 8;  // five little-endian 16-bit numbers, bytes 8..17
constexpr std::size_t COMMAND = 18;
constexpr std::size_t FM_CHANNEL = 19;
constexpr std::size_t ZONES = 20;  // little-endian 16-bit, bytes 20..21
constexpr std::size_t POWER = 22;
constexpr std::size_t PRESENCE = 23;
}  // namespace entry_byte

constexpr std::uint8_t ENTRY_CONSTANT = 0x1F;
constexpr std::uint8_t PRESENCE_MARK = 0xAA;

// The counts and limits of an entry's fields.
constexpr int WEEKDAY_COUNT = 7;
constexpr int TRACK_COUNT = 5;
constexpr int POWER_OUTPUTS = 4;  // the unit's power outputs, and the power count the page shows
constexpr int ZONES = 16;         // the unit's zones, and the zone count the page shows
// The highest FM channel the page takes in track 1; a file may hold any byte there.
constexpr std::uint16_t FM_CHANNEL_MAX = 48;

enum EntryType : std::uint8_t { TYPE_MP3 = 0, TYPE_FM = 1, TYPE_OFF = 2 };
enum PlayCommand : std::uint8_t {
    CMD_SINGLE = 0,
    CMD_SEQUENCE = 1,
    CMD_REPEAT_ONE = 2,
    CMD_REPEAT_ALL = 3,
    CMD_GROUP = 4,
};

// The packed form: what the table, the schedule file and the unit hold.
struct DeviceEntry {
    std::uint8_t bytes[ENTRY_SIZE];
};
static_assert(sizeof(DeviceEntry) == 24, "a packed entry is 24 bytes");

// The unpacked form the program page edits. A flag counts as set only when it holds exactly 1.
struct EditorEntry {
    std::int32_t inUse;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t weekdays[WEEKDAY_COUNT];  // Sunday first, then Monday to Saturday
    std::uint8_t type;
    std::uint8_t command;
    std::uint16_t tracks[TRACK_COUNT];  // in an FM entry track 1 is the channel
    std::uint8_t power[POWER_OUTPUTS];
    std::uint8_t zones[ZONES];
};

// 4 programs x 99 entries, program 0 first; entry i of program p at byte (p * 99 + i) * 24.
struct ProgramTable {
    std::uint8_t bytes[TABLE_SIZE];

    std::uint8_t* Entry(unsigned p, unsigned i) {
        return bytes + (p * ENTRIES_PER_PROGRAM + i) * ENTRY_SIZE;
    }
    const std::uint8_t* Entry(unsigned p, unsigned i) const {
        return bytes + (p * ENTRIES_PER_PROGRAM + i) * ENTRY_SIZE;
    }
};
static_assert(sizeof(ProgramTable) == 9504, "the table is 9504 bytes");

using EditorEntries = std::array<EditorEntry, ENTRIES_PER_PROGRAM>;

// Fills the table with 396 empty entries, each carrying its sequence number and program bit.
void InitProgramTable(ProgramTable& table);

// Stores a record as entry i of program p, rewriting bytes 0 and 1. Returns 1, or 0 (and writes
// nothing) when p > 3 or i > 98; a position of -1 arrives here as a huge unsigned and is refused.
int StoreEntry(ProgramTable& table, unsigned p, unsigned i, const DeviceEntry& record);

// Writes bytes 2..23 of a record the caller zeroed. The in-use flag is not read.
void PackEntry(const EditorEntry& entry, DeviceEntry& record);

// Reads a present record into an entry the caller cleared; sets the in-use flag.
void UnpackEntry(const DeviceEntry& record, EditorEntry& entry);

// Rewrites the weekdays of a packed record to `days` (bit d for day d, Sunday 0 to Saturday 6, as
// the editor's weekday flags stand), leaving every other byte as it is. Called by the bulk edits
// that copy entries onto other days.
void SetRecordWeekdays(DeviceEntry& record, unsigned days);

// True when byte 23 holds the presence mark.
bool IsPresent(const DeviceEntry& record);

// Rewrites only the weekday byte of entry i of program p from `weekdays` (Sunday first, a day set
// when its flag is 1); every other byte stays as it is. Does nothing when p > 3 or i > 98.
void StoreWeekdays(ProgramTable& table, unsigned p, unsigned i,
                   const std::uint8_t (&weekdays)[WEEKDAY_COUNT]);

// Takes entry i of program p out of use: only its presence mark is cleared, so its other bytes
// stay as they are. Does nothing when p > 3 or i > 98.
void TakeOutOfUse(ProgramTable& table, unsigned p, unsigned i);

// Clears all 99 entries, then unpacks every present entry of program p. Does nothing when p > 3.
void LoadProgram(const ProgramTable& table, unsigned p, EditorEntries& entries);

// Stores every entry of program `from` as the same entry of program `to`. Does nothing when either
// position lies outside 0..3.
void CopyProgram(ProgramTable& table, int from, int to);

// Stores an empty entry at every index of program p. Does nothing when p > 3.
void ClearProgram(ProgramTable& table, unsigned p);

// Reads entry i of program p out of the table (no range check; callers pass valid positions).
DeviceEntry ReadEntry(const ProgramTable& table, unsigned p, unsigned i);

}  // namespace tarvex
