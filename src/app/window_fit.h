// The main window's fixed size: the classic size in dialog units, grown to what the pages need,
// and kept within the screen the window opens on.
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
