// End to end: the real main window, CSerialPort and link code against tarvex-unit on a virtual
// COM port, in real time (pauses included).
#include <cmath>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/window_services.h"
#include "link/clock.h"
#include "schedule/program_table.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "support/unit_test_case.h"
#include "ui/clock/computer_clock.h"
#include "ui/clock/page2.h"

namespace {

// Long enough for any transfer here on a slow machine; a transfer that hangs fails the test
// instead of hanging it.
constexpr int TRANSFER_BOUND_MS = 60000;

// A table in which every block differs from every other, with some entries marked in use.
void FillTable(tarvex::ProgramTable& table, unsigned seed) {
    for (std::size_t k = 0; k < tarvex::TABLE_SIZE; ++k) {
        // Multiplying by the odd 37 gives 256 different low bytes in a row; the XOR with k >> 8
        // keeps the next 256 from repeating them. With seed 0, byte 0 is 0x00 and byte 256 is
        // 0x01, where 256 * 37 alone would give 0x00 again.
        table.bytes[k] = static_cast<std::uint8_t>((k * 37 + seed) ^ (k >> 8));
    }
    for (unsigned p = 0; p < tarvex::PROGRAM_COUNT; ++p) {
        for (unsigned i = 0; i < tarvex::ENTRIES_PER_PROGRAM; ++i) {
            // Overwrites the pattern, so it has to follow the fill above. Program index p gets 3p
            // + 1 entries in use: 1, 4, 7 and 10, the counts the download test looks for in the
            // unit's output.
            table.Entry(p, i)[tarvex::entry_byte::PRESENCE] =
                i <= p * 3 ? tarvex::PRESENCE_MARK : 0;
        }
    }
}

// Counts whole lines equal to the given one. A last line still lacking its newline is not counted.
int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    std::size_t at = 0;
    while ((at = text.find(line + "\n", at)) != std::string::npos) {
        // A match must also start a line, or "first handshake" would count as "handshake".
        if (at == 0 || text[at - 1] == '\n') {
            ++count;
        }
        // Stops on the newline of the match, which then serves as the start-of-line mark for a
        // repeat directly below.
        at += line.size();
    }
    return count;
}

}  // namespace

// Each test starts a unit process on a COM number, aims the window at the same number, starts a
// transfer and runs the event loop until the window or the unit has finished. The outcome is then
// judged from both sides: the messages the window recorded, and the unit's output, exit status or
// saved file.
class LinkEndToEndTest : public QObject, private UnitTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void downloadReachesTheUnitByteForByte_data();
    void downloadReachesTheUnitByteForByte();
    void clockSetReachesTheUnit();
    void silentUnitFailsTheDownload();
    void repeatedLastReplyCompletesOnce_data();
    void repeatedLastReplyCompletesOnce();
    void computerTimeGoesOutOnTheSecond();

  private:
    // Shared by all tests of the class; file names carry the COM number, so runs on different
    // numbers keep their files apart.
    unittest::TempDir m_files;
};

// Qt Test runs this before the other slots and skips them all if it fails.
void LinkEndToEndTest::initTestCase() {
    QVERIFY(m_files.Ok());
    RequireUnitProgram();
}

// The faults are extra arguments for the unit. The test body does not look at them: every row must
// end in the same success, whatever resends or noise lie on the way.
void LinkEndToEndTest::downloadReachesTheUnitByteForByte_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("baud");
    QTest::newRow("no fault") << QStringList{} << 115200;
    QTest::newRow("no fault at 9600") << QStringList{} << 9600;
    QTest::newRow("status 2 to block 3 of program 2")
        << QStringList{"--ask-resend", "2:3"} << 19200;
    QTest::newRow("status 2 to the last block") << QStringList{"--ask-resend", "4:10"} << 115200;
    QTest::newRow("status 0 to block 5 of program 1, starting over")
        << QStringList{"--reject-block", "1:5:0"} << 115200;
    QTest::newRow("noise before every reply") << QStringList{"--noise", "25"} << 115200;
    QTest::newRow("0x55 sync with noise") << QStringList{"--alt-sync", "--noise", "3"} << 115200;
    QTest::newRow("reply bytes spread out") << QStringList{"--spread", "1"} << 115200;
    QTest::newRow("paced at the line's speed") << QStringList{"--line-pace"} << 115200;
    QTest::newRow("first handshake ignored") << QStringList{"--ignore-first", "1"} << 115200;
}

