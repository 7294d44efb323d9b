// Finding the unit, on a fake host whose ports answer as the test says: the frame sent, which
// replies count, the order, a cancel, ports that do not open, and the timer that ends each wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "hex.h"
#include "link/frame.h"
#include "link/unit_probe.h"
#include "support/test_name.h"

namespace tarvex {
namespace {

using linktest::Bytes;
using linktest::Hex;
using linktest::ToHex;

// A valid handshake reply, byte for byte the handshake itself.
const char* const ACCEPTED = "F5 AA 04 00 01 01 04";

// Nothing here runs by itself. A write only queues the port's answer and a timer start is only
// noted, so a test moves the probe on by calling Deliver and Expire, and can look at the state
// between the two.
class FakeProbeHost : public IProbeHost {
  public:
    // What each port sends back when it receives the handshake; a port not named stays silent.
    std::map<unsigned, Bytes> answers;
    std::vector<unsigned> unopenable;
    std::vector<unsigned> echoes;  // ports that send back whatever they are sent
    // Set by ProbeFixture once the probe exists. Deliver and Expire use it without a null check.
    CUnitProbe* probe = nullptr;

    // A refused open is logged too, but stopping the timer is not. A test that cares about the
    // stop looks at timerArmed.
    std::vector<std::string> log;  // open, write, close, timer events in order
    std::vector<ProbeProgress> progress;
    std::vector<Bytes> written;
    bool timerArmed = false;
    unsigned timerMs = 0;
    // True only while OnByte is running, so CloseProbePort can tell whether the probe closed the
    // port from within its own byte handler. closedInsideByte then stays set for the rest of the
    // test.
    bool insideByte = false;
    bool closedInsideByte = false;
    // Called after the report is stored, from inside the probe's own call, so a test can call back
    // into the probe at that moment.
    std::function<void(const ProbeProgress&)> onProgress;

    bool OpenProbePort(unsigned com) override {
        log.push_back("open " + std::to_string(com));
        for (const unsigned n : unopenable) {
            if (n == com) {
                return false;
            }
        }
        m_open = com;
        return true;
    }
    bool WriteProbePort(std::span<const std::uint8_t> frame) override {
        written.emplace_back(frame.begin(), frame.end());
        log.push_back("write " + std::to_string(m_open));
        // The answer is picked at the moment of the write, so a test must fill answers before
        // Start. The assignment also drops bytes the previous port never delivered, and the count
        // check keeps operator[] from adding an entry for a silent port.
        m_pending = answers.count(m_open) != 0 ? answers[m_open] : Bytes{};
        // An echo wins over an entry in answers and returns the very bytes written, whatever the
        // greeting is.
        if (std::find(echoes.begin(), echoes.end(), m_open) != echoes.end()) {
            m_pending.assign(frame.begin(), frame.end());
        }
        return true;
    }
    void CloseProbePort() override {
        closedInsideByte = closedInsideByte || insideByte;
        log.push_back("close " + std::to_string(m_open));
    }
    void StartProbeTimer(unsigned ms) override {
        timerArmed = true;
        timerMs = ms;
        log.push_back("timer " + std::to_string(ms));
    }
    void StopProbeTimer() override { timerArmed = false; }
    void OnProbeProgress(const ProbeProgress& p) override {
        progress.push_back(p);
        if (onProgress) {
            onProgress(p);
        }
    }

    // The port's far end answers, byte by byte, then the timer runs out (or fires at once when
    // the probe re-armed it with 0).
    void Deliver() {
        // The loop walks a copy, with the queue already empty, because a call into the probe may
        // lead to a write that assigns m_pending anew.
        const Bytes bytes = m_pending;
        m_pending.clear();
        for (const std::uint8_t b : bytes) {
            insideByte = true;
            probe->OnByte(b);
            insideByte = false;
        }
    }
    void Expire() {
        ASSERT_TRUE(timerArmed);
        // Cleared before the call, because OnReplyTimer may move on to the next port and arm the
        // timer again. Clearing it afterwards would lose that new wait.
        timerArmed = false;
        probe->OnReplyTimer();
    }
    // Runs the probe to its end, port by port.
    void RunToEnd() {
        // One round ends one port's wait. The guard turns a probe that never finishes into a
        // failed test instead of a hang.
        for (int guard = 0; probe->Running() && guard < 100; ++guard) {
            Deliver();
            Expire();
        }
    }

