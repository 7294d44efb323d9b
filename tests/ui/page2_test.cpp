// The clock setting page: the bytes it composes from the pickers, the weekday indicator, the
// pickers' start values and range, the calendar's place, and what "保存", "退出" and Enter do.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

#include "support/file_bytes.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "ui/clock/computer_clock.h"
#include "ui/clock/page2.h"
#include "ui/common/dialog_units.h"

// Drives the clock page through its own widgets and checks the seven bytes a save leaves in the
// dialog's m_clock. A typical test opens a fresh window on the clock tab, sets the pickers, saves
// by a click or through SaveClock(), then reads m_clock, the weekday indicator and what the test
// window recorded: messages, pauses and port traffic. Other tests look at layout, ranges and keys
// that must leave m_clock at zero. The default locale is shared by the whole run, so a test that
// changes it has to put it back. The last test sends the bytes to a separate unit process and
// compares what arrived.
class Page2Test : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();

    // Qt Test pairs this with the method of the same name without "_data" and runs that method
    // once for each row added here, so the two names must change together.
    void composesTheClockBytes_data();
    void composesTheClockBytes();
    void weekdayFollowsEveryDayOfAWeek();
    void indicatorCannotBeChangedByTheOperator();
    void untouchedSaveSendsTheCreationTime();
    void saveDuringADownloadWritesTheBytesAndStartsNothing();
    void pickerRefusesTypedYears_data();
    void pickerRefusesTypedYears();
    void pickerStopsAtTheEndsOfItsRange();
    void calendarDropsDownAtTheRightEdgeAndSetsTheDate();
    void exitDoesNothing();
    void enterDoesNothing();
    void everyControlHasAnAccessibleName();
    void everyDateFitsTheDateField();
    void longDatesWidenThePickersTogether();
    void clockSetAgainstTheUnitDeliversThePagesBytes();
};

namespace {

// Sunday comes first, so the index is dayOfWeek() % 7: Sunday is 7 and gives 0, Wednesday is 3 and
// stays 3. The byte sent for Sunday is still 7, not this index.
const QStringList WEEKDAYS{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// The weekday byte from Qt's own calendar: Monday 1 .. Sunday 7 is Qt's numbering too.
char WeekdayByte(QDate date) {
    return static_cast<char>(date.dayOfWeek());
}

}  // namespace

// Qt Test calls this once before the first test. Widgets take the default locale when they are
// created, so it has to be set before any test opens a window.
void Page2Test::initTestCase() {
    // One fixed language for the pickers, whatever the machine's: the typed-year rows depend on
    // Qt's parser, which in some languages (German, Russian) refuses typed digits next to a
    // month name altogether.
    QLocale::setDefault(QLocale::c());
}

void Page2Test::composesTheClockBytes_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("weekday");

    // The fields in order are year minus 2000, month, day, hour, minute, second and weekday. Here
    // 24, 5, 1, 13, 45, 30 and 3 become 18 05 01 0D 2D 1E 03 in hex.
    QTest::newRow("2024-05-01 13:45:30, a Wednesday")
        << QDate(2024, 5, 1) << QTime(13, 45, 30) << QByteArray::fromHex("1805010D2D1E03")
        << "星期三";
    // Sunday must be sent as 7, never 0. The three zero bytes are the time, which shows that
    // midnight is a valid value and not a missing one.
    QTest::newRow("2023-01-01 00:00:00, a Sunday")
        << QDate(2023, 1, 1) << QTime(0, 0, 0) << QByteArray::fromHex("17010100000007") << "星期日";
    QTest::newRow("2024-05-05, a Sunday")
        << QDate(2024, 5, 5) << QTime(8, 0, 0) << QByteArray::fromHex("18050508000007") << "星期日";
    // The lower end of the range: year 2000 gives byte 00, and 23:59:59 gives 17 3B 3B, the
    // largest value of each time field.
    QTest::newRow("first date, a Saturday, last second of the day")
        << QDate(2000, 1, 1) << QTime(23, 59, 59) << QByteArray::fromHex("000101173B3B06")
        << "星期六";
    // The upper end: 2255 minus 2000 is 255, or FF, the last year that fits in one byte. A signed
    // reading of that byte would show up here.
    QTest::newRow("last date, a Monday") << QDate(2255, 12, 31) << QTime(12, 0, 1)
                                         << QByteArray::fromHex("FF0C1F0C000101") << "星期一";
    QTest::newRow("leap day, a Thursday") << QDate(2024, 2, 29) << QTime(6, 7, 8)
                                          << QByteArray::fromHex("18021D06070804") << "星期四";
}

