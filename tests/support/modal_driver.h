// Answers the modal windows a call opens while the test's own call is still inside their exec():
// each handler gets the next one that comes up (a chooser, a question box), in order.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class ModalDriver {
  public:
    using Handler = std::function<void(QWidget*)>;
    // Looks for a new modal window every `poll`.
    explicit ModalDriver(std::vector<Handler> handlers,
                         std::chrono::milliseconds poll = std::chrono::milliseconds(20))
        : m_handlers(std::move(handlers)) {
        m_poll.setInterval(poll);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    bool AllDriven() const { return m_next == m_handlers.size(); }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || AllDriven() || Handled(modal)) {
            return;
        }
        m_handled.append(modal);
        m_handlers[m_next++](modal);
        // A handler that failed leaves its window open, which would hold the test until its time
        // runs out; closed, the test goes on to report the failure.
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (QTest::currentTestFailed() && dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }
    // A chooser that comes back to the top once its question is answered is not a new window;
    // one destroyed is forgotten, so a new box at its address is.
    bool Handled(QWidget* modal) const {
        return std::any_of(m_handled.cbegin(), m_handled.cend(),
                           [modal](const QPointer<QWidget>& seen) { return seen == modal; });
    }

    std::vector<Handler> m_handlers;
    std::size_t m_next = 0;
    QList<QPointer<QWidget>> m_handled;
    QTimer m_poll;
};
