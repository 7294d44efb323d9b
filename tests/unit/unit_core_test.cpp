// The simulated unit: its replies and faults against the real transfer rules (in process, on a
// manual clock), its line check, its options, and the program itself on a pseudo-terminal.
#include "unit_core.h"
#include "support/test_name.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "fake_link_host.h"
#include "hex.h"
#include "link/frame.h"
#include "link/transfer.h"
#include "link/unit_probe.h"
#include "unit_frame.h"
#include "unit_line.h"
#include "unit_process.h"

using namespace tarvex;
using namespace tarvex::unit;
using linktest::Bytes;
using linktest::Hex;
using linktest::ToHex;

namespace {

// --- the reply logic -------------------------------------------------------------------------

std::vector<std::string> ReplyHex(UnitCore& core, const Bytes& bytes) {
    std::vector<std::string> out;
    // One call may answer several frames or none. Only the frame is kept of each reply; tests that
    // look at the noise or the copy number call Receive themselves.
    for (const UnitReply& r : core.Receive(bytes.data(), bytes.size())) {
        out.push_back(ToHex(r.frame));
    }
    return out;
}

// The length is the caller's choice and is not derived from the block number, so blocks of the
// wrong length can be made with a check byte that still holds.
Bytes BlockFrame(unsigned p, unsigned b, std::size_t length, std::uint8_t fill) {
    return linktest::Frame(static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(b),
                           Bytes(length, fill));
}

struct CatalogueCase {
    const char* name;
    Bytes input;
    // The replies expected, in order; an empty list means that the unit must stay silent.
    std::vector<std::string> replies;
};

// GoogleTest calls this to show a failing parameter, which would otherwise be printed as raw
// bytes.
void PrintTo(const CatalogueCase& c, std::ostream* os) {
    *os << c.name;
}

class CatalogueTest : public testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueTest, Answers) {
    // A new unit for each case, so no half-read frame or stored block carries over from the one
    // before.
    UnitCore core{UnitFaults{}};
    EXPECT_EQ(ReplyHex(core, GetParam().input), GetParam().replies);
}

// LEN counts the bytes after itself, the check included: the handshake has 00 01 01 04 behind it,
// so LEN is 04. In a reply, the byte before the check is the status: 1 accepts, 2 asks for the
// block again, 0 refuses. A bad check, an unknown command or a frame too short to name one gets no
// answer.
INSTANTIATE_TEST_SUITE_P(
    Frames, CatalogueTest,
    testing::Values(
        CatalogueCase{"handshake", Hex("F5 AA 04 00 01 01 04"), {"F5 AA 04 00 01 01 04"}},
        CatalogueCase{
            "clock", Hex("F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D"), {"F5 AA 04 00 02 01 07"}},
        CatalogueCase{"end", Hex("F5 AA 04 00 03 01 06"), {"F5 AA 04 00 03 01 06"}},
        CatalogueCase{"block", BlockFrame(2, 3, 240, 0x11), {"F5 AA 04 02 03 01 04"}},
        CatalogueCase{"short block", BlockFrame(4, 10, 216, 0x22), {"F5 AA 04 04 0A 01 0B"}},
        CatalogueCase{"block of the wrong length is asked for again",
                      BlockFrame(1, 10, 240, 0x33),
                      {"F5 AA 04 01 0A 02 0D"}},
        CatalogueCase{"clock of the wrong length is refused",
                      Hex("F5 AA 05 00 02 01 02 04"),
                      {"F5 AA 04 00 02 00 06"}},
        CatalogueCase{"unknown control frame", Hex("F5 AA 04 00 09 01 0C"), {}},
        CatalogueCase{"LEN 2 has no sub-command to answer", Hex("F5 AA 02 03 01"), {}},
        CatalogueCase{"LEN 1 has no command to answer", Hex("F5 AA 01 01"), {}},
        CatalogueCase{"unknown program", BlockFrame(5, 1, 240, 0), {}},
        CatalogueCase{"bad check", Hex("F5 AA 04 00 01 01 05"), {}},
        CatalogueCase{
            "0x55 sync accepted too", Hex("F5 55 04 00 01 01 04"), {"F5 AA 04 00 01 01 04"}},
        CatalogueCase{"two frames at once",
                      Hex("F5 AA 04 00 01 01 04 F5 AA 04 00 03 01 06"),
                      {"F5 AA 04 00 01 01 04", "F5 AA 04 00 03 01 06"}}));

// The unit's own check, which the configurator's frame code must agree with on the line.
struct OwnCheckCase {
    const char* name;
    const char* frame;
    // Whether the last byte is the right check for the bytes before it.
    bool holds;
};

