// The transfer rules against the simulated unit's own behaviour (UnitCore), on a manual clock: the
// line between them carries each frame at once and each reply after the unit's delay, perhaps
// twice, perhaps not at all, and an operator may end a download and press "下载" again at once.
// Thousands of downloads run in well under a second. The verdict is the unit's: every time the
// rules report "数据下载完成！", the end frame they wrote must have found the whole table there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fake_link_host.h"
#include "link/frame.h"
#include "link/transfer.h"
#include "unit_core.h"

using namespace tarvex;
using linktest::Call;
using linktest::FakeLinkHost;

namespace {

// Far past the slowest mix that still ends; a download still going then is cancelled.
constexpr std::uint64_t SIMULATED_BOUND_MS = 600000;

enum class Operator {
    PressOnce,
    // "取消" just after a chosen block has gone out, and "下载" again at once.
    CancelAndPressAgain,
    // "下载" again as soon as "数据发送失败！" is shown.
    PressAgainAfterFailure,
};

struct LineFaults {
    unsigned delayMs = 0;    // every reply this late
    double doubled = 0;      // share of frames answered twice
    unsigned copyGapMs = 0;  // the second copy this much after the first
    double lost = 0;         // share of replies the line loses
    unsigned ignoreFirst = 0;
    std::optional<unit::BlockRef> askResend;
    std::optional<unit::BlockRef> reject;  // status 7, the first time: start over
};

std::string Describe(const LineFaults& f) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "delay %u ms, doubled %.0f %% (copy %u ms later), lost %.0f %%, first %u "
                  "ignored%s%s",
                  f.delayMs, f.doubled * 100, f.copyGapMs, f.lost * 100, f.ignoreFirst,
                  f.askResend ? ", one status 2" : "", f.reject ? ", one restart status" : "");
    return text;
}

struct Tally {
    unsigned runs = 0;
    unsigned completed = 0;
    unsigned failed = 0;
    unsigned givenUp = 0;  // still running at the bound
    unsigned wrong = 0;
    std::string firstWrong;
};

// The fake host, plus what a write costs on a real line: it first discards what has arrived and
// not been taken yet (the port does so), then keeps the user-interface thread for as long as the
// frame takes on the line at `baud`.
class LineHost : public FakeLinkHost {
  public:
    std::size_t WritePort(std::span<const std::uint8_t> frame) override {
        if (open && onInputDiscarded) {
            onInputDiscarded(now);
        }
        now += (frame.size() * 10 * 1000 + baud - 1) / baud;
        return FakeLinkHost::WritePort(frame);
    }

    unsigned baud = 115200;
    std::function<void(std::uint64_t)> onInputDiscarded;
};

// One download (or two, with the operator's second press) from start to end.
class LineSim {
  public:
    LineSim(std::uint32_t seed, Operator op)
        : m_rng(seed), m_op(op), m_faults(PickFaults()), m_unit(UnitFaultsFor(m_faults)) {
        for (std::size_t k = 0; k < TABLE_SIZE; ++k) {
            m_host.table.bytes[k] = static_cast<std::uint8_t>(m_rng());
        }
        std::uniform_int_distribution<unsigned> block(1, DOWNLOAD_BLOCKS);
        m_cancelAt = block(m_rng);
        m_host.baud = Below(2) == 0 ? 9600 : 115200;
        m_host.onInputDiscarded = [this](std::uint64_t now) {
            while (!m_replies.empty() && m_replies.front().due <= now) {
                m_replies.pop_front();
            }
        };
    }

    const LineFaults& Faults() const { return m_faults; }

