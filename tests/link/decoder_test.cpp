/*
 * Feeds hex byte strings to the UART stream decoder and checks which frames come out, in what
 * order, and how many bytes stay in the ring. Bytes go in through AppendByte and only ExtractFrame
 * classifies them, so a test controls when decoding happens by choosing when to drain. Table rows
 * run through FeedAndDrain and Drain with three ways of cutting the input. The single tests below
 * them cover rescans, the longest frame, wrapping at the ring end, a full ring, Reset and random
 * noise. Each test makes its own decoder, so no state passes between them.
 */
#include "link/decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "hex.h"
#include "link/frame.h"
#include "support/test_name.h"

using namespace tarvex;
using linktest::Bytes;
using linktest::Hex;
using linktest::ToHex;

namespace {

// Watches every classification: the packet buffer is never written past the longest frame, and
// the number of classifications shows whether held bytes are classified again.
class WatchedDecoder : public DecUartStream {
  public:
    unsigned classified = 0;
    std::uint32_t highestPosition = 0;

  protected:
    ClassifyResult Classify(std::uint32_t position, std::uint8_t byte,
                            std::uint8_t* packet) override {
        // Counts and checks first, then hands the byte to the real classifier unchanged, so
        // decoding runs as in the base class. EXPECT_LT does not stop the call, so a position that
        // is too high is reported and still passed on.
        ++classified;
        highestPosition = std::max(highestPosition, position);
        EXPECT_LT(position, MAX_FRAME) << "the candidate grew past the longest frame";
        return DecUartStream::Classify(position, byte, packet);
    }
};

// Holds copies, not pointers, because the decoder reuses its packet buffer for the next frame.
struct Extracted {
    std::vector<std::string> frames;  // in hex, in the order they came out
    std::vector<std::int32_t> lengths;
};

// Takes out frames until the decoder returns null, which means the bytes still held make no
// complete frame. Results are added to `out`, so one Extracted can collect over many calls.
void Drain(DecProtocolIF& decoder, Extracted& out) {
    std::int32_t length = -1;
    while (const std::uint8_t* frame = decoder.ExtractFrame(&length)) {
        out.frames.push_back(ToHex(Bytes(frame, frame + length)));
        out.lengths.push_back(length);
        // LEN does not count the two sync bytes or itself, hence the 3: LEN 04 makes a frame of 7
        // bytes.
        EXPECT_EQ(length, frame[FRAME_OFFSET_LEN] + 3);
        // Cleared so that a length the decoder did not write cannot pass for that of the frame
        // before.
        length = -1;
    }
}

enum class Feed { ByteByByte, AllAtOnce, InPiecesOfThree };

// Appends the input and drains after every `piece` bytes. The same input must give the same frames
// however it is cut, because a serial port may deliver it in pieces of any size.
Extracted FeedAndDrain(DecProtocolIF& decoder, const Bytes& input, Feed feed) {
    Extracted out;
    // For AllAtOnce the piece is the whole input, so the only drain follows the last byte. An
    // empty input makes it 0, but then the loop body with the modulo does not run.
    const std::size_t piece = feed == Feed::ByteByByte        ? 1
                              : feed == Feed::InPiecesOfThree ? 3
                                                              : input.size();
    for (std::size_t k = 0; k < input.size(); ++k) {
        decoder.AppendByte(input[k]);
        // The second condition drains a last short piece: 7 bytes in pieces of three are drained
        // after bytes 3, 6 and 7.
        if ((k + 1) % piece == 0 || k + 1 == input.size()) {
            Drain(decoder, out);
        }
    }
    return out;
}

// One input and what must be left after it. The name also becomes part of the test name, so it has
// to differ from row to row.
struct DecoderCase {
    const char* name;
    const char* input;
    std::vector<std::string> frames;
    std::uint32_t heldAfter;  // bytes left in the ring
};

// GoogleTest calls this to show a failing row by name and input instead of as raw bytes.
void PrintTo(const DecoderCase& c, std::ostream* os) {
    *os << c.name << ": " << c.input;
}

// The last byte of a frame is the XOR of everything from LEN up to it: 04^00^01^01 = 04 passes,
// while 05 in its place fails. LEN counts the bytes after it, check included, so LEN 1 is the
// shortest frame, with a check equal to LEN, and LEN 0 is refused because it leaves no room for a
// check. A refused candidate loses only its first byte and the rest is searched again, which is
// how a frame inside a false candidate is found.
const DecoderCase DECODER_CASES[] = {
    {"handshake", "F5 AA 04 00 01 01 04", {"F5 AA 04 00 01 01 04"}, 0},
    {"second sync 55", "F5 55 04 00 01 01 04", {"F5 55 04 00 01 01 04"}, 0},
    {"leading extra F5", "F5 F5 AA 04 00 01 01 04", {"F5 AA 04 00 01 01 04"}, 0},
    {"bad check", "F5 AA 04 00 01 01 05", {}, 0},
    {"bad check then a good frame",
     "F5 AA 04 00 01 01 05 F5 AA 04 01 01 01 05",
     {"F5 AA 04 01 01 01 05"},
     0},
    {"noise before", "00 FF AA 55 13 F5 00 F5 AA 04 00 01 01 04", {"F5 AA 04 00 01 01 04"}, 0},
    {"noise after", "F5 AA 04 00 01 01 04 01 02 03", {"F5 AA 04 00 01 01 04"}, 0},
    {"two frames",
     "F5 AA 04 00 01 01 04 F5 55 04 02 07 01 00",
     {"F5 AA 04 00 01 01 04", "F5 55 04 02 07 01 00"},
     0},
    {"LEN 1", "F5 AA 01 01", {"F5 AA 01 01"}, 0},
    {"LEN 2", "F5 AA 02 07 05", {"F5 AA 02 07 05"}, 0},
    {"LEN 3", "F5 AA 03 00 02 01", {"F5 AA 03 00 02 01"}, 0},
    {"LEN 0 then a frame", "F5 AA 00 F5 AA 04 00 01 01 04", {"F5 AA 04 00 01 01 04"}, 0},
    {"LEN 0 with zero check", "F5 AA 00 00 00 F5 AA 01 01", {"F5 AA 01 01"}, 0},
    {"LEN 0 twice", "F5 AA 00 F5 55 00 F5 AA 01 01", {"F5 AA 01 01"}, 0},
    {"frame inside a false candidate",
     // LEN 0x0E puts the candidate's check on the last byte of the second reply, where it fails;
     // both replies inside it are then found.
     "F5 AA 0E F5 AA 04 00 01 01 04 F5 AA 04 01 01 01 05",
     {"F5 AA 04 00 01 01 04", "F5 AA 04 01 01 01 05"},
     0},
    {"incomplete frame is held", "F5 AA 04 00 01", {}, 5},
    {"sync without more", "F5", {}, 1},
};

class DecoderCaseTest : public testing::TestWithParam<std::tuple<DecoderCase, Feed>> {};

// Comparing the whole list also catches extra frames and a wrong order. The held count shows that
// noise is dropped while an unfinished candidate is kept.
TEST_P(DecoderCaseTest, ExtractsExactlyTheCheckedFrames) {
    const auto& [row, feed] = GetParam();
    WatchedDecoder decoder;
    const Extracted out = FeedAndDrain(decoder, Hex(row.input), feed);
    EXPECT_EQ(out.frames, row.frames);
    EXPECT_EQ(decoder.Count(), row.heldAfter);
    // The scan position counts within the held bytes, so it can never be beyond them.
    EXPECT_LE(decoder.Scan(), decoder.Count());
}

// Combine runs each row with each way of feeding.
INSTANTIATE_TEST_SUITE_P(Cases, DecoderCaseTest,
                         testing::Combine(testing::ValuesIn(DECODER_CASES),
                                          testing::Values(Feed::ByteByByte, Feed::AllAtOnce,
                                                          Feed::InPiecesOfThree)),
                         [](const testing::TestParamInfo<std::tuple<DecoderCase, Feed>>& info) {
                             // Test names within a suite must be unique, so the suffix tells the
                             // three runs of a row apart.
                             const std::string name = TestName(std::get<0>(info.param).name);
                             const Feed feed = std::get<1>(info.param);
                             return name + (feed == Feed::ByteByByte  ? "_bytewise"
                                            : feed == Feed::AllAtOnce ? "_whole"
                                                                      : "_pieces");
                         });

// Asks for a frame after each of the first six bytes and must get null each time. The seventh byte
// is the check and completes the frame. A further call returns null, so a frame is handed out
// once.
TEST(Decoder, FrameComesOutWhenItsLastByteArrivesAndNotBefore) {
    DecUartStream decoder;
    const Bytes frame = Hex("F5 AA 04 00 01 01 04");
    for (std::size_t k = 0; k + 1 < frame.size(); ++k) {
        decoder.AppendByte(frame[k]);
        EXPECT_EQ(decoder.ExtractFrame(), nullptr) << "after byte " << k;
    }
    decoder.AppendByte(frame.back());
    std::int32_t length = 0;
    const std::uint8_t* out = decoder.ExtractFrame(&length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(Bytes(out, out + 7), frame);
    EXPECT_EQ(decoder.Count(), 0u);
    EXPECT_EQ(decoder.ExtractFrame(), nullptr);
}

// The length argument is optional. Without it a caller can still work out the length from the LEN
// byte, here 01 + 3 = 4.
TEST(Decoder, ExtractWithoutLengthPlaceStillReturnsTheFrame) {
    DecUartStream decoder;
    for (std::uint8_t b : Hex("F5 AA 01 01")) {
        decoder.AppendByte(b);
    }
    const std::uint8_t* out = decoder.ExtractFrame(nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ToHex(Bytes(out, out + 4)), "F5 AA 01 01");
}

// An extract after every byte must look only at the new one, giving 7 classifications for 7 bytes.
// Starting over on each call would give 1 + 2 + ... + 7 = 28.
TEST(Decoder, HeldBytesAreNotClassifiedAgain) {
    WatchedDecoder decoder;
    const Bytes frame = Hex("F5 AA 04 00 01 01 04");
    for (std::uint8_t b : frame) {
        decoder.AppendByte(b);
        decoder.ExtractFrame();
    }
    EXPECT_EQ(decoder.classified, frame.size());
}

TEST(Decoder, BadCheckRescansTheHeldBytesOneByOne) {
    WatchedDecoder decoder;
    for (std::uint8_t b : Hex("F5 AA 04 00 01 01 05")) {
        decoder.AppendByte(b);
    }
    EXPECT_EQ(decoder.ExtractFrame(), nullptr);
    // Seven for the candidate, then each of the six bytes after the F5 once as a frame start.
    EXPECT_EQ(decoder.classified, 13u);
    // None of those six bytes is F5, so each is dropped in turn and the ring ends up empty.
    EXPECT_EQ(decoder.Count(), 0u);
}

TEST(Decoder, LongestFrameFitsAndComesOutIntact) {
    WatchedDecoder decoder;
    Bytes payload(MAX_PAYLOAD);
    for (std::size_t k = 0; k < payload.size(); ++k) {
        // The factor 7 is odd, so values repeat only after 256 bytes, and a lost, doubled or
        // shifted byte shows up in the comparison.
        payload[k] = static_cast<std::uint8_t>(k * 7 + 1);
    }
    std::uint8_t frame[SEND_WORK_BUFFER];
    const std::size_t length = BuildFrame(MAX_PAYLOAD, 4, 9, payload.data(), frame);
    ASSERT_EQ(length, MAX_FRAME);
    for (std::size_t k = 0; k < length; ++k) {
        decoder.AppendByte(frame[k]);
    }
    std::int32_t got = 0;
    const std::uint8_t* out = decoder.ExtractFrame(&got);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(got, static_cast<std::int32_t>(MAX_FRAME));
    EXPECT_EQ(Bytes(out, out + got), Bytes(frame, frame + length));
    // Positions count from 0, so the last byte of the longest frame is at MAX_FRAME - 1. This also
    // proves that the limit checked in Classify was really reached.
    EXPECT_EQ(decoder.highestPosition, MAX_FRAME - 1);
}

// A frame at every start position of the ring, after more than 512 bytes have passed through it,
// so each one that crosses index 511 to 0 is covered.
TEST(Decoder, FramesStraddlingTheRingEndComeOutIntact) {
    for (std::size_t frameLength : {std::size_t{7}, std::size_t{246}, MAX_FRAME}) {
        Bytes payload(frameLength - FRAME_OVERHEAD);
        std::uint8_t frame[SEND_WORK_BUFFER];
        unsigned straddled = 0;
        // A fresh decoder for each start keeps a failure at one index from affecting the next.
        for (std::uint32_t start = 0; start < RING_SIZE; ++start) {
            DecUartStream decoder;
            // Moves the ring's indices on by `noise`: zeros cannot start a frame, so one extract
            // drops them all. An ASSERT in here leaves only the lambda, so the check of ReadIndex
            // after the passes is what stops the test if they went wrong.
            auto pass = [&decoder](std::uint32_t noise) {
                for (std::uint32_t k = 0; k < noise; ++k) {
                    decoder.AppendByte(0x00);
                }
                ASSERT_EQ(decoder.ExtractFrame(), nullptr);
                ASSERT_EQ(decoder.Count(), 0u);
            };
            // Two passes instead of one of 600, because a full ring drops further bytes.
            pass(300);
            pass(300);
            // Brings the total to `start` modulo the ring size. For start 0 this is (0 + 1024 -
            // 600) % 512 = 424, and 600 + 424 = 1024 is index 0 again. Adding the ring size twice
            // keeps the unsigned subtraction from going below zero.
            pass((start + 2 * RING_SIZE - 600) % RING_SIZE);
            ASSERT_EQ(decoder.ReadIndex(), start);
            for (std::size_t k = 0; k < payload.size(); ++k) {
                // The payload depends on the start, so frames from different starts differ.
                payload[k] = static_cast<std::uint8_t>(start + k);
            }
            const std::size_t length =
                BuildFrame(static_cast<std::uint8_t>(payload.size()), 2, 3, payload.data(), frame);
            ASSERT_EQ(length, frameLength);
            for (std::size_t k = 0; k < length; ++k) {
                decoder.AppendByte(frame[k]);
            }
            straddled += start + length > RING_SIZE ? 1 : 0;
            std::int32_t got = 0;
            const std::uint8_t* out = decoder.ExtractFrame(&got);
            ASSERT_NE(out, nullptr) << "frame of " << frameLength << " at ring index " << start;
            ASSERT_EQ(Bytes(out, out + got), Bytes(frame, frame + length))
                << "frame of " << frameLength << " at ring index " << start;
            ASSERT_EQ(decoder.Count(), 0u);
        }
        // A frame of 7 crosses the end from starts 506 to 511, which is 6 of them, or length - 1.
        // The count proves that the crossing was really exercised.
        EXPECT_EQ(straddled, frameLength - 1);
    }
}

// Drains after every byte, so a candidate begun before the ring end has to carry on after it in a
// later call.
TEST(Decoder, SplitFeedAcrossTheRingEnd) {
    DecUartStream decoder;
    // Move the ring's indices to 509 so the frame's bytes lie at 509..511 and 0..3.
    for (int k = 0; k < 509; ++k) {
        decoder.AppendByte(0x11);
    }
    EXPECT_EQ(decoder.ExtractFrame(), nullptr);
    ASSERT_EQ(decoder.ReadIndex(), 509u);
    const Bytes frame = Hex("F5 55 04 03 0A 01 0C");
    Extracted out;
    for (std::uint8_t b : frame) {
        decoder.AppendByte(b);
        Drain(decoder, out);
    }
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_EQ(out.frames[0], ToHex(frame));
    // 509 + 7 = 516, which is index 4 in a ring of 512.
    EXPECT_EQ(decoder.ReadIndex(), 4u);
    EXPECT_EQ(decoder.WriteIndex(), 4u);
}

// When the ring is full the new bytes are lost and the old ones stay. Had the last four replaced
// older bytes, they would come out as a frame.
TEST(Decoder, FullRingDropsFurtherBytes) {
    DecUartStream decoder;
    for (unsigned k = 0; k < RING_SIZE; ++k) {
        decoder.AppendByte(0x22);
    }
    EXPECT_EQ(decoder.Count(), RING_SIZE);
    // These would complete a frame if they were kept.
    for (std::uint8_t b : Hex("F5 AA 01 01")) {
        decoder.AppendByte(b);
    }
    EXPECT_EQ(decoder.Count(), RING_SIZE);
    // Equal indices describe an empty ring as well as a full one, so only Count tells the two
    // apart.
    EXPECT_EQ(decoder.WriteIndex(), decoder.ReadIndex());
    EXPECT_EQ(decoder.ExtractFrame(), nullptr);
    EXPECT_EQ(decoder.Count(), 0u);
    // With room again the decoder works on.
    for (std::uint8_t b : Hex("F5 AA 01 01")) {
        decoder.AppendByte(b);
    }
    EXPECT_NE(decoder.ExtractFrame(), nullptr);
}

// The leading 03 is dropped by the extract, which moves the read index off 0, so the zeros after
// Reset are a real change.
TEST(Decoder, ResetDropsHeldBytesAndStartsAFreshCandidate) {
    DecUartStream decoder;
    for (std::uint8_t b : Hex("03 F5 AA 04 00 01")) {
        decoder.AppendByte(b);
    }
    EXPECT_EQ(decoder.ExtractFrame(), nullptr);
    // Makes sure a candidate is under way, otherwise the zero after Reset would prove nothing.
    EXPECT_GT(decoder.Scan(), 0u);
    decoder.Reset();
    EXPECT_EQ(decoder.Count(), 0u);
    EXPECT_EQ(decoder.Scan(), 0u);
    EXPECT_EQ(decoder.ReadIndex(), 0u);
    EXPECT_EQ(decoder.WriteIndex(), 0u);
    // The rest of the old candidate alone is no frame...
    Extracted out = FeedAndDrain(decoder, Hex("01 04"), Feed::ByteByByte);
    EXPECT_TRUE(out.frames.empty());
    EXPECT_EQ(decoder.Count(), 0u);
    // ...and the next byte is taken as a possible frame start.
    out = FeedAndDrain(decoder, Hex("F5 AA 04 00 01 01 04"), Feed::ByteByByte);
    EXPECT_EQ(out.frames, std::vector<std::string>{"F5 AA 04 00 01 01 04"});
}

// A caller may keep feeding bytes while it works on a returned frame, but must be done with it or
// have copied it before the next ExtractFrame.
TEST(Decoder, ReturnedFrameStaysUntilTheNextExtract) {
    DecUartStream decoder;
    for (std::uint8_t b : Hex("F5 AA 04 00 01 01 04 F5")) {
        decoder.AppendByte(b);
    }
    const std::uint8_t* out = decoder.ExtractFrame();
    ASSERT_NE(out, nullptr);
    // Appending does not touch the packet buffer.
    for (std::uint8_t b : Hex("AA 04 04")) {
        decoder.AppendByte(b);
    }
    EXPECT_EQ(ToHex(Bytes(out, out + 7)), "F5 AA 04 00 01 01 04");
}

// Random noise without a frame start never grows a candidate, and frames among it are all found.
TEST(Decoder, FramesAmongNoiseAreAllFound) {
    // The fixed seed, and plain modulo instead of library distributions, give the same bytes on
    // every run and platform.
    std::mt19937 random(20160307);
    WatchedDecoder decoder;
    std::vector<std::string> sent;
    Extracted out;
    std::uint8_t frame[SEND_WORK_BUFFER];
    for (int round = 0; round < 300; ++round) {
        const int noise = static_cast<int>(random() % 40);
        for (int k = 0; k < noise; ++k) {
            std::uint8_t b = static_cast<std::uint8_t>(random());
            // An F5 in the noise could open a false candidate that swallows the start of a real
            // frame, so it is replaced. The payloads may contain F5, because the decoder is inside
            // a frame by then.
            decoder.AppendByte(b == SYNC_FIRST ? 0 : b);
        }
        Bytes payload(random() % 60 + 1);
        for (std::uint8_t& b : payload) {
            b = static_cast<std::uint8_t>(random());
        }
        const std::size_t length =
            BuildFrame(static_cast<std::uint8_t>(payload.size()),
                       static_cast<std::uint8_t>(round % 5), 1, payload.data(), frame);
        if (round % 2 == 1) {
            // The check starts at LEN, so changing the second sync byte leaves it valid.
            frame[1] = SYNC_SECOND_ALT;
        }
        sent.push_back(ToHex(Bytes(frame, frame + length)));
        for (std::size_t k = 0; k < length; ++k) {
            decoder.AppendByte(frame[k]);
            // Draining at random points cuts the stream at irregular places. The drain at the end
            // of the round keeps the ring far from full: a round adds at most 39 + 66 = 105 bytes.
            if (random() % 4 == 0) {
                Drain(decoder, out);
            }
        }
        Drain(decoder, out);
    }
    EXPECT_EQ(out.frames, sent);
}

}  // namespace
