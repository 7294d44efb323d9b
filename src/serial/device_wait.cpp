/*
 * Lets one thread end another's poll: an eventfd sits in the wait list beside the device, and
 * raising its counter keeps it readable until Renew replaces the descriptor.
 */
#include "serial/device_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace tarvex {

CShutdownEvent::~CShutdownEvent() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

int CShutdownEvent::Renew() {
    if (m_fd >= 0) {
        close(m_fd);
    }
    m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_fd < 0 ? errno : 0;
}

void CShutdownEvent::Signal() const {
    if (m_fd >= 0) {
        eventfd_write(m_fd, 1);
    }
}

bool CShutdownEvent::Signalled() const {
    // The zero timeout makes this a query that does not block. poll skips a negative descriptor,
    // so before the first Renew the answer is false.
    pollfd shutdown{m_fd, POLLIN, 0};
    return poll(&shutdown, 1, 0) > 0 && (shutdown.revents & POLLIN) != 0;
}

DeviceWait WaitOnDevice(const CShutdownEvent& shutdown, int device, int timeoutMs, short* events,
                        int* error) {
    pollfd waitList[2] = {{shutdown.Descriptor(), POLLIN, 0}, {device, POLLIN, 0}};
    for (;;) {
        waitList[0].revents = 0;
        waitList[1].revents = 0;
        const int ready = poll(waitList, 2, timeoutMs);
        if (ready == 0) {
            return DeviceWait::Idle;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error = errno;
            return DeviceWait::Failed;
        }
        // Checked before the device, so steady input cannot hold off a shutdown.
        if ((waitList[0].revents & POLLIN) != 0) {
            return DeviceWait::Shutdown;
        }
        if (waitList[1].revents != 0) {
            *events = waitList[1].revents;
            return DeviceWait::Device;
        }
    }
}

}  // namespace tarvex
