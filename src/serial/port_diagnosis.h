// Why a serial device does not open and what the operator can do about it: decided once, here,
// for the serial settings page's hints and for `tarvex-cli`, which word the same verdict in their
// own languages.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serial/com_ports.h"

namespace tarvex {

// Whether joining the group that owns a device node would let this user open it.
enum class GroupRemedy {
    None,       // no: the group may not read and write it, it is root's, or it has no entry
    Join,       // yes: the user is not in the group
    NextLogin,  // the user is in the group, but this login started before joining it
};

// A device that did not open, with the facts the verdict rests on.
struct PortProblem {
    PortInfo info;
    GroupRemedy remedy = GroupRemedy::None;
    // An on-board port node with no UART behind it (a /dev/ttyS* every PC has): never worth a
    // word, however it fails.
    bool placeholder = false;
    // The path is there but is no device node at all (a file, a directory, a pipe).
    bool notADevice = false;
};

// The verdict on one device.
enum class PortVerdict {
    Opens,        // it opens: nothing to say
    Placeholder,  // an on-board node without a UART: nothing worth saying
    JoinGroup,    // no permission; joining `group` (and logging in again) lets this user open it
    LogInAgain,   // no permission; the user is in `group`, but not yet in this login
    AskAdmin,     // no permission, and no group this user could join would help
    Busy,         // another program holds it
    NotADevice,   // a file, a directory or a pipe, not a device
    NotSerial,    // a device, but no terminal (ENOTTY)
    NoResponse,   // a terminal with nothing answering behind it (EIO)
    Gone,         // the device is not there (any more)
    Other,        // another error, best said in the system's words (`error`)
};

// What the window and the command line both decide from.
struct PortDiagnosis {
    PortVerdict verdict = PortVerdict::Opens;
    unsigned comNumber = 0;  // NO_PORT for a device given by path
    std::string device;
    std::string group;  // JoinGroup and LogInAgain: the group that opens the device
    int error = 0;      // errno of the failed open
};

// True for the verdicts that ask the operator to do something (everything but Opens and
// Placeholder).
bool NeedsAdvice(PortVerdict verdict);

// The verdict on the facts of `problem`. Pure: callers and tests give the facts.
PortDiagnosis AdviseOn(const PortProblem& problem);

// What the facts are read from. The live one asks the file system, the group database, this
// process and the kernel's tty class; tests give their own.
struct PortSystem {
    std::function<bool(const std::string& path, struct stat* st)> statNode;  // follows links
    std::function<std::optional<std::string>(gid_t gid)> groupName;
    std::function<bool(gid_t gid)> processHasGroup;    // effective or supplementary, now
    std::function<bool(gid_t gid)> userListedInGroup;  // as the next login of this user sees it
    // The UART type the kernel reports for an on-board node ("ttyS4"); empty where it says
    // nothing readable.
    std::function<std::optional<int>(const std::string& ttyName)> uartType;
};

// The system itself; `sysClassTty` is where the kernel lists its tty devices.
PortSystem LivePortSystem(const std::string& sysClassTty = "/sys/class/tty");

// The facts about `info` (a device that did not open, or did), read from `system`.
PortProblem ExaminePort(const PortInfo& info, const PortSystem& system);

// ExaminePort, then AdviseOn: the one call for a device found by ProbePorts or opened by path.
PortDiagnosis DiagnosePort(const PortInfo& info, const PortSystem& system = LivePortSystem());

// The ports of `ports` that did not open, with their facts. Called by the serial page once, at
// start-up, and by `tarvex-cli ports`.
std::vector<PortProblem> FindPortProblems(const std::vector<PortInfo>& ports,
                                          const std::string& sysClassTty = "/sys/class/tty");

// A PortInfo for a device that an opening refused with `error` (its errno), as ProbePorts would
// have found it, without opening it again.
PortInfo RefusedPortInfo(unsigned comNumber, const std::string& device, int error);

// Diagnoses that ask something of the operator, grouped the way both the page and the command
// line say them: one group per verdict and detail (the group, or the error of Other), in the
// order of each group's lowest COM number, the devices of a group in COM order.
struct AdviceGroup {
    PortDiagnosis first;                 // the verdict and its detail
    std::vector<PortDiagnosis> devices;  // every device it applies to, `first` included
};
std::vector<AdviceGroup> GroupAdvice(const std::vector<PortDiagnosis>& diagnoses);

}  // namespace tarvex