void Page2Test::composesTheClockBytes() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, weekday);

    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;

    // Each row starts from a window showing the current time, so both pickers are set before
    // anything is compared.
    page.DatePicker()->setDate(date);
    page.TimePicker()->setTime(time);
    // Checked before the save, so the indicator has to follow the date change itself and not the
    // composing of the bytes.
    QCOMPARE(page.WeekdayIndicator()->currentText(), weekday);

    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    // Both sides are turned into spaced hex so that a failure prints readable bytes.
    QCOMPARE(Bytes(dlg.m_clock).toHex(' '), bytes.toHex(' '));
    // With no port the clock set goes no further than the port's own failure message.
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("打开Com0 失败，请换一个串口打开!")});
    // The failed opening must leave no transfer marked as running, or later saves would be treated
    // as made during one.
    QVERIFY(!dlg.IsBusy());
}

// Covers the run from Sunday 2023-12-24 to Saturday 2024-01-06, so every weekday comes up twice,
// and compares the name shown with the byte saved for the same day.
void Page2Test::weekdayFollowsEveryDayOfAWeek() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;

    // Two weeks across a month and a year end, one day at a time.
    const QDate first(2023, 12, 24);
    // At i = 7 the date is Sunday 31 December, with index 0 and byte 7; at i = 8 it is Monday 1
    // January, with index 1 and byte 1.
    for (int i = 0; i < 14; ++i) {
        const QDate date = first.addDays(i);
        page.DatePicker()->setDate(date);
        QCOMPARE(page.WeekdayIndicator()->currentText(), WEEKDAYS[date.dayOfWeek() % 7]);
        // Saved on every pass, because m_clock keeps the previous day's bytes until the next save.
        page.SaveClock();
        QCOMPARE(static_cast<char>(dlg.m_clock[6]), WeekdayByte(date));
        QCOMPARE(int{dlg.m_clock[2]}, date.day());
    }
}

// Checks the texts and the start value first, then tries mouse, keys and wheel in turn and expects
// the index not to have moved.
void Page2Test::indicatorCannotBeChangedByTheOperator() {
    // Read before the window exists, so the day the page starts with can only be this one or,
    // across midnight, the next.
    const QDate today = QDate::currentDate();
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;
    QComboBox* indicator = page.WeekdayIndicator();

    QCOMPARE(indicator->count(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(indicator->itemText(i), WEEKDAYS[i]);
    }
    // Right after start-up it shows today's weekday (or tomorrow's, had midnight passed since).
    QVERIFY(indicator->currentText() == WEEKDAYS[today.dayOfWeek() % 7] ||
            indicator->currentText() == WEEKDAYS[today.addDays(1).dayOfWeek() % 7]);
    QVERIFY(!indicator->isEnabled());

    const int shown = indicator->currentIndex();
    QTest::mouseClick(indicator, Qt::LeftButton);
    QVERIFY(!indicator->view()->isVisible());
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(indicator, key);
    }
    // One wheel notch downwards, built by hand and sent straight to the indicator; on an enabled
    // combo box it would step to the next entry.
    QWheelEvent wheel(QPointF(5, 5), indicator->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(indicator, &wheel);
    QCOMPARE(indicator->currentIndex(), shown);

    // The keyboard never lands on it: back from "保存" focus goes straight to the time picker.
    page.SaveButton()->setFocus();
    QTest::keyClick(page.SaveButton(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page.TimePicker()));
}

// The window opens between two clock readings, so the time it was created must lie between them.
// The save comes more than a second later, which separates the creation time from the time of the
// click.
void Page2Test::untouchedSaveSendsTheCreationTime() {
    TestWindow w;
    const QDateTime before = QDateTime::currentDateTime();
    CTarvexDlg& dlg = w.Open();
    const QDateTime after = QDateTime::currentDateTime();
    w.ShowPage(CLOCK_TAB);
    CPage2& page = *dlg.m_page2;

    // Long enough for the clock's second to move on; the pickers must not follow it.
    QTest::qWait(1200);
    // Proves that the second really changed during the wait. Without that, pickers that followed
    // the clock could pass unnoticed.
    QVERIFY(QDateTime::currentDateTime().toSecsSinceEpoch() > after.toSecsSinceEpoch());
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);

    // Composes the bytes independently of the page, in the same field order, for a given moment.
    const auto expect = [](const QDateTime& moment) {
        const QDate d = moment.date();
        const QTime t = moment.time();
        QByteArray bytes;
        for (const int field :
             {d.year() - 2000, d.month(), d.day(), t.hour(), t.minute(), t.second()}) {
            bytes.append(static_cast<char>(field));
        }
        bytes.append(WeekdayByte(d));
        return bytes;
    };
    const QByteArray saved = Bytes(dlg.m_clock);
    // Opening may cross a second: with readings at 12:00:05.9 and 12:00:06.1, a seconds byte of
    // either 5 or 6 is right.
    QVERIFY2(saved == expect(before) || saved == expect(after), saved.toHex(' ').constData());
    QCOMPARE(page.DatePicker()->date(),
             QDate(2000 + dlg.m_clock[0], dlg.m_clock[1], dlg.m_clock[2]));
    const QTime shown = page.TimePicker()->time();
    // The picker's time may carry milliseconds, which QTime compares too but the bytes cannot
    // hold, so it is rebuilt from whole seconds first.
    QCOMPARE(QTime(shown.hour(), shown.minute(), shown.second()),
             QTime(dlg.m_clock[3], dlg.m_clock[4], dlg.m_clock[5]));
}

