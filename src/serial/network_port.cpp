/*
 * Carries a serial port over a TCP connection, either raw or as telnet with the com-port option.
 * Open resolves the address, connects and, for telnet, negotiates the line settings; WaitForInput
 * and TakeByte then serve the reader while Write sends frames. Received bytes pass through
 * ReadAvailable, which lets the decoder take out and answer telnet commands and queues the data in
 * m_pending. Socket, decoder and queue are shared under the recursive m_lock, which WaitForInput
 * releases before it blocks, so a waiting reader does not hold up a writer.
 */
#include "serial/network_port.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "serial/port_address.h"

namespace tarvex {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto WRITE_TIMEOUT_PER_BYTE = std::chrono::milliseconds(10);
constexpr auto WRITE_TIMEOUT_CONSTANT = std::chrono::milliseconds(200);
// A server that has not answered the connection by then is taken as unreachable.
constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(5);
// How long the server has to agree to the com-port option and confirm the line settings.
constexpr auto SET_UP_TIMEOUT = std::chrono::seconds(3);
// Telnet answers are a few bytes; a server that cannot take them this long has stopped reading.
constexpr auto REPLY_TIMEOUT = std::chrono::milliseconds(500);

// Rounds up, so 0.3 ms left becomes 1 and poll does not spin on a zero timeout just before the
// deadline. A deadline already past gives 0, not a negative number, which poll would take as no
// limit.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Tells errors that end the connection from those that fail a single write. 0 is what
// ReadAvailable gives for an orderly close by the peer.
bool ConnectionGone(int error) {
    return error == 0 || error == ECONNRESET || error == EPIPE || error == ENOTCONN ||
           error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH ||
           error == ECONNABORTED;
}

// One non-blocking connection attempt to `info`, bounded by `deadline`; the socket or -1 with
// `*error` set.
int ConnectOne(const addrinfo& info, Clock::time_point deadline, int* error) {
    const int fd =
        socket(info.ai_family, info.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, info.ai_protocol);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    if (connect(fd, info.ai_addr, info.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            *error = errno;
            close(fd);
            return -1;
        }
        pollfd wait{fd, POLLOUT, 0};
        int ready = 0;
        do {
            // The time left is worked out again after a signal, so interruptions do not stretch
            // the deadline.
            ready = poll(&wait, 1, MillisecondsLeft(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) {
            *error = ready == 0 ? ETIMEDOUT : errno;
            close(fd);
            return -1;
        }
        // A writable socket only says that the attempt is over; a refused connection looks the
        // same to poll. SO_ERROR holds the actual outcome.
        int result = 0;
        socklen_t length = sizeof result;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0 || result != 0) {
            *error = result != 0 ? result : errno;
            close(fd);
            return -1;
        }
    }
    // Frames are small and each waits for its answer: none may sit in Nagle's buffer.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

CNetworkPort::CNetworkPort() = default;

// StopReader comes first: a reader still at work after the close could use a descriptor number the
// system has since given to something else.
CNetworkPort::~CNetworkPort() {
    StopReader();
    CloseDevice();
}

std::unique_ptr<IPort> MakeNetworkPort() {
    return std::make_unique<CNetworkPort>();
}

// Returns 0 when no connection could be made and 1 once the socket is open. A telnet set-up that
// fails after that still gives 1 and is passed to ReportFailure instead.
int CNetworkPort::Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
                       int baudRate) {
    BeginOpen(owner, address, comNumber);
    CloseDevice();
    m_serverBaud = 0;
    // Renewed before any socket exists, so a failure here leaves nothing to undo.
    if (const int error = m_shutdown.Renew(); error != 0) {
        SetOpenError(error);
        return 0;
    }

    const AddressParse parse = ParsePortAddress(address);
    if (!parse.ok || !IsNetworkAddress(parse.address)) {
        SetOpenError(EINVAL);
        return 0;
    }
    SetDevicePath(parse.address.text);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(parse.address.port);
    const int resolved = getaddrinfo(parse.address.host.c_str(), service.c_str(), &hints, &found);
    if (resolved != 0) {
        // getaddrinfo returns its own codes, which are not errno values; only EAI_SYSTEM means
        // that the reason is in errno.
        SetOpenError(resolved == EAI_SYSTEM ? errno : resolved);
        return 0;
    }
    // One deadline covers all the addresses the name resolved to: if the first uses up 4 of the 5
    // seconds, the next has 1 left. When none connects, the error of the last attempt is the one
    // kept.
    const auto deadline = Clock::now() + CONNECT_TIMEOUT;
    int error = ECONNREFUSED;
    int fd = -1;
    for (const addrinfo* info = found; info != nullptr && fd < 0; info = info->ai_next) {
        fd = ConnectOne(*info, deadline, &error);
    }
    freeaddrinfo(found);
    if (fd < 0) {
        SetOpenError(error);
        return 0;
    }
    SetOpenError(0);

    const char* failedStep = nullptr;
    {
        // Held over the whole negotiation, so that no other thread can read the answers SetUpLine
        // waits for or send between its commands. ReadAvailable takes the lock again inside, which
        // is why it must be recursive.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_telnet = parse.address.kind == AddressKind::Rfc2217;
        m_decoder = CTelnetDecoder();
        m_pending.clear();
        m_socket.store(fd);
        if (m_telnet) {
            failedStep = SetUpLine(baudRate, &error);
        }
    }
    if (failedStep != nullptr) {
        ReportFailure(failedStep, error);
    }
    return 1;
}

// Works in two rounds under one deadline: the greeting, until the com-port option is agreed or
// refused, then the line settings, until all five are answered. Returns null on success, otherwise
// the name of the step to report. The caller holds m_lock.
const char* CNetworkPort::SetUpLine(int baudRate, int* error) {
    const auto deadline = Clock::now() + SET_UP_TIMEOUT;
    // Waits for `done`, reading and answering meanwhile; false with `*error` set when the
    // connection ended or the time ran out.
    const auto await = [&](auto done) {
        while (!done()) {
            pollfd wait{m_socket.load(), POLLIN, 0};
            const int left = MillisecondsLeft(deadline);
            const int ready = left > 0 ? poll(&wait, 1, left) : 0;
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                *error = ready == 0 ? ETIMEDOUT : errno;
                return false;
            }
            int readError = 0;
            // Reading is what moves the decoder on, and `done` looks at the decoder's state. Data
            // bytes that arrive before the line is set up are dropped.
            if (!ReadAvailable(false, &readError)) {
                *error = readError == 0 ? ECONNRESET : readError;
                return false;
            }
        }
        return true;
    };

    const std::vector<std::uint8_t> greeting = m_decoder.Greeting();
    if (SendAll(greeting, deadline, error) != greeting.size()) {
        return "SetCommState()";
    }
    if (!await([this] { return m_decoder.ComPortState() != CTelnetDecoder::ComPort::Asked; })) {
        return "SetCommState()";
    }
    if (m_decoder.ComPortState() == CTelnetDecoder::ComPort::Refused) {
        *error = EPROTONOSUPPORT;  // a raw port, or a telnet one without the com-port option
        return "SetCommState()";
    }
    const std::vector<std::uint8_t> settings =
        LineSettingCommands(static_cast<std::uint32_t>(baudRate));
    if (SendAll(settings, deadline, error) != settings.size()) {
        return "SetCommState()";
    }
    if (!await([this] {
            using namespace telnet;
            return m_decoder.Answered(SET_BAUDRATE) && m_decoder.Answered(SET_DATASIZE) &&
                   m_decoder.Answered(SET_PARITY) && m_decoder.Answered(SET_STOPSIZE) &&
                   m_decoder.Answered(SET_CONTROL);
        })) {
        return "SetCommState()";
    }
    // Stored before the comparison, so it keeps the server's rate even on failure: asked for
    // 115200 and answered 57600, it holds 57600 and the step fails.
    m_serverBaud = m_decoder.ServerBaud();
    if (m_serverBaud != static_cast<std::uint32_t>(baudRate)) {
        *error = EINVAL;  // the server's line cannot take the rate
        return "BuildCommDCB()";
    }
    return nullptr;
}

bool CNetworkPort::IsOpen() const {
    return m_socket.load() >= 0;
}

// Reads until the socket would block, then returns true. False means that reading or answering
// failed, with `*error` 0 for an orderly close by the peer; bytes queued before that stay in
// m_pending. Without `keep` the data is dropped, but telnet commands still reach the decoder, so a
// purge does not lose the server's answers.
bool CNetworkPort::ReadAvailable(bool keep, int* error) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int fd = m_socket.load();
    for (;;) {
        std::uint8_t buffer[512];
        const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0) {
            *error = 0;
            return false;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            *error = errno;
            return false;
        }
        // Acknowledged at once: a server that holds its next segment until our acknowledgement
        // (Nagle's rule) would otherwise wait out the delayed ACK behind each telnet answer.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        for (ssize_t i = 0; i < got; ++i) {
            std::uint8_t data = 0;
            const bool isData =
                m_telnet ? m_decoder.Feed(buffer[i], &data) : (data = buffer[i], true);
            if (isData && keep) {
                m_pending.push_back(data);
            }
        }
        if (m_telnet) {
            // Answers the decoder produced for this block go out here, on whichever thread is
            // reading, so callers need no step of their own for them.
            const std::vector<std::uint8_t> reply = m_decoder.TakeReply();
            int sendError = 0;
            if (!reply.empty() &&
                SendAll(reply, Clock::now() + REPLY_TIMEOUT, &sendError) != reply.size() &&
                sendError != 0) {
                *error = sendError;
                return false;
            }
        }
    }
}

