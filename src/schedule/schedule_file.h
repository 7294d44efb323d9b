// Schedule files: the raw 9504-byte image of the program table, nothing else.
#pragma once

#include <cstddef>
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

// Saves the table wherever a plain create-or-truncate save could, and more safely where it can.
// Links are followed (a dangling one's file is created), and only a regular file is ever written.
// Normally the table goes into a temporary file beside the target, flushed to the disk and renamed
// over it, so a failure at any point leaves an existing file as it was. An existing file that
// cannot be replaced that way without changing what it is (the folder may not be written, it has
// other hard links, it belongs to another user or a group we cannot give a new file) is written
// in place instead: its bytes first, flushed, then cut to 9504 bytes; a failure there can leave
// it partly written, as it would a plain save. Returns Ok or WriteFailed.
FileStatus WriteScheduleFile(const std::string& path, const ProgramTable& table);

// The same careful replacement for any other content (an exported CSV file).
FileStatus WriteFileReplacing(const std::string& path, const void* bytes, std::size_t size);

// Reads a whole regular file of at most `limit` bytes into `text` (unchanged unless Ok). A longer
// file gives WrongLength without being read; a FIFO, device or folder gives OpenFailed.
FileStatus ReadTextFile(const std::string& path, std::size_t limit, std::string& text);

}  // namespace tarvex
