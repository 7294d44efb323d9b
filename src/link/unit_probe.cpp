/*
 * Tries a list of serial ports one after another and records how each of them behaved. TryFrom
 * opens a port, writes the bait and the handshake, arms the timer and returns; from there the
 * host's calls to OnByte and OnReplyTimer drive the probe. OnByte only sets a flag and shortens
 * the wait, while OnReplyTimer closes the port, stores its outcome and moves on to the next. The
 * host may call Cancel from inside a progress report, so m_running is read again after Trying and
 * PortDone.
 */
#include "link/unit_probe.h"

#include <algorithm>
#include <utility>

#include "link/frame.h"

namespace tarvex {

std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> HandshakeFrame() {
    std::uint8_t work[SEND_WORK_BUFFER];
    const std::uint8_t payload = HANDSHAKE_PAYLOAD;
    BuildFrame(1, CMD_CONTROL, SUB_HANDSHAKE, &payload, work);
    std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> frame{};
    std::copy(work, work + HANDSHAKE_FRAME_SIZE, frame.begin());
    return frame;
}

std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> EchoBaitFrame() {
    std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> frame = HandshakeFrame();
    // A byte never equals its own complement, so the check byte is certain to be wrong. The
    // operator yields an int, and the cast keeps the low byte: 04 becomes FB.
    frame.back() = static_cast<std::uint8_t>(~frame.back());
    return frame;
}

std::array<std::uint8_t, 2 * HANDSHAKE_FRAME_SIZE> ProbeGreeting() {
    const std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> bait = EchoBaitFrame();
    const std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> handshake = HandshakeFrame();
    std::array<std::uint8_t, 2 * HANDSHAKE_FRAME_SIZE> greeting{};
    std::copy(bait.begin(), bait.end(), greeting.begin());
    // The bait has to come first: an echo then completes it in OnByte before the echoed handshake
    // could count as an answer.
    std::copy(handshake.begin(), handshake.end(), greeting.begin() + HANDSHAKE_FRAME_SIZE);
    return greeting;
}

bool IsHandshakeAccepted(const std::uint8_t* frame, std::int32_t length) {
    // A shorter frame has its check byte, or nothing, where the status would be.
    return frame != nullptr && length >= static_cast<std::int32_t>(FRAME_OVERHEAD + 1) &&
           frame[FRAME_OFFSET_CMD] == CMD_CONTROL && frame[FRAME_OFFSET_SUB] == SUB_HANDSHAKE &&
           frame[FRAME_OFFSET_DATA] == STATUS_ACCEPTED;
}

CUnitProbe::CUnitProbe(IProbeHost& host) : m_host(host) {}

void CUnitProbe::Start(std::vector<unsigned> ports) {
    if (m_running) {
        return;
    }
    m_ports = std::move(ports);
    m_results.clear();
    m_running = true;
    TryFrom(0);
}

void CUnitProbe::TryFrom(std::size_t index) {
    // A loop, not a recursion: a long run of ports that do not open ends here, too.
    for (m_index = index; m_index < m_ports.size(); ++m_index) {
        const unsigned com = m_ports[m_index];
        Report(ProbeEvent::Trying);
        if (!m_running) {
            return;  // cancelled from the progress report
        }
        if (!m_host.OpenProbePort(com)) {
            m_results.push_back({com, ProbeOutcome::NotOpened});
            Report(ProbeEvent::PortDone);
            if (!m_running) {
                return;
            }
            continue;
        }
        // The state of the previous port is cleared before the write, so a half-matched bait or a
        // partial frame cannot carry over.
        m_portOpen = true;
        m_answered = false;
        m_echo = false;
        m_baitMatched = 0;
        m_decoder.Reset();
        // A write that fails leaves the port silent; the timer still ends its turn.
        m_host.WriteProbePort(ProbeGreeting());
        m_host.StartProbeTimer(PROBE_REPLY_MS);
        return;
    }
    // Cleared before the report, so Running() is already false when the host hears Finished.
    m_running = false;
    Report(ProbeEvent::Finished);
}

void CUnitProbe::OnByte(std::uint8_t byte) {
    if (!m_running || !m_portOpen || m_answered || m_echo) {
        return;
    }
    // The bait's first byte occurs nowhere else in it, so a mismatch can only restart the match
    // at that byte.
    static const std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> bait = EchoBaitFrame();
    // The good handshake shares the bait's first six bytes: 04 instead of FB then breaks the match
    // at the seventh. After F5 F5 the count is 1, not 0.
    if (byte == bait[m_baitMatched]) {
        if (++m_baitMatched == bait.size()) {
            m_echo = true;
            m_host.StartProbeTimer(0);
            return;
        }
    } else {
        m_baitMatched = byte == bait[0] ? 1 : 0;
    }
    // Bytes that match the bait go to the decoder too, because they may be the start of a real
    // reply.
    m_decoder.AppendByte(byte);
    std::int32_t length = 0;
    // One byte can leave several frames to fetch; those that are no acceptance are dropped and the
    // wait goes on.
    while (const std::uint8_t* frame = m_decoder.ExtractFrame(&length)) {
        if (IsHandshakeAccepted(frame, length)) {
            m_answered = true;
            m_host.StartProbeTimer(0);
            return;
        }
    }
}

void CUnitProbe::OnReplyTimer() {
    if (!m_running || !m_portOpen) {
        return;
    }
    m_host.StopProbeTimer();
    m_host.CloseProbePort();
    m_portOpen = false;
    // OnByte ignores further bytes once either flag is set, so at most one of them is true here.
    const ProbeOutcome outcome = m_echo       ? ProbeOutcome::Echo
                                 : m_answered ? ProbeOutcome::Answered
                                              : ProbeOutcome::Silent;
    m_results.push_back({m_ports[m_index], outcome});
    Report(ProbeEvent::PortDone);
    if (m_running) {
        TryFrom(m_index + 1);
    }
}

void CUnitProbe::Cancel() {
    if (!m_running) {
        return;
    }
    m_running = false;
    // No port is open when Cancel comes from a Trying or PortDone report, so there is nothing to
    // close then.
    if (m_portOpen) {
        m_host.StopProbeTimer();
        m_host.CloseProbePort();
        m_portOpen = false;
    }
    Report(ProbeEvent::Cancelled);
}

namespace {

std::vector<unsigned> PortsWith(const std::vector<ProbePortResult>& results, ProbeOutcome outcome) {
    std::vector<unsigned> ports;
    for (const ProbePortResult& result : results) {
        if (result.outcome == outcome) {
            ports.push_back(result.comNumber);
        }
    }
    return ports;
}

}  // namespace

std::vector<unsigned> CUnitProbe::Answered() const {
    return PortsWith(m_results, ProbeOutcome::Answered);
}

std::vector<unsigned> CUnitProbe::Echoes() const {
    return PortsWith(m_results, ProbeOutcome::Echo);
}

void CUnitProbe::Report(ProbeEvent event) {
    ProbeProgress progress;
    progress.event = event;
    progress.index = m_index;
    progress.count = m_ports.size();
    // At Finished the index equals the count, and the port number is reported as 0.
    progress.comNumber = m_index < m_ports.size() ? m_ports[m_index] : 0;
    progress.results = m_results;
    m_host.OnProbeProgress(progress);
}

}  // namespace tarvex
