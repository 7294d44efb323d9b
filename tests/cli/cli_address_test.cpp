// --device takes every form of a unit's address; --com and --device naming one line are one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"

namespace tarvex {
namespace {

// Feeds port options to ParseArguments and checks only the parsed result, so no line is opened.
// One table pairs each accepted spelling of an address with the single port choice it must give,
// the other pairs a refused command line with a fragment of its error. The expected device is the
// address after parsing, so a host typed with a capital is expected in lower case. Each case type
// has its own PrintTo, which lets a failing case be shown by its arguments.
struct DeviceCase {
    std::vector<std::string> ports;  // the port options as given
    bool byPath;
    unsigned com;
    const char* device;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
    for (const std::string& arg : c.ports) {
        *os << arg << ' ';
    }
}

class DeviceAddressTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceAddressTest, EveryFormNamesItsLine) {
    const DeviceCase& c = GetParam();
    std::vector<std::string> args = {"download", "a.tvx"};
    args.insert(args.end(), c.ports.begin(), c.ports.end());
    const ParseResult parse = ParseArguments(args);
    ASSERT_TRUE(parse.ok) << parse.error;
    ASSERT_EQ(parse.options.ports.size(), 1u);
    // front() is valid only because the assertion above ends the test unless there is exactly one
    // port.
    const PortChoice& port = parse.options.ports.front();
    EXPECT_EQ(port.byPath, c.byPath);
    // A choice by path carries number 0, so the digits of /dev/ttyUSB10 must not come out as COM
    // 10.
    EXPECT_EQ(port.comNumber, c.com);
    EXPECT_EQ(port.device, c.device);
    EXPECT_EQ(parse.options.hasCom, !c.byPath);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DeviceAddressTest,
    ::testing::Values(
        DeviceCase{{"--device", "COM3"}, false, 3, ""}, DeviceCase{{"--device", "3"}, false, 3, ""},
        DeviceCase{{"--device", "com12"}, false, 12, ""},
        DeviceCase{{"--device", "/dev/ttyUSB10"}, true, 0, "/dev/ttyUSB10"},
        DeviceCase{{"--device", "/dev/serial/by-id/usb-FTDI_A10KZ3Q1-if00-port0"},
                   true,
                   0,
                   "/dev/serial/by-id/usb-FTDI_A10KZ3Q1-if00-port0"},
        DeviceCase{{"--device", "tcp://Gateway:4001"}, true, 0, "tcp://gateway:4001"},
        DeviceCase{{"--device", "rfc2217://127.0.0.1:2001"}, true, 0, "rfc2217://127.0.0.1:2001"}));

struct RefusedCase {
    std::vector<std::string> args;
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) {
        *os << arg << ' ';
    }
}

class DeviceRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DeviceRefusedTest, IsAUsageErrorSayingWhy) {
    const RefusedCase& c = GetParam();
    const ParseResult parse = ParseArguments(c.args);
    EXPECT_FALSE(parse.ok);
    EXPECT_NE(parse.error.find(c.says), std::string::npos) << parse.error;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DeviceRefusedTest,
    ::testing::Values(
        RefusedCase{{"download", "a.tvx", "--device", "tcp://gateway"}, "no port"},
        RefusedCase{{"download", "a.tvx", "--device", "COM40"}, "from 0 to 39"},
        RefusedCase{{"set-clock", "--now", "--device", "telnet://gateway:23"},
                    "not an address kind"},
        RefusedCase{{"download", "a.tvx", "--com", "3", "--device", "COM3"}, "COM3 given twice"},
        RefusedCase{{"download", "a.tvx", "--device", "TCP://A:1", "--device", "tcp://a:1"},
                    "tcp://a:1 given twice"}));

}  // namespace
}  // namespace tarvex