// Returns how many bytes the socket took. A short count with `*error` 0 is a time-out, one with an
// errno a failed send, so callers must look at the count and not only at the error.
std::size_t CNetworkPort::SendAll(std::span<const std::uint8_t> bytes, Clock::time_point deadline,
                                  int* error) {
    const int fd = m_socket.load();
    std::size_t sent = 0;
    *error = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, sending on a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default; this way it is a plain EPIPE.
        const ssize_t n =
            send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            const int left = MillisecondsLeft(deadline);
            const int ready = left > 0 ? poll(&wait, 1, left) : 0;
            if (ready == 0) {
                return sent;  // time-out, error 0
            }
            if (ready < 0 && errno != EINTR) {
                *error = errno;
                return sent;
            }
            continue;
        }
        *error = n < 0 ? errno : EPIPE;
        return sent;
    }
    return sent;
}

// The caller holds m_lock and has checked that the socket is open.
void CNetworkPort::Purge() {
    m_pending.clear();
    int error = 0;
    // What waits in the socket is input as much as what the decoder has passed on. An ended
    // connection is left for the reader to find.
    ReadAvailable(false, &error);
    if (m_telnet) {
        // The server may hold bytes from its line that it has not forwarded yet; without this they
        // would arrive later and look like fresh input.
        const std::uint8_t what = telnet::PURGE_SERVER_RECEIVE;
        const std::vector<std::uint8_t> purge = ComPortCommand(telnet::PURGE_DATA, {&what, 1});
        SendAll(purge, Clock::now() + REPLY_TIMEOUT, &error);
    }
}

