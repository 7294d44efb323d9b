// One serial port on POSIX termios: open and configure it, hand every received byte to the owner
// on the owner's thread, write whole frames, close it when told to.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include <termios.h>

namespace tarvex {

constexpr int PORT_LIST_SIZE = 40;
constexpr std::uint8_t NO_PORT = 255;
constexpr std::uint32_t WRITE_BUFFER_SIZE = 1024;
// The hand-off of one received byte keeps the number the window message had.
constexpr int WM_PORT_BYTE = 1031;
constexpr const char* PORT_FAILURE_CAPTION = "Application Error";

// What the port needs of its owner: the main window, the command-line tool, a test.
class IPortOwner {
  public:
    virtual ~IPortOwner() = default;
    // Any thread. Queues `task` to run on the owner's thread; never runs it inline.
    virtual void PostToOwner(std::function<void()> task) = 0;
    // Owner's thread. One received byte, with the COM number it arrived on.
    virtual void OnPortByte(std::uint8_t byte, unsigned comNumber) = 0;
    // Owner's thread. Shows a port failure report (caption "Application Error", the error icon,
    // no owner window) and returns once the operator has closed it.
    virtual void ShowPortFailure(const std::string& report) = 0;
};

class CSerialPort {
  public:
    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Owner's thread. Opens the device COM `comNumber` stands for (ComDevicePath: a virtual port
    // link first, then the fixed table) as InitialisePath does; bytes and reports carry the number.
    int Initialise(IPortOwner* owner, unsigned comNumber, int baudRate);

    // Owner's thread. Stops a running reader (waiting for it to end), then opens the device at
    // `path` exclusively and configures it raw 8N1 at `baudRate`. Returns 1 when the device was
    // opened, also when a configuration step then failed (that step is reported, the later ones
    // skipped); 0 when it could not be opened, with nothing reported. A port opened by path has no
    // COM number: ComNumber() and every byte's number are NO_PORT, and reports name `path`.
    int InitialisePath(IPortOwner* owner, const std::string& path, int baudRate);

    // Owner's thread, after Initialise returned 1: starts the reader thread (ReaderLoop).
    void StartReader();

    // True while a device is held.
    bool IsOpen() const;

    // Owner's thread. Tells the reader to close the device and end. IsOpen stays true until the
    // reader has closed it.
    void SignalShutdown();

    // What became of one Write.
    enum class WriteStatus {
        Written,  // every byte went to the device
        Closed,   // no device, or a line already found gone: nothing was sent
        Failed,   // the device refused, or the write time-out passed before every byte went
    };
    struct WriteResult {
        WriteStatus status = WriteStatus::Closed;
        std::size_t sent = 0;  // bytes handed to the device, also when the write failed later
        // The failure report for the owner to show (caption "Application Error"); empty when
        // there is nothing to tell, or when this dead line has already been reported once.
        std::string report;
    };

    // Owner's thread. Discards input the reader has not taken yet, then writes `bytes` (at most
    // WRITE_BUFFER_SIZE of them) and returns once they have left or the write time-out (10 ms a
    // byte and 200 ms) has passed. Output already written is never dropped, so a far end that
    // reads late still gets every frame whole. Shows nothing: the caller shows the report.
    WriteResult Write(std::span<const std::uint8_t> bytes);

    // Fills `list` with the COM numbers 0..39 that can be opened now, ascending, then NO_PORT;
    // returns how many were found. Nothing is configured or reported.
    static int ListPorts(std::uint8_t list[PORT_LIST_SIZE]);

    // The COM number of the last Initialise; NO_PORT after an InitialisePath.
    unsigned ComNumber() const { return m_comNumber; }
    // The device the port opened, for reports and hints ("" before the first Initialise).
    const std::string& DevicePath() const { return m_devicePath; }
    // The errno of the last Initialise that could not open its device (EBUSY when another holder
    // has it), 0 after a successful one; for the owner's hints.
    int OpenError() const { return m_openError; }

  private:
    struct HandOffChannel;
    enum class DrainResult { Empty, Stopped, Failed };

    void ReaderLoop();
    DrainResult DrainInput(int device);
    std::string FailureReport(const char* step, int error) const;
    void ReportFailure(const char* step, int error);
    void StopReader();
    bool HandOff(std::function<void()> task);
    void CloseDevice();
    bool ShutdownSignalled() const;
    // True for the one caller that first marks the line gone (and should report it).
    bool MarkLineGone() { return !m_lineGone.exchange(true); }
    const char* Configure(int device, int baudRate, int* error);
    int Open(IPortOwner* owner, const std::string& path, unsigned comNumber, int baudRate);

    IPortOwner* m_owner = nullptr;
    std::thread m_readerThread;
    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_readerRunning{false};
    int m_shutdownEvent = -1;  // eventfd; readable once shutdown is signalled
    std::atomic<int> m_device{-1};
    // Set by whichever thread first finds the device gone (a hang-up, EIO, ENXIO, ...), so that a
    // line that dies is reported once, not by every write and the reader in turn.
    std::atomic<bool> m_lineGone{false};
    struct termios m_lineSettings {};
    unsigned m_comNumber = 0;
    std::string m_openedPath;  // as the caller gave it, for the reports of a port opened by path
    std::string m_devicePath;
    int m_openError = 0;
    // Allocated once with the port; Write copies each frame here before it goes out.
    std::unique_ptr<std::uint8_t[]> m_writeBuffer;

    // The synchronous hand-off. Shared with every task posted to the owner, so a task that runs
    // after the port is gone, or after its hand-off was given up, finds out and does nothing.
    std::shared_ptr<HandOffChannel> m_channel;
};

}  // namespace tarvex
