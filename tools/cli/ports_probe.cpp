/*
 * Tries the available ports one after another for a unit that answers, and prints what came of
 * each. RunPortsProbe gathers the ports and CProbeCliHost lends the probe a serial port, a timer
 * and an event loop. The probe asks the host to open, write and close; bytes and timer expiry go
 * back to it, until its closing event quits the loop. Results go to `out`, progress and the
 * conclusion to `err`.
 */
#include "ports_probe.h"

#include <memory>
#include <string>
#include <vector>

#include "event_loop.h"
#include "link/unit_probe.h"
#include "serial/com_ports.h"
#include "serial/port.h"

namespace tarvex {

namespace {

const char* const PREFIX = "tarvex-cli: ";

const char* OutcomeText(ProbeOutcome outcome) {
    switch (outcome) {
        case ProbeOutcome::Answered:
            return "answered";
        case ProbeOutcome::Echo:
            return "echo, not the unit";
        case ProbeOutcome::Silent:
            return "no answer";
        case ProbeOutcome::NotOpened:
            return "could not be opened";
    }
    return "";
}

// The probe's host on the tool's own loop: one port at a time, the reply timer as the loop's
// timer, progress on stderr.
class CProbeCliHost : public IProbeHost, public IPortOwner {
  public:
    CProbeCliHost(int baud, bool quiet, std::ostream& err)
        : m_baud(baud), m_quiet(quiet), m_err(err), m_probe(*this) {}
    // Closes the port while the loop and the probe still exist, as the reader posts into the loop.
    ~CProbeCliHost() override { m_port.reset(); }

    // Blocks until the probe is finished. The returned reference belongs to this host and is valid
    // only as long as the host is.
    const CUnitProbe& Run(const std::vector<unsigned>& ports) {
        m_probe.Start(ports);
        // Start can leave nothing running, for instance when no port opens. The event that quits
        // the loop is then already past, so the loop must not be entered.
        if (m_probe.Running()) {
            m_loop.Run();
        }
        return m_probe;
    }

    bool OpenProbePort(unsigned comNumber) override {
        m_port = MakeSerialPort();
        // Only 1 counts as success. On anything else the port is dropped, so that a null m_port
        // means no port is open, which WriteProbePort relies on; the reader starts only on a port
        // that was set up.
        if (m_port->Initialise(this, comNumber, m_baud) != 1) {
            m_port.reset();
            return false;
        }
        m_port->StartReader();
        return true;
    }
    bool WriteProbePort(std::span<const std::uint8_t> frame) override {
        return m_port != nullptr && m_port->Write(frame).status == IPort::WriteStatus::Written;
    }
    void CloseProbePort() override { m_port.reset(); }
    void StartProbeTimer(unsigned ms) override {
        m_loop.StartTimer(ms, [this] {
            // Makes the timer fire once. It is stopped before the probe is told, because the probe
            // may start the next timer in that call, and stopping afterwards would cancel the new
            // one.
            m_loop.StopTimer();
            m_probe.OnReplyTimer();
        });
    }
    void StopProbeTimer() override { m_loop.StopTimer(); }
    void OnProbeProgress(const ProbeProgress& progress) override {
        // Quiet silences these lines only; the conclusions at the end of RunPortsProbe are still
        // printed. The index counts from 0, so the first of three ports shows as "(1/3)".
        if (progress.event == ProbeEvent::Trying && !m_quiet) {
            m_err << PREFIX << "probing COM" << progress.comNumber << " (" << progress.index + 1
                  << "/" << progress.count << ")\n";
        }
        // Both ways of ending must quit the loop, or Run would not return.
        if (progress.event == ProbeEvent::Finished || progress.event == ProbeEvent::Cancelled) {
            m_loop.Quit();
        }
    }

    void PostToOwner(std::function<void()> task) override { m_loop.Post(std::move(task)); }
    void OnPortByte(std::uint8_t byte, unsigned /*comNumber*/) override { m_probe.OnByte(byte); }
    // A port that cannot be set up counts as one that did not answer.
    void ShowPortFailure(const std::string& /*report*/) override {}

  private:
    int m_baud;
    bool m_quiet;
    std::ostream& m_err;
    // The port goes before the loop its reader posts into (members end in reverse order).
    CEventLoop m_loop;
    CUnitProbe m_probe;
    std::unique_ptr<IPort> m_port;
};

// "COM4", "COM4 and COM9", "COM2, COM4 and COM9".
std::string PortList(const std::vector<unsigned>& ports) {
    std::string list;
    for (std::size_t k = 0; k < ports.size(); ++k) {
        // The conditional yields a plain character pointer; std::string("COM") is what makes the +
        // signs join text.
        list += (k == 0                  ? ""
                 : k + 1 == ports.size() ? " and "
                                         : ", ") +
                std::string("COM") + std::to_string(ports[k]);
    }
    return list;
}

}  // namespace

int RunPortsProbe(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // The two lists run in step: devices[k] belongs to ports[k], and the results below find their
    // device through that.
    std::vector<unsigned> ports;
    std::vector<std::string> devices;
    for (const PortInfo& info : ProbePorts()) {
        if (info.state == PortState::Available) {
            ports.push_back(info.comNumber);
            devices.push_back(info.device);
        }
    }
    if (ports.empty()) {
        err << PREFIX << "no COM port opens; nothing to probe (`tarvex-cli ports` says why)\n";
        return EXIT_TRANSFER_FAILED;
    }
    CProbeCliHost host(options.baud, options.quiet, err);
    const CUnitProbe& probe = host.Run(ports);
    for (const ProbePortResult& result : probe.Results()) {
        std::string device;
        for (std::size_t k = 0; k < ports.size(); ++k) {
            if (ports[k] == result.comNumber) {
                device = devices[k];
            }
        }
        out << "COM" << result.comNumber << '\t' << device << '\t' << OutcomeText(result.outcome)
            << '\n';
    }
    // The table is sent off before the conclusions, so that it stands first where both streams
    // share a terminal.
    out.flush();
    const std::vector<unsigned> answered = probe.Answered();
    const std::vector<unsigned> echoes = probe.Echoes();
    if (!echoes.empty()) {
        err << PREFIX << PortList(echoes)
            << (echoes.size() == 1 ? " sends back what it is sent"
                                   : " send back what they are sent")
            << " (a loopback plug or an echoing device): not the unit\n";
    }
    // An echo alone is no success: without a real answer the exit code tells of failure, even if
    // ports opened and sent something back.
    if (answered.empty()) {
        err << PREFIX << "no port answered the handshake at " << options.baud
            << " baud; check the cable, the unit's power and the baud rate\n";
        return EXIT_TRANSFER_FAILED;
    }
    err << PREFIX << "the unit answered on COM" << answered.front();
    // Starts at the second port, as the first is already named: 4, 9 and 12 give "COM4 (also on
    // COM9, COM12)", with the bracket closed only when there was more than one.
    for (std::size_t k = 1; k < answered.size(); ++k) {
        err << (k == 1 ? " (also on COM" : ", COM") << answered[k];
    }
    err << (answered.size() > 1 ? ")" : "") << '\n';
    return EXIT_SUCCESS_CODE;
}

}  // namespace tarvex
