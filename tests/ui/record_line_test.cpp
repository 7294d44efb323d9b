// The record from the window: a download from the program page writes its line and keeps its
// table, and the page's line says what the chosen unit last completed and whether it is the
// schedule the window holds now. The unit is tarvex-unit on a virtual COM port, in real time.
#include <QLabel>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "page1_fixture.h"
#include "site/record.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/unit_process.h"
#include "support/unit_test_case.h"
#include "ui/program/record_line.h"

using namespace tarvex;

namespace {

constexpr int TRANSFER_BOUND_MS = 60000;

std::vector<RecordEntry> Entries(const std::string& dir) {
    std::vector<std::string> warnings;
    return CRecord(dir + "/tarvex").Read(warnings);
}

}  // namespace

class RecordLineTest : public QObject, private UnitTestCase {
    Q_OBJECT

  private slots:
    void initTestCase() { RequireUnitProgram(); }
    void init() {
        m_state = std::make_unique<unittest::TempDir>();
        QVERIFY(m_state->Ok());
        ::setenv("XDG_STATE_HOME", m_state->Path().c_str(), 1);
    }
    void cleanup() { m_state.reset(); }

    void downloadIsRecordedAndTheLineFollowsTheTable();
    void lineSaysWhatTheRecordHoldsOnceTheWindowIsUp_data();
    void lineSaysWhatTheRecordHoldsOnceTheWindowIsUp();
    void cancelledClockSetIsRecorded();

  private:
    std::unique_ptr<unittest::TempDir> m_state;
};

void RecordLineTest::downloadIsRecordedAndTheLineFollowsTheTable() {
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    const std::string saved = m_state->File("got.tvx");
    PageFixture f(PageFixture::LATER);
    QVERIFY2(unit.StartOnCom(com, {"--exit-after", "download", "--timeout", "90", "--save", saved}),
             unit.Error().c_str());
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    f.AimAt(com, 115200);
    auto* line = f.page->findChild<CRecordLine*>(QStringLiteral("recordLine"));
    QVERIFY(line != nullptr);
    const QString address = QStringLiteral("COM%1").arg(com);
    line->Refresh();
    QCOMPARE(line->FullText(), QStringLiteral("%1：记录中没有完成的下载").arg(address));

    f.dlg->m_table.bytes[5] ^= 0x01;  // a table of its own, not the all-default one
    const ProgramTable sent = f.dlg->m_table;
    f.Click(1104);
    QVERIFY2(RunEventLoopUntil([&] { return !f.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});

    const std::vector<RecordEntry> entries = Entries(m_state->Path());
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].kind, RecordKind::Download);
    QCOMPARE(entries[0].outcome, RecordOutcome::Completed);
    QCOMPARE(QString::fromStdString(entries[0].address), address);
    QCOMPARE(entries[0].blocks, 40u);
    QCOMPARE(entries[0].sha256, TableSha256(sent));
    ProgramTable kept{};
    QVERIFY(CRecord(m_state->Path() + "/tarvex").ReadTable(entries[0].sha256, kept));
    QVERIFY(std::memcmp(kept.bytes, sent.bytes, TABLE_SIZE) == 0);
    QVERIFY(unit.Wait(std::chrono::seconds(20)).has_value());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent.bytes), TABLE_SIZE), ReadFile(saved));

    // The line follows by itself: the same table, then a changed one.
    QTRY_VERIFY_WITH_TIMEOUT(line->FullText().endsWith(QStringLiteral("与当前程序相同")), 5000);
    QVERIFY2(line->FullText().startsWith(address + QStringLiteral(" 上次完成的下载：")),
             qPrintable(line->FullText()));
    f.dlg->m_table.bytes[5] ^= 0x01;
    QTRY_VERIFY_WITH_TIMEOUT(line->FullText().endsWith(QStringLiteral("与当前程序不同")), 5000);

    // Another port chosen: that unit has nothing in the record.
    f.dlg->m_portNumber = static_cast<std::int32_t>(com + 10);
    QTRY_COMPARE_WITH_TIMEOUT(line->FullText(),
                              QStringLiteral("COM%1：记录中没有完成的下载").arg(com + 10), 5000);
}

