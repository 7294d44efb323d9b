// Virtual COM ports for the page tests: kernel pseudo-terminals published as COM<n> links in a
// private XDG_RUNTIME_DIR/tarvex directory, the way the simulated unit offers itself. Create the
// object BEFORE the window, since the serial settings page lists the ports once, when it is
// created.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "serial/com_ports.h"

class VirtualPorts {
  public:
    VirtualPorts() {
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QDir().mkpath(PortDir());
    }
    ~VirtualPorts() {
        for (const int fd : m_masters) {
            close(fd);
        }
        for (const int fd : m_held) {
            ioctl(fd, TIOCNXCL);
            close(fd);
        }
        for (const auto& [n, pty] : m_ptys) {
            close(pty.master);
            close(pty.slave);
        }
        if (m_hadRuntime) {
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    VirtualPorts(const VirtualPorts&) = delete;
    VirtualPorts& operator=(const VirtualPorts&) = delete;

    bool Valid() const { return m_runtime.isValid(); }
    QString PortDir() const { return m_runtime.path() + QStringLiteral("/tarvex"); }
    QString LinkPath(unsigned n) const { return PortDir() + QStringLiteral("/COM%1").arg(n); }

    // Publishes a new pseudo-terminal as COM n. The test keeps both ends open, so the port sees no
    // hang-up when the window closes it. Returns false when no pseudo-terminal could be made.
    bool Publish(unsigned n) {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            return false;
        }
        const QByteArray slaveName(ttyname(slave));
        if (!QFile::link(QString::fromUtf8(slaveName), LinkPath(n))) {
            close(master);
            close(slave);
            return false;
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        m_ptys[n] = {master, slave, QString::fromUtf8(slaveName)};
        return true;
    }

    // Publishes a new pseudo-terminal as COM n while a window runs: the link takes the place of
    // whatever stood there (the mask of MaskTheRest, a withdrawn port) in one rename, as a unit
    // publishing itself would leave no moment without a link.
    bool PublishNow(unsigned n) {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            return false;
        }
        const QByteArray slaveName(ttyname(slave));
        if (!Replace(n, QString::fromUtf8(slaveName))) {
            close(master);
            close(slave);
            return false;
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        Forget(n);
        m_ptys[n] = {master, slave, QString::fromUtf8(slaveName)};
        return true;
    }

    // Takes COM n away as an adapter pulled out would: its pseudo-terminal ends and the number
    // leads nowhere again (a dangling link renamed over the old one).
    bool Withdraw(unsigned n) {
        const bool replaced = Replace(n, m_runtime.path() + QStringLiteral("/no-such-device"));
        Forget(n);
        return replaced;
    }

    // Publishes `target` as COM n, whatever it is (/dev/null, a file, a path that does not exist).
    bool LinkTo(unsigned n, const QString& target) {
        if (!QFile::link(target, LinkPath(n))) {
            return false;
        }
        m_targets[n] = target;
        return true;
    }

    // Publishes as COM n a pseudo-terminal whose master never unlocked its slave: the node exists,
    // and every open of it fails with EIO, as a device with nothing answering behind it does.
    bool PublishLocked(unsigned n) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0) {
            return false;
        }
        const char* name = ptsname(master);
        if (name == nullptr || grantpt(master) != 0 || !LinkTo(n, QString::fromUtf8(name))) {
            close(master);
            return false;
        }
        m_masters.push_back(master);
        return true;
    }

    // Publishes as COM n a pseudo-terminal that is gone: a link left behind by a unit that has
    // ended. A freed number would be handed to the next pseudo-terminal made anywhere on the
    // machine, so the link names one past the kernel's limit, which no terminal ever gets.
    bool PublishGone(unsigned n) {
        QFile max(QStringLiteral("/proc/sys/kernel/pty/max"));
        bool ok = false;
        const qlonglong limit =
            max.open(QIODevice::ReadOnly) ? max.readAll().trimmed().toLongLong(&ok) : 0;
        const qlonglong beyond = ok ? limit : (qlonglong{1} << 20);
        return QFile::link(QStringLiteral("/dev/pts/%1").arg(beyond), LinkPath(n));
    }

    // Gives COM n's device node this group and mode, as udev gives a serial adapter root:dialout
    // 0660.
    bool SetNode(unsigned n, gid_t group, mode_t mode, uid_t owner = 0) {
        const QByteArray node = Device(n).toUtf8();
        return !node.isEmpty() && chown(node.constData(), owner, group) == 0 &&
               chmod(node.constData(), mode) == 0;
    }

