// The main window as a desktop shows it: it fits the screen with its title bar, keeps its
// classic size where the dialog font is the Latin desktop's, and every control of every page
// lies inside its group and its page, at least as large as it needs, overlapping no other.
// CMake runs it once per desktop font (forced through fontconfig) and locale, on a laptop's
// screen, in the language the locale gives the window; the environment says what to expect:
//   TARVEX_FORCED_FONT        the family (its names, separated by '|') the dialog font must be
//   TARVEX_TALLEST_FRAME      the most pixels the window and its title bar may take up and down
//   TARVEX_CLASSIC_WINDOW     WIDTHxHEIGHT the window has unless a page needs more room
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "app/tarvex_dlg.h"
#include "app/translator.h"
#include "app/window_fit.h"
#include "schedule/week_plan.h"
#include "support/control_sizes.h"
#include "support/test_window.h"
#include "ui/program/page1.h"
#include "ui/week/week_view.h"

namespace {

QString Describe(const QWidget* w) {
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        name += QStringLiteral(" \"%1\"").arg(label->text().left(20));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        name += QStringLiteral(" \"%1\"").arg(button->text());
    }
    return name;
}

bool IsControl(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// The inner parts of a selector, a spin box or a list belong to their owner.
bool InsideCompound(const QWidget* w, const QWidget* page) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != page; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p)) {
            return true;
        }
    }
    return false;
}

}  // namespace

class WindowSizeTest : public QObject {
    Q_OBJECT

    // The runs without a classic size name the functions they run (tests/app/CMakeLists.txt):
    // a new function must be added to that list as well.
  private slots:
    void dialogFontIsTheDesktopsFont();
    void windowFitsTheScreenWithItsTitleBar();
    void classicSizeWhereExpected();
    void classicSizeLeavesNoPageShort();
    void everyPageHoldsItsControls_data();
    void everyPageHoldsItsControls();
    void weekViewOpensBesideTheWindow();
    void noTextIsCut_data();
    void noTextIsCut();
};

void WindowSizeTest::dialogFontIsTheDesktopsFont() {
    const QString forced = qEnvironmentVariable("TARVEX_FORCED_FONT");
    if (forced.isEmpty()) {
        QSKIP("no font forced for this run");
    }
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    // Otherwise fontconfig quietly fell back to another font and the run proves nothing.
    const QString family = QFontInfo(dlg.font()).family();
    QVERIFY2(forced.split(QLatin1Char('|')).contains(family), qPrintable(family));
}

void WindowSizeTest::windowFitsTheScreenWithItsTitleBar() {
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    const QRect available = dlg.screen()->availableGeometry();
    const QMargins title = DECORATION_ALLOWANCE;
    const QString sizes = QStringLiteral("window %1x%2 on %3x%4")
                              .arg(dlg.width())
                              .arg(dlg.height())
                              .arg(available.width())
                              .arg(available.height());
    qInfo("%s, dialog font %s", qPrintable(sizes), qPrintable(QFontInfo(dlg.font()).family()));
    QVERIFY2(dlg.width() + title.left() + title.right() <= available.width(), qPrintable(sizes));
    QVERIFY2(dlg.height() + title.top() + title.bottom() <= available.height(), qPrintable(sizes));
    const int tallest = qEnvironmentVariableIntValue("TARVEX_TALLEST_FRAME");
    if (tallest > 0) {
        QVERIFY2(dlg.height() + title.top() + title.bottom() <= tallest, qPrintable(sizes));
    }
    QVERIFY(dlg.minimumSize() == dlg.maximumSize());
}

void WindowSizeTest::classicSizeWhereExpected() {
    const QString expected = qEnvironmentVariable("TARVEX_CLASSIC_WINDOW");
    if (expected.isEmpty()) {
        QSKIP("no classic size expected for this font");
    }
    const QStringList parts = expected.split(QLatin1Char('x'));
    QCOMPARE(parts.size(), 2);
    const QSize classic(parts[0].toInt(), parts[1].toInt());
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    dlg.show();
    // The classic size, grown no further than the widest or tallest page needs.
    QSize needed = classic;
    for (QWidget* page : dlg.m_pages) {
        needed = needed.expandedTo(page->minimumSizeHint() + (dlg.size() - page->size()));
    }
    qInfo("classic %dx%d, pages need %dx%d", classic.width(), classic.height(), needed.width(),
          needed.height());
    QCOMPARE(dlg.size(), needed);
    QCOMPARE(dlg.height(), classic.height());
}

