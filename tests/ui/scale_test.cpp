// The week view on a screen that scales (CMake runs this at QT_SCALE_FACTOR 1.5 and 2 as well as
// without): the screen's pixel ratio is the one asked for, the view draws at it, no part of its
// picture is kept at another ratio, its texts are drawn at the screen's pixels rather than
// enlarged from a picture at one pixel per point, and its controls are whole.
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "page1_fixture.h"
#include "schedule/schedule_file.h"
#include "support/unit_process.h"
#include "ui/week/week_view.h"

using namespace tarvex;

namespace {

ProgramTable Week() {
    ProgramTable table;
    InitProgramTable(table);
    for (unsigned i = 0; i < 8; ++i) {
        EditorEntry e{};
        e.inUse = 1;
        e.hour = static_cast<std::uint8_t>(8 + i / 2);
        e.minute = static_cast<std::uint8_t>(i % 2 * 30);
        for (int d = 1; d <= 5; ++d) {
            e.weekdays[d] = 1;
        }
        e.type = i % 3 == 2 ? TYPE_FM : TYPE_MP3;
        e.tracks[0] = static_cast<std::uint16_t>(i + 1);
        e.zones[i % 16] = 1;
        DeviceEntry record{};
        PackEntry(e, record);
        StoreEntry(table, 0, i, record);
    }
    return table;
}

// How sharp a picture's edges are where `areas` lie: the mean of the squared steps in luminance
// between neighbouring pixels.
double Sharpness(const QImage& image, const std::vector<QRect>& areas) {
    double sum = 0;
    long count = 0;
    for (const QRect& area : areas) {
        const QRect r = area & image.rect().adjusted(0, 0, -1, 0);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const double step = qGray(image.pixel(x + 1, y)) - qGray(image.pixel(x, y));
                sum += step * step;
                ++count;
            }
        }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0;
}

}  // namespace

class ScaleTest : public QObject {
    Q_OBJECT

  private slots:
    void screenHasTheRatioAsked();
    void weekViewDrawsAtTheScreensRatio();
    void weekViewControlsAreWhole();
};

void ScaleTest::screenHasTheRatioAsked() {
    const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
    const double ratio = asked.isEmpty() ? 1.0 : asked.toDouble();
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio);
}

void ScaleTest::weekViewDrawsAtTheScreensRatio() {
    PageFixture w;
    unittest::TempDir dir;
    const std::string path = dir.File("week.tvx");
    QVERIFY(WriteScheduleFile(path, Week()) == FileStatus::Ok);
    w.services.openPaths.push_back(QString::fromStdString(path));
    w.Click(1101);
    QTest::mouseClick(w.page->findChild<QPushButton*>(QStringLiteral("weekButton")),
                      Qt::LeftButton);
    auto* view = w.dlg->findChild<CWeekView*>();
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->SetHours(7, 13);
    auto* graphics = view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"));
    QVERIFY(graphics != nullptr);
    const qreal ratio = view->screen()->devicePixelRatio();
    QCOMPARE(view->devicePixelRatioF(), ratio);

    // Nothing of the picture is kept as a pixmap but at the screen's own pixels.
    QCOMPARE(graphics->cacheMode(), QGraphicsView::CacheNone);
    for (QGraphicsItem* item : view->Scene().items()) {
        QVERIFY(item->cacheMode() == QGraphicsItem::NoCache ||
                item->cacheMode() == QGraphicsItem::DeviceCoordinateCache);
    }

    QWidget* viewport = graphics->viewport();
    const QPixmap grabbed = viewport->grab();
    QCOMPARE(grabbed.devicePixelRatio(), ratio);
    QCOMPARE(grabbed.size(), (QSizeF(viewport->size()) * ratio).toSize());
    const QImage sharp = grabbed.toImage();

    // The same scene at one pixel per point, enlarged to the screen's pixels: what a picture kept
    // at the wrong ratio would show. The view's own texts must be sharper than that.
    QImage flat(viewport->size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        graphics->render(&painter, QRectF(), viewport->rect());
    }
    // Enlarged smoothly, or pixel by pixel into blocks.
    const QImage smooth =
        flat.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage blocky = flat.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<QRect> captions;
    for (QGraphicsItem* item : view->Scene().items()) {
        if (item->data(week_item::KIND).toInt() == week_item::Label ||
            item->data(week_item::KIND).toInt() == week_item::DayHeader) {
            const QRectF r = graphics->mapFromScene(item->sceneBoundingRect()).boundingRect();
            captions.push_back(QRectF(r.topLeft() * ratio, r.size() * ratio)
                                   .toAlignedRect()
                                   .adjusted(3, 3, -3, -3));
        }
    }
    QVERIFY(captions.size() >= 20);
    const double drawn = Sharpness(sharp, captions);
    const double blurred = std::max(Sharpness(smooth, captions), Sharpness(blocky, captions));
    qInfo("ratio %.2f: sharpness %.1f drawn, %.1f smoothly and %.1f blockily enlarged", ratio,
          drawn, Sharpness(smooth, captions), Sharpness(blocky, captions));
    QVERIFY(drawn > 0);
    if (ratio == 1) {
        // Nothing to enlarge: the measure gives the view's own picture again.
        QCOMPARE(drawn, blurred);
    } else {
        QVERIFY2(drawn > blurred * 1.15,
                 qPrintable(QStringLiteral("%1 / %2").arg(drawn).arg(blurred)));
    }
}

// Every control of the view's bar lies inside the view and has the room its text needs.
void ScaleTest::weekViewControlsAreWhole() {
    PageFixture w;
    QTest::mouseClick(w.page->findChild<QPushButton*>(QStringLiteral("weekButton")),
                      Qt::LeftButton);
    auto* view = w.dlg->findChild<CWeekView*>();
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    int checked = 0;
    for (QWidget* control : view->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->parentWidget() != view) {
            continue;
        }
        const QRect r(control->mapTo(view, QPoint(0, 0)), control->size());
        QVERIFY2(view->rect().contains(r), qPrintable(control->objectName()));
        QString text;
        int room = control->width();
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            text = button->text();
            room -= 12;
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
        } else if (auto* selector = qobject_cast<QComboBox*>(control)) {
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName()));
            for (int k = 0; k < selector->count(); ++k) {
                text = selector->itemText(k).size() > text.size() ? selector->itemText(k) : text;
            }
            room -= 24;
        } else {
            continue;
        }
        QVERIFY2(control->fontMetrics().horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1 \"%2\"").arg(control->objectName(), text)));
        QVERIFY(control->height() >= control->fontMetrics().height());
        ++checked;
    }
    QVERIFY(checked >= 8);
}

QTEST_MAIN(ScaleTest)
#include "scale_test.moc"
