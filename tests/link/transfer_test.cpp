#include "link/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fake_link_host.h"
#include "hex.h"
#include "support/test_name.h"

using namespace tarvex;
using namespace linktest;

namespace {

const Bytes HANDSHAKE = Hex("F5 AA 04 00 01 01 04");
const Bytes END_FRAME = Hex("F5 AA 04 00 03 01 06");

class TransferTest : public testing::Test {
  protected:
    TransferTest() : link(host, decoder) {
        // Every byte differs from its neighbours and the pattern does not repeat on a block
        // boundary, so a block sent from the wrong offset shows.
        for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
            host.table.bytes[k] = static_cast<std::uint8_t>(k * 7 + (k >> 8));
        }
    }

    void Feed(const Bytes& bytes) {
        for (std::uint8_t b : bytes) {
            link.OnPortByte(b);
        }
    }

    // Plays a unit that accepts everything: answers each frame written since the last call with
    // status 1, until nothing more is written.
    void AcceptAll(std::uint8_t sync = SYNC_SECOND) {
        std::size_t answered = host.written.size() - 1;
        while (answered < host.written.size()) {
            const Bytes frame = host.written[answered++];
            if (frame == END_FRAME) {
                break;
            }
            Feed(Reply(frame[3], frame[4], STATUS_ACCEPTED, sync));
        }
    }

    // Starts a download and lets the handshake be accepted, so block 1 of program 1 is out.
    void StartAndReachFirstBlock() {
        link.StartDownload();
        Feed(Reply(0, 1, 1));
        ASSERT_EQ(host.written.size(), 2u);
    }

    Bytes TableBlock(unsigned p, unsigned b) const {
        const std::uint8_t* at = host.table.bytes + BlockOffset(p, b);
        return Bytes(at, at + BlockLength(b));
    }

    // The block frame the rules must send for program p, block b, from the current table.
    Bytes BlockFrame(unsigned p, unsigned b) const {
        return Frame(static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(b), TableBlock(p, b));
    }

    FakeLinkHost host;
    DecUartStream decoder;
    LinkTransfer link;
};

// --- the whole download ----------------------------------------------------------------------

class FullDownloadTest : public TransferTest, public testing::WithParamInterface<std::uint8_t> {};

TEST_P(FullDownloadTest, SendsHandshakeFortyBlocksInTableOrderAndTheEndFrame) {
    link.StartDownload();
    ASSERT_TRUE(link.Busy());
    AcceptAll(GetParam());

    ASSERT_EQ(host.written.size(), 42u);
    EXPECT_EQ(host.written.front(), HANDSHAKE);
    Bytes carried;
    for (unsigned k = 1; k <= DOWNLOAD_BLOCKS; ++k) {
        const unsigned p = (k - 1) / BLOCKS_PER_PROGRAM + 1;
        const unsigned b = (k - 1) % BLOCKS_PER_PROGRAM + 1;
        const Bytes& frame = host.written[k];
        ASSERT_EQ(frame, BlockFrame(p, b)) << "frame " << k;
        EXPECT_EQ(frame.size(), b == 10 ? 222u : 246u);
        carried.insert(carried.end(), frame.begin() + 5, frame.end() - 1);
    }
    EXPECT_EQ(carried, Bytes(host.table.bytes, host.table.bytes + TABLE_SIZE));
    EXPECT_EQ(host.written.back(), END_FRAME);
    for (const Bytes& frame : host.written) {
        EXPECT_EQ(frame[1], SYNC_SECOND);
    }

    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
    EXPECT_FALSE(link.Busy());
    EXPECT_FALSE(host.timerRunning);
    EXPECT_FALSE(host.open);
}

INSTANTIATE_TEST_SUITE_P(SyncBytes, FullDownloadTest, testing::Values(0xAA, 0x55));

TEST_F(TransferTest, EveryArmedSendRestartsTheTimerAndTheEndFrameIsWrittenBeforeShutdown) {
    link.StartDownload();
    AcceptAll();
    // Each armed write is followed by a stop and a start of 2000 ms; the unarmed end frame by the
    // shutdown, the pause, the timer stop and the message, in that order.
    std::size_t writes = 0;
    for (std::size_t k = 0; k < host.events.size(); ++k) {
        if (host.events[k].call != Call::Write) {
            continue;
        }
        ++writes;
        ASSERT_LT(k + 2, host.events.size());
        if (writes < 42) {
            EXPECT_EQ(host.events[k + 1].call, Call::TimerStop) << "write " << writes;
            EXPECT_EQ(host.events[k + 2].call, Call::TimerStart) << "write " << writes;
            EXPECT_EQ(host.events[k + 2].value, RETRY_PERIOD_MS);
        } else {
            ASSERT_EQ(k + 5, host.events.size());
            EXPECT_EQ(host.events[k + 1].call, Call::Shutdown);
            EXPECT_EQ(host.events[k + 2].call, Call::Pause);
            EXPECT_EQ(host.events[k + 2].value, 500u);
            EXPECT_EQ(host.events[k + 3].call, Call::TimerStop);
            EXPECT_EQ(host.events[k + 4].call, Call::Message);
        }
    }
    EXPECT_EQ(writes, 42u);
    // Opening: initialise, then the settle pause, then the handshake.
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].call, Call::Initialise);
    EXPECT_EQ(host.events[1].call, Call::Pause);
    EXPECT_EQ(host.events[1].value, 500u);
    EXPECT_EQ(host.events[2].call, Call::Write);
}

TEST_F(TransferTest, ProgressReportsEveryBlockOnce) {
    link.StartDownload();
    AcceptAll();
    auto count = [this](TransferEvent event) {
        return std::count_if(host.progressLog.begin(), host.progressLog.end(),
                             [event](const TransferProgress& p) { return p.event == event; });
    };
    EXPECT_EQ(count(TransferEvent::Started), 1);
    EXPECT_EQ(count(TransferEvent::BlockSent), 40);
    EXPECT_EQ(count(TransferEvent::Completed), 1);
    EXPECT_EQ(count(TransferEvent::Failed), 0);
    EXPECT_EQ(host.progressLog.back().event, TransferEvent::Completed);
}

