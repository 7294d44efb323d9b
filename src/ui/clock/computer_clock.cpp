#include "ui/clock/computer_clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

#include "ui/common/tab_page.h"

namespace {

// Wake a little after the second has turned, so the shown second is never one behind.
constexpr int TICK_LATE_MS = 20;

}  // namespace

CComputerClock::CComputerClock(QDateEdit& datePicker, QTimeEdit& timePicker, QWidget& page)
    : QObject(&page), m_datePicker(datePicker), m_timePicker(timePicker) {
    m_nowButton = CTabPage::NewButton(tr("现在"), QStringLiteral("buttonNow"), &page);
    m_useBox = new QCheckBox(tr("使用电脑时间"), &page);
    m_useBox->setObjectName(QStringLiteral("checkComputerTime"));
    m_useBox->setAccessibleName(m_useBox->text());
    m_useBox->setChecked(false);
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    ConnectSignals();
}

void CComputerClock::ConnectSignals() {
    connect(m_nowButton, &QPushButton::clicked, this, &CComputerClock::OnNowButton);
    connect(m_useBox, &QCheckBox::toggled, this, &CComputerClock::OnUseToggled);
    connect(&m_tick, &QTimer::timeout, this, &CComputerClock::OnTick);
}

bool CComputerClock::InUse() const {
    return m_useBox->isChecked();
}

void CComputerClock::OnNowButton() {
    // As if the operator had picked the date and time: the date picker's own handler moves the
    // weekday indicator.
    const QDateTime now = QDateTime::currentDateTime();
    m_datePicker.setDate(now.date());
    m_timePicker.setTime(now.time());
}

void CComputerClock::OnUseToggled(bool ticked) {
    m_datePicker.setEnabled(!ticked);
    m_timePicker.setEnabled(!ticked);
    m_nowButton->setEnabled(!ticked);
    if (ticked) {
        ShowRunningTime();
        ScheduleNextTick();
    } else {
        // The pickers keep the last time shown, for the operator to edit from there.
        m_tick.stop();
    }
}

void CComputerClock::OnTick() {
    if (!InUse()) {
        return;
    }
    ShowRunningTime();
    ScheduleNextTick();
}

void CComputerClock::ShowRunningTime() {
    const QDateTime now = QDateTime::currentDateTime();
    {
        const QSignalBlocker dateBlocker(m_datePicker);
        const QSignalBlocker timeBlocker(m_timePicker);
        m_datePicker.setDate(now.date());
        m_timePicker.setTime(now.time());
    }
    // The indicator mirrors the shown date, also across midnight.
    emit RunningTimeShown();
}

void CComputerClock::ScheduleNextTick() {
    const int intoSecond = QTime::currentTime().msec();
    m_tick.start(1000 - intoSecond + TICK_LATE_MS);
}
