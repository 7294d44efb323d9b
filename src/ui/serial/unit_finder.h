// "查找设备" on the serial page: the probe's host in the window, with a port of its own (so the
// window's transfer port and its decoder are never touched), the reply timer on the event loop,
// and the received bytes handed over through the main window's queue.
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QTimer>

#include "link/unit_probe.h"
#include "serial/port.h"
#include "ui/serial/finder_host.h"

class CUnitFinder : public QObject, public tarvex::IProbeHost, public tarvex::IPortOwner {
    Q_OBJECT

  public:
    CUnitFinder(IFinderHost& host, QObject* parent);
    ~CUnitFinder() override;

    // Sends the handshake to each of `ports` in turn at the window's baud rate. While it runs the
    // window starts no transfer. False, and nothing done, while a transfer runs or a find does.
    bool Start(const std::vector<unsigned>& ports);
    // Ends a running find at once; its port is closed before this returns.
    void Cancel();
    bool Running() const { return m_probe.Running(); }
    const tarvex::CUnitProbe& Probe() const { return m_probe; }

    // tarvex::IProbeHost
    bool OpenProbePort(unsigned comNumber) override;
    bool WriteProbePort(std::span<const std::uint8_t> frame) override;
    void CloseProbePort() override;
    void StartProbeTimer(unsigned ms) override;
    void StopProbeTimer() override;
    void OnProbeProgress(const tarvex::ProbeProgress& progress) override;

    // tarvex::IPortOwner
    void PostToOwner(std::function<void()> task) override;
    void OnPortByte(std::uint8_t byte, unsigned comNumber) override;
    void ShowPortFailure(const std::string& report) override;

  signals:
    void Progressed(const tarvex::ProbeProgress& progress);

  private:
    IFinderHost& m_host;
    QTimer m_replyTimer;
    tarvex::CUnitProbe m_probe;
    std::unique_ptr<tarvex::IPort> m_port;
};
