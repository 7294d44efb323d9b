#include "schedule/schedule_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// The file a save really replaces: a link is followed so that the link itself survives.
std::string ResolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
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

FileStatus WriteScheduleFile(const std::string& path, const ProgramTable& table) {
    const std::string target = ResolveTarget(path);
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";

    // A new file gets the mode an ordinary create would give it; a replaced one keeps its own.
    mode_t mode;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        // The rename would put a regular file in place of a device or a FIFO (as root even of
        // /dev/null), and a file the operator may not write must not be replaced behind their back.
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) {
            return FileStatus::WriteFailed;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        return FileStatus::WriteFailed;
    }
    const bool written = ::fchmod(fd.Get(), mode) == 0 &&
                         WriteFully(fd.Get(), table.bytes, TABLE_SIZE) && ::fsync(fd.Get()) == 0;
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

}  // namespace tarvex
