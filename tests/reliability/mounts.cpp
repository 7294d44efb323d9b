/*
 * Gives a test process its own mounts and a size-limited tmpfs to fill; the namespace has to be
 * entered first, or those mounts land in the one shared with other processes.
 */
#include "mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

bool EnterPrivateMountNamespace() {
    // The second step matters because the new namespace can inherit shared propagation, through
    // which later mounts would still travel back.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool MountSmallTmpfs(const std::string& point, unsigned bytes, std::string* error) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tarvex-small", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
        return true;
    }
    *error = std::strerror(errno);
    return false;
}

void Unmount(const std::string& point) {
    ::umount2(point.c_str(), MNT_DETACH);
}
