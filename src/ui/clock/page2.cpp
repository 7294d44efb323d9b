#include "ui/clock/page2.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimeEdit>

#include "app/tarvex_dlg.h"
#include "link/clock.h"
#include "ui/clock/clock_status.h"
#include "ui/clock/computer_clock.h"
#include "ui/common/dialog_units.h"

namespace {

// Positions and sizes in dialog units.
constexpr int LABEL_X = 47;
constexpr int LABEL_WIDTH = 44;
constexpr int PICKER_X = 95;
constexpr int PICKER_WIDTH = 101;
constexpr int PICKER_HEIGHT = 15;
constexpr int DATE_Y = 25;
constexpr int WEEKDAY_Y = 50;
constexpr int TIME_Y = 72;
constexpr int BUTTON_Y = 107;
constexpr int SAVE_X = 37;
constexpr int EXIT_X = 159;
constexpr int CANCEL_X = (SAVE_X + EXIT_X) / 2;
constexpr int BUTTON_WIDTH = 46;
constexpr int BUTTON_HEIGHT = 24;
// The computer's clock: "现在" beside the time picker, the tick box below it.
constexpr int NOW_GAP = 6;
constexpr int NOW_WIDTH = 40;
constexpr int USE_COMPUTER_Y = 89;
// The clock set's status line, below the buttons across the page.
constexpr int STATUS_Y = 137;
constexpr int STATUS_WIDTH = 400;
constexpr int STATUS_HEIGHT = 12;

// Indicator items by position: position 0 is Sunday, as the date's weekday is numbered there.
const char* const WEEKDAY_NAMES[] = {
    QT_TRANSLATE_NOOP("CPage2", "星期日"), QT_TRANSLATE_NOOP("CPage2", "星期一"),
    QT_TRANSLATE_NOOP("CPage2", "星期二"), QT_TRANSLATE_NOOP("CPage2", "星期三"),
    QT_TRANSLATE_NOOP("CPage2", "星期四"), QT_TRANSLATE_NOOP("CPage2", "星期五"),
    QT_TRANSLATE_NOOP("CPage2", "星期六")};

}  // namespace

CPage2::CPage2(CTarvexDlg& dlg, QWidget* parent) : CTabPage(parent), m_dlg(dlg) {
    setObjectName(QStringLiteral("page2"));
    CreateControls();
    for (const char* name : WEEKDAY_NAMES) {
        m_weekdayCombo->addItem(tr(name));
    }
    SyncWeekday();
    ConnectSignals();
}

CPage2::~CPage2() = default;

void CPage2::CreateControls() {
    const DialogBaseUnits units(font());
    // Both pickers keep this one moment; nothing on the page moves them on.
    const QDateTime now = QDateTime::currentDateTime();

    m_datePicker = new QDateEdit(this);
    m_datePicker->setObjectName(QStringLiteral("date1101"));
    m_datePicker->setDateRange(FirstDate(), LastDate());
    m_datePicker->setDisplayFormat(m_datePicker->locale().dateFormat(QLocale::LongFormat));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDate(now.date());
    m_datePicker->setAccessibleName(tr("日历设置"));
    // The calendar is made the first time the operator reaches for the picker rather than with
    // the window: building it is a good part of what the window costs to come up.
    m_datePicker->installEventFilter(this);

    m_weekdayCombo = new QComboBox(this);
    m_weekdayCombo->setObjectName(QStringLiteral("combo1001"));
    m_weekdayCombo->setAccessibleName(tr("星期设置"));
    // It only mirrors the date; the clock's weekday byte is computed from the date itself.
    m_weekdayCombo->setEnabled(false);

    m_timePicker = new QTimeEdit(this);
    m_timePicker->setObjectName(QStringLiteral("time1105"));
    m_timePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_timePicker->setTime(now.time());
    m_timePicker->setAccessibleName(tr("时间设置"));

    m_saveButton = NewButton(tr("保存"), QStringLiteral("button1006"), this);
    m_exitButton = NewButton(tr("退出"), QStringLiteral("button1005"), this);
    m_cancelButton = NewButton(tr("取消"), QStringLiteral("cancelClockSet"), this);
    m_cancelButton->hide();  // only while a clock set runs

    // The dates' own widths are measured when the page is first shown (FitDates).
    const int pickerWidth =
        std::max({units.ToPixelsX(PICKER_WIDTH), m_timePicker->sizeHint().width(),
                  m_weekdayCombo->sizeHint().width()});
    const int pickerHeight =
        std::max({units.ToPixelsY(PICKER_HEIGHT), m_datePicker->sizeHint().height(),
                  m_weekdayCombo->sizeHint().height()});
    const int pickerX = units.ToPixelsX(PICKER_X);
    m_datePicker->setGeometry(pickerX, units.ToPixelsY(DATE_Y), pickerWidth, pickerHeight);
    m_weekdayCombo->setGeometry(pickerX, units.ToPixelsY(WEEKDAY_Y), pickerWidth, pickerHeight);
    m_timePicker->setGeometry(pickerX, units.ToPixelsY(TIME_Y), pickerWidth, pickerHeight);

    const auto makeLabel = [&](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const QRect field = buddy->geometry();
        const int x = units.ToPixelsX(LABEL_X);
        const int width = std::max(units.ToPixelsX(LABEL_WIDTH), label->sizeHint().width());
        label->setGeometry(x, field.top(), width, field.height());
        return label;
    };
    m_dateLabel = makeLabel(tr("日历设置"), m_datePicker);
    m_weekdayLabel = makeLabel(tr("星期设置"), m_weekdayCombo);
    m_timeLabel = makeLabel(tr("时间设置"), m_timePicker);

    const int buttonWidth =
        std::max(units.ToPixelsX(BUTTON_WIDTH), m_saveButton->sizeHint().width());
    const int buttonHeight =
        std::max(units.ToPixelsY(BUTTON_HEIGHT), m_saveButton->sizeHint().height());
    m_saveButton->setGeometry(units.ToPixelsX(SAVE_X), units.ToPixelsY(BUTTON_Y), buttonWidth,
                              buttonHeight);
    m_exitButton->setGeometry(units.ToPixelsX(EXIT_X), units.ToPixelsY(BUTTON_Y), buttonWidth,
                              buttonHeight);
    m_cancelButton->setGeometry(units.ToPixelsX(CANCEL_X), units.ToPixelsY(BUTTON_Y), buttonWidth,
                                buttonHeight);

    m_status = std::make_unique<CClockStatus>(this);
    m_status->Line()->setGeometry(
        units.ToPixelsX(SAVE_X), units.ToPixelsY(STATUS_Y), units.ToPixelsX(STATUS_WIDTH),
        std::max(units.ToPixelsY(STATUS_HEIGHT), m_status->Label()->sizeHint().height()));

    setTabOrder(m_datePicker, m_timePicker);
    setTabOrder(m_timePicker, m_saveButton);
    setTabOrder(m_saveButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_exitButton);
    PlaceComputerClock(units);
}

