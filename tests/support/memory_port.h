// A port without a line: what the holder writes goes to a far end in the test, and the far end's
// replies come back through the port's own reader at the times a script gives them, so a transfer
// through the window or the command line meets a late, doubled, trickling or silent unit without
// a pseudo-terminal or a process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "schedule/program_table.h"
#include "serial/port.h"
#include "unit_core.h"

namespace tarvex::test {

// How the far end sends one reply.
struct ReplyTiming {
    std::chrono::milliseconds delay{0};    // from the write that asked for it to its first byte
    std::chrono::milliseconds byteGap{0};  // between its bytes; 0 sends them together
    unsigned copies = 1;                   // 0 drops the reply, 2 sends it twice
    std::chrono::milliseconds copyGap{0};  // from the end of one copy to the next one's start
    // The copies after the first come `copyGap` after the host's next write instead, so that
    // they land while the next reply is awaited however long the host took to write (a copy
    // that is already there when the host writes is dropped with the rest of its input).
    bool copiesAfterNextWrite = false;
};

// The timing of reply `n`, counted from 1 over the port's life.
using ReplyScript = std::function<ReplyTiming(unsigned n)>;

// A far end's timing the transfer tests run through, and what it costs: the unit receives
// `extraFrames` more frames than in a transfer that nothing disturbs (or at least that many, when
// not `exact`: a stale reply sends the transfer back, and how far depends on when it lands).
struct TimingCase {
    const char* name;
    ReplyScript script;
    unsigned extraFrames;
    bool exact;
};
// On time; late; the first reply twice, its copy while the next reply is awaited; byte by byte;
// the second reply dropped (the retry timer's resend brings the transfer on).
const std::vector<TimingCase>& TimingCases();
inline void PrintTo(const TimingCase& timing, std::ostream* out) {
    *out << timing.name;
}

inline std::vector<std::uint8_t> TableBytes(const ProgramTable& table) {
    return {std::begin(table.bytes), std::end(table.bytes)};
}

// Takes the bytes of one write and returns the replies to them, in order.
using FarEnd =
    std::function<std::vector<std::vector<std::uint8_t>>(std::span<const std::uint8_t> written)>;

// The simulated unit as the far end: each reply is its noise and its frame. `unit` outlives the
// port, and is read by the test on the thread that writes.
FarEnd UnitFarEnd(unit::UnitCore& unit);

class CMemoryPort : public IPort {
  public:
    // An empty script sends every reply at once, whole, once.
    explicit CMemoryPort(FarEnd farEnd, ReplyScript script = {});
    ~CMemoryPort() override;

    // Every address opens; the baud rate is kept for the test to read.
    int Open(IPortOwner* owner, const std::string& address, unsigned comNumber,
             int baudRate) override;
    bool IsOpen() const override;
    WriteResult Write(std::span<const std::uint8_t> bytes) override;
    void DiscardInput() override;

    int BaudRate() const;
    unsigned Openings() const;

  protected:
    Wake WaitForInput(LineFault* fault, int timeoutMs) override;
    Take TakeByte(std::uint8_t* byte, LineFault* fault) override;
    void WakeForShutdown() override;
    bool ShutdownSignalled() const override;
    bool PurgeForReader() override;
    void CloseDevice() override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Arrival {
        Clock::time_point due;
        std::uint8_t byte;
    };

    // Under m_lock: drops what has arrived by now.
    void DropArrived();

    FarEnd m_farEnd;
    ReplyScript m_script;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Arrival> m_line;  // in the order the bytes arrive
    bool m_open = false;
    bool m_shutdown = false;
    unsigned m_replies = 0;
    // Copies waiting for the next write (copiesAfterNextWrite), with the gap they keep after it.
    std::vector<std::pair<std::vector<std::uint8_t>, std::chrono::milliseconds>> m_heldCopies;
    unsigned m_openings = 0;
    int m_baudRate = 0;
};

}  // namespace tarvex::test
