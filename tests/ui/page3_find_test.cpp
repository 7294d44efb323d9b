// "查找设备" on the serial page, over real pseudo-terminals: tarvex-unit answering, tarvex-unit
// silent, a far end that answers garbage and ports nobody reads; what is marked and chosen, the
// progress, a cancel, no answer at all, and transfers held off while it runs (and it while a
// transfer runs). In real time.
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QtTest>

#include "link/unit_probe.h"
#include "support/combo_items.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "ui/clock/page2.h"
#include "ui/program/page1.h"
#include "ui/serial/page3.h"
#include "ui/serial/unit_finder.h"

namespace {

// Bounds liveness only: four ports at 300 ms each take little more than a second.
constexpr int FIND_BOUND_MS = 20000;
constexpr int TRANSFER_BOUND_MS = 60000;
// What each port is told: a bait that only an echo sends back, then the transfer's handshake.
const QByteArray GREETING = QByteArray::fromHex(
    "F5AA04000101FB"
    "F5AA0400010104");

// A far end that answers every write with bytes that are no valid handshake reply: a refused
// handshake, noise, a reply with a bad check byte, half a frame.
class GarbageEnd {
  public:
    explicit GarbageEnd(int master) : m_master(master), m_notifier(master, QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { Answer(); });
    }
    QByteArray received;

  private:
    void Answer() {
        char buffer[512];
        const ssize_t got = read(m_master, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        received.append(buffer, static_cast<int>(got));
        const QByteArray garbage = QByteArray::fromHex(
            "F5AA0400010005"
            "13375A00FF"
            "F5AA0400010100"
            "F5AA04");
        QVERIFY(write(m_master, garbage.constData(), static_cast<size_t>(garbage.size())) ==
                garbage.size());
    }

    int m_master;
    QSocketNotifier m_notifier;
};

bool FindEnds(CPage3& page) {
    return RunEventLoopUntil([&] { return !page.Finder()->Running(); }, FIND_BOUND_MS);
}

}  // namespace

class Page3FindTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void choosesTheAnsweringUnitAndMarksOnlyIt();
    void saysWhenNoPortAnswered();
    void cancelEndsItAndChoosesNothing();
    void anEchoIsMarkedAndNeverChosen_data();
    void anEchoIsMarkedAndNeverChosen();
    void noTransferStartsWhileItRuns();
    void theStartButtonsAreDisabledWhileItRuns();
    void itDoesNotRunWhileATransferRuns();
    void withNoPortListedThereIsNothingToFind();
};

void Page3FindTest::initTestCase() {
    QVERIFY2(QFile::exists(QString::fromStdString(unittest::UnitExecutable())),
             unittest::UnitExecutable().c_str());
}

void Page3FindTest::choosesTheAnsweringUnitAndMarksOnlyIt() {
    TestWindow w;
    unittest::TempDir files;
    const std::string saved = files.File("table.bin");
    unittest::UnitProcess silent;
    unittest::UnitProcess sound;
    QVERIFY2(silent.StartOnCom(5, {"--silent", "--timeout", "90", "--quiet"}),
             silent.Error().c_str());
    QVERIFY2(sound.StartOnCom(7, {"--exit-after", "download", "--save", saved, "--timeout", "90"}),
             sound.Error().c_str());
    QVERIFY(w.ports.Publish(2));
    QVERIFY(w.ports.Publish(9));
    w.Open();
    w.ShowPage(SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    GarbageEnd garbage(w.ports.Master(2));
    QCOMPARE(Items(page.m_portCombo), (QStringList{"Com2", "Com5", "Com7", "Com9"}));
    QCOMPARE(dlg.m_portNumber, 2);

    QStringList statuses;
    connect(page.Finder(), &CUnitFinder::Progressed, &page,
            [&] { statuses << page.FindStatus()->text(); });
    QTest::mouseClick(page.FindButton(), Qt::LeftButton);
    QVERIFY(page.Finder()->Running());
    QVERIFY(!page.FindButton()->isEnabled());
    QVERIFY(page.CancelFindButton()->isVisible());
    QVERIFY(FindEnds(page));

    // Only the unit that gave a valid reply is marked, and it is chosen as the operator would.
    QCOMPARE(Items(page.m_portCombo), (QStringList{"Com2", "Com5", "Com7 · 已应答", "Com9"}));
    QCOMPARE(dlg.m_portNumber, 7);
    QCOMPARE(page.m_portCombo->currentIndex(), 2);
    QVERIFY(page.DeviceLabel()->text().startsWith(w.ports.LinkPath(7)));
    QCOMPARE(page.FindStatus()->text(), QStringLiteral("找到设备：Com7 已应答。"));
    QVERIFY(page.FindButton()->isEnabled());
    QVERIFY(page.CancelFindButton()->isHidden());

    // Each port was told the bait and the handshake once, in list order, with progress shown.
    QCOMPARE(garbage.received, GREETING);
    QCOMPARE(w.ports.ReadFar(9, 50), GREETING);
    for (int k = 0; k < 4; ++k) {
        const QString trying = QStringLiteral("正在查找设备：Com%1（%2/4）…")
                                   .arg(QStringList{"2", "5", "7", "9"}[k])
                                   .arg(k + 1);
        QVERIFY2(statuses.contains(trying), qPrintable(statuses.join('\n')));
    }
    QVERIFY(!dlg.TransfersHeld());
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.ports.IsFree(2));
    QVERIFY(w.ports.IsFree(9));

    // The port was let go: a download to the unit found goes through at once.
    for (std::size_t k = 0; k < tarvex::TABLE_SIZE; ++k) {
        dlg.m_table.bytes[k] = static_cast<std::uint8_t>(k * 29 + 3);
    }
    w.services.realPauses = true;
    dlg.StartDownload();
    QVERIFY(dlg.IsBusy());
    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             sound.Output().c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    const std::optional<int> status = sound.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value() && *status == 0, sound.Output().c_str());
    QCOMPARE(ReadFile(saved),
             QByteArray(reinterpret_cast<const char*>(dlg.m_table.bytes), tarvex::TABLE_SIZE));
}

