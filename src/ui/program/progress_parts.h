// The two parts of the progress display beside "下载", each a plain Qt widget that the page and
// its tests read as such (QLabel, QProgressBar), made cheap to paint for every block of a fast
// download: each keeps the pixels of its last whole paint, taken from the window's own, and shows
// them again while a hold lasts.
#pragma once

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QSize>
#include <QStringList>

namespace kept_pixels {

// The pixels of `widget` in its window's backing store as they are at this moment of painting,
// or none where the store is not an image or the widget's edges do not fall on whole pixels
// there (a fractional scale): they could then not be put back exactly.
QImage StorePixels(const QWidget* widget);

// Puts `pixels` taken by StorePixels() back where they were, as they were.
void PutBack(QWidget* widget, const QImage& pixels);

// Whether `event` paints all of `widget`.
bool PaintsWhole(const QPaintEvent* event, const QWidget* widget);

}  // namespace kept_pixels

// A widget that keeps the pixels of its last whole paint. Held, it shows them again instead of
// painting, while its own state goes on changing; released, it paints what it is now. Whatever
// makes it or its surroundings look different (size, place, font, palette, style, state) drops
// the pixels, so that a hold never shows a stale look.
template <typename Base>
class CKeepsPicture : public Base {
  public:
    using Base::Base;

    // From now on until Release() the widget shows its kept pixels, if it has them.
    void Hold() { m_held = !m_picture.isNull(); }

    void Release() {
        if (m_held) {
            m_held = false;
            this->update();
        }
    }

  protected:
    // Shows the kept pixels if held; returns whether it did.
    bool PaintHeld() {
        if (m_held) {
            kept_pixels::PutBack(this, m_picture);
        }
        return m_held;
    }

    // Keeps the pixels the widget has just painted, if it painted all of itself.
    void KeepPicture(const QPaintEvent* event) {
        m_picture =
            kept_pixels::PaintsWhole(event, this) ? kept_pixels::StorePixels(this) : QImage();
    }

    virtual void Forget() {
        m_held = false;
        m_picture = QImage();
    }

    void resizeEvent(QResizeEvent* event) override {
        Forget();
        Base::resizeEvent(event);
    }
    void moveEvent(QMoveEvent* event) override {
        Forget();
        Base::moveEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        Forget();
        Base::hideEvent(event);
    }
    void changeEvent(QEvent* event) override {
        switch (event->type()) {
            case QEvent::ActivationChange:
            case QEvent::ContentsRectChange:
            case QEvent::EnabledChange:
            case QEvent::FontChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::PaletteChange:
            case QEvent::ParentChange:
            case QEvent::StyleChange:
                Forget();
                break;
            default:
                break;
        }
        Base::changeEvent(event);
    }

  private:
    QImage m_picture;  // the widget as it was last painted whole
    bool m_held = false;
};

// The step line above the bar. Its size hints are a plain label's for the widest of the texts it
// is sized for, whichever it shows, so a new step never needs room of its own.
class CStepLine : public CKeepsPicture<QLabel> {
  public:
    explicit CStepLine(QWidget* parent);

    // The texts the line is sized for; every text it shows is one of them or narrower.
    void SizeFor(QStringList texts);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Measure() const;

    QStringList m_texts;
    mutable QSize m_hint;  // invalid until measured
    mutable QSize m_minimumHint;
};

// The bar of blocks. A progress bar paints a new value at once, inside setValue; being
// see-through at its rounded corners, it has everything under it painted first (the group box
// with its frame and title, the page, the tab's pane) for every block of a fast download. This
// one keeps the pixels the window painted under it and puts them back before it paints itself:
// the same drawing over the same background, without the rest.
class CStepBar : public CKeepsPicture<QProgressBar> {
  public:
    explicit CStepBar(QWidget* parent);

    // Called before each new value, outside any painting: once the bar has what lies under it,
    // it paints alone.
    void PrepareStep();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void Forget() override;

  private:
    QImage m_under;  // what the window painted under the bar; none until seen, or after a change
};
