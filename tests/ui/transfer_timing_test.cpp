// The window's download and clock set over the in-memory port, started by the pages' own
// buttons, with the simulated unit at the far end answering late, twice, byte by byte or not at
// all. The retry timer and the hand-offs through the window's queue are real.
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "link/transfer.h"
#include "serial/com_ports.h"
#include "support/event_loop_wait.h"
#include "support/memory_port.h"
#include "support/random_table.h"
#include "support/test_window.h"
#include "ui/clock/page2.h"
#include "ui/program/page1.h"

using namespace tarvex;
using namespace tarvex::test;

Q_DECLARE_METATYPE(const TimingCase*)

namespace {

// Three resends of 2 s at the most, and the replies' own delays.
constexpr int TRANSFER_BOUND_MS = 30000;
constexpr unsigned DOWNLOAD_FRAMES = 42;  // the handshake, 40 blocks, the end frame
constexpr unsigned CLOCK_SET_FRAMES = 2;  // the handshake and the clock frame
constexpr unsigned COM = 4;
constexpr int BAUD = 9600;

// A window whose ports are in-memory ones with `unit` at their far end, aimed at COM 4.
struct MemoryWindow : TestWindow {
    explicit MemoryWindow(const TimingCase& timing, WindowTab tab) {
        makePort = [this, &timing] {
            auto port = std::make_unique<CMemoryPort>(UnitFarEnd(unit), timing.script);
            this->port = port.get();
            return port;
        };
        Open();
        ShowPage(tab);
        dlg->m_portNumber = COM;
        dlg->m_baudRate = BAUD;
        QObject::connect(dlg.get(), &CTarvexDlg::TransferProgressed, dlg.get(),
                         [this](const TransferProgress& progress) {
                             switch (progress.event) {
                                 case TransferEvent::Completed:
                                 case TransferEvent::EndedEarly:
                                 case TransferEvent::Failed:
                                 case TransferEvent::Cancelled:
                                     ended.push_back(progress.event);
                                     break;
                                 case TransferEvent::Started:
                                 case TransferEvent::BlockSent:
                                 case TransferEvent::BlockResent:
                                 case TransferEvent::ControlResent:
                                 case TransferEvent::ClockSent:
                                     break;
                             }
                         });
    }

    // Waits for the transfer's end, which must be its completion, over the port aimed at.
    void ExpectCompleted() {
        QVERIFY2(RunEventLoopUntil([&] { return !ended.empty(); }, TRANSFER_BOUND_MS),
                 "the transfer never ended");
        QCOMPARE(ended, std::vector<TransferEvent>{TransferEvent::Completed});
        QVERIFY(!dlg->IsBusy());
        QVERIFY(port != nullptr);
        QCOMPARE(port->ComNumber(), COM);
        QCOMPARE(port->DevicePath(), ComDevicePath(COM));
        QCOMPARE(port->BaudRate(), BAUD);
        QCOMPARE(port->Openings(), 1u);
    }

    void ExpectFrames(const TimingCase& timing, unsigned undisturbed) const {
        const unsigned expected = undisturbed + timing.extraFrames;
        if (timing.exact) {
            QCOMPARE(unit.FramesReceived(), expected);
        } else {
            QVERIFY2(unit.FramesReceived() >= expected,
                     qPrintable(QString::number(unit.FramesReceived())));
        }
    }

    unit::UnitCore unit{unit::UnitFaults{}};
    CMemoryPort* port = nullptr;
    std::vector<TransferEvent> ended;
};

}  // namespace

class TransferTimingTest : public QObject {
    Q_OBJECT

  private slots:
    void downloadReachesTheUnitWhole_data() { Timings(); }
    void downloadReachesTheUnitWhole();
    void clockSetReachesTheUnit_data() { Timings(); }
    void clockSetReachesTheUnit();

  private:
    static void Timings() {
        QTest::addColumn<const TimingCase*>("timing");
        for (const TimingCase& timing : TimingCases()) {
            QTest::newRow(timing.name) << &timing;
        }
    }
};

void TransferTimingTest::downloadReachesTheUnitWhole() {
    QFETCH(const TimingCase*, timing);
    MemoryWindow w(*timing, PROGRAM_TAB);
    w.dlg->m_table = unittest::RandomTable(4);

    QTest::mouseClick(w.dlg->m_page1->findChild<QPushButton*>(QStringLiteral("1104")),
                      Qt::LeftButton);
    w.ExpectCompleted();
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QCOMPARE(w.unit.DownloadsCompleted(), 1u);
    QVERIFY(TableBytes(w.unit.CompletedTable()) == TableBytes(w.dlg->m_table));
    w.ExpectFrames(*timing, DOWNLOAD_FRAMES);
}

void TransferTimingTest::clockSetReachesTheUnit() {
    QFETCH(const TimingCase*, timing);
    MemoryWindow w(*timing, CLOCK_TAB);
    CPage2& page = *w.dlg->m_page2;
    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));

    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    w.ExpectCompleted();
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.unit.ClocksSet() >= 1u);
    QCOMPARE(w.unit.Clock(), (ClockBytes{24, 5, 1, 13, 45, 30, 3}));
    QCOMPARE(w.unit.DownloadsCompleted(), 0u);
    w.ExpectFrames(*timing, CLOCK_SET_FRAMES);
}

QTEST_MAIN(TransferTimingTest)
#include "transfer_timing_test.moc"