  private:
    unsigned m_open = 0;
    Bytes m_pending;
};

// The host is declared first because the probe is built from it. The pointer back to the probe can
// only be set in the constructor body, when both exist.
struct ProbeFixture {
    FakeProbeHost host;
    CUnitProbe probe{host};
    ProbeFixture() { host.probe = &probe; }
};

TEST(UnitProbeTest, SendsTheTransfersOwnHandshake) {
    const std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> frame = HandshakeFrame();
    EXPECT_EQ(ToHex(Bytes(frame.begin(), frame.end())), ToHex(Hex("F5 AA 04 00 01 01 04")));
    std::uint8_t built[SEND_WORK_BUFFER];
    const std::uint8_t payload = HANDSHAKE_PAYLOAD;
    // An assertion rather than an expectation, since the next line reads that many bytes from the
    // buffer. The check byte is the XOR from LEN on: 04 ^ 00 ^ 01 ^ 01 = 04.
    ASSERT_EQ(BuildFrame(1, CMD_CONTROL, SUB_HANDSHAKE, &payload, built), HANDSHAKE_FRAME_SIZE);
    EXPECT_EQ(Bytes(built, built + HANDSHAKE_FRAME_SIZE), Bytes(frame.begin(), frame.end()));
}

struct ReplyRow {
    const char* name;
    const char* bytes;
    bool answered;
};

// Apart from the bad check byte row, the whole frames that must not count carry a correct check
// byte, so they are turned down for their content alone. For status 0 it is 04 ^ 00 ^ 01 ^ 00 =
// 05, for the block reply 04 ^ 01 ^ 01 ^ 01 = 05. The noise row holds a false start, F5 00, just
// before the real frame.
const ReplyRow REPLY_ROWS[] = {
    {"accepted", ACCEPTED, true},
    {"accepted with 0x55 as second sync", "F5 55 04 00 01 01 04", true},
    {"noise before it", "00 13 5F 7E F5 00 F5 AA 04 00 01 01 04", true},
    {"after another frame", "F5 AA 04 00 02 01 07 F5 AA 04 00 01 01 04", true},
    {"refused (status 0)", "F5 AA 04 00 01 00 05", false},
    {"resend asked (status 2)", "F5 AA 04 00 01 02 07", false},
    {"a clock reply", "F5 AA 04 00 02 01 07", false},
    {"a block reply", "F5 AA 04 01 01 01 05", false},
    {"bad check byte", "F5 AA 04 00 01 01 00", false},
    {"no status byte (LEN 3)", "F5 AA 03 00 01 02", false},
    {"cut short", "F5 AA 04 00 01", false},
    {"garbage", "13 37 00 FF 5A A5 F5 F5 AA", false},
    {"nothing", "", false},
};

class UnitProbeReplyTest : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(UnitProbeReplyTest, OnlyAValidHandshakeReplyCounts) {
    const ReplyRow& row = GetParam();
    ProbeFixture f;
    f.host.answers[3] = Hex(row.bytes);
    // Start opens the port, writes the greeting and arms the timer before it returns, so all three
    // can be checked straight away. The bait and the handshake go out in a single write.
    f.probe.Start({3});
    ASSERT_EQ(f.host.written.size(), 1u);
    EXPECT_EQ(ToHex(f.host.written[0]), ToHex(Hex("F5 AA 04 00 01 01 FB F5 AA 04 00 01 01 04")));
    EXPECT_EQ(f.host.timerMs, PROBE_REPLY_MS);
    f.host.Deliver();
    // A valid reply cuts the wait short; otherwise the full 300 ms run.
    EXPECT_EQ(f.host.timerMs, row.answered ? 0u : PROBE_REPLY_MS);
    f.host.Expire();
    EXPECT_FALSE(f.probe.Running());
    ASSERT_EQ(f.probe.Results().size(), 1u);
    EXPECT_EQ(f.probe.Results()[0].outcome,
              row.answered ? ProbeOutcome::Answered : ProbeOutcome::Silent);
    // A valid reply only re-arms the timer with 0. The port is closed later, from the timer call,
    // and not while a byte from it is still being handled.
    EXPECT_FALSE(f.host.closedInsideByte);
}

// The row names hold spaces and punctuation, which gtest does not accept in a test name, so they
// go through TestName first.
INSTANTIATE_TEST_SUITE_P(Replies, UnitProbeReplyTest, ::testing::ValuesIn(REPLY_ROWS),
                         [](const ::testing::TestParamInfo<ReplyRow>& info) {
                             return TestName(info.param.name);
                         });

TEST(UnitProbeTest, TheBaitIsTheHandshakeWithItsCheckByteWrong) {
    const auto bait = EchoBaitFrame();
    EXPECT_EQ(ToHex(Bytes(bait.begin(), bait.end())), "F5 AA 04 00 01 01 FB");
    // The unit's decoder drops it: the check byte disagrees with the XOR of LEN to the data.
    std::uint8_t check = 0;
    // The bound leaves out the last byte, which is the check byte itself. The XOR comes to 04,
    // while the bait ends in FB, its bitwise complement.
    for (std::size_t k = FRAME_OFFSET_LEN; k + 1 < bait.size(); ++k) {
        check ^= bait[k];
    }
    EXPECT_NE(check, bait.back());
    EXPECT_EQ(std::count(bait.begin(), bait.end(), SYNC_FIRST), 1)
        << "one frame start only, so the handshake behind it is found at once";
    const auto greeting = ProbeGreeting();
    EXPECT_EQ(ToHex(Bytes(greeting.begin(), greeting.end())),
              "F5 AA 04 00 01 01 FB F5 AA 04 00 01 01 04");
}

struct EchoRow {
    const char* name;
    const char* bytes;  // what the port sends back to the greeting
    ProbeOutcome outcome;
};

// A valid reply equals the handshake, so an echoed handshake alone would look like the unit. The
// bait in front tells them apart: in the first row it is complete at byte 7, before the handshake
// behind it ends at byte 14. Whichever is complete first decides, as the last row shows. A bait
// that is cut short or ends in another check byte must not hide the reply after it.
const EchoRow ECHO_ROWS[] = {
    {"the greeting sent back whole", "F5 AA 04 00 01 01 FB F5 AA 04 00 01 01 04",
     ProbeOutcome::Echo},
    {"only the bait sent back", "F5 AA 04 00 01 01 FB", ProbeOutcome::Echo},
    {"noise, then the greeting", "13 F5 00 F5 AA 04 00 01 01 FB F5 AA 04 00 01 01 04",
     ProbeOutcome::Echo},
    {"a sync byte twice before the bait", "F5 F5 AA 04 00 01 01 FB", ProbeOutcome::Echo},
    {"the unit: the handshake reply alone", ACCEPTED, ProbeOutcome::Answered},
    {"a bait cut before its check byte, then the reply", "F5 AA 04 00 01 01 F5 AA 04 00 01 01 04",
     ProbeOutcome::Answered},
    {"another check byte than the bait's, then the reply",
     "F5 AA 04 00 01 01 FA F5 AA 04 00 01 01 04", ProbeOutcome::Answered},
    {"the reply first: it decides", "F5 AA 04 00 01 01 04 F5 AA 04 00 01 01 FB",
     ProbeOutcome::Answered},
};

class UnitProbeEchoTest : public ::testing::TestWithParam<EchoRow> {};

TEST_P(UnitProbeEchoTest, APortThatSendsTheBaitBackIsAnEcho) {
    const EchoRow& row = GetParam();
    ProbeFixture f;
    f.host.answers[4] = Hex(row.bytes);
    f.probe.Start({4});
    f.host.Deliver();
    EXPECT_EQ(f.host.timerMs, 0u) << "either ends the wait at once";
    f.host.Expire();
    ASSERT_EQ(f.probe.Results().size(), 1u);
    EXPECT_EQ(f.probe.Results()[0].outcome, row.outcome);
    // Each row ends as either Echo or Answered, so exactly one of the two lists is empty.
    EXPECT_EQ(f.probe.Answered().empty(), row.outcome == ProbeOutcome::Echo);
    EXPECT_EQ(f.probe.Echoes().empty(), row.outcome != ProbeOutcome::Echo);
    EXPECT_FALSE(f.host.closedInsideByte);
}

INSTANTIATE_TEST_SUITE_P(Replies, UnitProbeEchoTest, ::testing::ValuesIn(ECHO_ROWS),
                         [](const ::testing::TestParamInfo<EchoRow>& info) {
                             return TestName(info.param.name);
                         });

TEST(UnitProbeTest, AnEchoOnAnEarlierPortIsPassedOverForTheUnit) {
    ProbeFixture f;
    f.host.echoes = {4};
    f.host.answers[6] = Hex(ACCEPTED);
    f.probe.Start({4, 6});
    f.host.RunToEnd();
    EXPECT_EQ(f.probe.Answered(), (std::vector<unsigned>{6}));
    EXPECT_EQ(f.probe.Echoes(), (std::vector<unsigned>{4}));
    ASSERT_EQ(f.probe.Results().size(), 2u);
    EXPECT_EQ(f.probe.Results()[0].outcome, ProbeOutcome::Echo);
    EXPECT_EQ(f.probe.Results()[1].outcome, ProbeOutcome::Answered);
    EXPECT_EQ(f.host.progress.back().results[0].outcome, ProbeOutcome::Echo);
}

// An answer does not end the search: port 9 is still tried after 7 has answered. Garbage on port 2
// is reported just like the silence on port 4, after the full wait.
TEST(UnitProbeTest, TriesEachPortInTurnAndReportsWhoAnswered) {
    ProbeFixture f;
    f.host.answers[2] = Hex("13 37 00 FF");  // garbage
    f.host.answers[7] = Hex(ACCEPTED);
    f.host.answers[9] = Hex(ACCEPTED);
    f.probe.Start({2, 4, 7, 9});
    f.host.RunToEnd();

    EXPECT_EQ(f.host.log,
              (std::vector<std::string>{"open 2", "write 2", "timer 300", "close 2",             //
                                        "open 4", "write 4", "timer 300", "close 4",             //
                                        "open 7", "write 7", "timer 300", "timer 0", "close 7",  //
                                        "open 9", "write 9", "timer 300", "timer 0", "close 9"}));
    EXPECT_EQ(f.probe.Answered(), (std::vector<unsigned>{7, 9}));
    const std::vector<ProbePortResult>& results = f.probe.Results();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].outcome, ProbeOutcome::Silent);
    EXPECT_EQ(results[1].outcome, ProbeOutcome::Silent);
    EXPECT_EQ(results[2].outcome, ProbeOutcome::Answered);
    EXPECT_EQ(results[3].outcome, ProbeOutcome::Answered);