void LinkEndToEndTest::downloadReachesTheUnitByteForByte() {
    QFETCH(QStringList, faults);
    QFETCH(int, baud);
    const unsigned com = NextCom();
    const std::string saved = m_files.File("table-" + std::to_string(com) + ".bin");
    std::vector<std::string> args =
        UnitArgs({"--exit-after", "download", "--save", saved, "--timeout", "90"}, faults);
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(unit.StartOnCom(com, args), unit.Error().c_str());

    CTarvexDlg& dlg = w.Open();
    // Seeding with the COM number gives rows on different numbers different tables, so data from
    // another run would not compare equal.
    FillTable(dlg.m_table, com);
    w.AimAt(com, baud);

    QElapsedTimer elapsed;
    elapsed.start();
    dlg.StartDownload();
    // The download is only started at this point; it proceeds while the event loop runs below.
    QVERIFY(dlg.IsBusy());
    // Waits for any message, so a failure report ends the wait early and shows up in the text
    // comparison.
    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    qInfo("download reported after %lld ms", static_cast<long long>(elapsed.elapsed()));
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QCOMPARE(w.services.messages[0].icon, MessageIcon::Plain);
    QCOMPARE(w.services.messages[0].caption, ApplicationName());
    QVERIFY(!dlg.IsBusy());

    // The unit leaves by itself after the download. Waiting for its exit comes before reading the
    // saved file and the output, so both are final.
    const std::optional<int> status = unit.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value(), unit.Output().c_str());
    QCOMPARE(*status, 0);
    QCOMPARE(ReadFile(saved), TableBytes(dlg.m_table));
    const std::string out = unit.Output();
    QVERIFY2(out.find("download complete: program 1: 1 entry, program 2: 4 entries, program 3: "
                      "7 entries, program 4: 10 entries") != std::string::npos,
             out.c_str());
    QVERIFY2(out.find("line: " + std::to_string(baud) + " baud, raw 8N1") != std::string::npos,
             out.c_str());
    // Holds for the fault rows too: recovering from a fault must not make the unit warn.
    QVERIFY2(out.find("warning") == std::string::npos, out.c_str());
}