    // Lets every user read and write COM n's device node.
    bool OpenToAll(unsigned n) {
        const QByteArray node = Device(n).toUtf8();
        return !node.isEmpty() && chmod(node.constData(), 0666) == 0;
    }

    // Hands the private directories to `uid`, so a window run as that user finds the links in a
    // runtime directory of its own.
    bool HandTo(uid_t uid) {
        const QByteArray runtime = m_runtime.path().toUtf8();
        const QByteArray portDir = PortDir().toUtf8();
        return chown(runtime.constData(), uid, static_cast<gid_t>(-1)) == 0 &&
               chown(portDir.constData(), uid, static_cast<gid_t>(-1)) == 0;
    }

    // The device COM n leads to, as the page names it.
    QString Device(unsigned n) const {
        const auto pty = m_ptys.find(n);
        if (pty != m_ptys.end()) {
            return pty->second.slaveName;
        }
        const auto target = m_targets.find(n);
        return target == m_targets.end() ? QString() : target->second;
    }

    // Puts a dangling link in the place of every COM number not published, so the machine's own
    // serial devices (an on-board /dev/ttyS0, say) stay out of the test.
    void MaskTheRest() {
        for (unsigned n = 0; n < tarvex::COM_NUMBER_COUNT; ++n) {
            // QFile::link leaves an existing link alone, whatever else was published there.
            if (m_ptys.count(n) == 0) {
                QFile::link(m_runtime.path() + QStringLiteral("/no-such-device"), LinkPath(n));
            }
        }
    }

    // Holds COM n the way another program holding the port would: an exclusive flock (which is
    // what keeps root out) and the terminal's exclusive mode.
    bool Hold(unsigned n) {
        const int fd = OpenSlave(n);
        if (fd < 0) {
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
            close(fd);
            return false;
        }
        m_held.push_back(fd);
        return true;
    }

    // True when COM n's device can be locked right now, i.e. nobody (the window included) holds
    // it. The lock is released again at once.
    bool IsFree(unsigned n) {
        const int fd = OpenSlave(n);
        if (fd < 0) {
            return false;
        }
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return free;
    }

    // The far end of COM n's pseudo-terminal (non-blocking), for a test that answers on it
    // itself; -1 when COM n is no pseudo-terminal of these.
    int Master(unsigned n) const {
        const auto it = m_ptys.find(n);
        return it == m_ptys.end() ? -1 : it->second.master;
    }

    QString SlaveName(unsigned n) const {
        const auto it = m_ptys.find(n);
        return it == m_ptys.end() ? QString() : it->second.slaveName;
    }

    // Everything the far end of COM n receives within `waitMs` of quiet after the last byte.
    QByteArray ReadFar(unsigned n, int waitMs) {
        QByteArray received;
        const auto it = m_ptys.find(n);
        if (it == m_ptys.end()) {
            return received;
        }
        pollfd pfd{it->second.master, POLLIN, 0};
        while (poll(&pfd, 1, waitMs) > 0 && (pfd.revents & POLLIN) != 0) {
            char buffer[512];
            const ssize_t got = read(it->second.master, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            received.append(buffer, static_cast<int>(got));
        }
        return received;
    }

  private:
    bool Replace(unsigned n, const QString& target) {
        const QString temporary = LinkPath(n) + QStringLiteral(".new");
        QFile::remove(temporary);
        return QFile::link(target, temporary) &&
               rename(temporary.toUtf8().constData(), LinkPath(n).toUtf8().constData()) == 0;
    }

    void Forget(unsigned n) {
        const auto it = m_ptys.find(n);
        if (it != m_ptys.end()) {
            close(it->second.master);
            close(it->second.slave);
            m_ptys.erase(it);
        }
    }

    struct Pty {
        int master = -1;
        int slave = -1;
        QString slaveName;
    };

    int OpenSlave(unsigned n) const {
        const auto it = m_ptys.find(n);
        if (it == m_ptys.end()) {
            return -1;
        }
        return open(it->second.slaveName.toUtf8().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }

    QTemporaryDir m_runtime;
    bool m_hadRuntime = false;
    QByteArray m_oldRuntime;
    std::map<unsigned, Pty> m_ptys;
    std::map<unsigned, QString> m_targets;
    std::vector<int> m_masters;
    std::vector<int> m_held;
};
