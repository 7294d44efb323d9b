// What the descriptor-based transports share for their reader's wait: the shutdown event, made
// afresh for every opening and signalled until the next, and the wait on it beside the device.
#pragma once

namespace tarvex {

class CShutdownEvent {
  public:
    CShutdownEvent() = default;
    ~CShutdownEvent();
    CShutdownEvent(const CShutdownEvent&) = delete;
    CShutdownEvent& operator=(const CShutdownEvent&) = delete;

    // Replaces the event with a fresh, unsignalled one. Returns 0, or the errno when none could
    // be made (a reader could then never be stopped: the transport must not open).
    int Renew();
    // Any thread. Wakes a wait; it stays signalled until the next Renew.
    void Signal() const;
    bool Signalled() const;
    int Descriptor() const { return m_fd; }

  private:
    int m_fd = -1;  // eventfd; readable once signalled
};

enum class DeviceWait { Shutdown, Device, Idle, Failed };

// Waits up to `timeoutMs` (-1: without a limit) for `shutdown` or for `device` to become readable
// or report a hang-up or error, going on after a signal. The shutdown wins when both are there.
// Device: `*events` holds the device's poll events; Failed: `*error` holds the errno of the wait.
DeviceWait WaitOnDevice(const CShutdownEvent& shutdown, int device, int timeoutMs, short* events,
                        int* error);

}  // namespace tarvex