void RecordLineTest::lineSaysWhatTheRecordHoldsOnceTheWindowIsUp_data() {
    QTest::addColumn<bool>("recorded");     // a completed download of the window's table
    QTest::addColumn<QString>("expected");  // how the line ends
    QTest::newRow("nothing recorded") << false << QStringLiteral("：记录中没有完成的下载");
    QTest::newRow("the table recorded") << true << QStringLiteral("，与当前程序相同");
}

// Nobody asks the line to read the record: it does so by itself once the window is on the
// screen, and nothing on the page moves when its text comes.
void RecordLineTest::lineSaysWhatTheRecordHoldsOnceTheWindowIsUp() {
    QFETCH(bool, recorded);
    QFETCH(QString, expected);
    PageFixture f(PageFixture::LATER);
    f.Open();
    const unsigned com = NextCom();
    f.dlg->m_portNumber = static_cast<std::int32_t>(com);
    if (recorded) {
        RecordEntry entry;
        entry.time = "2026-12-31T04:30:00+01:00";
        entry.host = RecordHostName();
        entry.address = "COM" + std::to_string(com);
        entry.sha256 = TableSha256(f.dlg->m_table);
        entry.kind = RecordKind::Download;
        entry.outcome = RecordOutcome::Completed;
        entry.blocks = 40;
        std::string error;
        QVERIFY2(CRecord(m_state->Path() + "/tarvex").Append(entry, &f.dlg->m_table, error),
                 error.c_str());
    }
    f.dlg->show();
    // The layouts settle; nothing is painted yet, so the record is not read yet either.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    f.page = f.dlg->m_page1;
    auto* line = f.page->findChild<CRecordLine*>(QStringLiteral("recordLine"));
    QVERIFY(line != nullptr);
    QCOMPARE(line->text(), QString());
    const QList<QWidget*> widgets = f.page->findChildren<QWidget*>();
    QList<QRect> before;
    for (QWidget* w : widgets) {
        before << QRect(w->mapTo(f.page, QPoint(0, 0)), w->size());
    }

    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    QTRY_VERIFY_WITH_TIMEOUT(line->FullText().endsWith(expected), 5000);
    const QString unit = QStringLiteral("COM%1").arg(com);
    QVERIFY2(line->FullText().startsWith(
                 recorded ? unit + QStringLiteral(" 上次完成的下载：2026-12-31 04:30:00") : unit),
             qPrintable(line->FullText()));
    QCOMPARE(line->text(), line->FullText());  // the page has room for it whole
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (qsizetype k = 0; k < widgets.size(); ++k) {
        QCOMPARE(QRect(widgets[k]->mapTo(f.page, QPoint(0, 0)), widgets[k]->size()), before[k]);
    }
}

void RecordLineTest::cancelledClockSetIsRecorded() {
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    PageFixture f(PageFixture::LATER);
    QVERIFY2(unit.StartOnCom(com, {"--silent", "--timeout", "90"}), unit.Error().c_str());
    f.Show();
    f.AimAt(com, 115200);
    f.dlg->StartClockSet();
    QVERIFY(f.dlg->IsBusy());
    f.dlg->CancelTransfer();
    QTRY_VERIFY_WITH_TIMEOUT(!f.dlg->IsBusy(), 10000);
    const std::vector<RecordEntry> entries = Entries(m_state->Path());
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].kind, RecordKind::ClockSet);
    QCOMPARE(entries[0].outcome, RecordOutcome::Cancelled);
    QCOMPARE(entries[0].sha256, std::string());
}

QTEST_MAIN(RecordLineTest)
#include "record_line_test.moc"
