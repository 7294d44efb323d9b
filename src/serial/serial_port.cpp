#include "serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "serial/com_ports.h"

namespace tarvex {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto WRITE_TIMEOUT_PER_BYTE = std::chrono::milliseconds(10);
constexpr auto WRITE_TIMEOUT_CONSTANT = std::chrono::milliseconds(200);
// How often a write looks whether the driver's output queue has emptied.
constexpr int DRAIN_POLL_MS = 1;

// The port whose reader runs on this thread, so a report knows whether it must be handed over.
thread_local const CSerialPort* tReaderOf = nullptr;

std::string ErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r: returns the text, which may or may not be in `buffer`.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    if (text == nullptr || text[0] == '\0') {
        return "Unknown error " + std::to_string(error);
    }
    return text;
}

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

}  // namespace

struct CSerialPort::HandOffChannel {
    std::mutex lock;
    std::condition_variable done;
    std::uint64_t seq = 0;  // the last hand-off posted
    bool pending = false;   // hand-off `seq` waits for the owner
    bool stopping = false;  // a stop gives every hand-off up until the next reader starts
};

CSerialPort::CSerialPort()
    : m_writeBuffer(std::make_unique<std::uint8_t[]>(WRITE_BUFFER_SIZE)),
      m_channel(std::make_shared<HandOffChannel>()) {}

CSerialPort::~CSerialPort() {
    StopReader();
    CloseDevice();
    if (m_shutdownEvent >= 0) {
        close(m_shutdownEvent);
    }
}

int CSerialPort::Initialise(IPortOwner* owner, unsigned comNumber, int baudRate) {
    return Open(owner, ComDevicePath(comNumber), comNumber, baudRate);
}

int CSerialPort::InitialisePath(IPortOwner* owner, const std::string& path, int baudRate) {
    return Open(owner, path, NO_PORT, baudRate);
}

