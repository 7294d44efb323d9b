// The colours the program paints, under the desktop's light palette and under a dark one: the
// week view's picture follows the palette, and every text in it, in the program page's list and
// in the compare dialog stands out from its ground by at least 4.5 : 1, measured on the rendered
// pixels (the ground being the commonest colour where the text stands, the ink the colour there
// that stands out most from it).
#include <QApplication>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QStyleFactory>
#include <QTreeWidget>

#include <map>

#include "page1_fixture.h"
#include "schedule/schedule_diff.h"
#include "schedule/schedule_file.h"
#include "support/unit_process.h"
#include "ui/common/palette_colours.h"
#include "ui/dialogs/compare_dialog.h"
#include "ui/program/schedule_list.h"
#include "ui/week/week_scene.h"
#include "ui/week/week_view.h"

using namespace tarvex;

namespace {

// Sets the application's palette for one test and puts the style's own back afterwards.
class PaletteScope {
  public:
    explicit PaletteScope(const QPalette& palette) { QApplication::setPalette(palette); }
    // Runs also when a failed check returns early from the test, so a dark palette does not reach
    // the next one. It sets the style's standard palette, not the palette that was in force before
    // the scope.
    ~PaletteScope() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    // A copy would put the standard palette back when it ended, while the original scope was still
    // in use.
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;
};

// What Measure finds in one area. An empty area gives the default value, whose zero inked pixels
// fail the first check of VERIFY_LEGIBLE.
struct Measured {
    QColor ground;
    QColor ink;
    int inked = 0;  // pixels that differ visibly from the ground
    double Ratio() const { return ContrastRatio(ground, ink); }
};

// `area` in the widget's coordinates of `image`, as grabbed at its pixel ratio.
Measured Measure(const QImage& image, const QRectF& area) {
    // Widget coordinates times the pixel ratio give image pixels: at a ratio of 2, a 10 by 10 area
    // at (5, 5) covers pixels 10 to 29 each way. toAlignedRect rounds outwards, and the
    // intersection keeps the reads below inside the image.
    const qreal dpr = image.devicePixelRatio();
    const QRect pixels =
        QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect() & image.rect();
    std::map<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            // The alpha byte is forced to opaque so that one colour is not counted under two keys.
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    Measured m;
    // Nothing is counted when the area lies outside the image or has no size.
    if (counts.empty()) {
        return m;
    }
    // The commonest colour wins. On a tie the strict comparison keeps the lower colour value,
    // since the map runs in key order, so the result is the same on each run.
    int most = 0;
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            most = n;
            m.ground = QColor::fromRgb(rgb);
        }
    }
    // The ink starts as the ground itself, the lowest contrast there is. This needs a second pass
    // because the ground is known only once the first has ended.
    m.ink = m.ground;
    for (const auto& [rgb, n] : counts) {
        const QColor colour = QColor::fromRgb(rgb);
        // Ratio() is computed afresh from the current ink, so this keeps a running maximum.
        if (ContrastRatio(m.ground, colour) > m.Ratio()) {
            m.ink = colour;
        }
        // Shades below 1.5 : 1, such as the faintest edges of smoothed letters, do not count as
        // ink. The others add their pixel counts together, so thin text drawn in many shades still
        // adds up.
        if (ContrastRatio(m.ground, colour) >= 1.5) {
            m.inked += n;
        }
    }
    return m;
}

// The message of a failed check: both colours by name, the ratio to two decimals and the ink
// count, enough to judge the failure without the picture.
QString Describe(const QString& what, const Measured& m) {
    return QStringLiteral("%1: %2 on %3, %4 : 1, %5 pixels of ink")
        .arg(what, m.ink.name(), m.ground.name())
        .arg(m.Ratio(), 0, 'f', 2)
        .arg(m.inked);
}

