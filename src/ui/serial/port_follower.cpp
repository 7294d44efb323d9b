#include "ui/serial/port_follower.h"

#include <QSocketNotifier>

CPortFollower::CPortFollower(QObject* parent, const tarvex::PortWatchPlaces& places)
    : QObject(parent), m_watcher(std::make_unique<tarvex::CPortWatcher>(places)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(SETTLE_MS);
    connect(&m_settle, &QTimer::timeout, this, &CPortFollower::PortsChanged);
    for (const int fd : m_watcher->Descriptors()) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &CPortFollower::OnActivated);
    }
}

CPortFollower::~CPortFollower() = default;

void CPortFollower::OnActivated() {
    // Not restarted by later events: a steady stream of them must not hold the list back.
    if (m_watcher->Drain() && !m_settle.isActive()) {
        m_settle.start();
    }
}
