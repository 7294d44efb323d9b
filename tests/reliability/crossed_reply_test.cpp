// A reply from one exchange that reaches the next: the real window, serial port and link code
// against tarvex-unit behind a line proxy that holds one reply back. The download it answers ends
// (the operator's "取消", or the resends running out) and "下载" is pressed again at once; the held
// reply arrives after the new handshake has gone out, so the unit has already forgotten the
// blocks it took before. Whatever the window reports, "数据下载完成！" must mean that the unit
// holds the whole table.
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

#include "app/tarvex_dlg.h"
#include "line_proxy.h"
#include "link/frame.h"
#include "link/messages.h"
#include "schedule/program_table.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/recording_services.h"
#include "support/unit_process.h"

namespace {

constexpr unsigned COM = 7;
constexpr int OUTCOME_BOUND_MS = 60000;
// The block whose acceptance is held back, late in the table so that a download that jumps on
// from it has only two blocks left to send.
constexpr unsigned HELD_PROGRAM = 4;
constexpr unsigned HELD_BLOCK = 8;

enum class Ending { Cancelled, ResendsRanOut };

}  // namespace

class CrossedReplyTest : public QObject {
    Q_OBJECT

  private slots:
    void heldReplyReachesTheNextDownload_data();
    void heldReplyReachesTheNextDownload();
};

void CrossedReplyTest::heldReplyReachesTheNextDownload_data() {
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("holdMs");
    // Cancelled as the block goes out: the cancel's pause and the new start's settle pause put the
    // new handshake on the line a second later; the reply comes half a second after that.
    QTest::newRow("cancelled, pressed again") << static_cast<int>(Ending::Cancelled) << 1500;
    // The resends of the block wait behind the held reply, so no reply comes for 8 s and the
    // download fails; pressed again when "数据发送失败！" is shown.
    QTest::newRow("failed, pressed again") << static_cast<int>(Ending::ResendsRanOut) << 9500;
}

void CrossedReplyTest::heldReplyReachesTheNextDownload() {
    QFETCH(int, ending);
    QFETCH(int, holdMs);
    unittest::ScopedRuntimeDir runtime;
    unittest::TempDir files;
    QVERIFY(runtime.Ok() && files.Ok());

    const std::string saved = files.File("unit-table.bin");
    unittest::UnitProcess unit;
    QVERIFY2(unit.Start({"--save", saved}), unit.Error().c_str());
    LineProxy proxy;
    bool held = false;
    // Runs on the proxy's thread: while it sleeps, nothing crosses the line either way.
    const LineProxy::Filter holdOnce = [&held, holdMs](std::vector<std::uint8_t> frame) {
        if (!held && frame.size() == 7 && frame[3] == HELD_PROGRAM && frame[4] == HELD_BLOCK &&
            frame[5] == tarvex::STATUS_ACCEPTED) {
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        }
        return frame;
    };
    QVERIFY2(proxy.Start(runtime.ComLink(COM), unit.DevicePath(), holdOnce), proxy.Error().c_str());

    RecordingServices services;
    services.realPauses = true;
    auto dlg = std::make_unique<CTarvexDlg>(services);
    for (std::size_t k = 0; k < tarvex::TABLE_SIZE; ++k) {
        dlg->m_table.bytes[k] = static_cast<std::uint8_t>(k * 13 + (k >> 7));
    }
    dlg->m_portNumber = static_cast<std::int32_t>(COM);
    dlg->m_baudRate = 115200;
    QPushButton* download = dlg->findChild<QPushButton*>(QStringLiteral("1104"));
    QVERIFY(download != nullptr);

    unsigned starts = 0;
    QObject::connect(dlg.get(), &CTarvexDlg::TransferProgressed, dlg.get(),
                     [&](const tarvex::TransferProgress& progress) {
                         if (progress.event == tarvex::TransferEvent::Started) {
                             ++starts;
                         }
                         if (ending == static_cast<int>(Ending::Cancelled) && starts == 1 &&
                             progress.event == tarvex::TransferEvent::BlockSent &&
                             progress.program == HELD_PROGRAM && progress.block == HELD_BLOCK) {
                             QTimer::singleShot(0, dlg.get(), [&] {
                                 dlg->CancelTransfer();
                                 download->click();
                             });
                         }
                     });
    const QString failed = QString::fromUtf8(tarvex::TEXT_SEND_FAILED);
    const QString complete = QString::fromUtf8(tarvex::TEXT_DOWNLOAD_COMPLETE);
    services.onMessage = [&](const RecordedMessage& m) {
        if (m.text == failed && starts == 1) {
            QTimer::singleShot(0, dlg.get(), [&] { download->click(); });
        }
    };

    download->click();
    QVERIFY2(
        RunEventLoopUntil([&] { return services.Texts().contains(complete); }, OUTCOME_BOUND_MS),
        qPrintable(services.Texts().join(" | ") +
                   "; unit said: " + QString::fromStdString(unit.Output())));
    QVERIFY(held);
    QCOMPARE(starts, 2u);
    const QStringList expected = ending == static_cast<int>(Ending::Cancelled)
                                     ? QStringList{complete}
                                     : QStringList{failed, complete};
    QCOMPARE(services.Texts(), expected);

    // The unit writes its table when an end frame finds every block there.
    RunEventLoopUntil(
        [&] { return ReadFile(saved).size() == static_cast<int>(tarvex::TABLE_SIZE); }, 5000);
    const std::string said = unit.Output();
    QVERIFY2(said.find("end frame with blocks missing") == std::string::npos, said.c_str());
    QVERIFY2(QFile::exists(QString::fromStdString(saved)),
             ("the window reported completion; the unit kept no table: " + said).c_str());
    QCOMPARE(ReadFile(saved),
             QByteArray(reinterpret_cast<const char*>(dlg->m_table.bytes), tarvex::TABLE_SIZE));
    proxy.Stop();
    unit.Stop();
}

QTEST_MAIN(CrossedReplyTest)
#include "crossed_reply_test.moc"