    // Trying and PortDone for each port, then Finished.
    ASSERT_EQ(f.host.progress.size(), 9u);
    // Reports come in pairs, so port k has entries 2k and 2k + 1. For k = 2 these are entries 4
    // and 5, and the PortDone one already carries three results, its own included.
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.host.progress[2 * k].event, ProbeEvent::Trying);
        EXPECT_EQ(f.host.progress[2 * k].index, k);
        EXPECT_EQ(f.host.progress[2 * k].count, 4u);
        EXPECT_EQ(f.host.progress[2 * k + 1].event, ProbeEvent::PortDone);
        EXPECT_EQ(f.host.progress[2 * k + 1].results.size(), k + 1);
    }
    EXPECT_EQ(f.host.progress.back().event, ProbeEvent::Finished);
    EXPECT_EQ(f.host.progress.back().results.size(), 4u);
}

TEST(UnitProbeTest, APortThatDoesNotOpenIsPassedOver) {
    ProbeFixture f;
    f.host.unopenable = {1, 2};
    f.host.answers[5] = Hex(ACCEPTED);
    f.probe.Start({1, 2, 5});
    // The two that do not open are passed at once: the handshake goes to 5.
    EXPECT_EQ(f.host.written.size(), 1u);
    f.host.RunToEnd();
    ASSERT_EQ(f.probe.Results().size(), 3u);
    EXPECT_EQ(f.probe.Results()[0].outcome, ProbeOutcome::NotOpened);
    EXPECT_EQ(f.probe.Results()[1].outcome, ProbeOutcome::NotOpened);
    EXPECT_EQ(f.probe.Answered(), (std::vector<unsigned>{5}));
    // A port that never opened must not be closed either. It still gets its own result, in the
    // order the ports were given.
    for (const std::string& entry : f.host.log) {
        EXPECT_TRUE(entry != "close 1" && entry != "close 2") << entry;
    }
}

