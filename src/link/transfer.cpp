#include "link/transfer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarvex {

namespace {

constexpr std::uint64_t ALL_BLOCKS = (std::uint64_t{1} << DOWNLOAD_BLOCKS) - 1u;

std::uint64_t BlockBit(unsigned program, unsigned block) {
    return std::uint64_t{1} << ((program - 1u) * BLOCKS_PER_PROGRAM + block - 1u);
}

}  // namespace

LinkTransfer::LinkTransfer(ILinkHost& host, DecUartStream& decoder)
    : m_host(host), m_decoder(decoder) {}

void LinkTransfer::Report(TransferEvent event, unsigned program, unsigned block, bool wentBack) {
    TransferProgress progress;
    progress.event = event;
    progress.mode = Mode();
    progress.program = program;
    progress.block = block;
    progress.resends = m_retryCount;
    progress.wentBack = wentBack;
    progress.clock = m_clockSent ? m_sentClock : ClockBytes{};
    m_host.OnTransferProgress(progress);
}

int LinkTransfer::OpenPort() {
    if (m_host.IsPortOpen()) {
        m_host.SignalPortShutdown();
    }
    if (m_host.InitialisePort()) {
        m_host.Pause(PORT_SETTLE_MS);
        return 1;
    }
    m_host.ShowLinkMessage(LinkMessage::OpenFailed);
    return 0;
}

int LinkTransfer::ClosePort() {
    if (m_host.IsPortOpen()) {
        m_host.SignalPortShutdown();
    }
    m_host.Pause(PORT_SETTLE_MS);
    return 1;
}

bool LinkTransfer::SendFrame(std::uint8_t n, std::uint8_t cmd, std::uint8_t sub,
                             const std::uint8_t* payload, bool arm) {
    std::uint8_t frame[SEND_WORK_BUFFER];
    const std::size_t length = BuildFrame(n, cmd, sub, payload, frame);
    if (!m_host.IsPortOpen()) {
        m_host.ShowLinkMessage(LinkMessage::OpenPortFirst);
        return false;
    }
    const std::size_t sent = m_host.WritePort({frame, length});
    // The unit got the head of a frame and will take what comes next as its rest: no resend can
    // mend that, and a lucky check byte would store a block made of two. An end frame of which
    // nothing went out is as bad: no timer resends it, and the unit keeps nothing without it.
    if (sent < length && (sent != 0 || !arm)) {
        if (m_busy != 0) {
            EndTransfer(TransferEvent::Failed);
            m_host.ShowLinkMessage(LinkMessage::SendFailed);
        }
        return false;
    }
    if (arm) {
        m_lastFrameLen = static_cast<std::int32_t>(length);
        std::memcpy(m_lastFrame, frame, length);
        m_retryCount = 0;
        m_host.StopRetryTimer();
        m_host.StartRetryTimer(RETRY_PERIOD_MS);
    } else {
        m_busy = 0;
        if (m_host.IsPortOpen()) {
            m_host.SignalPortShutdown();
        }
        m_host.Pause(PORT_SETTLE_MS);
        m_host.StopRetryTimer();
    }
    return true;
}

void LinkTransfer::Start(TransferMode mode) {
    if (m_busy != 0) {
        return;
    }
    if (OpenPort() == 0) {
        return;
    }
    m_busy = 1;
    m_decoder.Reset();
    m_mode = mode;
    m_lastProgram = 0;
    m_lastBlock = 0;
    m_furthestBlock = 0;
    m_blocksSent = 0;
    m_blocksAccepted = 0;
    m_clockSent = false;
    m_clockDue = false;
    m_clockOnTheSecond = false;
    m_sentClock = {};
    const std::uint8_t handshake = HANDSHAKE_PAYLOAD;
    if (!SendFrame(1, CMD_CONTROL, SUB_HANDSHAKE, &handshake, true)) {
        // The port went away during the settle pause. No timer runs for a handshake that never
        // went out, so staying busy would refuse every later start.
        m_busy = 0;
        return;
    }
    Report(TransferEvent::Started);
}

void LinkTransfer::StartDownload() {
    Start(Download);
}
void LinkTransfer::StartClockSet() {
    Start(ClockSet);
}

void LinkTransfer::OnPortByte(std::uint8_t byte) {
    m_decoder.AppendByte(byte);
    std::int32_t length = 0;
    while (const std::uint8_t* frame = m_decoder.ExtractFrame(&length)) {
        HandleFrame(frame, length);
    }
}

