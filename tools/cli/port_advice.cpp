/*
 * Puts port diagnoses into words at three lengths: a state for the listing, a bare reason, and
 * full sentences of advice. The first two choose by the verdict of one diagnosis; the advice works
 * on the groups GroupAdvice forms, one sentence for all devices of a group. Error numbers become
 * text through SystemText, so the wording of the operating system appears beside the fixed
 * phrases.
 */
#include "port_advice.h"

#include <cstring>

#include "serial/port.h"

namespace tarvex {
namespace {

std::string SystemText(int error) {
    return error != 0 ? std::strerror(error) : "no error given";
}

// Adds the system's text in brackets when there is an error number: "gone" with 0 stays "gone",
// and with ENODEV it becomes "gone (No such device)".
std::string WithError(const char* state, int error) {
    return std::string(state) + (error != 0 ? " (" + SystemText(error) + ")" : "");
}

// "/dev/ttyUSB0 (COM0)", or the path alone for a device given by path.
std::string DeviceName(const PortDiagnosis& d) {
    return d.comNumber == NO_PORT ? d.device
                                  : d.device + " (COM" + std::to_string(d.comNumber) + ")";
}

}  // namespace

std::string PortStateText(const PortDiagnosis& d) {
    switch (d.verdict) {
        case PortVerdict::Opens:
            return "available";
        case PortVerdict::Placeholder:
            return WithError("no UART behind this on-board port", d.error);
        // Both verdicts have the same state, a group that may open the device; what the user has
        // to do about it differs and is told in PortAdviceSentences.
        case PortVerdict::JoinGroup:
        case PortVerdict::LogInAgain:
            return WithError("no permission", d.error) + "; members of the group \"" + d.group +
                   "\" may open it";
        case PortVerdict::AskAdmin:
            return WithError("no permission", d.error);
        case PortVerdict::Busy:
            return WithError("busy: another program holds it", d.error);
        case PortVerdict::NotADevice:
            return WithError("not a device", d.error);
        case PortVerdict::NotSerial:
            return WithError("not a serial device", d.error);
        case PortVerdict::NoResponse:
            return WithError("does not respond", d.error);
        case PortVerdict::Gone:
            return WithError("gone", d.error);
        // Leaves the switch for the general wording after it, which also serves a value outside
        // the enumeration.
        case PortVerdict::Other:
            break;
    }
    return WithError("cannot be opened", d.error);
}

// For four verdicts the fixed phrase stands alone, without the system's text that PortStateText
// adds. The others, permission among them, give only the system's text, or "no error given" when
// the number is 0.
std::string PortReasonText(const PortDiagnosis& d) {
    switch (d.verdict) {
        case PortVerdict::Busy:
            return "another program holds it";
        case PortVerdict::NotADevice:
            return "not a device";
        case PortVerdict::NotSerial:
            return "not a serial device";
        case PortVerdict::Placeholder:
            return "no UART behind this on-board port";
        default:
            return SystemText(d.error);
    }
}

std::vector<std::string> PortAdviceSentences(const std::vector<PortDiagnosis>& diagnoses) {
    std::vector<std::string> sentences;
    for (const AdviceGroup& group : GroupAdvice(diagnoses)) {
        std::string devices;
        // Collects the names for one sentence, as in "/dev/ttyUSB0 (COM0), /dev/ttyUSB1 (COM1)".
        for (const PortDiagnosis& d : group.devices) {
            devices += (devices.empty() ? "" : ", ") + DeviceName(d);
        }
        // The first diagnosis speaks for its whole group: verdict, group name and error are taken
        // from it, so devices that need different advice must not share a group.
        const PortDiagnosis& d = group.first;
        switch (d.verdict) {
            case PortVerdict::JoinGroup:
                sentences.push_back(
                    "no permission to open " + devices + ": add this user to the group \"" +
                    d.group + "\": sudo usermod -aG " + d.group + " $USER, then log in again");
                break;
            case PortVerdict::LogInAgain:
                sentences.push_back("no permission to open " + devices +
                                    ": this user is in the group \"" + d.group +
                                    "\", but this login started before joining it: log out and "
                                    "in again");
                break;
            case PortVerdict::AskAdmin:
                sentences.push_back("no permission to open " + devices +
                                    ": ask the administrator to let this user read and write it");
                break;
            case PortVerdict::Busy:
                sentences.push_back(devices + ": another program holds it; close that program");
                break;
            case PortVerdict::NoResponse:
                sentences.push_back("cannot open " + devices +
                                    ": the device does not respond (input/output error)");
                break;
            case PortVerdict::Gone:
                sentences.push_back("cannot open " + devices + ": the device is gone");
                break;
            case PortVerdict::Opens:
            case PortVerdict::Placeholder:
                break;  // GroupAdvice leaves them out
            // Takes the verdicts without advice of their own, such as NotADevice and NotSerial. A
            // device /dev/x that is not serial gives "cannot open /dev/x: not a serial device".
            default:
                sentences.push_back("cannot open " + devices + ": " + PortReasonText(d));
                break;
        }
    }
    return sentences;
}

}  // namespace tarvex
