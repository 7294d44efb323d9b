// The heaviest schedule the benchmarks work on: every entry in use and every list column filled.
// Plain C++, so the Qt-free decoder benchmark and the window benchmarks share it.
#pragma once

#include <cstdint>

#include "schedule/program_table.h"

namespace bench {

// The 99 entries of program p, all in use, with every column filled.
inline tarvex::EditorEntries FullProgram(unsigned p = 0) {
    using namespace tarvex;
    EditorEntries entries{};
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        EditorEntry& e = entries[i];
        e.inUse = 1;
        e.hour = static_cast<std::uint8_t>((i + p) % 24);
        e.minute = static_cast<std::uint8_t>(i % 60);
        e.second = static_cast<std::uint8_t>((i * 7) % 60);
        for (unsigned d = 0; d < 7; ++d) {
            e.weekdays[d] = (i + d) % 2 == 0 ? 1 : 0;
        }
        e.type = static_cast<std::uint8_t>(i % 3 == 1 ? TYPE_FM : TYPE_MP3);
        e.command = static_cast<std::uint8_t>(i % 5);
        for (unsigned t = 0; t < 5; ++t) {
            e.tracks[t] = static_cast<std::uint16_t>(i % 40 + t + 1);
        }
        for (unsigned k = 0; k < 4; ++k) {
            e.power[k] = 1;
        }
        for (unsigned k = 0; k < 16; ++k) {
            e.zones[k] = 1;
        }
    }
    return entries;
}

// All four programs full, packed and stored into the table.
inline void FillFullTable(tarvex::ProgramTable& table) {
    using namespace tarvex;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        const EditorEntries entries = FullProgram(p);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            DeviceEntry record{};
            PackEntry(entries[i], record);
            StoreEntry(table, p, i, record);
        }
    }
}

}  // namespace bench
