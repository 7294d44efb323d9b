/*
 * Computes window sizes and positions as plain arithmetic on rectangles, with no state and no
 * widgets touched. Both functions take the frame off the screen's room before limiting a size,
 * apply the lower bound last so that it wins over the screen, and skip the screen limits when the
 * room is empty.
 */
#include "app/window_fit.h"

#include <algorithm>

QSize FitWindow(QSize classic, QSize needed, QRect available, QMargins decoration) {
    QSize size = classic.expandedTo(needed);
    if (available.isEmpty()) {
        return size;
    }
    const QSize room = available.marginsRemoved(decoration).size();
    return size.boundedTo(room).expandedTo(needed);
}

QRect PlaceBeside(QRect owner, QSize wanted, QSize minimum, QRect available, QMargins decoration) {
    const int frameWidth = decoration.left() + decoration.right();
    const int frameHeight = decoration.top() + decoration.bottom();
    QSize size = wanted;
    if (!available.isEmpty()) {
        size = size.boundedTo(available.marginsRemoved(decoration).size());
    }
    size = size.expandedTo(minimum);
    if (available.isEmpty()) {
        return QRect(owner.topRight() + QPoint(1 + decoration.left(), decoration.top()), size);
    }
    // QRect::right() is the last column inside, so these differences count free columns and
    // owner.right() + 1 is the first one.
    const int rightRoom = available.right() - owner.right();
    const int leftRoom = owner.left() - available.left();
    const bool right = rightRoom >= leftRoom;
    int x = 0;  // of the frame
    if (size.width() + frameWidth <= rightRoom) {
        x = owner.right() + 1;
    } else if (size.width() + frameWidth <= leftRoom) {
        x = owner.left() - size.width() - frameWidth;
    } else if (std::max(rightRoom, leftRoom) - frameWidth >= minimum.width()) {
        size.setWidth(std::max(rightRoom, leftRoom) - frameWidth);
        x = right ? owner.right() + 1 : available.left();
    } else {
        const int keep = owner.width() / 3;
        // Here `over` is how far the frame would reach into the third to be kept. With no
        // decoration, a screen 0..999, an owner 200..799 and a width of 700, the frame would start
        // at 300 but may not before 400, so the width drops to 600.
        const int over =
            right ? owner.left() + keep - (available.right() + 1 - size.width() - frameWidth)
                  : available.left() + size.width() + frameWidth - (owner.right() + 1 - keep);
        if (over > 0) {
            size.setWidth(std::max(minimum.width(), size.width() - over));
        }
        x = right ? available.right() + 1 - size.width() - frameWidth : available.left();
    }
    const int lowest = available.bottom() + 1 - size.height() - frameHeight;
    const int y = std::max(available.top(), std::min(owner.top(), lowest));
    // The left edge is applied last, so a frame wider than the screen overhangs on the right.
    x = std::max(available.left(), std::min(x, available.right() + 1 - size.width() - frameWidth));
    return QRect(QPoint(x + decoration.left(), y + decoration.top()), size);
}
