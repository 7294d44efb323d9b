// The simulated unit's end of the line: a new pseudo-terminal or a given device, the check of the
// line settings the configurator chose, and the COM<n> link that publishes the line.
#pragma once

#include <string>

struct termios;

namespace tarvex::unit {

// Opens a new pseudo-terminal; `master` is the unit's end, `farPath` the device the configurator
// opens. False with `error` set on failure.
bool OpenPseudoTerminal(int& master, std::string& farPath, std::string& error);

// Opens `path` (a real serial port or one end of a pair) raw 8N1 at `baud`.
bool OpenLineDevice(const std::string& path, unsigned baud, int& fd, std::string& error);

// Bits per second for a termios speed; 0 for none the unit knows.
unsigned BaudOfSpeed(unsigned long speed);

struct LineCheck {
    bool ok = false;    // raw 8N1, no flow control, at 9600, 19200 or 115200 baud
    unsigned baud = 0;  // the output speed as a number, 0 when not a standard speed
    std::string text;   // "9600 baud, raw 8N1" or the list of what is wrong
};

// Judges the settings the far side gave the line.
LineCheck CheckLineSettings(const struct termios& settings);

// The COM<n> link in the virtual-port directory. Removed on destruction (and by Remove) only when
// it still points at the line this unit published.
class PublishedPort {
  public:
    PublishedPort() = default;
    ~PublishedPort();
    PublishedPort(const PublishedPort&) = delete;
    PublishedPort& operator=(const PublishedPort&) = delete;

    // Creates the directory (0700) when missing, refuses one that is not a directory of this
    // user, replaces a dangling link of that name and refuses a live one.
    bool Publish(unsigned comNumber, const std::string& target, std::string& error);
    void Remove();
    const std::string& LinkPath() const { return m_link; }

  private:
    std::string m_link;
    std::string m_target;
};

}  // namespace tarvex::unit
