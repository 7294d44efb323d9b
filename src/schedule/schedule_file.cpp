#include "schedule/schedule_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace tarvex {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (a late write error shows up here).
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

// Reads up to `size` bytes, retrying interrupted and partial reads; returns the count read or -1.
ssize_t ReadFully(int fd, std::uint8_t* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, const std::uint8_t* from, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, from + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;  // no progress: retrying would spin for ever
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save really writes: links are followed, a dangling one to the file it names (which
// the save then creates), so the links themselves survive. Returns "" for a loop of links.
std::string ResolveTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit on links in a row
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
            return current;  // changed under us; the open below reports what is there now
        }
        const std::string link(buffer, static_cast<std::size_t>(n));
        const std::size_t slash = current.rfind('/');
        if (link.front() == '/' || slash == std::string::npos) {
            current = link;
        } else {
            current = current.substr(0, slash + 1) + link;
        }
    }
    return "";
}

// A hidden name beside the target, short enough for the file system even when the target's own
// name uses all of the NAME_MAX bytes a plain save may use.
std::string TemporaryName(const std::string& dir, const std::string& base) {
    static constexpr std::size_t SUFFIX = sizeof(".XXXXXX") - 1;
    const std::string stem = base.substr(0, NAME_MAX - 1 - SUFFIX);
    return dir + (dir.back() == '/' ? "" : "/") + "." + stem + ".XXXXXX";
}

// Writes into the existing file itself: all bytes first, flushed, and only then cut to the
// new length, so a longer old file loses its tail only once the new bytes are down.
FileStatus WriteInPlace(Fd& fd, const std::uint8_t* bytes, std::size_t size) {
    const bool written = ::lseek(fd.Get(), 0, SEEK_SET) == 0 && WriteFully(fd.Get(), bytes, size) &&
                         ::fdatasync(fd.Get()) == 0 &&
                         ::ftruncate(fd.Get(), static_cast<off_t>(size)) == 0 &&
                         ::fsync(fd.Get()) == 0;
    return fd.Close() && written ? FileStatus::Ok : FileStatus::WriteFailed;
}

}  // namespace

FileStatus ReadScheduleFile(const std::string& path, ProgramTable& table) {
    // Without O_NONBLOCK, opening a FIFO nobody writes to would block the window for good.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        return FileStatus::OpenFailed;
    }
    // Only a regular file has a length to test: a directory, a FIFO or a device is no schedule.
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileStatus::OpenFailed;
    }
    const off_t length = ::lseek(fd.Get(), 0, SEEK_END);
    if (length < 0) {
        return FileStatus::ReadFailed;
    }
    if (length != static_cast<off_t>(TABLE_SIZE)) {
        return FileStatus::WrongLength;
    }
    if (::lseek(fd.Get(), 0, SEEK_SET) != 0) {
        return FileStatus::ReadFailed;
    }
    // One byte of room beyond the table shows a file that grew after its length was taken.
    std::vector<std::uint8_t> scratch(TABLE_SIZE + 1);
    const ssize_t got = ReadFully(fd.Get(), scratch.data(), scratch.size());
    if (got != static_cast<ssize_t>(TABLE_SIZE)) {
        return FileStatus::ReadFailed;
    }
    std::memcpy(table.bytes, scratch.data(), TABLE_SIZE);
    return FileStatus::Ok;
}

FileStatus WriteFileReplacing(const std::string& path, const void* bytes, std::size_t size) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    const std::string target = ResolveTarget(path);
    if (target.empty()) {
        return FileStatus::WriteFailed;
    }
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = TemporaryName(dir, base);

    // A new file gets the mode an ordinary create would give it; a replaced one keeps its own.
    mode_t mode;
    bool inPlace = false;
    struct stat st;
    std::optional<Fd> existing;
    if (::stat(target.c_str(), &st) == 0) {
        // The rename would put a regular file in place of a device or a FIFO (as root even of
        // /dev/null), so only a regular file is ever opened, and only one that may be written:
        // opening it for writing is the very test a plain save makes.
        if (!S_ISREG(st.st_mode)) {
            return FileStatus::WriteFailed;
        }
        existing.emplace(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (existing->Get() < 0 || ::fstat(existing->Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return FileStatus::WriteFailed;
        }
        mode = st.st_mode & 07777;
        // A rename would leave the other names of a hard link with the old bytes, and would hand
        // another user's file over to us (and, in a sticky folder, is refused outright).
        inPlace = st.st_nlink > 1 || st.st_uid != ::geteuid();
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (inPlace) {
        return WriteInPlace(*existing, data, size);
    }

    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        // A file we may write in a folder we may not (a shared folder) is still saved, as a plain
        // save would, only without the safety of the rename.
        if (existing && (errno == EACCES || errno == EPERM)) {
            return WriteInPlace(*existing, data, size);
        }
        return FileStatus::WriteFailed;
    }
    // The replaced file keeps its group where we may give it; where not, it is written in place.
    if (existing && st.st_gid != ::getegid() &&
        ::fchown(fd.Get(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        fd.Close();
        ::unlink(temp.c_str());
        return WriteInPlace(*existing, data, size);
    }
    const bool written =
        ::fchmod(fd.Get(), mode) == 0 && WriteFully(fd.Get(), data, size) && ::fsync(fd.Get()) == 0;
    if (!fd.Close() || !written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return FileStatus::WriteFailed;
    }
    // Make the rename itself durable; a failure here no longer endangers either file.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0) {
        ::fsync(dirFd.Get());
    }
    return FileStatus::Ok;
}

FileStatus WriteScheduleFile(const std::string& path, const ProgramTable& table) {
    return WriteFileReplacing(path, table.bytes, TABLE_SIZE);
}

FileStatus ReadTextFile(const std::string& path, std::size_t limit, std::string& text) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        return FileStatus::OpenFailed;
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileStatus::OpenFailed;
    }
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > limit) {
        return FileStatus::WrongLength;
    }
    // One byte beyond the limit shows a file that grew past it while being read.
    std::string scratch(limit + 1, '\0');
    const ssize_t got =
        ReadFully(fd.Get(), reinterpret_cast<std::uint8_t*>(scratch.data()), scratch.size());
    if (got < 0) {
        return FileStatus::ReadFailed;
    }
    if (static_cast<std::size_t>(got) > limit) {
        return FileStatus::WrongLength;
    }
    scratch.resize(static_cast<std::size_t>(got));
    text = std::move(scratch);
    return FileStatus::Ok;
}

}  // namespace tarvex