    // Runs to the end; returns what went wrong, or nothing.
    std::optional<std::string> Run(Tally& tally) {
        m_link.StartDownload();
        Carry();
        while (m_host.now < SIMULATED_BOUND_MS) {
            Operate();
            const bool timer = m_host.timerRunning;
            if (m_replies.empty() && !timer) {
                break;
            }
            if (!m_replies.empty() && (!timer || m_replies.front().due <= m_host.timerDue)) {
                const Pending reply = m_replies.front();
                m_replies.pop_front();
                m_host.AdvanceTo(reply.due, m_link);
                Carry();
                // Bytes that reach a closed port are lost; an open one hands them over one by one.
                if (m_host.open) {
                    for (std::uint8_t b : reply.bytes) {
                        m_link.OnPortByte(b);
                    }
                }
            } else {
                m_host.AdvanceTo(m_host.timerDue, m_link);
            }
            Carry();
            if (auto wrong = Judge()) {
                return wrong;
            }
        }
        if (m_link.Busy()) {
            m_link.Cancel();
            ++tally.givenUp;
        }
        for (LinkMessage m : m_host.messages) {
            tally.completed += m == LinkMessage::DownloadComplete ? 1 : 0;
            tally.failed += m == LinkMessage::SendFailed ? 1 : 0;
        }
        return Judge();
    }

  private:
    struct Pending {
        std::uint64_t due;
        std::vector<std::uint8_t> bytes;
    };

    unsigned Below(std::size_t n) { return static_cast<unsigned>(m_rng() % n); }

    LineFaults PickFaults() {
        static constexpr unsigned DELAYS[] = {0,    20,   150,  400,  900, 1200,
                                              1500, 1800, 1950, 2050, 2300};
        static constexpr double DOUBLED[] = {0, 0, 0.1, 0.3};
        static constexpr double LOST[] = {0, 0, 0, 0.05};
        LineFaults f;
        f.delayMs = DELAYS[Below(std::size(DELAYS))];
        f.doubled = DOUBLED[Below(std::size(DOUBLED))];
        static constexpr unsigned GAPS[] = {0, 5, 50, 400};
        f.copyGapMs = GAPS[Below(std::size(GAPS))];
        f.lost = LOST[Below(std::size(LOST))];
        f.ignoreFirst = Below(6);
        const auto block = [this] {
            return unit::BlockRef{1 + Below(PROGRAM_COUNT), 1 + Below(BLOCKS_PER_PROGRAM)};
        };
        if (Below(4) == 0) {
            f.askResend = block();
        }
        if (Below(6) == 0) {
            f.reject = block();
        }
        return f;
    }

    unit::UnitFaults UnitFaultsFor(const LineFaults& f) {
        unit::UnitFaults u;
        u.ignoreFirst = f.ignoreFirst;
        u.askResend = f.askResend;
        u.rejectBlock = f.reject;
        u.rejectStatus = 7;
        std::bernoulli_distribution twice(f.doubled);
        for (unsigned frame = 1; frame <= 1000; ++frame) {
            if (twice(m_rng)) {
                u.doubleAt.push_back(frame);
            }
        }
        return u;
    }

    // Takes every frame the rules wrote since the last look to the unit, at the moment it was
    // written and only when the port was open then, and queues the unit's replies.
    void Carry() {
        std::bernoulli_distribution lose(m_faults.lost);
        for (; m_seen < m_host.events.size(); ++m_seen) {
            const linktest::HostEvent& e = m_host.events[m_seen];
            if (e.call == Call::Initialise) {
                m_portOpen = !m_host.failOpen;
            } else if (e.call == Call::Shutdown) {
                m_portOpen = false;
            } else if (e.call == Call::Write && m_portOpen) {
                const unsigned before = m_unit.DownloadsCompleted();
                const std::vector<unit::UnitReply> replies =
                    m_unit.Receive(e.frame.data(), e.frame.size());
                for (const unit::UnitReply& r : replies) {
                    if (lose(m_rng)) {
                        continue;
                    }
                    Pending p{e.at + m_faults.delayMs + r.copy * m_faults.copyGapMs, r.noise};
                    p.bytes.insert(p.bytes.end(), r.frame.begin(), r.frame.end());
                    Queue(std::move(p));
                }
                if (e.frame.size() > FRAME_OFFSET_SUB && e.frame[FRAME_OFFSET_CMD] == CMD_CONTROL &&
                    e.frame[FRAME_OFFSET_SUB] == SUB_END) {
                    m_endFrames.push_back(m_unit.DownloadsCompleted() > before);
                }
            }
        }
    }

    void Queue(Pending p) {
        auto at = m_replies.end();
        while (at != m_replies.begin() && std::prev(at)->due > p.due) {
            --at;
        }
        m_replies.insert(at, std::move(p));
    }

