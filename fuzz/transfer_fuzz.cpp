// The transfer rules driven by an arbitrary mix of starts, reply frames, line noise, timer ticks,
// port faults and table edits, against a fake host. Whatever happens, every frame written must be
// one of the catalogue's, a block must carry the table's bytes, and no transfer may stay busy
// without a running timer to end it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "link/frame.h"
#include "link/transfer.h"
#include "schedule/program_table.h"

namespace {

using tarvex::LinkMessage;
using tarvex::TransferEvent;

class FakeHost : public tarvex::ILinkHost {
  public:
    bool IsPortOpen() override { return open; }
    std::size_t WritePort(std::span<const std::uint8_t> frame) override {
        writes.emplace_back(frame.begin(), frame.end());
        whole.push_back(writeFault == WriteFault::None);
        cutWhileBusy.push_back(writeFault == WriteFault::Cut && transfer != nullptr &&
                               transfer->Busy());
        switch (writeFault) {
            case WriteFault::None:
                return frame.size();
            case WriteFault::Nothing:
                ++refused;
                return 0;
            case WriteFault::Cut:
                ++cut;
                return frame.size() / 2;
        }
        return frame.size();
    }
    void SignalPortShutdown() override {
        // A real reader closes the device a little later; until then the port still counts as
        // open and late bytes may still arrive.
        if (!lingering) {
            open = false;
        }
    }
    bool InitialisePort() override {
        open = openable;
        return open;
    }
    void StartRetryTimer(unsigned periodMs) override {
        Require(periodMs == tarvex::RETRY_PERIOD_MS);
        timerRunning = true;
    }
    void StopRetryTimer() override { timerRunning = false; }
    void Pause(unsigned) override {}
    void ShowLinkMessage(LinkMessage message) override {
        messages.push_back(message);
        writesAtMessage.push_back(writes.size());
    }
    const tarvex::ProgramTable& Table() override { return table; }
    const tarvex::ClockBytes& Clock() override { return clock; }
    void OnTransferProgress(const tarvex::TransferProgress& progress) override {
        events.push_back(progress.event);
    }

    // What becomes of a write: it all goes out, nothing does, or the line takes only its head.
    enum class WriteFault { None, Nothing, Cut };

    bool open = false;
    bool openable = true;
    WriteFault writeFault = WriteFault::None;
    std::size_t refused = 0;
    std::size_t cut = 0;
    bool lingering = false;
    bool timerRunning = false;
    tarvex::ProgramTable table{};
    tarvex::ClockBytes clock{{16, 3, 7, 14, 30, 0, 1}};
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<LinkMessage> messages;
    std::vector<TransferEvent> events;
    std::vector<bool> whole;         // per write: whether all of it went out
    std::vector<bool> cutWhileBusy;  // per write: only its head went out, mid-transfer
    const tarvex::LinkTransfer* transfer = nullptr;
    std::vector<std::size_t> writesAtMessage;  // per message: how many writes came before it
};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A frame the configurator may write: the handshake, the clock frame, the end frame, or a block
// whose payload is the table's bytes (or, for a timer resend, the frame saved when it first went
// out, which was checked then).
void CheckWritten(const std::vector<std::uint8_t>& frame, const FakeHost& host,
                  const std::vector<std::uint8_t>* resend) {
    if (resend != nullptr) {
        Require(frame == *resend);
        return;
    }
    Require(frame.size() >= tarvex::FRAME_OVERHEAD);
    Require(frame[0] == tarvex::SYNC_FIRST && frame[1] == tarvex::SYNC_SECOND);
    Require(frame[2] == frame.size() - 3);
    std::uint8_t check = 0;
    for (std::size_t k = 2; k + 1 < frame.size(); ++k) {
        check ^= frame[k];
    }
    Require(frame.back() == check);
    const std::uint8_t cmd = frame[3];
    const std::uint8_t sub = frame[4];
    const std::uint8_t* payload = frame.data() + tarvex::FRAME_OFFSET_DATA;
    const std::size_t n = frame.size() - tarvex::FRAME_OVERHEAD;
    if (cmd == tarvex::CMD_CONTROL) {
        if (sub == tarvex::SUB_HANDSHAKE || sub == tarvex::SUB_END) {
            Require(n == 1 && payload[0] == 0x01);
        } else {
            Require(sub == tarvex::SUB_CLOCK);
            Require(n == host.clock.size() && std::memcmp(payload, host.clock.data(), n) == 0);
        }
        return;
    }
    Require(cmd >= 1 && cmd <= 4 && sub >= 1 && sub <= tarvex::BLOCKS_PER_PROGRAM);
    Require(n == tarvex::BlockLength(sub));
    Require(std::memcmp(payload, host.table.bytes + tarvex::BlockOffset(cmd, sub), n) == 0);
}

// Every byte the far end sent, kept so that a completion can be checked against the frames the
// line really carried (noise and the tails of earlier replies may well make one).
class Line {
  public:
    explicit Line(tarvex::LinkTransfer& link) : m_link(link) {}

