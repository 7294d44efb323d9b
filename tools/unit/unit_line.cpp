#include "unit_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "serial/com_ports.h"

namespace tarvex::unit {

namespace {

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

struct SpeedName {
    speed_t speed;
    unsigned baud;
};

constexpr SpeedName SPEEDS[] = {
    {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
    {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

speed_t SpeedOfBaud(unsigned baud) {
    for (const SpeedName& s : SPEEDS) {
        if (s.baud == baud) {
            return s.speed;
        }
    }
    return B0;
}

}  // namespace

bool OpenPseudoTerminal(int& master, std::string& farPath, std::string& error) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) {
        error = Errno("posix_openpt");
        return false;
    }
    char name[PATH_MAX];
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        error = Errno("preparing the pseudo-terminal");
        close(master);
        master = -1;
        return false;
    }
    farPath = name;
    return true;
}

bool OpenLineDevice(const std::string& path, unsigned baud, int& fd, std::string& error) {
    const speed_t speed = SpeedOfBaud(baud);
    if (speed == B0) {
        error = "unsupported baud rate " + std::to_string(baud);
        return false;
    }
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Errno("opening " + path);
        return false;
    }
    struct termios settings {};
    if (tcgetattr(fd, &settings) != 0) {
        error = Errno("reading the settings of " + path);
        close(fd);
        fd = -1;
        return false;
    }
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        error = Errno("configuring " + path);
        close(fd);
        fd = -1;
        return false;
    }
    return true;
}

unsigned BaudOfSpeed(unsigned long speed) {
    for (const SpeedName& s : SPEEDS) {
        if (s.speed == speed) {
            return s.baud;
        }
    }
    return 0;
}

LineCheck CheckLineSettings(const struct termios& t) {
    LineCheck check;
    std::string wrong;
    auto flag = [&wrong](bool set, const char* what) {
        if (set) {
            wrong += wrong.empty() ? "" : ", ";
            wrong += what;
        }
    };
    check.baud = BaudOfSpeed(cfgetospeed(&t));
    const unsigned inBaud = BaudOfSpeed(cfgetispeed(&t));
    const bool knownSpeed = check.baud == 9600 || check.baud == 19200 || check.baud == 115200;
    if (!knownSpeed) {
        wrong += check.baud == 0
                     ? std::string("no standard speed")
                     : "speed " + std::to_string(check.baud) + " is not 9600, 19200 or 115200";
    }
    // An input speed of 0 means "the same as the output speed".
    flag(inBaud != 0 && inBaud != check.baud, "input and output speeds differ");
    const tcflag_t size = t.c_cflag & CSIZE;
    flag(size != CS8, size == CS7 ? "7 data bits" : size == CS6 ? "6 data bits" : "5 data bits");
    flag((t.c_cflag & PARENB) != 0, "parity on");
    flag((t.c_cflag & CSTOPB) != 0, "2 stop bits");
    flag((t.c_cflag & CRTSCTS) != 0, "RTS/CTS flow control");
    flag((t.c_cflag & CREAD) == 0, "receiver off");
    flag((t.c_iflag & (IXON | IXOFF)) != 0, "XON/XOFF flow control");
    flag((t.c_iflag & (ICRNL | INLCR | IGNCR)) != 0, "input translates CR/NL");
    flag((t.c_iflag & ISTRIP) != 0, "input strips bit 8");
    flag((t.c_iflag & (BRKINT | PARMRK | IGNBRK)) != 0, "input break/parity marking");
    flag((t.c_oflag & OPOST) != 0, "output processing on");
    flag((t.c_lflag & ICANON) != 0, "canonical (line) input");
    flag((t.c_lflag & (ECHO | ECHONL)) != 0, "echo on");
    flag((t.c_lflag & ISIG) != 0, "signal characters on");
    flag((t.c_lflag & IEXTEN) != 0, "extended input processing on");
    check.ok = wrong.empty();
    check.text = check.ok ? std::to_string(check.baud) + " baud, raw 8N1"
                          : "not raw 8N1 at a known speed: " + wrong;
    return check;
}

PublishedPort::~PublishedPort() {
    Remove();
}

bool PublishedPort::Publish(unsigned comNumber, const std::string& target, std::string& error) {
    if (comNumber >= COM_NUMBER_COUNT) {
        error = "COM number " + std::to_string(comNumber) + " is outside 0.." +
                std::to_string(COM_NUMBER_COUNT - 1);
        return false;
    }
    const std::string dir = VirtualPortDir();
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = Errno("creating " + dir);
        return false;
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        error = Errno("checking " + dir);
        return false;
    }
    // Under /tmp anyone could have made the directory first; links there must be ours alone.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        error = dir + " is not a directory of this user; refusing to publish a port in it";
        return false;
    }
    const std::string link = dir + "/COM" + std::to_string(comNumber);
    if (lstat(link.c_str(), &st) == 0) {
        struct stat targetStat {};
        const bool dangling = S_ISLNK(st.st_mode) && stat(link.c_str(), &targetStat) != 0;
        if (!dangling) {
            char old[PATH_MAX] = {};
            const ssize_t n = readlink(link.c_str(), old, sizeof old - 1);
            error = "COM" + std::to_string(comNumber) + " is already published (" + link +
                    (n > 0 ? " -> " + std::string(old, static_cast<std::size_t>(n)) : "") +
                    "); choose another number or remove it";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = Errno("creating " + link);
        return false;
    }
    m_link = link;
    m_target = target;
    return true;
}

void PublishedPort::Remove() {
    if (m_link.empty()) {
        return;
    }
    char now[PATH_MAX] = {};
    const ssize_t n = readlink(m_link.c_str(), now, sizeof now - 1);
    if (n > 0 && std::string(now, static_cast<std::size_t>(n)) == m_target) {
        unlink(m_link.c_str());
    }
    m_link.clear();
}

}  // namespace tarvex::unit
