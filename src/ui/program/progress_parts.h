// The two parts of the progress display beside "下载", each a plain Qt widget that the page and
// its tests read as such (QLabel, QProgressBar), made cheap to paint for every block of a fast
// download: a step's pictures are the widgets' own pixels, taken from the window as it was
// painted, and shown again while a hold lasts.
#pragma once

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QSize>
#include <QStringList>

// The step line above the bar. Its size hints are a plain label's for the widest of the texts it
// is sized for, whichever it shows, so a new step never needs room of its own. Held, it goes on
// showing what it showed when the hold began while its text follows every step.
class CStepLine : public QLabel {
  public:
    explicit CStepLine(QWidget* parent);

    // The texts the line is sized for; every text it shows is one of them or narrower.
    void SizeFor(QStringList texts);

    // From now on until Release() the line shows the picture of its last paint. Does nothing
    // when there is no such picture (not yet painted whole, or changed since).
    void Hold();
    void Release();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Forget();
    void Measure() const;

    QStringList m_texts;
    mutable QSize m_hint;  // invalid until measured
    mutable QSize m_minimumHint;
    QImage m_picture;  // the line as it was last painted whole
    bool m_held = false;
};

// The bar of blocks. A progress bar paints a new value at once, inside setValue; being
// see-through at its rounded corners, it has everything under it painted first (the group box
// with its frame and title, the page, the tab's pane) for every block of a fast download. This
// one keeps the pixels the window painted under it and puts them back before it paints itself:
// the same drawing over the same background, without the rest. Held, it goes on showing what it
// showed when the hold began while its value and text follow every step.
class CStepBar : public QProgressBar {
  public:
    explicit CStepBar(QWidget* parent);

    // Called before each new value, outside any painting: once the bar has what lies under it,
    // it paints alone.
    void PrepareStep();
    void Hold();
    void Release();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Forget();

    QImage m_under;    // what the window painted under the bar; none until seen, or after a change
    QImage m_picture;  // the bar as it was last painted whole
    bool m_held = false;
};
