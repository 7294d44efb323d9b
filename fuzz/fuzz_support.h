// What the harnesses share: a requirement that names its place when broken, and an input taken
// as a whole schedule table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "schedule/program_table.h"

// A broken requirement names its file and line, so that a crash input tells at once what it broke.
inline void Require(bool condition, int line = __builtin_LINE(),
                    const char* file = __builtin_FILE()) {
    if (!condition) {
        std::fprintf(stderr, "%s:%d: requirement broken\n", file, line);
        std::abort();
    }
}

// The input over the start of a fresh table, so that every mutation still yields a whole table;
// false for an input longer than a table.
inline bool TableFromInput(const std::uint8_t* data, std::size_t size,
                           tarvex::ProgramTable& table) {
    if (size > tarvex::TABLE_SIZE) {
        return false;
    }
    tarvex::InitProgramTable(table);
    if (size != 0) {
        std::memcpy(table.bytes, data, size);
    }
    return true;
}
