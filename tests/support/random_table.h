// A schedule table of seeded random bytes: any 9504 bytes make a table, distinct bytes everywhere
// show a block out of place, and the same seed gives the same table in every run.
#pragma once

#include <cstdint>
#include <random>

#include "schedule/program_table.h"

namespace unittest {

inline void FillRandom(tarvex::ProgramTable& table, unsigned seed) {
    std::mt19937 random(seed);
    for (std::uint8_t& b : table.bytes) {
        b = static_cast<std::uint8_t>(random());
    }
}

inline tarvex::ProgramTable RandomTable(unsigned seed) {
    tarvex::ProgramTable table;
    FillRandom(table, seed);
    return table;
}

}  // namespace unittest
