#include "ui/serial/unit_finder.h"

CUnitFinder::CUnitFinder(IFinderHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_probe(*this) {
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, [this] { m_probe.OnReplyTimer(); });
}

CUnitFinder::~CUnitFinder() {
    // The port goes first: its reader must not hand a byte to a finder that is gone.
    m_port.reset();
}

bool CUnitFinder::Start(const std::vector<unsigned>& ports) {
    if (m_probe.Running() || m_host.IsBusy()) {
        return false;
    }
    m_host.HoldTransfers(true);
    m_probe.Start(ports);
    return true;
}

void CUnitFinder::Cancel() {
    m_probe.Cancel();
}

bool CUnitFinder::OpenProbePort(unsigned comNumber) {
    m_port = m_host.MakePort();
    // NO_PORT: the line the serial page chose by its address.
    const int opened = comNumber == tarvex::NO_PORT
                           ? m_port->InitialisePath(this, m_host.Address(), m_host.BaudRate())
                           : m_port->Initialise(this, comNumber, m_host.BaudRate());
    if (opened != 1) {
        m_port.reset();
        return false;
    }
    m_port->StartReader();
    return true;
}

bool CUnitFinder::WriteProbePort(std::span<const std::uint8_t> frame) {
    return m_port != nullptr && m_port->Write(frame).status == tarvex::IPort::WriteStatus::Written;
}

void CUnitFinder::CloseProbePort() {
    // Destroying the port waits for its reader to close the device, so the next port, or a
    // transfer right after the find, finds it free.
    m_port.reset();
}

void CUnitFinder::StartProbeTimer(unsigned ms) {
    m_replyTimer.start(static_cast<int>(ms));
}

void CUnitFinder::StopProbeTimer() {
    m_replyTimer.stop();
}

void CUnitFinder::OnProbeProgress(const tarvex::ProbeProgress& progress) {
    if (progress.event == tarvex::ProbeEvent::Finished ||
        progress.event == tarvex::ProbeEvent::Cancelled) {
        m_host.HoldTransfers(false);
    }
    emit Progressed(progress);
}

void CUnitFinder::PostToOwner(std::function<void()> task) {
    m_host.PostToOwner(std::move(task));
}

void CUnitFinder::OnPortByte(std::uint8_t byte, unsigned /*comNumber*/) {
    m_probe.OnByte(byte);
}

void CUnitFinder::ShowPortFailure(const std::string& /*report*/) {
    // A port that cannot be set up counts as one that did not answer; the find says nothing
    // more about it than that.
}