bool CNetworkPort::PurgeForReader() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_socket.load() < 0) {
        return false;
    }
    Purge();
    return true;
}

void CNetworkPort::DiscardInput() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_socket.load() >= 0) {
        Purge();
    }
}

void CNetworkPort::WakeForShutdown() {
    m_shutdown.Signal();
}

bool CNetworkPort::ShutdownSignalled() const {
    return m_shutdown.Signalled();
}

void CNetworkPort::CloseDevice() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The exchange hands the descriptor to one caller only, so a repeated call, as from Open and
    // then the destructor, closes nothing twice.
    const int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    m_pending.clear();
}

int CNetworkPort::InputDescriptor() const {
    return m_socket.load();
}

CNetworkPort::Wake CNetworkPort::WaitForInput(LineFault* fault, int timeoutMs) {
    {
        // One read can queue many bytes, and the socket need not become readable again for them.
        // Without this look at the queue they would sit there until more traffic came.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_pending.empty()) {
            return Wake::Input;
        }
    }
    short events = 0;
    int error = 0;
    switch (WaitOnDevice(m_shutdown, m_socket.load(), timeoutMs, &events, &error)) {
        case DeviceWait::Idle:
            return Wake::Idle;
        case DeviceWait::Shutdown:
            return Wake::Shutdown;
        case DeviceWait::Failed:
            *fault = {"WaitCommEvent()", error, false};
            return Wake::Fault;
        case DeviceWait::Device:
            break;
    }
    // A hang-up or an error is read as well: TakeByte then finds what ended the connection.
    if ((events & POLLNVAL) == 0) {
        // Input is only a hint: the socket may hold nothing but telnet commands, or a purge may
        // have emptied it meanwhile, and TakeByte then gives Empty.
        return Wake::Input;
    }
    *fault = {"WaitCommEvent()", EBADF, true};
    return Wake::Fault;
}