void LinkTransfer::SendClock() {
    m_clockDue = false;
    const ClockBytes clock = m_host.Clock();
    if (SendFrame(static_cast<std::uint8_t>(clock.size()), CMD_CONTROL, SUB_CLOCK, clock.data(),
                  true)) {
        m_lastProgram = 0;
        m_lastBlock = 0;
        m_clockSent = true;
        m_sentClock = clock;
        Report(TransferEvent::ClockSent);
    }
}

void LinkTransfer::RefreshClockFrame() {
    const bool clockFrame = m_lastFrameLen > static_cast<std::int32_t>(FRAME_OFFSET_SUB) &&
                            m_lastFrame[FRAME_OFFSET_CMD] == CMD_CONTROL &&
                            m_lastFrame[FRAME_OFFSET_SUB] == SUB_CLOCK;
    if (!m_clockOnTheSecond || !clockFrame) {
        return;
    }
    const ClockBytes clock = m_host.Clock();
    m_lastFrameLen =
        static_cast<std::int32_t>(BuildFrame(static_cast<std::uint8_t>(clock.size()), CMD_CONTROL,
                                             SUB_CLOCK, clock.data(), m_lastFrame));
    m_sentClock = clock;
}

bool LinkTransfer::SendBlock(unsigned program, unsigned block, bool again) {
    std::uint8_t work[BLOCK_SIZE] = {};
    const std::size_t length = BlockLength(block);
    std::memcpy(work, m_host.Table().bytes + BlockOffset(program, block), length);
    if (!SendFrame(static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(program),
                   static_cast<std::uint8_t>(block), work, true)) {
        return false;
    }
    m_lastProgram = program;
    m_lastBlock = block;
    m_blocksSent |= BlockBit(program, block);
    const unsigned ordinal = (program - 1u) * BLOCKS_PER_PROGRAM + block;
    const bool wentBack = !again && ordinal <= m_furthestBlock;
    m_furthestBlock = std::max(m_furthestBlock, ordinal);
    Report(again ? TransferEvent::BlockResent : TransferEvent::BlockSent, program, block, wentBack);
    return true;
}

void LinkTransfer::HandleFrame(const std::uint8_t* frame, std::int32_t length) {
    // Once a transfer has ended (its closing pause included) a reply belongs to nothing: a unit
    // that repeats its last reply, or a late copy from a slow line, would otherwise send frames
    // nobody waits for and report the same completion again.
    if (m_busy == 0) {
        return;
    }
    // A frame shorter than 7 bytes (LEN below 4) carries no status byte; reading one would mean
    // reading past its end. Both are asked, so a caller's length that disagrees with LEN is no
    // way past the end either.
    if (length <= static_cast<std::int32_t>(FRAME_OFFSET_DATA + 1) || frame[FRAME_OFFSET_LEN] < 4) {
        return;
    }
    const std::uint8_t cmd = frame[FRAME_OFFSET_CMD];
    const std::uint8_t sub = frame[FRAME_OFFSET_SUB];
    const std::uint8_t status = frame[FRAME_OFFSET_DATA];

    if (cmd == CMD_CONTROL) {
        HandleControlReply(sub, status);
        return;
    }
    if (cmd > 4 || sub < 1 || sub > BLOCKS_PER_PROGRAM) {
        return;
    }
    HandleBlockReply(cmd, sub, status);
}

void LinkTransfer::HandleControlReply(std::uint8_t sub, std::uint8_t status) {
    if (status != STATUS_ACCEPTED) {
        return;
    }
    if (sub == SUB_HANDSHAKE) {
        switch (Mode()) {
            case ClockSet:
                AnswerClockSetHandshake();
                return;
            case Download:
                SendBlock(1, 1, false);
                return;
        }
        return;
    }
    if (sub != SUB_CLOCK && sub != SUB_END) {
        return;
    }
    bool accepted = false;
    switch (Mode()) {
        case ClockSet:
            accepted = sub == SUB_CLOCK && m_clockSent;
            break;
        case Download:
            // A download ends with the unit's acceptance of its last block; a clock or end reply
            // before that ends it early.
            break;
    }
    const bool wasBusy = m_busy != 0;
    m_busy = 0;
    ClosePort();
    m_host.StopRetryTimer();
    if (wasBusy) {
        Report(accepted ? TransferEvent::Completed : TransferEvent::EndedEarly);
    }
}

