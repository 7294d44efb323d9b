// "取消" beside "下载" and beside the clock page's "保存": there only while a transfer runs, and a
// cancel leaves everything ready for the next transfer. Against tarvex-unit on virtual COM ports,
// in real time.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "link/transfer.h"
#include "page1_fixture.h"
#include "support/event_loop_wait.h"
#include "support/unit_process.h"
#include "support/unit_test_case.h"
#include "ui/clock/page2.h"

using namespace tarvex;

namespace {

constexpr int TRANSFER_BOUND_MS = 60000;

}  // namespace

class TransferCancelTest : public QObject, private UnitTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cancelEndsAStuckDownloadAndTheNextOneCompletes_data();
    void cancelEndsAStuckDownloadAndTheNextOneCompletes();
    void cancelEndsAClockSetFromTheClockPage();
    void cancelIsThereOnlyWhileATransferRuns();
};

void TransferCancelTest::initTestCase() {
    RequireUnitProgram();
}

void TransferCancelTest::cancelEndsAStuckDownloadAndTheNextOneCompletes_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("runBeforeCancelMs");
    // What the progress says after the cancel: how far the download got.
    QTest::addColumn<QString>("cancelled");
    // Long enough for the first resends; the failure would come only at 8 s.
    QTest::newRow("silent unit") << QStringList{"--silent"} << 3000
                                 << QStringLiteral("^已取消：还没有发送程序$");
    // Every reply comes after the resend and names a block already answered: no end of its own.
    QTest::newRow("replies 2.1 s late") << QStringList{"--delay", "2100"} << 3000
                                        << QStringLiteral("^已取消：(第\\d+/40块|还没有发送程序)$");
    // Status 2 to every block, for ever: no end of its own either.
    QTest::newRow("status 2 for ever")
        << QStringList{"--busy"} << 3000 << QStringLiteral("^已取消：第1/40块$");
}

void TransferCancelTest::cancelEndsAStuckDownloadAndTheNextOneCompletes() {
    QFETCH(QStringList, faults);
    QFETCH(int, runBeforeCancelMs);
    QFETCH(QString, cancelled);
    const unsigned stuckCom = NextCom();
    std::vector<std::string> args = UnitArgs({"--timeout", "90"}, faults);
    // Both units are there before the window, which lists the ports once.
    const unsigned soundCom = NextCom();
    unittest::UnitProcess stuck;
    unittest::UnitProcess sound;
    PageFixture f(PageFixture::LATER);
    QVERIFY2(stuck.StartOnCom(stuckCom, args), stuck.Error().c_str());
    QVERIFY2(sound.StartOnCom(soundCom, {"--exit-after", "download", "--timeout", "90"}),
             sound.Error().c_str());

    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.AimAt(stuckCom, 115200);
    auto* cancel = f.page->findChild<QPushButton*>(QStringLiteral("cancelTransfer"));
    auto* progress = f.page->findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    QVERIFY(cancel != nullptr && progress != nullptr);

    f.Click(1104);
    QVERIFY(f.dlg->IsBusy());
    QVERIFY(cancel->isVisible());
    RunEventLoopFor(runBeforeCancelMs);
    QVERIFY2(f.dlg->IsBusy(), stuck.Output().c_str());

    // The cancel's own steps (with the port's settle pause) run inside the click.
    QElapsedTimer clicked;
    clicked.start();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY2(clicked.elapsed() < TARVEX_CANCEL_BOUND_MS,
             qPrintable(QString::number(clicked.elapsed())));
    QVERIFY(!f.dlg->IsBusy());
    QVERIFY(!cancel->isVisible());
    QVERIFY2(QRegularExpression(cancelled).match(progress->text()).hasMatch(),
             qPrintable(progress->text()));
    QVERIFY(RunEventLoopUntil([&] { return !f.dlg->m_port->IsOpen(); }, 2000));
    // No box, then or when the resends would have run out.
    RunEventLoopFor(6000);
    QCOMPARE(f.services.Texts(), QStringList{});
    QVERIFY(!f.dlg->IsBusy());

    // Everything is ready for the next download, which completes against a sound unit.
    f.dlg->m_portNumber = static_cast<std::int32_t>(soundCom);
    f.Click(1104);
    QVERIFY(RunEventLoopUntil([&] { return !f.services.messages.empty(); }, TRANSFER_BOUND_MS));
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QCOMPARE(progress->text(), QStringLiteral("就绪"));
    const std::optional<int> status = sound.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value(), sound.Output().c_str());
    QCOMPARE(*status, 0);
}

void TransferCancelTest::cancelEndsAClockSetFromTheClockPage() {
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    PageFixture f(PageFixture::LATER);
    QVERIFY2(unit.StartOnCom(com, {"--silent", "--timeout", "90"}), unit.Error().c_str());

    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.AimAt(com, 115200);
    f.dlg->m_tab->setCurrentIndex(1);
    CPage2* clockPage = f.dlg->m_page2;
    QVERIFY(!clockPage->CancelButton()->isVisible());

    QTest::mouseClick(clockPage->SaveButton(), Qt::LeftButton);
    QVERIFY(f.dlg->IsBusy());
    QCOMPARE(f.dlg->Transfer().Mode(), ClockSet);
    QVERIFY(clockPage->CancelButton()->isVisible());
    RunEventLoopFor(2500);

    QTest::mouseClick(clockPage->CancelButton(), Qt::LeftButton);
    QVERIFY(!f.dlg->IsBusy());
    QVERIFY(!clockPage->CancelButton()->isVisible());
    RunEventLoopFor(6000);
    QCOMPARE(f.services.Texts(), QStringList{});

    // The next clock set starts as the first did.
    QTest::mouseClick(clockPage->SaveButton(), Qt::LeftButton);
    QVERIFY(f.dlg->IsBusy());
    QTest::mouseClick(clockPage->CancelButton(), Qt::LeftButton);
    QVERIFY(!f.dlg->IsBusy());
}

void TransferCancelTest::cancelIsThereOnlyWhileATransferRuns() {
    // No unit on this number: the port cannot be opened, nothing runs, and no "取消" appears.
    PageFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.dlg->m_portNumber = static_cast<std::int32_t>(NextCom());
    f.dlg->m_baudRate = 115200;
    auto* cancel = f.page->findChild<QPushButton*>(QStringLiteral("cancelTransfer"));
    QVERIFY(cancel != nullptr);
    QVERIFY(!cancel->isVisible());
    const QRect before(cancel->mapTo(f.page, QPoint(0, 0)), cancel->size());
    f.Click(1104);
    QVERIFY(!f.dlg->IsBusy());
    QVERIFY(!cancel->isVisible());
    QCOMPARE(f.services.messages.size(), std::size_t{1});  // the port-open warning alone
    // Its place is kept while hidden, so the row does not move when it comes.
    QVERIFY(!before.isEmpty());
    QVERIFY(f.page->rect().contains(before));
}

QTEST_MAIN(TransferCancelTest)
#include "transfer_cancel_test.moc"
