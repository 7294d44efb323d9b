// Tells when the serial devices on offer may have changed: a device node made, removed or given
// other permissions in /dev (an adapter plugged in or out), udev's tty events where a udev daemon
// runs (they come once udev has set the node's group and its by-id name), and COM links published
// or removed in the virtual-port directory. It hands out plain descriptors, so that any event loop
// can wait on them; what changed is for the caller to read again.
#pragma once

#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace tarvex {

struct PortWatchPlaces {
    std::string devDir = "/dev";
    std::string virtualDir;  // the virtual-port directory; VirtualPortDir() when empty
    bool udev = true;        // also listen to udev's monitor when a udev daemon runs
};

class CPortWatcher {
  public:
    // Starts watching. A place that cannot be watched (no inotify left, no udev) is left out; a
    // virtual-port directory that does not exist yet is waited for in its parent directory.
    explicit CPortWatcher(const PortWatchPlaces& places = {});
    ~CPortWatcher();
    CPortWatcher(const CPortWatcher&) = delete;
    CPortWatcher& operator=(const CPortWatcher&) = delete;

    // The descriptors that become readable when something happened; wait for any of them, then
    // call Drain. They stay the same for the watcher's life.
    std::vector<int> Descriptors() const;

    // Reads every event pending, without waiting. True when one of them may change which ports
    // can be opened.
    bool Drain();

    // True when the udev monitor is part of the watch (a udev daemon runs).
    bool WatchesUdev() const { return m_monitor != nullptr; }

  private:
    bool DrainInotify();
    bool DrainUdev();
    void WatchVirtualDir();

    int m_inotify = -1;
    int m_devWatch = -1;
    int m_virtualWatch = -1;
    int m_parentWatch = -1;
    std::string m_virtualDir;
    std::string m_virtualName;  // the directory's own name, awaited in its parent
    ::udev* m_udev = nullptr;
    ::udev_monitor* m_monitor = nullptr;
};

}  // namespace tarvex