void LinkTransfer::AnswerClockSetHandshake() {
    const unsigned wait = m_host.ClockFrameWaitMs();
    if (wait == 0) {
        SendClock();
        return;
    }
    // The retry timer, restarted with the wait, sends the frame when it runs out; the handshake's
    // resends have no reason to go on meanwhile.
    m_clockDue = true;
    m_clockOnTheSecond = true;
    m_host.StopRetryTimer();
    m_host.StartRetryTimer(wait);
}

void LinkTransfer::HandleBlockReply(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status) {
    if (status == STATUS_ACCEPTED && (m_blocksSent & BlockBit(cmd, sub)) != 0) {
        m_blocksAccepted |= BlockBit(cmd, sub);
    }
    unsigned program = 1;
    unsigned block = 1;
    bool again = false;
    if (status == STATUS_RESEND) {
        program = cmd;
        block = sub;
        again = true;
    } else if (status == STATUS_ACCEPTED && sub < BLOCKS_PER_PROGRAM) {
        program = cmd;
        block = sub + 1u;
    } else if (status == STATUS_ACCEPTED && cmd < 4) {
        program = cmd + 1u;
        block = 1;
    } else if (status == STATUS_ACCEPTED) {
        if (m_blocksAccepted != ALL_BLOCKS) {
            // Some block was never sent since the handshake, or never accepted after it was:
            // whatever this reply answers, the unit may not hold the table. The download goes
            // back to the first such block instead of ending.
            const unsigned first = static_cast<unsigned>(std::countr_one(m_blocksAccepted));
            SendBlock(first / BLOCKS_PER_PROGRAM + 1u, first % BLOCKS_PER_PROGRAM + 1u, false);
            return;
        }
        const std::uint8_t end = END_PAYLOAD;
        if (!SendFrame(1, CMD_CONTROL, SUB_END, &end, false)) {
            // The end frame never went out: claiming completion now would contradict the
            // failure the still-running resends will report.
            return;
        }
        // The rules answer the last block's acceptance the same way in a clock set; the clock
        // was not set by it, so only a download completes here.
        switch (Mode()) {
            case Download:
                Report(TransferEvent::Completed);
                break;
            case ClockSet:
                Report(TransferEvent::EndedEarly);
                break;
        }
        m_host.ShowLinkMessage(LinkMessage::DownloadComplete);
        return;
    } else {
        // Starting over: what the unit took before may be gone, so only what it takes from now
        // on counts.
        m_blocksSent = 0;
        m_blocksAccepted = 0;
    }
    SendBlock(program, block, again);
}

void LinkTransfer::OnTimer(int timerId) {
    if (timerId != RETRY_TIMER_ID || m_busy == 0) {
        // A tick queued before the timer was stopped resends nothing for an ended transfer.
        return;
    }
    if (m_clockDue) {
        SendClock();
        return;
    }
    if (m_retryCount < MAX_RESENDS) {
        ++m_retryCount;
        RefreshClockFrame();
        const std::size_t length = static_cast<std::size_t>(m_lastFrameLen);
        const std::size_t sent = m_host.WritePort({m_lastFrame, length});
        if (sent != 0 && sent < length) {
            EndTransfer(TransferEvent::Failed);
            m_host.ShowLinkMessage(LinkMessage::SendFailed);
            return;
        }
        if (m_lastBlock != 0) {
            Report(TransferEvent::BlockResent, m_lastProgram, m_lastBlock);
        } else {
            Report(TransferEvent::ControlResent);
        }
        return;
    }
    EndTransfer(TransferEvent::Failed);
    m_host.ShowLinkMessage(LinkMessage::SendFailed);
}

void LinkTransfer::EndTransfer(TransferEvent event) {
    m_clockDue = false;
    m_host.StopRetryTimer();
    m_retryCount = 0;
    m_busy = 0;
    m_decoder.Reset();
    if (m_host.IsPortOpen()) {
        m_host.SignalPortShutdown();
    }
    m_host.Pause(PORT_SETTLE_MS);
    Report(event);
}

bool LinkTransfer::Cancel() {
    if (m_busy == 0) {
        return false;
    }
    EndTransfer(TransferEvent::Cancelled);
    return true;
}

}  // namespace tarvex
