/*
 * Makes a device path openable by COM number: Publish builds a private directory holding a COM<n>
 * link, points XDG_RUNTIME_DIR at it, and asks ComDevicePath whether the number now leads there.
 * Remove undoes all of this, and runs from the destructor, from a failed Publish and before a new
 * one.
 */
#include "device_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "serial/com_ports.h"

namespace tarvex {

CDeviceLink::~CDeviceLink() {
    Remove();
}

bool CDeviceLink::Publish(const std::string& device, unsigned comNumber, std::string& error) {
    // Dropping an earlier link first keeps the saved XDG_RUNTIME_DIR the caller's own, not our
    // previous directory.
    Remove();
    struct stat st;
    if (::stat(device.c_str(), &st) != 0) {
        error = device + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
        error = device + ": not a device";
        return false;
    }
    std::error_code ec;
    // A relative link target would be resolved from the link's own directory, not from the working
    // directory.
    const std::filesystem::path target = std::filesystem::absolute(device, ec);
    if (ec) {
        error = device + ": " + ec.message();
        return false;
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarvex-cli-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a private directory for the device link: " +
                std::string(std::strerror(errno));
        return false;
    }
    // The paths are stored before anything is made in them, so Remove can clear up a half-built
    // directory.
    m_root = pattern;
    m_portDir = m_root + "/tarvex";
    m_link = m_portDir + "/COM" + std::to_string(comNumber);
    m_target = target.string();
    if (::mkdir(m_portDir.c_str(), 0700) != 0 || ::symlink(m_target.c_str(), m_link.c_str()) != 0) {
        error = "cannot link the device into " + m_portDir + ": " + std::strerror(errno);
        Remove();
        return false;
    }

    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Unset and empty are different states, and Remove restores whichever it was.
    m_hadRuntimeDir = old != nullptr;
    m_oldRuntimeDir = old != nullptr ? old : "";
    ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);

    // Opening a COM number whose link the serial layer does not see would open whatever real
    // device stands for that number, so make sure it sees ours before anyone opens anything.
    const std::string seen = ComDevicePath(comNumber);
    std::error_code same;
    if (seen != m_link && !std::filesystem::equivalent(seen, m_target, same)) {
        error = "the serial layer does not take the device link " + m_link + " (it opens \"" +
                seen + "\")";
        Remove();
        return false;
    }
    return true;
}

void CDeviceLink::Remove() {
    if (m_root.empty()) {
        return;
    }
    // rmdir takes only empty directories, hence link, then inner directory, then root.
    if (!m_link.empty()) {
        ::unlink(m_link.c_str());
    }
    ::rmdir(m_portDir.c_str());
    ::rmdir(m_root.c_str());
    // After a failure before the switch, the variable does not name our directory and stays
    // untouched.
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr && m_root == std::getenv("XDG_RUNTIME_DIR")) {
        if (m_hadRuntimeDir) {
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntimeDir.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    m_root.clear();
    m_portDir.clear();
    m_link.clear();
    m_target.clear();
}

}  // namespace tarvex