void CPage2::PlaceComputerClock(const DialogBaseUnits& units) {
    m_computerClock = new CComputerClock(*m_datePicker, *m_timePicker, *this);
    connect(m_computerClock, &CComputerClock::RunningTimeShown, this, &CPage2::SyncWeekday);
    QPushButton* now = m_computerClock->NowButton();
    QWidget* useBox = m_computerClock->UseComputerTimeBox();
    const QRect time = m_timePicker->geometry();
    now->setGeometry(time.right() + 1 + units.ToPixelsX(NOW_GAP), time.top(),
                     std::max(units.ToPixelsX(NOW_WIDTH), now->sizeHint().width()), time.height());
    // Its own width: a click beside the text would not tick it, so the box claims no more.
    useBox->setGeometry(time.left(), units.ToPixelsY(USE_COMPUTER_Y), useBox->sizeHint().width(),
                        useBox->sizeHint().height());
    // After the classic controls, so their keyboard order stays as it was.
    setTabOrder(m_exitButton, now);
    setTabOrder(now, useBox);
}

void CPage2::showEvent(QShowEvent* event) {
    if (!m_datesFitted) {
        m_datesFitted = true;
        FitDates();
    }
    CTabPage::showEvent(event);
}

void CPage2::FitDates() {
    // A long date in the system's language can be wider than the classic field; widen rather
    // than clip it. Measuring a whole year of dates is a good part of what the window costs to
    // come up, so it waits for the page to be seen; nothing is painted before that.
    const int widen = WidestDateFieldWidth() - m_datePicker->width();
    if (widen <= 0) {
        return;
    }
    // The three pickers keep one width, and "现在" stays beside the time picker.
    for (QWidget* picker :
         {static_cast<QWidget*>(m_datePicker), static_cast<QWidget*>(m_weekdayCombo),
          static_cast<QWidget*>(m_timePicker)}) {
        picker->resize(picker->width() + widen, picker->height());
    }
    QPushButton* now = m_computerClock->NowButton();
    now->move(now->x() + widen, now->y());
}

int CPage2::WidestDateFieldWidth() const {
    const QFontMetrics metrics(m_datePicker->font());
    const QString format = m_datePicker->displayFormat();
    const QLocale locale = m_datePicker->locale();
    // A leap year holds every weekday with every month name and every day number.
    int widest = 0;
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(day, format)));
    }
    // The frame, margins and drop-down button around the text: the picker sizes itself for the
    // texts of the first and the last date it offers, plus a blank.
    const QString blank = QStringLiteral(" ");
    const int measured =
        std::max(metrics.horizontalAdvance(locale.toString(FirstDate(), format) + blank),
                 metrics.horizontalAdvance(locale.toString(LastDate(), format) + blank));
    const int chrome = std::max(0, m_datePicker->sizeHint().width() - measured);
    return widest + metrics.horizontalAdvance(blank) + chrome;
}

