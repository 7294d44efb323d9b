// The network port: against a telnet server played here, which records every byte the port sends
// and answers the com-port option as told, and against a real ser2net in front of a
// pseudo-terminal whose far end the test holds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <netdb.h>
#include <cerrno>
#include <numeric>

#include "serial/network_port.h"
#include "serial/port_address.h"
#include "serial/telnet_codec.h"
#include "serial_test_support.h"
#include "support/ser2net_process.h"

namespace tarvex::test {
namespace {

using namespace std::chrono_literals;
using namespace telnet;
using Bytes = std::vector<std::uint8_t>;

bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A telnet server with the com-port option on a loopback port of its own, one connection at a
// time. It records what the client sends and answers the negotiation as its policy says.
class FakeServer {
  public:
    // The policy governs only the answer to the client's WILL COM_PORT: DO, DONT or nothing. A
    // sub-negotiation that arrives is answered whatever the policy is.
    enum class ComPort { Agree, Refuse, Silent };

    // An answeredBaud of 0 means the server echoes the baud it was asked for; another value is
    // sent back in its place.
    explicit FakeServer(ComPort policy = ComPort::Agree, std::uint32_t answeredBaud = 0)
        : m_policy(policy), m_answeredBaud(answeredBaud) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // sin_port is still 0 here, so bind lets the kernel pick a free port and getsockname reads
        // back which one it was.
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 1) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listening socket: " << std::strerror(errno);
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag is up before shutdown wakes the poll, and the descriptors are
    // closed only after the join, when Serve can no longer be using them. With a client connected,
    // the 50 ms poll timeout is what lets Serve notice the flag.
    ~FakeServer() {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        close(m_listen);
        if (m_client >= 0) {
            close(m_client);
        }
    }

