/*
 * Encodes the client's outgoing telnet bytes and decodes the server's stream one byte at a time.
 * The free functions build escaped data and com-port commands without keeping state, while the
 * decoder remembers its place in a sequence and how far each option has been agreed. Feed drives
 * it: option verbs go to Negotiate, which queues answers for TakeReply, and a finished
 * sub-negotiation goes to EndSubnegotiation, which notes what the server confirmed. Greeting
 * belongs before the first Feed, because it marks options as asked so that the server's replies
 * are not answered again.
 */
#include "serial/telnet_codec.h"

namespace tarvex {

using namespace telnet;

// Adds to what `out` already holds: 1, 255, 2 goes on as 1, 255, 255, 2. Undoubled, the 255 would
// be read as the start of a command.
void AppendTelnetData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    for (const std::uint8_t byte : data) {
        out.push_back(byte);
        if (byte == IAC) {
            out.push_back(IAC);
        }
    }
}

// PURGE_DATA with the value 1 becomes 255 250 44 12 1 255 240. The closing IAC SE must bypass the
// escaping, or it would read as data.
std::vector<std::uint8_t> ComPortCommand(std::uint8_t command,
                                         std::span<const std::uint8_t> value) {
    std::vector<std::uint8_t> out{IAC, SB, COM_PORT, command};
    AppendTelnetData(value, out);
    out.push_back(IAC);
    out.push_back(SE);
    return out;
}