void PrintTo(const OwnCheckCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnCheckTest : public testing::TestWithParam<OwnCheckCase> {};

// Judges the frame as it stands, then tests the other direction: a frame that fails must pass once
// its last byte is replaced by the computed one.
TEST_P(OwnCheckTest, Judges) {
    const Bytes frame = Hex(GetParam().frame);
    EXPECT_EQ(CheckByteHolds(frame.data(), frame.size()), GetParam().holds);
    // LEN is the third byte, so a shorter input holds nothing to compute a check from and is left
    // out of the mending.
    if (!GetParam().holds && frame.size() >= 3) {
        // Mending the last byte with the unit's own figure makes the frame good.
        Bytes mended = frame;
        mended.back() = ComputedCheck(frame.data(), frame.size());
        EXPECT_TRUE(CheckByteHolds(mended.data(), mended.size()));
    }
}

// The check is the XOR of the bytes from LEN up to the one before the check. For the empty
// payload, 03 ^ 12 ^ 34 gives 25; with LEN 1 nothing but LEN goes in, so the check is 01 itself.
// For the clock frame the XOR is 0D, and without the last clock byte 01 it would be 0C.
INSTANTIATE_TEST_SUITE_P(
    Frames, OwnCheckTest,
    testing::Values(OwnCheckCase{"handshake", "F5 AA 04 00 01 01 04", true},
                    OwnCheckCase{"clock", "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D", true},
                    OwnCheckCase{"the check over the clock's last byte left out",
                                 "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0C", false},
                    OwnCheckCase{"empty payload", "F5 AA 03 12 34 25", true},
                    OwnCheckCase{"sync bytes are outside the check", "F5 55 04 00 03 01 06", true},
                    OwnCheckCase{"the check taken over the sync bytes too", "F5 AA 04 00 01 01 A5",
                                 false},
                    OwnCheckCase{"LEN 1", "F5 AA 01 01", true},
                    OwnCheckCase{"too short to hold a check", "F5 AA", false}));

// Takes block 1 and the shorter block 10, so both payload lengths are covered. LEN is the payload
// plus three: 240 gives F3, and for block 3:1 the equal fill bytes cancel out in pairs, leaving F3
// ^ 03 ^ 01 = F1 as the check.
TEST(OwnCheck, BlockFramesAgreeWithTheTestsOwnComposition) {
    for (unsigned b : {1u, 10u}) {
        Bytes frame = BlockFrame(3, b, BlockLength(b), static_cast<std::uint8_t>(0x40 + b));
        frame[FRAME_OFFSET_DATA + 17] ^= 0x01;  // one payload bit after the check was made
        EXPECT_FALSE(CheckByteHolds(frame.data(), frame.size())) << "block " << b;
        // Flipping the same bit again restores the frame, which shows that the flip alone made the
        // check fail.
        frame[FRAME_OFFSET_DATA + 17] ^= 0x01;
        EXPECT_TRUE(CheckByteHolds(frame.data(), frame.size())) << "block " << b;
    }
}

// The check follows from the fields: for block 4:10 with status 2 it is 04 ^ 04 ^ 0A ^ 02 = 08.
// The second sync byte changes the frame but not its check.
TEST(OwnCheck, RepliesAreComposedByteForByte) {
    EXPECT_EQ(ToHex(ComposeReply(0, 1, 1, SYNC_SECOND)), "F5 AA 04 00 01 01 04");
    EXPECT_EQ(ToHex(ComposeReply(4, 10, 2, SYNC_SECOND)), "F5 AA 04 04 0A 02 08");
    EXPECT_EQ(ToHex(ComposeReply(2, 5, 0, SYNC_SECOND_ALT)), "F5 55 04 02 05 00 03");
}

// Runs one download with a hole in it and then a whole one on the same unit. The fill p * 16 + b
// runs from 0x11 for block 1:1 to 0x4A for 4:10 and is different for each block, so a block stored
// in the wrong place would be seen.
TEST(UnitCore, KeepsBlocksAndClockAndCompletesOnlyWithAllBlocks) {
    UnitCore core{UnitFaults{}};
    ReplyHex(core, Hex("F5 AA 04 00 01 01 04"));
    for (unsigned p = 1; p <= 4; ++p) {
        for (unsigned b = 1; b <= 10; ++b) {
            if (p == 3 && b == 7) {
                continue;
            }
            ReplyHex(core, BlockFrame(p, b, BlockLength(b), static_cast<std::uint8_t>(p * 16 + b)));
        }
    }
    ReplyHex(core, Hex("F5 AA 04 00 03 01 06"));
    EXPECT_EQ(core.DownloadsCompleted(), 0u) << "block 3:7 never arrived";
    bool sawMissing = false;
    // The line may stand anywhere in the log, so the results are gathered over all lines and no
    // position is assumed.
    for (const UnitLogLine& line : core.TakeLog()) {
        sawMissing |= line.text.find("missing: 3:7") != std::string::npos;
    }
    EXPECT_TRUE(sawMissing);

    // A new handshake begins the second download, and all forty blocks are sent again, not just
    // the one that was left out.
    ReplyHex(core, Hex("F5 AA 04 00 01 01 04"));
    for (unsigned p = 1; p <= 4; ++p) {
        for (unsigned b = 1; b <= 10; ++b) {
            ReplyHex(core, BlockFrame(p, b, BlockLength(b), static_cast<std::uint8_t>(p * 16 + b)));
        }
    }
    ReplyHex(core, Hex("F5 AA 04 00 03 01 06"));
    EXPECT_EQ(core.DownloadsCompleted(), 1u);
    for (unsigned p = 1; p <= 4; ++p) {
        for (unsigned b = 1; b <= 10; ++b) {
            // Reads each block back from its own offset in the completed table.
            const std::uint8_t* at = core.CompletedTable().bytes + BlockOffset(p, b);
            EXPECT_EQ(Bytes(at, at + BlockLength(b)),
                      Bytes(BlockLength(b), static_cast<std::uint8_t>(p * 16 + b)));
        }
    }

    // The seven data bytes are plain binary: 10 is 16 for the year 2016, then 03, 07, 0E for 14
    // hours, 1E for 30 minutes, 00 seconds and 01 for Monday.
    ReplyHex(core, Hex("F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D"));
    EXPECT_EQ(core.ClocksSet(), 1u);
    EXPECT_EQ(ToHex(Bytes(core.Clock().begin(), core.Clock().end())), "10 03 07 0E 1E 00 01");
    const std::vector<UnitLogLine> log = core.TakeLog();
    // back() on an empty log would be undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "clock set: 2016-03-07 14:30:00 Monday");
}

// Alternate sync and noise are set together, to show that each acts on its own part of the reply:
// the sync on the frame, the noise on the bytes sent ahead of it.
TEST(UnitCore, FaultsShapeTheReplies) {
    UnitFaults faults;
    faults.altSync = true;
    faults.noiseBytes = 300;
    UnitCore core{faults};
    const Bytes handshake = Hex("F5 AA 04 00 01 01 04");
    const std::vector<UnitReply> replies = core.Receive(handshake.data(), handshake.size());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ToHex(replies[0].frame), "F5 55 04 00 01 01 04");
    ASSERT_EQ(replies[0].noise.size(), 300u);
    // Noise holding the first sync byte could be taken for the start of a frame, and would then
    // hide the true reply behind it.
    for (std::uint8_t b : replies[0].noise) {
        EXPECT_NE(b, SYNC_FIRST);
    }
    // The noise is no constant filler.
    EXPECT_NE(std::count(replies[0].noise.begin(), replies[0].noise.end(), replies[0].noise[0]),
              300);
}

// Both handshakes arrive in one call, so the unit has to stop in the middle of the buffer: the
// first is answered, the second is not, and later calls give nothing either.
TEST(UnitCore, HangUpStopsTakingBytes) {
    UnitFaults faults;
    faults.hangUpAfter = 1;
    UnitCore core{faults};
    const Bytes two = Hex("F5 AA 04 00 01 01 04 F5 AA 04 00 01 01 04");
    const std::vector<UnitReply> replies = core.Receive(two.data(), two.size());
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_TRUE(core.HangUpRequested());
    EXPECT_TRUE(core.Receive(two.data(), two.size()).empty());
}