// A save during a running transfer still updates m_clock, but it must neither change the
// transfer's mode nor touch the port.
void Page2Test::saveDuringADownloadWritesTheBytesAndStartsNothing() {
    TestWindow w({3});
    CTarvexDlg& dlg = *w.dlg;
    QCOMPARE(dlg.m_portNumber, 3);
    w.ShowPage(CLOCK_TAB);
    CPage2& page = *dlg.m_page2;

    dlg.StartDownload();
    QVERIFY(dlg.IsBusy());
    QCOMPARE(dlg.Transfer().Mode(), tarvex::Download);
    // Takes the download's first bytes off the line and shows that it really began. The read after
    // the save then sees only what was sent later.
    QByteArray far = w.ports.ReadFar(3, 300);
    QVERIFY2(far.startsWith(QByteArray::fromHex("F5AA")), far.toHex(' ').constData());
    // Counted once the download has its port open, so a further opening would raise the number.
    const std::size_t pauses = w.services.pauses.size();

    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);

    QCOMPARE(Bytes(dlg.m_clock).toHex(' '), QByteArray("18 05 01 0d 2d 1e 03"));
    QVERIFY(dlg.IsBusy());
    QCOMPARE(dlg.Transfer().Mode(), tarvex::Download);
    // No second opening of the port (it pauses after every opening), no frame on the line.
    QCOMPARE(w.services.pauses.size(), pauses);
    QCOMPARE(w.ports.ReadFar(3, 300).toHex(' '), QByteArray());
    QVERIFY(w.services.messages.empty());
}

// The second column is the year expected afterwards: a refused entry leaves 2024 standing, a taken
// one replaces it. The limits follow from the single year byte, since 2000 gives 0 and 2255 gives
// 255, while 1999 and 2256 would need -1 and 256.
void Page2Test::pickerRefusesTypedYears_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("year");

    QTest::newRow("1999 is refused") << "1999" << 2024;
    QTest::newRow("2256 is refused") << "2256" << 2024;
    QTest::newRow("3000 is refused") << "3000" << 2024;
    QTest::newRow("2000 is taken") << "2000" << 2000;
    QTest::newRow("2255 is taken") << "2255" << 2255;
}

void Page2Test::pickerRefusesTypedYears() {
    QFETCH(QString, typed);
    QFETCH(int, year);

    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;
    QDateEdit* picker = page.DatePicker();
    picker->setDate(QDate(2024, 5, 1));

    picker->setFocus();
    // With the year section selected, the typed digits replace the year and leave month and day
    // alone.
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, typed);
    QTest::keyClick(picker, Qt::Key_Enter);
    // Moving the focus away makes the picker settle any unfinished text, so the date read next is
    // final.
    page.TimePicker()->setFocus();

    // Compares the whole date, so a digit that spilled over into the month or day would fail as
    // well.
    QCOMPARE(picker->date(), QDate(year, 5, 1));
    page.SaveClock();
    // For 2255 this expects 255, which also requires the byte to be read as unsigned.
    QCOMPARE(int{dlg.m_clock[0]}, year - 2000);
    QCOMPARE(page.WeekdayIndicator()->currentText(), WEEKDAYS[QDate(year, 5, 1).dayOfWeek() % 7]);
}