// --- the reply table -------------------------------------------------------------------------

enum class Outcome { Next, End, Ignored };

struct ReplyCase {
    const char* name;
    std::uint8_t cmd, sub, status;
    Outcome outcome;
    unsigned program = 0, block = 0;  // for Next
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

const ReplyCase REPLY_CASES[] = {
    {"block accepted", 1, 1, 1, Outcome::Next, 1, 2},
    {"ninth accepted gives the short block", 1, 9, 1, Outcome::Next, 1, 10},
    {"last block of a program accepted", 1, 10, 1, Outcome::Next, 2, 1},
    {"last block of program 3 accepted", 3, 10, 1, Outcome::Next, 4, 1},
    // Only a download whose every block was accepted ends; this one has block 1:1 out.
    {"last block of program 4 accepted before the others", 4, 10, 1, Outcome::Next, 1, 1},
    {"status 2 resends the block", 1, 1, 2, Outcome::Next, 1, 1},
    {"status 2 to the last block resends it", 4, 10, 2, Outcome::Next, 4, 10},
    {"reply naming another block", 3, 5, 1, Outcome::Next, 3, 6},
    {"status 2 naming another block", 2, 7, 2, Outcome::Next, 2, 7},
    {"status 0 starts over", 3, 4, 0, Outcome::Next, 1, 1},
    {"status 3 starts over", 4, 10, 3, Outcome::Next, 1, 1},
    {"status FF starts over", 2, 2, 0xFF, Outcome::Next, 1, 1},
    {"handshake reply again", 0, 1, 1, Outcome::Next, 1, 1},
    {"handshake reply status 0", 0, 1, 0, Outcome::Ignored},
    {"handshake reply status 2", 0, 1, 2, Outcome::Ignored},
    {"clock reply status 2", 0, 2, 2, Outcome::Ignored},
    {"end reply status 0", 0, 3, 0, Outcome::Ignored},
    {"control sub 0", 0, 0, 1, Outcome::Ignored},
    {"control sub 4", 0, 4, 1, Outcome::Ignored},
    {"program 5", 5, 1, 1, Outcome::Ignored},
    {"program FF", 0xFF, 1, 1, Outcome::Ignored},
    {"block 0", 1, 0, 1, Outcome::Ignored},
    {"block 11", 2, 11, 1, Outcome::Ignored},
    {"block FF status 2", 4, 0xFF, 2, Outcome::Ignored},
};

class ReplyTest : public TransferTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, DuringADownload) {
    const ReplyCase& row = GetParam();
    StartAndReachFirstBlock();
    // One resend has happened, so a new armed send shows by resetting the count.
    host.Advance(RETRY_PERIOD_MS, link);
    ASSERT_EQ(link.RetryCount(), 1);
    const Bytes lastFrame(link.LastFrame(), link.LastFrame() + link.LastFrameLength());
    const std::size_t eventsBefore = host.events.size();
    const std::uint64_t dueBefore = host.timerDue;

    Feed(Reply(row.cmd, row.sub, row.status));

    switch (row.outcome) {
        case Outcome::Next: {
            const Bytes expected = BlockFrame(row.program, row.block);
            ASSERT_EQ(host.events.size(), eventsBefore + 3);
            EXPECT_EQ(host.written.back(), expected);
            EXPECT_EQ(Bytes(link.LastFrame(), link.LastFrame() + link.LastFrameLength()), expected);
            EXPECT_EQ(link.RetryCount(), 0);
            EXPECT_TRUE(host.timerRunning);
            EXPECT_EQ(host.timerDue, host.now + RETRY_PERIOD_MS);
            EXPECT_TRUE(link.Busy());
            EXPECT_TRUE(host.messages.empty());
            break;
        }
        case Outcome::End:
            EXPECT_EQ(host.written.back(), END_FRAME);
            EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
            EXPECT_FALSE(link.Busy());
            EXPECT_FALSE(host.timerRunning);
            break;
        case Outcome::Ignored:
            EXPECT_EQ(host.events.size(), eventsBefore);
            EXPECT_EQ(link.RetryCount(), 1);
            EXPECT_EQ(host.timerDue, dueBefore);
            EXPECT_TRUE(host.timerRunning);
            EXPECT_TRUE(link.Busy());
            EXPECT_EQ(Bytes(link.LastFrame(), link.LastFrame() + link.LastFrameLength()),
                      lastFrame);
            // The resends of the last armed frame go on.
            host.Advance(RETRY_PERIOD_MS, link);
            EXPECT_EQ(host.written.back(), lastFrame);
            EXPECT_EQ(link.RetryCount(), 2);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, testing::ValuesIn(REPLY_CASES),
                         [](const testing::TestParamInfo<ReplyCase>& info) {
                             return TestName(info.param.name);
                         });

TEST_F(TransferTest, Status2HasNoLimit) {
    StartAndReachFirstBlock();
    for (int k = 0; k < 25; ++k) {
        Feed(Reply(1, 1, STATUS_RESEND));
        host.Advance(RETRY_PERIOD_MS - 1, link);
    }
    EXPECT_EQ(host.written.size(), 27u);
    EXPECT_TRUE(std::all_of(host.written.begin() + 1, host.written.end(),
                            [this](const Bytes& f) { return f == BlockFrame(1, 1); }));
    EXPECT_TRUE(link.Busy());
    EXPECT_TRUE(host.messages.empty());
}

// Frames too short to carry a status byte change nothing, whatever the packet buffer held.
TEST_F(TransferTest, ShortFramesAreIgnored) {
    link.StartClockSet();
    // The handshake reply leaves status 1 at offset 5 of the packet buffer.
    Feed(Reply(0, 1, 1));
    ASSERT_EQ(host.written.size(), 2u);
    const std::size_t eventsBefore = host.events.size();
    // LEN 3: its check byte, 1, stands where a status would be; LEN 2 and 1 end before offset 5.
    for (const char* frame : {"F5 AA 03 00 02 01", "F5 AA 02 00 02", "F5 AA 01 01"}) {
        Feed(Hex(frame));
        EXPECT_EQ(decoder.Count(), 0u) << frame << " was not taken as a frame";
        EXPECT_EQ(host.events.size(), eventsBefore) << frame;
        EXPECT_TRUE(link.Busy()) << frame;
    }
    // Called directly, with or without a matching length, a short frame is ignored too.
    const Bytes len3 = Hex("F5 AA 03 00 02 01");
    link.HandleFrame(len3.data(), 6);
    const Bytes lying = Hex("F5 AA 03 00 02 01 00");
    link.HandleFrame(lying.data(), 7);
    EXPECT_EQ(host.events.size(), eventsBefore);
    EXPECT_TRUE(link.Busy());
}

// --- time-outs -------------------------------------------------------------------------------

TEST_F(TransferTest, SilentUnitGetsFourHandshakesAndFailureAtEightSeconds) {
    link.StartDownload();
    ASSERT_EQ(host.written.size(), 1u);
    const std::uint64_t first = host.events[2].at;
    Feed(Hex("F5 AA 04"));  // a reply cut short, held in the ring
    ASSERT_EQ(decoder.Count(), 3u);

    host.AdvanceTo(first + 8000 - 1, link);
    std::vector<std::uint64_t> writeTimes;
    for (const HostEvent& e : host.events) {
        if (e.call == Call::Write) {
            EXPECT_EQ(e.frame, HANDSHAKE);
            writeTimes.push_back(e.at - first);
        }
    }
    EXPECT_EQ(writeTimes, (std::vector<std::uint64_t>{0, 2000, 4000, 6000}));
    EXPECT_EQ(host.Count(Call::TimerStart), 1u) << "a resend must not restart the timer";
    EXPECT_TRUE(link.Busy());
    EXPECT_TRUE(host.messages.empty());

    host.AdvanceTo(first + 8000, link);
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::SendFailed});
    EXPECT_EQ(host.written.size(), 4u);
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(link.RetryCount(), 0);
    EXPECT_FALSE(host.timerRunning);
    EXPECT_FALSE(host.open);
    EXPECT_EQ(decoder.Count(), 0u);
    // Stop, shutdown, pause, message: the box comes after the port has settled.
    const std::size_t n = host.events.size();
    EXPECT_EQ(host.events[n - 4].call, Call::TimerStop);
    EXPECT_EQ(host.events[n - 4].at, first + 8000);
    EXPECT_EQ(host.events[n - 3].call, Call::Shutdown);
    EXPECT_EQ(host.events[n - 2].call, Call::Pause);
    EXPECT_EQ(host.events[n - 1].call, Call::Message);

    // The next start works again.
    link.StartDownload();
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(host.initialisations, 2u);
    EXPECT_EQ(host.written.back(), HANDSHAKE);
    Feed(Reply(0, 1, 1));
    EXPECT_EQ(host.written.back(), BlockFrame(1, 1));
}

