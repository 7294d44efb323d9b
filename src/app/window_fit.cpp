#include "app/window_fit.h"

QSize FitWindow(QSize classic, QSize needed, QRect available, QMargins decoration) {
    QSize size = classic.expandedTo(needed);
    if (available.isEmpty()) {
        return size;
    }
    const QSize room = available.marginsRemoved(decoration).size();
    return size.boundedTo(room).expandedTo(needed);
}
