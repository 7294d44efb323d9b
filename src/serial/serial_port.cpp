#include "serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "serial/com_ports.h"
#include "serial/device_wait.h"

namespace tarvex {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto WRITE_TIMEOUT_PER_BYTE = std::chrono::milliseconds(10);
constexpr auto WRITE_TIMEOUT_CONSTANT = std::chrono::milliseconds(200);
// How often a write looks whether the driver's output queue has emptied.
constexpr int DRAIN_POLL_MS = 1;

bool SpeedOf(int baudRate, speed_t* speed) {
    static constexpr std::pair<int, speed_t> SPEEDS[] = {
        {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
        {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, value] : SPEEDS) {
        if (rate == baudRate) {
            *speed = value;
            return true;
        }
    }
    return false;
}

// Waits until `fd` takes more output or `deadline` passes. False on time-out (error 0) or failure.
bool WaitWritable(int fd, Clock::time_point deadline, int* error) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            *error = 0;
            return false;
        }
        struct pollfd out {
            fd, POLLOUT, 0
        };
        const int ready = poll(&out, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            *error = errno;
            return false;
        }
        if (ready > 0) {
            return true;
        }
    }
}

// Waits until the driver has sent what was written, bounded by `deadline`. tcdrain has no time
// limit, so it is called only once the output queue is empty and just waits out the last few
// bytes in the hardware. False with an error on failure; a time-out is not a failure.
bool WaitSent(int fd, Clock::time_point deadline, int* error) {
    for (;;) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0) {
            queued = 0;  // no queue to look at: leave it to tcdrain
        }
        if (queued == 0) {
            break;
        }
        if (Clock::now() >= deadline) {
            return true;
        }
        poll(nullptr, 0, DRAIN_POLL_MS);
    }
    while (tcdrain(fd) != 0) {
        if (errno != EINTR) {
            *error = errno;
            return false;
        }
    }
    return true;
}

// The configuration steps in their fixed order; returns the name of the first that failed (its
// errno in `*error`), or nullptr. The steps after a failed one are not tried.
const char* Configure(int device, int baudRate, int* error) {
    struct termios lineSettings {};
    // Time-outs: no read or write of the device may block; Write bounds itself by its own deadline
    // and the reader waits in poll.
    const int flags = fcntl(device, F_GETFL);
    if (flags < 0 || fcntl(device, F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = errno;
        return "SetCommTimeouts()";
    }

    // Event mask: the reader wakes for received characters (POLLIN) and nothing else the line
    // does; make sure the device can be waited on that way.
    struct pollfd receive {
        device, POLLIN, 0
    };
    if (poll(&receive, 1, 0) < 0) {
        *error = errno;
        return "SetCommMask()";
    }
    if ((receive.revents & POLLNVAL) != 0) {
        *error = EBADF;
        return "SetCommMask()";
    }

    if (tcgetattr(device, &lineSettings) != 0) {
        *error = errno;
        return "GetCommState()";
    }

    // Raw 8N1: receiver on, modem status ignored, no flow control of either kind, no translation
    // or echo or signals in either direction. HUPCL and the modem lines other than RTS stay as
    // the driver has them.
    speed_t speed = B0;
    if (!SpeedOf(baudRate, &speed)) {
        *error = EINVAL;
        return "BuildCommDCB()";
    }
    lineSettings.c_iflag = 0;
    lineSettings.c_oflag = 0;
    lineSettings.c_lflag = 0;
    lineSettings.c_cflag &=
        ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    lineSettings.c_cflag |= CS8 | CREAD | CLOCAL;
    lineSettings.c_cc[VMIN] = 1;
    lineSettings.c_cc[VTIME] = 0;
    if (cfsetispeed(&lineSettings, speed) != 0 || cfsetospeed(&lineSettings, speed) != 0) {
        *error = errno;
        return "BuildCommDCB()";
    }

    if (tcsetattr(device, TCSANOW, &lineSettings) != 0) {
        *error = errno;
        return "SetCommState()";
    }
    // RTS asserted while the port is open. A pseudo-terminal has no modem lines and says so.
    const int rts = TIOCM_RTS;
    if (ioctl(device, TIOCMBIS, &rts) != 0 && errno != ENOTTY && errno != EINVAL) {
        *error = errno;
        return "SetCommState()";
    }
    return nullptr;
}

}  // namespace

CSerialPort::CSerialPort() : m_writeBuffer(std::make_unique<std::uint8_t[]>(WRITE_BUFFER_SIZE)) {}

CSerialPort::~CSerialPort() {
    StopReader();
    CloseDevice();
}

std::unique_ptr<IPort> MakeSerialPort() {
    return std::make_unique<CSerialPort>();
}

int CSerialPort::Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
                      int baudRate) {
    BeginOpen(owner, address, comNumber);

    const int eventError = m_shutdown.Renew();

    std::unique_lock<std::recursive_mutex> guard(m_lock);
    CloseDevice();

    if (eventError != 0) {
        // Without its shutdown event a reader could never be stopped: do not open.
        SetOpenError(eventError);
        return 0;
    }
    int openError = 0;
    const int device = OpenComDevice(address, &openError);
    SetOpenError(openError);
    if (device < 0) {
        return 0;
    }
    char resolved[4096];
    if (realpath(address.c_str(), resolved) != nullptr) {
        SetDevicePath(resolved);
    }
    m_device.store(device);

    int error = 0;
    const char* failedStep = Configure(device, baudRate, &error);
    tcflush(device, TCIOFLUSH);
    guard.unlock();

    if (failedStep != nullptr) {
        ReportFailure(failedStep, error);
    }
    return 1;
}

