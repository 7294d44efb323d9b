// The clock page's "现在" and "使用电脑时间": the pickers taken from this computer's clock, the
// running display while the box is ticked, and the time a ticked save really sends.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

#include "support/file_bytes.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "ui/clock/computer_clock.h"
#include "ui/clock/page2.h"

class Page2ComputerClockTest : public QObject {
    Q_OBJECT

  private slots:
    void boxIsUntickedAtStart();
    void nowSetsBothPickersAndTheWeekday();
    void tickedPickersRunAndRunNoHandler();
    void untickingStopsTheClockAndFreesThePickers();
    void untickedSaveAfterATickedOneSendsThePickers();
    void tickedSaveSendsTheTimeOfTheSend();
};

namespace {

const QStringList WEEKDAYS{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

QDateTime Shown(const CPage2& page) {
    return QDateTime(page.DatePicker()->date(), page.TimePicker()->time());
}

// The moment seven clock bytes name; invalid when they name none.
QDateTime Named(const QByteArray& bytes) {
    if (bytes.size() != 7) {
        return {};
    }
    const auto at = [&](int i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
    return QDateTime(QDate(2000 + at(0), at(1), at(2)), QTime(at(3), at(4), at(5)));
}

}  // namespace

void Page2ComputerClockTest::boxIsUntickedAtStart() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CComputerClock& clock = *dlg.m_page2->ComputerClock();

    QCOMPARE(clock.NowButton()->text(), QStringLiteral("现在"));
    QCOMPARE(clock.UseComputerTimeBox()->text(), QStringLiteral("使用电脑时间"));
    QVERIFY(!clock.UseComputerTimeBox()->isChecked());
    QVERIFY(!clock.InUse());
    QVERIFY(clock.NowButton()->isEnabled());
    QVERIFY(dlg.m_page2->DatePicker()->isEnabled());
    QVERIFY(dlg.m_page2->TimePicker()->isEnabled());
    QVERIFY(dlg.m_clockSource == nullptr);
    // Both sit inside the page, clear of the pickers and the buttons below them.
    const QRect page = dlg.m_page2->rect();
    for (QWidget* added : {static_cast<QWidget*>(clock.NowButton()),
                           static_cast<QWidget*>(clock.UseComputerTimeBox())}) {
        QVERIFY(page.contains(added->geometry()));
        for (QWidget* other : {static_cast<QWidget*>(dlg.m_page2->DatePicker()),
                               static_cast<QWidget*>(dlg.m_page2->TimePicker()),
                               static_cast<QWidget*>(dlg.m_page2->WeekdayIndicator()),
                               static_cast<QWidget*>(dlg.m_page2->SaveButton()),
                               static_cast<QWidget*>(dlg.m_page2->ExitButton())}) {
            QVERIFY2(!added->geometry().intersects(other->geometry()),
                     qPrintable(added->objectName() + " overlaps " + other->objectName()));
        }
    }
}

void Page2ComputerClockTest::nowSetsBothPickersAndTheWeekday() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    RecordingServices& services = w.services;
    CPage2& page = *dlg.m_page2;
    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    QCOMPARE(page.WeekdayIndicator()->currentText(), QStringLiteral("星期三"));

    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    QTest::mouseClick(page.ComputerClock()->NowButton(), Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime();

    const QDateTime shown = Shown(page);
    QVERIFY2(shown >= before && shown <= after, qPrintable(shown.toString(Qt::ISODate)));
    QCOMPARE(page.WeekdayIndicator()->currentText(),
             WEEKDAYS[page.DatePicker()->date().dayOfWeek() % 7]);
    // The pickers hold it and stay the operator's: they do not run on, and save sends them.
    QVERIFY(page.DatePicker()->isEnabled());
    QTest::qWait(1200);
    QCOMPARE(Shown(page), shown);
    page.SaveClock();
    QCOMPARE(Named(Bytes(dlg.m_clock)),
             QDateTime(shown.date(),
                       QTime(shown.time().hour(), shown.time().minute(), shown.time().second())));
    QVERIFY(services.messages.size() == 1);  // no port: the opening's own warning only
}

void Page2ComputerClockTest::tickedPickersRunAndRunNoHandler() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    RecordingServices& services = w.services;
    CPage2& page = *dlg.m_page2;
    CComputerClock& clock = *page.ComputerClock();
    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    QSignalSpy dateChanges(page.DatePicker(), &QDateEdit::dateChanged);
    QSignalSpy timeChanges(page.TimePicker(), &QTimeEdit::timeChanged);

    QTest::mouseClick(clock.UseComputerTimeBox(), Qt::LeftButton);
    QVERIFY(clock.InUse());
    QVERIFY(!page.DatePicker()->isEnabled());
    QVERIFY(!page.TimePicker()->isEnabled());
    QVERIFY(!clock.NowButton()->isEnabled());

