#include "ui/program/progress_parts.h"

#include <cmath>
#include <utility>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The pixels of `widget` in its window's backing store as they are at this moment of painting,
// or none where the store is not an image or the widget's edges do not fall on whole pixels
// there (a fractional scale): its picture could then not be put back exactly.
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
    pixels.setDevicePixelRatio(ratio);
    return pixels;
}

// Puts `pixels` taken by StorePixels() back where they were, as they were.
void PutBack(QWidget* widget, const QImage& pixels) {
    QPainter painter(widget);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, pixels);
}

// Whether `event` paints all of `widget`.
bool PaintsWhole(const QPaintEvent* event, const QWidget* widget) {
    return event->region().contains(widget->rect());
}

}  // namespace

// --- the step line ------------------------------------------------------------------------------

CStepLine::CStepLine(QWidget* parent) : QLabel(parent) {}

void CStepLine::SizeFor(QStringList texts) {
    m_texts = std::move(texts);
    m_hint = QSize();
    updateGeometry();
}

void CStepLine::Hold() {
    m_held = !m_picture.isNull();
}

void CStepLine::Release() {
    if (m_held) {
        m_held = false;
        update();
    }
}

QSize CStepLine::sizeHint() const {
    Measure();
    return m_hint;
}

QSize CStepLine::minimumSizeHint() const {
    Measure();
    return m_minimumHint;
}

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
    if (m_held) {
        PutBack(this, m_picture);
        return;
    }
    QLabel::paintEvent(event);
    // Painting its own background, the line is all in its pixels.
    m_picture = autoFillBackground() && PaintsWhole(event, this) ? StorePixels(this) : QImage();
}

void CStepLine::Forget() {
    m_held = false;
    m_picture = QImage();
}

void CStepLine::resizeEvent(QResizeEvent* event) {
    Forget();
    QLabel::resizeEvent(event);
}

void CStepLine::moveEvent(QMoveEvent* event) {
    Forget();
    QLabel::moveEvent(event);
}

void CStepLine::hideEvent(QHideEvent* event) {
    Forget();
    QLabel::hideEvent(event);
}

void CStepLine::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
            m_hint = QSize();
            Forget();
            break;
        case QEvent::ActivationChange:
        case QEvent::EnabledChange:
        case QEvent::PaletteChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::ParentChange:
            Forget();
            break;
        default:
            break;
    }
    QLabel::changeEvent(event);
}

// --- the bar ------------------------------------------------------------------------------------

CStepBar::CStepBar(QWidget* parent) : QProgressBar(parent) {}

void CStepBar::PrepareStep() {
    if (!m_under.isNull() && !testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

void CStepBar::Hold() {
    m_held = !m_picture.isNull();
}

void CStepBar::Release() {
    if (m_held) {
        m_held = false;
        update();
    }
}

void CStepBar::paintEvent(QPaintEvent* event) {
    if (m_held) {
        PutBack(this, m_picture);
        return;
    }
    const bool whole = PaintsWhole(event, this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // What the window would have painted under the bar first.
        PutBack(this, m_under);
    } else if (m_under.isNull() && whole) {
        // The window has just painted what lies under the bar, where the bar is.
        m_under = StorePixels(this);
    }
    QProgressBar::paintEvent(event);
    m_picture = whole ? StorePixels(this) : QImage();
}

void CStepBar::Forget() {
    m_held = false;
    m_under = QImage();
    m_picture = QImage();
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
}

void CStepBar::resizeEvent(QResizeEvent* event) {
    Forget();
    QProgressBar::resizeEvent(event);
}

void CStepBar::moveEvent(QMoveEvent* event) {
    Forget();
    QProgressBar::moveEvent(event);
}

void CStepBar::hideEvent(QHideEvent* event) {
    Forget();
    QProgressBar::hideEvent(event);
}

void CStepBar::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::ActivationChange:
        case QEvent::EnabledChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::ParentChange:
            Forget();
            break;
        default:
            break;
    }
    QProgressBar::changeEvent(event);
}
