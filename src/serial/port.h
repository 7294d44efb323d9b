// The port every holder talks to, whatever carries its bytes: opened by its address, writing whole
// frames, discarding what came in unread, shut down when told to, and a reader that hands every
// received byte to the owner on the owner's thread, waiting until the owner has taken it.
//
// The reader and its hand-off are written here once. A transport (the termios port, the tests'
// in-memory port) supplies only its device: opening it, waiting for input or the shutdown,
// taking one queued byte, writing, discarding, closing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace tarvex {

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

class IPort {
  public:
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

    // A transport's destructor stops the reader (StopReader) before its device goes.
    virtual ~IPort();
    IPort(const IPort&) = delete;
    IPort& operator=(const IPort&) = delete;

    // Owner's thread. Stops a running reader (waiting for it to end), then opens `address` and
    // sets it up for `baudRate`, raw 8N1. Returns 1 when the device was opened, also when a
    // set-up step then failed (that step is reported, the later ones skipped); 0 when it could
    // not be opened, with nothing reported. Bytes and reports carry `comNumber`, which is
    // NO_PORT for a port named by its address alone; reports then name the address.
    virtual int Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
                     int baudRate) = 0;
    // Owner's thread. Opens the device COM `comNumber` stands for (ComDevicePath: a virtual port
    // link first, then the fixed table).
    int Initialise(IPortOwner* owner, unsigned comNumber, int baudRate);
    // Owner's thread. Opens the device at `path`; the port has no COM number.
    int InitialisePath(IPortOwner* owner, const std::string& path, int baudRate);

    // Owner's thread, after an opening returned 1: discards what is queued either way and starts
    // the reader thread. Never two readers; nothing when no device is held.
    void StartReader();

    // Owner's thread, after an opening returned 1, for an owner whose own loop can wait on a
    // descriptor: discards what is queued either way, as StartReader does, but starts no thread.
    // The owner waits until OwnerReadHandle() is readable and then calls ServiceInput, which hands
    // it the bytes at once on its own thread. A tool that talks to many units at a time needs a
    // thread per unit less that way. False, with nothing changed, when no device is held or the
    // transport cannot be waited on by a descriptor; the owner then starts the reader.
    bool StartReadingOnOwner();
    // The descriptor the owner waits on while it reads on its own thread; -1 when it does not, or
    // no device is held any more.
    int OwnerReadHandle() const;
    // Owner's thread, reading on its own thread. Takes every byte that has arrived and gives each
    // to the owner in turn, as the reader would; a fault closes the device and is reported, once.
    // Nothing when nothing has arrived.
    void ServiceInput();

    // True while a device is held.
    virtual bool IsOpen() const = 0;

    // Owner's thread. Tells the reader to close the device and end. IsOpen stays true until the
    // reader has closed it, which it does once a hand-off in progress has returned; an owner
    // reading on its own thread has it closed once it has finished with the byte it is taking;
    // otherwise the device is closed at once.
    void SignalShutdown();

    // Owner's thread. Discards input the reader has not taken yet, then writes `bytes` (at most
    // WRITE_BUFFER_SIZE of them) and returns once they have left or the write time-out (10 ms a
    // byte and 200 ms) has passed. Output already written is never dropped, so a far end that
    // reads late still gets every frame whole. Shows nothing: the caller shows the report.
    virtual WriteResult Write(std::span<const std::uint8_t> bytes) = 0;

    // Owner's thread. Drops the bytes that have arrived and wait for the reader; output on its
    // way stays.
    virtual void DiscardInput() = 0;

    // The COM number of the last opening; NO_PORT after one by address.
    unsigned ComNumber() const { return m_comNumber; }
    // The device the port opened, for reports and hints ("" before the first opening).
    const std::string& DevicePath() const { return m_devicePath; }
    // The errno of the last opening that could not open its device (EBUSY when another holder
    // has it), 0 after a successful one; for the owner's hints.
    int OpenError() const { return m_openError; }

  protected:
    IPort();

    // A fault of the line, found by the transport on the reader's thread.
    struct LineFault {
        const char* step = nullptr;  // the failed step's name in the report
        int error = 0;               // its errno
        // The device has gone (hang-up, EIO, ...): reported once, whether the reader or a write
        // finds it first. Other faults are reported each time.
        bool gone = false;
    };
    // Idle only from a look that does not wait.
    enum class Wake { Shutdown, Input, Fault, Idle };
    enum class Take { Byte, Empty, Fault };

    // Waits until the shutdown is signalled or input has arrived, the shutdown winning when both
    // are there: without a time limit for `timeoutMs` -1 (the reader's thread), or not at all for
    // 0 (the owner's thread, reading on its own), Idle when neither is there.
    virtual Wake WaitForInput(LineFault* fault, int timeoutMs) = 0;
    // The descriptor that becomes readable with input or a fault, for an owner reading on its own
    // thread; -1 for a transport that cannot be waited on that way, which keeps its reader.
    virtual int InputDescriptor() const { return -1; }
    // Reader's thread. Takes one byte that has arrived, without waiting.
    virtual Take TakeByte(std::uint8_t* byte, LineFault* fault) = 0;
    // Any thread. Wakes a waiting reader for the shutdown; it stays signalled until the next
    // opening.
    virtual void WakeForShutdown() = 0;
    virtual bool ShutdownSignalled() const = 0;
    // Owner's thread, before a reader starts: discards what is queued either way. False when no
    // device is held.
    virtual bool PurgeForReader() = 0;
    // Any thread. Closes the device if one is held.
    virtual void CloseDevice() = 0;

    // The first steps of every Open: stops a running reader and takes the new owner, number and
    // address.
    void BeginOpen(IPortOwner* owner, const std::string& address, unsigned comNumber);
    // Ends a running reader, giving up a hand-off in flight. Every transport's destructor calls it
    // while its device can still be waited on.
    void StopReader();
    // True for the one caller that first marks the line gone (and should report it).
    bool MarkLineGone() { return !m_lineGone.exchange(true); }
    bool LineGone() const { return m_lineGone.load(); }
    // "WARNING:  <step> Failed with the following error: ..." naming this port.
    std::string FailureReport(const char* step, int error) const;
    // Shows the report through the owner; from the reader's thread by a hand-off.
    void ReportFailure(const char* step, int error);
    void SetDevicePath(std::string path) { m_devicePath = std::move(path); }
    void SetOpenError(int error) { m_openError = error; }

  private:
    struct HandOffChannel;
    enum class DrainResult { Empty, Stopped, Failed };

    void ReaderLoop();
    DrainResult DrainInput();
    void EndOnFault(const LineFault& fault);
    bool HandOff(std::function<void()> task);

    IPortOwner* m_owner = nullptr;
    std::thread m_readerThread;
    std::atomic<bool> m_readerRunning{false};
    // Input goes to the owner on its own thread (StartReadingOnOwner) until the next opening.
    bool m_readOnOwner = false;
    bool m_ownerTakingByte = false;  // the owner, reading on its own thread, is inside OnPortByte
    unsigned m_openings = 0;  // counts the openings, so a drain can tell that the port was reopened
    // Set by whichever thread first finds the device gone (a hang-up, EIO, ENXIO, ...), so that a
    // line that dies is reported once, not by every write and the reader in turn.
    std::atomic<bool> m_lineGone{false};
    unsigned m_comNumber = 0;
    std::string m_openedAddress;  // as the caller gave it, for the reports of a port without number
    std::string m_devicePath;
    int m_openError = 0;

    // The synchronous hand-off. Shared with every task posted to the owner, so a task that runs
    // after the port is gone, or after its hand-off was given up, finds out and does nothing.
    std::shared_ptr<HandOffChannel> m_channel;
};

// Makes a fresh, closed port; the finder and the probe make one for every number they try, and a
// test hands the window or the command line one of its own.
using PortFactory = std::function<std::unique_ptr<IPort>()>;

// The port for a serial device (the termios port).
std::unique_ptr<IPort> MakeSerialPort();

}  // namespace tarvex
