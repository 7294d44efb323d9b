// Waiting in Qt tests for a transfer over a real line. The event loop runs as the application's
// does (it sleeps until an event comes); QTest::qWaitFor would sleep 10 ms between its rounds,
// and since the reader hands over one byte at a time that would stretch every reply far beyond
// its real time.
#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done` holds or `boundMs` passed; returns `done()`.
template <typename Predicate>
bool RunEventLoopUntil(Predicate done, int boundMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return done();
}

// Runs the event loop for `ms` milliseconds.
inline void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