// Frames are counted across calls and kinds, from 1. Here handshakes are frames 1 and 2 and blocks
// are frames 3 and 4, so the replies number one, two, two and one.
TEST(UnitCore, DoublesTheRepliesToTheFramesNamed) {
    UnitFaults faults;
    faults.doubleAt = {2, 3};
    faults.noiseBytes = 2;
    UnitCore core{faults};
    const Bytes handshake = Hex("F5 AA 04 00 01 01 04");
    EXPECT_EQ(core.Receive(handshake.data(), handshake.size()).size(), 1u);
    const std::vector<UnitReply> second = core.Receive(handshake.data(), handshake.size());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(ToHex(second[0].frame), "F5 AA 04 00 01 01 04");
    EXPECT_EQ(ToHex(second[1].frame), "F5 AA 04 00 01 01 04");
    EXPECT_EQ(second[1].noise.size(), 2u) << "each copy is a whole reply";
    const Bytes block = BlockFrame(1, 1, 240, 0x44);
    EXPECT_EQ(ReplyHex(core, block),
              (std::vector<std::string>{"F5 AA 04 01 01 01 05", "F5 AA 04 01 01 01 05"}));
    EXPECT_EQ(ReplyHex(core, block), std::vector<std::string>{"F5 AA 04 01 01 01 05"});
}

// Each mention adds one copy to the ordinary reply, so naming frame 1 three times gives 1 + 3 = 4
// replies, numbered 0 to 3. Frame 2 is not named and is answered once.
TEST(UnitCore, AFrameNamedSeveralTimesIsAnsweredOnceMoreForEach) {
    UnitFaults faults;
    faults.doubleAt = {1, 1, 1};
    UnitCore core{faults};
    const Bytes handshake = Hex("F5 AA 04 00 01 01 04");
    const std::vector<UnitReply> replies = core.Receive(handshake.data(), handshake.size());
    ASSERT_EQ(replies.size(), 4u);
    for (unsigned k = 0; k < replies.size(); ++k) {
        EXPECT_EQ(ToHex(replies[k].frame), "F5 AA 04 00 01 01 04");
        EXPECT_EQ(replies[k].copy, k) << "the copies are numbered for the gap between them";
    }
    EXPECT_EQ(core.Receive(handshake.data(), handshake.size()).size(), 1u);
}

// The finder's bait is dropped by the unit's decoder, which then finds the handshake right behind
// it: one handshake reply, nothing for the bait, also when the bytes come one by one.
TEST(UnitCore, AnswersTheProbesGreetingWithOneHandshakeReply) {
    const auto greeting = ProbeGreeting();
    // Both ways of delivery must give the same result, because a real line may split the greeting
    // at any byte.
    for (const bool byteByByte : {false, true}) {
        UnitCore core{UnitFaults{}};
        std::vector<std::string> replies;
        if (byteByByte) {
            for (const std::uint8_t b : greeting) {
                for (const UnitReply& r : core.Receive(&b, 1)) {
                    replies.push_back(ToHex(r.frame));
                }
            }
        } else {
            for (const UnitReply& r : core.Receive(greeting.data(), greeting.size())) {
                replies.push_back(ToHex(r.frame));
            }
        }
        EXPECT_EQ(replies, std::vector<std::string>{"F5 AA 04 00 01 01 04"}) << byteByByte;
        EXPECT_EQ(core.FramesReceived(), 1u) << "the bait is no frame";
    }
}

// Busy concerns blocks only: the handshake and the clock are accepted as usual, while each block
// gets status 2, here a hundred times in a row.
TEST(UnitCore, ABusyUnitAsksForEveryBlockAgainAndKeepsNone) {
    UnitFaults faults;
    faults.busy = true;
    UnitCore core{faults};
    EXPECT_EQ(ReplyHex(core, Hex("F5 AA 04 00 01 01 04")),
              std::vector<std::string>{"F5 AA 04 00 01 01 04"});
    for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(ReplyHex(core, BlockFrame(1, 1, 240, 0x55)),
                  std::vector<std::string>{"F5 AA 04 01 01 02 06"});
        EXPECT_EQ(ReplyHex(core, BlockFrame(4, 10, 216, 0x55)),
                  std::vector<std::string>{"F5 AA 04 04 0A 02 08"});
    }
    // The blocks were filled with 0x55, so a zero here means that the data was dropped and not
    // merely answered with a refusal.
    EXPECT_EQ(core.Table().bytes[0], 0) << "a busy unit stores nothing";
    EXPECT_EQ(ReplyHex(core, Hex("F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D")),
              std::vector<std::string>{"F5 AA 04 00 02 01 07"});
}

// The named frame gets the reply that belongs to the end frame, whatever it asked for, and is not
// acted on: no clock is set and no block is stored.
TEST(UnitCore, AnswersTheFrameNamedWithAnEndReply) {
    struct Row {
        const char* name;
        unsigned at;
        Bytes frame;  // the frame number `at`, after a handshake unless it is 1
    };
    for (const Row& row :
         {Row{"the handshake", 1, Hex("F5 AA 04 00 01 01 04")},
          Row{"a block", 2, BlockFrame(2, 2, 240, 0x66)},
          Row{"a clock frame", 2, Hex("F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D")}}) {
        UnitFaults faults;
        faults.endReplyAt = row.at;
        UnitCore core{faults};
        // When the named frame is number 2, a handshake goes first to be frame 1.
        if (row.at > 1) {
            ReplyHex(core, Hex("F5 AA 04 00 01 01 04"));
        }
        EXPECT_EQ(ReplyHex(core, row.frame), std::vector<std::string>{"F5 AA 04 00 03 01 06"})
            << row.name;
        // Both checks run for each row, though only the row with the clock or the block could
        // break them.
        EXPECT_EQ(core.ClocksSet(), 0u) << row.name;
        EXPECT_EQ(core.Table().bytes[BlockOffset(2, 2)], 0) << row.name;
        // Only that frame: the next one is answered as usual.
        EXPECT_EQ(ReplyHex(core, Hex("F5 AA 04 00 01 01 04")),
                  std::vector<std::string>{"F5 AA 04 00 01 01 04"})
            << row.name;
    }
}

// --- the unit against the real transfer rules --------------------------------------------