TEST(UnitProbeTest, NoPortAnsweringFinishesWithNone) {
    ProbeFixture f;
    f.probe.Start({0, 39});
    f.host.RunToEnd();
    EXPECT_TRUE(f.probe.Answered().empty());
    EXPECT_EQ(f.probe.Results().size(), 2u);
    EXPECT_EQ(f.host.progress.back().event, ProbeEvent::Finished);
}

// The Finished report comes from within Start, with no Trying before it and no port opened or
// timer started.
TEST(UnitProbeTest, NoPortsAtAllFinishesAtOnce) {
    ProbeFixture f;
    f.probe.Start({});
    EXPECT_FALSE(f.probe.Running());
    ASSERT_EQ(f.host.progress.size(), 1u);
    EXPECT_EQ(f.host.progress[0].event, ProbeEvent::Finished);
    EXPECT_TRUE(f.host.log.empty());
}

// The port whose wait is cut off gets no result at all, which is why Results stays empty here.
TEST(UnitProbeTest, CancelClosesThePortBeingTriedAndTriesNoMore) {
    ProbeFixture f;
    f.host.answers[6] = Hex(ACCEPTED);
    f.probe.Start({3, 6});
    f.probe.Cancel();
    EXPECT_FALSE(f.probe.Running());
    EXPECT_FALSE(f.host.timerArmed);
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"open 3", "write 3", "timer 300", "close 3"}));
    EXPECT_EQ(f.host.progress.back().event, ProbeEvent::Cancelled);
    EXPECT_TRUE(f.probe.Results().empty());

    // A late byte or timer does nothing; a second cancel neither.
    f.probe.OnByte(0xF5);
    f.probe.OnReplyTimer();
    f.probe.Cancel();
    EXPECT_EQ(f.host.log.size(), 4u);
    EXPECT_EQ(f.host.progress.back().event, ProbeEvent::Cancelled);
}