void Page3FindTest::saysWhenNoPortAnswered() {
    TestWindow w;
    unittest::UnitProcess silent;
    QVERIFY2(silent.StartOnCom(4, {"--silent", "--timeout", "90", "--quiet"}),
             silent.Error().c_str());
    QVERIFY(w.ports.Publish(3));
    w.Open();
    CPage3& page = *w.dlg->m_page3;
    GarbageEnd garbage(w.ports.Master(3));

    page.OnFindButton();
    QVERIFY(FindEnds(page));
    QCOMPARE(Items(page.m_portCombo), (QStringList{"Com3", "Com4"}));
    QCOMPARE(page.FindStatus()->text(),
             QStringLiteral("没有串口应答：请检查连接线、设备电源和波特率。"));
    QCOMPARE(w.dlg->m_portNumber, 3);
    QCOMPARE(page.m_portCombo->currentIndex(), 0);
    QCOMPARE(garbage.received, GREETING);
    QVERIFY(w.services.messages.empty());

    // A second find starts afresh and ends the same.
    page.OnFindButton();
    QVERIFY(FindEnds(page));
    QCOMPARE(garbage.received, GREETING + GREETING);
    QCOMPARE(Items(page.m_portCombo), (QStringList{"Com3", "Com4"}));
}

void Page3FindTest::anEchoIsMarkedAndNeverChosen_data() {
    QTest::addColumn<bool>("withUnit");
    QTest::newRow("an echo before the unit") << true;
    QTest::newRow("only an echo") << false;
}

// A loopback plug sends the handshake back byte for byte, which is what the unit's reply looks
// like; the bait it sends back too gives it away.
void Page3FindTest::anEchoIsMarkedAndNeverChosen() {
    QFETCH(bool, withUnit);
    TestWindow w;
    unittest::UnitProcess echo;
    unittest::UnitProcess sound;
    QVERIFY2(echo.StartOnCom(4, {"--echo", "--timeout", "90", "--quiet"}), echo.Error().c_str());
    if (withUnit) {
        QVERIFY2(sound.StartOnCom(6, {"--timeout", "90"}), sound.Error().c_str());
    } else {
        QVERIFY(w.ports.Publish(6));
    }
    w.Open();
    CPage3& page = *w.dlg->m_page3;
    QCOMPARE(w.dlg->m_portNumber, 4);

    page.OnFindButton();
    QVERIFY(FindEnds(page));
    if (withUnit) {
        QCOMPARE(Items(page.m_portCombo), (QStringList{"Com4 · 回显，不是设备", "Com6 · 已应答"}));
        QCOMPARE(w.dlg->m_portNumber, 6);
        QCOMPARE(page.FindStatus()->text(),
                 QStringLiteral("找到设备：Com6 已应答（Com4 回显，不是设备）。"));
    } else {
        QCOMPARE(Items(page.m_portCombo), (QStringList{"Com4 · 回显，不是设备", "Com6"}));
        QCOMPARE(w.dlg->m_portNumber, 4);  // nothing chosen for the operator
        QCOMPARE(
            page.FindStatus()->text(),
            QStringLiteral("没有设备应答：Com4 回显，不是设备；请检查连接线、设备电源和波特率。"));
    }
    QVERIFY(w.services.messages.empty());

    // A find that no longer hears the echo drops its mark.
    QVERIFY(echo.Stop().has_value());
    page.OnFindButton();
    QVERIFY(FindEnds(page));
    QVERIFY(!Items(page.m_portCombo).join(' ').contains(QStringLiteral("回显")));
}

