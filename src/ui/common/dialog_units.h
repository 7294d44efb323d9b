// Dialog units: a quarter of the dialog font's average character width across, an eighth of its
// character height down. The window and the pages keep their sizes in these units.
#pragma once

#include <algorithm>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRect>
#include <QSize>

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels

    // A Latin dialog font's ascent and descent span about 1.2 of its size. The CJK fonts of a
    // Chinese desktop reserve more, up to 1.45 (Noto Sans CJK), so that their ideographs and
    // Latin descenders share a line; dialog units taken from that would make the window a fifth
    // taller than the same dialog on a Latin desktop, too tall for a laptop screen. The controls
    // take their heights from their own font metrics, so nothing is cut by the smaller unit.
    static constexpr int CHARACTER_HEIGHT_PER_SIZE_TENTHS = 12;

    explicit DialogBaseUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        static const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        x = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
        const int sizeLimit =
            (QFontInfo(font).pixelSize() * CHARACTER_HEIGHT_PER_SIZE_TENTHS + 5) / 10;
        y = std::min(metrics.height(), std::max(1, sizeLimit));
    }
    int ToPixelsX(int units) const { return (units * x + 2) / 4; }
    int ToPixelsY(int units) const { return (units * y + 4) / 8; }
    QSize ToPixels(int width, int height) const { return {ToPixelsX(width), ToPixelsY(height)}; }
    QRect ToPixels(int left, int top, int width, int height) const {
        return {ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height)};
    }
};
