// Finding the unit: the download's handshake frame goes to each port in turn, and a port counts
// as answering when a valid handshake reply comes back within PROBE_REPLY_MS. The unit's reply to
// the handshake is byte for byte the handshake itself, so a loopback plug or any device that sends
// back what it gets would pass for the unit: the handshake therefore follows a bait, a frame with
// a wrong check byte that the unit discards unanswered, and a port that sends the bait back is an
// echo, never the unit. Written once for the serial settings page and `tarvex-cli ports --probe`,
// against a small host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "link/decoder.h"

namespace tarvex {

constexpr unsigned PROBE_REPLY_MS = 300;
constexpr std::size_t HANDSHAKE_FRAME_SIZE = 7;

// The handshake a transfer starts with: F5 AA 04 00 01 01 04, byte for byte.
std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> HandshakeFrame();

// The handshake with its check byte inverted: F5 AA 04 00 01 01 FB. The unit's decoder drops it
// and finds the handshake right behind it; only an echo sends it back.
std::array<std::uint8_t, HANDSHAKE_FRAME_SIZE> EchoBaitFrame();

// What the probe writes to each port, in one write: the bait, then the handshake.
std::array<std::uint8_t, 2 * HANDSHAKE_FRAME_SIZE> ProbeGreeting();

// True for a reply that a transfer would take as the unit's yes to its handshake: CMD 0, SUB 1,
// status 1, with the status byte inside the frame.
bool IsHandshakeAccepted(const std::uint8_t* frame, std::int32_t length);

enum class ProbeOutcome {
    Answered,   // a valid handshake reply came within the time
    Echo,       // the bait came back: the port returns what it is sent, whatever answered after
    Silent,     // nothing valid came (no reply, noise, another frame)
    NotOpened,  // the port could not be opened (gone, taken since the list was read)
};

struct ProbePortResult {
    unsigned comNumber = 0;
    ProbeOutcome outcome = ProbeOutcome::Silent;
};

enum class ProbeEvent {
    Trying,     // the handshake is about to go to port `index` of `count`
    PortDone,   // that port's outcome is the last of `results`
    Finished,   // every port was tried
    Cancelled,  // Cancel ended it; `results` holds the ports done before
};

struct ProbeProgress {
    ProbeEvent event = ProbeEvent::Trying;
    std::size_t index = 0;  // of the port tried, counted from 0
    std::size_t count = 0;
    unsigned comNumber = 0;  // the port tried (Trying, PortDone)
    std::vector<ProbePortResult> results;
};

// What the probe needs: one port at a time, a one-shot timer, and somewhere to report.
class IProbeHost {
  public:
    virtual ~IProbeHost() = default;
    // Opens COM `comNumber` at the chosen baud rate and starts reading it; received bytes come
    // back through CUnitProbe::OnByte. False when it cannot be opened.
    virtual bool OpenProbePort(unsigned comNumber) = 0;
    // Writes `frame` to the open port; false when it did not all go out.
    virtual bool WriteProbePort(std::span<const std::uint8_t> frame) = 0;
    // Closes the port and returns once the device is free again. Never called from inside a
    // received byte's handling.
    virtual void CloseProbePort() = 0;
    // Arms the one-shot reply timer afresh; its expiry calls CUnitProbe::OnReplyTimer.
    virtual void StartProbeTimer(unsigned ms) = 0;
    virtual void StopProbeTimer() = 0;
    virtual void OnProbeProgress(const ProbeProgress& progress) = 0;
};

class CUnitProbe {
  public:
    explicit CUnitProbe(IProbeHost& host);

    // Tries `ports` in the order given. Does nothing while a probe runs.
    void Start(std::vector<unsigned> ports);
    // A byte received on the port being tried. A valid reply or the bait coming back ends that
    // port's wait: the timer is re-armed with 0 ms, so the port is closed from the timer, not from
    // inside the byte.
    void OnByte(std::uint8_t byte);
    // The reply timer expired: the port is done, answered or not, and the next one is tried.
    void OnReplyTimer();
    // Ends a running probe at once; the port being tried is closed, Cancelled is reported.
    void Cancel();

    bool Running() const { return m_running; }
    const std::vector<ProbePortResult>& Results() const { return m_results; }
    // The ports that answered, in the order tried; an echo is none of them.
    std::vector<unsigned> Answered() const;
    // The ports that sent the bait back, in the order tried.
    std::vector<unsigned> Echoes() const;

  private:
    void TryFrom(std::size_t index);
    void Report(ProbeEvent event);

    IProbeHost& m_host;
    DecUartStream m_decoder;
    std::vector<unsigned> m_ports;
    std::vector<ProbePortResult> m_results;
    std::size_t m_index = 0;
    bool m_running = false;
    bool m_portOpen = false;
    bool m_answered = false;
    bool m_echo = false;
    std::size_t m_baitMatched = 0;  // bytes of the bait seen in a row so far on this port
};

}  // namespace tarvex
