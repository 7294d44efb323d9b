/*
 * Makes two passes over a device directory and keeps the serial devices that no COM number
 * reaches. Nodes are compared by resolved path, so a link and its target count as one device. The
 * by-id links go first, and the second pass adds only nodes not yet listed; that order is what
 * lets the stable name win.
 */
#include "serial/other_devices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "serial/com_ports.h"

namespace tarvex {
namespace {

// Node names of serial kinds; a digit follows. ttyS is left out: its 32 nodes exist whether or
// not a UART stands behind them, and the table covers the ones a PC has.
constexpr const char* SERIAL_KINDS[] = {"ttyUSB", "ttyACM", "ttyAMA", "ttyXRUSB", "ttyCH343USB",
                                        "ttySC",  "ttymxc", "ttyTHS", "ttyO",     "rfcomm"};

// Empty when the path does not exist or a link leads nowhere; the callers skip such a path.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

bool IsCharacterDevice(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// At least one digit and nothing else must follow the prefix: ttyUSB10 passes, ttyUSB and ttyUSB1x
// do not.
bool IsSerialKind(const std::string& name) {
    return std::any_of(std::begin(SERIAL_KINDS), std::end(SERIAL_KINDS), [&](const char* kind) {
        const std::string prefix(kind);
        return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
               std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    });
}

}  // namespace

std::vector<OtherDevice> ListOtherSerialDevices(const std::string& devDir) {
    std::set<std::string> covered;
    for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
        // A virtual port link can take a number over from the table, so both paths are resolved to
        // cover the table's device as well.
        for (const std::string& path : {TableDevicePath(n), ComDevicePath(n)}) {
            const std::string node = Resolved(path);
            if (!node.empty()) {
                covered.insert(node);
            }
        }
    }
    std::vector<OtherDevice> found;
    std::set<std::string> named;  // nodes already listed by a by-id name
    std::error_code error;
    const std::filesystem::path byId = std::filesystem::path(devDir) / "serial" / "by-id";
    // With an error code passed, a by-id directory that cannot be opened gives an empty range
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(byId, error)) {
        const std::string path = entry.path().string();
        const std::string node = Resolved(path);
        // The insert stands last so that only a node that passed the other tests is recorded; a
        // second link to the same node fails it and is dropped.
        if (node.empty() || covered.count(node) != 0 || !IsCharacterDevice(node) ||
            !named.insert(node).second) {
            continue;
        }
        found.push_back({path, node});
    }
    for (const auto& entry : std::filesystem::directory_iterator(devDir, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsSerialKind(name)) {
            continue;
        }
        const std::string node = Resolved(entry.path().string());
        if (node.empty() || covered.count(node) != 0 || named.count(node) != 0 ||
            !IsCharacterDevice(node)) {
            continue;
        }
        named.insert(node);
        found.push_back({entry.path().string(), node});
    }
    // Directory iteration has no set order, so sorting keeps the list steady between calls.
    std::sort(found.begin(), found.end(),
              [](const OtherDevice& a, const OtherDevice& b) { return a.path < b.path; });
    return found;
}

}  // namespace tarvex