// A host whose line leads straight into a UnitCore: what the rules write is received by the
// unit, and its replies come back byte by byte once the rules' call has returned.
class PairedHost : public linktest::FakeLinkHost {
  public:
    // The unit takes its faults once, when the host is built; a test that wants others needs a new
    // host.
    explicit PairedHost(const UnitFaults& faults) : core(faults) {}
    // Replies are queued and not handed to the rules here, since the rules are still inside the
    // call that writes. Noise goes ahead of its frame, as on a line. The base class does the
    // recording and gives the return value.
    std::size_t WritePort(std::span<const std::uint8_t> frame) override {
        const std::size_t sent = FakeLinkHost::WritePort(frame);
        for (const UnitReply& reply : core.Receive(frame.data(), frame.size())) {
            pending.insert(pending.end(), reply.noise.begin(), reply.noise.end());
            pending.insert(pending.end(), reply.frame.begin(), reply.frame.end());
        }
        return sent;
    }
    UnitCore core;
    // Bytes on their way back to the rules, oldest first; the tests take them off the front.
    std::deque<std::uint8_t> pending;
};

struct PairCase {
    const char* name;
    UnitFaults faults;
    bool completes;
    // Counts the frames sent again as well as the first sendings.
    std::size_t framesWritten;  // by the rules, for a download
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

// Lets a table row build its faults in place. It takes a plain function pointer, so the lambdas
// passed to it cannot capture anything.
UnitFaults Make(void (*set)(UnitFaults&)) {
    UnitFaults f;
    set(f);
    return f;
}

// A plain download is 42 frames: the handshake, forty blocks and the end. One block asked for
// again makes 43. A rejected block makes the rules start over at block 1:1 without a new
// handshake: 2:5 is the 15th block, which adds 15, and 4:10 adds 40. A frame without an answer is
// sent four times before the rules give up, so five answered frames and a dead sixth make 5 + 4 =
// 9.
const PairCase PAIR_CASES[] = {
    {"no fault", {}, true, 42},
    {"ask resend of the first block", Make([](UnitFaults& f) {
         f.askResend = BlockRef{1, 1};
     }),
     true, 43},
    {"ask resend of the last block", Make([](UnitFaults& f) {
         f.askResend = BlockRef{4, 10};
     }),
     true, 43},
    {"reject block 2:5 with status 0", Make([](UnitFaults& f) {
         f.rejectBlock = BlockRef{2, 5};
         f.rejectStatus = 0;
     }),
     true, 42 + 15},
    {"reject the last block with status 3", Make([](UnitFaults& f) {
         f.rejectBlock = BlockRef{4, 10};
         f.rejectStatus = 3;
     }),
     true, 42 + 40},
    {"noise", Make([](UnitFaults& f) { f.noiseBytes = 9; }), true, 42},
    {"lots of noise", Make([](UnitFaults& f) { f.noiseBytes = 700; }), true, 42},
    {"0x55 sync", Make([](UnitFaults& f) { f.altSync = true; }), true, 42},
    {"ignore the first two frames", Make([](UnitFaults& f) { f.ignoreFirst = 2; }), true, 44},
    {"ignore the first four frames", Make([](UnitFaults& f) { f.ignoreFirst = 4; }), false, 4},
    {"silent", Make([](UnitFaults& f) { f.silent = true; }), false, 4},
    {"hang up after five frames", Make([](UnitFaults& f) { f.hangUpAfter = 5; }), false, 9},
};

// Plays the real transfer rules against the unit in one process, with the manual clock in place of
// waiting, once for each row of PAIR_CASES.
class PairTest : public testing::TestWithParam<PairCase> {
  protected:
    // The transfer is built on the host and the decoder, so both must be declared above it among
    // the members.
    PairTest() : host(GetParam().faults), link(host, decoder) {
        for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
            // The product repeats after 256 bytes, and the shifted term moves it on by one at each
            // 512. Bytes 0 and 512 come out as 0 and 1, so data stored at a wrong offset is
            // unlikely to match.
            host.table.bytes[k] = static_cast<std::uint8_t>(k * 13 + (k >> 9));
        }
        host.clock = ComposeClockBytes(2016, 3, 7, 14, 30, 0);
    }

    // Delivers the unit's replies and lets time pass until the transfer is over.
    void RunToEnd() {
        // The limit is in time of the manual clock; it ends the loop for a transfer that never
        // finishes, and Busy() then fails the test.
        while (host.now < 60000) {
            while (!host.pending.empty()) {
                const std::uint8_t b = host.pending.front();
                // Taken off before it is delivered, because OnPortByte may make the rules write,
                // and that adds new replies to the same queue.
                host.pending.pop_front();
                link.OnPortByte(b);
            }
            // Looked at before the clock moves, so that a finished transfer is given no more time.
            if (!link.Busy()) {
                return;
            }
            // Only now does time pass, so replies already waiting come before any time limit of
            // the rules.
            host.Advance(100, link);
        }
    }

    PairedHost host;
    DecUartStream decoder;
    LinkTransfer link;
};

// Compares both ends: what the rules wrote and reported, and what the unit holds as a completed
// download. A failed transfer must leave the unit without one.
TEST_P(PairTest, Download) {
    link.StartDownload();
    RunToEnd();
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(host.written.size(), GetParam().framesWritten);
    if (GetParam().completes) {
        // Exactly one message is expected, so a second report of the same end would fail too.
        EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
        EXPECT_EQ(host.core.DownloadsCompleted(), 1u);
        EXPECT_EQ(
            Bytes(host.core.CompletedTable().bytes, host.core.CompletedTable().bytes + TABLE_SIZE),
            Bytes(host.table.bytes, host.table.bytes + TABLE_SIZE));
    } else {
        EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::SendFailed});
        EXPECT_EQ(host.core.DownloadsCompleted(), 0u);
    }
}

// The faults aimed at blocks have no effect here, since a clock set sends none.
TEST_P(PairTest, ClockSet) {
    link.StartClockSet();
    RunToEnd();
    EXPECT_FALSE(link.Busy());
    // Only the handshake and the clock frame must get through.
    const UnitFaults& f = GetParam().faults;
    // Two answered frames are enough. An unset hang-up limit counts as 2 and so passes, and the
    // limit of 5 in the table passes as well, although it stops a download.
    const bool completes =
        !f.silent && f.ignoreFirst <= MAX_RESENDS - 1 && f.hangUpAfter.value_or(2) >= 2;
    if (completes) {
        // Unlike a download, a clock set that succeeds shows no message; the clock kept by the
        // unit is the evidence.
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.core.ClocksSet(), 1u);
        EXPECT_EQ(host.core.Clock(), host.clock);
    } else {
        EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::SendFailed});
    }
}

