// The telnet codec on its own: escaping, the negotiation answers and the com-port answers.
#include <gtest/gtest.h>

#include <vector>

#include "serial/telnet_codec.h"

namespace tarvex {
namespace {

using namespace telnet;
using Bytes = std::vector<std::uint8_t>;

// What one run of input produced: the bytes the decoder handed on as data, and the protocol
// answers it wants sent back to the far end.
struct Decoded {
    Bytes data;
    Bytes reply;
};

// Feeds one byte at a time, as Feed returns true only when that byte completes a data byte;
// command bytes yield nothing. The reply is taken once at the end, so it holds the answers to the
// whole input in order. The decoder is passed by reference so the caller can query its state
// afterwards.
Decoded FeedAll(CTelnetDecoder& decoder, const Bytes& bytes) {
    Decoded out;
    for (const std::uint8_t byte : bytes) {
        std::uint8_t data = 0;
        if (decoder.Feed(byte, &data)) {
            out.data.push_back(data);
        }
    }
    out.reply = decoder.TakeReply();
    return out;
}

TEST(TelnetCodecTest, DataWithEveryByteValueSurvivesEscapingAndDecoding) {
    Bytes data;
    // Two rounds also put a data byte straight after an escaped 0xFF, since the second round's
    // 0x00 follows the first round's last value.
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value) {
            data.push_back(static_cast<std::uint8_t>(value));
        }
    }
    Bytes wire;
    AppendTelnetData(data, wire);
    // Only 0xFF is doubled, and it occurs once per round, so 512 data bytes become 514 on the
    // wire.
    EXPECT_EQ(wire.size(), data.size() + 2);
    CTelnetDecoder decoder;
    const Decoded out = FeedAll(decoder, wire);
    EXPECT_EQ(out.data, data);
    EXPECT_TRUE(out.reply.empty());
}

