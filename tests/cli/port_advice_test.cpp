// tarvex-cli's words for each verdict of the port diagnosis.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sstream>

#include "commands.h"
#include "port_advice.h"
#include "serial/serial_port.h"

namespace tarvex {
namespace {

// Checks how port diagnoses turn into text: the state and reason of a single port, the advice
// sentences for a group of ports, and the printed listing. No device is opened; the first helper
// fills in a verdict, COM number and errno value by hand, and the second gives the system's words
// for that errno, to be spliced into the expected strings. The tests go from one diagnosis at a
// time, through several that must merge and sort, to whole listings compared character by
// character, tabs and line ends included.
PortDiagnosis Diagnosis(PortVerdict verdict, unsigned com, int error, const std::string& group = "",
                        const std::string& device = "") {
    PortDiagnosis d;
    d.verdict = verdict;
    d.comNumber = com;
    // An empty path is derived from the COM number, so COM 1 becomes /dev/ttyUSB1; a test passes a
    // path where name and number must not match, as with /dev/ttyS0 at COM20.
    d.device = device.empty() ? "/dev/ttyUSB" + std::to_string(com) : device;
    d.group = group;
    d.error = error;
    return d;
}

// Expected texts take the errno wording from strerror, so they hold under whatever wording the C
// library uses.
std::string Sys(int error) {
    return std::strerror(error);
}

TEST(PortAdviceTest, EachVerdictHasItsStateReasonAndSentence) {
    using V = PortVerdict;
    // The state carries the errno text in brackets, while the reason is a single phrase without it
    // or the errno text alone. Opens and Placeholder have nothing to advise. NotADevice has
    // NO_PORT, so its sentence shows the path with no COM number after it. NoResponse spells out
    // "input/output error" in its sentence instead of taking it from strerror.
    const struct {
        PortDiagnosis d;
        std::string state;
        std::string reason;
        std::string sentence;  // "" when none
    } rows[] = {
        {Diagnosis(V::Opens, 0, 0), "available", "no error given", ""},
        {Diagnosis(V::Placeholder, 20, EIO, "", "/dev/ttyS0"),
         "no UART behind this on-board port (" + Sys(EIO) + ")",
         "no UART behind this on-board port", ""},
        {Diagnosis(V::JoinGroup, 1, EACCES, "dialout"),
         "no permission (" + Sys(EACCES) + "); members of the group \"dialout\" may open it",
         Sys(EACCES),
         "no permission to open /dev/ttyUSB1 (COM1): add this user to the group \"dialout\": sudo "
         "usermod -aG dialout $USER, then log in again"},
        {Diagnosis(V::LogInAgain, 2, EACCES, "uucp"),
         "no permission (" + Sys(EACCES) + "); members of the group \"uucp\" may open it",
         Sys(EACCES),
         "no permission to open /dev/ttyUSB2 (COM2): this user is in the group \"uucp\", but this "
         "login started before joining it: log out and in again"},
        {Diagnosis(V::AskAdmin, 3, EACCES), "no permission (" + Sys(EACCES) + ")", Sys(EACCES),
         "no permission to open /dev/ttyUSB3 (COM3): ask the administrator to let this user read "
         "and write it"},
        {Diagnosis(V::Busy, 4, EBUSY), "busy: another program holds it (" + Sys(EBUSY) + ")",
         "another program holds it",
         "/dev/ttyUSB4 (COM4): another program holds it; close that program"},
        {Diagnosis(V::NotADevice, NO_PORT, ENOTTY, "", "/home/op/notes"),
         "not a device (" + Sys(ENOTTY) + ")", "not a device",
         "cannot open /home/op/notes: not a device"},
        {Diagnosis(V::NotSerial, 5, ENOTTY), "not a serial device (" + Sys(ENOTTY) + ")",
         "not a serial device", "cannot open /dev/ttyUSB5 (COM5): not a serial device"},
        {Diagnosis(V::NoResponse, 6, EIO), "does not respond (" + Sys(EIO) + ")", Sys(EIO),
         "cannot open /dev/ttyUSB6 (COM6): the device does not respond (input/output error)"},
        {Diagnosis(V::Gone, 7, ENXIO), "gone (" + Sys(ENXIO) + ")", Sys(ENXIO),
         "cannot open /dev/ttyUSB7 (COM7): the device is gone"},
        {Diagnosis(V::Other, 8, ENOMEM), "cannot be opened (" + Sys(ENOMEM) + ")", Sys(ENOMEM),
         "cannot open /dev/ttyUSB8 (COM8): " + Sys(ENOMEM)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        EXPECT_EQ(PortStateText(row.d), row.state);
        EXPECT_EQ(PortReasonText(row.d), row.reason);
        // A list of one keeps merging and sorting out of this test.
        const std::vector<std::string> sentences = PortAdviceSentences({row.d});
        if (row.sentence.empty()) {
            EXPECT_TRUE(sentences.empty());
        } else {
            // Comparing the whole vector also catches a surplus sentence.
            EXPECT_EQ(sentences, std::vector<std::string>{row.sentence});
        }
    }
}

TEST(PortAdviceTest, DevicesWithTheSameVerdictShareASentenceInComOrder) {
    using V = PortVerdict;
    // The input is out of order on purpose: COM10 comes before COM0 in one group, COM9 before COM3
    // in the other, and the placeholder COM21 must add nothing.
    const std::vector<std::string> sentences = PortAdviceSentences({
        Diagnosis(V::Busy, 9, EBUSY),
        Diagnosis(V::JoinGroup, 10, EACCES, "dialout", "/dev/ttyACM0"),
        Diagnosis(V::Placeholder, 21, EIO, "", "/dev/ttyS1"),
        Diagnosis(V::JoinGroup, 0, EACCES, "dialout"),
        Diagnosis(V::Busy, 3, EBUSY),
    });
    // Order follows the COM number, not the path: /dev/ttyACM0 would sort before /dev/ttyUSB0 as
    // text, yet stands after it as COM10. The sentence with COM0 precedes the one with COM3
    // although a busy port came first in the input.
    EXPECT_EQ(sentences,
              (std::vector<std::string>{
                  "no permission to open /dev/ttyUSB0 (COM0), /dev/ttyACM0 (COM10): add this user "
                  "to the group \"dialout\": sudo usermod -aG dialout $USER, then log in again",
                  "/dev/ttyUSB3 (COM3), /dev/ttyUSB9 (COM9): another program holds it; close that "
                  "program"}));
}

TEST(PortAdviceTest, TheListingAddsAnAdaptersDescriptionAsTwoColumns) {
    using V = PortVerdict;
    const std::vector<PortDiagnosis> ports = {
        Diagnosis(V::Busy, 1, EBUSY),
        Diagnosis(V::Opens, 0, 0),
        Diagnosis(V::Opens, 9, 0, "", "/dev/pts/7"),
    };
    AdapterDescription ftdi;
    ftdi.product = "FT232R USB UART";
    ftdi.manufacturer = "FTDI";
    ftdi.serial = "A10KZ3Q1";
    ftdi.byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0";
    AdapterDescription ch340;
    ch340.product = "USB2.0-Serial";
    // Descriptions pair with ports by index: ch340 belongs to COM1, ftdi to COM0 and the empty one
    // to COM9. Since the listing is reordered, each must move along with its port.
    const std::vector<AdapterDescription> adapters = {ch340, ftdi, {}};

    std::ostringstream out;
    PrintPorts(ports, adapters, out);
    // Available ports come first, so COM9 is printed before the busy COM1. An empty description
    // adds no columns at all, while one without a by-id path still ends in a tab and an empty
    // column. Missing manufacturer and serial leave no stray separators.
    EXPECT_EQ(out.str(),
              "COM0\t/dev/ttyUSB0\tavailable\tFT232R USB UART · FTDI · "
              "A10KZ3Q1\t/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0\n"
              "COM9\t/dev/pts/7\tavailable\n"
              "COM1\t/dev/ttyUSB1\t" +
                  PortStateText(ports[0]) + "\tUSB2.0-Serial\t\n");

    // Without descriptions the lines are the plain three columns.
    std::ostringstream plain;
    PrintPorts(ports, plain);
    EXPECT_EQ(plain.str(),
              "COM0\t/dev/ttyUSB0\tavailable\nCOM9\t/dev/pts/7\tavailable\nCOM1\t/dev/ttyUSB1\t" +
                  PortStateText(ports[0]) + "\n");
}

}  // namespace
}  // namespace tarvex
