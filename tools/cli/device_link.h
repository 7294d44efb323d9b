// `--device PATH`: the serial layer opens ports by COM number, and a link named COM<n> in the
// virtual-port directory stands in for that number's device. So a device given by path is
// published as such a link in a directory of this process's own, for as long as the opening
// takes, and never appears in the user's real virtual-port directory.
#pragma once

#include <string>

namespace tarvex {

// The COM number a --device path is published under. Any number works, since the directory is
// private; it shows up only in the serial layer's own failure reports ("Port: 0").
constexpr unsigned DEVICE_COM_NUMBER = 0;

class CDeviceLink {
  public:
    CDeviceLink() = default;
    ~CDeviceLink();
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // Points XDG_RUNTIME_DIR at a fresh private directory and links COM<comNumber> in it to
    // `device` (made absolute). Call it while no other thread reads the environment. Fails, with
    // `error` set, when the device does not exist or the link cannot be made.
    bool Publish(const std::string& device, unsigned comNumber, std::string& error);

    // Removes the link and the directory and gives XDG_RUNTIME_DIR its old value back. The device
    // stays open for whoever opened it through the link.
    void Remove();

    const std::string& LinkPath() const { return m_link; }
    const std::string& Target() const { return m_target; }

  private:
    std::string m_root;     // the private directory standing in for XDG_RUNTIME_DIR
    std::string m_portDir;  // m_root + "/tarvex"
    std::string m_link;
    std::string m_target;
    bool m_hadRuntimeDir = false;
    std::string m_oldRuntimeDir;
};

}  // namespace tarvex