CNetworkPort::Take CNetworkPort::TakeByte(std::uint8_t* byte, LineFault* fault) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_pending.empty()) {
        if (m_socket.load() < 0) {
            return Take::Empty;
        }
        int error = 0;
        // Queued bytes go out before the fault. If a read brings 5 bytes and then the close, five
        // calls return them and the sixth, with the queue empty, reads again and reports the end.
        if (!ReadAvailable(true, &error) && m_pending.empty()) {
            *fault = {"ReadFile()", error == 0 ? ECONNRESET : error, true};
            return Take::Fault;
        }
        if (m_pending.empty()) {
            return Take::Empty;
        }
    }
    *byte = m_pending.front();
    m_pending.pop_front();
    return Take::Byte;
}

// Sends at most WRITE_BUFFER_SIZE bytes; a longer request has its first part sent and ends as
// Failed, since the count is compared with the full size.
CNetworkPort::WriteResult CNetworkPort::Write(std::span<const std::uint8_t> bytes) {
    WriteResult result;
    int error = 0;
    const char* failedStep = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_socket.load() < 0 || LineGone()) {
            return result;
        }
        const std::size_t length = std::min<std::size_t>(bytes.size(), WRITE_BUFFER_SIZE);
        const std::span<const std::uint8_t> frame = bytes.first(length);
        // Late bytes of an earlier exchange must not be taken for the answer to this frame.
        DiscardInput();

        std::vector<std::uint8_t> wire;
        if (m_telnet) {
            AppendTelnetData(frame, wire);
        } else {
            wire.assign(frame.begin(), frame.end());
        }
        // An 8-byte frame gets 10 * 8 + 200 = 280 ms. The length is the frame's own, so escaped
        // bytes add no time.
        const auto deadline =
            Clock::now() + WRITE_TIMEOUT_PER_BYTE * length + WRITE_TIMEOUT_CONSTANT;
        const std::size_t wireSent = SendAll(wire, deadline, &error);
        // The frame's bytes that went whole: an escaped 0xFF counts once both halves went.
        std::size_t sent = 0;
        // For the frame 01 FF 02 the wire carries 01 FF FF 02. With 2 wire bytes sent, 01 brings
        // onWire to 1 and FF to 3, which is past 2, so one frame byte counts as sent.
        for (std::size_t onWire = 0; sent < length; ++sent) {
            onWire += m_telnet && frame[sent] == telnet::IAC ? 2 : 1;
            if (onWire > wireSent) {
                break;
            }
        }
        // A time-out leaves the error at 0: the short count makes the status Failed, but no report
        // is made.
        if (error != 0) {
            failedStep = "WriteFile()";
        }
        result.sent = sent;
        result.status = failedStep == nullptr && sent == bytes.size() ? WriteStatus::Written
                                                                      : WriteStatus::Failed;
        // An error that ends the connection is reported only when MarkLineGone returns true; other
        // errors are reported regardless.
        if (failedStep != nullptr && ConnectionGone(error) && !MarkLineGone()) {
            failedStep = nullptr;
        }
    }
    if (failedStep != nullptr) {
        result.report = FailureReport(failedStep, error);
    }
    return result;
}

}  // namespace tarvex