    // Every second the pickers show the computer's time again, a second on each time.
    for (int i = 0; i < 3; ++i) {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime shown = Shown(page);
        QVERIFY2(qAbs(shown.msecsTo(now)) <= 1100,
                 qPrintable(shown.toString(Qt::ISODate) + " at " + now.toString(Qt::ISODate)));
        QCOMPARE(page.WeekdayIndicator()->currentText(),
                 WEEKDAYS[page.DatePicker()->date().dayOfWeek() % 7]);
        const QTime last = page.TimePicker()->time();
        QTRY_VERIFY_WITH_TIMEOUT(page.TimePicker()->time() != last, 1500);
    }
    // Written by the page, not picked: no picker handler ran for any of it.
    QCOMPARE(dateChanges.count(), 0);
    QCOMPARE(timeChanges.count(), 0);
    QVERIFY(services.messages.empty());
}

void Page2ComputerClockTest::untickingStopsTheClockAndFreesThePickers() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;
    CComputerClock& clock = *page.ComputerClock();

    clock.UseComputerTimeBox()->setChecked(true);
    QTest::qWait(1100);
    clock.UseComputerTimeBox()->setChecked(false);
    QVERIFY(page.DatePicker()->isEnabled());
    QVERIFY(page.TimePicker()->isEnabled());
    QVERIFY(clock.NowButton()->isEnabled());
    const QDateTime kept = Shown(page);
    QVERIFY(qAbs(kept.secsTo(QDateTime::currentDateTime())) <= 1);
    QTest::qWait(1300);
    QCOMPARE(Shown(page), kept);

    // And the date picker is the operator's again, its handler with it.
    page.DatePicker()->setDate(QDate(2024, 5, 5));
    QCOMPARE(page.WeekdayIndicator()->currentText(), QStringLiteral("星期日"));
}

void Page2ComputerClockTest::untickedSaveAfterATickedOneSendsThePickers() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    RecordingServices& services = w.services;
    CPage2& page = *dlg.m_page2;
    CComputerClock& clock = *page.ComputerClock();

    clock.UseComputerTimeBox()->setChecked(true);
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime saved = Named(Bytes(dlg.m_clock));
    QVERIFY2(saved >= before && saved <= after, qPrintable(saved.toString(Qt::ISODate)));
    QCOMPARE(int{dlg.m_clock[6]}, saved.date().dayOfWeek());
    QVERIFY(dlg.m_clockSource != nullptr);

    clock.UseComputerTimeBox()->setChecked(false);
    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    QCOMPARE(Bytes(dlg.m_clock).toHex(' '), QByteArray("18 05 01 0d 2d 1e 03"));
    QVERIFY(dlg.m_clockSource == nullptr);
    QCOMPARE(services.Texts(), QStringList(2, QStringLiteral("打开Com0 失败，请换一个串口打开!")));
}

void Page2ComputerClockTest::tickedSaveSendsTheTimeOfTheSend() {
    // The unit leaves the first handshake unanswered, so the clock frame goes out only after the
    // first resend, seconds after the click: a time taken at the click would be seconds slow.
    unittest::TempDir files;
    QVERIFY(files.Ok());
    const std::string received = files.File("clock.bin");
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(unit.StartOnCom(4, {"--ignore-first", "1", "--save-clock", received, "--exit-after",
                                 "clock", "--quiet"}),
             unit.Error().c_str());
    w.services.realPauses = true;
    CTarvexDlg& dlg = w.Open();
    QCOMPARE(dlg.m_portNumber, 4);
    w.ShowPage(CLOCK_TAB);
    CPage2& page = *dlg.m_page2;
    // Pickers far from the computer's time, so bytes taken from them are told apart at once.
    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    page.ComputerClock()->UseComputerTimeBox()->setChecked(true);

    QDateTime sentAt;
    connect(&dlg, &CTarvexDlg::TransferProgressed, this,
            [&](const tarvex::TransferProgress& progress) {
                if (progress.event == tarvex::TransferEvent::ClockSent && !sentAt.isValid()) {
                    sentAt = QDateTime::currentDateTime();
                }
            });
    const QDateTime clickedAt = QDateTime::currentDateTime();
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsBusy(), 15000);
    QCOMPARE(unit.Wait(std::chrono::seconds(10)), std::optional<int>(0));
    QVERIFY2(w.services.messages.empty(), qPrintable(w.services.Texts().join('|')));
    QVERIFY(sentAt.isValid());
    QVERIFY2(clickedAt.msecsTo(sentAt) >= 1500, "the clock frame went out at the first try");

    QFile file(QString::fromStdString(received));
    QVERIFY2(file.open(QIODevice::ReadOnly), unit.Output().c_str());
    const QByteArray bytes = file.readAll();
    const QDateTime named = Named(bytes);
    QVERIFY2(named.isValid(), bytes.toHex(' ').constData());
    // Whole seconds on the line: the moment named is at most a second before the send (and the
    // few milliseconds the write itself takes).
    QVERIFY2(named.msecsTo(sentAt) >= 0 && named.msecsTo(sentAt) < 1100,
             qPrintable(named.toString(Qt::ISODate) + " sent at " +
                        sentAt.toString("yyyy-MM-ddTHH:mm:ss.zzz")));
    QCOMPARE(static_cast<int>(static_cast<unsigned char>(bytes[6])), named.date().dayOfWeek());
    QCOMPARE(bytes.toHex(' '), Bytes(dlg.m_clock).toHex(' '));
}

QTEST_MAIN(Page2ComputerClockTest)
#include "page2_computer_clock_test.moc"