TEST_F(TransferTest, TheCountStartsAfreshWithEveryArmedSend) {
    link.StartDownload();
    const std::uint64_t first = host.now;
    host.AdvanceTo(first + 5000, link);  // two resends of the handshake
    ASSERT_EQ(host.written.size(), 3u);
    Feed(Reply(0, 1, 1));
    const std::uint64_t blockSent = host.now;
    ASSERT_EQ(host.written.back(), BlockFrame(1, 1));
    host.AdvanceTo(blockSent + 8000 - 1, link);
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(host.written.size(), 7u);
    EXPECT_TRUE(std::all_of(host.written.begin() + 3, host.written.end(),
                            [this](const Bytes& f) { return f == BlockFrame(1, 1); }));
    host.AdvanceTo(blockSent + 8000, link);
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::SendFailed});
}

TEST_F(TransferTest, OtherTimerIdsAreNotTheRetryTimer) {
    link.StartDownload();
    link.OnTimer(RETRY_TIMER_ID + 1);
    EXPECT_EQ(host.written.size(), 1u);
    EXPECT_EQ(link.RetryCount(), 0);
}

// --- starts ----------------------------------------------------------------------------------

struct StartPair {
    bool firstIsDownload;
    bool secondIsDownload;
};

class BusyStartTest : public TransferTest, public testing::WithParamInterface<StartPair> {};

TEST_P(BusyStartTest, AStartWhileBusyDoesNothing) {
    const StartPair pair = GetParam();
    pair.firstIsDownload ? link.StartDownload() : link.StartClockSet();
    const std::size_t eventsBefore = host.events.size();
    pair.secondIsDownload ? link.StartDownload() : link.StartClockSet();
    EXPECT_EQ(host.events.size(), eventsBefore);
    EXPECT_EQ(link.Mode(), pair.firstIsDownload ? Download : ClockSet);
    // The running transfer goes on in its own mode.
    Feed(Reply(0, 1, 1));
    EXPECT_EQ(host.written.back().size(), pair.firstIsDownload ? 246u : 13u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, BusyStartTest,
                         testing::Values(StartPair{true, true}, StartPair{true, false},
                                         StartPair{false, true}, StartPair{false, false}));

TEST_F(TransferTest, OpenFailureWarnsAndLeavesNothingRunning) {
    host.failOpen = true;
    link.StartDownload();
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::OpenFailed});
    EXPECT_TRUE(host.written.empty());
    EXPECT_FALSE(link.Busy());
    EXPECT_FALSE(host.timerRunning);
    EXPECT_EQ(host.Count(Call::Pause), 0u);
    host.failOpen = false;
    link.StartClockSet();
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(host.written, std::vector<Bytes>{HANDSHAKE});
}

TEST_F(TransferTest, OpenPortOnAnOpenPortShutsItDownFirst) {
    host.open = true;
    EXPECT_EQ(link.OpenPort(), 1);
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].call, Call::Shutdown);
    EXPECT_EQ(host.events[1].call, Call::Initialise);
    EXPECT_EQ(host.events[2].call, Call::Pause);
    EXPECT_EQ(host.events[2].value, 500u);
    EXPECT_TRUE(host.open);
}