// The row names contain spaces and colons, which GoogleTest does not allow in test names, so they
// are converted first.
INSTANTIATE_TEST_SUITE_P(Faults, PairTest, testing::ValuesIn(PAIR_CASES),
                         [](const testing::TestParamInfo<PairCase>& info) {
                             return TestName(info.param.name);
                         });

// One paired host and rules per test, with faults chosen inside the test.
class PairedRules : public testing::Test {
  protected:
    void Use(const UnitFaults& faults) {
        // The old transfer refers to the old host, so it has to go before that host is replaced.
        link.reset();
        host = std::make_unique<PairedHost>(faults);
        for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
            // As 7 is odd, 256 bytes in a row are all different, and the shifted term moves the
            // pattern by one from each such run to the next.
            host->table.bytes[k] = static_cast<std::uint8_t>(k * 7 + (k >> 8));
        }
        host->clock = ComposeClockBytes(2016, 3, 7, 14, 30, 0);
        link = std::make_unique<LinkTransfer>(*host, decoder);
    }

    // Lets time pass, up to `ms` of the manual clock, in steps of 100 ms: each step delivers
    // the replies that were waiting when it began (those they provoke come in the next step),
    // and none once the port is shut, as a stopped reader would.
    void RunFor(std::uint64_t ms) {
        const std::uint64_t end = host->now + ms;
        while (host->now < end) {
            // The number is taken before the loop. A busy unit answers each block sent again with
            // another request, so emptying the queue until nothing was left would never end.
            for (std::size_t n = host->pending.size(); n > 0 && host->open; --n) {
                const std::uint8_t b = host->pending.front();
                host->pending.pop_front();
                link->OnPortByte(b);
            }
            if (!link->Busy()) {
                return;
            }
            host->Advance(100, *link);
        }
    }

    // Held by pointer so that Use can build a new pair within one test. The transfer is declared
    // last and so is destroyed before the host it refers to.
    std::unique_ptr<PairedHost> host;
    DecUartStream decoder;
    std::unique_ptr<LinkTransfer> link;
};

