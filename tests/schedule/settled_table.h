// What the window makes of a file's table once every program has been shown: each entry
// unpacked and packed again. The reference that an import and export are held to.
#pragma once

#include "schedule/program_table.h"

inline tarvex::ProgramTable Settled(const tarvex::ProgramTable& read) {
    using namespace tarvex;
    ProgramTable table = read;
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        EditorEntries entries;
        LoadProgram(read, p, entries);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            DeviceEntry record{};
            if (entries[i].inUse != 0) {
                PackEntry(entries[i], record);
            }
            StoreEntry(table, p, i, record);
        }
    }
    return table;
}