TEST_F(TransferTest, ClosePortPausesAlsoWhenClosed) {
    EXPECT_EQ(link.ClosePort(), 1);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].call, Call::Pause);
    host.open = true;
    EXPECT_EQ(link.ClosePort(), 1);
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[1].call, Call::Shutdown);
    EXPECT_EQ(host.events[2].call, Call::Pause);
}

TEST_F(TransferTest, SendFrameOnAClosedPortWarnsAndChangesNothing) {
    StartAndReachFirstBlock();
    host.Advance(RETRY_PERIOD_MS, link);
    const Bytes saved(link.LastFrame(), link.LastFrame() + link.LastFrameLength());
    host.open = false;
    const std::size_t eventsBefore = host.events.size();
    const std::uint8_t payload = 1;
    EXPECT_FALSE(link.SendFrame(1, 0, 3, &payload, false));
    EXPECT_FALSE(link.SendFrame(1, 0, 1, &payload, true));
    ASSERT_EQ(host.events.size(), eventsBefore + 2);
    EXPECT_EQ(host.messages,
              (std::vector<LinkMessage>{LinkMessage::OpenPortFirst, LinkMessage::OpenPortFirst}));
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(link.RetryCount(), 1);
    EXPECT_TRUE(host.timerRunning);
    EXPECT_EQ(Bytes(link.LastFrame(), link.LastFrame() + link.LastFrameLength()), saved);
}

TEST_F(TransferTest, PortLostDuringTheSettlePauseLeavesTheNextStartWorking) {
    host.closeDuringPause = true;
    link.StartDownload();
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::OpenPortFirst});
    EXPECT_TRUE(host.written.empty());
    EXPECT_FALSE(link.Busy());
    EXPECT_FALSE(host.timerRunning);
    link.StartDownload();
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(host.written, std::vector<Bytes>{HANDSHAKE});
}

TEST_F(TransferTest, EndFrameThatCannotBeSentIsNoCompletion) {
    link.StartDownload();
    // Accept up to block 9 of program 4, then lose the port before the last reply.
    for (unsigned k = 0; k < DOWNLOAD_BLOCKS; ++k) {
        const Bytes frame = host.written.back();
        Feed(Reply(frame[3], frame[4], 1));
    }
    ASSERT_EQ(host.written.back(), BlockFrame(4, 10));
    host.open = false;
    Feed(Reply(4, 10, 1));
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::OpenPortFirst});
    EXPECT_TRUE(link.Busy());
    host.Advance(8000, link);
    EXPECT_EQ(host.messages,
              (std::vector<LinkMessage>{LinkMessage::OpenPortFirst, LinkMessage::SendFailed}));
    EXPECT_FALSE(link.Busy());
}

// --- frames cut on the way out, cancels, ends out of turn, going back ----------------------

// The failure's closing steps, in order, at the end of the host's log: stop, shutdown, pause,
// then the event (and, for a failure, the message after it).
void ExpectEndedLikeAFailure(const FakeLinkHost& host, const DecUartStream& decoder,
                             const LinkTransfer& link) {
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(link.RetryCount(), 0);
    EXPECT_FALSE(host.timerRunning);
    EXPECT_FALSE(host.open);
    EXPECT_EQ(decoder.Count(), 0u);
    std::vector<Call> tail;
    for (const HostEvent& e : host.events) {
        if (e.call != Call::Write) {
            tail.push_back(e.call);
        }
    }
    ASSERT_GE(tail.size(), 3u);
    const std::size_t n = tail.size();
    const std::size_t last = tail.back() == Call::Message ? n - 1 : n;
    EXPECT_EQ(tail[last - 3], Call::TimerStop);
    EXPECT_EQ(tail[last - 2], Call::Shutdown);
    EXPECT_EQ(tail[last - 1], Call::Pause);
}

struct CutCase {
    const char* name;
    unsigned repliesBeforeCut;  // frames answered with status 1 before the cut write
    bool cutAResend;            // the cut falls on a timer resend rather than a first send
    std::size_t sent = 5;       // how much of the cut write goes out
};

class CutFrameTest : public TransferTest, public testing::WithParamInterface<CutCase> {};

TEST_P(CutFrameTest, AFrameThatWentOutCutFailsTheTransferAtOnce) {
    const CutCase c = GetParam();
    link.StartDownload();
    for (unsigned k = 0; k < c.repliesBeforeCut; ++k) {
        const Bytes& last = host.written.back();
        if (k + 1 == c.repliesBeforeCut && !c.cutAResend) {
            host.cutNextWriteAt = c.sent;
        }
        Feed(Reply(last[3], last[4], STATUS_ACCEPTED));
    }
    if (c.cutAResend) {
        host.cutNextWriteAt = c.sent;
        host.Advance(RETRY_PERIOD_MS, link);
    }
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::SendFailed});
    ExpectEndedLikeAFailure(host, decoder, link);
    EXPECT_EQ(host.progressLog.back().event, TransferEvent::Failed);
    for (const TransferProgress& p : host.progressLog) {
        EXPECT_NE(p.event, TransferEvent::Completed) << "a cut end frame is no completion";
    }
    // Nothing is left armed to fail a second time, and the next start works.
    const std::size_t writes = host.written.size();
    host.Advance(20000, link);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.written.size(), writes);
    link.StartDownload();
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(host.written.back(), HANDSHAKE);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutFrameTest,
    testing::Values(CutCase{"handshake_resend", 0, true}, CutCase{"first_block", 1, false},
                    CutCase{"block_resend", 3, true}, CutCase{"block_4_10", 40, false},
                    CutCase{"end_frame", 41, false},
                    // No timer resends an end frame: one that went out not at all is lost.
                    CutCase{"end_frame_nothing_sent", 41, false, 0}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(TransferTest, AWriteThatSentNothingLeavesItToTheResends) {
    StartAndReachFirstBlock();
    host.cutNextWriteAt = 0;
    Feed(Reply(1, 1, STATUS_ACCEPTED));
    EXPECT_TRUE(link.Busy());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(link.LastFrame()[4], 2) << "block 1:2 is armed and will be resent";
    host.Advance(RETRY_PERIOD_MS, link);
    EXPECT_EQ(host.written.back(), BlockFrame(1, 2));
    host.Advance(3 * RETRY_PERIOD_MS, link);
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::SendFailed});
}

