// Dialog units: a quarter of the dialog font's average character width across, an eighth of its
// height down. The window and the pages keep their sizes in these units.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels

    explicit DialogBaseUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        static const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        x = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
        y = metrics.height();
    }
    int ToPixelsX(int units) const { return (units * x + 2) / 4; }
    int ToPixelsY(int units) const { return (units * y + 4) / 8; }
    QSize ToPixels(int width, int height) const { return {ToPixelsX(width), ToPixelsY(height)}; }
    QRect ToPixels(int left, int top, int width, int height) const {
        return {ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height)};
    }
};
