// A download's steps change only the progress display beside "下载": what they repaint is that
// display and what lies behind its see-through bar, never the rest of the window (the list, the
// selectors, the buttons), which used to be painted again for every block.
#include <QLabel>
#include <QPaintEvent>
#include <QProgressBar>

#include <map>

#include "link/transfer.h"
#include "page1_fixture.h"
#include "ui/program/record_line.h"

using namespace tarvex;

namespace {

// Every widget that receives a paint event while it is on, with what it painted in the
// window's coordinates.
class PaintRecorder : public QObject {
  public:
    bool on = false;
    std::map<QWidget*, QRegion> painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (on && event->type() == QEvent::Paint) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                const QRegion region = static_cast<QPaintEvent*>(event)->region();
                painted[widget] += region.translated(widget->mapTo(widget->window(), QPoint()));
            }
        }
        return false;
    }
};

QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

}  // namespace

class ProgressRepaintTest : public QObject {
    Q_OBJECT

  private slots:
    void blockStepsRepaintOnlyTheProgressDisplay() {
        PageFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        auto* text = f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
        auto* bar = f.page->findChild<QProgressBar*>(QStringLiteral("downloadProgress"));
        QVERIFY(text != nullptr && bar != nullptr);

        // The record line says what the record holds once it has first been painted, and the
        // page is laid out again for its text: that, like the window's first paints, is no part
        // of a download's steps.
        auto* record = f.page->findChild<CRecordLine*>(QStringLiteral("recordLine"));
        QVERIFY(record != nullptr);
        QTRY_VERIFY(!record->FullText().isEmpty());
        PaintRecorder recorder;
        qApp->installEventFilter(&recorder);
        QTest::qWait(50);
        recorder.on = true;
        for (unsigned block = 1; block <= 3; ++block) {
            TransferProgress step;
            step.event = TransferEvent::BlockSent;
            step.mode = Download;
            step.program = 1;
            step.block = block;
            emit f.dlg->TransferProgressed(step);
            QTest::qWait(20);
        }
        recorder.on = false;
        qApp->removeEventFilter(&recorder);

        QVERIFY2(recorder.painted.count(text) == 1, "the step's text was never painted");
        // What lies behind the bar shows through its rounded frame and is painted with it;
        // nothing outside the display may be touched.
        const QRegion display = QRegion(InWindow(text)) + InWindow(bar);
        QStringList stray;
        for (const auto& [widget, region] : recorder.painted) {
            if (!(region - display).isEmpty()) {
                stray << QStringLiteral("%1 \"%2\"")
                             .arg(QString::fromLatin1(widget->metaObject()->className()),
                                  widget->objectName());
            }
        }
        QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("repainted as well: ") +
                                             stray.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(ProgressRepaintTest)
#include "progress_repaint_test.moc"