// The classic size as it is, not grown: every page's layout fits into it, so that a desktop with
// the Latin dialog font keeps the window it always had, whatever groups the pages gained.
void WindowSizeTest::classicSizeLeavesNoPageShort() {
    const QStringList parts =
        qEnvironmentVariable("TARVEX_CLASSIC_WINDOW").split(QLatin1Char('x'), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        QSKIP("no classic size expected for this font");
    }
    const QSize classic(parts[0].toInt(), parts[1].toInt());
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    for (QWidget* page : dlg.m_pages) {
        const QSize needs = page->minimumSizeHint() + (dlg.size() - page->size());
        QVERIFY2(needs.width() <= classic.width() && needs.height() <= classic.height(),
                 qPrintable(QStringLiteral("%1 needs %2x%3")
                                .arg(page->accessibleName())
                                .arg(needs.width())
                                .arg(needs.height())));
    }
    QCOMPARE(dlg.size(), classic);
}

void WindowSizeTest::everyPageHoldsItsControls_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("程序编辑") << 0;
    QTest::newRow("时间设置") << 1;
    QTest::newRow("串口设置") << 2;
}

void WindowSizeTest::everyPageHoldsItsControls() {
    QFETCH(int, tab);
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    dlg.Tabs()->setCurrentIndex(tab);
    QWidget* page = dlg.m_pages[static_cast<std::size_t>(tab)];
    QTRY_VERIFY(page->isVisible());

    // The page lies inside the tab control, below its tab bar, and has the room its layout asks.
    const QRect inTabs(page->mapTo(dlg.Tabs(), QPoint(0, 0)), page->size());
    QVERIFY(dlg.Tabs()->rect().contains(inTabs));
    QVERIFY(dlg.rect().contains(dlg.Tabs()->geometry()));
    const QSize pageNeeds = page->minimumSizeHint();
    QVERIFY2(pageNeeds.width() <= page->width() && pageNeeds.height() <= page->height(),
             qPrintable(QStringLiteral("page %1x%2 needs %3x%4")
                            .arg(page->width())
                            .arg(page->height())
                            .arg(pageNeeds.width())
                            .arg(pageNeeds.height())));

    QList<QWidget*> controls;
    QList<QRect> rects;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!IsControl(w) || !w->isVisible() || InsideCompound(w, page)) {
            continue;
        }
        const QString name = Describe(w);
        if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget())) {
            QVERIFY2(group->contentsRect().contains(w->geometry()), qPrintable(name));
        }
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        QVERIFY2(page->rect().contains(r), qPrintable(name));
        const QSize need = NeededSize(w);
        QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                 qPrintable(SizeShortfall(name, w, need)));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A wrapped text has all its lines; a single line its whole width and height.
            if (label->wordWrap()) {
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(name));
            } else {
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
                QVERIFY2(label->height() >= label->fontMetrics().height(), qPrintable(name));
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QVERIFY2(
                button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 12,
                qPrintable(name));
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(name));
        }
        controls << w;
        rects << r;
    }
    QVERIFY(!controls.isEmpty());
    for (qsizetype a = 0; a < rects.size(); ++a) {
        for (qsizetype b = a + 1; b < rects.size(); ++b) {
            QVERIFY2(
                !rects[a].intersects(rects[b]),
                qPrintable(Describe(controls[a]) + QStringLiteral(" / ") + Describe(controls[b])));
        }
    }
    // Every group lies inside its page and shows its whole title.
    for (QGroupBox* group : page->findChildren<QGroupBox*>()) {
        if (!group->isVisible()) {
            continue;
        }
        const QRect r(group->mapTo(page, QPoint(0, 0)), group->size());
        QVERIFY2(page->rect().contains(r), qPrintable(group->title()));
        QVERIFY2(group->width() >= group->minimumSizeHint().width(), qPrintable(group->title()));
        QVERIFY2(group->height() >= group->minimumSizeHint().height(), qPrintable(group->title()));
        QVERIFY2(group->fontMetrics().horizontalAdvance(group->title()) < group->width(),
                 qPrintable(group->title()));
    }
}

