// The command-line host of the transfer rules: the real serial port, the main-thread loop with
// the retry timer, blocking pauses, and the operator's texts on stderr instead of message boxes.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "event_loop.h"
#include "link/clock.h"
#include "link/decoder.h"
#include "link/transfer.h"
#include "schedule/program_table.h"
#include "serial/port.h"
#include "site/record.h"
#include "stop_signals.h"
#include "transfer_report.h"

namespace tarvex {

struct LinkTarget {
    unsigned comNumber = 0;  // used when `device` is empty
    std::string device;      // --device PATH
    int baud = 115200;
};

class CCliHost : public ILinkHost, public IPortOwner {
  public:
    // Progress and messages go to `err`. The transfers go over the port `makePort` makes, the
    // serial device port unless given.
    CCliHost(const LinkTarget& target, bool quiet, std::ostream& err, PortFactory makePort = {});
    // A transfer running longer is ended as a cancel ends it, and fails; 0 for no limit.
    void SetTimeLimit(unsigned seconds) { m_timeLimitSeconds = seconds; }
    // A line that needs longer than the transfer's own resend period (a unit behind a network)
    // gets this one instead; 0 or a shorter period leaves the transfer's own.
    void SetResendPeriod(unsigned ms) { m_resendMs = ms; }
    // SIGINT and SIGTERM end the transfer as a cancel ends it, and the run returns EXIT_STOPPED.
    // `signals` must have been made before the port's reader starts, and outlive the run.
    void SetStopSignals(CStopSignals* signals) { m_stopSignals = signals; }
    ~CCliHost() override;
    CCliHost(const CCliHost&) = delete;
    CCliHost& operator=(const CCliHost&) = delete;

    // One whole download of `table`. Returns EXIT_SUCCESS_CODE once the unit accepted the last
    // block, EXIT_PORT_ERROR when the port could not be opened, EXIT_STOPPED when SIGINT or
    // SIGTERM ended it, EXIT_TRANSFER_FAILED otherwise (also an end out of turn, or the time
    // limit).
    int RunDownload(const ProgramTable& table);

    // One clock set. `clockSource` is asked for the bytes as the clock frame goes out, so that
    // "now" means that moment; `onTheSecond` (this computer's time) makes the frame wait, once the
    // unit has answered the handshake, until the clock turns to a new second. Exit codes as above;
    // success is the unit's acceptance of the clock frame.
    int RunClockSet(std::function<ClockBytes()> clockSource, bool onTheSecond = false);

    // How far the last transfer got (blocks, resends), for the record.
    const CTransferCount& Count() const { return m_count; }

    // ILinkHost
    bool IsPortOpen() override;
    std::size_t WritePort(std::span<const std::uint8_t> frame) override;
    void SignalPortShutdown() override;
    bool InitialisePort() override;
    void StartRetryTimer(unsigned periodMs) override;
    void StopRetryTimer() override;
    void Pause(unsigned ms) override;
    void ShowLinkMessage(LinkMessage message) override;
    const ProgramTable& Table() override;
    const ClockBytes& Clock() override;
    unsigned ClockFrameWaitMs() override;
    void OnTransferProgress(const TransferProgress& progress) override;

    // IPortOwner
    void PostToOwner(std::function<void()> task) override;
    void OnPortByte(std::uint8_t byte, unsigned comNumber) override;
    void ShowPortFailure(const std::string& report) override;

  private:
    enum class Outcome { Running, Completed, Failed };

    int Run(TransferMode mode);
    // Runs the loop until the transfer ends or the time limit passes; true when it ended.
    bool RunLoop(std::chrono::steady_clock::time_point started);
    void Finish(Outcome outcome);
    // The loop thread: a signal came; the transfer is ended as a cancel ends it.
    void StopBySignal(int signalNumber);
    std::string PortName() const;
    void ExplainOpenFailure();

    LinkTarget m_target;
    bool m_quiet;
    std::ostream& m_err;

    // Destroyed in reverse order: the port (which stops its reader) goes before the loop that
    // the reader posts into.
    CEventLoop m_loop;
    DecUartStream m_decoder;
    ProgramTable m_table{};
    ClockBytes m_clock{};
    std::function<ClockBytes()> m_clockSource;
    bool m_clockOnTheSecond = false;
    std::unique_ptr<IPort> m_port;
    LinkTransfer m_transfer;

    Outcome m_outcome = Outcome::Running;
    bool m_openFailed = false;
    bool m_clockFrameSent = false;
    bool m_endedEarly = false;
    int m_stopSignal = 0;  // the signal that ended the transfer, 0 if none did
    unsigned m_timeLimitSeconds = 0;
    unsigned m_resendMs = 0;
    CStopSignals* m_stopSignals = nullptr;
    CTransferTally m_tally;
    CTransferCount m_count;
};

// "2024-05-01 13:45:30, weekday 3" for progress lines.
std::string ClockBytesText(const ClockBytes& clock);

}  // namespace tarvex
