// The serial page's list follows the ports while the window runs: virtual ports published and
// withdrawn in the virtual-port directory after the window opened, the chosen one going away and
// coming back, a unit that appears later taking a download, and a transfer's own device never
// opened to read the list. Over real pseudo-terminals and tarvex-unit, in real time.
#include <sys/inotify.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include "support/combo_items.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "ui/serial/page3.h"

namespace {

// The list follows a change within a second of it.
constexpr int FOLLOW_BOUND_MS = 1000;
constexpr int TRANSFER_BOUND_MS = 60000;

// Runs the event loop until the port list reads `expected`; true when it did within the bound.
bool ListBecomes(const CPage3& page, const QStringList& expected) {
    return RunEventLoopUntil([&] { return Items(page.m_portCombo) == expected; }, FOLLOW_BOUND_MS);
}

// The numbers behind the items, in item order, then NO_PORT.
void CheckPortList(const CPage3& page) {
    for (int i = 0; i < tarvex::PORT_LIST_SIZE; ++i) {
        const int expected = i < page.m_portCombo->count()
                                 ? page.m_portCombo->itemText(i).mid(3).toInt()
                                 : int{tarvex::NO_PORT};
        QCOMPARE(int{page.m_portList[i]}, expected);
    }
}

// Chooses `item` with the keyboard, as the operator would (the page's handler runs).
void Choose(CPage3& page, const QString& item) {
    QComboBox* combo = page.m_portCombo;
    const int index = combo->findText(item);
    QVERIFY2(index >= 0, qPrintable(item));
    combo->setFocus();
    while (combo->currentIndex() < index) {
        QTest::keyClick(combo, Qt::Key_Down);
    }
    while (combo->currentIndex() > index) {
        QTest::keyClick(combo, Qt::Key_Up);
    }
    QCOMPARE(combo->currentText(), item);
}

}  // namespace

using ComList = QList<int>;

class Page3FollowTest : public QObject {
    Q_OBJECT

  private slots:
    void portsPublishedLaterJoinInOrder_data();
    void portsPublishedLaterJoinInOrder();
    void aWithdrawnPortLeavesAndTheChosenOneStays();
    void theChosenPortGoesAwayAndComesBack();
    void anotherChoiceWhileTheChosenIsGoneHolds();
    void theFirstPortToAppearIsChosenWhenNoneWasAtStart();
    void aUnitPublishedLaterTakesADownload();
    void theDeviceATransferHoldsIsNotOpenedToReadTheList();
};

void Page3FollowTest::portsPublishedLaterJoinInOrder_data() {
    QTest::addColumn<ComList>("atStart");
    QTest::addColumn<ComList>("later");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("one after") << ComList{3} << ComList{5} << QStringList{"Com3", "Com5"};
    QTest::newRow("before and after the chosen")
        << ComList{3} << ComList{7, 1} << QStringList{"Com1", "Com3", "Com7"};
    QTest::newRow("both ends of the range")
        << ComList{12} << ComList{39, 0} << QStringList{"Com0", "Com12", "Com39"};
}

void Page3FollowTest::portsPublishedLaterJoinInOrder() {
    QFETCH(ComList, atStart);
    QFETCH(ComList, later);
    QFETCH(QStringList, offered);

    TestWindow w;
    for (const int n : atStart) {
        QVERIFY(w.ports.Publish(static_cast<unsigned>(n)));
    }
    CTarvexDlg& dlg = w.Open();
    CPage3& page = *dlg.m_page3;
    const int chosen = atStart.front();
    QCOMPARE(dlg.m_portNumber, chosen);

    for (const int n : later) {
        QVERIFY(w.ports.PublishNow(static_cast<unsigned>(n)));
    }
    QVERIFY2(ListBecomes(page, offered), qPrintable(Items(page.m_portCombo).join(',')));
    CheckPortList(page);

    // The number chosen at start-up stays chosen, whatever came before it.
    QCOMPARE(dlg.m_portNumber, chosen);
    QCOMPARE(page.m_portCombo->currentText(), QStringLiteral("Com%1").arg(chosen));
    QVERIFY(page.DeviceLabel()->text().startsWith(w.ports.LinkPath(static_cast<unsigned>(chosen))));
    for (const int n : later) {
        const int item = page.m_portCombo->findText(QStringLiteral("Com%1").arg(n));
        const QString tip = page.m_portCombo->itemData(item, Qt::ToolTipRole).toString();
        QVERIFY2(tip.endsWith(w.ports.SlaveName(static_cast<unsigned>(n))), qPrintable(tip));
    }

    // Reading the list again opened nothing for good and said nothing.
    QVERIFY(!dlg.m_port->IsOpen());
    for (const int n : atStart + later) {
        QVERIFY(w.ports.IsFree(static_cast<unsigned>(n)));
    }
    QVERIFY(w.services.messages.empty());
    QVERIFY(page.HintLabel()->isHidden());
}