TEST_F(TransferTest, CancelEndsEitherKindQuietlyAndTheNextStartWorks) {
    for (TransferMode mode : {Download, ClockSet}) {
        host.events.clear();
        host.messages.clear();
        mode == Download ? link.StartDownload() : link.StartClockSet();
        Feed(Reply(0, 1, 1));
        ASSERT_TRUE(link.Busy());
        EXPECT_TRUE(link.Cancel());
        ExpectEndedLikeAFailure(host, decoder, link);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.progressLog.back().event, TransferEvent::Cancelled);
        EXPECT_EQ(host.progressLog.back().mode, mode);
        // No resend and no failure follow.
        host.Advance(20000, link);
        EXPECT_TRUE(host.messages.empty());
    }
    const std::size_t events = host.events.size();
    EXPECT_FALSE(link.Cancel()) << "nothing runs";
    EXPECT_EQ(host.events.size(), events);
    link.StartDownload();
    AcceptAll();
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
}

struct EarlyEndCase {
    const char* name;
    TransferMode mode;
    unsigned acceptedBefore;  // frames accepted before the out-of-turn end reply
    std::uint8_t sub;         // SUB of the end reply
    TransferEvent expected;
};

class EarlyEndTest : public TransferTest, public testing::WithParamInterface<EarlyEndCase> {};

TEST_P(EarlyEndTest, OnlyARealCompletionIsReportedAsOne) {
    const EarlyEndCase c = GetParam();
    c.mode == Download ? link.StartDownload() : link.StartClockSet();
    for (unsigned k = 0; k < c.acceptedBefore; ++k) {
        const Bytes& last = host.written.back();
        Feed(Reply(last[3], last[4], STATUS_ACCEPTED));
    }
    Feed(Reply(0, c.sub, STATUS_ACCEPTED));
    // The rules end the transfer as they always have, quietly; only the report differs.
    EXPECT_FALSE(link.Busy());
    EXPECT_FALSE(host.timerRunning);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.progressLog.back().event, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EarlyEndTest,
    testing::Values(EarlyEndCase{"download_block_answered_by_end", Download, 12, SUB_END,
                                 TransferEvent::EndedEarly},
                    EarlyEndCase{"download_handshake_answered_by_clock", Download, 0, SUB_CLOCK,
                                 TransferEvent::EndedEarly},
                    EarlyEndCase{"clock_handshake_answered_by_end", ClockSet, 0, SUB_END,
                                 TransferEvent::EndedEarly},
                    EarlyEndCase{"clock_handshake_answered_by_clock_reply", ClockSet, 0, SUB_CLOCK,
                                 TransferEvent::EndedEarly},
                    EarlyEndCase{"clock_frame_answered_by_end", ClockSet, 1, SUB_END,
                                 TransferEvent::EndedEarly},
                    EarlyEndCase{"clock_frame_answered_by_clock_reply", ClockSet, 1, SUB_CLOCK,
                                 TransferEvent::Completed}),
    [](const testing::TestParamInfo<EarlyEndCase>& info) { return std::string(info.param.name); });

// A clock set follows block replies as a download would: the last block's acceptance with no
// block of its own accepted sends it to block 1:1, and replies accepting every block from there
// lead to the end frame. The clock was never set by that, at the handshake or after the clock
// frame.
TEST_F(TransferTest, AClockSetEndedByTheLastBlocksAcceptanceIsNoCompletion) {
    for (const bool clockSent : {false, true}) {
        SCOPED_TRACE(clockSent ? "after the clock frame" : "at the handshake");
        link.StartClockSet();
        if (clockSent) {
            Feed(Reply(0, 1, STATUS_ACCEPTED));
            ASSERT_EQ(host.progressLog.back().event, TransferEvent::ClockSent);
        }
        Feed(Reply(4, 10, STATUS_ACCEPTED));
        EXPECT_EQ(host.written.back(), BlockFrame(1, 1));
        EXPECT_TRUE(link.Busy());
        AcceptAll();
        EXPECT_EQ(host.written.back(), END_FRAME);
        EXPECT_FALSE(link.Busy());
        EXPECT_FALSE(host.timerRunning);
        EXPECT_EQ(host.progressLog.back().event, TransferEvent::EndedEarly);
        for (const TransferProgress& p : host.progressLog) {
            EXPECT_NE(p.event, TransferEvent::Completed);
        }
        host.progressLog.clear();
    }
}

TEST_F(TransferTest, AReplyNamingAnEarlierBlockIsReportedAsGoingBack) {
    StartAndReachFirstBlock();
    for (unsigned b = 1; b <= 5; ++b) {
        Feed(Reply(1, static_cast<std::uint8_t>(b), STATUS_ACCEPTED));  // up to block 1:6
    }
    auto lastSent = [&] {
        for (auto it = host.progressLog.rbegin(); it != host.progressLog.rend(); ++it) {
            if (it->event == TransferEvent::BlockSent) {
                return *it;
            }
        }
        return TransferProgress{};
    };
    EXPECT_FALSE(lastSent().wentBack);
    EXPECT_EQ(lastSent().block, 6u);

    Feed(Reply(1, 2, STATUS_ACCEPTED));  // a late reply: block 1:3 again
    EXPECT_TRUE(lastSent().wentBack);
    EXPECT_EQ(lastSent().block, 3u);
    Feed(Reply(1, 3, STATUS_ACCEPTED));  // 1:4, still behind the furthest
    EXPECT_TRUE(lastSent().wentBack);
    Feed(Reply(1, 3, STATUS_RESEND));  // a resend is no going back
    EXPECT_EQ(host.progressLog.back().event, TransferEvent::BlockResent);
    EXPECT_FALSE(host.progressLog.back().wentBack);
    for (unsigned b = 4; b <= 6; ++b) {
        Feed(Reply(1, static_cast<std::uint8_t>(b), STATUS_ACCEPTED));
    }
    EXPECT_EQ(lastSent().block, 7u);
    EXPECT_FALSE(lastSent().wentBack) << "1:7 is new ground";

    Feed(Reply(1, 7, 9));  // a restart status: back to 1:1
    EXPECT_TRUE(lastSent().wentBack);
    EXPECT_EQ(lastSent().program, 1u);
    EXPECT_EQ(lastSent().block, 1u);

    // A new transfer starts with nothing passed.
    ASSERT_TRUE(link.Cancel());
    link.StartDownload();
    Feed(Reply(0, 1, 1));
    EXPECT_EQ(lastSent().block, 1u);
    EXPECT_FALSE(lastSent().wentBack);
}

