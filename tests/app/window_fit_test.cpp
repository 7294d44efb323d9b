// The rule that sizes the main window: the classic size, grown to the pages' needs, kept on the
// screen, and never below what the pages need.
#include <QtTest>

#include "app/window_fit.h"

class WindowFitTest : public QObject {
    Q_OBJECT

  private slots:
    void fit_data();
    void fit();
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

QTEST_APPLESS_MAIN(WindowFitTest)
#include "window_fit_test.moc"
