/*
 * Carries one transfer, a schedule download or a clock set, from start to exit code. Run starts
 * the transfer object, which calls back into this class to open the port, write frames and arm the
 * retry timer. The loop then delivers input, timer ticks and posted tasks until Finish makes it
 * quit. Messages go to m_err, while m_outcome and the flags beside it record how the run ended,
 * and Run reads them in a fixed order to choose the exit code.
 */
#include "cli_host.h"
#include "cli_texts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "cli_options.h"
#include "commands.h"
#include "link/frame.h"
#include "link/messages.h"
#include "port_advice.h"
#include "serial/com_ports.h"
#include "serial/port_address.h"
#include "serial/port_diagnosis.h"
#include "stop_signals.h"

namespace tarvex {
namespace {

constexpr const char* PREFIX = "tarvex-cli: ";

}  // namespace

std::string ClockBytesText(const ClockBytes& clock) {
    char text[64];
    // The year byte counts from 2000, so 25 prints as 2025. The other bytes are printed as they
    // come, without a range check.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u, weekday %u", 2000u + clock[0],
                  unsigned{clock[1]}, unsigned{clock[2]}, unsigned{clock[3]}, unsigned{clock[4]},
                  unsigned{clock[5]}, unsigned{clock[6]});
    return text;
}

// An empty makePort leaves the choice of port to MakePortFor, which goes by the device name. The
// host writes to the caller's own err stream, which must therefore outlive it.
CCliHost::CCliHost(const LinkTarget& target, bool quiet, std::ostream& err, PortFactory makePort)
    : m_target(target),
      m_quiet(quiet),
      m_err(err),
      m_port(makePort ? makePort() : MakePortFor(target.device)),
      m_transfer(*this, m_decoder) {
    InitProgramTable(m_table);
    // The loop waits for the port's input itself: a tool running many units at once then needs
    // one thread for each, not two.
    m_loop.WatchInput([this] { return m_port->OwnerReadHandle(); },
                      [this] { m_port->ServiceInput(); });
}

CCliHost::~CCliHost() = default;

int CCliHost::RunDownload(const ProgramTable& table) {
    m_table = table;
    return Run(Download);
}

// The source is only stored here; Clock() calls it when the transfer asks for the time.
int CCliHost::RunClockSet(std::function<ClockBytes()> clockSource, bool onTheSecond) {
    m_clockSource = std::move(clockSource);
    m_clockOnTheSecond = onTheSecond;
    return Run(ClockSet);
}

int CCliHost::Run(TransferMode mode) {
    // Reset before the start call, since the transfer can fail and call Finish before the loop
    // ever runs.
    m_outcome = Outcome::Running;
    m_openFailed = false;
    m_clockFrameSent = false;
    m_endedEarly = false;
    m_stopSignal = 0;
    // A signal from here on ends the transfer on the loop's thread, where the rules run.
    const CStopRegistration registration(m_stopSignals, [this](int number) {
        m_loop.Post([this, number] { StopBySignal(number); });
    });
    const auto started = std::chrono::steady_clock::now();
    switch (mode) {
        case Download:
            m_transfer.StartDownload();
            break;
        case ClockSet:
            m_transfer.StartClockSet();
            break;
    }
    // A failed opening sets this flag without calling Finish, so m_outcome may still be Running.
    // Returning here keeps the loop from waiting on a transfer that has no port.
    if (m_openFailed) {
        return EXIT_PORT_ERROR;
    }
    // The loop is skipped when the start has already settled the outcome. When the time limit runs
    // out, the transfer is cancelled from here, and the run counts as failed because the outcome
    // is not Completed.
    if (m_outcome == Outcome::Running && !RunLoop(started)) {
        m_transfer.Cancel();
        m_err << PREFIX << TimedOutText(m_timeLimitSeconds, m_tally) << '\n';
    }
    // Tested before the outcome, because a stop by signal also ends as Failed and would otherwise
    // lose its own exit code.
    if (m_stopSignal != 0) {
        m_err << PREFIX << StoppedText(m_stopSignal, m_tally) << '\n';
        return EXIT_STOPPED;
    }
    if (m_endedEarly) {
        m_err << PREFIX << EndedEarlyText(m_tally) << '\n';
    }
    return m_outcome == Outcome::Completed ? EXIT_SUCCESS_CODE : EXIT_TRANSFER_FAILED;
}