// A reply names a block and nothing more, so the rules cannot tell one that answers this download
// from one of an earlier exchange or one sent again. They follow each as always, but only the
// acceptance of a block this download sent, coming after it was sent, counts towards the end.
TEST_F(TransferTest, LateRepliesOfACancelledDownloadDoNotCompleteTheNextOne) {
    StartAndReachFirstBlock();
    for (unsigned k = 0; k < 37; ++k) {
        const Bytes& last = host.written.back();
        Feed(Reply(last[3], last[4], STATUS_ACCEPTED));
    }
    ASSERT_EQ(host.written.back(), BlockFrame(4, 8));
    // "取消" and "下载" again at once; the new handshake makes the unit start its table afresh.
    ASSERT_TRUE(link.Cancel());
    link.StartDownload();
    ASSERT_EQ(host.written.back(), HANDSHAKE);
    const std::size_t handshake = host.written.size() - 1;

    // The unit's late acceptance of 4:8 from before, then its answers to what that led to.
    Feed(Reply(4, 8, STATUS_ACCEPTED));
    EXPECT_EQ(host.written.back(), BlockFrame(4, 9));
    Feed(Reply(4, 9, STATUS_ACCEPTED));
    EXPECT_EQ(host.written.back(), BlockFrame(4, 10));
    Feed(Reply(4, 10, STATUS_ACCEPTED));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(link.Busy());
    EXPECT_EQ(host.written.back(), BlockFrame(1, 1)) << "back to the first block not accepted";
    for (const TransferProgress& p : host.progressLog) {
        EXPECT_NE(p.event, TransferEvent::Completed);
    }

    // The handshake's own reply comes, and the unit accepts everything from there.
    Feed(Reply(0, 1, STATUS_ACCEPTED));
    AcceptAll();
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
    std::set<std::pair<unsigned, unsigned>> blocks;
    for (std::size_t k = handshake + 1; k + 1 < host.written.size(); ++k) {
        if (host.written[k][3] != CMD_CONTROL) {
            blocks.insert({host.written[k][3], host.written[k][4]});
        }
    }
    EXPECT_EQ(blocks.size(), DOWNLOAD_BLOCKS) << "every block went out after the new handshake";
    EXPECT_EQ(host.written.back(), END_FRAME);
}

// A status asking to start over may mean the unit dropped what it had: what was accepted before
// it no longer counts, also when a late reply from before leads to the last block again.
TEST_F(TransferTest, AfterAStartOverOnlyBlocksAcceptedAgainCount) {
    StartAndReachFirstBlock();
    for (unsigned k = 0; k < 39; ++k) {
        const Bytes& last = host.written.back();
        Feed(Reply(last[3], last[4], STATUS_ACCEPTED));
    }
    ASSERT_EQ(host.written.back(), BlockFrame(4, 10));
    Feed(Reply(4, 10, 7));
    ASSERT_EQ(host.written.back(), BlockFrame(1, 1));

    Feed(Reply(4, 9, STATUS_ACCEPTED));  // from before the restart
    EXPECT_EQ(host.written.back(), BlockFrame(4, 10));
    Feed(Reply(4, 10, STATUS_ACCEPTED));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.written.back(), BlockFrame(1, 1));

    AcceptAll();
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
    EXPECT_FALSE(link.Busy());
}

// --- the clock set ---------------------------------------------------------------------------

TEST_F(TransferTest, ClockSetSendsTheClockAsItIsAtTheHandshakeReplyAndEndsQuietly) {
    host.clock = ComposeClockBytes(2001, 1, 1, 0, 0, 0);
    link.StartClockSet();
    EXPECT_EQ(link.Mode(), ClockSet);
    host.clock = ComposeClockBytes(2016, 3, 7, 14, 30, 0);
    Feed(Reply(0, 1, 1));
    ASSERT_EQ(host.written.size(), 2u);
    EXPECT_EQ(ToHex(host.written[1]), "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D");
    EXPECT_TRUE(host.timerRunning);

    Feed(Reply(0, 2, 2));  // not accepted: the resends go on
    EXPECT_TRUE(link.Busy());
    host.Advance(RETRY_PERIOD_MS, link);
    EXPECT_EQ(ToHex(host.written.back()), "F5 AA 0A 00 02 10 03 07 0E 1E 00 01 0D");

    const std::size_t eventsBefore = host.events.size();
    Feed(Reply(0, 2, 1, SYNC_SECOND_ALT));
    EXPECT_FALSE(link.Busy());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(host.timerRunning);
    EXPECT_FALSE(host.open);
    ASSERT_EQ(host.events.size(), eventsBefore + 3);
    EXPECT_EQ(host.events[eventsBefore].call, Call::Shutdown);
    EXPECT_EQ(host.events[eventsBefore + 1].call, Call::Pause);
    EXPECT_EQ(host.events[eventsBefore + 2].call, Call::TimerStop);
    // Nothing fires later.
    host.Advance(20000, link);
    EXPECT_TRUE(host.messages.empty());
}