void Page3FindTest::cancelEndsItAndChoosesNothing() {
    TestWindow w({2, 3, 8}, SERIAL_TAB);
    CPage3& page = *w.dlg->m_page3;
    GarbageEnd never(w.ports.Master(8));

    QTest::mouseClick(page.FindButton(), Qt::LeftButton);
    QVERIFY(RunEventLoopUntil(
        [&] { return page.FindStatus()->text() == QStringLiteral("正在查找设备：Com3（2/3）…"); },
        FIND_BOUND_MS));
    QTest::mouseClick(page.CancelFindButton(), Qt::LeftButton);

    // Over at once: the port being tried is let go, the next is never tried, nothing chosen.
    QVERIFY(!page.Finder()->Running());
    QCOMPARE(page.FindStatus()->text(), QStringLiteral("已取消查找。"));
    QVERIFY(page.CancelFindButton()->isHidden());
    QVERIFY(page.FindButton()->isEnabled());
    QVERIFY(!w.dlg->TransfersHeld());
    QVERIFY(w.ports.IsFree(3));
    QCOMPARE(Items(page.m_portCombo), (QStringList{"Com2", "Com3", "Com8"}));
    QCOMPARE(w.dlg->m_portNumber, 2);
    RunEventLoopFor(int{tarvex::PROBE_REPLY_MS} + 200);
    QVERIFY(never.received.isEmpty());
    QCOMPARE(w.ports.ReadFar(2, 50), GREETING);
    QCOMPARE(w.ports.ReadFar(3, 50), GREETING);
    QVERIFY(w.services.messages.empty());
}

void Page3FindTest::noTransferStartsWhileItRuns() {
    TestWindow w;
    unittest::UnitProcess sound;
    QVERIFY2(sound.StartOnCom(6, {"--exit-after", "download", "--timeout", "90"}),
             sound.Error().c_str());
    QVERIFY(w.ports.Publish(1));
    QVERIFY(w.ports.Publish(2));
    w.Open();
    w.ShowPage(PROGRAM_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    w.services.realPauses = true;

    page.OnFindButton();
    QVERIFY(page.Finder()->Running());
    QVERIFY(dlg.TransfersHeld());
    // The operator's download button, and both starts themselves: nothing happens.
    auto* download = dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1104"));
    QVERIFY(download != nullptr);
    QTest::mouseClick(download, Qt::LeftButton);
    dlg.StartDownload();
    dlg.StartClockSet();
    QVERIFY(!dlg.IsBusy());
    QVERIFY(!dlg.m_port->IsOpen());
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.services.pauses.empty());

    QVERIFY(FindEnds(page));
    QCOMPARE(dlg.m_portNumber, 6);
    QVERIFY(!dlg.TransfersHeld());
    QVERIFY2(sound.Output().find("block") == std::string::npos, sound.Output().c_str());

    // Afterwards a download starts as ever.
    QTest::mouseClick(download, Qt::LeftButton);
    QVERIFY(dlg.IsBusy());
    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             sound.Output().c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
}

// "下载" and the clock page's "保存" say by their look that they would do nothing now.
void Page3FindTest::theStartButtonsAreDisabledWhileItRuns() {
    TestWindow w({1, 2});
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    auto* download = dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1104"));
    QPushButton* save = dlg.m_page2->SaveButton();
    QVERIFY(download != nullptr);
    QVERIFY(download->isEnabled());
    QVERIFY(save->isEnabled());

    page.OnFindButton();
    QVERIFY(page.Finder()->Running());
    QVERIFY(!download->isEnabled());
    QVERIFY(!save->isEnabled());
    QVERIFY(FindEnds(page));
    QVERIFY(download->isEnabled());
    QVERIFY(save->isEnabled());

    // A cancelled find gives them back too.
    page.OnFindButton();
    QVERIFY(!download->isEnabled());
    page.OnCancelFind();
    QVERIFY(download->isEnabled());
    QVERIFY(save->isEnabled());
}

void Page3FindTest::itDoesNotRunWhileATransferRuns() {
    TestWindow w;
    unittest::UnitProcess slow;
    // The first handshake is ignored: the transfer holds its port until the resend at 2 s.
    QVERIFY2(slow.StartOnCom(3, {"--ignore-first", "1", "--exit-after", "download", "--timeout",
                                 "90", "--quiet"}),
             slow.Error().c_str());
    QVERIFY(w.ports.Publish(5));
    w.Open();
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    QCOMPARE(dlg.m_portNumber, 3);
    w.services.realPauses = true;

    dlg.StartDownload();
    QVERIFY(dlg.IsBusy());
    page.OnFindButton();
    QVERIFY(!page.Finder()->Running());
    QCOMPARE(page.FindStatus()->text(), QStringLiteral("正在传输，传输结束后才能查找设备。"));
    QVERIFY(page.FindButton()->isEnabled());
    QVERIFY(w.ports.ReadFar(5, 100).isEmpty());

    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             slow.Output().c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
}

void Page3FindTest::withNoPortListedThereIsNothingToFind() {
    TestWindow w;
    w.Open();
    CPage3& page = *w.dlg->m_page3;
    QCOMPARE(page.FindButton()->text(), QStringLiteral("查找设备"));
    QCOMPARE(page.FindButton()->accessibleName(), QStringLiteral("查找设备"));
    QTest::mouseClick(page.FindButton(), Qt::LeftButton);
    QVERIFY(!page.Finder()->Running());
    QCOMPARE(page.FindStatus()->text(), QStringLiteral("没有可以查找的串口。"));
    QVERIFY(!w.dlg->TransfersHeld());
}

QTEST_MAIN(Page3FindTest)
#include "page3_find_test.moc"
