// The progress display's two parts paint a fast download's steps cheaply, and still show what a
// plain label and progress bar show there, pixel for pixel: compared with the window's own
// pixels (its backing store, as the screen gets them), against a plain QLabel or QProgressBar put
// in the same place with the same state; at the normal scale and at twice it. Held, a part keeps
// showing its last picture while its text and value follow every step, through a repaint of the
// whole window as well.
#include <QApplication>
#include <QBackingStore>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>
#include <QtTest>

#include <memory>

#include "support/transfer_steps.h"
#include "ui/common/palette_colours.h"
#include "ui/program/progress_parts.h"
#include "ui/program/transfer_progress.h"

using namespace tarvex;

namespace {

// What the window shows where the two widgets are, taken together: its backing store's pixels,
// which are what it gives the screen, in device pixels at any scale.
QImage Shown(const QWidget* first, const QWidget* second) {
    QWidget* window = first->window();
    QBackingStore* store = window->backingStore();
    const auto* pixels = store == nullptr ? nullptr : dynamic_cast<QImage*>(store->paintDevice());
    if (pixels == nullptr) {
        qFatal("the window's pixels are not an image here");
    }
    const qreal ratio = pixels->devicePixelRatio();
    const QRect area = QRect(first->mapTo(window, QPoint()), first->size()) |
                       QRect(second->mapTo(window, QPoint()), second->size());
    return pixels->copy(QRect(area.topLeft() * ratio, area.size() * ratio))
        .convertToFormat(QImage::Format_RGB32);
}

// What the window shows where `widget` is.
QImage Shown(const QWidget* widget) {
    return Shown(widget, widget);
}

void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A window as the page has it: the parts in a titled group box, the line painting its own
// background. The bar keeps its room when hidden, so that a plain bar can take its place.
struct PartsWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QGroupBox* box = nullptr;
    CStepLine* line = nullptr;
    CStepBar* bar = nullptr;

    explicit PartsWindow(const QPalette* palette = nullptr) {
        if (palette != nullptr) {
            window->setPalette(*palette);
        }
        auto* outer = new QVBoxLayout(window.get());
        box = new QGroupBox(QStringLiteral("联机操作"), window.get());
        outer->addWidget(box);
        auto* inner = new QVBoxLayout(box);
        line = new CStepLine(box);
        line->setAutoFillBackground(true);
        line->SizeFor({QStringLiteral("第4套程序 第10/10块")});
        bar = new CStepBar(box);
        bar->setRange(0, 40);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFormat(QStringLiteral("%v/%m"));
        bar->setMinimumWidth(160);
        for (QWidget* part : {static_cast<QWidget*>(line), static_cast<QWidget*>(bar)}) {
            QSizePolicy keep = part->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            part->setSizePolicy(keep);
        }
        inner->addWidget(line);
        inner->addWidget(bar);
        window->show();
    }

    bool Exposed() const { return QTest::qWaitForWindowExposed(window.get()); }

    // A step as the display makes it: the bar told first, then its value.
    void Step(int value) const {
        bar->PrepareStep();
        bar->setValue(value);
        Settle();
    }

    // A plain progress bar with the bar's state, shown where the bar is.
    QImage PlainBar() const {
        QProgressBar plain(box);
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setValue(bar->value());
        plain.setFormat(bar->format());
        plain.setAlignment(bar->alignment());
        return InPlaceOf(bar, plain);
    }

    // A plain label with the line's text, shown where the line is.
    QImage PlainLine() const {
        QLabel plain(line->text(), box);
        plain.setAutoFillBackground(true);
        return InPlaceOf(line, plain);
    }

  private:
    // What `plain` shows in place of `part`, which is shown again afterwards.
    static QImage InPlaceOf(QWidget* part, QWidget& plain) {
        plain.setGeometry(part->geometry());
        part->hide();
        plain.show();
        Settle();
        QImage pixels = Shown(&plain);
        plain.hide();
        part->show();
        Settle();
        return pixels;
    }
};

}  // namespace

class ProgressPartsTest : public QObject {
    Q_OBJECT

  private slots:
    void barPaintsWhatAProgressBarPaints_data();
    void barPaintsWhatAProgressBarPaints();
    void heldBarKeepsItsPictureUntilReleased();
    void aChangeOfLookShowsAtOnceThroughAHold_data();
    void aChangeOfLookShowsAtOnceThroughAHold();
    void lineHintsAreTheWidestTextsWhateverItShows();
    void heldLineKeepsItsPictureUntilReleased();
    void displayCatchesUpAtTheEndOfAPaintPeriod();
};

void ProgressPartsTest::barPaintsWhatAProgressBarPaints_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("dark");
    const QString count = QStringLiteral("%v/%m");
    QTest::newRow("none sent") << 0 << count << true << false;
    QTest::newRow("the first block") << 1 << count << true << false;
    QTest::newRow("half way, resent") << 17 << QStringLiteral("%v/%m 重发 3 次") << true << false;
    QTest::newRow("all 40") << 40 << count << true << false;
    QTest::newRow("a sentence, no count")
        << 0 << QStringLiteral("设备中的程序不完整") << true << false;
    QTest::newRow("disabled window") << 23 << count << false << false;
    QTest::newRow("dark palette") << 23 << count << true << true;
}