// This computer's time goes out on the turn of a second: the handshake's acceptance starts the
// wait the host asks for, the clock frame goes when it runs out with the bytes of that moment,
// and each resend of it carries the bytes of its own moment.
TEST_F(TransferTest, AClockSetOnTheSecondWaitsForTheTurnAndResendsTheTimeOfTheResend) {
    host.clockWaitMs = 370;
    host.clock = ComposeClockBytes(2026, 12, 31, 23, 59, 58);
    link.StartClockSet();
    const std::uint64_t answered = host.now;
    Feed(Reply(0, 1, STATUS_ACCEPTED));
    EXPECT_EQ(host.written.size(), 1u) << "nothing goes out before the turn";
    EXPECT_TRUE(host.timerRunning);
    EXPECT_EQ(host.timerPeriod, 370u);
    EXPECT_EQ(host.clockAsked, 0u);
    host.Advance(369, link);
    EXPECT_EQ(host.written.size(), 1u);

    host.clock = ComposeClockBytes(2026, 12, 31, 23, 59, 59);  // the turn came
    host.Advance(1, link);
    ASSERT_EQ(host.written.size(), 2u);
    EXPECT_EQ(host.events.back().at, answered + 370);
    EXPECT_EQ(ToHex(host.written[1]), "F5 AA 0A 00 02 1A 0C 1F 17 3B 3B 04 12");
    EXPECT_EQ(host.timerPeriod, RETRY_PERIOD_MS) << "the clock frame is armed as ever";
    EXPECT_EQ(link.RetryCount(), 0);
    ASSERT_EQ(host.progressLog.back().event, TransferEvent::ClockSent);
    EXPECT_EQ(host.progressLog.back().clock, host.clock);

    host.clock = ComposeClockBytes(2027, 1, 1, 0, 0, 1);  // two seconds on, past midnight
    host.Advance(RETRY_PERIOD_MS, link);
    ASSERT_EQ(host.written.size(), 3u);
    EXPECT_EQ(ToHex(host.written[2]), "F5 AA 0A 00 02 1B 01 01 00 00 01 05 17");
    EXPECT_EQ(link.RetryCount(), 1);
    EXPECT_EQ(host.progressLog.back().event, TransferEvent::ControlResent);
    EXPECT_EQ(host.progressLog.back().clock, host.clock);

    Feed(Reply(0, 2, STATUS_ACCEPTED));
    EXPECT_FALSE(link.Busy());
    EXPECT_EQ(host.progressLog.back().event, TransferEvent::Completed);
    EXPECT_EQ(host.progressLog.back().clock, ComposeClockBytes(2027, 1, 1, 0, 0, 1));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TransferTest, AClockSetOnTheSecondCancelledDuringTheWaitSendsNoClock) {
    host.clockWaitMs = 800;
    link.StartClockSet();
    Feed(Reply(0, 1, STATUS_ACCEPTED));
    ASSERT_TRUE(link.Cancel());
    host.Advance(20000, link);
    EXPECT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.progressLog.back().event, TransferEvent::Cancelled);
    EXPECT_EQ(host.progressLog.back().clock, ClockBytes{}) << "no clock went out";
}

// Bytes the operator picked go out at once and are resent as they were sent, whatever the host
// holds by the time of the resend.
TEST_F(TransferTest, AClockSetOfPickedBytesResendsTheFrameAsSent) {
    host.clock = ComposeClockBytes(2016, 3, 7, 14, 30, 0);
    link.StartClockSet();
    Feed(Reply(0, 1, STATUS_ACCEPTED));
    ASSERT_EQ(host.written.size(), 2u);
    host.clock = ComposeClockBytes(2016, 3, 7, 14, 30, 2);
    host.Advance(RETRY_PERIOD_MS, link);
    ASSERT_EQ(host.written.size(), 3u);
    EXPECT_EQ(host.written[2], host.written[1]);
    EXPECT_EQ(host.progressLog.back().clock, ComposeClockBytes(2016, 3, 7, 14, 30, 0));
}

TEST_F(TransferTest, EndReplyEndsATransferLikeTheClockReply) {
    StartAndReachFirstBlock();
    Feed(Reply(0, 3, 1));
    EXPECT_FALSE(link.Busy());
    EXPECT_FALSE(host.timerRunning);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TransferTest, HandshakeReplyNotAcceptedKeepsResendingTheHandshake) {
    link.StartClockSet();
    Feed(Reply(0, 1, 0));
    Feed(Reply(0, 1, 2));
    EXPECT_EQ(host.written.size(), 1u);
    host.Advance(RETRY_PERIOD_MS, link);
    EXPECT_EQ(host.written, (std::vector<Bytes>{HANDSHAKE, HANDSHAKE}));
}

// --- bytes and frames ------------------------------------------------------------------------

TEST_F(TransferTest, OneByteCanReleaseSeveralFramesHandledInRingOrder) {
    link.StartDownload();
    Bytes bytes = Hex("F5 AA 0E");  // a false start whose check lands on the last byte below
    const Bytes first = Reply(0, 1, 1);
    const Bytes second = Reply(1, 1, 1);
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.end());
    Feed(Bytes(bytes.begin(), bytes.end() - 1));
    EXPECT_EQ(host.written.size(), 1u);
    link.OnPortByte(bytes.back());
    ASSERT_EQ(host.written.size(), 3u);
    EXPECT_EQ(host.written[1], BlockFrame(1, 1));
    EXPECT_EQ(host.written[2], BlockFrame(1, 2));
}

TEST_F(TransferTest, RepliesAmongNoiseStillCompleteTheDownload) {
    link.StartDownload();
    std::size_t answered = 0;
    while (answered < host.written.size() && host.written[answered] != END_FRAME) {
        const Bytes frame = host.written[answered++];
        Feed(Hex("00 F5 13 F5 F5"));
        Feed(Reply(frame[3], frame[4], 1));
    }
    EXPECT_EQ(host.written.size(), 42u);
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
}