// Once the first wait has expired, port 2 is already open and waiting. The cancel therefore closes
// port 2, port 3 is never opened, and the finished result of port 1 stays.
TEST(UnitProbeTest, CancelAfterAnAnswerKeepsWhatWasFound) {
    ProbeFixture f;
    f.host.answers[1] = Hex(ACCEPTED);
    f.probe.Start({1, 2, 3});
    f.host.Deliver();
    f.host.Expire();
    f.probe.Cancel();
    EXPECT_EQ(f.probe.Answered(), (std::vector<unsigned>{1}));
    EXPECT_EQ(f.host.log.back(), "close 2");
}

TEST(UnitProbeTest, CancelFromTheProgressReportStopsBeforeTheNextPort) {
    ProbeFixture f;
    f.host.onProgress = [&](const ProbeProgress& p) {
        // The cancel arrives while the probe is still inside its timer call, so it must notice on
        // return that it has stopped and leave port 5 unopened. The event check keeps the
        // Cancelled report, which comes through here too, from cancelling again.
        if (p.event == ProbeEvent::PortDone) {
            f.probe.Cancel();
        }
    };
    f.probe.Start({4, 5});
    f.host.Deliver();
    f.host.Expire();
    EXPECT_FALSE(f.probe.Running());
    EXPECT_EQ(f.host.log.back(), "close 4");
    EXPECT_EQ(f.host.progress.back().event, ProbeEvent::Cancelled);
}

// The second list is dropped, not queued: port 8 never shows up in the results.
TEST(UnitProbeTest, AStartWhileRunningIsIgnored) {
    ProbeFixture f;
    f.probe.Start({3});
    f.probe.Start({8});
    f.host.RunToEnd();
    ASSERT_EQ(f.probe.Results().size(), 1u);
    EXPECT_EQ(f.probe.Results()[0].comNumber, 3u);
}

TEST(UnitProbeTest, BytesOutsideAWaitAreIgnored) {
    ProbeFixture f;
    for (const std::uint8_t b : Hex(ACCEPTED)) {
        f.probe.OnByte(b);
    }
    f.probe.OnReplyTimer();
    EXPECT_TRUE(f.host.log.empty());
    EXPECT_TRUE(f.host.progress.empty());

    // A reply twice over counts once, and the timer is re-armed once.
    f.host.answers[2] = Hex(std::string(ACCEPTED) + " " + ACCEPTED);
    f.probe.Start({2});
    f.host.Deliver();
    // Delivery goes on after the first reply has decided the port, so the second one reaches a
    // probe that is only waiting for its zero timer. It must neither arm the timer again nor list
    // the port twice.
    EXPECT_EQ(std::count(f.host.log.begin(), f.host.log.end(), "timer 0"), 1);
    f.host.Expire();
    EXPECT_EQ(f.probe.Answered(), (std::vector<unsigned>{2}));
}

// Put together, the two halves are exactly an accepted reply, so port 2 would count as answered if
// the decoder kept its state from port 1.
TEST(UnitProbeTest, EachPortStartsWithAnEmptyDecoder) {
    // The first port leaves half a reply behind; it must not complete on the second.
    ProbeFixture f;
    f.host.answers[1] = Hex("F5 AA 04 00");
    f.host.answers[2] = Hex("01 01 04");
    f.probe.Start({1, 2});
    f.host.RunToEnd();
    EXPECT_TRUE(f.probe.Answered().empty());
}

}  // namespace
}  // namespace tarvex
