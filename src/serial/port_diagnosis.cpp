/*
 * Works out why a serial device does not open and sorts the answers by what the operator can do.
 * ExaminePort gathers facts through the callbacks of a PortSystem, and AdviseOn turns those facts
 * into one verdict without asking the system anything. DiagnosePort runs both, while
 * FindPortProblems stops at the facts and leaves the verdict to its caller. GroupAdvice then
 * merges verdicts that call for the same action.
 */
#include "serial/port_diagnosis.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <regex>

namespace tarvex {

namespace {

// The effective group is tested on its own because getgroups need not list it.
bool LiveProcessHasGroup(gid_t gid) {
    if (getegid() == gid) {
        return true;
    }
    const int count = getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    // Only the first `got` entries are searched; a failed second call gives -1 and must not reach
    // the iterator arithmetic.
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Asks the user and group databases, not the running process, so a group joined since login shows
// here while LiveProcessHasGroup still denies it. RemedyFor tells NextLogin from Join by that
// difference. A failed lookup counts as not listed.
bool LiveUserListedInGroup(gid_t gid) {
    struct passwd entry {};
    struct passwd* user = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry gives 0 with a null `user`, so both are tested. The entry's strings
    // lie in `buffer`, which must outlive the use of pw_name below.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &user) != 0 || user == nullptr) {
        return false;
    }
    int count = 32;
    std::vector<gid_t> groups;
    // A list that is too short makes getgrouplist fail and put the needed size in `count`: with 40
    // groups the first pass offers 32, the second 40. The limit ends the loop if it keeps failing.
    for (int attempt = 0; attempt < 4; ++attempt) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) >= 0) {
            // Cuts the unused zero entries, which would otherwise match group 0.
            groups.resize(static_cast<std::size_t>(count));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
    }
    return false;
}

std::optional<std::string> LiveGroupName(gid_t gid) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    // Copied, since gr_name points into the local buffer.
    return std::string(found->gr_name);
}

GroupRemedy RemedyFor(const struct stat& st, const PortSystem& system) {
    // Joining root's group to reach one device would open far more than the device.
    constexpr mode_t GROUP_RW = S_IRGRP | S_IWGRP;
    // Both bits are required: mode 0660 passes, 0640 does not, as the port needs reading and
    // writing.
    if ((st.st_mode & GROUP_RW) != GROUP_RW || st.st_gid == 0) {
        return GroupRemedy::None;
    }
    if (!system.groupName(st.st_gid).has_value()) {
        return GroupRemedy::None;  // a bare number nobody can be added to
    }
    // Already in the group and still refused: something else (the owner's bits, an ACL, a
    // security module) is in the way, and joining again would not help.
    if (system.processHasGroup(st.st_gid)) {
        return GroupRemedy::None;
    }
    return system.userListedInGroup(st.st_gid) ? GroupRemedy::NextLogin : GroupRemedy::Join;
}

// The kernel keeps a node for every on-board port it could have; those without a UART report
// type 0 (or nothing at all where the class directory is missing).
bool IsPlaceholderUart(const std::string& device, const PortSystem& system) {
    static const std::regex onBoard("^/dev/(ttyS[0-9]+)$");
    std::smatch match;
    if (!std::regex_match(device, match, onBoard)) {
        return false;
    }
    // The capture drops the directory: "/dev/ttyS4" asks for "ttyS4". Other paths, links included,
    // have already returned false.
    const std::optional<int> type = system.uartType(match[1].str());
    return !type.has_value() || *type == 0;
}

}  // namespace

bool NeedsAdvice(PortVerdict verdict) {
    return verdict != PortVerdict::Opens && verdict != PortVerdict::Placeholder;
}

// The order of the tests decides when several facts hold: an open port first, then a placeholder,
// then permission and busy, then the node's type, and errno last.
PortDiagnosis AdviseOn(const PortProblem& problem) {
    PortDiagnosis d;
    d.comNumber = problem.info.comNumber;
    d.device = problem.info.device;
    d.error = problem.info.error;
    if (problem.info.state == PortState::Available) {
        d.verdict = PortVerdict::Opens;
        return d;
    }
    if (problem.placeholder) {
        d.verdict = PortVerdict::Placeholder;
        return d;
    }
    switch (problem.info.state) {
        case PortState::NoPermission:
            switch (problem.remedy) {
                case GroupRemedy::Join:
                    d.verdict = PortVerdict::JoinGroup;
                    d.group = problem.info.group;
                    break;
                case GroupRemedy::NextLogin:
                    d.verdict = PortVerdict::LogInAgain;
                    d.group = problem.info.group;
                    break;
                // `group` stays empty here, so GroupAdvice puts these devices together whatever
                // group owns them.
                case GroupRemedy::None:
                    d.verdict = PortVerdict::AskAdmin;
                    break;
            }
            return d;
        case PortState::Busy:
            d.verdict = PortVerdict::Busy;
            return d;
        case PortState::Available:
        case PortState::Unusable:
            break;
    }
    // Comes before errno so that a plain file failing with ENOTTY is called NotADevice, not
    // NotSerial.
    if (problem.notADevice) {
        d.verdict = PortVerdict::NotADevice;
        return d;
    }
    switch (problem.info.error) {
        case ENOTTY:
            d.verdict = PortVerdict::NotSerial;
            break;
        case EIO:
            d.verdict = PortVerdict::NoResponse;
            break;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            d.verdict = PortVerdict::Gone;
            break;
        case EISDIR:
            d.verdict = PortVerdict::NotADevice;
            break;
        default:
            d.verdict = PortVerdict::Other;
            break;
    }
    return d;
}