TEST_F(PairedRules, ADoubledReplyStillEndsWithTheExactTable) {
    // The second copy of the reply to block 1:3 sends block 1:4 once more, and from there on
    // every frame goes twice; the first accepting reply to block 4:10 ends the download.
    UnitFaults faults;
    // The handshake is frame 1 and block 1:1 is frame 2, so frame 4 is block 1:3.
    faults.doubleAt = {4};
    Use(faults);
    link->StartDownload();
    RunFor(60000);
    EXPECT_FALSE(link->Busy());
    EXPECT_EQ(host->messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
    EXPECT_EQ(host->core.DownloadsCompleted(), 1u);
    EXPECT_EQ(
        Bytes(host->core.CompletedTable().bytes, host->core.CompletedTable().bytes + TABLE_SIZE),
        Bytes(host->table.bytes, host->table.bytes + TABLE_SIZE));
    // More than the 42 frames of a plain download proves that the doubled reply did cause blocks
    // to be sent twice; the exact number is left open.
    EXPECT_GT(host->written.size(), 42u);
}

TEST_F(PairedRules, AnEndReplyOutOfTurnEndsTheTransferEarly) {
    struct Row {
        const char* name;
        bool download;
        unsigned frame;  // answered with an end reply
    };
    // The handshake comes before the blocks, so block 12 of the download is frame 13.
    for (const Row& row : {Row{"download, block 12", true, 13}, Row{"download, handshake", true, 1},
                           Row{"clock set, handshake", false, 1}}) {
        UnitFaults faults;
        faults.endReplyAt = row.frame;
        Use(faults);
        row.download ? link->StartDownload() : link->StartClockSet();
        RunFor(60000);
        EXPECT_FALSE(link->Busy()) << row.name;
        EXPECT_TRUE(host->messages.empty()) << row.name << ": the window stays silent";
        // The events are the only trace of this ending, and the log must not be empty before its
        // last entry is read.
        ASSERT_FALSE(host->progressLog.empty()) << row.name;
        EXPECT_EQ(host->progressLog.back().event, TransferEvent::EndedEarly) << row.name;
        EXPECT_EQ(host->core.DownloadsCompleted() + host->core.ClocksSet(), 0u) << row.name;
    }
}

TEST_F(PairedRules, ABusyUnitKeepsTheDownloadGoingUntilItIsCancelled) {
    UnitFaults faults;
    faults.busy = true;
    Use(faults);
    link->StartDownload();
    // Ten minutes of the manual clock, in 6000 steps of 100 ms, take little real time. The
    // transfer must still be running when they are over.
    RunFor(10 * 60 * 1000);
    EXPECT_TRUE(link->Busy()) << "status 2 has no limit";
    EXPECT_TRUE(host->messages.empty());
    // Shows that the rules kept sending all the while and were not just waiting.
    EXPECT_GT(host->written.size(), 1000u);
    EXPECT_TRUE(link->Cancel());
    EXPECT_FALSE(link->Busy());
    EXPECT_EQ(host->progressLog.back().event, TransferEvent::Cancelled);
}

// --- helpers ---------------------------------------------------------------------------------

TEST(UnitText, ParsesBlockReferences) {
    struct Row {
        const char* text;
        bool ok;
        // The defaults let the rows for refused texts leave the numbers out.
        unsigned p = 0, b = 0;
    };
    // Programs run from 1 to 4 and blocks from 1 to 10; the rows take both ends of each range and
    // the values just outside.
    for (const Row& row :
         {Row{"1:1", true, 1, 1}, Row{"4:10", true, 4, 10}, Row{"0:1", false}, Row{"5:1", false},
          Row{"1:0", false}, Row{"1:11", false}, Row{"1", false}, Row{"1:2:3", false},
          Row{"a:b", false}, Row{"", false}, Row{"1:", false}, Row{"-1:2", false}}) {
        const std::optional<BlockRef> ref = ParseBlockRef(row.text);
        // Stops the test on a mismatch, because the lines below read through the optional.
        ASSERT_EQ(ref.has_value(), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(ref->program, row.p) << row.text;
            EXPECT_EQ(ref->block, row.b) << row.text;
        }
    }
    const auto withStatus = ParseBlockStatus("2:5:3");
    ASSERT_TRUE(withStatus);
    EXPECT_EQ(withStatus->first.program, 2u);
    EXPECT_EQ(withStatus->first.block, 5u);
    EXPECT_EQ(withStatus->second, 3);
    // Refused because the status is missing, does not fit in a byte, or follows a block number out
    // of range.
    EXPECT_FALSE(ParseBlockStatus("2:5"));
    EXPECT_FALSE(ParseBlockStatus("2:5:256"));
    EXPECT_FALSE(ParseBlockStatus("2:11:0"));
}

// Entry counts from zero, while the summary names programs from 1. Program 1 has its first and
// last entries marked, 0 and 98. A presence byte other than the mark is not counted, so program 4
// stays at 0, and a single entry is written in the singular.
TEST(UnitText, SummaryCountsEntriesInUse) {
    ProgramTable table{};
    table.Entry(0, 0)[entry_byte::PRESENCE] = PRESENCE_MARK;
    table.Entry(0, 98)[entry_byte::PRESENCE] = PRESENCE_MARK;
    table.Entry(2, 50)[entry_byte::PRESENCE] = PRESENCE_MARK;
    table.Entry(3, 7)[entry_byte::PRESENCE] = 0x01;  // not the mark
    EXPECT_EQ(DownloadSummary(table),
              "program 1: 2 entries, program 2: 0 entries, program 3: 1 entry, "
              "program 4: 0 entries");
}

// ComposeClockBytes is given no weekday and works it out from the date, here a leap day. In the
// second case, weekday 0 has no name and is shown as a number.
TEST(UnitText, DescribesTheClock) {
    EXPECT_EQ(DescribeClock(ComposeClockBytes(2024, 2, 29, 23, 5, 9)),
              "2024-02-29 23:05:09 Thursday");
    EXPECT_EQ(DescribeClock(ClockBytes{1, 2, 3, 4, 5, 6, 0}), "2001-02-03 04:05:06 weekday 0");
}

// --- the line check --------------------------------------------------------------------------

struct LineCase {
    const char* name;
    // Alters settings that start as raw 9600, so each row shows only what it breaks or replaces.
    void (*change)(termios&);
    bool ok;
    // A piece of text that must occur in the verdict, whether the line passes or not.
    const char* mentions;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// cfmakeraw turns off echo, line editing and translation and sets 8 bits without parity, but does
// not switch the receiver on, so CREAD is added. CLOCAL makes the port ignore the modem lines.
// Starting from zeros leaves one stop bit and no flow control.
termios Raw(speed_t speed) {
    termios t{};
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return t;
}

class LineCheckTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineCheckTest, Judges) {
    termios t = Raw(B9600);
    GetParam().change(t);
    const LineCheck check = CheckLineSettings(t);
    EXPECT_EQ(check.ok, GetParam().ok) << check.text;
    EXPECT_NE(check.text.find(GetParam().mentions), std::string::npos) << check.text;
}

// 38400 is a valid terminal speed and is still refused: raw settings alone are not enough. The row
// for speed 0 changes the output speed only and leaves the input at 9600. CS7 goes in after CSIZE
// is cleared, because the size is a field of several bits.
INSTANTIATE_TEST_SUITE_P(
    Settings, LineCheckTest,
    testing::Values(
        LineCase{"raw 9600", [](termios&) {}, true, "9600 baud, raw 8N1"},
        LineCase{"raw 19200", [](termios& t) { t = Raw(B19200); }, true, "19200 baud"},
        LineCase{"raw 115200", [](termios& t) { t = Raw(B115200); }, true, "115200 baud"},
        LineCase{"raw 38400", [](termios& t) { t = Raw(B38400); }, false, "38400"},
        LineCase{"speed 0", [](termios& t) { cfsetospeed(&t, B0); }, false, "no standard speed"},
        LineCase{"7 bits", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; }, false,
                 "7 data bits"},
        LineCase{"parity", [](termios& t) { t.c_cflag |= PARENB; }, false, "parity"},
        LineCase{"two stop bits", [](termios& t) { t.c_cflag |= CSTOPB; }, false, "2 stop bits"},
        LineCase{"hardware flow", [](termios& t) { t.c_cflag |= CRTSCTS; }, false, "RTS/CTS"},
        LineCase{"software flow", [](termios& t) { t.c_iflag |= IXON; }, false, "XON/XOFF"},
        LineCase{"canonical", [](termios& t) { t.c_lflag |= ICANON; }, false, "canonical"},
        LineCase{"echo", [](termios& t) { t.c_lflag |= ECHO; }, false, "echo"},
        LineCase{"CR translation", [](termios& t) { t.c_iflag |= ICRNL; }, false, "CR/NL"},
        LineCase{"output processing", [](termios& t) { t.c_oflag |= OPOST; }, false, "output"},
        LineCase{"receiver off", [](termios& t) { t.c_cflag &= ~CREAD; }, false, "receiver"}));

// --- the program -----------------------------------------------------------------------------

struct Ran {
    // The exit status, or -1 if the program could not be started or did not end by itself.
    int status;
    std::string output;
};

// Runs the program through the shell, which splits the arguments at spaces, and joins its error
// output to the normal output so that one text holds both.
Ran RunUnit(const std::string& args) {
    const std::string command = unittest::UnitExecutable() + " " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    Ran ran{-1, ""};
    if (pipe == nullptr) {
        return ran;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Read to the end before pclose, so that the program cannot get stuck on a full pipe while it
    // is being waited for.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        ran.output.append(buffer, n);
    }
    const int raw = pclose(pipe);
    // pclose returns a wait status, so the exit code has to be taken out of it, and only after a
    // normal exit.
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return ran;
}

TEST(UnitProgram, HelpDocumentsEveryOption) {
    const Ran ran = RunUnit("--help");
    EXPECT_EQ(ran.status, 0);
    // "--save " carries a space, because "--save-clock" would otherwise satisfy the search even
    // with that option gone from the help.
    for (const char* option :
         {"--com",           "--device",     "--baud",     "--exit-after",   "--timeout",
          "--save ",         "--save-clock", "--silent",   "--ignore-first", "--ask-resend",
          "--reject-block",  "--noise",      "--alt-sync", "--spread",       "--line-pace",
          "--hang-up-after", "--verbose",    "--quiet",    "--help",         "Exit status",
          "--stall",         "--delay",      "--double",   "--busy",         "--end-reply-at",
          "--double-gap",    "--echo"}) {
        EXPECT_NE(ran.output.find(option), std::string::npos) << option;
    }
}