int CSerialPort::Open(IPortOwner* owner, const std::string& path, unsigned comNumber,
                      int baudRate) {
    StopReader();
    m_lineGone.store(false);

    if (m_shutdownEvent >= 0) {
        close(m_shutdownEvent);
    }
    m_shutdownEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int eventError = m_shutdownEvent < 0 ? errno : 0;

    m_owner = owner;
    m_comNumber = comNumber;

    std::unique_lock<std::recursive_mutex> guard(m_lock);
    CloseDevice();

    m_openedPath = path;
    m_devicePath = path;
    if (m_shutdownEvent < 0) {
        // Without its shutdown event a reader could never be stopped: do not open.
        m_openError = eventError;
        return 0;
    }
    int openError = 0;
    const int device = OpenComDevice(path, &openError);
    m_openError = openError;
    if (device < 0) {
        return 0;
    }
    char resolved[4096];
    if (realpath(path.c_str(), resolved) != nullptr) {
        m_devicePath = resolved;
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

// The configuration steps in their fixed order; returns the name of the first that failed (its
// errno in `*error`), or nullptr. The steps after a failed one are not tried.
const char* CSerialPort::Configure(int device, int baudRate, int* error) {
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

    if (tcgetattr(device, &m_lineSettings) != 0) {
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
    m_lineSettings.c_iflag = 0;
    m_lineSettings.c_oflag = 0;
    m_lineSettings.c_lflag = 0;
    m_lineSettings.c_cflag &=
        ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    m_lineSettings.c_cflag |= CS8 | CREAD | CLOCAL;
    m_lineSettings.c_cc[VMIN] = 1;
    m_lineSettings.c_cc[VTIME] = 0;
    if (cfsetispeed(&m_lineSettings, speed) != 0 || cfsetospeed(&m_lineSettings, speed) != 0) {
        *error = errno;
        return "BuildCommDCB()";
    }

    if (tcsetattr(device, TCSANOW, &m_lineSettings) != 0) {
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

void CSerialPort::StartReader() {
    if (m_readerThread.joinable()) {
        if (m_readerRunning.load()) {
            return;  // never two readers
        }
        m_readerThread.join();  // one that ended by itself after a device fault
    }
    const int device = m_device.load();
    if (device < 0) {
        return;
    }
    // Input from before the reader existed is stale. Discarded here rather than on the new thread,
    // so that a byte arriving after StartReader returns is never lost to it.
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        tcflush(device, TCIOFLUSH);
    }
    {
        std::lock_guard<std::mutex> guard(m_channel->lock);
        m_channel->stopping = false;
        m_channel->pending = false;
    }
    m_readerRunning.store(true);
    m_readerThread = std::thread([this] { ReaderLoop(); });
}

bool CSerialPort::IsOpen() const {
    return m_device.load() >= 0;
}

void CSerialPort::SignalShutdown() {
    if (m_shutdownEvent >= 0) {
        eventfd_write(m_shutdownEvent, 1);
    }
    // Nobody else would ever close a device that has no reader.
    if (!m_readerRunning.load()) {
        CloseDevice();
    }
}

bool CSerialPort::ShutdownSignalled() const {
    struct pollfd shutdown {
        m_shutdownEvent, POLLIN, 0
    };
    return poll(&shutdown, 1, 0) > 0 && (shutdown.revents & POLLIN) != 0;
}

void CSerialPort::StopReader() {
    if (!m_readerThread.joinable()) {
        return;
    }
    if (m_shutdownEvent >= 0) {
        eventfd_write(m_shutdownEvent, 1);
    }
    {
        // The reader may be waiting for this very thread to run a hand-off; give it up so the
        // reader can reach its wait and take the shutdown.
        std::lock_guard<std::mutex> guard(m_channel->lock);
        m_channel->stopping = true;
    }
    m_channel->done.notify_all();
    m_readerThread.join();
}

void CSerialPort::CloseDevice() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CloseComDevice(m_device.exchange(-1));
}

void CSerialPort::ReaderLoop() {
    tReaderOf = this;
    const int device = m_device.load();
    struct pollfd waitList[2] = {{m_shutdownEvent, POLLIN, 0}, {device, POLLIN, 0}};
    for (;;) {
        waitList[0].revents = 0;
        waitList[1].revents = 0;
        if (poll(waitList, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A wait that fails once fails every time: report it once and stop, not spin.
            const int error = errno;
            CloseDevice();
            ReportFailure("WaitCommEvent()", error);
            break;
        }
        if ((waitList[0].revents & POLLIN) != 0) {
            CloseDevice();
            break;
        }
        const short events = waitList[1].revents;
        if ((events & POLLIN) != 0) {
            const DrainResult drained = DrainInput(device);
            if (drained == DrainResult::Failed) {
                break;
            }
            if (drained == DrainResult::Stopped) {
                continue;
            }
        }
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // Hang-up with nothing left to read: poll would report it at once and forever.
            int error = (events & POLLNVAL) != 0 ? EBADF : EIO;
            {
                std::lock_guard<std::recursive_mutex> guard(m_lock);
                std::uint8_t byte = 0;
                if (read(device, &byte, 1) < 0 && errno != EAGAIN && errno != EINTR) {
                    error = errno;
                }
            }
            CloseDevice();
            if (MarkLineGone()) {
                ReportFailure("ReadFile()", error);
            }
            break;
        }
    }
    tReaderOf = nullptr;
    m_readerRunning.store(false);
}

CSerialPort::DrainResult CSerialPort::DrainInput(int device) {
    for (;;) {
        // Bytes after a shutdown signal are not wanted, and a far end that never pauses would
        // otherwise keep the port from ever closing.
        if (ShutdownSignalled()) {
            return DrainResult::Stopped;
        }
        std::uint8_t byte = 0;
        ssize_t got = 0;
        int error = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            int queued = 0;
            if (ioctl(device, FIONREAD, &queued) != 0) {
                queued = 1;  // a hung-up terminal refuses the query; the read tells what happened
            }
            if (queued == 0) {
                return DrainResult::Empty;
            }
            got = read(device, &byte, 1);
            error = errno;
        }
        if (got == 1) {
            if (m_owner != nullptr) {
                IPortOwner* owner = m_owner;
                const unsigned com = m_comNumber;
                if (!HandOff([owner, byte, com] { owner->OnPortByte(byte, com); })) {
                    return DrainResult::Stopped;
                }
            }
            continue;
        }
        if (got < 0 && error == EINTR) {
            continue;
        }
        if (got < 0 && error == EAGAIN) {
            return DrainResult::Empty;  // a Write purged the queue in between
        }
        // End of file or a read error: on a terminal either means the device has gone, and it
        // would repeat at once and forever. Report once and end the reader.
        CloseDevice();
        if (MarkLineGone()) {
            ReportFailure("ReadFile()", got == 0 ? EIO : error);
        }
        return DrainResult::Failed;
    }
}

bool CSerialPort::HandOff(std::function<void()> task) {
    const std::shared_ptr<HandOffChannel> channel = m_channel;
    std::unique_lock<std::mutex> guard(channel->lock);
    if (channel->stopping) {
        return false;
    }
    const std::uint64_t id = ++channel->seq;
    channel->pending = true;
    guard.unlock();

    m_owner->PostToOwner([channel, id, task = std::move(task)] {
        {
            std::lock_guard<std::mutex> check(channel->lock);
            if (!channel->pending || channel->seq != id || channel->stopping) {
                return;  // given up, or the port is gone
            }
        }
        // Releases the reader however the task ends, so an owner that throws cannot leave it
        // waiting for ever.
        struct Finish {
            const std::shared_ptr<HandOffChannel>& channel;
            std::uint64_t id;
            ~Finish() {
                {
                    std::lock_guard<std::mutex> finish(channel->lock);
                    if (!channel->pending || channel->seq != id) {
                        return;
                    }
                    channel->pending = false;
                }
                channel->done.notify_all();
            }
        } finish{channel, id};
        task();
    });

    guard.lock();
    channel->done.wait(guard, [&] { return !channel->pending || channel->stopping; });
    if (channel->pending) {
        channel->pending = false;  // given up: the task, should it still run, does nothing
        return false;
    }
    return !channel->stopping;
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
        if (device < 0 || m_lineGone.load()) {
            return result;
        }
        const std::size_t length = std::min<std::size_t>(bytes.size(), WRITE_BUFFER_SIZE);
        std::copy_n(bytes.begin(), length, m_writeBuffer.get());
        // Only what came in: output still on its way belongs to frames already written, and
        // dropping it would hand a late reader the head of one frame and the next frame.
        tcflush(device, TCIFLUSH);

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

std::string CSerialPort::FailureReport(const char* step, int error) const {
    const std::string text = ErrorText(error);
    // A device opened by its path has no number to show; its path says which line failed.
    const std::string port =
        m_comNumber == NO_PORT ? m_openedPath : std::to_string(static_cast<int>(m_comNumber));
    const int size =
        std::snprintf(nullptr, 0, "WARNING:  %s Failed with the following error: \n%s\nPort: %s\n",
                      step, text.c_str(), port.c_str());
    std::string report(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::snprintf(report.data(), report.size() + 1,
                  "WARNING:  %s Failed with the following error: \n%s\nPort: %s\n", step,
                  text.c_str(), port.c_str());
    return report;
}

void CSerialPort::ReportFailure(const char* step, int error) {
    const std::string report = FailureReport(step, error);
    if (m_owner == nullptr) {
        return;
    }
    if (tReaderOf == this) {
        IPortOwner* owner = m_owner;
        HandOff([owner, report] { owner->ShowPortFailure(report); });
    } else {
        m_owner->ShowPortFailure(report);
    }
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