PortSystem LivePortSystem(const std::string& sysClassTty) {
    PortSystem system;
    system.statNode = [](const std::string& path, struct stat* st) {
        return ::stat(path.c_str(), st) == 0;
    };
    system.groupName = LiveGroupName;
    system.processHasGroup = LiveProcessHasGroup;
    system.userListedInGroup = LiveUserListedInGroup;
    // The path is captured by value because the callback outlives this call's argument.
    system.uartType = [sysClassTty](const std::string& ttyName) -> std::optional<int> {
        std::ifstream in(sysClassTty + "/" + ttyName + "/type");
        int type = 0;
        if (!(in >> type)) {
            return std::nullopt;
        }
        return type;
    };
    return system;
}

// When the node cannot be examined, the remedy stays None, so a refused permission ends as
// AskAdmin.
PortProblem ExaminePort(const PortInfo& info, const PortSystem& system) {
    PortProblem problem;
    problem.info = info;
    problem.placeholder = IsPlaceholderUart(info.device, system);
    struct stat st {};
    const bool seen = system.statNode(info.device, &st);
    if (seen && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) {
        problem.notADevice = true;
    }
    if (seen && info.state == PortState::NoPermission) {
        problem.remedy = RemedyFor(st, system);
    }
    // A group already given is kept; one without a name is shown by number, so gid 987 becomes
    // "987".
    if (seen && problem.info.group.empty()) {
        problem.info.group = system.groupName(st.st_gid).value_or(std::to_string(st.st_gid));
    }
    return problem;
}

PortDiagnosis DiagnosePort(const PortInfo& info, const PortSystem& system) {
    return AdviseOn(ExaminePort(info, system));
}

std::vector<PortProblem> FindPortProblems(const std::vector<PortInfo>& ports,
                                          const std::string& sysClassTty) {
    const PortSystem system = LivePortSystem(sysClassTty);
    std::vector<PortProblem> problems;
    // Placeholders stay in the result, marked as such; AdviseOn sets them apart.
    for (const PortInfo& info : ports) {
        if (info.state != PortState::Available) {
            problems.push_back(ExaminePort(info, system));
        }
    }
    return problems;
}

// `group` is left empty for ExaminePort to fill in from the node.
PortInfo RefusedPortInfo(unsigned comNumber, const std::string& device, int error) {
    PortInfo info;
    info.comNumber = comNumber;
    info.device = device;
    info.error = error;
    info.state = PortStateOfError(error);
    return info;
}

std::vector<AdviceGroup> GroupAdvice(const std::vector<PortDiagnosis>& diagnoses) {
    std::vector<const PortDiagnosis*> ordered;
    for (const PortDiagnosis& d : diagnoses) {
        if (NeedsAdvice(d.verdict)) {
            ordered.push_back(&d);
        }
    }
    // Stable, so devices sharing a number, such as those given by path, keep their incoming order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->comNumber < b->comNumber; });
    std::vector<AdviceGroup> groups;
    for (const PortDiagnosis* d : ordered) {
        // COM3 and COM7 needing the same group share one entry, with a busy COM5 in a second. The
        // error separates only Other: ENOENT and ENODEV are both Gone and stay together.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const AdviceGroup& g) {
            return g.first.verdict == d->verdict && g.first.group == d->group &&
                   (d->verdict != PortVerdict::Other || g.first.error == d->error);
        });
        if (same == groups.end()) {
            // Starts with no devices, as the push below adds the first one too. Growing the vector
            // may invalidate `same`, so it is taken again.
            groups.push_back({*d, {}});
            same = groups.end() - 1;
        }
        same->devices.push_back(*d);
    }
    return groups;
}

}  // namespace tarvex