// Each bad line must end with status 2, say what was wrong with it, and point to --help. The rows
// cover unknown options, missing or unwanted values, values out of range and options that exclude
// each other.
TEST(UnitProgram, BadCommandLinesAreRefusedClearly) {
    struct Row {
        const char* args;
        const char* says;
    };
    for (const Row& row : {
             Row{"--no-such-option", "unknown option '--no-such-option'"},
             Row{"--com", "needs a value"},
             Row{"--com 40", "0 to 39"},
             Row{"--com x", "0 to 39"},
             Row{"--exit-after forever", "download, clock or any"},
             Row{"--ask-resend 5:1", "PROGRAM:BLOCK"},
             Row{"--reject-block 1:1", "PROGRAM:BLOCK:STATUS"},
             Row{"--noise lots", "--noise"},
             Row{"--timeout 0", "positive"},
             Row{"--silent=yes", "takes no value"},
             Row{"--quiet --verbose", "exclude"},
             Row{"--baud 0", "--baud"},
             Row{"--stall 60001", "--stall wants milliseconds"},
             Row{"--delay soon", "--delay wants milliseconds"},
             Row{"--double 0", "--double wants frame numbers"},
             Row{"--double 2,x", "--double wants frame numbers"},
             Row{"--double-gap 60001", "--double-gap wants milliseconds"},
             Row{"--end-reply-at 0", "--end-reply-at wants a frame number"},
             Row{"--busy=1", "takes no value"},
             Row{"--echo=yes", "takes no value"},
         }) {
        const Ran ran = RunUnit(row.args);
        EXPECT_EQ(ran.status, 2) << row.args;
        EXPECT_NE(ran.output.find(row.says), std::string::npos) << row.args << ": " << ran.output;
        EXPECT_NE(ran.output.find("--help"), std::string::npos) << row.args;
    }
}

TEST(UnitProgram, MissingDeviceIsALineFailure) {
    const Ran ran = RunUnit("--device /nonexistent/tty");
    // A line that cannot be opened has its own status, 3, apart from the 2 for a bad command line.
    EXPECT_EQ(ran.status, 3);
    EXPECT_NE(ran.output.find("/nonexistent/tty"), std::string::npos);
}

// Opens the far end as the configurator would (raw 8N1 at `speed`, unless `raw` is false).
int OpenFarEnd(const std::string& path, bool raw, speed_t speed = B9600) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    if (raw) {
        termios t = Raw(speed);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// Reads until `count` bytes came or two seconds passed.
Bytes ReadBytes(int fd, std::size_t count) {
    Bytes out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 50 ms at a time, so the deadline is looked at again even when nothing
        // arrives.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
            std::uint8_t buffer[512];
            // Never asks for more than is still missing, so the bytes of a following reply stay on
            // the line for the next call.
            const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - out.size()));
            if (n > 0) {
                out.insert(out.end(), buffer, buffer + n);
            }
        }
    }
    return out;
}

void WriteHex(int fd, const std::string& hex) {
    const Bytes bytes = Hex(hex);
    // A failed assertion leaves this helper only; the test that called it runs on, with the
    // failure recorded.
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(UnitProgram, PublishesAVirtualPortAnswersAndRemovesTheLinkOnSigterm) {
    unittest::ScopedRuntimeDir runtime;
    ASSERT_TRUE(runtime.Ok());
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.StartOnCom(7)) << unit.Error();
    char target[256] = {};
    // readlink adds no terminating zero. The array begins as zeros and the last byte is held back,
    // so the target is a proper string.
    ASSERT_GT(readlink(runtime.ComLink(7).c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), unit.DevicePath());
    struct stat st {};
    ASSERT_EQ(stat((runtime.Path() + "/tarvex").c_str(), &st), 0);
    // The folder for the links must be open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const int fd = OpenFarEnd(runtime.ComLink(7), true);
    ASSERT_GE(fd, 0);
    WriteHex(fd, "F5 AA 04 00 01 01 04");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 01 01 04");
    close(fd);

    // A second unit may not take the same number.
    unittest::UnitProcess second;
    // The first unit is still running and its link is in use, so the second has to give up with
    // status 3 and leave the link alone.
    EXPECT_FALSE(second.StartOnCom(7));
    EXPECT_EQ(second.ExitStatus(), 3);
    EXPECT_NE(second.Error().find("already published"), std::string::npos) << second.Error();

    // This unit was not told to await an exchange, so being stopped by a signal counts as success.
    EXPECT_EQ(unit.Stop(SIGTERM), 0);
    struct stat linkStat {};
    // lstat looks at the link itself; stat would follow it and also fail on a link left behind
    // with its target gone.
    EXPECT_NE(lstat(runtime.ComLink(7).c_str(), &linkStat), 0) << "the link outlived the unit";
}

TEST(UnitProgram, AnEchoSendsBackEveryByteAndAnswersNothing) {
    unittest::UnitProcess echo;
    ASSERT_TRUE(echo.Start({"--echo", "-v"})) << echo.Error();
    const int fd = OpenFarEnd(echo.DevicePath(), true);
    ASSERT_GE(fd, 0);
    // The handshake comes back as it went, which is also what the unit's reply looks like; the
    // broken frame and the noise come back too, where the unit would say nothing.
    for (const char* bytes : {"F5 AA 04 00 01 01 04", "F5 AA 04 00 01 01 FB 13 37", "00"}) {
        WriteHex(fd, bytes);
        EXPECT_EQ(ToHex(ReadBytes(fd, Hex(bytes).size())), ToHex(Hex(bytes))) << bytes;
    }
    close(fd);
    EXPECT_EQ(echo.Stop(SIGTERM), 0);
    // The first bytes sent are a valid handshake, so its absence from the output shows that the
    // echo did not interpret them.
    EXPECT_EQ(echo.Output().find("handshake"), std::string::npos) << echo.Output();
    EXPECT_NE(echo.Output().find("echoing"), std::string::npos) << echo.Output();
}

TEST(UnitProgram, SigintRemovesTheLinkToo) {
    unittest::ScopedRuntimeDir runtime;
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.StartOnCom(0, {"--exit-after", "download"})) << unit.Error();
    // Stopped before the awaited download: status 1.
    EXPECT_EQ(unit.Stop(SIGINT), 1);
    struct stat linkStat {};
    EXPECT_NE(lstat(runtime.ComLink(0).c_str(), &linkStat), 0);
}

