// COM numbers 0..39 and the Linux devices they stand for.
#pragma once

#include <string>
#include <vector>

namespace tarvex {

constexpr unsigned COM_NUMBER_COUNT = 40;

// Where virtual ports are published as links named COM<n>: $XDG_RUNTIME_DIR/tarvex, or
// /tmp/tarvex-<uid> where XDG_RUNTIME_DIR is unset.
std::string VirtualPortDir();

// True when `dir` is a real directory (no link) owned by this user that no one else may write:
// only then are the virtual port links in it used.
bool IsTrustedVirtualPortDir(const std::string& dir);

// The device from the fixed table for COM n ("" for n outside 0..39).
std::string TableDevicePath(unsigned n);

// The device COM n opens: the virtual port link when one exists in a trusted virtual port
// directory, otherwise the table's device.
std::string ComDevicePath(unsigned n);

// Opens `path` the way a port holds its device: read and write, no controlling terminal,
// non-blocking, close-on-exec, with a non-blocking exclusive flock and TIOCEXCL. Returns the
// descriptor, or -1 with `*error` set: EBUSY when another holder has the device (flock refused,
// TIOCEXCL refused or already set), otherwise the errno of the failed call (ENOTTY for something
// that is not a terminal). Used by CSerialPort, ListPorts and ProbePorts alike.
int OpenComDevice(const std::string& path, int* error);

// Releases a descriptor from OpenComDevice: TIOCNXCL, then close (which drops the flock).
void CloseComDevice(int fd);

enum class PortState {
    Available,     // opens exclusively
    NoPermission,  // exists, but this user may not open it (EACCES / EPERM)
    Busy,          // exists, but another program holds it
    Unusable,      // exists, but opening failed otherwise (no such hardware behind the node, ...)
};

struct PortInfo {
    unsigned comNumber = 0;
    std::string device;  // the path tried (the link target for a virtual port)
    PortState state = PortState::Unusable;
    int error = 0;      // errno of the failed open
    std::string group;  // the group owning the device node, for a permission hint
};

// What an opening that failed with `error` (its errno; 0 for none) says about the device.
PortState PortStateOfError(int error);

// Every COM number whose device exists, with what opening it gives now. Opens and closes each.
std::vector<PortInfo> ProbePorts();

// The same, but a device in `inUse` (resolved paths, as a port's DevicePath gives them) is
// never opened: it counts as available, since this program holds it. Called by the serial page
// whenever the devices change, also while a transfer holds its port.
std::vector<PortInfo> ProbePorts(const std::vector<std::string>& inUse);

}  // namespace tarvex
