// The colours the program paints by hand (the week's grid, its boxes and their texts, the marks
// of what the checks found), taken from a palette: the widgets' own on the screen, so that a dark
// desktop gets a dark week, and black on white on paper. Every ink is checked against the ground
// it is painted on and, where it would stand out too little, moved towards black or white until
// it stands out enough.
#pragma once

#include <cstdint>

#include <QColor>
#include <QPalette>

class QWidget;

// Texts are to stand out from their ground by at least this contrast ratio; marks and lines that
// carry meaning without text by at least the smaller one.
inline constexpr double TEXT_CONTRAST = 4.5;
inline constexpr double MARK_CONTRAST = 3.0;
// The inks chosen for texts aim higher: a thin stroke smoothed over two pixels never reaches
// its ink's full colour, and what the eye reads is the smoothed one.
inline constexpr double INK_CONTRAST = 7.0;

// The relative luminance of a colour (0 black .. 1 white) and the contrast ratio of two colours
// (1 .. 21), as the common accessibility guidelines define them.
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` where it stands out from `ground` by `contrast`, else `wanted` moved towards black or
// white (whichever stands out more from `ground`) just far enough.
QColor ReadableOn(const QColor& ground, const QColor& wanted, double contrast = INK_CONTRAST);

// `from` moved the share `towards` (0..1) of the way to `to`.
QColor Mix(const QColor& from, const QColor& to, double towards);

// A palette whose base is darker than its text.
bool IsDarkPalette(const QPalette& palette);

// Keeps the selected rows of `view` legible: where the palette's highlighted text stands out too
// little from its highlight (Fusion's own light blue under white is one), the highlight is moved
// until it does, now and whenever the palette changes.
void KeepSelectionLegible(QWidget* view);

// Black on white, for the printed sheet whatever the screen shows.
QPalette PaperPalette();

// Qt's Fusion style in the dark colours a dark desktop theme gives it: what the dark-palette
// tests and screenshots set.
QPalette DarkFusionPalette();

// The colours of the week's picture, for one palette.
struct WeekColours {
    QColor ground;      // the picture's background
    QColor stripe;      // every other day's column
    QColor text;        // day names, hours, lane numbers
    QColor frame;       // day columns' borders and the hours' lines
    QColor line;        // the finer time lines
    QColor strongLane;  // every fourth lane
    QColor lane;        // the other lanes
    QColor finding;     // the border and tick of an entry a check found something in

    explicit WeekColours(const QPalette& palette);
    // The tick, the lane mark and the border of an entry of `type`.
    QColor Type(std::uint8_t type) const;
    // The fill of an entry's box and the caption written on it (a finding shows in the box's
    // border and the caption's "！", the text keeping the ink that reads best).
    QColor BoxFill(std::uint8_t type) const;
    QColor Caption(std::uint8_t type) const;

  private:
    bool m_dark = false;
};
