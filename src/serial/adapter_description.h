// What a USB serial adapter says about itself: its product, maker and serial number, and the
// stable /dev/serial/by-id/ name udev gives it. Read through libudev; where there is no udev
// record (a container, a pseudo-terminal, an on-board port) the description is empty.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

// What udev knows about one character device, as the reader found it. Plain data, so that a
// recorded enumeration can stand in for the live one.
struct UdevRecord {
    bool found = false;  // udev has a device for the node
    // The device's properties from udev's database (ID_BUS, ID_VENDOR_ENC, ID_MODEL_ENC,
    // ID_VENDOR_FROM_DATABASE, ID_SERIAL_SHORT, ...); empty where no udev daemon ever ran.
    std::map<std::string, std::string> properties;
    // True when the device hangs below a USB device; its string descriptors are then in
    // `usbAttributes` ("manufacturer", "product", "serial", "idVendor", "idProduct"), each
    // present only where the adapter has it.
    bool usbParent = false;
    std::map<std::string, std::string> usbAttributes;
    // Every link udev made to the node (DEVLINKS), or those found pointing at it in the by-id
    // directory when udev's database has none.
    std::vector<std::string> links;
};

// Where the records come from. The live source asks libudev; tests give their own.
class IUdevSource {
  public:
    virtual ~IUdevSource() = default;
    // The record of the device node `devicePath` (links followed); found false when udev has no
    // device for it or the path is no character device.
    virtual UdevRecord Read(const std::string& devicePath) = 0;
};

// libudev, with `byIdDir` searched for the stable name where udev's database does not list it.
std::unique_ptr<IUdevSource> LiveUdevSource(const std::string& byIdDir = "/dev/serial/by-id");

struct AdapterDescription {
    std::string product;       // "FT232R USB UART"
    std::string manufacturer;  // "FTDI"
    std::string serial;        // "A10KZ3Q1"
    std::string byId;          // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0"

    bool Empty() const {
        return product.empty() && manufacturer.empty() && serial.empty() && byId.empty();
    }
};

// The rule: a device that is not below a USB device gets no description. Otherwise each field is
// the adapter's own string descriptor where it has one, then udev's decoded property, then (for
// the product and the maker) the name of the USB ID database; a bare vendor or product number is
// no name. Texts are trimmed, control characters become blanks.
AdapterDescription DescribeAdapter(const UdevRecord& record);

// "FT232R USB UART · FTDI · A10KZ3Q1": product, maker and serial number, the empty ones left out.
std::string DescriptionText(const AdapterDescription& description);

// Reads and describes `devicePath`; called by the serial settings page and `tarvex-cli ports`
// for every device they list.
AdapterDescription DescribeDevice(const std::string& devicePath, IUdevSource& source);
AdapterDescription DescribeDevice(const std::string& devicePath);

}  // namespace tarvex