// A macro because QVERIFY2 returns from the function it stands in, which must be the test itself.
// The argument is evaluated once, into measured_. Ink is checked before contrast, so an area where
// no text was drawn is reported as having too few inked pixels.
#define VERIFY_LEGIBLE(what, m)                                                              \
    do {                                                                                     \
        const Measured measured_ = (m);                                                      \
        QVERIFY2(measured_.inked >= 3, qPrintable(Describe(what, measured_)));               \
        QVERIFY2(measured_.Ratio() >= TEXT_CONTRAST, qPrintable(Describe(what, measured_))); \
    } while (false)

// Builds an entry in the editor's form. Days index the weekdays from 0 for Sunday to 6 for
// Saturday, and bit k of `zones` switches zone k: 0x3000 sets zones 12 and 13.
EditorEntry Entry(int hour, int minute, std::initializer_list<int> days, int type, unsigned zones) {
    EditorEntry e{};
    e.inUse = 1;
    e.hour = static_cast<std::uint8_t>(hour);
    e.minute = static_cast<std::uint8_t>(minute);
    for (int d : days) {
        e.weekdays[d] = 1;
    }
    e.type = static_cast<std::uint8_t>(type);
    // An off entry carries no track; the other types get 3 as their first.
    e.tracks[0] = static_cast<std::uint16_t>(type == TYPE_OFF ? 0 : 3);
    for (unsigned k = 0; k < 16; ++k) {
        e.zones[k] = (zones >> k & 1u) != 0 ? 1 : 0;
    }
    e.power[0] = 1;
    return e;
}

// Every type of entry, one of them clashing with another so that a check marks both, in the
// morning hours the tests show.
ProgramTable Week() {
    ProgramTable table;
    InitProgramTable(table);
    const std::vector<EditorEntry> entries = {
        Entry(8, 0, {1, 2, 3, 4, 5}, TYPE_MP3, 0x00FF),
        Entry(8, 45, {1, 2, 3, 4, 5}, TYPE_MP3, 0x0F0F),
        Entry(8, 45, {3}, TYPE_MP3, 0x0001),  // the same time as the one before on Wednesday
        Entry(9, 30, {0, 6}, TYPE_FM, 0x3000),
        Entry(10, 15, {1, 3, 5}, TYPE_OFF, 0),
        Entry(11, 0, {2, 4}, 9, 0x8000),
    };
    // The entries take positions 0 to 5 of the first program, in the order listed. The list test
    // reads those six rows, and the compare test overwrites position 1.
    for (unsigned i = 0; i < entries.size(); ++i) {
        DeviceEntry record{};
        PackEntry(entries[i], record);
        StoreEntry(table, 0, i, record);
    }
    return table;
}

// The program window with Week() loaded the way an operator loads it: the schedule is written to a
// temporary file, the path is queued as the chooser's answer, and the open button is clicked. The
// path has to be queued before the click that uses it.
struct Window : PageFixture {
    unittest::TempDir dir;

    Window() {
        const std::string path = dir.File("week.tvx");
        if (WriteScheduleFile(path, Week()) != FileStatus::Ok) {
            // Ends the process. A QVERIFY would merely leave the constructor, and the test would
            // go on with no schedule loaded.
            qFatal("cannot write the schedule");
        }
        services.openPaths.push_back(QString::fromStdString(path));
        Click(1101);
    }

    // Opens the week view through its button and waits until it is on screen, since the tests go
    // on to grab its pixels.
    CWeekView* OpenView(WeekLayout layout) {
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("weekButton")),
                          Qt::LeftButton);
        auto* view = dlg->findChild<CWeekView*>();
        if (view == nullptr || !QTest::qWaitForWindowExposed(view)) {
            qFatal("no week view");
        }
        view->SetLayout(layout);
        // The entries lie between 8:00 and 11:00, so these hours show them with room on both
        // sides.
        view->SetHours(7, 12);
        return view;
    }
};

}  // namespace

class DarkPaletteTest : public QObject {
    Q_OBJECT