    std::string Address() const { return "rfc2217://127.0.0.1:" + std::to_string(m_port); }
    Bytes Received() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }
    void ClearReceived() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received.clear();
    }
    bool ClientGone() const { return m_clientGone; }
    // Sends raw bytes, telnet commands and escapes as they are.
    void Send(const Bytes& bytes) {
        // Serve holds the same lock while it replies, so these bytes can't land in the middle of a
        // reply. MSG_NOSIGNAL makes a broken connection an error for the assertion, where SIGPIPE
        // would end the whole test program.
        std::lock_guard<std::mutex> guard(m_lock);
        ASSERT_EQ(send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void Hang() {
        std::lock_guard<std::mutex> guard(m_lock);
        // shutdown rather than close: the client sees the end of the stream, while the descriptor
        // stays valid for Serve, whose recv then returns 0 and sets m_clientGone.
        shutdown(m_client, SHUT_RDWR);
    }
    bool WaitForBytes(const Bytes& needle) {
        return WaitUntil([&] { return Contains(Received(), needle); });
    }

  private:
    void Serve() {
        pollfd accept{m_listen, POLLIN, 0};
        while (!m_stop && poll(&accept, 1, 50) <= 0) {
        }
        if (m_stop) {
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        }
        // Offset in m_received of the first byte not yet dealt with. A command cut in two by recv
        // is thus read again from its IAC once the rest has come.
        std::size_t parsed = 0;
        while (!m_stop) {
            pollfd in{m_client, POLLIN, 0};
            if (poll(&in, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t buffer[1024];
            const ssize_t n = recv(m_client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_clientGone = true;
                return;
            }
            // Held over both the append and the answers: Answer walks m_received by reference, and
            // its replies must not mix with what Send writes.
            std::lock_guard<std::mutex> guard(m_lock);
            m_received.insert(m_received.end(), buffer, buffer + n);
            parsed = Answer(parsed);
        }
    }

    // Answers each complete command past `from`; returns where the unanswered rest starts.
    std::size_t Answer(std::size_t from) {
        const Bytes& r = m_received;
        std::size_t i = from;
        while (i < r.size()) {
            if (r[i] != IAC) {
                ++i;
                continue;
            }
            if (i + 2 >= r.size()) {
                break;
            }
            if (r[i + 1] == WILL) {
                if (r[i + 2] == COM_PORT && m_policy != ComPort::Silent) {
                    Reply({IAC, m_policy == ComPort::Agree ? DO : DONT, COM_PORT});
                }
                i += 3;
            } else if (r[i + 1] == SB) {
                // Looks for the closing IAC SE. A doubled 0xFF is stepped over as a pair, so in FF
                // FF F0 the F0 is a data byte and does not, with the second FF, count as the end.
                std::size_t end = i + 2;
                while (end + 1 < r.size() && !(r[end] == IAC && r[end + 1] == SE)) {
                    end += r[end] == IAC ? 2 : 1;
                }
                // i is left on the opening IAC, so a sub-negotiation whose end has not arrived is
                // scanned again from its start after the next recv.
                if (end + 1 >= r.size() || i + 3 >= end) {
                    break;
                }
                // The value follows IAC, SB, the option and the command byte. For SET_BAUDRATE
                // with 19200, which is 00 00 4B 00, it fills i + 4 to i + 7 and end is i + 8.
                Bytes value(r.begin() + static_cast<long>(i) + 4,
                            r.begin() + static_cast<long>(end));
                if (r[i + 3] == SET_BAUDRATE && m_answeredBaud != 0) {
                    value = {static_cast<std::uint8_t>(m_answeredBaud >> 24),
                             static_cast<std::uint8_t>(m_answeredBaud >> 16),
                             static_cast<std::uint8_t>(m_answeredBaud >> 8),
                             static_cast<std::uint8_t>(m_answeredBaud)};
                }
                // The answer carries the command's code raised by SERVER_OFFSET and the value the
                // server claims to have set; sending back the client's own value means it was
                // accepted.
                Reply(ComPortCommand(static_cast<std::uint8_t>(r[i + 3] + SERVER_OFFSET), value));
                i = end + 2;
            } else {
                i += r[i + 1] == IAC ? 2 : 3;
            }
        }
        return i;
    }

    // Takes no lock, because Answer calls it with m_lock already held and a std::mutex must not be
    // locked twice by one thread.
    void Reply(const Bytes& bytes) { send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    ComPort m_policy;
    std::uint32_t m_answeredBaud;
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    mutable std::mutex m_lock;
    Bytes m_received;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_clientGone{false};
    std::thread m_thread;
};

Bytes EveryByteValue() {
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

TEST(NetworkPortTelnetTest, OpeningNegotiatesTheComPortOptionAndSetsTheLine) {
    FakeServer server;
    LoopOwner owner;
    CNetworkPort port;
    int opened = -1;
    owner.Run([&] { opened = port.Open(&owner, server.Address(), NO_PORT, 19200); });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.ServerBaud(), 19200u);
    EXPECT_EQ(owner.ReportCount(), 0u);
    const Bytes sent = server.Received();
    EXPECT_TRUE(Contains(sent, {IAC, WILL, COM_PORT}));
    EXPECT_TRUE(Contains(sent, {IAC, WILL, BINARY}));
    EXPECT_TRUE(Contains(sent, {IAC, DO, BINARY}));
    EXPECT_TRUE(Contains(sent, LineSettingCommands(19200)));
    EXPECT_TRUE(Contains(sent, {IAC, SB, COM_PORT, SET_CONTROL, CONTROL_NO_FLOW, IAC, SE}));
    EXPECT_EQ(port.DevicePath(), server.Address());
}

// Before every frame the server is told to purge what it received from the line, then the frame
// goes with its 0xFF bytes doubled; the server's doubled 0xFF arrive single.
TEST(NetworkPortTelnetTest, FramesGoEscapedAfterAPurgeAndEscapedBytesArriveWhole) {
    FakeServer server;
    LoopOwner owner;
    CNetworkPort port;
    owner.Run([&] {
        ASSERT_EQ(port.Open(&owner, server.Address(), NO_PORT, 115200), 1);
        port.StartReader();
    });
    // Drops the bytes of the opening, so the searches below can match only what arrives after it.
    server.ClearReceived();
    const Bytes frame = EveryByteValue();
    IPort::WriteResult result;
    owner.Run([&] { result = port.Write(frame); });
    EXPECT_EQ(result.status, IPort::WriteStatus::Written);
    // sent counts the frame's own 256 bytes; the purge and the doubling of 0xFF are not in it.
    EXPECT_EQ(result.sent, frame.size());
    Bytes wire;
    AppendTelnetData(frame, wire);
    const std::uint8_t what = PURGE_SERVER_RECEIVE;
    ASSERT_TRUE(server.WaitForBytes(wire));
    EXPECT_TRUE(Contains(server.Received(), Concat({ComPortCommand(PURGE_DATA, {&what, 1}), wire})))
        << "the purge goes right before the frame";

    // Data, a negotiation the client refuses, an empty sub-negotiation, data again.
    server.Send(Concat({wire, {IAC, WILL, 1}, {IAC, SB, IAC, SE}, {0x01, IAC, IAC}}));
    // The two extra bytes are 0x01 and the 0xFF that IAC IAC stands for; the refused option and
    // the empty sub-negotiation must add none.
    ASSERT_TRUE(WaitUntil([&] { return owner.ByteCount() == frame.size() + 2; }));
    owner.Settle();
    EXPECT_EQ(owner.ByteValues(), Concat({frame, {0x01, 0xFF}}));
    EXPECT_TRUE(server.WaitForBytes({IAC, DONT, 1}));
    for (const ReceivedByte& b : owner.Bytes()) {
        EXPECT_TRUE(b.onOwnerThread);
        EXPECT_EQ(b.com, NO_PORT);
    }
    owner.Run([&] { port.SignalShutdown(); });
}

// The name becomes the test's suffix, so it may hold only letters, digits and underscores. step
// and reason are pieces of text the report must contain.
struct SetUpCase {
    const char* name;
    FakeServer::ComPort policy;
    std::uint32_t answeredBaud;
    const char* step;
    const char* reason;
};

// Found by googletest through the argument's namespace; without it a failure would print the
// struct as raw bytes.
void PrintTo(const SetUpCase& c, std::ostream* os) {
    *os << c.name;
}

class NetworkPortSetUpTest : public ::testing::TestWithParam<SetUpCase> {};

// A server that will not set the line leaves an open port and one report naming the step, as a
// device whose set-up failed does.
TEST_P(NetworkPortSetUpTest, AServerThatWillNotSetTheLineIsReportedOnceAndStaysOpen) {
    const SetUpCase& c = GetParam();
    FakeServer server(c.policy, c.answeredBaud);
    LoopOwner owner;
    CNetworkPort port;
    int opened = -1;
    owner.Run([&] { opened = port.Open(&owner, server.Address(), NO_PORT, 9600); });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(port.IsOpen());
    const std::vector<Report> reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].text.find(c.step), std::string::npos) << reports[0].text;
    EXPECT_NE(reports[0].text.find(c.reason), std::string::npos) << reports[0].text;
    EXPECT_NE(reports[0].text.find("Port: " + server.Address()), std::string::npos)
        << reports[0].text;
}

// The first two servers fail the same step and differ in the reason. The third agrees to the
// option but answers the request for 9600 with 38400, so the mismatch is what gets reported, under
// another step.
INSTANTIATE_TEST_SUITE_P(
    Servers, NetworkPortSetUpTest,
    ::testing::Values(
        SetUpCase{"Refuses", FakeServer::ComPort::Refuse, 0, "SetCommState()", "not supported"},
        SetUpCase{"NeverAnswers", FakeServer::ComPort::Silent, 0, "SetCommState()", "timed out"},
        SetUpCase{"OtherBaud", FakeServer::ComPort::Agree, 38400, "BuildCommDCB()", "Invalid"}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

TEST(NetworkPortTelnetTest, ShutdownClosesTheConnection) {
    FakeServer server;
    LoopOwner owner;
    CNetworkPort port;
    owner.Run([&] {
        ASSERT_EQ(port.Open(&owner, server.Address(), NO_PORT, 115200), 1);
        port.StartReader();
        // Shutdown comes in the same run as StartReader, so it also has to work on a reader that
        // has barely begun.
        port.SignalShutdown();
    });
    EXPECT_TRUE(WaitUntil([&] { return !port.IsOpen(); }));
    EXPECT_TRUE(WaitUntil([&] { return server.ClientGone(); }));
    EXPECT_EQ(owner.ReportCount(), 0u);
}

// The server ends the connection: reported once by the reader, and a later write sends nothing
// and reports nothing more.
TEST(NetworkPortTelnetTest, AConnectionTheServerEndsIsReportedOnceAndWritesThenSendNothing) {
    FakeServer server;
    LoopOwner owner;
    CNetworkPort port;
    owner.Run([&] {
        ASSERT_EQ(port.Open(&owner, server.Address(), NO_PORT, 115200), 1);
        port.StartReader();
    });
    server.Hang();
    // Waiting for the report first makes sure the port has noticed the end before Write is tried.
    ASSERT_TRUE(WaitUntil([&] { return owner.ReportCount() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return !port.IsOpen(); }));
    IPort::WriteResult result;
    owner.Run([&] { result = port.Write(Bytes{1, 2, 3}); });
    EXPECT_EQ(result.status, IPort::WriteStatus::Closed);
    EXPECT_EQ(result.sent, 0u);
    EXPECT_TRUE(result.report.empty());
    owner.Settle();
    const std::vector<Report> reports = owner.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].text.find("ReadFile()"), std::string::npos) << reports[0].text;
    EXPECT_TRUE(reports[0].onOwnerThread);
}

TEST(NetworkPortTest, ARefusedAddressIsNotOpenedAndNothingIsReported) {
    const int free = unittest::Ser2net::FreePort();
    ASSERT_GT(free, 0);
    for (const char* scheme : {"tcp", "rfc2217"}) {
        LoopOwner owner;
        CNetworkPort port;
        const std::string address = std::string(scheme) + "://127.0.0.1:" + std::to_string(free);
        int opened = -1;
        owner.Run([&] { opened = port.Open(&owner, address, NO_PORT, 115200); });
        // 0 and not 1: unlike a failed line setting, a failed connection leaves nothing open. The
        // cause is kept in OpenError instead of going out as a report.
        EXPECT_EQ(opened, 0) << address;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.OpenError(), ECONNREFUSED);
        EXPECT_EQ(NetworkOpenErrorText(port.OpenError()), "Connection refused");
        EXPECT_EQ(owner.ReportCount(), 0u);
    }
    // NetworkOpenErrorText takes one int from two sources, errno values and the codes of
    // getaddrinfo. glibc makes the latter negative, so the two can't collide.
    EXPECT_EQ(NetworkOpenErrorText(EAI_NONAME), gai_strerror(EAI_NONAME));
}

TEST(NetworkPortTest, TheFactoryMakesTheNetworkPortForNetworkAddressesOnly) {
    EXPECT_NE(dynamic_cast<CNetworkPort*>(MakePortFor("tcp://127.0.0.1:1").get()), nullptr);
    EXPECT_NE(dynamic_cast<CNetworkPort*>(MakePortFor("RFC2217://h:2").get()), nullptr);
    EXPECT_EQ(dynamic_cast<CNetworkPort*>(MakePortFor("/dev/ttyUSB10").get()), nullptr);
    EXPECT_EQ(dynamic_cast<CNetworkPort*>(MakePortFor("COM3").get()), nullptr);
}

// Through ser2net to a pseudo-terminal whose far end the test holds.
using Mode = unittest::Ser2net::Mode;

// Reads the speed through the observer descriptor. A failed read gives B0, which no case expects,
// so it shows up as a failure.
speed_t LineSpeed(const Pty& pty) {
    struct termios settings {};
    return tcgetattr(pty.observer, &settings) == 0 ? cfgetospeed(&settings) : B0;
}

// On Linux the B constants are codes and not the rates themselves, so each rate is paired with its
// constant.
struct BaudCase {
    int baud;
    speed_t speed;
};

void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << c.baud;
}

