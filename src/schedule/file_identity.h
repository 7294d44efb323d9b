// Whether two names lead to one file, whatever path, hard link or symbolic link each takes: the
// system's device and inode numbers of each. Asked before a command writes, so that nothing
// writes over a file it is reading from.
#pragma once

#include <optional>
#include <string>

namespace tarvex {

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file `path` leads to (links followed); nothing when there is no
// such file, or when it is a terminal, pipe, device or folder, which a write never replaces.
std::optional<FileIdentity> RegularFileIdentity(const std::string& path);

// The same for an open descriptor (standard input or output).
std::optional<FileIdentity> RegularFileIdentity(int fd);

// True when both paths lead to one existing regular file.
bool SameRegularFile(const std::string& a, const std::string& b);

}  // namespace tarvex
