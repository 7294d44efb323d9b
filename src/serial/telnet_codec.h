// The client side of a telnet connection to a serial server: data bytes with IAC doubled, option
// negotiation for binary transmission, suppress-go-ahead and the com-port option, and the
// com-port commands that set the server's line (baud, data bits, parity, stop bits, flow control)
// and purge its buffers. Plain bytes in and out; the network port does the socket.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvex {

namespace telnet {
constexpr std::uint8_t IAC = 255;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t SB = 250;
constexpr std::uint8_t SE = 240;
constexpr std::uint8_t BINARY = 0;
constexpr std::uint8_t SGA = 3;
constexpr std::uint8_t COM_PORT = 44;

// Com-port commands; the server answers each with the same number plus SERVER_OFFSET.
constexpr std::uint8_t SET_BAUDRATE = 1;
constexpr std::uint8_t SET_DATASIZE = 2;
constexpr std::uint8_t SET_PARITY = 3;
constexpr std::uint8_t SET_STOPSIZE = 4;
constexpr std::uint8_t SET_CONTROL = 5;
constexpr std::uint8_t PURGE_DATA = 12;
constexpr std::uint8_t SERVER_OFFSET = 100;

constexpr std::uint8_t PARITY_NONE = 1;
constexpr std::uint8_t STOPSIZE_1 = 1;
constexpr std::uint8_t CONTROL_NO_FLOW = 1;
// What the server received from the serial line and has not sent on yet.
constexpr std::uint8_t PURGE_SERVER_RECEIVE = 1;
}  // namespace telnet

// Appends `data` to `out` with every 0xFF doubled.
void AppendTelnetData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

// IAC SB COM-PORT `command` value… IAC SE, the value escaped.
std::vector<std::uint8_t> ComPortCommand(std::uint8_t command, std::span<const std::uint8_t> value);

// The commands that set the server's line to `baud` 8N1 without flow control.
std::vector<std::uint8_t> LineSettingCommands(std::uint32_t baud);

class CTelnetDecoder {
  public:
    enum class ComPort { Asked, Accepted, Refused };
    // The largest sub-negotiation kept; the rest of a longer one is dropped (no server's answer
    // is longer than a signature).
    static constexpr std::size_t MAX_SUBNEGOTIATION = 64;

    // What the client says first: it will and wants binary and no go-aheads, and it will use the
    // com-port option.
    std::vector<std::uint8_t> Greeting();

    // One received byte. True with `*data` set when it is a data byte; telnet's own bytes are
    // taken in and answered through TakeReply.
    bool Feed(std::uint8_t byte, std::uint8_t* data);

    // The answers the received negotiation asks for, in order; emptied.
    std::vector<std::uint8_t> TakeReply();

    ComPort ComPortState() const { return m_comPort; }
    // Whether the server has answered com-port `command` (1..12), and the baud it answered.
    bool Answered(std::uint8_t command) const {
        return command < m_answered.size() && m_answered[command];
    }
    std::uint32_t ServerBaud() const { return m_serverBaud; }

  private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    enum class Side : std::uint8_t { Off, Asked, On };

    void Negotiate(std::uint8_t verb, std::uint8_t option);
    void EndSubnegotiation();
    void Send(std::uint8_t verb, std::uint8_t option);
    static bool Wanted(std::uint8_t option);

    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    std::vector<std::uint8_t> m_sub;
    bool m_subOverflow = false;
    std::vector<std::uint8_t> m_reply;
    std::array<Side, 256> m_us{};   // options this side performs
    std::array<Side, 256> m_him{};  // options the server performs
    ComPort m_comPort = ComPort::Asked;
    std::array<bool, 13> m_answered{};
    std::uint32_t m_serverBaud = 0;
};

}  // namespace tarvex