void Page3FollowTest::aWithdrawnPortLeavesAndTheChosenOneStays() {
    TestWindow w({3, 5, 8});
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    Choose(page, QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);

    QVERIFY(w.ports.Withdraw(3));
    QVERIFY2(ListBecomes(page, {"Com5", "Com8"}), qPrintable(Items(page.m_portCombo).join(',')));
    CheckPortList(page);
    QCOMPARE(page.m_portCombo->currentText(), QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);
    QVERIFY(page.DeviceLabel()->text().startsWith(w.ports.LinkPath(5)));
    QVERIFY(page.HintLabel()->isHidden());

    QVERIFY(w.ports.Withdraw(8));
    QVERIFY2(ListBecomes(page, {"Com5"}), qPrintable(Items(page.m_portCombo).join(',')));
    CheckPortList(page);
    QCOMPARE(dlg.m_portNumber, 5);
    QVERIFY(w.services.messages.empty());
}

void Page3FollowTest::theChosenPortGoesAwayAndComesBack() {
    TestWindow w({3, 5}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    Choose(page, QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);
    const QString device = page.DeviceLabel()->text();

    QVERIFY(w.ports.Withdraw(5));
    QVERIFY2(ListBecomes(page, {"Com3"}), qPrintable(Items(page.m_portCombo).join(',')));
    // The number stays; nothing is shown as chosen, and the hint says why.
    QCOMPARE(dlg.m_portNumber, 5);
    QCOMPARE(page.m_portCombo->currentIndex(), -1);
    QVERIFY(page.DeviceLabel()->text().isEmpty());
    QVERIFY(page.HintLabel()->isVisible());
    const QString hint = page.HintLabel()->text();
    QVERIFY2(hint.startsWith(QStringLiteral("所选的 Com5（%1）已不存在").arg(device)),
             qPrintable(hint));

    // A transfer now fails as one on a port that cannot be opened does.
    dlg.StartClockSet();
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("打开Com5 失败，请换一个串口打开!")});
    QVERIFY(!dlg.IsBusy());

    // Back again: chosen again, and the hint goes.
    QVERIFY(w.ports.PublishNow(5));
    QVERIFY2(ListBecomes(page, {"Com3", "Com5"}), qPrintable(Items(page.m_portCombo).join(',')));
    QCOMPARE(page.m_portCombo->currentText(), QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);
    QVERIFY(page.DeviceLabel()->text().endsWith(w.ports.SlaveName(5)));
    QVERIFY(page.HintLabel()->isHidden());
    CheckPortList(page);
}

