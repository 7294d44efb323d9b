// The rule that sizes the main window: the classic size, grown to the pages' needs, kept on the
// screen, and never below what the pages need.
#include <QtTest>

#include "app/window_fit.h"

class WindowFitTest : public QObject {
    Q_OBJECT

  private slots:
    void fit_data();
    void fit();
    void placeBeside_data();
    void placeBeside();
};

void WindowFitTest::fit_data() {
    QTest::addColumn<QSize>("classic");
    QTest::addColumn<QSize>("needed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("decoration");
    QTest::addColumn<QSize>("expected");

    const QMargins title = DECORATION_ALLOWANCE;
    const QRect laptop(0, 0, 1366, 768);
    QTest::newRow("classic size on a laptop")
        << QSize(805, 642) << QSize(761, 440) << laptop << title << QSize(805, 642);
    QTest::newRow("grows to a wider page")
        << QSize(690, 642) << QSize(751, 437) << laptop << title << QSize(751, 642);
    QTest::newRow("taller than the laptop keeps a title bar on it")
        << QSize(751, 790) << QSize(751, 437) << laptop << title << QSize(751, 738);
    QTest::newRow("a panel takes its share") << QSize(751, 790) << QSize(751, 437)
                                             << QRect(0, 27, 1366, 741) << title << QSize(751, 711);
    QTest::newRow("the frame the window manager reports")
        << QSize(805, 790) << QSize(761, 440) << laptop << QMargins(4, 37, 4, 4) << QSize(805, 727);
    QTest::newRow("narrow screen takes width too")
        << QSize(805, 642) << QSize(600, 440) << QRect(0, 0, 700, 768) << title << QSize(700, 642);
    QTest::newRow("never below the pages' needs")
        << QSize(805, 642) << QSize(761, 440) << QRect(0, 0, 640, 400) << title << QSize(761, 440);
    QTest::newRow("no screen: classic and needs only")
        << QSize(751, 790) << QSize(760, 437) << QRect() << title << QSize(760, 790);
    QTest::newRow("pages without a layout need nothing")
        << QSize(805, 642) << QSize(-1, -1) << laptop << title << QSize(805, 642);
}

void WindowFitTest::fit() {
    QFETCH(QSize, classic);
    QFETCH(QSize, needed);
    QFETCH(QRect, available);
    QFETCH(QMargins, decoration);
    QFETCH(QSize, expected);
    QCOMPARE(FitWindow(classic, needed, available, decoration), expected);
}

void WindowFitTest::placeBeside_data() {
    QTest::addColumn<QRect>("owner");  // the main window's frame
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");  // the week view's geometry, without its title bar

    const QSize wanted(1060, 760);
    const QRect laptop(0, 0, 1366, 768);
    // A laptop: the view is taller than the screen less its title bar, and wider than the room on
    // either side of the window, so it stands against the edge with more room, over part of the
    // window, narrowed until a third of the window stays uncovered.
    QTest::newRow("laptop, window on the left")
        << QRect(0, 0, 805, 672) << laptop << QRect(306, 30, 1060, 738);
    QTest::newRow("laptop, window centred")
        << QRect(280, 48, 805, 672) << laptop << QRect(548, 30, 818, 738);
    QTest::newRow("laptop, window on the right")
        << QRect(561, 0, 805, 672) << laptop << QRect(0, 30, 1060, 738);
    QTest::newRow("laptop with a panel at the top")
        << QRect(0, 27, 805, 672) << QRect(0, 27, 1366, 741) << QRect(306, 57, 1060, 711);
    // A large screen: beside the window without covering it, as wide as the room allows.
    QTest::newRow("large screen, room on the right, narrower than wanted")
        << QRect(100, 100, 805, 672) << QRect(0, 0, 1920, 1080) << QRect(905, 130, 1015, 760);
    QTest::newRow("large screen, the whole view fits on the right")
        << QRect(0, 100, 805, 672) << QRect(0, 0, 1920, 1080) << QRect(805, 130, 1060, 760);
    QTest::newRow("large screen, only the left has room")
        << QRect(1100, 0, 805, 672) << QRect(0, 0, 1920, 1080) << QRect(40, 30, 1060, 760);
    QTest::newRow("a netbook: narrowed, a third of the window still to be seen")
        << QRect(0, 0, 805, 570) << QRect(0, 0, 1024, 600) << QRect(268, 30, 756, 570);
    QTest::newRow("a second screen to the right of the first")
        << QRect(1366, 0, 805, 672) << QRect(1366, 0, 1366, 768) << QRect(1672, 30, 1060, 738);
}

void WindowFitTest::placeBeside() {
    QFETCH(QRect, owner);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QSize minimum(652, 480);
    const QMargins title = DECORATION_ALLOWANCE;
    const QRect placed = PlaceBeside(owner, QSize(1060, 760), minimum, available, title);
    QCOMPARE(placed, expected);
    // Whatever the row: on the screen with its title bar, at least its minimum size, and never
    // over all of the window.
    const QRect frame = placed.marginsAdded(title);
    QVERIFY(available.contains(frame));
    QVERIFY(placed.width() >= minimum.width() && placed.height() >= minimum.height());
    const QRect covered = frame.intersected(owner);
    QVERIFY(covered.width() <= owner.width() - owner.width() / 3);
}

QTEST_APPLESS_MAIN(WindowFitTest)
#include "window_fit_test.moc"
