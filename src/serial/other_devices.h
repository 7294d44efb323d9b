// The serial devices of this machine that no COM number stands for: adapters past the table's
// tenth (/dev/ttyUSB10 and up, /dev/ttyACM10 and up) and kinds the table does not name (on-board
// UARTs of small boards, Bluetooth serial links, ...). Each is named by its stable
// /dev/serial/by-id/ name where udev made one, so that the name survives a re-plug.
#pragma once

#include <string>
#include <vector>

namespace tarvex {

struct OtherDevice {
    std::string path;  // what to open and show: the by-id name, else the device node
    std::string node;  // the device node it leads to
};

// Reads `devDir` (the system's /dev unless a test gives its own): the by-id links, then the
// device nodes of serial kinds, leaving out every device a COM number opens (the fixed table's
// and the virtual ports' alike) and whatever is no character device. Sorted by path.
std::vector<OtherDevice> ListOtherSerialDevices(const std::string& devDir = "/dev");

}  // namespace tarvex