    void Send(std::uint8_t byte) {
        m_sent.push_back(byte);
        m_link.OnPortByte(byte);
    }

    void SendFrame(std::uint8_t sync, std::uint8_t cmd, std::uint8_t sub,
                   const std::uint8_t* payload, std::uint8_t n) {
        std::uint8_t frame[tarvex::MAX_FRAME];
        const std::size_t length = tarvex::BuildFrame(n, cmd, sub, payload, frame);
        frame[1] = sync;
        for (std::size_t k = 0; k < length; ++k) {
            Send(frame[k]);
        }
    }

    std::size_t Size() const { return m_sent.size(); }

    // Whether a well-formed reply accepting block 10 of program 4 lies wholly at or after byte
    // `from`.
    bool AcceptedLastBlockSince(std::size_t from) const {
        for (std::size_t end = from; end < m_sent.size(); ++end) {
            for (std::size_t len = 4; len <= 255 && from + len + 2 <= end; ++len) {
                const std::size_t start = end - len - 2;
                const std::uint8_t* f = m_sent.data() + start;
                if (f[0] != tarvex::SYNC_FIRST || (f[1] != 0xAA && f[1] != 0x55) || f[2] != len ||
                    f[3] != 4 || f[4] != tarvex::BLOCKS_PER_PROGRAM ||
                    f[5] != tarvex::STATUS_ACCEPTED) {
                    continue;
                }
                std::uint8_t check = 0;
                for (std::size_t k = 2; k < len + 2; ++k) {
                    check ^= f[k];
                }
                if (f[len + 2] == check) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    tarvex::LinkTransfer& m_link;
    std::vector<std::uint8_t> m_sent;
};

}  // namespace

// Each operation is one byte, some followed by its arguments:
//   0 start a download          1 start a clock set          2 a timer tick (only while it runs)
//   3 a reply: CMD, SUB, status (bit 7 of the operation: 0x55 as second sync byte)
//   4 line noise: a count (0..63), then that many bytes
//   5 a reply to the last frame written, with status (0..3)
//   6 port faults: bit 0 the line hangs up, bit 1 toggles whether the port opens, bit 2 toggles
//     whether a shutdown closes the port at once, bit 3 a lingering reader finally closes it,
//     bits 4-5 what later writes do (0 or 3 all goes out, 1 nothing, 2 only the first half)
//   7 an edit of the table: offset (two bytes), value
//   8 a reply of any length: a payload count (0..7), CMD, SUB, the payload
//   9 the operator cancels
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeHost host;
    tarvex::InitProgramTable(host.table);
    tarvex::DecUartStream decoder;
    tarvex::LinkTransfer link(host, decoder);
    host.transfer = &link;
    Input in(data, size);
    Line line(link);
    std::size_t startedAt = 0;  // the events of the transfer that runs (or ran last) start here
    // The line as that transfer started: its start empties the decoder, so every reply it acts on
    // came after this.
    std::size_t lineAtStart = 0;

    while (!in.Empty()) {
        const std::uint8_t op = in.Byte();
        const bool busyBefore = link.Busy();
        const std::size_t messagesBefore = host.messages.size();
        const std::size_t eventsBefore = host.events.size();
        const std::size_t writesBefore = host.writes.size();
        std::vector<std::uint8_t> saved;
        bool tick = false;
        const std::size_t sentBefore = line.Size();
        bool cancelled = false;
        switch (op % 10) {
            case 0:
                link.StartDownload();
                break;
            case 1:
                link.StartClockSet();
                break;
            case 2:
                if (host.timerRunning) {
                    saved.assign(link.LastFrame(), link.LastFrame() + link.LastFrameLength());
                    tick = true;
                    link.OnTimer(tarvex::RETRY_TIMER_ID);
                }
                break;
            case 3: {
                const std::uint8_t cmd = in.Byte();
                const std::uint8_t sub = in.Byte();
                const std::uint8_t status = in.Byte();
                line.SendFrame((op & 0x80) != 0 ? 0x55 : 0xAA, cmd, sub, &status, 1);
                break;
            }
            case 4: {
                const unsigned count = in.Byte() % 64u;
                for (unsigned k = 0; k < count; ++k) {
                    line.Send(in.Byte());
                }
                break;
            }
            case 5: {
                const std::uint8_t status = in.Byte() % 4u;
                if (!host.writes.empty()) {
                    const std::vector<std::uint8_t>& last = host.writes.back();
                    line.SendFrame(0xAA, last[3], last[4], &status, 1);
                }
                break;
            }
            case 6: {
                const std::uint8_t faults = in.Byte();
                if ((faults & 1) != 0) {
                    host.open = false;
                }
                if ((faults & 2) != 0) {
                    host.openable = !host.openable;
                }
                if ((faults & 4) != 0) {
                    host.lingering = !host.lingering;
                }
                if ((faults & 8) != 0 && host.lingering) {
                    host.open = false;
                }
                switch ((faults >> 4) & 3) {
                    case 1:
                        host.writeFault = FakeHost::WriteFault::Nothing;
                        break;
                    case 2:
                        host.writeFault = FakeHost::WriteFault::Cut;
                        break;
                    default:
                        host.writeFault = FakeHost::WriteFault::None;
                        break;
                }
                break;
            }
            case 7: {
                const unsigned offset = (in.Byte() | unsigned{in.Byte()} << 8) % tarvex::TABLE_SIZE;
                host.table.bytes[offset] = in.Byte();
                break;
            }
            case 8: {
                std::uint8_t payload[8];
                const std::uint8_t n = in.Byte() % 8u;
                const std::uint8_t cmd = in.Byte();
                const std::uint8_t sub = in.Byte();
                for (std::uint8_t k = 0; k < n; ++k) {
                    payload[k] = in.Byte();
                }
                line.SendFrame(0xAA, cmd, sub, payload, n);
                break;
            }
            case 9:
                Require(link.Cancel() == busyBefore);
                cancelled = true;
                break;
        }
        for (std::size_t k = eventsBefore; k < host.events.size(); ++k) {
            if (host.events[k] == TransferEvent::Started) {
                startedAt = k;
                lineAtStart = sentBefore;
            }
        }

        for (std::size_t k = writesBefore; k < host.writes.size(); ++k) {
            CheckWritten(host.writes[k], host, tick ? &saved : nullptr);
        }
        if (tick) {
            Require(host.writes.size() - writesBefore <= 1);
        }
        // A transfer that runs always has the timer to end it.
        if (link.Busy()) {
            Require(host.timerRunning);
            Require(link.RetryCount() <= tarvex::MAX_RESENDS);
        }
        // A transfer that ended did so by a completion, a failure, an end out of turn or a
        // cancel, and said which.
        if (busyBefore && !link.Busy()) {
            bool ended = false;
            for (std::size_t k = messagesBefore; k < host.messages.size(); ++k) {
                ended |= host.messages[k] == LinkMessage::DownloadComplete ||
                         host.messages[k] == LinkMessage::SendFailed;
            }
            for (std::size_t k = eventsBefore; k < host.events.size(); ++k) {
                ended |= host.events[k] == TransferEvent::Completed ||
                         host.events[k] == TransferEvent::EndedEarly ||
                         host.events[k] == TransferEvent::Failed ||
                         (cancelled && host.events[k] == TransferEvent::Cancelled);
            }
            Require(ended);
        }
        // A cancel ends a running transfer at once and leaves no timer behind. (With nothing
        // running it changes nothing: a late reply to an ended transfer may have armed the timer
        // again, as the unit's rules have it, and that is not the cancel's to stop.)
        if (cancelled) {
            Require(!link.Busy());
            Require(!busyBefore || !host.timerRunning);
            Require((host.events.size() > eventsBefore &&
                     host.events.back() == TransferEvent::Cancelled) == busyBefore);
        }
        // A frame cut on the way out fails the transfer that wrote it, at once.
        for (std::size_t k = writesBefore; k < host.writes.size(); ++k) {
            if (host.cutWhileBusy[k]) {
                bool failed = false;
                for (std::size_t m = messagesBefore; m < host.messages.size(); ++m) {
                    failed |= host.writesAtMessage[m] == k + 1 &&
                              host.messages[m] == LinkMessage::SendFailed;
                }
                Require(failed);
            }
        }
        for (std::size_t k = messagesBefore; k < host.messages.size(); ++k) {
            if (host.messages[k] == LinkMessage::DownloadComplete) {
                Require(!link.Busy());
                // Only a reply accepting the last block completes a download (the decoder may
                // have held it a while behind the head of a longer frame), and only once the end
                // frame went out whole.
                Require(line.AcceptedLastBlockSince(lineAtStart));
                const std::size_t at = host.writesAtMessage[k];
                Require(at > writesBefore && host.whole[at - 1]);
                const std::vector<std::uint8_t>& end = host.writes[at - 1];
                Require(end[3] == tarvex::CMD_CONTROL && end[4] == tarvex::SUB_END);
            }
        }
        // A clock set completes only after its clock frame went out. (Replies that come while
        // nothing runs are still acted on, as the unit's rules have it; only a running clock set
        // is judged here.)
        for (std::size_t k = eventsBefore; k < host.events.size(); ++k) {
            if (busyBefore && host.events[k] == TransferEvent::Completed &&
                link.Mode() == tarvex::ClockSet) {
                bool clockSent = false;
                for (std::size_t j = startedAt; j < k; ++j) {
                    clockSent |= host.events[j] == TransferEvent::ClockSent;
                }
                Require(clockSent);
            }
        }
    }

    // Left alone, every transfer ends within the resends: four ticks at most.
    for (int k = 0; k < 4 && host.timerRunning; ++k) {
        link.OnTimer(tarvex::RETRY_TIMER_ID);
    }
    Require(!host.timerRunning);
    Require(!link.Busy());
    return 0;
}