bool CSerialPort::IsOpen() const {
    return m_device.load() >= 0;
}

bool CSerialPort::PurgeForReader() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int device = m_device.load();
    if (device < 0) {
        return false;
    }
    tcflush(device, TCIOFLUSH);
    return true;
}

void CSerialPort::WakeForShutdown() {
    m_shutdown.Signal();
}

bool CSerialPort::ShutdownSignalled() const {
    return m_shutdown.Signalled();
}

void CSerialPort::CloseDevice() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CloseComDevice(m_device.exchange(-1));
}

int CSerialPort::InputDescriptor() const {
    return m_device.load();
}

CSerialPort::Wake CSerialPort::WaitForInput(LineFault* fault, int timeoutMs) {
    const int device = m_device.load();
    short events = 0;
    int error = 0;
    switch (WaitOnDevice(m_shutdown, device, timeoutMs, &events, &error)) {
        case DeviceWait::Idle:
            return Wake::Idle;
        case DeviceWait::Shutdown:
            return Wake::Shutdown;
        case DeviceWait::Failed:
            // A wait that fails once fails every time: reported, and the reader stops, not spins.
            *fault = {"WaitCommEvent()", error, false};
            return Wake::Fault;
        case DeviceWait::Device:
            break;
    }
    if ((events & POLLIN) != 0) {
        return Wake::Input;
    }
    // Hang-up with nothing left to read: poll would report it at once and forever.
    error = (events & POLLNVAL) != 0 ? EBADF : EIO;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        std::uint8_t byte = 0;
        if (read(device, &byte, 1) < 0 && errno != EAGAIN && errno != EINTR) {
            error = errno;
        }
    }
    *fault = {"ReadFile()", error, true};
    return Wake::Fault;
}

CSerialPort::Take CSerialPort::TakeByte(std::uint8_t* byte, LineFault* fault) {
    for (;;) {
        ssize_t got = 0;
        int error = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            const int device = m_device.load();
            int queued = 0;
            if (ioctl(device, FIONREAD, &queued) != 0) {
                queued = 1;  // a hung-up terminal refuses the query; the read tells what happened
            }
            if (queued == 0) {
                return Take::Empty;
            }
            got = read(device, byte, 1);
            error = errno;
        }
        if (got == 1) {
            return Take::Byte;
        }
        if (got < 0 && error == EINTR) {
            continue;
        }
        if (got < 0 && error == EAGAIN) {
            return Take::Empty;  // a Write purged the queue in between
        }
        // End of file or a read error: on a terminal either means the device has gone.
        *fault = {"ReadFile()", got == 0 ? EIO : error, true};
        return Take::Fault;
    }
}

void CSerialPort::DiscardInput() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int device = m_device.load();
    if (device >= 0) {
        // Only what came in: output still on its way belongs to frames already written, and
        // dropping it would hand a late reader the head of one frame and the next frame.
        tcflush(device, TCIFLUSH);
    }
}

CSerialPort::WriteResult CSerialPort::Write(std::span<const std::uint8_t> bytes) {
    WriteResult result;
    int error = 0;
    const char* failedStep = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int device = m_device.load();
        // A closed port (never opened, or closed after a device fault that was reported once)
        // or a line already found gone sends nothing; the transfer's resend timer is what
        // notices.
        if (device < 0 || LineGone()) {
            return result;
        }
        const std::size_t length = std::min<std::size_t>(bytes.size(), WRITE_BUFFER_SIZE);
        std::copy_n(bytes.begin(), length, m_writeBuffer.get());
        DiscardInput();

        const auto deadline =
            Clock::now() + WRITE_TIMEOUT_PER_BYTE * length + WRITE_TIMEOUT_CONSTANT;
        std::size_t sent = 0;
        bool timedOut = false;
        while (sent < length && failedStep == nullptr && !timedOut) {
            const ssize_t n = write(device, m_writeBuffer.get() + sent, length - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                if (!WaitWritable(device, deadline, &error)) {
                    if (error != 0) {
                        failedStep = "GetOverlappedResults() in WriteFile()";
                    }
                    timedOut = true;
                }
            } else {
                error = n < 0 ? errno : EIO;
                failedStep = "WriteFile()";
            }
        }
        if (failedStep == nullptr && sent == length && !WaitSent(device, deadline, &error)) {
            failedStep = "GetOverlappedResults() in WriteFile()";
        }
        result.sent = sent;
        result.status = failedStep == nullptr && sent == bytes.size() ? WriteStatus::Written
                                                                      : WriteStatus::Failed;
        // A device that has gone is reported once. The reader, perhaps waiting on this very
        // thread to take a byte, closes it when it comes back.
        const bool gone = error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
        if (failedStep != nullptr && gone && !MarkLineGone()) {
            failedStep = nullptr;
        }
    }
    if (failedStep != nullptr) {
        result.report = FailureReport(failedStep, error);
    }
    return result;
}

static_assert(COM_NUMBER_COUNT == PORT_LIST_SIZE, "every COM number has its place in the list");

int CSerialPort::ListPorts(std::uint8_t list[PORT_LIST_SIZE]) {
    int found = 0;
    for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
        int error = 0;
        const int device = OpenComDevice(ComDevicePath(n), &error);
        if (device >= 0) {
            CloseComDevice(device);
            list[found++] = static_cast<std::uint8_t>(n);
        }
    }
    std::fill(list + found, list + PORT_LIST_SIZE, NO_PORT);
    return found;
}

}  // namespace tarvex