bool CCliHost::RunLoop(std::chrono::steady_clock::time_point started) {
    if (m_timeLimitSeconds == 0) {
        m_loop.Run();
        return true;
    }
    // The limit counts from the start of Run, so time spent opening the port is taken off: with a
    // limit of 10 s and 2.3 s gone, 7700 ms are left. Rounding up keeps a last fraction of a
    // millisecond from becoming 0, and a negative rest is raised to 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        started + std::chrono::seconds(m_timeLimitSeconds) - std::chrono::steady_clock::now());
    return m_loop.RunFor(std::max(left, std::chrono::milliseconds(0)));
}

void CCliHost::StopBySignal(int signalNumber) {
    if (m_outcome != Outcome::Running) {
        return;  // it ended on its own first
    }
    m_stopSignal = signalNumber;
    // A cancel that succeeds is expected back as a Cancelled event, which calls Finish. When
    // Cancel returns false, Finish is called here so that the loop still quits.
    if (!m_transfer.Cancel()) {
        Finish(Outcome::Failed);
    }
}

void CCliHost::Finish(Outcome outcome) {
    // The first outcome stands: a SendFailed message and a Failed event may both arrive here, and
    // a later call cannot overwrite Completed.
    if (m_outcome == Outcome::Running) {
        m_outcome = outcome;
    }
    m_loop.StopTimer();
    m_loop.Quit();
}

std::string CCliHost::PortName() const {
    return m_target.device.empty() ? "COM" + std::to_string(m_target.comNumber) : m_target.device;
}

bool CCliHost::IsPortOpen() {
    return m_port->IsOpen();
}

std::size_t CCliHost::WritePort(std::span<const std::uint8_t> frame) {
    // The report is shown even if part of the frame went out; the caller learns how much from the
    // returned count.
    const IPort::WriteResult result = m_port->Write(frame);
    if (!result.report.empty()) {
        ShowPortFailure(result.report);
    }
    return result.sent;
}

void CCliHost::SignalPortShutdown() {
    m_port->SignalShutdown();
}

bool CCliHost::InitialisePort() {
    const bool opened = (m_target.device.empty()
                             ? m_port->Initialise(this, m_target.comNumber, m_target.baud)
                             : m_port->InitialisePath(this, m_target.device, m_target.baud)) == 1;
    // Reading starts only on an open port, and reading on the loop's own thread is tried first.
    if (opened && !m_port->StartReadingOnOwner()) {
        m_port->StartReader();  // a port that cannot be waited on by a descriptor
    }
    return opened;
}

void CCliHost::StartRetryTimer(unsigned periodMs) {
    // The longer of the two periods wins, so m_resendMs can stretch the wait but not shorten it:
    // 1000 asked for and 3000 set gives 3000.
    m_loop.StartTimer(std::max(periodMs, m_resendMs),
                      [this] { m_transfer.OnTimer(RETRY_TIMER_ID); });
}

void CCliHost::StopRetryTimer() {
    m_loop.StopTimer();
}

void CCliHost::Pause(unsigned ms) {
    // This blocks the calling thread. On the loop's thread, input, the timer and a posted stop all
    // wait until the sleep is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CCliHost::ExplainOpenFailure() {
    // Why the opening just made failed, from its own error: opening the device again to find out
    // could give another answer, or take it from the program that holds it.
    if (LooksLikeNetworkAddress(m_target.device)) {
        m_err << PREFIX << "cannot open " << m_target.device << " ("
              << NetworkOpenErrorText(m_port->OpenError()) << ")\n";
        return;
    }
    const bool byPath = !m_target.device.empty();
    const std::string path = byPath ? m_target.device : ComDevicePath(m_target.comNumber);
    struct stat st {};
    // Only a COM number gets this check, because its path was derived and the user may not know
    // it.
    if (!byPath && ::stat(path.c_str(), &st) != 0) {
        m_err << PREFIX << "COM" << m_target.comNumber << " stands for " << path
              << ", which does not exist; `tarvex-cli ports` lists the ports found\n";
        return;
    }
    char resolved[PATH_MAX];
    // The path of a COM number may be a symbolic link, so the message names the device behind it.
    // If it cannot be resolved, the path itself is used; a device given by path keeps the name the
    // user gave.
    const std::string device =
        !byPath && ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
    const PortDiagnosis d = DiagnosePort(
        RefusedPortInfo(byPath ? NO_PORT : m_target.comNumber, device, m_port->OpenError()));
    if (byPath) {
        m_err << PREFIX << "cannot open " << device << " (" << PortReasonText(d) << ")\n";
    } else {
        m_err << PREFIX << "COM" << m_target.comNumber << " is " << device << ": "
              << PortStateText(d) << '\n';
    }
    // The line above says what is wrong; only a permission needs more words on what to do.
    const bool permission = d.verdict == PortVerdict::JoinGroup ||
                            d.verdict == PortVerdict::LogInAgain ||
                            d.verdict == PortVerdict::AskAdmin;
    for (const std::string& sentence : PortAdviceSentences({d})) {
        if (permission) {
            m_err << PREFIX << sentence << '\n';
        }
    }
}