void Page3FollowTest::anotherChoiceWhileTheChosenIsGoneHolds() {
    TestWindow w({3, 5}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    QCOMPARE(dlg.m_portNumber, 3);

    QVERIFY(w.ports.Withdraw(3));
    QVERIFY(ListBecomes(page, {"Com5"}));
    QCOMPARE(dlg.m_portNumber, 3);
    Choose(page, QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);
    QVERIFY(page.HintLabel()->isHidden());

    // The old number coming back is only listed: the operator has chosen since.
    QVERIFY(w.ports.PublishNow(3));
    QVERIFY(ListBecomes(page, {"Com3", "Com5"}));
    QCOMPARE(page.m_portCombo->currentText(), QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);
}

void Page3FollowTest::theFirstPortToAppearIsChosenWhenNoneWasAtStart() {
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    CPage3& page = *dlg.m_page3;
    QCOMPARE(page.m_portCombo->count(), 0);
    QCOMPARE(dlg.m_portNumber, 0);

    QVERIFY(w.ports.PublishNow(4));
    QVERIFY(ListBecomes(page, {"Com4"}));
    // As start-up would have chosen it.
    QCOMPARE(page.m_portCombo->currentIndex(), 0);
    QCOMPARE(dlg.m_portNumber, 4);
    QVERIFY(page.DeviceLabel()->text().startsWith(w.ports.LinkPath(4)));

    // Once chosen it is the operator's number: a lower one appearing later does not take over.
    QVERIFY(w.ports.PublishNow(2));
    QVERIFY(ListBecomes(page, {"Com2", "Com4"}));
    QCOMPARE(dlg.m_portNumber, 4);
}

void Page3FollowTest::aUnitPublishedLaterTakesADownload() {
    TestWindow w({3}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    unittest::TempDir files;
    const std::string saved = files.File("table.bin");

    unittest::UnitProcess unit;
    QVERIFY2(unit.StartOnCom(6, {"--exit-after", "download", "--save", saved, "--timeout", "90"}),
             unit.Error().c_str());
    QVERIFY2(ListBecomes(page, {"Com3", "Com6"}), qPrintable(Items(page.m_portCombo).join(',')));
    Choose(page, QStringLiteral("Com6"));
    QCOMPARE(dlg.m_portNumber, 6);

    for (std::size_t k = 0; k < tarvex::TABLE_SIZE; ++k) {
        dlg.m_table.bytes[k] = static_cast<std::uint8_t>(k * 13 + 7);
    }
    w.services.realPauses = true;
    dlg.StartDownload();
    QVERIFY(dlg.IsBusy());
    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    const std::optional<int> status = unit.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value() && *status == 0, unit.Output().c_str());
    QCOMPARE(ReadFile(saved), TableBytes(dlg.m_table));

    // The unit has ended and taken its link along: the list lets it go, the number stays.
    QVERIFY2(ListBecomes(page, {"Com3"}), qPrintable(Items(page.m_portCombo).join(',')));
    QCOMPARE(dlg.m_portNumber, 6);
    QVERIFY(page.HintLabel()->text().startsWith(QStringLiteral("所选的 Com6")));
}

void Page3FollowTest::theDeviceATransferHoldsIsNotOpenedToReadTheList() {
    TestWindow w({3}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    // The unit ignores the first handshake: the transfer holds its port for the two seconds
    // until the resend, long enough for the list to be read again meanwhile.
    unittest::UnitProcess unit;
    QVERIFY2(unit.StartOnCom(6, {"--ignore-first", "1", "--exit-after", "download", "--timeout",
                                 "90", "--quiet"}),
             unit.Error().c_str());
    QVERIFY(ListBecomes(page, {"Com3", "Com6"}));
    Choose(page, QStringLiteral("Com6"));

    w.services.realPauses = true;
    dlg.StartDownload();
    QVERIFY(dlg.IsBusy());

    // Every opening of the transfer's device from now on is seen.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, unit.DevicePath().c_str(), IN_OPEN) >= 0);

    QVERIFY(w.ports.PublishNow(9));
    QVERIFY2(ListBecomes(page, {"Com3", "Com6", "Com9"}),
             qPrintable(Items(page.m_portCombo).join(',')));
    QVERIFY2(dlg.IsBusy(), "the list must be read while the transfer runs");
    QCOMPARE(page.m_portCombo->currentText(), QStringLiteral("Com6"));
    alignas(inotify_event) char events[4096];
    QCOMPARE(read(watch, events, sizeof events), ssize_t{-1});
    close(watch);

    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    const std::optional<int> status = unit.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value() && *status == 0, unit.Output().c_str());
}

QTEST_MAIN(Page3FollowTest)
#include "page3_follow_test.moc"
