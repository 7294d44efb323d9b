/*
 * Converts schedule entries between the packed bytes of the program table and the unpacked form
 * the editor works on, and copies, clears and patches entries in the table. On the way out a
 * record passes ReadEntry, IsPresent and UnpackEntry, as LoadProgram does; on the way in it is
 * filled by PackEntry and placed by StoreEntry. StoreEntry stamps the sequence number and program
 * bit from the position, so a record can be put in any slot of any program. The presence byte
 * alone decides whether an entry is in use.
 */
#include "schedule/program_table.h"

#include <cstring>

namespace tarvex {
namespace {

// Low byte first whatever the host's own order: 300 is written as 0x2C, 0x01.
void PutLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetLe16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

bool IsSet(std::uint8_t flag) {
    return flag == 1;
}

// Weekday flag index (Sunday 0 .. Saturday 6) to its bit in byte 7.
std::uint8_t WeekdayBit(unsigned day) {
    // Sunday takes bit 7, Monday to Saturday bits 1 to 6, and bit 0 belongs to no day. Monday to
    // Friday pack to 0x3E, Sunday alone to 0x80.
    return day == 0 ? 0x80 : static_cast<std::uint8_t>(1u << day);
}

}  // namespace

void InitProgramTable(ProgramTable& table) {
    std::memset(table.bytes, 0, sizeof table.bytes);
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            std::uint8_t* entry = table.Entry(p, i);
            // Unused slots carry their position too: entry 0 of program index 2 gets sequence 1
            // and program bit 0x04.
            entry[entry_byte::SEQUENCE] = static_cast<std::uint8_t>(i + 1);
            entry[entry_byte::PROGRAM_BIT] = static_cast<std::uint8_t>(1u << p);
        }
    }
}

// Returns 1 when the record was stored and 0 when the position is outside the table, which is then
// left unchanged.
int StoreEntry(ProgramTable& table, unsigned p, unsigned i, const DeviceEntry& record) {
    if (p >= PROGRAM_COUNT || i >= ENTRIES_PER_PROGRAM) {
        return 0;
    }
    std::uint8_t* entry = table.Entry(p, i);
    std::memcpy(entry, record.bytes, ENTRY_SIZE);
    // Stamped after the copy, which would otherwise bring in the position bytes of wherever the
    // record came from.
    entry[entry_byte::SEQUENCE] = static_cast<std::uint8_t>(i + 1);
    entry[entry_byte::PROGRAM_BIT] = static_cast<std::uint8_t>(1u << p);
    return 1;
}

// Leaves the sequence and program bit for StoreEntry to fill. The channel byte is written only for
// "FM", so for other types it keeps what the record held before.
void PackEntry(const EditorEntry& entry, DeviceEntry& record) {
    std::uint8_t* b = record.bytes;
    b[entry_byte::PRESENCE] = PRESENCE_MARK;
    b[entry_byte::CONSTANT] = ENTRY_CONSTANT;
    b[entry_byte::SECOND] = entry.second;
    b[entry_byte::MINUTE] = entry.minute;
    b[entry_byte::HOUR] = entry.hour;

    std::uint8_t weekdays = 0;
    for (unsigned day = 0; day < WEEKDAY_COUNT; ++day) {
        if (IsSet(entry.weekdays[day])) {
            weekdays |= WeekdayBit(day);
        }
    }
    b[entry_byte::WEEKDAYS] = weekdays;
    b[entry_byte::TYPE] = entry.type;
    b[entry_byte::COMMAND] = entry.command;

    if (entry.type == TYPE_FM) {
        b[entry_byte::FM_CHANNEL] = static_cast<std::uint8_t>(entry.tracks[0] & 0xFF);
        // An FM record carries no tracks, so whatever the editor entry still holds in tracks 2 to
        // 5 is dropped here.
        std::memset(b + entry_byte::TRACKS, 0, 2 * TRACK_COUNT);
    } else {
        for (unsigned t = 0; t < TRACK_COUNT; ++t) {
            PutLe16(b + entry_byte::TRACKS + 2 * t, entry.tracks[t]);
        }
    }

    std::uint16_t zones = 0;
    for (unsigned k = 0; k < ZONES; ++k) {
        if (IsSet(entry.zones[k])) {
            zones |= static_cast<std::uint16_t>(1u << k);
        }
    }
    PutLe16(b + entry_byte::ZONES, zones);

    std::uint8_t power = 0;
    for (unsigned k = 0; k < POWER_OUTPUTS; ++k) {
        if (IsSet(entry.power[k])) {
            power |= static_cast<std::uint8_t>(1u << k);
        }
    }
    b[entry_byte::POWER] = power;
}

