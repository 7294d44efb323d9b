// The schedule file most transfers of the command-line tests carry to the unit.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "schedule/schedule_file.h"
#include "support/random_table.h"
#include "support/temp_dir.h"

namespace tarvex::test {

// Any 9504 bytes make a schedule file: random ones, so that a block out of place shows, with
// plenty of 0xFF for the telnet escaping. Saved as schedule-SEED.tvx in `dir`; its path.
inline std::string WriteRandomSchedule(const unittest::TempDir& dir, unsigned seed) {
    const std::string path = dir.File("schedule-" + std::to_string(seed) + ".tvx");
    EXPECT_EQ(WriteScheduleFile(path, unittest::RandomTable(seed)), FileStatus::Ok);
    return path;
}

}  // namespace tarvex::test
