// Tables as the tests make them and compare them: a fresh one, entries stored into it as the
// program page stores them, and its bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "schedule/program_table.h"

// A table as a new schedule starts: every entry out of use.
inline tarvex::ProgramTable Fresh() {
    tarvex::ProgramTable table;
    tarvex::InitProgramTable(table);
    return table;
}

// The table's bytes as they stand, all 9504 of them.
inline std::string Bytes(const tarvex::ProgramTable& table) {
    return {reinterpret_cast<const char*>(table.bytes), tarvex::TABLE_SIZE};
}

// Whether two tables hold the same bytes.
inline bool Same(const tarvex::ProgramTable& a, const tarvex::ProgramTable& b) {
    return std::memcmp(a.bytes, b.bytes, tarvex::TABLE_SIZE) == 0;
}

// `entry` packed and stored as entry i of program p; StoreEntry's answer.
inline int Store(tarvex::ProgramTable& table, unsigned p, unsigned i,
                 const tarvex::EditorEntry& entry) {
    tarvex::DeviceEntry record{};
    tarvex::PackEntry(entry, record);
    return tarvex::StoreEntry(table, p, i, record);
}

// An MP3 entry in use at `hour` on `days` (Sunday 0 .. Saturday 6), playing `track` into zone 1.
inline tarvex::EditorEntry Mp3Entry(std::uint8_t hour, std::initializer_list<int> days,
                                    std::uint16_t track = 1) {
    tarvex::EditorEntry e{};
    e.inUse = 1;
    e.hour = hour;
    for (const int d : days) {
        e.weekdays[d] = 1;
    }
    e.type = tarvex::TYPE_MP3;
    e.tracks[0] = track;
    e.zones[0] = 1;
    return e;
}
