// The one rule for a unit's address, as the command line and the window read it.
#include <gtest/gtest.h>

#include <string>

#include "serial/port_address.h"

namespace tarvex {
namespace {

// com counts only for a COM address, host and port only for a network one; the other rows carry 0
// or "" there and the test never compares them. written is the one form the parsed address's text
// must take.
struct GoodCase {
    const char* text;
    AddressKind kind;
    unsigned com;
    const char* host;
    unsigned port;
    const char* written;
};

void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class GoodAddressTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodAddressTest, ParsesToItsKindAndOneWrittenForm) {
    const GoodCase& c = GetParam();
    const AddressParse parse = ParsePortAddress(c.text);
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(parse.address.kind, c.kind);
    EXPECT_EQ(parse.address.text, c.written);
    // Two answers to the same question must agree: one from the parsed result, one straight from
    // the raw text.
    EXPECT_EQ(IsNetworkAddress(parse.address), LooksLikeNetworkAddress(c.text));
    switch (c.kind) {
        case AddressKind::Com:
            EXPECT_EQ(parse.address.comNumber, c.com);
            break;
        case AddressKind::Device:
            EXPECT_EQ(parse.address.device, c.text);
            break;
        case AddressKind::Tcp:
        case AddressKind::Rfc2217:
            EXPECT_EQ(parse.address.host, c.host);
            EXPECT_EQ(parse.address.port, c.port);
            break;
    }
}

// One number has one written form: 3 becomes COM3 and COM007 becomes COM7. COMX has no number
// after its prefix and is taken as a device name. The brackets around ::1 belong to the written
// form, not to the host.
INSTANTIATE_TEST_SUITE_P(
    Forms, GoodAddressTest,
    ::testing::Values(GoodCase{"COM3", AddressKind::Com, 3, "", 0, "COM3"},
                      GoodCase{"com39", AddressKind::Com, 39, "", 0, "COM39"},
                      GoodCase{"3", AddressKind::Com, 3, "", 0, "COM3"},
                      GoodCase{"0", AddressKind::Com, 0, "", 0, "COM0"},
                      GoodCase{"COM007", AddressKind::Com, 7, "", 0, "COM7"},
                      GoodCase{"/dev/ttyUSB10", AddressKind::Device, 0, "", 0, "/dev/ttyUSB10"},
                      GoodCase{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0",
                               AddressKind::Device, 0, "", 0,
                               "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0"},
                      GoodCase{"ttyS0", AddressKind::Device, 0, "", 0, "ttyS0"},
                      GoodCase{"COMX", AddressKind::Device, 0, "", 0, "COMX"},
                      GoodCase{"tcp://127.0.0.1:3001", AddressKind::Tcp, 0, "127.0.0.1", 3001,
                               "tcp://127.0.0.1:3001"},
                      GoodCase{"TCP://Gateway-3.Site:65535", AddressKind::Tcp, 0, "Gateway-3.Site",
                               65535, "tcp://gateway-3.site:65535"},
                      GoodCase{"rfc2217://localhost:2001", AddressKind::Rfc2217, 0, "localhost",
                               2001, "rfc2217://localhost:2001"},
                      GoodCase{"rfc2217://[::1]:1", AddressKind::Rfc2217, 0, "::1", 1,
                               "rfc2217://[::1]:1"}));

struct BadCase {
    const char* text;
    const char* says;
};

// The quotes keep the empty address visible in a failure's output.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class BadAddressTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadAddressTest, IsRefusedNamingTheTextAndWhatIsWrong) {
    const BadCase& c = GetParam();
    const AddressParse parse = ParsePortAddress(c.text);
    EXPECT_FALSE(parse.ok);
    // rfind with position 0 can match only at the start, so this demands that the message begin
    // with the quoted text, even when that text is empty.
    EXPECT_EQ(parse.error.rfind("\"" + std::string(c.text) + "\": ", 0), 0u) << parse.error;
    EXPECT_NE(parse.error.find(c.says), std::string::npos) << parse.error;
}

// The range cases stand one step outside the limits: 40 above 39, 0 below 1, 65536 above 65535.
// The twenty-digit number is beyond 64 bits and must be refused, not wrapped into range. What
// follows the port's colon has to be a whole number, so 20x, nothing and 2000/path get the range
// message too. An IPv6 host needs brackets because its own colons would hide where the port
// starts.
INSTANTIATE_TEST_SUITE_P(Refusals, BadAddressTest,
                         ::testing::Values(BadCase{"", "empty"}, BadCase{"COM40", "from 0 to 39"},
                                           BadCase{"40", "from 0 to 39"},
                                           BadCase{"99999999999999999999", "from 0 to 39"},
                                           BadCase{"tcp://host", "no port"},
                                           BadCase{"tcp://:2000", "no host"},
                                           BadCase{"tcp://host:0", "from 1 to 65535"},
                                           BadCase{"tcp://host:65536", "from 1 to 65535"},
                                           BadCase{"tcp://host:20x", "from 1 to 65535"},
                                           BadCase{"tcp://host:", "from 1 to 65535"},
                                           BadCase{"tcp://host:2000/path", "from 1 to 65535"},
                                           BadCase{"rfc2217://::1:2000", "in brackets"},
                                           BadCase{"rfc2217://[::1]2000", "in brackets"},
                                           BadCase{"tcp://us er@host:2000", "a name or an address"},
                                           BadCase{"telnet://host:23", "not an address kind"},
                                           BadCase{"ssh://host:22", "not an address kind"}));

}  // namespace
}  // namespace tarvex
