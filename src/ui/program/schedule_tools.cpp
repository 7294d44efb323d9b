/*
 * Opens two helper windows from a pair of buttons and counts the findings for the page's idle
 * text. Each window is created at its first click, owned by the main window and reused afterwards.
 * A hidden window is not kept up to date: ScheduleChanged() passes changes on to visible ones, and
 * the click handlers refresh before showing. An entry chosen in either window leaves through the
 * same EntryChosen signal.
 */
#include "ui/program/schedule_tools.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>

#include <QDate>

#include "calendar/clock_change.h"
#include "schedule/checks.h"
#include "ui/common/schedule_window.h"
#include "ui/common/tab_page.h"
#include "ui/dialogs/findings_dialog.h"
#include "ui/program/transfer_progress.h"
#include "ui/week/week_view.h"

namespace {

// The macro marks the text for translation while keeping the plain literal; tr(GROUP) looks it up
// at run time.
constexpr const char* GROUP = QT_TRANSLATE_NOOP("CScheduleTools", "查看");

tarvex::calendar::Date Today() {
    const QDate today = QDate::currentDate();
    return tarvex::calendar::Date{std::chrono::year(today.year()),
                                  std::chrono::month(static_cast<unsigned>(today.month())),
                                  std::chrono::day(static_cast<unsigned>(today.day()))};
}

// A window that is already open but covered needs raise() and activateWindow() too, as show()
// alone leaves it where it is.
void Raise(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

CScheduleTools::CScheduleTools(IScheduleWindow& window, const QComboBox& programSelector,
                               QWidget* parent)
    : QGroupBox(tr(GROUP), parent), m_window(window), m_programSelector(programSelector) {
    setObjectName(QStringLiteral("scheduleTools"));
    setAccessibleName(tr(GROUP));
    m_check = CTabPage::NewButton(tr("检查"), QStringLiteral("checkButton"), this);
    m_weekButton = CTabPage::NewButton(tr("周视图"), QStringLiteral("weekButton"), this);
    // Side by side, as the other groups of the row hold their controls: stacked, the two buttons
    // would make the row taller and move every control below it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 4);
    row->setSpacing(4);
    row->addWidget(m_check);
    row->addWidget(m_weekButton);

    connect(m_check, &QPushButton::clicked, this, &CScheduleTools::OnCheck);
    connect(m_weekButton, &QPushButton::clicked, this, &CScheduleTools::OnWeekView);
}

QString CScheduleTools::ReadyText() const {
    // Findings and clock changes are added up: two of the first and one of the second show as 3.
    // The count is worked out anew at each call.
    const std::size_t count = tarvex::CheckSchedule(m_window.Schedule()).size() +
                              tarvex::calendar::ClockChangesAhead(Today(), m_offsetAt).size();
    // The progress display's own idle word, with the count beside it.
    const QString ready = CTransferProgress::IdleText();
    // tr() fills in %n from the count, and arg() then puts the idle word in place of %1.
    return count == 0 ? ready : tr("%1 · %n 处提示", nullptr, static_cast<int>(count)).arg(ready);
}

void CScheduleTools::OnCheck() {
    if (m_findings == nullptr) {
        // A window of the main window's: it closes with it and stays above it.
        m_findings = new CFindingsDialog(
            m_window.Schedule(),
            [this] { return tarvex::calendar::ClockChangesAhead(Today(), m_offsetAt); },
            &m_window.Window());
        connect(m_findings, &CFindingsDialog::FindingChosen, this, &CScheduleTools::EntryChosen);
    }
    // Changes made while the dialog was hidden did not reach it, so it catches up here before it
    // is shown.
    m_findings->Refresh();
    Raise(m_findings);
}

void CScheduleTools::SetUtcOffsetAt(tarvex::calendar::UtcOffsetAt offsetAt) {
    m_offsetAt = std::move(offsetAt);
}

void CScheduleTools::OnWeekView() {
    if (m_week == nullptr) {
        m_week = new CWeekView(m_window, &m_window.Window());
        connect(m_week, &CWeekView::EntryChosen, this, &CScheduleTools::EntryChosen);
    }
    // The selector's present choice is passed at every click, so a reopened view follows the page
    // and not the program it showed last.
    m_week->ScheduleChanged(static_cast<unsigned>(m_programSelector.currentIndex()));
    Raise(m_week);
}

void CScheduleTools::ScheduleChanged(unsigned shownProgram) {
    // The pointer test covers a window not opened yet, and the visibility test saves the work for
    // a closed one.
    if (m_findings != nullptr && m_findings->isVisible()) {
        m_findings->Refresh();
    }
    if (m_week != nullptr && m_week->isVisible()) {
        m_week->ScheduleChanged(shownProgram);
    }
}