TEST(UnitProgram, DanglingLinkOfAnEarlierUnitIsReplaced) {
    unittest::ScopedRuntimeDir runtime;
    // The folder is made by hand, since the leftover link must be there before the unit starts.
    ASSERT_EQ(mkdir((runtime.Path() + "/tarvex").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/pts/no-such-pty", runtime.ComLink(3).c_str()), 0);
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.StartOnCom(3)) << unit.Error();
    char target[256] = {};
    ASSERT_GT(readlink(runtime.ComLink(3).c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), unit.DevicePath());
}

// Follows one exchange through to its traces: the replies on the line, status 0 once the awaited
// clock is set, the saved file with the seven clock bytes and no framing, and the log.
TEST(UnitProgram, ClockSetCompletesTheAwaitedExchangeAndSavesTheBytes) {
    unittest::TempDir dir;
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.Start(
        {"--exit-after", "clock", "--save-clock", dir.File("clock.bin"), "--timeout", "20"}))
        << unit.Error();
    const int fd = OpenFarEnd(unit.DevicePath(), true, B19200);
    ASSERT_GE(fd, 0);
    WriteHex(fd, "F5 AA 04 00 01 01 04");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 01 01 04");
    WriteHex(fd, "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 02 01 07");
    close(fd);
    // The unit ends by itself after the awaited exchange; no signal is sent.
    EXPECT_EQ(unit.Wait(std::chrono::seconds(10)), 0) << unit.Output();
    std::ifstream in(dir.File("clock.bin"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ToHex(saved), "10 03 07 0E 1E 00 01");
    const std::string out = unit.Output();
    EXPECT_NE(out.find("line: 19200 baud, raw 8N1"), std::string::npos) << out;
    EXPECT_NE(out.find("clock set: 2016-03-07 14:30:00 Monday"), std::string::npos) << out;
}

TEST(UnitProgram, WarnsWhenTheLineIsNotRaw) {
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.Start({})) << unit.Error();
    const int fd = OpenFarEnd(unit.DevicePath(), true);
    ASSERT_GE(fd, 0);
    // A pseudo-terminal forces 8 data bits without parity on itself, so the faults it can show
    // are in the stop bits, the speed and the processing flags.
    termios t = Raw(B38400);
    t.c_cflag |= CSTOPB;
    t.c_lflag |= ECHO;
    // The settings must be changed before the byte is written, so that the unit meets them when it
    // reads.
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    // Any byte would do to give the unit something to read; a zero starts no frame and so brings
    // no answer.
    WriteHex(fd, "00");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The unit writes its log from another process, so the text is polled for up to five seconds
    // and not expected at once.
    while (unit.Output().find("echo") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string out = unit.Output();
    EXPECT_NE(out.find("warning: line not raw 8N1 at a known speed"), std::string::npos) << out;
    EXPECT_NE(out.find("2 stop bits"), std::string::npos) << out;
    EXPECT_NE(out.find("38400"), std::string::npos) << out;
    EXPECT_NE(out.find("echo on"), std::string::npos) << out;
    close(fd);
}

TEST(UnitProgram, TimeoutBeforeTheAwaitedExchangeExitsWithOne) {
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--exit-after", "any", "--timeout", "0.3"})) << unit.Error();
    // Nothing is ever sent, so the 0.3 seconds run out and the unit reports the missing exchange
    // with status 1.
    EXPECT_EQ(unit.Wait(std::chrono::seconds(10)), 1);
    EXPECT_NE(unit.Output().find("timed out"), std::string::npos);
}

using Millis = std::chrono::milliseconds;

// The conversion cuts off the part below a millisecond, so a lower limit checked against it is
// never met too early by rounding.
Millis Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
}

TEST(UnitProgram, ADelayedUnitAnswersLateAndReadsOnMeanwhile) {
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--delay", "600"})) << unit.Error();
    const int fd = OpenFarEnd(unit.DevicePath(), true);
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    WriteHex(fd, "F5 AA 04 00 01 01 04");
    std::this_thread::sleep_for(Millis(200));
    // Read while the first answer waits: its answer follows the first by the same delay.
    WriteHex(fd, "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 01 01 04");
    EXPECT_GE(Since(start), Millis(600));
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 02 01 07");
    // The clock frame left at least 200 ms after the start, and its answer waits a further 600.
    // Only lower limits are checked, so a slow machine cannot fail the test this way.
    EXPECT_GE(Since(start), Millis(800));
    close(fd);
}

TEST(UnitProgram, AStalledUnitLeavesWhatCameMeanwhileOnTheLineAndTakesItWholeLater) {
    unittest::UnitProcess unit;
    ASSERT_TRUE(unit.Start({"--stall", "700"})) << unit.Error();
    const int fd = OpenFarEnd(unit.DevicePath(), true);
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    // One burst: the handshake and the clock frame in a single write.
    WriteHex(fd, "F5 AA 04 00 01 01 04 F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 01 01 04");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 02 01 07");
    // The time is taken after the second answer: the handshake may be answered at once, but the
    // clock frame behind it has to wait out the stall.
    EXPECT_GE(Since(start), Millis(700)) << "the clock frame was taken before the stall ended";
    close(fd);
}

TEST(UnitProgram, HangUpClosesTheLine) {
    unittest::UnitProcess unit;
    // The awaited download cannot take place once the line is closed, so the unit has to end with
    // status 1 although it hung up as it was told.
    ASSERT_TRUE(unit.Start({"--hang-up-after", "1", "--exit-after", "download"})) << unit.Error();
    const int fd = OpenFarEnd(unit.DevicePath(), true);
    ASSERT_GE(fd, 0);
    WriteHex(fd, "F5 AA 04 00 01 01 04");
    EXPECT_EQ(ToHex(ReadBytes(fd, 7)), "F5 AA 04 00 01 01 04");
    // The unit answers a single frame, so no reply to this one is read.
    WriteHex(fd, "F5 AA 04 00 01 01 04");
    EXPECT_EQ(unit.Wait(std::chrono::seconds(10)), 1) << unit.Output();
    // The far end now reads a hang-up.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    // poll reports a hang-up whether or not it was asked for, so requesting POLLIN is enough.
    EXPECT_NE(p.revents & POLLHUP, 0);
    close(fd);
}

}  // namespace