// Checks the limits on the picker and on its drop-down calendar separately, since a date can be
// chosen through either, then presses keys against both ends.
void Page2Test::pickerStopsAtTheEndsOfItsRange() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    QDateEdit* picker = dlg.m_page2->DatePicker();

    QCOMPARE(picker->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(picker->maximumDate(), QDate(2255, 12, 31));
    QCOMPARE(picker->calendarWidget()->minimumDate(), QDate(2000, 1, 1));
    QCOMPARE(picker->calendarWidget()->maximumDate(), QDate(2255, 12, 31));

    // The arrows stop at the ends instead of wrapping or leaving the range.
    struct Case {
        QDate start;
        QDateTimeEdit::Section section;
        Qt::Key key;
        Qt::Key pageKey;
    };
    // The first date is paired with the downward keys and the last date with the upward ones, once
    // for each section, so every key press pushes out of the range.
    const Case cases[] = {
        {QDate(2000, 1, 1), QDateTimeEdit::YearSection, Qt::Key_Down, Qt::Key_PageDown},
        {QDate(2000, 1, 1), QDateTimeEdit::DaySection, Qt::Key_Down, Qt::Key_PageDown},
        {QDate(2000, 1, 1), QDateTimeEdit::MonthSection, Qt::Key_Down, Qt::Key_PageDown},
        {QDate(2255, 12, 31), QDateTimeEdit::YearSection, Qt::Key_Up, Qt::Key_PageUp},
        {QDate(2255, 12, 31), QDateTimeEdit::DaySection, Qt::Key_Up, Qt::Key_PageUp},
        {QDate(2255, 12, 31), QDateTimeEdit::MonthSection, Qt::Key_Up, Qt::Key_PageUp},
    };
    for (const Case& c : cases) {
        picker->setDate(c.start);
        picker->setFocus();
        picker->setSelectedSection(c.section);
        QTest::keyClick(picker, c.key);
        // An arrow key moves one step and a page key ten, so a large step is tried against the
        // limit as well as a small one.
        QTest::keyClick(picker, c.pageKey);
        // The year never moves past the end; a day or month step may land elsewhere inside.
        QCOMPARE(picker->date().year(), c.start.year());
        // A year step at the end has nowhere to go, so here the full date must be unchanged and
        // not just its year.
        if (c.section == QDateTimeEdit::YearSection) {
            QCOMPARE(picker->date(), c.start);
        }
    }
}

void Page2Test::calendarDropsDownAtTheRightEdgeAndSetsTheDate() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;
    QDateEdit* picker = page.DatePicker();
    picker->setDate(QDate(2024, 5, 4));
    QCOMPARE(page.WeekdayIndicator()->currentText(), QStringLiteral("星期六"));

    // The drop-down arrow sits at the picker's right end.
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 4, picker->height() / 2));
    // The calendar sits inside a popup window of its own; that window is what appears, closes and
    // has the position checked below.
    QWidget* popup = picker->calendarWidget()->window();
    QTRY_VERIFY(popup->isVisible());
    const QPoint pickerBottomRight = picker->mapToGlobal(QPoint(picker->width(), picker->height()));
    // The mapped point is one pixel beyond the picker's corner, while QRect::right() is the last
    // pixel inside, hence the + 1. For a picker ending at x = 219 the point is 220 and the popup's
    // right() must be 219.
    QCOMPARE(popup->geometry().right() + 1, pickerBottomRight.x());
    QCOMPARE(popup->geometry().top(), pickerBottomRight.y());

    // The next day, picked in the calendar with the keyboard.
    auto* days = picker->calendarWidget()->findChild<QTableView*>();
    QVERIFY(days != nullptr);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(picker->date(), QDate(2024, 5, 5));
    QCOMPARE(page.WeekdayIndicator()->currentText(), QStringLiteral("星期日"));
    page.SaveClock();
    QCOMPARE(int{dlg.m_clock[6]}, 7);
}

