#include "serial/port.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "serial/com_ports.h"

namespace tarvex {

namespace {

// The port whose reader runs on this thread, so a report knows whether it must be handed over.
thread_local const IPort* tReaderOf = nullptr;

std::string ErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r: returns the text, which may or may not be in `buffer`.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    if (text == nullptr || text[0] == '\0') {
        return "Unknown error " + std::to_string(error);
    }
    return text;
}

}  // namespace

struct IPort::HandOffChannel {
    std::mutex lock;
    std::condition_variable done;
    std::uint64_t seq = 0;  // the last hand-off posted
    bool pending = false;   // hand-off `seq` waits for the owner
    bool stopping = false;  // a stop gives every hand-off up until the next reader starts
};

IPort::IPort() : m_channel(std::make_shared<HandOffChannel>()) {}

IPort::~IPort() = default;

int IPort::Initialise(IPortOwner* owner, unsigned comNumber, int baudRate) {
    return Open(owner, ComDevicePath(comNumber), comNumber, baudRate);
}

int IPort::InitialisePath(IPortOwner* owner, const std::string& path, int baudRate) {
    return Open(owner, path, NO_PORT, baudRate);
}

void IPort::BeginOpen(IPortOwner* owner, const std::string& address, unsigned comNumber) {
    StopReader();
    m_lineGone.store(false);
    m_owner = owner;
    m_comNumber = comNumber;
    m_openedAddress = address;
    m_devicePath = address;
    m_readOnOwner = false;
    m_ownerTakingByte = false;  // a byte of the old opening is nothing to wait for
    ++m_openings;
}

void IPort::StartReader() {
    if (m_readOnOwner) {
        return;  // the owner reads; a reader beside it would take its bytes
    }
    if (m_readerThread.joinable()) {
        if (m_readerRunning.load()) {
            return;  // never two readers
        }
        m_readerThread.join();  // one that ended by itself after a device fault
    }
    // Input from before the reader existed is stale. Discarded here rather than on the new thread,
    // so that a byte arriving after StartReader returns is never lost to it.
    if (!PurgeForReader()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_channel->lock);
        m_channel->stopping = false;
        m_channel->pending = false;
    }
    m_readerRunning.store(true);
    m_readerThread = std::thread([this] { ReaderLoop(); });
}

bool IPort::StartReadingOnOwner() {
    if (m_readerRunning.load() || InputDescriptor() < 0 || !PurgeForReader()) {
        return false;
    }
    m_readOnOwner = true;
    return true;
}

int IPort::OwnerReadHandle() const {
    return m_readOnOwner ? InputDescriptor() : -1;
}

void IPort::ServiceInput() {
    if (!m_readOnOwner || !IsOpen()) {
        return;
    }
    LineFault fault;
    switch (WaitForInput(&fault, 0)) {
        case Wake::Shutdown:
            CloseDevice();
            return;
        case Wake::Fault:
            EndOnFault(fault);
            return;
        case Wake::Idle:
            return;
        case Wake::Input:
            break;
    }
    DrainInput();
}

void IPort::SignalShutdown() {
    WakeForShutdown();
    // Nobody else would ever close a device that has no reader. An owner reading on its own
    // thread that shuts down while it takes a byte has the device closed once it has finished
    // with the byte, as a reader closes it once its hand-off has returned: whatever the owner
    // does before then (the rules' settling pause after the last frame) passes with the line
    // still open, so that a frame just written is not cut off on its way.
    if (!m_readerRunning.load() && !m_ownerTakingByte) {
        CloseDevice();
    }
}

void IPort::StopReader() {
    if (!m_readerThread.joinable()) {
        return;
    }
    WakeForShutdown();
    {
        // The reader may be waiting for this very thread to run a hand-off; give it up so the
        // reader can reach its wait and take the shutdown.
        std::lock_guard<std::mutex> guard(m_channel->lock);
        m_channel->stopping = true;
    }
    m_channel->done.notify_all();
    m_readerThread.join();
}

void IPort::ReaderLoop() {
    tReaderOf = this;
    for (;;) {
        LineFault fault;
        const Wake wake = WaitForInput(&fault, -1);
        if (wake == Wake::Shutdown) {
            CloseDevice();
            break;
        }
        if (wake == Wake::Fault) {
            EndOnFault(fault);
            break;
        }
        if (DrainInput() == DrainResult::Failed) {
            break;
        }
    }
    tReaderOf = nullptr;
    m_readerRunning.store(false);
}

IPort::DrainResult IPort::DrainInput() {
    for (;;) {
        // Bytes after a shutdown signal are not wanted, and a far end that never pauses would
        // otherwise keep the port from ever closing.
        if (ShutdownSignalled()) {
            return DrainResult::Stopped;
        }
        std::uint8_t byte = 0;
        LineFault fault;
        switch (TakeByte(&byte, &fault)) {
            case Take::Empty:
                return DrainResult::Empty;
            case Take::Fault:
                EndOnFault(fault);
                return DrainResult::Failed;
            case Take::Byte:
                break;
        }
        if (m_owner == nullptr) {
            continue;
        }
        IPortOwner* owner = m_owner;
        const unsigned com = m_comNumber;
        if (tReaderOf != this) {
            // Read on the owner's own thread: the byte is the owner's at once. What it does with
            // it may close the port, or open it again, and then what is left is not this input's.
            const unsigned opening = m_openings;
            {
                struct Taking {
                    bool& flag;
                    explicit Taking(bool& f) : flag(f) { flag = true; }
                    ~Taking() { flag = false; }
                    Taking(const Taking&) = delete;
                    Taking& operator=(const Taking&) = delete;
                } taking(m_ownerTakingByte);
                owner->OnPortByte(byte, com);
            }
            if (opening != m_openings) {
                return DrainResult::Stopped;
            }
            if (ShutdownSignalled()) {
                CloseDevice();
                return DrainResult::Stopped;
            }
            if (!IsOpen()) {
                return DrainResult::Stopped;
            }
        } else if (!HandOff([owner, byte, com] { owner->OnPortByte(byte, com); })) {
            return DrainResult::Stopped;
        }
    }
}

// A fault would repeat at once and forever: the device is closed and the reader ends, reporting
// it once.
void IPort::EndOnFault(const LineFault& fault) {
    CloseDevice();
    if (!fault.gone || MarkLineGone()) {
        ReportFailure(fault.step, fault.error);
    }
}

bool IPort::HandOff(std::function<void()> task) {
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

std::string IPort::FailureReport(const char* step, int error) const {
    const std::string text = ErrorText(error);
    // A device opened by its address has no number to show; the address says which line failed.
    const std::string port =
        m_comNumber == NO_PORT ? m_openedAddress : std::to_string(static_cast<int>(m_comNumber));
    const int size =
        std::snprintf(nullptr, 0, "WARNING:  %s Failed with the following error: \n%s\nPort: %s\n",
                      step, text.c_str(), port.c_str());
    std::string report(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::snprintf(report.data(), report.size() + 1,
                  "WARNING:  %s Failed with the following error: \n%s\nPort: %s\n", step,
                  text.c_str(), port.c_str());
    return report;
}

void IPort::ReportFailure(const char* step, int error) {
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

}  // namespace tarvex
