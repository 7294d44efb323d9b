// Closing a changed window while a download runs: the question comes once, and each answer does
// what it says without disturbing the download it leaves running. (An unchanged window closed
// mid-download goes at once; the fault matrix runs that in a process of its own.) Against
// tarvex-unit on a virtual COM port, in real time.
#include <QFile>
#include <QTemporaryDir>

#include "link/transfer.h"
#include "page1_fixture.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/unit_process.h"
#include "support/unit_test_case.h"

using namespace tarvex;

namespace {

constexpr int TRANSFER_BOUND_MS = 60000;

}  // namespace

class CloseMidDownloadTest : public QObject, private UnitTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void closingAChangedWindowMidDownload_data();
    void closingAChangedWindowMidDownload();
};

void CloseMidDownloadTest::initTestCase() {
    RequireUnitProgram();
}

void CloseMidDownloadTest::closingAChangedWindowMidDownload_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savePath");  // what the save chooser answers; empty: cancelled
    QTest::addColumn<bool>("closes");
    QTest::newRow("取消") << 2 << QString() << false;
    QTest::newRow("保存, chooser cancelled") << 0 << QString() << false;
    QTest::newRow("保存") << 0 << QStringLiteral("kept.tvx") << true;
}

void CloseMidDownloadTest::closingAChangedWindowMidDownload() {
    QFETCH(int, answer);
    QFETCH(QString, savePath);
    QFETCH(bool, closes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString unitTable = dir.filePath(QStringLiteral("unit-table.bin"));
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    PageFixture f(PageFixture::LATER);
    QVERIFY2(unit.StartOnCom(com, {"--save", unitTable.toStdString(), "--timeout", "90"}),
             unit.Error().c_str());
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.AimAt(com, 115200);
    f.Click(1097);  // an entry the window has not saved
    const QByteArray table = TableBytes(f.dlg->m_table);

    f.services.answers.push_back(answer);
    if (!savePath.isEmpty()) {
        f.services.savePaths.push_back(dir.filePath(savePath));
    }
    std::optional<bool> closed;
    QObject::connect(f.dlg.get(), &CTarvexDlg::TransferProgressed, f.dlg.get(),
                     [&](const TransferProgress& progress) {
                         if (!closed && progress.event == TransferEvent::BlockSent &&
                             progress.program == 2 && progress.block == 3) {
                             // The close box, as an event of its own while blocks flow.
                             closed = false;
                             QTimer::singleShot(0, f.dlg.get(), [&] { closed = f.dlg->close(); });
                         }
                     });
    f.Click(1104);
    QVERIFY(RunEventLoopUntil([&] { return closed.has_value() && !f.services.questions.empty(); },
                              TRANSFER_BOUND_MS));
    QCOMPARE(f.services.questions.size(), 1u);
    QCOMPARE(f.services.questions[0].text, QStringLiteral("程序已修改，是否保存？"));
    QCOMPARE(*closed, closes);
    QCOMPARE(f.dlg->isVisible(), !closes);
    if (closes) {
        // Closed only once the schedule is in the file.
        QCOMPARE(ReadFile(dir.filePath(savePath)), table);
        return;
    }
    // Still open: the download goes on to its end, and the unit has the whole table.
    QVERIFY2(RunEventLoopUntil([&] { return !f.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QVERIFY(RunEventLoopUntil([&] { return ReadFile(unitTable).size() == TABLE_SIZE; }, 5000));
    QCOMPARE(ReadFile(unitTable), table);
    QCOMPARE(f.services.questions.size(), 1u);
}

QTEST_MAIN(CloseMidDownloadTest)
#include "close_mid_download_test.moc"