// The button is present but must have no effect: the window stays open, nothing is composed or
// opened, and the pickers keep their values.
void Page2Test::exitDoesNothing() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;
    const QDate date = page.DatePicker()->date();
    const QTime time = page.TimePicker()->time();

    QCOMPARE(page.ExitButton()->text(), QStringLiteral("退出"));
    QTest::mouseClick(page.ExitButton(), Qt::LeftButton);
    // All zeros can only mean that no save ran, because any composed date has a month and a day of
    // at least 1.
    QCOMPARE(dlg.m_clock, tarvex::ClockBytes{});
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.services.pauses.empty());
    QVERIFY(!dlg.IsBusy());
    QVERIFY(dlg.isVisible());
    QVERIFY(page.isVisible());
    QCOMPARE(page.DatePicker()->date(), date);
    QCOMPARE(page.TimePicker()->time(), time);
}

// Tries both Enter keys on every listed control, the save button included, so Enter must not act
// as a click even where the focus is on a button.
void Page2Test::enterDoesNothing() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage2& page = *dlg.m_page2;
    const QDate date = page.DatePicker()->date();
    const QTime time = page.TimePicker()->time();

    // The weekday indicator is left out because it is disabled and cannot take the focus.
    const QList<QWidget*> focusable{page.DatePicker(), page.TimePicker(), page.SaveButton(),
                                    page.ExitButton()};
    for (QWidget* control : focusable) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            control->setFocus();
            QTest::keyClick(control, key);
            QVERIFY2(dlg.isVisible(), qPrintable(control->objectName()));
            QVERIFY(page.isVisible());
            QCOMPARE(dlg.m_clock, tarvex::ClockBytes{});
            QVERIFY2(w.services.messages.empty(), qPrintable(control->objectName()));
        }
    }
    // Sent once more to the page itself, for a key press that no control receives first.
    QTest::keyClick(&page, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QVERIFY(w.services.pauses.empty());
    QCOMPARE(page.DatePicker()->date(), date);
    QCOMPARE(page.TimePicker()->time(), time);
}

void Page2Test::everyControlHasAnAccessibleName() {
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    CPage2& page = *dlg.m_page2;

    QCOMPARE(page.DatePicker()->accessibleName(), QStringLiteral("日历设置"));
    QCOMPARE(page.WeekdayIndicator()->accessibleName(), QStringLiteral("星期设置"));
    QCOMPARE(page.TimePicker()->accessibleName(), QStringLiteral("时间设置"));
    QCOMPARE(page.SaveButton()->accessibleName(), QStringLiteral("保存"));
    QCOMPARE(page.ExitButton()->accessibleName(), QStringLiteral("退出"));
    QCOMPARE(page.TimePicker()->displayFormat(), QStringLiteral("HH:mm:ss"));
    QVERIFY(page.DatePicker()->calendarPopup());

    // Each label stands left of its control, level with it, and names it.
    QStringList labels;
    // Only direct children are wanted; the search would otherwise also find labels inside the
    // pickers or their calendar.
    for (const QLabel* label : page.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // The checks below go through the buddy. A failed QVERIFY leaves the method at once, so a
        // null buddy is never followed.
        QVERIFY(label->buddy() != nullptr);
        QCOMPARE(label->buddy()->accessibleName(), label->text());
        QCOMPARE(label->geometry().top(), label->buddy()->geometry().top());
        QVERIFY(label->geometry().right() < label->buddy()->geometry().left());
        labels << label->text();
    }
    // The loop would pass with no labels at all, so the full list is compared too. The extra
    // parentheses keep the commas from splitting the macro's arguments.
    QCOMPARE(labels, (QStringList{"日历设置", "星期设置", "时间设置"}));
}

// Measures the text of all 366 days of 2024, which brings every weekday name together with every
// month name, against the width left inside the field.
void Page2Test::everyDateFitsTheDateField() {
    TestWindow w(CLOCK_TAB);
    CTarvexDlg& dlg = *w.dlg;
    QDateEdit* picker = dlg.m_page2->DatePicker();
    const QLineEdit* field = picker->findChild<QLineEdit*>();
    QVERIFY(field != nullptr);
    const QFontMetrics metrics(field->font());
    // The text area inside the field's frame and margins.
    const QRect room = field->contentsRect() - field->textMargins();
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        // Uses the picker's own locale and format, so the measured text is the one the field would
        // show.
        const QString text = picker->locale().toString(day, picker->displayFormat());
        QVERIFY2(metrics.horizontalAdvance(text) <= room.width(), qPrintable(text));
    }
    // A picker made wide enough for its text must still end inside the page.
    QVERIFY(picker->geometry().right() < dlg.m_page2->width());
}

