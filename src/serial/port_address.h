// What names a unit's line: a COM number ("COM3", "3"), a device path ("/dev/ttyUSB10",
// "/dev/serial/by-id/…"), a serial server's raw TCP port ("tcp://HOST:PORT", the server keeps the
// line settings) or its telnet port with the com-port option ("rfc2217://HOST:PORT", the line is
// set from here). One rule for the command line and the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serial/port.h"

namespace tarvex {

enum class AddressKind { Com, Device, Tcp, Rfc2217 };

struct PortAddress {
    AddressKind kind = AddressKind::Device;
    unsigned comNumber = 0;  // Com
    std::string device;      // Device: the path as given
    std::string host;        // Tcp, Rfc2217: a name or an address, without IPv6 brackets
    std::uint16_t port = 0;  // Tcp, Rfc2217
    // The address in its one written form: "COM3", the path, "tcp://host:port" (IPv6 hosts in
    // brackets), so that two spellings of one line compare equal.
    std::string text;
};

struct AddressParse {
    bool ok = false;
    PortAddress address;
    std::string error;  // what is wrong, naming the text given
};

AddressParse ParsePortAddress(const std::string& text);

inline bool IsNetworkAddress(const PortAddress& address) {
    return address.kind == AddressKind::Tcp || address.kind == AddressKind::Rfc2217;
}

// True when `text` is written as a network address (whether or not it is a good one).
bool LooksLikeNetworkAddress(const std::string& text);

// A fresh, closed port for the line `address` names: the network port for a network address, the
// termios port for everything else. Opened with IPort::Open(owner, address, NO_PORT, baud), or
// Initialise for a COM number.
std::unique_ptr<IPort> MakePortFor(const std::string& address);

// Why a network port could not be opened, from its OpenError: a name that did not resolve
// (negative, getaddrinfo's codes) or the connection's errno.
std::string NetworkOpenErrorText(int error);

}  // namespace tarvex
