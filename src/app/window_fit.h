// The main window's fixed size: the classic size in dialog units, grown to what the pages need,
// and kept within the screen the window opens on; and where the week view opens beside it.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Room the window manager's decoration takes when the window has not been decorated yet (the
// window's size is fixed before it is first shown): a title bar of about 30 pixels.
inline constexpr QMargins DECORATION_ALLOWANCE{0, 30, 0, 0};

// Called by the window once its pages are laid out. `classic` is the size in dialog units,
// `needed` what the widest and tallest page needs, `available` the screen's room for windows
// (without panels; an empty rectangle when there is no screen), `decoration` the frame the
// window manager adds. The result is never smaller than `needed`: a window that overhangs a tiny
// screen can still be moved, clipped controls cannot be reached at all.
QSize FitWindow(QSize classic, QSize needed, QRect available, QMargins decoration);

// Where a second window of the program (the week view) opens: beside `owner` (the main window's
// frame) on the screen's `available` room, at most `wanted` and at least `minimum` big (sizes
// without the frame `decoration` adds). The wanted size where it fits beside the owner, on the
// right first; else as wide as the larger side's room, where that holds the minimum; else against
// that side's screen edge over part of the owner, narrowed down to the minimum so that a third of
// the owner's width stays uncovered, which is never all of it. Returns the window's geometry
// without its frame, its frame inside `available` whenever the minimum fits there.
QRect PlaceBeside(QRect owner, QSize wanted, QSize minimum, QRect available, QMargins decoration);