void ProgressPartsTest::barPaintsWhatAProgressBarPaints() {
    QFETCH(int, value);
    QFETCH(QString, format);
    QFETCH(bool, enabled);
    QFETCH(bool, dark);
    const QPalette darkPalette = DarkFusionPalette();
    PartsWindow w(dark ? &darkPalette : nullptr);
    QVERIFY(w.Exposed());
    w.window->setEnabled(enabled);
    Settle();
    w.Step(value == 0 ? 1 : 0);
    w.bar->setFormat(format);
    w.Step(value);
    // Painted alone, over what it took from the window: the cheap way, the one compared.
    QVERIFY(w.bar->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage shown = Shown(w.bar);
    QCOMPARE(shown, w.PlainBar());
}

void ProgressPartsTest::heldBarKeepsItsPictureUntilReleased() {
    PartsWindow w;
    QVERIFY(w.Exposed());
    w.Step(5);
    w.Step(6);
    const QImage six = Shown(w.bar);
    w.bar->Hold();
    for (int value = 7; value <= 9; ++value) {
        w.Step(value);
    }
    QCOMPARE(w.bar->value(), 9);
    QCOMPARE(w.bar->text(), QStringLiteral("9/40"));
    QCOMPARE(Shown(w.bar), six);
    // The whole window painted again: the bar is still there, as it was.
    w.window->repaint();
    QCOMPARE(Shown(w.bar), six);

    w.bar->Release();
    Settle();
    QCOMPARE(Shown(w.bar), w.PlainBar());
    QVERIFY(Shown(w.bar) != six);
}

void ProgressPartsTest::aChangeOfLookShowsAtOnceThroughAHold_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("a wider bar") << 0;
    QTest::newRow("a dark palette") << 1;
    QTest::newRow("the window disabled") << 2;
}

void ProgressPartsTest::aChangeOfLookShowsAtOnceThroughAHold() {
    QFETCH(int, change);
    PartsWindow w;
    QVERIFY(w.Exposed());
    w.Step(5);
    w.Step(6);
    w.bar->Hold();
    w.Step(12);
    switch (change) {
        case 0:
            w.bar->setMinimumWidth(w.bar->width() + 40);
            break;
        case 1:
            w.window->setPalette(DarkFusionPalette());
            break;
        default:
            w.window->setEnabled(false);
            break;
    }
    Settle();
    QCOMPARE(Shown(w.bar), w.PlainBar());
}

void ProgressPartsTest::lineHintsAreTheWidestTextsWhateverItShows() {
    PartsWindow w;
    QVERIFY(w.Exposed());
    const QString widest = QStringLiteral("第4套程序 第10/10块");
    QLabel plain(widest);
    plain.setFont(w.line->font());
    for (const QString& text : {QString(), QStringLiteral("就绪"), widest}) {
        w.line->setText(text);
        QCOMPARE(w.line->sizeHint(), plain.sizeHint());
        QCOMPARE(w.line->minimumSizeHint(), plain.minimumSizeHint());
    }
    // A text the line is newly sized for, and a new font, count at once.
    const QString wider = QStringLiteral("就绪 · 12 处提示，还有更多的话");
    w.line->SizeFor({widest, wider});
    plain.setText(wider);
    QCOMPARE(w.line->sizeHint(), plain.sizeHint());
    QFont larger = w.line->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    w.line->setFont(larger);
    plain.setFont(larger);
    QCOMPARE(w.line->sizeHint(), plain.sizeHint());
}

void ProgressPartsTest::heldLineKeepsItsPictureUntilReleased() {
    PartsWindow w;
    QVERIFY(w.Exposed());
    w.line->setText(QStringLiteral("联机…"));
    Settle();
    const QImage first = Shown(w.line);
    QCOMPARE(first, w.PlainLine());
    w.line->Hold();
    w.line->setText(QStringLiteral("第1套程序 第3/10块"));
    Settle();
    QCOMPARE(w.line->text(), QStringLiteral("第1套程序 第3/10块"));
    QCOMPARE(Shown(w.line), first);
    w.window->repaint();
    QCOMPARE(Shown(w.line), first);

    w.line->Release();
    Settle();
    QCOMPARE(Shown(w.line), w.PlainLine());
    QVERIFY(Shown(w.line) != first);
}

void ProgressPartsTest::displayCatchesUpAtTheEndOfAPaintPeriod() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QGroupBox(QStringLiteral("联机操作"), &window);
    layout->addWidget(box);
    CTransferProgress display(box);
    box->setLayout(display.MakeLayout());
    // Long enough for the steps below to fall in one period on a slow machine.
    display.SetPaintPeriod(1500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* line = box->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    auto* bar = box->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
    QVERIFY(line != nullptr && bar != nullptr);
    // The window shown anew paints everything the plain way: what the display must look like.
    auto fresh = [&] {
        window.hide();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            return QImage();
        }
        Settle();
        return Shown(line, bar);
    };

    using E = TransferEvent;
    display.Follow(Step(E::Started, Download));
    Settle();
    const QImage first = Shown(line, bar);
    QCOMPARE(first, fresh());

    // The steps of the same period are held; the widgets say each step at once.
    for (unsigned block = 1; block <= 3; ++block) {
        display.Follow(Step(E::BlockSent, Download, 1, block));
    }
    Settle();
    QCOMPARE(line->text(), QStringLiteral("第1套程序 第3/10块"));
    QCOMPARE(bar->value(), 3);
    QCOMPARE(Shown(line, bar), first);

    // At the period's end the display shows the last step.
    QTRY_VERIFY_WITH_TIMEOUT(Shown(line, bar) != first, 10000);
    const QImage third = Shown(line, bar);
    QCOMPARE(third, fresh());

    // The end of a transfer shows at once, held steps or not.
    display.Follow(Step(E::BlockSent, Download, 1, 4));
    display.Follow(Step(E::Completed, Download));
    Settle();
    QCOMPARE(line->text(), CTransferProgress::IdleText());
    const QImage idle = Shown(line, bar);
    QVERIFY(idle != third);
    QCOMPARE(idle, fresh());
}

QTEST_MAIN(ProgressPartsTest)
#include "progress_parts_test.moc"