  private slots:
    // One fixed style, so that the measured pixels do not hang on the desktop's native one.
    // PaletteScope also takes its standard palette from the style set here.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void readableOnMeetsTheContrastAsked_data();
    void readableOnMeetsTheContrastAsked();
    void weekFollowsThePaletteLegibly_data();
    void weekFollowsThePaletteLegibly();
    void weekFollowsAPaletteSetWhileOpen();
    void listTextsStandOut_data();
    void listTextsStandOut();
    void compareDialogTextsStandOut_data();
    void compareDialogTextsStandOut();
    void sheetStaysOnPaper();
};

// The first wanted colour already has the contrast and must come back unchanged. The others start
// below what is asked, so they test how far the colour is moved.
void DarkPaletteTest::readableOnMeetsTheContrastAsked_data() {
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<double>("contrast");
    QTest::newRow("black on white stays") << QColor(Qt::white) << QColor(Qt::black) << 4.5;
    QTest::newRow("grey on white darkens") << QColor(Qt::white) << QColor(0xaa, 0xaa, 0xaa) << 4.5;
    QTest::newRow("red on dark lightens") << QColor(42, 42, 42) << QColor(0xd0, 0x21, 0x21) << 4.5;
    QTest::newRow("blue on dark, a mark") << QColor(42, 42, 42) << QColor(0x20, 0x30, 0x90) << 3.0;
    // By the WCAG formula white reaches just 4.48 : 1 on this grey and black 4.69 : 1, so the
    // wanted colour, though lighter than the ground, has to move to the dark side.
    QTest::newRow("mid grey ground") << QColor(0x77, 0x77, 0x77) << QColor(0x80, 0x80, 0x80) << 4.5;
    QTest::newRow("white on yellow") << QColor(0xff, 0xe0, 0x40) << QColor(Qt::white) << 4.5;
}

void DarkPaletteTest::readableOnMeetsTheContrastAsked() {
    QFETCH(QColor, ground);
    QFETCH(QColor, wanted);
    QFETCH(double, contrast);
    const QColor got = ReadableOn(ground, wanted, contrast);
    QVERIFY2(ContrastRatio(ground, got) >= contrast, qPrintable(got.name()));
    if (ContrastRatio(ground, wanted) >= contrast) {
        // QColor's comparison also looks at how the colour is specified, so the wanted one is
        // brought to RGB first.
        QCOMPARE(got, wanted.toRgb());
    } else {
        // Moved no further than needed: a little less would not be enough.
        QVERIFY(ContrastRatio(ground, got) < contrast + 0.3);
    }
}

void DarkPaletteTest::weekFollowsThePaletteLegibly_data() {
    QTest::addColumn<bool>("dark");
    // The layout travels as an int, a type test columns know already, and is cast back in the
    // test.
    QTest::addColumn<int>("layout");
    QTest::newRow("light, by time") << false << static_cast<int>(WeekLayout::Times);
    QTest::newRow("light, by zone") << false << static_cast<int>(WeekLayout::Zones);
    QTest::newRow("dark, by time") << true << static_cast<int>(WeekLayout::Times);
    QTest::newRow("dark, by zone") << true << static_cast<int>(WeekLayout::Zones);
}