void CCliHost::ShowLinkMessage(LinkMessage message) {
    const std::string text =
        LinkMessageText(message, CliLanguage(), static_cast<int>(m_target.comNumber));
    switch (message) {
        // This does not end the run; the Completed event does that in OnTransferProgress.
        case LinkMessage::DownloadComplete:
            m_err << text << '\n';
            break;
        case LinkMessage::SendFailed:
            m_err << text << '\n';
            Finish(Outcome::Failed);
            break;
        case LinkMessage::OpenPortFirst:
            // Nothing went out and, for a first frame, no timer runs that could end the
            // transfer: without the port there is nothing left to wait for.
            m_err << text << '\n';
            Finish(Outcome::Failed);
            break;
        case LinkMessage::OpenFailed:
            m_openFailed = true;
            // The text is built from the COM number, which says nothing about a port given by
            // path.
            if (m_target.device.empty()) {
                m_err << text << '\n';
            }
            ExplainOpenFailure();
            break;
    }
}

const ProgramTable& CCliHost::Table() {
    return m_table;
}

const ClockBytes& CCliHost::Clock() {
    // Asked anew on each call, so the time is that of the moment and not of the start of Run. The
    // result stays in m_clock, where the progress line for ClockSent reads it.
    if (m_clockSource) {
        m_clock = m_clockSource();
    }
    return m_clock;
}

unsigned CCliHost::ClockFrameWaitMs() {
    // At 300 ms past a second, for example, the wait is about 700 ms.
    return m_clockOnTheSecond ? MsToNextLocalSecond() : 0;
}

void CCliHost::OnTransferProgress(const TransferProgress& progress) {
    bool clockSet = false;
    switch (progress.mode) {
        case ClockSet:
            clockSet = true;
            break;
        case Download:
            break;
    }
    // Quiet mode drops only these lines; the tallies, flags and outcome below are still kept up.
    if (!m_quiet) {
        switch (progress.event) {
            case TransferEvent::Started:
                m_err << PREFIX << "handshake sent on " << PortName() << " at " << m_target.baud
                      << " baud\n";
                break;
            case TransferEvent::BlockSent:
            case TransferEvent::BlockResent:
                m_err << PREFIX << BlockProgressLine(progress) << '\n';
                break;
            case TransferEvent::ControlResent:
                // The same event covers both control frames, and m_clockFrameSent tells which one
                // is being repeated.
                m_err << PREFIX << "no reply, " << (m_clockFrameSent ? "clock frame" : "handshake")
                      << " sent again (" << progress.resends << " of " << MAX_RESENDS << ")\n";
                break;
            case TransferEvent::ClockSent:
                m_err << PREFIX << "clock frame sent: " << ClockBytesText(m_clock) << '\n';
                break;
            case TransferEvent::Completed:
                // A completed download is announced through ShowLinkMessage instead.
                if (clockSet) {
                    m_err << PREFIX << "the unit accepted the clock\n";
                }
                break;
            case TransferEvent::EndedEarly:
            case TransferEvent::Failed:
            case TransferEvent::Cancelled:
                break;
        }
    }
    // Both counters take in the event before Finish can end the loop, so the closing messages in
    // Run include it.
    m_tally.Follow(progress);
    m_count.Follow(progress);
    if (progress.event == TransferEvent::ClockSent) {
        m_clockFrameSent = true;
    }
    if (progress.event == TransferEvent::EndedEarly) {
        m_endedEarly = true;
    }
    if (progress.event == TransferEvent::Completed) {
        Finish(Outcome::Completed);
    } else if (progress.event == TransferEvent::Failed ||
               progress.event == TransferEvent::EndedEarly ||
               progress.event == TransferEvent::Cancelled) {
        // An early end counts as a failure too; m_endedEarly only adds a message of its own.
        Finish(Outcome::Failed);
    }
}

void CCliHost::PostToOwner(std::function<void()> task) {
    m_loop.Post(std::move(task));
}

void CCliHost::OnPortByte(std::uint8_t byte, unsigned /*comNumber*/) {
    m_transfer.OnPortByte(byte);
}

void CCliHost::ShowPortFailure(const std::string& report) {
    m_err << PORT_FAILURE_CAPTION << ": " << report;
    // The empty case is tested first because back() on an empty string is undefined.
    if (report.empty() || report.back() != '\n') {
        m_err << '\n';
    }
}

}  // namespace tarvex