// Dates far longer than the classic field (Portuguese weekday and month names): the three pickers
// widen together, "现在" keeps its place beside the time picker, and every date of a year fits.
void Page2Test::longDatesWidenThePickersTogether() {
    // Has to come before the window is opened, because the pickers get their language and width
    // from it.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A failed check returns from the method early, so the C locale is put back by a destructor;
    // otherwise the tests after this one would run in Portuguese.
    struct RestoreLocale {
        ~RestoreLocale() { QLocale::setDefault(QLocale::c()); }
    } restore;
    TestWindow w(CLOCK_TAB);
    CPage2& page = *w.dlg->m_page2;
    const DialogBaseUnits units(page.font());
    const QRect date = page.DatePicker()->geometry();
    const QRect weekday = page.WeekdayIndicator()->geometry();
    const QRect time = page.TimePicker()->geometry();
    // Guards the test itself: if the dates fitted the classic width, nothing would have widened
    // and the comparisons below would prove nothing.
    QVERIFY2(date.width() > units.ToPixelsX(101),
             "the dates should need more than the classic field");
    for (const QRect& other : {weekday, time}) {
        QCOMPARE(other.left(), date.left());
        QCOMPARE(other.width(), date.width());
    }
    const QRect now = page.ComputerClock()->NowButton()->geometry();
    // right() + 1 is the first pixel after the time picker, and the gap of 6 dialog units is added
    // to it. The units are converted with the page's font, so the check holds at any font size.
    QCOMPARE(now.left(), time.right() + 1 + units.ToPixelsX(6));
    QCOMPARE(now.top(), time.top());
    QVERIFY(now.right() < page.width());

    const QLineEdit* field = page.DatePicker()->findChild<QLineEdit*>();
    QVERIFY(field != nullptr);
    const QFontMetrics metrics(field->font());
    const QRect room = field->contentsRect() - field->textMargins();
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        const QString text =
            page.DatePicker()->locale().toString(day, page.DatePicker()->displayFormat());
        QVERIFY2(metrics.horizontalAdvance(text) <= room.width(), qPrintable(text));
    }
}

// Runs the whole path from click to received file. The unit is started before the window opens, so
// that COM7 is already there when the dialog picks its port.
void Page2Test::clockSetAgainstTheUnitDeliversThePagesBytes() {
    // The unit publishes its own line as COM7 among the test's ports; every other number is
    // masked so that no device of the machine is offered before it.
    unittest::TempDir files;
    QVERIFY(files.Ok());
    const std::string received = files.File("clock.bin");
    unittest::UnitProcess unit;
    TestWindow w;
    QVERIFY2(unit.StartOnCom(7, {"--save-clock", received, "--exit-after", "clock", "--quiet"}),
             unit.Error().c_str());

    // The unit runs in real time as a process of its own, so this test asks for real pauses, which
    // no other test of this class does.
    w.services.realPauses = true;
    CTarvexDlg& dlg = w.Open();
    QCOMPARE(dlg.m_portNumber, 7);
    QCOMPARE(dlg.m_baudRate, 115200);
    w.ShowPage(CLOCK_TAB);
    CPage2& page = *dlg.m_page2;

    page.DatePicker()->setDate(QDate(2024, 5, 1));
    page.TimePicker()->setTime(QTime(13, 45, 30));
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    const QByteArray composed = Bytes(dlg.m_clock);
    QCOMPARE(composed.toHex(' '), QByteArray("18 05 01 0d 2d 1e 03"));

    // The unit's reply ends the transfer: busy flag clear, port closed, nothing shown.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsBusy(), 10000);
    // The closing of the port is awaited separately, so it may come a little after the busy flag
    // clears.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.m_port->IsOpen(), 5000);
    // The unit is told to exit after the clock set. Waiting for its exit code 0 before opening the
    // file ensures that it has finished writing.
    QCOMPARE(unit.Wait(std::chrono::seconds(10)), std::optional<int>(0));
    QVERIFY2(w.services.messages.empty(), qPrintable(w.services.Texts().join('|')));

    QFile file(QString::fromStdString(received));
    QVERIFY2(file.open(QIODevice::ReadOnly), unit.Output().c_str());
    // Compares the bytes the unit stored with those copied right after the click, so any change on
    // the way would show.
    QCOMPARE(file.readAll().toHex(' '), composed.toHex(' '));
}

// Supplies main() with an application object and runs the slots in the order they are declared.
// The .moc include is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(Page2Test)
#include "page2_test.moc"