void CPage2::ConnectSignals() {
    // The page never writes into the date picker after creating it, so every date change comes
    // from the operator (typing, the arrows or the calendar).
    connect(m_datePicker, &QDateEdit::dateChanged, this, &CPage2::OnDateChanged);
    connect(m_saveButton, &QPushButton::clicked, this, &CPage2::OnSaveButton);
    connect(m_exitButton, &QPushButton::clicked, this, &CPage2::OnExitButton);
    connect(m_cancelButton, &QPushButton::clicked, this, &CPage2::OnCancelButton);
    connect(&m_dlg, &CTarvexDlg::TransferProgressed, this, &CPage2::OnTransferProgressed);
    connect(&m_dlg, &CTarvexDlg::TransfersHeldChanged, this, &CPage2::OnTransfersHeld);
}

void CPage2::OnDateChanged() {
    SyncWeekday();
}

void CPage2::OnSaveButton() {
    SaveClock();
}

void CPage2::OnExitButton() {
    // "退出" has never done anything; the window's close box ends the program.
}

void CPage2::SyncWeekday() {
    const QDate date = m_datePicker->date();
    // dayOfWeek counts Monday 1 .. Sunday 7; the indicator starts at Sunday.
    m_weekdayCombo->setCurrentIndex(date.isValid() ? date.dayOfWeek() % 7 : -1);
}

void CPage2::SaveClock() {
    if (m_computerClock->InUse()) {
        // The frame goes out only when the unit has answered the handshake, which may be seconds
        // from now, and then on the turn of a second; the window takes the time at that moment.
        m_dlg.m_clockSource = tarvex::LocalClockNearestSecond;
        m_dlg.m_clock = tarvex::LocalClockNow();
        m_dlg.StartClockSet();
        return;
    }
    m_dlg.m_clockSource = nullptr;
    // The picker's range holds only dates the year byte can carry, so the date is always valid.
    const QDate date = m_datePicker->date();
    const QTime time = m_timePicker->time();
    m_dlg.m_clock = tarvex::ComposeClockBytes(date.year(), date.month(), date.day(), time.hour(),
                                              time.minute(), time.second());
    // The bytes stay in the window also when a running transfer makes it refuse the clock set.
    m_dlg.StartClockSet();
}

bool CPage2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_datePicker) {
        // A press or a key (F4, Alt+Down) is what opens the calendar: it is ready before the
        // picker handles either.
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
            PrepareCalendar();
        }
        return QWidget::eventFilter(watched, event);
    }
    // The calendar drops down at the picker's right edge. Qt places the popup before showing it,
    // so moving it on its show event wins.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        AlignCalendarPopup(static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void CPage2::PrepareCalendar() {
    if (m_calendarPrepared) {
        return;
    }
    m_calendarPrepared = true;
    if (QCalendarWidget* calendar = m_datePicker->calendarWidget()) {
        calendar->setAccessibleName(tr("日历设置"));
        calendar->window()->installEventFilter(this);
    }
}

void CPage2::AlignCalendarPopup(QWidget* popup) const {
    const QSize size = popup->size();
    QPoint pos = m_datePicker->mapToGlobal(
        QPoint(m_datePicker->width() - size.width(), m_datePicker->height()));
    if (const QScreen* screen = m_datePicker->screen()) {
        const QRect area = screen->availableGeometry();
        if (pos.y() + size.height() > area.bottom() + 1) {
            // No room below: open above the picker instead, still at its right edge.
            pos.setY(m_datePicker->mapToGlobal(QPoint(0, 0)).y() - size.height());
        }
        pos.setX(std::clamp(pos.x(), area.left(),
                            std::max(area.left(), area.right() + 1 - size.width())));
        pos.setY(std::max(pos.y(), area.top()));
    }
    popup->move(pos);
}

void CPage2::OnCancelButton() {
    m_dlg.CancelTransfer();
}

QLabel* CPage2::ClockStatus() const {
    return m_status->Label();
}

void CPage2::OnTransferProgressed(const tarvex::TransferProgress& progress) {
    bool clockSet = false;
    switch (progress.mode) {
        case tarvex::ClockSet:
            clockSet = true;
            break;
        case tarvex::Download:
            break;
    }
    m_cancelButton->setVisible(m_dlg.IsBusy() && clockSet);
    m_status->Follow(progress);
}

void CPage2::OnTransfersHeld(bool held) {
    // While the serial page's find holds the ports a clock set would not start: say so by the
    // button rather than by a click that does nothing.
    m_saveButton->setEnabled(!held);
}
