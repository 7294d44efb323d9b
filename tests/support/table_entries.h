// Tables as the tests make them: a fresh one, and entries stored into it as the program page
// stores them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "schedule/program_table.h"

// A table as a new schedule starts: every entry out of use.
inline tarvex::ProgramTable Fresh() {
    tarvex::ProgramTable table;
    tarvex::InitProgramTable(table);
    return table;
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
