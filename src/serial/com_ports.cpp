#include "serial/com_ports.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarvex {

namespace {

// The fixed table. USB adapters come first, so the first one plugged in is COM0 and a number
// never depends on what else is present; on-board UARTs take the top of the range.
struct TableRange {
    unsigned firstCom;
    unsigned count;
    const char* prefix;
};
constexpr TableRange COM_TABLE[] = {
    {0, 10, "/dev/ttyUSB"},   // COM0..COM9
    {10, 10, "/dev/ttyACM"},  // COM10..COM19
    {20, 20, "/dev/ttyS"},    // COM20..COM39
};

std::string GroupName(gid_t gid) {
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return std::to_string(gid);
    }
    return found->gr_name;
}

}  // namespace

std::string VirtualPortDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        return std::string(runtime) + "/tarvex";
    }
    return "/tmp/tarvex-" + std::to_string(getuid());
}

std::string TableDevicePath(unsigned n) {
    for (const TableRange& range : COM_TABLE) {
        if (n >= range.firstCom && n < range.firstCom + range.count) {
            return range.prefix + std::to_string(n - range.firstCom);
        }
    }
    return "";
}

bool IsTrustedVirtualPortDir(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ComDevicePath(unsigned n) {
    if (n >= COM_NUMBER_COUNT) {
        return "";
    }
    // The links choose which device a COM number opens, and so where a schedule goes: only a
    // directory of this user's own that nobody else can write counts (under /tmp another user
    // could have made /tmp/tarvex-<uid> first and filled it).
    const std::string dir = VirtualPortDir();
    if (IsTrustedVirtualPortDir(dir)) {
        // Any entry of that name wins, also a dangling link: a virtual port whose far end has
        // gone must not quietly turn into the table's hardware device under the same number.
        const std::string link = dir + "/COM" + std::to_string(n);
        struct stat st {};
        if (lstat(link.c_str(), &st) == 0) {
            return link;
        }
    }
    return TableDevicePath(n);
}

int OpenComDevice(const std::string& path, int* error) {
    int ignored = 0;
    int& err = error != nullptr ? *error : ignored;
    err = 0;
    if (path.empty()) {
        err = ENOENT;
        return -1;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // The flock is what keeps two programs apart when they run as root, which TIOCEXCL does not.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = (errno == EWOULDBLOCK) ? EBUSY : errno;
        close(fd);
        return -1;
    }
    // Root gets past another holder's TIOCEXCL, so look whether one is set before taking it.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        err = EBUSY;
        close(fd);
        return -1;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        err = errno;
        close(fd);
        return -1;
    }
    return fd;
}

void CloseComDevice(int fd) {
    if (fd < 0) {
        return;
    }
    // The exclusive mode belongs to the terminal, not to this descriptor: on a pseudo-terminal it
    // would outlive the close and lock every later opener out.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

PortState PortStateOfError(int error) {
    switch (error) {
        case 0:
            return PortState::Available;
        case EACCES:
        case EPERM:
            return PortState::NoPermission;
        case EBUSY:
            return PortState::Busy;
        default:
            return PortState::Unusable;
    }
}

std::vector<PortInfo> ProbePorts() {
    return ProbePorts(std::vector<std::string>{});
}

std::vector<PortInfo> ProbePorts(const std::vector<std::string>& inUse) {
    std::vector<PortInfo> found;
    for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
        const std::string path = ComDevicePath(n);
        struct stat st {};
        if (path.empty() || stat(path.c_str(), &st) != 0) {
            continue;
        }
        PortInfo info;
        info.comNumber = n;
        char resolved[PATH_MAX];
        info.device = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
        info.group = GroupName(st.st_gid);
        if (std::find(inUse.begin(), inUse.end(), info.device) != inUse.end()) {
            info.state = PortState::Available;
            found.push_back(std::move(info));
            continue;
        }
        int error = 0;
        const int fd = OpenComDevice(path, &error);
        if (fd >= 0) {
            CloseComDevice(fd);
        }
        // A refusal always has a reason; one the system did not give counts as no answer.
        info.error = fd >= 0 ? 0 : (error != 0 ? error : EIO);
        info.state = PortStateOfError(info.error);
        found.push_back(std::move(info));
    }
    return found;
}

}  // namespace tarvex
