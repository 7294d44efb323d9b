// Schedule files: the raw 9504-byte image of the program table, nothing else.
#pragma once

#include <string>

#include "schedule/program_table.h"

namespace tarvex {

enum class FileStatus {
    Ok,
    OpenFailed,   // the path could not be opened (missing, no permission, a directory)
    WrongLength,  // opened, but not exactly 9504 bytes long
    ReadFailed,   // the length was right but the bytes could not all be read, or it changed
    WriteFailed,  // the new file could not be written completely; any old file is untouched
};

// Reads a schedule file into a scratch buffer and copies it into the table only once exactly
// 9504 bytes have been read. The table is unchanged on every status but Ok.
FileStatus ReadScheduleFile(const std::string& path, ProgramTable& table);

// Writes the table next to the target under a temporary name, flushes it to the disk and renames
// it over the target, so a failure at any point leaves an existing file as it was. Returns Ok or
// WriteFailed.
FileStatus WriteScheduleFile(const std::string& path, const ProgramTable& table);

}  // namespace tarvex