TEST(TelnetCodecTest, ComPortCommandsCarryTheirValueEscapedBetweenSbAndSe) {
    const std::uint8_t value[4] = {0x00, 0x00, 0xFF, 0x01};
    EXPECT_EQ(ComPortCommand(SET_BAUDRATE, value),
              (Bytes{IAC, SB, COM_PORT, SET_BAUDRATE, 0x00, 0x00, 0xFF, 0xFF, 0x01, IAC, SE}));
    const Bytes settings = LineSettingCommands(115200);
    // 115200 is 0x0001C200, sent high byte first as 00 01 C2 00. The other four commands carry a
    // single value byte each.
    EXPECT_EQ(settings, (Bytes{IAC, SB, COM_PORT, 1, 0x00, 0x01, 0xC2, 0x00, IAC, SE,  //
                               IAC, SB, COM_PORT, 2, 8,    IAC,  SE,                   //
                               IAC, SB, COM_PORT, 3, 1,    IAC,  SE,                   //
                               IAC, SB, COM_PORT, 4, 1,    IAC,  SE,                   //
                               IAC, SB, COM_PORT, 5, 1,    IAC,  SE}));
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct NegotiationCase {
    const char* name;
    Bytes received;
    Bytes reply;
    CTelnetDecoder::ComPort comPort;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NegotiationCase. Failures then show the case name instead of a dump of the struct.
void PrintTo(const NegotiationCase& c, std::ostream* os) {
    *os << c.name;
}

class TelnetNegotiationTest : public ::testing::TestWithParam<NegotiationCase> {};

// After the greeting: what the server says, what the client answers. An answer only where the
// state changes, so that two answering ends never loop.
TEST_P(TelnetNegotiationTest, AnswersWhatChangesAndNothingElse) {
    const NegotiationCase& c = GetParam();
    CTelnetDecoder decoder;
    // Marks the client's options as asked for, so that a server agreeing to them is no change and
    // gets no answer. The greeting's own bytes must not turn up in the reply taken later.
    decoder.Greeting();
    const Decoded out = FeedAll(decoder, c.received);
    EXPECT_EQ(out.reply, c.reply);
    EXPECT_TRUE(out.data.empty());
    EXPECT_EQ(decoder.ComPortState(), c.comPort);
}

using CP = CTelnetDecoder::ComPort;
// In TakesBinaryBack the WILL confirms what was asked and stays unanswered, while the WONT
// switches it off again and draws the DONT. RefusesTheComPort is silent because the option was
// never on. Only DO and DONT for COM_PORT move the com-port state; a WILL for it is declined and
// leaves it at Asked.
INSTANTIATE_TEST_SUITE_P(
    Server, TelnetNegotiationTest,
    ::testing::Values(
        NegotiationCase{
            "AgreesToAllAsked",
            {IAC, DO, COM_PORT, IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, SGA, IAC, WILL, SGA},
            {},
            CP::Accepted},
        NegotiationCase{"RefusesTheComPort", {IAC, DONT, COM_PORT}, {}, CP::Refused},
        NegotiationCase{"OffersEcho", {IAC, WILL, 1}, {IAC, DONT, 1}, CP::Asked},
        NegotiationCase{"AsksForTerminalType", {IAC, DO, 24}, {IAC, WONT, 24}, CP::Asked},
        NegotiationCase{
            "OffersItsComPortSide", {IAC, WILL, COM_PORT}, {IAC, DONT, COM_PORT}, CP::Asked},
        NegotiationCase{"TakesBinaryBack",
                        {IAC, WILL, BINARY, IAC, WONT, BINARY},
                        {IAC, DONT, BINARY},
                        CP::Asked},
        NegotiationCase{"AgreedThenDropsTheComPort",
                        {IAC, DO, COM_PORT, IAC, DONT, COM_PORT},
                        {IAC, WONT, COM_PORT},
                        CP::Refused},
        NegotiationCase{"NopsAndGoAheads", {IAC, 241, IAC, 249, IAC, SE}, {}, CP::Asked}),
    [](const ::testing::TestParamInfo<NegotiationCase>& info) { return info.param.name; });

TEST(TelnetCodecTest, TheServersComPortAnswersAreRecordedWithItsBaud) {
    CTelnetDecoder decoder;
    decoder.Greeting();
    EXPECT_FALSE(decoder.Answered(SET_BAUDRATE));
    // Interleaved with data, and the baud's 0xFF byte escaped.
    const Decoded out =
        FeedAll(decoder, {0x41, IAC, SB,  COM_PORT, 101,      0x00, 0x00,     IAC, IAC,
                          0x00, IAC, SE,  0x42,     IAC,      SB,   COM_PORT, 102, 8,
                          IAC,  SE,  IAC, SB,       COM_PORT, 112,  1,        IAC, SE});
    EXPECT_EQ(out.data, (Bytes{0x41, 0x42}));
    // Answered takes the client's command number, while the server's answers arrive 100 higher:
    // 101 for SET_BAUDRATE, 102 for SET_DATASIZE.
    EXPECT_TRUE(decoder.Answered(SET_BAUDRATE));
    EXPECT_TRUE(decoder.Answered(SET_DATASIZE));
    EXPECT_TRUE(decoder.Answered(PURGE_DATA));
    EXPECT_FALSE(decoder.Answered(SET_PARITY));
    // The doubled IAC collapses to one byte, leaving 00 00 FF 00.
    EXPECT_EQ(decoder.ServerBaud(), 0xFF00u);
}

// The client's own commands (below the server offset), other options' sub-negotiations, one too
// long to keep and one cut short by another command change nothing.
TEST(TelnetCodecTest, SubnegotiationsThatAreNoServerAnswerChangeNothing) {
    CTelnetDecoder decoder;
    // The first block would set a baud of 0x2580, or 9600, if the command number were not checked
    // against the server offset.
    Bytes received = {IAC, SB,  COM_PORT, SET_BAUDRATE, 0, 0,   0x25, 0x80, IAC,
                      SE,  IAC, SB,       24,           0, 'x', IAC,  SE};
    received.insert(received.end(), {IAC, SB, COM_PORT, 101});
    // With the option and command bytes in front, this exceeds the limit. Keeping a truncated
    // version would wrongly record a baud of 0x01010101.
    received.insert(received.end(), CTelnetDecoder::MAX_SUBNEGOTIATION, 0x01);
    received.insert(received.end(), {IAC, SE});
    // No IAC SE closes this block. The DO must drop the unfinished answer yet still be handled as
    // a negotiation itself, and 0x43 must come out as plain data.
    received.insert(received.end(), {IAC, SB, COM_PORT, 102, 8, IAC, DO, COM_PORT, 0x43});
    const Decoded out = FeedAll(decoder, received);
    EXPECT_EQ(out.data, (Bytes{0x43}));
    EXPECT_FALSE(decoder.Answered(SET_BAUDRATE));
    EXPECT_FALSE(decoder.Answered(SET_DATASIZE));
    EXPECT_EQ(decoder.ServerBaud(), 0u);
    EXPECT_EQ(decoder.ComPortState(), CP::Accepted);
    EXPECT_EQ(out.reply, (Bytes{IAC, WILL, COM_PORT}));  // never asked: the greeting was not sent
}

}  // namespace
}  // namespace tarvex
