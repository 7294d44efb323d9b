// The simulated controller unit's behaviour, free of any I/O: bytes from the line go in, the
// replies to write come out, and what the unit received is kept. The faults it can be told to
// commit live here too, so that they can be tested without a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/decoder.h"
#include "schedule/program_table.h"

namespace tarvex::unit {

struct BlockRef {
    unsigned program = 0;  // 1..4
    unsigned block = 0;    // 1..10
};

// Misbehaviour on purpose. Every fault is off by default.
struct UnitFaults {
    bool silent = false;                  // never answer anything
    unsigned ignoreFirst = 0;             // the first N frames are neither answered nor kept
    std::optional<BlockRef> askResend;    // status 2 to this block, the first time it arrives
    std::optional<BlockRef> rejectBlock;  // rejectStatus to this block, the first time
    std::uint8_t rejectStatus = 0;        //
    unsigned noiseBytes = 0;              // bytes that start no frame, before every reply
    bool altSync = false;                 // 0x55 as the second sync byte of every reply
    std::optional<unsigned> hangUpAfter;  // answer N frames, hang up when frame N + 1 arrives
    // The replies to these frames (1..) sent twice; a frame named k times is answered k + 1 times.
    std::vector<unsigned> doubleAt;
    bool busy = false;                   // status 2 (send it again) to every block, for ever
    std::optional<unsigned> endReplyAt;  // frame N answered by an end reply, nothing kept
};

// One line for the operator; details are the per-frame lines a verbose run shows.
struct UnitLogLine {
    bool detail = false;
    std::string text;
};

// One reply to write: the noise first, then the frame.
struct UnitReply {
    std::vector<std::uint8_t> noise;
    std::vector<std::uint8_t> frame;
    unsigned copy = 0;  // 0 for a reply, 1.. for the extra copies of a repeated one
};

class UnitCore {
  public:
    explicit UnitCore(const UnitFaults& faults);

    // Bytes read from the line. Returns the replies to write, in order. After a hang-up request
    // nothing more is taken in.
    std::vector<UnitReply> Receive(const std::uint8_t* data, std::size_t count);

    // Lines for the operator (one event each), taken out as they are read.
    std::vector<UnitLogLine> TakeLog();

    bool HangUpRequested() const { return m_hangUp; }
    // Downloads completed: an end frame after all 40 blocks of the table arrived since the
    // last handshake.
    unsigned DownloadsCompleted() const { return m_downloads; }
    unsigned ClocksSet() const { return m_clocksSet; }
    unsigned FramesReceived() const { return m_frames; }
    const ProgramTable& Table() const { return m_table; }
    const ClockBytes& Clock() const { return m_clock; }
    // Bytes of the last completed download, the same as Table() until a later download starts
    // overwriting it.
    const ProgramTable& CompletedTable() const { return m_completed; }

  private:
    void HandleFrame(const std::uint8_t* frame, std::int32_t length,
                     std::vector<UnitReply>& replies);
    void Answer(std::uint8_t cmd, std::uint8_t sub, std::uint8_t status,
                std::vector<UnitReply>& replies);
    void Log(std::string line, bool detail = false);

    UnitFaults m_faults;
    DecUartStream m_decoder;
    ProgramTable m_table{};
    ProgramTable m_completed{};
    ClockBytes m_clock{};
    bool m_received[PROGRAM_COUNT][10] = {};
    bool m_askResendDone = false;
    bool m_rejectDone = false;
    bool m_hangUp = false;
    unsigned m_frames = 0;
    unsigned m_downloads = 0;
    unsigned m_clocksSet = 0;
    std::uint32_t m_noiseState = 0x2016u;
    std::vector<UnitLogLine> m_log;
};

// Entries whose presence byte marks them in use, for program p (0..3).
unsigned EntriesInUse(const ProgramTable& table, unsigned p);

// "program 1: 3 entries, program 2: 0 entries, ..." for the download summary.
std::string DownloadSummary(const ProgramTable& table);

// "2016-03-07 14:30:00 Monday" (the year as 2000 + byte 0; a weekday outside 1..7 is shown as
// its number).
std::string DescribeClock(const ClockBytes& clock);

// Parses "P:B" (program 1..4, block 1..10) or "P:B:S" (S a status 0..255) as the fault options
// take them. Empty on a malformed or out-of-range value.
std::optional<BlockRef> ParseBlockRef(const std::string& text);
std::optional<std::pair<BlockRef, std::uint8_t>> ParseBlockStatus(const std::string& text);

}  // namespace tarvex::unit