std::vector<std::uint8_t> LineSettingCommands(std::uint32_t baud) {
    // High byte first: 9600 is 0x2580 and goes out as 0, 0, 37, 128. A rate with a 0xFF byte
    // relies on ComPortCommand to double it.
    const std::uint8_t rate[4] = {
        static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
        static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
    std::vector<std::uint8_t> out = ComPortCommand(SET_BAUDRATE, rate);
    const auto add = [&out](std::uint8_t command, std::uint8_t value) {
        const std::vector<std::uint8_t> one = ComPortCommand(command, {&value, 1});
        out.insert(out.end(), one.begin(), one.end());
    };
    add(SET_DATASIZE, 8);
    add(SET_PARITY, PARITY_NONE);
    add(SET_STOPSIZE, STOPSIZE_1);
    add(SET_CONTROL, CONTROL_NO_FLOW);
    return out;
}

std::vector<std::uint8_t> CTelnetDecoder::Greeting() {
    std::vector<std::uint8_t> out;
    for (const std::uint8_t option : {BINARY, SGA}) {
        // The bytes are returned, not queued in m_reply, so the caller has to send them itself.
        out.insert(out.end(), {IAC, WILL, option, IAC, DO, option});
        m_us[option] = Side::Asked;
        m_him[option] = Side::Asked;
    }
    out.insert(out.end(), {IAC, WILL, COM_PORT});
    m_us[COM_PORT] = Side::Asked;
    m_comPort = ComPort::Asked;
    return out;
}

bool CTelnetDecoder::Wanted(std::uint8_t option) {
    return option == BINARY || option == SGA || option == COM_PORT;
}

void CTelnetDecoder::Send(std::uint8_t verb, std::uint8_t option) {
    m_reply.insert(m_reply.end(), {IAC, verb, option});
}

// Answers only what changes an option's state, so two ends that both answer can never loop.
void CTelnetDecoder::Negotiate(std::uint8_t verb, std::uint8_t option) {
    const bool comPort = option == COM_PORT;
    switch (verb) {
        case WILL:
            // The server's com-port side means nothing to a client; binary and no go-aheads are
            // welcome. An unwanted option is refused each time it is offered.
            if (Wanted(option) && !comPort) {
                // Off means the server offered first and still needs an answer. After Asked, this
                // WILL is itself the answer to our DO, and another DO would be redundant.
                if (m_him[option] == Side::Off) {
                    Send(DO, option);
                }
                m_him[option] = Side::On;
            } else {
                Send(DONT, option);
                m_him[option] = Side::Off;
            }
            break;
        case WONT:
            // Only an option that was on is acknowledged; after Asked, the WONT is simply a
            // refusal.
            if (m_him[option] == Side::On) {
                Send(DONT, option);
            }
            m_him[option] = Side::Off;
            break;
        case DO:
            if (Wanted(option)) {
                if (m_us[option] == Side::Off) {
                    Send(WILL, option);
                }
                m_us[option] = Side::On;
                // Also reached from Refused, so a server that first declines and later sends DO
                // still ends as Accepted.
                if (comPort) {
                    m_comPort = ComPort::Accepted;
                }
            } else {
                Send(WONT, option);
            }
            break;
        case DONT:
            if (m_us[option] == Side::On) {
                Send(WONT, option);
            }
            m_us[option] = Side::Off;
            if (comPort) {
                m_comPort = ComPort::Refused;
            }
            break;
        default:
            break;
    }
}

void CTelnetDecoder::EndSubnegotiation() {
    // The first byte is the option, the second the server's command number: 101 answers command 1.
    // The strict comparison keeps command 0 out, and an overlong answer is ignored whole.
    if (!m_subOverflow && m_sub.size() >= 2 && m_sub[0] == COM_PORT && m_sub[1] > SERVER_OFFSET) {
        const unsigned command = m_sub[1] - SERVER_OFFSET;
        if (command < m_answered.size()) {
            m_answered[command] = true;
        }
        // Six bytes are option, command and a four-byte rate: 44, 101, 0, 0, 37, 128 gives 9600. A
        // shorter answer still counts as answered but leaves m_serverBaud as it was.
        if (command == SET_BAUDRATE && m_sub.size() >= 6) {
            m_serverBaud = (std::uint32_t{m_sub[2]} << 24) | (std::uint32_t{m_sub[3]} << 16) |
                           (std::uint32_t{m_sub[4]} << 8) | std::uint32_t{m_sub[5]};
        }
    }
    m_sub.clear();
    m_subOverflow = false;
}

// The state outlives the call, so a sequence may be split across reads at any point. `*data` is
// written only when the result is true.
bool CTelnetDecoder::Feed(std::uint8_t byte, std::uint8_t* data) {
    switch (m_state) {
        case State::Data:
            if (byte == IAC) {
                m_state = State::Iac;
                return false;
            }
            *data = byte;
            return true;
        case State::Iac:
            if (byte == IAC) {
                m_state = State::Data;
                *data = IAC;
                return true;
            }
            // The four verbs are consecutive, 251 to 254, and each needs the option byte that
            // follows.
            if (byte >= WILL && byte <= DONT) {
                m_verb = byte;
                m_state = State::Option;
            } else if (byte == SB) {
                m_sub.clear();
                m_subOverflow = false;
                m_state = State::Sub;
            } else {
                m_state = State::Data;  // NOP, GA, a stray SE, ...: nothing to do
            }
            return false;
        case State::Option:
            Negotiate(m_verb, byte);
            m_state = State::Data;
            return false;
        case State::Sub:
            if (byte == IAC) {
                m_state = State::SubIac;
            } else if (m_sub.size() < MAX_SUBNEGOTIATION) {
                m_sub.push_back(byte);
            } else {
                // Bytes past the limit are still consumed up to IAC SE; otherwise the tail would
                // leak out as data.
                m_subOverflow = true;
            }
            return false;
        case State::SubIac:
            if (byte == IAC) {
                // A doubled IAC is stored as one byte and takes one place of the limit.
                if (m_sub.size() < MAX_SUBNEGOTIATION) {
                    m_sub.push_back(IAC);
                } else {
                    m_subOverflow = true;
                }
                m_state = State::Sub;
                return false;
            }
            if (byte == SE) {
                EndSubnegotiation();
                m_state = State::Data;
                return false;
            }
            // Any other command cuts it short: what was collected is dropped unread, and the
            // command is taken as itself.
            m_sub.clear();
            m_subOverflow = false;
            m_state = State::Iac;
            // Recurses once at most: the state is now Iac, which never calls Feed. For IAC WILL
            // inside a sub-negotiation, WILL becomes the pending verb and the next byte its
            // option.
            return Feed(byte, data);
    }
    return false;
}

std::vector<std::uint8_t> CTelnetDecoder::TakeReply() {
    std::vector<std::uint8_t> reply;
    // The swap leaves the queue empty, so each answer is handed out once.
    reply.swap(m_reply);
    return reply;
}

}  // namespace tarvex