class Ser2netBaudTest : public ::testing::TestWithParam<BaudCase> {};

// The baud asked for over RFC 2217 is the one the line behind the gateway has; raw TCP leaves
// the gateway's own setting, whatever the client asks.
TEST_P(Ser2netBaudTest, TheLineHasTheBaudTheClientAskedForOverRfc2217Only) {
    const BaudCase& c = GetParam();
    for (const Mode mode : {Mode::Rfc2217, Mode::Raw}) {
        Pty pty;
        unittest::Ser2net server;
        // The gateway starts at 38400, a rate none of the cases asks for, so the speed found
        // afterwards tells who set it.
        ASSERT_TRUE(server.Start(pty.path, mode, "38400n81")) << server.Error();
        LoopOwner owner;
        CNetworkPort port;
        owner.Run([&] {
            ASSERT_EQ(port.Open(&owner, server.Address(), NO_PORT, c.baud), 1);
            port.StartReader();
        });
        // The gateway opens the line when the client connects; one frame through shows it has.
        IPort::WriteResult result;
        owner.Run([&] { result = port.Write(Bytes{0xFF, 0x00, 0xFF}); });
        EXPECT_EQ(result.status, IPort::WriteStatus::Written);
        // Over RFC 2217 each 0xFF is doubled on the connection and over raw TCP it is not; on the
        // line the same three bytes must come out either way.
        EXPECT_EQ(pty.Receive(3), (Bytes{0xFF, 0x00, 0xFF}));
        EXPECT_EQ(LineSpeed(pty), mode == Mode::Rfc2217 ? c.speed : B38400);
        EXPECT_EQ(port.ServerBaud(), mode == Mode::Rfc2217 ? static_cast<unsigned>(c.baud) : 0u);
        // The streamed message is evaluated only when the check fails, and then there is at least
        // one report to index.
        EXPECT_EQ(owner.ReportCount(), 0u) << owner.Reports()[0].text;

        // The other direction: all 256 values must pass unchanged, which fails if the terminal or
        // the telnet decoding treats one of them as special.
        pty.Send(EveryByteValue());
        EXPECT_TRUE(WaitUntil([&] { return owner.ByteCount() == 256; }));
        owner.Settle();
        EXPECT_EQ(owner.ByteValues(), EveryByteValue());
        owner.Run([&] { port.SignalShutdown(); });
        EXPECT_TRUE(WaitUntil([&] { return !port.IsOpen(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Ser2netBaudTest,
                         ::testing::Values(BaudCase{9600, B9600}, BaudCase{19200, B19200},
                                           BaudCase{115200, B115200}),
                         [](const ::testing::TestParamInfo<BaudCase>& info) {
                             return std::to_string(info.param.baud);
                         });

}  // namespace
}  // namespace tarvex::test
