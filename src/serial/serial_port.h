// The serial port on POSIX termios: a COM number or device path opened exclusively and set raw
// 8N1; the reader and its hand-off are the port interface's. Nothing of termios shows here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "serial/device_wait.h"
#include "serial/port.h"

namespace tarvex {

constexpr int PORT_LIST_SIZE = 40;

class CSerialPort : public IPort {
  public:
    CSerialPort();
    ~CSerialPort() override;

    // Opens the device at `address` exclusively and configures it raw 8N1 at `baudRate`, as the
    // interface promises.
    int Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
             int baudRate) override;
    bool IsOpen() const override;
    WriteResult Write(std::span<const std::uint8_t> bytes) override;
    void DiscardInput() override;

    // Fills `list` with the COM numbers 0..39 that can be opened now, ascending, then NO_PORT;
    // returns how many were found. Nothing is configured or reported.
    static int ListPorts(std::uint8_t list[PORT_LIST_SIZE]);

  protected:
    Wake WaitForInput(LineFault* fault, int timeoutMs) override;
    int InputDescriptor() const override;
    Take TakeByte(std::uint8_t* byte, LineFault* fault) override;
    void WakeForShutdown() override;
    bool ShutdownSignalled() const override;
    bool PurgeForReader() override;
    void CloseDevice() override;

  private:
    mutable std::recursive_mutex m_lock;
    CShutdownEvent m_shutdown;
    std::atomic<int> m_device{-1};
    // Allocated once with the port; Write copies each frame here before it goes out.
    std::unique_ptr<std::uint8_t[]> m_writeBuffer;
};

}  // namespace tarvex