TEST_F(TransferTest, EditDuringADownloadReachesTheBlocksNotYetSent) {
    StartAndReachFirstBlock();
    const Bytes firstBlockAsSent = host.written[1];
    host.table.bytes[BlockOffset(1, 1)] ^= 0xFF;      // already sent
    host.table.bytes[BlockOffset(1, 3) + 5] ^= 0xFF;  // not yet
    host.table.bytes[BlockOffset(4, 10) + 215] ^= 0xFF;
    AcceptAll();
    ASSERT_EQ(host.written.size(), 42u);
    EXPECT_EQ(host.written[1], firstBlockAsSent);
    EXPECT_NE(host.written[1], BlockFrame(1, 1));
    EXPECT_EQ(host.written[3], BlockFrame(1, 3));
    EXPECT_EQ(host.written[40], BlockFrame(4, 10));
}

// --- replies after the end --------------------------------------------------------------------

// Every reply the rules know, for what could come in once a transfer has ended.
const Bytes LATE_REPLIES[] = {
    Reply(4, 10, STATUS_ACCEPTED),  // the last block's acceptance, again
    Reply(4, 10, STATUS_RESEND),
    Reply(2, 3, STATUS_ACCEPTED),
    Reply(1, 1, 9),  // a restart status
    Reply(0, 1, STATUS_ACCEPTED),
    Reply(0, 2, STATUS_ACCEPTED),
    Reply(0, 3, STATUS_ACCEPTED),
};

enum class Ending { DownloadCompleted, ClockSet, EndedEarly, Failed, Cancelled };

struct EndingCase {
    const char* name;
    Ending ending;
    bool inThePause;  // the late replies arrive during the closing pause, not only after it
    TransferEvent event;
    std::vector<LinkMessage> messages;
};

class LateReplyTest : public TransferTest, public testing::WithParamInterface<EndingCase> {
  protected:
    void FeedLateReplies() {
        for (const Bytes& reply : LATE_REPLIES) {
            Feed(reply);
        }
    }

    void End(const EndingCase& c) {
        auto lateInThePause = [&] {
            if (c.inThePause) {
                host.duringPause = [this] { FeedLateReplies(); };
            }
        };
        switch (c.ending) {
            case Ending::DownloadCompleted:
                link.StartDownload();
                for (unsigned k = 0; k < DOWNLOAD_BLOCKS; ++k) {
                    const Bytes frame = host.written.back();
                    Feed(Reply(frame[3], frame[4], STATUS_ACCEPTED));
                }
                ASSERT_EQ(host.written.back(), BlockFrame(4, 10));
                lateInThePause();
                Feed(Reply(4, 10, STATUS_ACCEPTED));
                return;
            case Ending::ClockSet:
                link.StartClockSet();
                Feed(Reply(0, 1, STATUS_ACCEPTED));
                lateInThePause();
                Feed(Reply(0, 2, STATUS_ACCEPTED));
                return;
            case Ending::EndedEarly:
                StartAndReachFirstBlock();
                lateInThePause();
                Feed(Reply(0, 3, STATUS_ACCEPTED));
                return;
            case Ending::Failed:
                link.StartDownload();
                host.Advance(3 * RETRY_PERIOD_MS, link);
                lateInThePause();
                host.Advance(RETRY_PERIOD_MS, link);
                return;
            case Ending::Cancelled:
                StartAndReachFirstBlock();
                lateInThePause();
                link.Cancel();
                return;
        }
    }
};

TEST_P(LateReplyTest, AreDroppedWithNoFrameBoxOrReport) {
    const EndingCase& c = GetParam();
    End(c);
    ASSERT_FALSE(link.Busy());
    EXPECT_EQ(host.messages, c.messages);
    ASSERT_FALSE(host.progressLog.empty());
    EXPECT_EQ(host.progressLog.back().event, c.event);
    EXPECT_FALSE(host.duringPause) << "the closing pause came";

    // Whatever came during the closing pause left no trace; now the same again, after it.
    const std::size_t writes = host.written.size();
    const std::size_t reports = host.progressLog.size();
    const std::size_t events = host.events.size();
    FeedLateReplies();
    for (int tick = 0; tick < 5; ++tick) {
        link.OnTimer(RETRY_TIMER_ID);  // a tick that was already queued when the timer stopped
    }
    EXPECT_EQ(host.written.size(), writes);
    EXPECT_EQ(host.progressLog.size(), reports);
    EXPECT_EQ(host.events.size(), events);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_LE(std::count(host.written.begin(), host.written.end(), END_FRAME), 1);

    // The next transfer runs as ever.
    host.messages.clear();
    link.StartDownload();
    AcceptAll();
    EXPECT_EQ(host.messages, std::vector<LinkMessage>{LinkMessage::DownloadComplete});
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LateReplyTest,
    testing::Values(
        EndingCase{"download_completed",
                   Ending::DownloadCompleted,
                   false,
                   TransferEvent::Completed,
                   {LinkMessage::DownloadComplete}},
        EndingCase{"download_completed_in_the_pause",
                   Ending::DownloadCompleted,
                   true,
                   TransferEvent::Completed,
                   {LinkMessage::DownloadComplete}},
        EndingCase{"clock_set_in_the_pause", Ending::ClockSet, true, TransferEvent::Completed, {}},
        EndingCase{
            "ended_early_in_the_pause", Ending::EndedEarly, true, TransferEvent::EndedEarly, {}},
        EndingCase{"failed_in_the_pause",
                   Ending::Failed,
                   true,
                   TransferEvent::Failed,
                   {LinkMessage::SendFailed}},
        EndingCase{
            "cancelled_in_the_pause", Ending::Cancelled, true, TransferEvent::Cancelled, {}}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// While a transfer runs, a repeated reply is acted on as any other: the second acceptance of a
// block moves the download on once more, as the reply names it.
TEST_F(TransferTest, ARepeatedReplyWhileTheTransferRunsIsActedOn) {
    StartAndReachFirstBlock();
    Feed(Reply(1, 1, STATUS_ACCEPTED));
    Feed(Reply(1, 1, STATUS_ACCEPTED));
    ASSERT_EQ(host.written.size(), 4u);
    EXPECT_EQ(host.written[2], BlockFrame(1, 2));
    EXPECT_EQ(host.written[3], BlockFrame(1, 2));
    EXPECT_TRUE(link.Busy());
}

}  // namespace
