#include "serial/port_watcher.h"

#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serial/com_ports.h"

namespace tarvex {

namespace {

// A node appears, goes, is renamed, or gets its group and mode (udev makes an adapter's node
// root's first and hands it to the dialout group a moment later).
constexpr std::uint32_t DEV_EVENTS =
    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
// Links come and go, are renamed over each other; the directory itself may go or be replaced.
constexpr std::uint32_t VIRTUAL_EVENTS =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t PARENT_EVENTS = IN_CREATE | IN_MOVED_TO;

// Where udev's daemon listens; without it the netlink monitor would never hear anything.
constexpr const char* UDEV_CONTROL = "/run/udev/control";

bool IsTtyName(const char* name) {
    return std::strncmp(name, "tty", 3) == 0;
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CPortWatcher::CPortWatcher(const PortWatchPlaces& places)
    : m_virtualDir(places.virtualDir.empty() ? VirtualPortDir() : places.virtualDir) {
    while (m_virtualDir.size() > 1 && m_virtualDir.back() == '/') {
        m_virtualDir.pop_back();
    }
    m_virtualName = BaseName(m_virtualDir);
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_devWatch = inotify_add_watch(m_inotify, places.devDir.c_str(), DEV_EVENTS | IN_ONLYDIR);
        WatchVirtualDir();
    }
    if (places.udev && access(UDEV_CONTROL, F_OK) == 0) {
        m_udev = udev_new();
        if (m_udev != nullptr) {
            m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        }
        if (m_monitor != nullptr &&
            (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
             udev_monitor_enable_receiving(m_monitor) < 0)) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
}

CPortWatcher::~CPortWatcher() {
    if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev != nullptr) {
        udev_unref(m_udev);
    }
    if (m_inotify >= 0) {
        close(m_inotify);
    }
}

void CPortWatcher::WatchVirtualDir() {
    m_virtualWatch = inotify_add_watch(m_inotify, m_virtualDir.c_str(),
                                       VIRTUAL_EVENTS | IN_ONLYDIR | IN_DONT_FOLLOW);
    // The parent is watched all along: the directory may be made later, or removed and made
    // again (a fresh login's runtime directory), and the watch on the old one then ends.
    if (m_parentWatch < 0) {
        m_parentWatch =
            inotify_add_watch(m_inotify, Parent(m_virtualDir).c_str(), PARENT_EVENTS | IN_ONLYDIR);
    }
}

std::vector<int> CPortWatcher::Descriptors() const {
    std::vector<int> fds;
    if (m_inotify >= 0) {
        fds.push_back(m_inotify);
    }
    if (m_monitor != nullptr) {
        fds.push_back(udev_monitor_get_fd(m_monitor));
    }
    return fds;
}

bool CPortWatcher::Drain() {
    const bool files = DrainInotify();
    const bool udevEvents = DrainUdev();
    return files || udevEvents;
}

bool CPortWatcher::DrainInotify() {
    if (m_inotify < 0) {
        return false;
    }
    bool changed = false;
    bool rewatch = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(m_inotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            const char* name = event->len > 0 ? event->name : "";
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                changed = true;  // events were lost: anything may have changed
            } else if (event->wd == m_devWatch) {
                changed = changed || IsTtyName(name);
            } else if (event->wd == m_virtualWatch) {
                changed = true;
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                    inotify_rm_watch(m_inotify, m_virtualWatch);
                    m_virtualWatch = -1;
                    rewatch = true;
                }
            } else if (event->wd == m_parentWatch && m_virtualName == name) {
                changed = true;
                rewatch = true;
            }
        }
    }
    if (rewatch) {
        if (m_virtualWatch >= 0) {
            inotify_rm_watch(m_inotify, m_virtualWatch);
        }
        WatchVirtualDir();
    }
    return changed;
}

bool CPortWatcher::DrainUdev() {
    if (m_monitor == nullptr) {
        return false;
    }
    bool changed = false;
    // The monitor's socket is non-blocking: receiving ends when nothing is left.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        changed = true;
        udev_device_unref(device);
    }
    return changed;
}

}  // namespace tarvex