    void Operate() {
        if (m_pressedAgain) {
            return;
        }
        if (m_op == Operator::CancelAndPressAgain) {
            for (; m_logSeen < m_host.progressLog.size(); ++m_logSeen) {
                const TransferProgress& p = m_host.progressLog[m_logSeen];
                if (p.event == TransferEvent::BlockSent &&
                    (p.program - 1) * BLOCKS_PER_PROGRAM + p.block == m_cancelAt && m_link.Busy()) {
                    m_pressedAgain = true;
                    m_link.Cancel();
                    m_link.StartDownload();
                    Carry();
                    return;
                }
            }
        }
        if (m_op == Operator::PressAgainAfterFailure && !m_link.Busy() &&
            std::find(m_host.messages.begin(), m_host.messages.end(), LinkMessage::SendFailed) !=
                m_host.messages.end()) {
            m_pressedAgain = true;
            m_link.StartDownload();
            Carry();
        }
    }

    // Each "数据下载完成！" against what its end frame found at the unit.
    std::optional<std::string> Judge() {
        unsigned completions = 0;
        for (LinkMessage m : m_host.messages) {
            completions += m == LinkMessage::DownloadComplete ? 1 : 0;
        }
        for (; m_judged < completions; ++m_judged) {
            if (m_judged >= m_endFrames.size()) {
                return std::string("completion reported without an end frame reaching the unit");
            }
            if (!m_endFrames[m_judged]) {
                return std::string("completion reported; the end frame found blocks missing");
            }
            if (std::memcmp(m_unit.CompletedTable().bytes, m_host.table.bytes, TABLE_SIZE) != 0) {
                return std::string("completion reported; the unit holds another table");
            }
        }
        return std::nullopt;
    }

    std::mt19937 m_rng;
    Operator m_op;
    LineFaults m_faults;
    unit::UnitCore m_unit;
    LineHost m_host;
    DecUartStream m_decoder;
    LinkTransfer m_link{m_host, m_decoder};
    std::deque<Pending> m_replies;  // in the order they are due
    std::size_t m_seen = 0;
    bool m_portOpen = false;
    unsigned m_cancelAt = 1;
    std::size_t m_logSeen = 0;
    bool m_pressedAgain = false;
    // For each end frame the unit received, whether it found the whole table there.
    std::vector<bool> m_endFrames;
    unsigned m_judged = 0;
};

struct OperatorCase {
    const char* name;
    Operator op;
};

void PrintTo(const OperatorCase& c, std::ostream* os) {
    *os << c.name;
}

class RulesAgainstUnitTest : public testing::TestWithParam<OperatorCase> {};

TEST_P(RulesAgainstUnitTest, NoCompletionWithoutTheWholeTableAtTheUnit) {
    constexpr unsigned RUNS = 3000;
    Tally tally;
    for (std::uint32_t seed = 1; seed <= RUNS; ++seed) {
        LineSim sim(seed * 7919u + static_cast<std::uint32_t>(GetParam().op), GetParam().op);
        ++tally.runs;
        if (const std::optional<std::string> wrong = sim.Run(tally)) {
            if (tally.wrong++ == 0) {
                tally.firstWrong =
                    "seed " + std::to_string(seed) + " (" + Describe(sim.Faults()) + "): " + *wrong;
            }
        }
    }
    std::printf("%s: %u runs, %u completions, %u failures, %u given up, %u wrong\n",
                GetParam().name, tally.runs, tally.completed, tally.failed, tally.givenUp,
                tally.wrong);
    EXPECT_EQ(tally.wrong, 0u) << tally.firstWrong;
    // Worth something only when both endings occur often.
    EXPECT_GT(tally.completed, RUNS / 4);
    EXPECT_GT(tally.failed, RUNS / 20);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, RulesAgainstUnitTest,
    testing::Values(OperatorCase{"PressedOnce", Operator::PressOnce},
                    OperatorCase{"CancelledAndPressedAgain", Operator::CancelAndPressAgain},
                    OperatorCase{"PressedAgainAfterAFailure", Operator::PressAgainAfterFailure}),
    [](const testing::TestParamInfo<OperatorCase>& info) { return std::string(info.param.name); });

}  // namespace
