// The transfers: the handshake, the 40-block download, the clock set, replies, resends, failure.
// Written once against a small host so the window, the command line and the tests share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/clock.h"
#include "link/decoder.h"
#include "link/frame.h"
#include "schedule/program_table.h"

namespace tarvex {

enum TransferMode : std::int32_t { ClockSet = 0, Download = 1 };

enum class LinkMessage {
    DownloadComplete,  // "数据下载完成！", plain box
    SendFailed,        // "数据发送失败！", plain box
    OpenPortFirst,     // "请先打开串口！", warning
    OpenFailed,  // "打开Com%d 失败，请换一个串口打开!" with the host's port number, warning
};

// What happened, for progress displays; the rules do not depend on anyone listening.
enum class TransferEvent {
    Started,        // the handshake went out for a new transfer
    BlockSent,      // a block went out for the first time after a reply asked for it
    BlockResent,    // a block went out again: status 2, or a timer resend
    ControlResent,  // the handshake or the clock frame went out again after a time-out
    ClockSent,
    Completed,  // the reply accepting block 10 of program 4, or the clock reply to a sent clock
    // A clock or end reply ended the transfer out of turn: before the download's last block was
    // accepted, or before the clock frame went out. The unit does not have what was sent.
    EndedEarly,
    Failed,     // the resends ran out, or a frame could not be written whole
    Cancelled,  // the operator (or the tool's time limit, or a signal) ended it
};

struct TransferProgress {
    TransferEvent event = TransferEvent::Started;
    TransferMode mode = Download;
    unsigned program = 0;  // 1..4 for block events, 0 otherwise
    unsigned block = 0;    // 1..10 for block events, 0 otherwise
    unsigned resends = 0;  // resends of the current armed frame so far
    // BlockSent only: the download went back to a block it had already passed (a reply naming an
    // earlier block, or a restart status), so a slow unit can be told from a stuck one.
    bool wentBack = false;
    // A clock set, once its clock frame went out: the bytes it carried last.
    ClockBytes clock{};
};

// What the rules need of their surroundings. Every call comes on the thread that runs the rules.
class ILinkHost {
  public:
    virtual ~ILinkHost() = default;
    virtual bool IsPortOpen() = 0;
    // Writes the frame and returns how many of its bytes went out: all of them, none (the port
    // was closed, or refused at once: the resends cover it), or some (the frame is cut, and the
    // rules fail the transfer). A failure report the port gives is the host's to show, after
    // the rules' call has returned; no event loop runs inside this call.
    virtual std::size_t WritePort(std::span<const std::uint8_t> frame) = 0;
    virtual void SignalPortShutdown() = 0;
    // Initialises the port with the host's port number and baud rate and, when that opened it,
    // starts its reader. Returns true when opened.
    virtual bool InitialisePort() = 0;
    virtual void StartRetryTimer(unsigned periodMs) = 0;
    virtual void StopRetryTimer() = 0;
    // A blocking wait of the calling thread.
    virtual void Pause(unsigned ms) = 0;
    virtual void ShowLinkMessage(LinkMessage message) = 0;
    virtual const ProgramTable& Table() = 0;
    virtual const ClockBytes& Clock() = 0;
    // A clock set of this computer's time waits, once the unit has answered the handshake, for the
    // clock to turn to a new second: the milliseconds to wait, asked then. Clock() is asked when
    // the wait is over and again for each resend of the clock frame, which then carries the time
    // of its own moment. 0 sends the clock frame at once and resends it as it was.
    virtual unsigned ClockFrameWaitMs() { return 0; }
    virtual void OnTransferProgress(const TransferProgress&) {}
};

// The transfer state and the operations that move it. The decoder is the host's (the window owns
// it); the rules only feed and reset it.
class LinkTransfer {
  public:
    LinkTransfer(ILinkHost& host, DecUartStream& decoder);

    void StartDownload();
    void StartClockSet();
    // One received byte: into the ring, then every complete frame to HandleFrame.
    void OnPortByte(std::uint8_t byte);
    // One complete frame of `length` bytes as the decoder returned it.
    void HandleFrame(const std::uint8_t* frame, std::int32_t length);
    void OnTimer(int timerId);
    // Ends a running transfer with the failure's steps (timer stopped, busy cleared, decoder
    // reset, port shut down, settle pause) but no message; reports Cancelled. False, and nothing
    // done, when no transfer runs.
    bool Cancel();
    // 1 opened (after the settle pause), 0 failed with the warning shown.
    int OpenPort();
    int ClosePort();
    // Builds and writes one frame; armed, it is saved and the retry timer restarts, unarmed it
    // ends the transfer. False when the port was found closed (the warning was shown, nothing
    // changed) or when the frame went out cut (the transfer has failed).
    bool SendFrame(std::uint8_t n, std::uint8_t cmd, std::uint8_t sub, const std::uint8_t* payload,
                   bool arm);

    bool Busy() const { return m_busy != 0; }
    TransferMode Mode() const { return static_cast<TransferMode>(m_mode); }
    std::uint8_t RetryCount() const { return m_retryCount; }
    const std::uint8_t* LastFrame() const { return m_lastFrame; }
    std::int32_t LastFrameLength() const { return m_lastFrameLen; }

  private:
    void Start(TransferMode mode);
    // HandleFrame's two halves: replies to the handshake, the clock and the end frame (CMD 0),
    // and replies to the blocks (CMD 1 to 4, SUB 1 to 10).
    void HandleControlReply(std::uint8_t sub, std::uint8_t status);
    void HandleBlockReply(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status);
    // The handshake's acceptance in a clock set: the clock frame, now or on the next second.
    void AnswerClockSetHandshake();
    // The clock frame with the host's bytes of this moment, armed.
    void SendClock();
    // A resend of a clock frame on the second carries the host's bytes of the resend's moment.
    void RefreshClockFrame();
    bool SendBlock(unsigned program, unsigned block, bool again);
    void Report(TransferEvent event, unsigned program = 0, unsigned block = 0,
                bool wentBack = false);
    // The failure's steps, shared by the time-out, a cut frame and a cancel.
    void EndTransfer(TransferEvent event);

    ILinkHost& m_host;
    DecUartStream& m_decoder;
    std::uint8_t m_retryCount = 0;
    std::uint8_t m_lastFrame[LAST_FRAME_CAPACITY] = {};
    std::int32_t m_lastFrameLen = 0;
    std::int32_t m_busy = 0;
    std::int32_t m_mode = ClockSet;
    unsigned m_lastProgram = 0;  // the block the saved frame carries, for progress reports
    unsigned m_lastBlock = 0;
    unsigned m_furthestBlock = 0;  // of this download, counted 1..40, for "went back" reports
    // One bit per block (bit 0 is block 1 of program 1): sent since the handshake or the last
    // restart status, and accepted by a reply that came after it was sent. A reply carries no
    // more than the block's name, so one from an earlier exchange, or one a unit sends again,
    // names blocks as well as a fresh one; only the blocks this download sent and saw accepted
    // add up to a completion.
    std::uint64_t m_blocksSent = 0;
    std::uint64_t m_blocksAccepted = 0;
    bool m_clockSent = false;         // the clock frame of this clock set went out
    bool m_clockDue = false;          // the retry timer runs out when the clock frame is to go out
    bool m_clockOnTheSecond = false;  // this clock set's clock frame goes out on the second
    ClockBytes m_sentClock{};         // what the clock frame carried last
};

}  // namespace tarvex
