// Adapter descriptions: the rule over recorded udev enumerations of common adapters (what
// libudev gave for them, properties and the USB device's descriptors), and the live libudev
// source on what this machine surely has: a pseudo-terminal, /dev/null, a by-id directory.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "serial/adapter_description.h"
#include "serial_test_support.h"
#include "support/test_name.h"

namespace tarvex {
namespace {

using Map = std::map<std::string, std::string>;

// The text joins the product, manufacturer and serial that are not empty, in that order. The by-id
// path is compared as a field but never appears in the text.
struct DescribeRow {
    const char* name;
    UdevRecord record;
    AdapterDescription expected;
    const char* text;
};

// Sets both found and usbParent, the state of a device that udev knows and that hangs below a USB
// device. Rows that need another state fill a record themselves or change this one afterwards.
UdevRecord Usb(Map properties, Map attributes, std::vector<std::string> links = {}) {
    UdevRecord r;
    r.found = true;
    r.usbParent = true;
    r.properties = std::move(properties);
    r.usbAttributes = std::move(attributes);
    r.links = std::move(links);
    return r;
}

// Used both as a link in the first row and as its expected result. It has to stand above the
// table: objects in one source file are initialised from top to bottom, and the table copies this
// string.
const std::string FTDI_BY_ID = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0";

// Together the rows fix which source wins. A string of the device's own, from its descriptors or
// decoded from an ID_..._ENC property, goes before the database's name; an ENC value that merely
// repeats the hexadecimal ID, such as 1a86, counts as no name. Of several links the by-id one is
// taken, even when a by-path link is listed first. DescribeDeviceTest uses row 0 and its text, so
// the FTDI row must stay first.
const DescribeRow DESCRIBE_ROWS[] = {
    {"FTDI FT232R, udev and descriptors agree",
     Usb({{"ID_BUS", "usb"},
          {"ID_VENDOR", "FTDI"},
          {"ID_VENDOR_ENC", "FTDI"},
          {"ID_VENDOR_ID", "0403"},
          {"ID_MODEL", "FT232R_USB_UART"},
          {"ID_MODEL_ENC", "FT232R\\x20USB\\x20UART"},
          {"ID_MODEL_ID", "6001"},
          {"ID_SERIAL_SHORT", "A10KZ3Q1"},
          {"ID_VENDOR_FROM_DATABASE", "Future Technology Devices International, Ltd"},
          {"ID_MODEL_FROM_DATABASE", "FT232 Serial (UART) IC"}},
         {{"manufacturer", "FTDI"},
          {"product", "FT232R USB UART"},
          {"serial", "A10KZ3Q1"},
          {"idVendor", "0403"},
          {"idProduct", "6001"}},
         {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", FTDI_BY_ID}),
     {"FT232R USB UART", "FTDI", "A10KZ3Q1", FTDI_BY_ID},
     "FT232R USB UART · FTDI · A10KZ3Q1"},
    {"CH340 without maker or serial strings: the database names the maker",
     Usb({{"ID_BUS", "usb"},
          {"ID_VENDOR_ENC", "1a86"},
          {"ID_VENDOR_ID", "1a86"},
          {"ID_MODEL_ENC", "USB2.0-Serial"},
          {"ID_MODEL_ID", "7523"},
          {"ID_VENDOR_FROM_DATABASE", "QinHeng Electronics"},
          {"ID_MODEL_FROM_DATABASE", "CH340 serial converter"}},
         {{"product", "USB2.0-Serial"}, {"idVendor", "1a86"}, {"idProduct", "7523"}},
         {"/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0"}),
     {"USB2.0-Serial", "QinHeng Electronics", "",
      "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0"},
     "USB2.0-Serial · QinHeng Electronics"},
    {"no product string at all: udev's number is no name, the database's is",
     Usb({{"ID_BUS", "usb"},
          {"ID_VENDOR_ENC", "1a86"},
          {"ID_VENDOR_ID", "1a86"},
          {"ID_MODEL_ENC", "7523"},
          {"ID_MODEL_ID", "7523"},
          {"ID_VENDOR_FROM_DATABASE", "QinHeng Electronics"},
          {"ID_MODEL_FROM_DATABASE", "CH340 serial converter"}},
         {{"idVendor", "1a86"}, {"idProduct", "7523"}}),
     {"CH340 serial converter", "QinHeng Electronics", "", ""},
     "CH340 serial converter · QinHeng Electronics"},
    {"no udev database (no daemon): the descriptors alone",
     Usb({}, {{"manufacturer", "Silicon Labs"},
              {"product", "CP2102 USB to UART Bridge Controller"},
              {"serial", "0001"}}),
     {"CP2102 USB to UART Bridge Controller", "Silicon Labs", "0001", ""},
     "CP2102 USB to UART Bridge Controller · Silicon Labs · 0001"},
    {"udev database only: the decoded properties",
     Usb({{"ID_BUS", "usb"},
          {"ID_VENDOR_ENC", "Prolific\\x20Technology\\x20Inc.\\x20"},
          {"ID_VENDOR_ID", "067b"},
          {"ID_MODEL_ENC", "USB-Serial\\x20Controller"},
          {"ID_MODEL_ID", "2303"}},
         {}),
     {"USB-Serial Controller", "Prolific Technology Inc.", "", ""},
     "USB-Serial Controller · Prolific Technology Inc."},
    {"CDC ACM board",
     Usb({{"ID_BUS", "usb"}, {"ID_SERIAL_SHORT", "85739323530351D03191"}},
         {{"manufacturer", "Arduino (www.arduino.cc)"}, {"serial", "85739323530351D03191"}},
         {"/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_85739323530351D03191-if00"}),
     {"", "Arduino (www.arduino.cc)", "85739323530351D03191",
      "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_85739323530351D03191-if00"},
     "Arduino (www.arduino.cc) · 85739323530351D03191"},
    {"firmware strings with padding, tabs and line feeds",
     Usb({}, {{"manufacturer", "  Acme\tCorp \n"},
              {"product", "Line\nOne\r"},
              {"serial", "\x01X1\x7f"}}),
     {"Line One", "Acme Corp", "X1", ""},
     "Line One · Acme Corp · X1"},
    {"a model name outside ASCII: udev escapes it in lower-case hex, upper case decodes too",
     Usb({{"ID_BUS", "usb"}, {"ID_MODEL_ENC", "USB\\x2fRS485\\x20\\xe8\\xbd\\xac\\xE6\\x8D\\xA2"}},
         {}),
     {"USB/RS485 转换", "", "", ""},
     "USB/RS485 转换"},
    {"a bad escape is kept as it stands",
     Usb({{"ID_BUS", "usb"}, {"ID_MODEL_ENC", "A\\x2G\\x"}}, {}),
     {"A\\x2G\\x", "", "", ""},
     "A\\x2G\\x"},
    {"a USB device by ID_BUS alone",
     [] {
         // Leaves usbParent alone, so the ID_BUS property is the only sign of USB in this record.
         UdevRecord r;
         r.found = true;
         r.properties = {{"ID_BUS", "usb"}, {"ID_VENDOR_ENC", "FTDI"}};
         return r;
     }(),
     {"", "FTDI", "", ""},
     "FTDI"},
    {"an on-board UART: no description, links or not",
     [] {
         // Nothing here points to USB, neither a parent nor ID_BUS, so the link must not turn into
         // a description.
         UdevRecord r;
         r.found = true;
         r.properties = {{"DEVNAME", "/dev/ttyS0"}, {"SUBSYSTEM", "tty"}};
         r.links = {"/dev/serial/by-path/platform-serial8250-port0"};
         return r;
     }(),
     {},
     ""},
    {"no udev device at all", UdevRecord{}, {}, ""},
    {"a record not found is not described, whatever it holds",
     [] {
         // Starts from a record that would be described as X and clears found alone, which shows
         // that this flag decides by itself.
         UdevRecord r = Usb({{"ID_BUS", "usb"}}, {{"product", "X"}});
         r.found = false;
         return r;
     }(),
     {},
     ""},
};

class DescribeAdapterTest : public ::testing::TestWithParam<DescribeRow> {};

// Compares each part before the joined text, so a failure shows whether choosing the parts or
// joining them went wrong.
TEST_P(DescribeAdapterTest, DescribesAsRecorded) {
    const DescribeRow& row = GetParam();
    const AdapterDescription d = DescribeAdapter(row.record);
    EXPECT_EQ(d.product, row.expected.product);
    EXPECT_EQ(d.manufacturer, row.expected.manufacturer);
    EXPECT_EQ(d.serial, row.expected.serial);
    EXPECT_EQ(d.byId, row.expected.byId);
    EXPECT_EQ(DescriptionText(d), row.text);
    EXPECT_EQ(d.Empty(), row.expected.Empty());
}

INSTANTIATE_TEST_SUITE_P(Recorded, DescribeAdapterTest, ::testing::ValuesIn(DESCRIBE_ROWS),
                         [](const ::testing::TestParamInfo<DescribeRow>& info) {
                             // GoogleTest needs a distinct name for each parameter. The index
                             // keeps names distinct even if two descriptions agree in the 40
                             // characters that are kept.
                             const std::string name = TestName(info.param.name);
                             return std::to_string(info.index) + "_" + name.substr(0, 40);
                         });

// A source that hands out one recorded enumeration, by device path.
class RecordedSource : public IUdevSource {
  public:
    explicit RecordedSource(std::map<std::string, UdevRecord> records)
        : m_records(std::move(records)) {}
    // A path without a record gives a default record rather than an error. The count goes up
    // before the lookup, so misses are counted too.
    UdevRecord Read(const std::string& devicePath) override {
        ++reads;
        const auto it = m_records.find(devicePath);
        return it == m_records.end() ? UdevRecord{} : it->second;
    }
    // Lets a test see that DescribeDevice reads the source once per call.
    int reads = 0;

  private:
    std::map<std::string, UdevRecord> m_records;
};

// One hit and one miss, each costing exactly one read. The second path differs only in its number,
// so a source asked for the wrong device would show.
TEST(DescribeDeviceTest, AsksTheSourceForThatDevice) {
    RecordedSource source({{"/dev/ttyUSB0", DESCRIBE_ROWS[0].record}});
    EXPECT_EQ(DescriptionText(DescribeDevice("/dev/ttyUSB0", source)),
              "FT232R USB UART · FTDI · A10KZ3Q1");
    EXPECT_TRUE(DescribeDevice("/dev/ttyUSB1", source).Empty());
    EXPECT_EQ(source.reads, 2);
}

// Asks on both levels: the live source must report nothing found, and DescribeDevice without a
// source argument must come out empty as well.
TEST(LiveUdevSourceTest, APseudoTerminalHasNoDescription) {
    test::Pty pty;
    ASSERT_FALSE(pty.path.empty());
    const std::unique_ptr<IUdevSource> source = LiveUdevSource();
    EXPECT_FALSE(source->Read(pty.path).found);
    EXPECT_TRUE(DescribeDevice(pty.path).Empty());
}

// Here the path handed over is a symbolic link to the terminal, as it is when a COM number is
// served by a virtual port.
TEST(LiveUdevSourceTest, APseudoTerminalReachedThroughAVirtualPortLinkHasNone) {
    test::VirtualPorts ports;
    test::Pty pty;
    ports.Link(4, pty.path);
    EXPECT_TRUE(DescribeDevice(ports.LinkPath(4)).Empty());
}

// Covers a regular file, a directory and a path that does not exist. None may be reported as
// found, and none may raise an error.
TEST(LiveUdevSourceTest, WhatIsNoCharacterDeviceHasNoRecord) {
    test::VirtualPorts ports;
    const std::string file = ports.Base() + "/plain";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::unique_ptr<IUdevSource> source = LiveUdevSource();
    for (const std::string& path : {file, ports.Base(), ports.Base() + "/missing"}) {
        EXPECT_FALSE(source->Read(path).found) << path;
        EXPECT_TRUE(DescribeDevice(path).Empty()) << path;
    }
}

TEST(LiveUdevSourceTest, ADeviceUdevKnowsButNotOnUsbHasNoDescription) {
    // /dev/null is a character device every system lists under /sys/dev/char.
    const std::unique_ptr<IUdevSource> source = LiveUdevSource();
    // Found and on USB are separate answers: this record exists but has no USB parent, so
    // DescribeAdapter makes nothing of it.
    const UdevRecord record = source->Read("/dev/null");
    EXPECT_TRUE(record.found);
    EXPECT_FALSE(record.usbParent);
    EXPECT_TRUE(DescribeAdapter(record).Empty());
}

// Three links are laid and two of them lead to /dev/null, so the search has to go by the device a
// link reaches and not by its name.
TEST(LiveUdevSourceTest, StableNamesAreFoundInTheByIdDirectoryWhenUdevListsNone) {
    test::VirtualPorts ports;
    const std::string byId = ports.Base() + "/by-id";
    ASSERT_TRUE(std::filesystem::create_directory(byId));
    ASSERT_EQ(symlink("/dev/null", (byId + "/usb-Acme_Null-if00").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (byId + "/usb-Acme_Zero-if00").c_str()), 0);
    // A relative target is resolved from the directory that holds the link. This one reaches
    // /dev/null in two steps, through the first link.
    ASSERT_EQ(symlink("../by-id/usb-Acme_Null-if00", (byId + "/relative").c_str()), 0);
    const std::unique_ptr<IUdevSource> source = LiveUdevSource(byId);
    UdevRecord record = source->Read("/dev/null");
    ASSERT_TRUE(record.found);
    // The directory matters only when udev gives no DEVLINKS for the device. Where it does, the
    // links are udev's own and the comparison would not hold.
    if (!record.properties.count("DEVLINKS")) {
        // A directory is read in no fixed order, so the links are sorted before they are compared.
        std::sort(record.links.begin(), record.links.end());
        EXPECT_EQ(record.links,
                  (std::vector<std::string>{byId + "/relative", byId + "/usb-Acme_Null-if00"}));
    }
    // A missing directory is no error.
    EXPECT_TRUE(LiveUdevSource(byId + "/none")->Read("/dev/null").found);
}

}  // namespace
}  // namespace tarvex
