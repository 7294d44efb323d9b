// What the screenshot programs of scripts/screenshots share: writing one screenshot, saying on
// stderr whether it was written, and letting the window settle between steps.
#pragma once

#include <QEventLoop>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <cstdio>

inline bool SaveShot(const QPixmap& pixmap, const QString& path) {
    const bool saved = pixmap.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// Runs the event loop for `ms`, so that what a step started is shown before the next shot.
inline void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
