// The main window: caption, tabs, fixed size, page placement and switching, and the recording
// window services every other window test relies on.
#include <QApplication>
#include <QIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cstring>

#include "schedule/program_table.h"
#include "support/test_window.h"
#include "ui/clock/page2.h"
#include "ui/program/page1.h"
#include "ui/serial/page3.h"

// Opens the main window through TestWindow and checks its starting state and how it answers
// clicks, keys and boxes. Each slot builds its own TestWindow, so tests share no table, page
// choice or recorded message. Boxes end up in w.services.messages in the order they were raised,
// and the tests read them back from there. The tests of page visibility, tab clicks and keys start
// with OpenExposed, the others with Open.
class TarvexDlgTest : public QObject {
    Q_OBJECT

  private slots:
    void captionTabsAndFixedSize();
    void membersAfterInitialisation();
    void pagesShareOneRectangleBelowTheTabs();
    void switchingTabsShowsExactlyOnePage();
    void recordedMessagesBlockNothing();
    void enterAndEscapeLeaveTheWindowOpen();
};

void TarvexDlgTest::captionTabsAndFixedSize() {
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tarvex"));
    QTabWidget* tabs = dlg.Tabs();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("程序编辑"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("时间设置"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("串口设置"));
    QCOMPARE(tabs->currentIndex(), 0);

    // Equal minimum and maximum sizes leave nothing to drag to; this is what keeps the window at a
    // fixed size.
    QVERIFY(dlg.minimumSize() == dlg.maximumSize());
    QVERIFY(dlg.width() > 400 && dlg.height() > 300);
    const Qt::WindowFlags flags = dlg.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!dlg.windowIcon().isNull());
    // A QIcon made from a file that cannot be read is still not null, so a pixmap is asked for
    // too: that one is null when there is no image.
    QVERIFY(!dlg.windowIcon().pixmap(32, 32).isNull());
    QCOMPARE(tabs->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(tabs->width(), dlg.width());
}

void TarvexDlgTest::membersAfterInitialisation() {
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    tarvex::ProgramTable fresh;
    tarvex::InitProgramTable(fresh);
    // Compares all TABLE_SIZE bytes, so a single byte that differs from a freshly initialised
    // table fails the test.
    QCOMPARE(std::memcmp(dlg.m_table.bytes, fresh.bytes, tarvex::TABLE_SIZE), 0);
    QCOMPARE(dlg.m_clock, tarvex::ClockBytes{});
    QVERIFY(dlg.m_port != nullptr);
    QVERIFY(!dlg.m_port->IsOpen());
    QVERIFY(dlg.m_decoder != nullptr);
    QCOMPARE(dlg.m_decoder->Count(), 0u);
    QVERIFY(!dlg.IsBusy());
    QCOMPARE(dlg.Transfer().RetryCount(), std::uint8_t{0});
    QCOMPARE(dlg.Transfer().Mode(), tarvex::ClockSet);
    QCOMPARE(dlg.m_curTab, 0);
    // m_pages must hold the same objects as the three page members, in tab order, since a tab's
    // index is used to pick the page. The cast gives both sides of QCOMPARE one type.
    QCOMPARE(dlg.m_pages[0], static_cast<QWidget*>(dlg.m_page1));
    QCOMPARE(dlg.m_pages[1], static_cast<QWidget*>(dlg.m_page2));
    QCOMPARE(dlg.m_pages[2], static_cast<QWidget*>(dlg.m_page3));
    QVERIFY(w.services.messages.empty());
}

void TarvexDlgTest::pagesShareOneRectangleBelowTheTabs() {
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    QVERIFY(dlg.m_page1->isVisible());
    QVERIFY(!dlg.m_page2->isVisible());
    QVERIFY(!dlg.m_page3->isVisible());
    const QRect page = dlg.m_page1->geometry();
    QCOMPARE(dlg.m_page2->geometry(), page);
    QCOMPARE(dlg.m_page3->geometry(), page);
    for (QWidget* p : dlg.m_pages)
        QCOMPARE(p->parentWidget(), static_cast<QWidget*>(dlg.Tabs()));
    const QRect client = dlg.Tabs()->contentsRect();
    // The pages are children of the tab widget, so page, tab bar and contents rectangle share its
    // coordinates and compare directly. The top must leave room for the tabs; the other three
    // edges must meet the contents.
    QVERIFY(page.top() >= client.top() + 20);
    QVERIFY(page.top() >= dlg.Tabs()->tabBar()->geometry().bottom());
    QCOMPARE(page.left(), client.left());
    QCOMPARE(page.width(), client.width());
    QCOMPARE(page.bottom(), client.bottom());
}

void TarvexDlgTest::switchingTabsShowsExactlyOnePage() {
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    QTabBar* bar = dlg.Tabs()->tabBar();
    // The order goes forwards, jumps back to the first page and clicks tab 2 twice, as a click on
    // the open tab must leave its page showing.
    for (int tab : {1, 2, 0, 2, 2, 1}) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QCOMPARE(dlg.m_curTab, tab);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(dlg.m_pages[static_cast<std::size_t>(k)]->isVisible(), k == tab);
        }
    }
}

