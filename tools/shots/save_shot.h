// Writes one screenshot and says on stderr whether it was written, for scripts/screenshots.
#pragma once

#include <QPixmap>
#include <QString>

#include <cstdio>

inline bool SaveShot(const QPixmap& pixmap, const QString& path) {
    const bool saved = pixmap.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}
