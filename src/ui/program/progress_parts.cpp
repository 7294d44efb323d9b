/*
 * Shows copied pixels of the step line and the bar in place of drawing them again. A paint event
 * first goes to PaintHeld(), which ends it while a hold lasts; otherwise the Qt base paints, and
 * only then can KeepPicture() copy the result, since the window's backing store has the new look
 * no earlier. The bar also copies the store before its own drawing, to have what lies under it,
 * and after PrepareStep() it paints over that copy without the window's help.
 */
#include "ui/program/progress_parts.h"

#include <cmath>
#include <utility>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

namespace kept_pixels {

// Widget coordinates are scaled to the store's pixels and must come out whole: at ratio 1.5 an
// offset of 10 gives 15 and passes, while 11 gives 16.5 and yields a null image.
QImage StorePixels(const QWidget* widget) {
    QBackingStore* store = widget->window()->backingStore();
    auto* image = store == nullptr ? nullptr : dynamic_cast<QImage*>(store->paintDevice());
    if (image == nullptr) {
        return {};
    }
    const qreal ratio = image->devicePixelRatio();
    const QPointF at = QPointF(widget->mapTo(widget->window(), QPoint())) * ratio;
    const QSizeF size = QSizeF(widget->size()) * ratio;
    if (at.x() != std::floor(at.x()) || at.y() != std::floor(at.y()) ||
        size.width() != std::floor(size.width()) || size.height() != std::floor(size.height())) {
        return {};
    }
    const QRect area(at.toPoint(), size.toSize());
    if (!image->rect().contains(area)) {
        return {};
    }
    QImage pixels = image->copy(area);
    // With the ratio set, drawImage() in PutBack() covers the widget's own size: 150 pixels at 1.5
    // fill 100 units.
    pixels.setDevicePixelRatio(ratio);
    return pixels;
}

void PutBack(QWidget* widget, const QImage& pixels) {
    QPainter painter(widget);
    // Source mode replaces what is there, alpha included; blending would mix half-transparent
    // pixels with the old ones.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, pixels);
}

bool PaintsWhole(const QPaintEvent* event, const QWidget* widget) {
    return event->region().contains(widget->rect());
}

}  // namespace kept_pixels

using namespace kept_pixels;

// --- the step line ------------------------------------------------------------------------------

CStepLine::CStepLine(QWidget* parent) : CKeepsPicture<QLabel>(parent) {}

void CStepLine::SizeFor(QStringList texts) {
    m_texts = std::move(texts);
    m_hint = QSize();
    updateGeometry();
}

QSize CStepLine::sizeHint() const {
    Measure();
    return m_hint;
}

QSize CStepLine::minimumSizeHint() const {
    Measure();
    return m_minimumHint;
}

// Width and height grow separately: hints of 80x20 and 60x24 give 80x24. With no texts the result
// stays 0x0, which still counts as valid, so it is not measured again until m_hint is reset.
void CStepLine::Measure() const {
    if (m_hint.isValid()) {
        return;
    }
    // A label of the same make shows each text in turn; this one keeps what it shows.
    QLabel probe;
    probe.setFont(font());
    probe.setContentsMargins(contentsMargins());
    probe.setMinimumSize(minimumSize());
    m_hint = QSize(0, 0);
    m_minimumHint = QSize(0, 0);
    for (const QString& text : m_texts) {
        probe.setText(text);
        m_hint = m_hint.expandedTo(probe.sizeHint());
        m_minimumHint = m_minimumHint.expandedTo(probe.minimumSizeHint());
    }
}

void CStepLine::paintEvent(QPaintEvent* event) {
    if (PaintHeld()) {
        return;
    }
    QLabel::paintEvent(event);
    // Painting its own background, the line is all in its pixels; else what shows through it
    // could change under them.
    if (autoFillBackground()) {
        KeepPicture(event);
    } else {
        Forget();
    }
}

void CStepLine::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
            m_hint = QSize();
            break;
        default:
            break;
    }
    CKeepsPicture<QLabel>::changeEvent(event);
}

// --- the bar ------------------------------------------------------------------------------------

CStepBar::CStepBar(QWidget* parent) : CKeepsPicture<QProgressBar>(parent) {}

void CStepBar::PrepareStep() {
    // The attribute stops Qt from painting the parents under the bar, so it waits until m_under
    // can stand in for them.
    if (!m_under.isNull() && !testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

void CStepBar::paintEvent(QPaintEvent* event) {
    if (PaintHeld()) {
        return;
    }
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // What the window would have painted under the bar first.
        PutBack(this, m_under);
    } else if (m_under.isNull() && PaintsWhole(event, this)) {
        // The window has just painted what lies under the bar, where the bar is.
        m_under = StorePixels(this);
    }
    QProgressBar::paintEvent(event);
    KeepPicture(event);
}

void CStepBar::Forget() {
    CKeepsPicture<QProgressBar>::Forget();
    m_under = QImage();
    // The attribute goes together with m_under: left on, the next paint would have no background
    // from either the window or the copy.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
}
