// The port for a unit behind a serial server: a TCP connection to "tcp://HOST:PORT" (raw: the
// server keeps the line settings) or "rfc2217://HOST:PORT" (telnet with the com-port option: the
// line is set to the asked baud, 8N1, no flow control, and every discard of input also purges
// what the server has received from the line). The reader and its hand-off are the port
// interface's; the shutdown closes the connection.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "serial/device_wait.h"
#include "serial/port.h"
#include "serial/telnet_codec.h"

namespace tarvex {

class CNetworkPort : public IPort {
  public:
    CNetworkPort();
    ~CNetworkPort() override;

    // Connects to the network address `address`. Returns 0 with OpenError set (getaddrinfo's
    // negative code for a name that does not resolve, else the errno of the connection) when no
    // connection was made: a refused, unreachable or unanswering server. With the com-port option
    // the server's line is then set, and a server that refuses the option or does not confirm the
    // settings is reported, the port staying open as a device whose set-up failed stays open.
    int Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
             int baudRate) override;
    bool IsOpen() const override;
    WriteResult Write(std::span<const std::uint8_t> bytes) override;
    void DiscardInput() override;

    // The baud the server confirmed at the last opening by the com-port option; 0 otherwise.
    std::uint32_t ServerBaud() const { return m_serverBaud; }

  protected:
    Wake WaitForInput(LineFault* fault, int timeoutMs) override;
    int InputDescriptor() const override;
    Take TakeByte(std::uint8_t* byte, LineFault* fault) override;
    void WakeForShutdown() override;
    bool ShutdownSignalled() const override;
    bool PurgeForReader() override;
    void CloseDevice() override;

  private:
    // Reads what the socket holds without waiting, decoding telnet and answering its
    // negotiation; data bytes go to m_pending unless `keep` is false. False with `*error` set
    // (0 for the server's end of the connection) when the connection has ended.
    bool ReadAvailable(bool keep, int* error);
    // Sends `bytes` whole by `deadline`; the count sent, `*error` set on failure (0: time-out).
    std::size_t SendAll(std::span<const std::uint8_t> bytes,
                        std::chrono::steady_clock::time_point deadline, int* error);
    // Purges what waits on this side and, with the com-port option, what the server holds.
    void Purge();
    // The com-port set-up of a fresh connection; the failed step and its error, or nullptr.
    const char* SetUpLine(int baudRate, int* error);

    mutable std::recursive_mutex m_lock;
    CShutdownEvent m_shutdown;
    std::atomic<int> m_socket{-1};
    bool m_telnet = false;
    CTelnetDecoder m_decoder;
    std::deque<std::uint8_t> m_pending;  // decoded data not yet taken by the reader
    std::uint32_t m_serverBaud = 0;
};

std::unique_ptr<IPort> MakeNetworkPort();

}  // namespace tarvex
