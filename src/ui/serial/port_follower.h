// Brings the port watcher into the window's event loop: a notifier per descriptor, and one
// signal a short moment after a burst of device events (plugging an adapter in makes several),
// so that the serial page reads its list again once, well within a second.
#pragma once

#include <memory>

#include <QObject>
#include <QTimer>

#include "serial/port_watcher.h"

class CPortFollower : public QObject {
    Q_OBJECT

  public:
    // The quiet moment after the first event of a burst before PortsChanged is emitted.
    static constexpr int SETTLE_MS = 150;

    explicit CPortFollower(QObject* parent, const tarvex::PortWatchPlaces& places = {});
    ~CPortFollower() override;

  signals:
    // The devices on offer may have changed: read the list again.
    void PortsChanged();

  private:
    void OnActivated();

    std::unique_ptr<tarvex::CPortWatcher> m_watcher;
    QTimer m_settle;
};
