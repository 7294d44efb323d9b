// The room a control needs, for the tests that check nothing on a page is cut off.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// The style's hint, with a width the page set on purpose standing for the hint's, as it does for
// a layout.
inline QSize NeededSize(const QWidget* w) {
    QSize need = w->minimumSizeHint();
    if (w->minimumWidth() > 0) {
        need.setWidth(w->minimumWidth());
    }
    return need;
}

// "NAME is WxH, needs WxH": what a control smaller than it needs is reported with.
inline QString SizeShortfall(const QString& name, const QWidget* w, const QSize& need) {
    return QStringLiteral("%1 is %2x%3, needs %4x%5")
        .arg(name)
        .arg(w->width())
        .arg(w->height())
        .arg(need.width())
        .arg(need.height());
}