// Only sets flags and never clears one, and for "FM" fills track 1 alone, so `entry` must come in
// freshly zeroed. Presence is not checked; ask IsPresent first.
void UnpackEntry(const DeviceEntry& record, EditorEntry& entry) {
    const std::uint8_t* b = record.bytes;
    entry.inUse = 1;
    entry.hour = b[entry_byte::HOUR];
    entry.minute = b[entry_byte::MINUTE];
    entry.second = b[entry_byte::SECOND];
    for (unsigned day = 0; day < WEEKDAY_COUNT; ++day) {
        if (b[entry_byte::WEEKDAYS] & WeekdayBit(day)) {
            entry.weekdays[day] = 1;
        }
    }
    entry.type = b[entry_byte::TYPE];
    entry.command = b[entry_byte::COMMAND];
    if (b[entry_byte::TYPE] == TYPE_FM) {
        entry.tracks[0] = b[entry_byte::FM_CHANNEL];
    } else {
        for (unsigned t = 0; t < TRACK_COUNT; ++t) {
            entry.tracks[t] = GetLe16(b + entry_byte::TRACKS + 2 * t);
        }
    }
    const std::uint16_t zones = GetLe16(b + entry_byte::ZONES);
    for (unsigned k = 0; k < ZONES; ++k) {
        if (zones & (1u << k)) {
            entry.zones[k] = 1;
        }
    }
    for (unsigned k = 0; k < POWER_OUTPUTS; ++k) {
        if (b[entry_byte::POWER] & (1u << k)) {
            entry.power[k] = 1;
        }
    }
}

void StoreWeekdays(ProgramTable& table, unsigned p, unsigned i,
                   const std::uint8_t (&weekdays)[WEEKDAY_COUNT]) {
    if (p >= PROGRAM_COUNT || i >= ENTRIES_PER_PROGRAM) {
        return;
    }
    std::uint8_t& byte = table.Entry(p, i)[entry_byte::WEEKDAYS];
    for (unsigned day = 0; day < WEEKDAY_COUNT; ++day) {
        // Changes the seven day bits in place and keeps bit 0 as it was, unlike SetRecordWeekdays,
        // which rewrites the whole byte.
        byte = static_cast<std::uint8_t>(IsSet(weekdays[day]) ? byte | WeekdayBit(day)
                                                              : byte & ~WeekdayBit(day));
    }
}

void TakeOutOfUse(ProgramTable& table, unsigned p, unsigned i) {
    if (p >= PROGRAM_COUNT || i >= ENTRIES_PER_PROGRAM) {
        return;
    }
    // The other bytes stay in the table, including the time, tracks and position.
    table.Entry(p, i)[entry_byte::PRESENCE] = 0;
}

void SetRecordWeekdays(DeviceEntry& record, unsigned days) {
    std::uint8_t bits = 0;
    for (unsigned day = 0; day < WEEKDAY_COUNT; ++day) {
        // `days` has Sunday in bit 0, the packed byte has it in bit 7: 0x41, Sunday and Saturday,
        // becomes 0xC0.
        bits |= (days >> day & 1u) != 0 ? WeekdayBit(day) : 0;
    }
    record.bytes[entry_byte::WEEKDAYS] = bits;
}

bool IsPresent(const DeviceEntry& record) {
    return record.bytes[entry_byte::PRESENCE] == PRESENCE_MARK;
}

// Does no range check, unlike the functions that write; the callers here check the program first
// and keep i below ENTRIES_PER_PROGRAM.
DeviceEntry ReadEntry(const ProgramTable& table, unsigned p, unsigned i) {
    DeviceEntry record;
    std::memcpy(record.bytes, table.Entry(p, i), ENTRY_SIZE);
    return record;
}

void LoadProgram(const ProgramTable& table, unsigned p, EditorEntries& entries) {
    if (p >= PROGRAM_COUNT) {
        return;
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        // Reset before the presence test, so that an absent entry ends up empty and UnpackEntry
        // does not add to the flags of the program loaded before.
        entries[i] = EditorEntry{};
        const DeviceEntry record = ReadEntry(table, p, i);
        if (IsPresent(record)) {
            UnpackEntry(record, entries[i]);
        }
    }
}

void CopyProgram(ProgramTable& table, int from, int to) {
    // The positions are signed, so -1 must be refused before the casts below turn it into a huge
    // index.
    if (from < 0 || from > 3 || to < 0 || to > 3) {
        return;
    }
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        // Entries not in use are copied as well, so nothing of the target program remains.
        // ReadEntry hands over a copy, which keeps `from` equal to `to` harmless.
        StoreEntry(table, static_cast<unsigned>(to), i,
                   ReadEntry(table, static_cast<unsigned>(from), i));
    }
}

void ClearProgram(ProgramTable& table, unsigned p) {
    if (p >= PROGRAM_COUNT) {
        return;
    }
    const DeviceEntry empty{};
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        // Stored through StoreEntry rather than wiped in place, so each slot keeps its sequence
        // number and program bit.
        StoreEntry(table, p, i, empty);
    }
}

}  // namespace tarvex
