// The clock page's status line: what it says at each step of a clock set (from the window's
// progress reports), and once over a real line, with tarvex-unit taking the clock.
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include "link/clock.h"
#include "link/transfer.h"
#include "support/event_loop_wait.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "support/unit_test_case.h"
#include "ui/clock/page2.h"

using namespace tarvex;

namespace {

// Bounds the wait for the real clock set, in milliseconds: a transfer that does not end fails the
// test after 60 seconds instead of hanging it.
constexpr int TRANSFER_BOUND_MS = 60000;

// Builds one report by hand. Without a third argument the clock is value-initialised, so a row
// that expects a time in the text has to pass SENT or RESENT.
TransferProgress Step(TransferEvent event, TransferMode mode, ClockBytes clock = {}) {
    TransferProgress progress;
    progress.event = event;
    progress.mode = mode;
    progress.clock = clock;
    return progress;
}

// The two times lie two seconds apart so that the texts show which one the line took: 14:30:00
// before the resend, 14:30:02 after it. 7 March 2016 is a Monday, hence 星期一.
const ClockBytes SENT = ComposeClockBytes(2016, 3, 7, 14, 30, 0);
const ClockBytes RESENT = ComposeClockBytes(2016, 3, 7, 14, 30, 2);

}  // namespace

// Lets a QVariant, and so a test data column, hold the vector. The macro specialises a Qt
// template, so it has to stand outside every namespace.
Q_DECLARE_METATYPE(std::vector<tarvex::TransferProgress>)

class ClockStatusTest : public QObject, private UnitTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void saysEachStep_data();
    void saysEachStep();
    void aClockSetOverTheLineEndsWithTheTimeSent();
};

void ClockStatusTest::initTestCase() {
    RequireUnitProgram();
}

// In each row shown[k] is the text expected straight after reports[k], so the two lists must be
// equally long.
void ClockStatusTest::saysEachStep_data() {
    using E = TransferEvent;
    QTest::addColumn<std::vector<TransferProgress>>("reports");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("completed, with a resend of the clock frame")
        << std::vector{Step(E::Started, ClockSet), Step(E::ClockSent, ClockSet, SENT),
                       Step(E::ControlResent, ClockSet, RESENT),
                       Step(E::Completed, ClockSet, RESENT)}
        << QStringList{"正在校时：联机…", "正在校时：已发送 2016-03-07 14:30:00 星期一",
                       "正在校时：已发送 2016-03-07 14:30:02 星期一（重发 1 次）",
                       "校时完成：设备时间已设为 2016-03-07 14:30:02 星期一"};
    // No ClockSent comes here, so the line stays at 联机 while the count climbs 1, 2, 3, and the
    // failure text keeps the 3.
    QTest::newRow("no reply: the resends, then not completed")
        << std::vector{Step(E::Started, ClockSet), Step(E::ControlResent, ClockSet),
                       Step(E::ControlResent, ClockSet), Step(E::ControlResent, ClockSet),
                       Step(E::Failed, ClockSet)}
        << QStringList{"正在校时：联机…", "正在校时：联机…（重发 1 次）",
                       "正在校时：联机…（重发 2 次）", "正在校时：联机…（重发 3 次）",
                       "校时未完成：设备没有确认（重发 3 次）"};
    QTest::newRow("ended early by the unit")
        << std::vector{Step(E::Started, ClockSet), Step(E::EndedEarly, ClockSet)}
        << QStringList{"正在校时：联机…", "校时未完成：设备提前结束了校时"};
    // The count has to restart with the second Started: one resend came before the cancel, yet the
    // last text mentions none.
    QTest::newRow("cancelled, and a new clock set forgets the resends")
        << std::vector{Step(E::Started, ClockSet), Step(E::ControlResent, ClockSet),
                       Step(E::Cancelled, ClockSet), Step(E::Started, ClockSet),
                       Step(E::ClockSent, ClockSet, SENT)}
        << QStringList{"正在校时：联机…", "正在校时：联机…（重发 1 次）", "校时已取消",
                       "正在校时：联机…", "正在校时：已发送 2016-03-07 14:30:00 星期一"};
    // Reports of mode Download must not touch the line, so the cancelled text is expected twice
    // more.
    QTest::newRow("a download leaves it as it was")
        << std::vector{Step(E::Started, ClockSet), Step(E::Cancelled, ClockSet),
                       Step(E::Started, Download), Step(E::Failed, Download)}
        << QStringList{"正在校时：联机…", "校时已取消", "校时已取消", "校时已取消"};
}

void ClockStatusTest::saysEachStep() {
    QFETCH(std::vector<TransferProgress>, reports);
    QFETCH(QStringList, shown);
    QCOMPARE(static_cast<qsizetype>(reports.size()), shown.size());
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    const QLabel* status = dlg.m_page2->ClockStatus();
    QCOMPARE(status->objectName(), QStringLiteral("clockStatus"));
    QVERIFY(status->text().isEmpty());
    for (std::size_t k = 0; k < reports.size(); ++k) {
        // The signal is emitted directly, so no line is needed. The text is compared without
        // running the event loop, so it has to be set before emit returns.
        emit dlg.TransferProgressed(reports[k]);
        QCOMPARE(status->text(), shown[static_cast<qsizetype>(k)]);
        QCOMPARE(status->accessibleDescription(), status->text());
    }
}

void ClockStatusTest::aClockSetOverTheLineEndsWithTheTimeSent() {
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(unit.StartOnCom(com, {"--exit-after", "clock", "--timeout", "90"}),
             unit.Error().c_str());
    CTarvexDlg& dlg = w.Open();
    w.AimAt(com, 115200);
    w.ShowPage(CLOCK_TAB);
    CPage2& page = *dlg.m_page2;
    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    // Checked with no wait after the click: the first text must be there as soon as the click
    // returns.
    QCOMPARE(page.ClockStatus()->text(), QStringLiteral("正在校时：联机…"));
    QVERIFY2(RunEventLoopUntil([&] { return !dlg.IsBusy(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(page.ClockStatus()->text(),
             QStringLiteral("校时完成：设备时间已设为 2024-05-01 13:45:30 星期三"));
    QVERIFY(page.ClockStatus()->isVisible());
    // The label's geometry is in its parent's coordinates; adding the parent's position moves it
    // one level up before it is held against the page.
    QVERIFY(page.rect().contains(
        page.ClockStatus()->geometry().translated(page.ClockStatus()->parentWidget()->pos())));
    // The unit's own output proves that the time arrived, not just that the window says so.
    QVERIFY(unit.Output().find("clock set: 2024-05-01 13:45:30 Wednesday") != std::string::npos);
}

QTEST_MAIN(ClockStatusTest)
#include "clock_status_test.moc"
