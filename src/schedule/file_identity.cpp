/*
 * Asks the system for a file's device and inode numbers, by path or by open descriptor, and passes
 * both answers through one check that gives only regular files an identity.
 */
#include "schedule/file_identity.h"

#include <sys/stat.h>

namespace tarvex {
namespace {

std::optional<FileIdentity> IdentityOf(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

std::optional<FileIdentity> RegularFileIdentity(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

bool SameRegularFile(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> first = RegularFileIdentity(a);
    // Two empty results compare equal, so without the first test two missing paths would count as
    // one file.
    return first && first == RegularFileIdentity(b);
}

}  // namespace tarvex