void TarvexDlgTest::recordedMessagesBlockNothing() {
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    dlg.show();
    // A real modal box would run an event loop of its own until the operator closes it. A timer
    // armed before the boxes therefore fires inside such a box: it notes that and closes the box,
    // so the test fails instead of hanging. The recording box returns without running events, so
    // the timer fires only once both have returned.
    QStringList events;
    w.services.onMessage = [&](const RecordedMessage& m) { events << "recorded " + m.text; };
    QTimer closer;
    // A zero interval fires on the first pass of an event loop, so a box that ran one would be
    // caught at once.
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            events << QStringLiteral("a modal box waited");
            box->close();
        } else if (!events.contains(QStringLiteral("events ran"))) {
            events << QStringLiteral("events ran");
        }
    });
    closer.start();
    dlg.ShowBox(QStringLiteral("数据下载完成！"), MessageIcon::Plain);
    events << QStringLiteral("returned");
    dlg.ShowBox(QStringLiteral("请先打开串口！"), MessageIcon::Warning);
    events << QStringLiteral("returned");
    QTRY_VERIFY(events.contains(QStringLiteral("events ran")));
    closer.stop();
    // The handler refers to the local events list, which is destroyed before w, so it is taken off
    // while both still exist.
    w.services.onMessage = nullptr;
    QCOMPARE(events,
             (QStringList{QStringLiteral("recorded 数据下载完成！"), QStringLiteral("returned"),
                          QStringLiteral("recorded 请先打开串口！"), QStringLiteral("returned"),
                          QStringLiteral("events ran")}));
    QCOMPARE(w.services.messages.size(), std::size_t{2});
    QCOMPARE(w.services.messages[0].caption, ApplicationName());
    QCOMPARE(w.services.messages[0].caption, QStringLiteral("Tarvex"));
    QCOMPARE(w.services.messages[0].text, QStringLiteral("数据下载完成！"));
    QCOMPARE(w.services.messages[0].icon, MessageIcon::Plain);
    // ShowBox records its boxes with owned set, while the port failure below must come without it
    // and under a caption of its own.
    QVERIFY(w.services.messages[0].owned);
    QCOMPARE(w.services.messages[1].icon, MessageIcon::Warning);

    dlg.ShowPortFailure("WARNING:  WriteFile() Failed with the following error: \nx\nPort: 3\n");
    QCOMPARE(w.services.messages.back().caption, QStringLiteral("Application Error"));
    QCOMPARE(w.services.messages.back().icon, MessageIcon::Error);
    QVERIFY(!w.services.messages.back().owned);
}

void TarvexDlgTest::enterAndEscapeLeaveTheWindowOpen() {
    TestWindow w;
    CTarvexDlg& dlg = w.OpenExposed();
    for (QWidget* page : dlg.m_pages) {
        // The position in m_pages is also the tab's index, so each pass selects the tab of the
        // page it then checks.
        dlg.Tabs()->setCurrentIndex(static_cast<int>(
            std::find(dlg.m_pages.begin(), dlg.m_pages.end(), page) - dlg.m_pages.begin()));
        QTest::keyClick(&dlg, Qt::Key_Return);
        QTest::keyClick(&dlg, Qt::Key_Enter);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        // QDialog's own answer to Escape is reject(), which hides the window with result 0, the
        // value it has anyway; only the visibility check tells that case. An accept() would show
        // as result 1.
        QVERIFY(dlg.isVisible());
        QVERIFY(page->isVisible());
        QCOMPARE(dlg.result(), 0);
    }
}

QTEST_MAIN(TarvexDlgTest)
#include "tarvex_dlg_test.moc"