void DarkPaletteTest::weekFollowsThePaletteLegibly() {
    QFETCH(bool, dark);
    QFETCH(int, layout);
    const QPalette palette = dark ? DarkFusionPalette() : QApplication::style()->standardPalette();
    // Declared before the window, so the window is built in this palette and destroyed before the
    // standard one returns.
    const PaletteScope scope(palette);
    Window w;
    CWeekView* view = w.OpenView(static_cast<WeekLayout>(layout));
    auto* graphics = view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"));
    QVERIFY(graphics != nullptr);
    const QImage image = graphics->viewport()->grab().toImage();

    // The picture's ground is the palette's base, not a white of its own.
    const Measured whole = Measure(image, graphics->viewport()->rect());
    // Compared by name, which leaves out alpha and the colour's internal form.
    QCOMPARE(whole.ground.name(), palette.color(QPalette::Base).name());

    const QRectF shown = graphics->viewport()->rect();
    int texts = 0;
    int boxes = 0;
    int flagged = 0;
    int marks = 0;
    for (QGraphicsItem* item : view->Scene().items()) {
        // Items are measured where they appear in the viewport, so their scene rectangles are
        // mapped to its coordinates first.
        const QRectF r = graphics->mapFromScene(item->sceneBoundingRect()).boundingRect();
        // An item cut off by the edge is skipped, since part of its text may be missing. The
        // counts at the end make sure that enough items were measured.
        if (!shown.contains(r)) {
            continue;
        }
        const int kind = item->data(week_item::KIND).toInt();
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            VERIFY_LEGIBLE(text->text(), Measure(image, r));
            ++texts;
        } else if (kind == week_item::Label && r.width() > 30) {
            // Inside the border, which is two pixels wide where a check found something.
            const QString caption = item->data(week_item::CAPTION).toString();
            VERIFY_LEGIBLE(caption, Measure(image, r.adjusted(3, 3, -3, -3)));
            ++boxes;
            flagged += item->data(week_item::FLAGGED).toBool() ? 1 : 0;
        } else if (kind == week_item::LaneMark) {
            // A mark without text stands out from the picture's ground as a mark; it is a pixel
            // or two wide, so the pixel that stands out most is the mark.
            QColor fill = whole.ground;
            // Finds the pixel that contrasts most with the ground, starting from the ground
            // itself, so a mark that was not drawn ends at the lowest ratio and fails.
            const QRect pixels = r.toAlignedRect() & image.rect();
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    fill = ContrastRatio(c, whole.ground) > ContrastRatio(fill, whole.ground)
                               ? c
                               : fill;
                }
            }
            QVERIFY2(ContrastRatio(fill, whole.ground) >= MARK_CONTRAST, qPrintable(fill.name()));
            ++marks;
        }
    }
    // Day names and hours at least, and in each layout what it shows of the entries.
    QVERIFY(texts >= 7 + 5);
    // Guards against a loop that skipped nearly everything. The week has 5 + 5 + 1 + 2 + 3 + 2 =
    // 18 boxes over its days; asking for 10 leaves room for narrow or cut ones. The clash at 8:45
    // on Wednesday flags at least two.
    if (layout == static_cast<int>(WeekLayout::Times)) {
        QVERIFY(boxes >= 10);
        QVERIFY(flagged >= 2);
    } else {
        QVERIFY(marks >= 10);
    }
}

// The desktop turning dark while the view is open: the picture is drawn anew in the new colours.
void DarkPaletteTest::weekFollowsAPaletteSetWhileOpen() {
    const PaletteScope scope(QApplication::style()->standardPalette());
    Window w;
    CWeekView* view = w.OpenView(WeekLayout::Times);
    QWidget* viewport = view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"))->viewport();
    const QColor light = Measure(viewport->grab().toImage(), viewport->rect()).ground;
    QCOMPARE(light.name(), QApplication::palette().color(QPalette::Base).name());
    QApplication::setPalette(DarkFusionPalette());
    // Lets the palette change reach the open view before the second picture is taken.
    QApplication::processEvents();
    const QColor dark = Measure(viewport->grab().toImage(), viewport->rect()).ground;
    QCOMPARE(dark.name(), DarkFusionPalette().color(QPalette::Base).name());
}

