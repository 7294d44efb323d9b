// Arbitrary byte streams through the telnet decoder as a server might send them, and arbitrary
// data through the escaping and back. The decoder must never hand out more data than came in,
// never answer more than one command per command received, keep no more of a sub-negotiation than
// its limit, and give back exactly the data that was escaped, whatever telnet commands stand
// between the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "serial/telnet_codec.h"

namespace {

using tarvex::CTelnetDecoder;
namespace telnet = tarvex::telnet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As received: every byte once, the answers taken at the points the input's own first byte
    // picks, as a socket read would split them.
    {
        CTelnetDecoder decoder;
        const bool greeted = size > 0 && (data[0] & 1) != 0;
        if (greeted) {
            decoder.Greeting();
        }
        const std::size_t split = size > 0 ? 1 + data[0] % 16 : 1;
        std::size_t out = 0;
        std::size_t replied = 0;
        for (std::size_t i = 0; i < size; ++i) {
            std::uint8_t byte = 0;
            if (decoder.Feed(data[i], &byte)) {
                ++out;
            }
            if (i % split == 0) {
                replied += decoder.TakeReply().size();
            }
        }
        replied += decoder.TakeReply().size();
        Require(out <= size);
        // Each answer is three bytes and answers a command of at least three.
        Require(replied % 3 == 0 && replied <= size);
        Require(decoder.ServerBaud() == 0 || decoder.Answered(telnet::SET_BAUDRATE));
    }

    // As sent: the input is data, escaped; a negotiation and an answered command put between
    // every few bytes must leave the data as it was.
    {
        std::vector<std::uint8_t> payload(data, data + size);
        std::vector<std::uint8_t> wire;
        for (std::size_t i = 0; i < size; ++i) {
            tarvex::AppendTelnetData({&payload[i], 1}, wire);
            if (i % 7 == 3) {
                wire.insert(wire.end(), {telnet::IAC, telnet::WILL, payload[i]});
            }
            if (i % 11 == 5) {
                const std::vector<std::uint8_t> answer = tarvex::ComPortCommand(
                    static_cast<std::uint8_t>(telnet::SERVER_OFFSET + payload[i] % 13),
                    {payload.data(), i + 1 < 8 ? i + 1 : 8});
                wire.insert(wire.end(), answer.begin(), answer.end());
            }
        }
        CTelnetDecoder decoder;
        decoder.Greeting();
        std::vector<std::uint8_t> back;
        for (const std::uint8_t byte : wire) {
            std::uint8_t out = 0;
            if (decoder.Feed(byte, &out)) {
                back.push_back(out);
            }
        }
        Require(back == payload);
    }
    return 0;
}