void LinkEndToEndTest::clockSetReachesTheUnit() {
    const unsigned com = NextCom();
    const std::string saved = m_files.File("clock-" + std::to_string(com) + ".bin");
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(
        unit.StartOnCom(com, {"--exit-after", "clock", "--save-clock", saved, "--timeout", "90"}),
        unit.Error().c_str());

    CTarvexDlg& dlg = w.Open();
    w.AimAt(com, 9600);
    dlg.m_clock = tarvex::ComposeClockBytes(2016, 3, 7, 14, 30, 0);

    dlg.StartClockSet();
    QVERIFY(dlg.IsBusy());
    // A successful clock set shows no message, so the wait is on the busy state; a failure would
    // show up in the message check that follows.
    QVERIFY2(RunEventLoopUntil([&] { return !dlg.IsBusy(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    QVERIFY2(w.services.messages.empty(), qPrintable(w.services.Texts().join(" | ")));

    const std::optional<int> status = unit.Wait(std::chrono::seconds(20));
    QVERIFY2(status.has_value(), unit.Output().c_str());
    QCOMPARE(*status, 0);
    const QByteArray expected(reinterpret_cast<const char*>(dlg.m_clock.data()),
                              static_cast<int>(dlg.m_clock.size()));
    QCOMPARE(ReadFile(saved), expected);
    // Pins the bytes themselves, since the comparison above only shows that both sides agree: 2016
    // is 0x10, then March, 7, 14 as 0x0e, 30 as 0x1e, second 0 and weekday 1 for Monday.
    QCOMPARE(expected.toHex(' '), QByteArray("10 03 07 0e 1e 00 01"));
    QVERIFY(unit.Output().find("clock set: 2016-03-07 14:30:00 Monday") != std::string::npos);
}

void LinkEndToEndTest::silentUnitFailsTheDownload() {
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(unit.StartOnCom(com, {"--silent", "--exit-after", "download"}), unit.Error().c_str());

    CTarvexDlg& dlg = w.Open();
    w.AimAt(com, 115200);

    QElapsedTimer elapsed;
    elapsed.start();
    dlg.StartDownload();
    // Nothing ever answers, so the message can only come once the window's own retries have run
    // out.
    QVERIFY2(RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    qInfo("failure reported after %lld ms", static_cast<long long>(elapsed.elapsed()));
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据发送失败！")});
    QCOMPARE(w.services.messages[0].icon, MessageIcon::Plain);
    QVERIFY(!dlg.IsBusy());

    // The handshake went out once and was resent three times.
    QCOMPARE(unit.Stop(), std::optional<int>(1));
    QCOMPARE(CountLines(unit.Output(), "handshake"), 4);
}

void LinkEndToEndTest::repeatedLastReplyCompletesOnce_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("copies right behind the reply") << QStringList{};
    // 150 and 300 ms after the first: inside the 500 ms closing pause.
    QTest::newRow("copies during the closing pause") << QStringList{"--double-gap", "150"};
}

void LinkEndToEndTest::repeatedLastReplyCompletesOnce() {
    QFETCH(QStringList, faults);
    const unsigned com = NextCom();
    // The last block's acceptance three times over.
    std::vector<std::string> args =
        UnitArgs({"--exit-after", "download", "--double", "41,41", "--timeout", "90"}, faults);
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(unit.StartOnCom(com, args), unit.Error().c_str());
    CTarvexDlg& dlg = w.Open();
    FillTable(dlg.m_table, com);
    w.AimAt(com, 115200);
    // A real box runs the event loop while the operator reads it, and so takes the posted bytes.
    w.services.onMessage = [](const RecordedMessage&) { RunEventLoopFor(400); };

    dlg.StartDownload();
    QVERIFY2(RunEventLoopUntil([&] { return unit.Exited(); }, TRANSFER_BOUND_MS),
             unit.Output().c_str());
    // Keeps the loop running after the unit has gone, so that a second completion set off by a
    // late copy would be recorded before the messages are compared.
    RunEventLoopFor(200);
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QVERIFY(!dlg.IsBusy());
    QCOMPARE(unit.ExitStatus(), std::optional<int>(0));
    const std::string out = unit.Output();
    // A surplus reply mistaken for the answer to a further block or for a new transfer would raise
    // one of these counts.
    QVERIFY2(out.find("stopped: 42 frames, 1 downloads") != std::string::npos, out.c_str());
}

// "使用电脑时间" and "保存": the clock frame goes out on the turn of a second with that second, so
// the unit's clock stands within 0.05 s of this computer's at its arrival, every time.
void LinkEndToEndTest::computerTimeGoesOutOnTheSecond() {
    constexpr int RUNS = 5;
    const unsigned com = NextCom();
    unittest::UnitProcess unit;
    TestWindow w;
    // No --exit-after here: one unit has to stay for all five runs.
    QVERIFY2(unit.StartOnCom(com, {"--timeout", "120"}), unit.Error().c_str());
    CTarvexDlg& dlg = w.Open();
    w.AimAt(com, 115200);
    dlg.m_page2->ComputerClock()->UseComputerTimeBox()->setChecked(true);
    for (int run = 0; run < RUNS; ++run) {
        QTest::mouseClick(dlg.m_page2->SaveButton(), Qt::LeftButton);
        QVERIFY(dlg.IsBusy());
        // Each run must finish before the next click, so that every click starts a transfer of its
        // own.
        QVERIFY2(RunEventLoopUntil([&] { return !dlg.IsBusy(); }, TRANSFER_BOUND_MS),
                 unit.Output().c_str());
    }
    QVERIFY2(w.services.messages.empty(), qPrintable(w.services.Texts().join(" | ")));
    const std::vector<double> offsets = unittest::ClockOffsetsAtArrival(unit.Output());
    // Checked before the loop, which would pass without testing anything if no offsets were found.
    QVERIFY2(offsets.size() == RUNS, unit.Output().c_str());
    for (const double offset : offsets) {
        // Early and late both count. A frame sent 0.4 s into a second but carrying that whole
        // second would set the unit 0.4 s behind and fail.
        QVERIFY2(std::abs(offset) <= 0.05, unit.Output().c_str());
    }
}

// Supplies main with a Qt application object, which the window needs. The moc output is included
// below because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(LinkEndToEndTest)
#include "link_e2e_test.moc"