void DarkPaletteTest::listTextsStandOut_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void DarkPaletteTest::listTextsStandOut() {
    QFETCH(bool, dark);
    const PaletteScope scope(dark ? DarkFusionPalette() : QApplication::style()->standardPalette());
    Window w;
    QTableWidget* list = w.List();
    QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
    // A selected row too: its texts stand on the highlight.
    w.dlg->m_page1->findChild<CScheduleList*>()->SelectOnly(1);
    QApplication::processEvents();
    const QImage image = list->viewport()->grab().toImage();
    int cells = 0;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < list->columnCount(); ++column) {
            QTableWidgetItem* item = list->item(row, column);
            const QRect r = list->visualItemRect(item);
            // Empty cells have nothing to measure, and cells not wholly in view would be cut off.
            if (item->text().isEmpty() || !list->viewport()->rect().contains(r)) {
                continue;
            }
            // Inside the grid's lines.
            VERIFY_LEGIBLE(QStringLiteral("row %1 \"%2\"").arg(row).arg(item->text()),
                           Measure(image, r.adjusted(1, 1, -2, -2)));
            ++cells;
        }
    }
    // At least four measured cells for each of the six rows, so that skipped cells cannot make the
    // test pass.
    QVERIFY(cells >= 6 * 4);
    QHeaderView* header = list->horizontalHeader();
    // The header paints on a viewport of its own, so its texts need a second picture.
    const QImage headings = header->viewport()->grab().toImage();
    for (int column = 0; column < list->columnCount(); ++column) {
        const QRect r(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                      header->height());
        VERIFY_LEGIBLE(list->horizontalHeaderItem(column)->text(),
                       Measure(headings, r.adjusted(2, 2, -3, -3)));
    }
}

void DarkPaletteTest::compareDialogTextsStandOut_data() {
    listTextsStandOut_data();
}

void DarkPaletteTest::compareDialogTextsStandOut() {
    QFETCH(bool, dark);
    const PaletteScope scope(dark ? DarkFusionPalette() : QApplication::style()->standardPalette());
    // The tables start equal and then differ in three places: positions 10 and 1 of the first
    // program and position 0 of the second. That gives the dialog at least three rows.
    ProgramTable later = Week();
    ProgramTable earlier = Week();
    DeviceEntry record{};
    PackEntry(Entry(13, 0, {1}, TYPE_MP3, 1), record);
    StoreEntry(later, 0, 10, record);
    PackEntry(Entry(14, 0, {2}, TYPE_FM, 2), record);
    StoreEntry(later, 1, 0, record);
    PackEntry(Entry(6, 0, {2}, TYPE_FM, 2), record);
    StoreEntry(earlier, 0, 1, record);
    QWidget owner;
    CCompareDialog dialog(CompareTables(earlier, later), QStringLiteral("old.tvx"), &owner);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("compareList"));
    QVERIFY(list != nullptr);
    // Alternate rows stand on the palette's alternate base.
    QVERIFY(list->topLevelItemCount() >= 3);
    const QImage image = list->viewport()->grab().toImage();
    int cells = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        for (int column = 0; column < list->columnCount(); ++column) {
            const QModelIndex index = list->model()->index(row, column);
            const QRect r = list->visualRect(index);
            if (index.data().toString().isEmpty() || !list->viewport()->rect().contains(r)) {
                continue;
            }
            VERIFY_LEGIBLE(index.data().toString(), Measure(image, r.adjusted(1, 1, -1, -1)));
            ++cells;
        }
    }
    QVERIFY(cells >= 6);
}

// The printed week is drawn black on white whatever the screen's palette.
void DarkPaletteTest::sheetStaysOnPaper() {
    // The screen is dark while the scene is given the paper palette, so a colour taken from the
    // application instead of the options would show.
    const PaletteScope scope(DarkFusionPalette());
    CWeekScene scene;
    WeekSceneOptions options;
    options.palette = PaperPalette();
    // Seconds since midnight: 25200 to 43200, the hours from 7 to 12.
    options.fromSecond = 7 * 3600;
    options.toSecond = 12 * 3600;
    scene.Build(Week(), CheckSchedule(Week()), options);
    QImage image(options.size.toSize(), QImage::Format_RGB32);
    // Filled with black first, so a white ground can come only from what the scene paints.
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter);
    // Painting has to be finished before the image's pixels are read.
    painter.end();
    const Measured whole = Measure(image, image.rect());
    QCOMPARE(whole.ground, QColor(Qt::white));
    for (QGraphicsItem* item : scene.items()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            QCOMPARE(text->brush().color(), QColor(Qt::black));
        }
    }
}

QTEST_MAIN(DarkPaletteTest)
#include "dark_palette_test.moc"