// The week view from "周视图": on the screen with its title bar, its hours down to 24:00 inside
// it, and never over all of the main window.
void WindowSizeTest::weekViewOpensBesideTheWindow() {
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    const QRect available = dlg.screen()->availableGeometry();
    const QRect window = dlg.frameGeometry();
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("weekButton"))->click();
    auto* view = dlg.findChild<CWeekView*>();
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // The frame the platform gave it, or a title bar's room where it gave none.
    const QRect frame = view->frameGeometry() != view->geometry()
                            ? view->frameGeometry()
                            : view->geometry().marginsAdded(DECORATION_ALLOWANCE);
    const QString where = QStringLiteral("window %1,%2 %3x%4, view %5,%6 %7x%8 on %9x%10")
                              .arg(window.x())
                              .arg(window.y())
                              .arg(window.width())
                              .arg(window.height())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(available.width())
                              .arg(available.height());
    qInfo("%s", qPrintable(where));
    QVERIFY2(available.contains(frame), qPrintable(where));
    // On a laptop's screen a third of the window stays uncovered; on a smaller one, where the
    // view's smallest size takes more, still some of it.
    const int covered = frame.intersected(window).width();
    QVERIFY2(covered < window.width(), qPrintable(where));
    if (available.width() >= 1366) {
        QVERIFY2(covered <= window.width() - window.width() / 3, qPrintable(where));
    }
    // The last hour line lies inside the drawing, which lies inside the view.
    auto* graphics = view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"));
    QVERIFY(view->rect().contains(QRect(graphics->mapTo(view, QPoint(0, 0)), graphics->size())));
    double lastLine = -1;
    for (QGraphicsItem* item : view->Scene().items()) {
        if (item->data(week_item::KIND).toInt() == week_item::HourLine &&
            item->data(week_item::HOUR).toUInt() == tarvex::DAY_SECONDS) {
            lastLine = item->sceneBoundingRect().center().y();
        }
    }
    QVERIFY(lastLine > 0);
    QVERIFY(graphics->viewport()->rect().contains(graphics->mapFromScene(QPointF(100, lastLine))));
}

void WindowSizeTest::noTextIsCut_data() {
    QTest::addColumn<int>("tab");  // -1: the week view
    QTest::newRow("程序编辑") << 0;
    QTest::newRow("时间设置") << 1;
    QTest::newRow("串口设置") << 2;
    QTest::newRow("周视图") << -1;
}

// Each control's text against the room its control gives it, in pixels of its own font: a
// selector's field and its widest item, a tick box's or radio button's text beside its mark, a
// button's caption inside its frame, a label on one line, a tab's caption.
void WindowSizeTest::noTextIsCut() {
    QFETCH(int, tab);
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    QWidget* area = nullptr;
    if (tab >= 0) {
        dlg.Tabs()->setCurrentIndex(tab);
        area = dlg.m_pages[static_cast<std::size_t>(tab)];
        QTabBar* bar = dlg.Tabs()->tabBar();
        const int caption = bar->fontMetrics().horizontalAdvance(bar->tabText(tab));
        QVERIFY2(bar->tabRect(tab).width() >= caption, qPrintable(bar->tabText(tab)));
    } else {
        dlg.m_page1->findChild<QPushButton*>(QStringLiteral("weekButton"))->click();
        area = dlg.findChild<CWeekView*>();
        QVERIFY(area != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(area));
    }
    QTRY_VERIFY(area->isVisible());
    int checked = 0;
    const auto room = [](const QString& what, int text, int space) {
        return qPrintable(QStringLiteral("%1: text %2 px in %3 px").arg(what).arg(text).arg(space));
    };
    for (QWidget* c : area->findChildren<QWidget*>()) {
        if (!c->isVisible() || InsideCompound(c, area)) {
            continue;
        }
        const QFontMetrics metrics = c->fontMetrics();
        if (auto* combo = qobject_cast<QComboBox*>(c)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const int field = combo->style()
                                  ->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, combo)
                                  .width();
            for (int k = 0; k < combo->count(); ++k) {
                const int text = metrics.horizontalAdvance(combo->itemText(k));
                QVERIFY2(text <= field,
                         room(Describe(c) + QStringLiteral(" item \"%1\"").arg(combo->itemText(k)),
                              text, field));
                ++checked;
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(c);
                   box != nullptr && !box->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const int space =
                box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
            const int text = metrics.horizontalAdvance(box->text());
            QVERIFY2(text <= space, room(Describe(c), text, space));
            ++checked;
        } else if (auto* radio = qobject_cast<QRadioButton*>(c);
                   radio != nullptr && !radio->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const int space = radio->style()
                                  ->subElementRect(QStyle::SE_RadioButtonContents, &option, radio)
                                  .width();
            const int text = metrics.horizontalAdvance(radio->text());
            QVERIFY2(text <= space, room(Describe(c), text, space));
            ++checked;
        } else if (auto* button = qobject_cast<QPushButton*>(c);
                   button != nullptr && !button->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const int space = button->style()
                                  ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                                  .width();
            const int text = metrics.horizontalAdvance(button->text());
            QVERIFY2(text <= space, room(Describe(c), text, space));
            ++checked;
        } else if (auto* label = qobject_cast<QLabel*>(c);
                   label != nullptr && !label->wordWrap() && !label->text().isEmpty() &&
                   label->textFormat() != Qt::RichText && !label->text().contains(u'\n')) {
            const int text = metrics.horizontalAdvance(label->text());
            const int space = label->contentsRect().width();
            QVERIFY2(text <= space, room(Describe(c), text, space));
            ++checked;
        }
    }
    QVERIFY(checked > 0);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The window in the language its desktop gives it, as the program chooses it at start.
    InstallTranslations(app, tarvex::LanguageOfEnvironment());
    WindowSizeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "window_size_test.moc"
