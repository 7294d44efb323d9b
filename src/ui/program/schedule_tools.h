// The program page's group with "检查" and "周视图": it opens the findings dialog and the week
// view, keeps both following the page's changes, and takes a finding or an entry chosen in either
// back to the page.
#pragma once

#include <QGroupBox>
#include <QString>

#include "calendar/week_compile.h"
#include "schedule/program_table.h"

class CFindingsDialog;
class CWeekView;
class IScheduleWindow;
class QComboBox;
class QPushButton;

class CScheduleTools : public QGroupBox {
    Q_OBJECT

  public:
    // Created by the program page among its groups, beside its program selector, whose choice the
    // week view opens on. Nothing opens until a button is pressed.
    CScheduleTools(IScheduleWindow& window, const QComboBox& programSelector,
                   QWidget* parent = nullptr);

    // What the page shows beside "下载" while no transfer runs: "就绪", or "就绪 · 3 处提示" when
    // the checks find something anywhere in the schedule or local time changes its hour in the
    // coming week.
    QString ReadyText() const;

    // Local time's offset to UTC by date, which the clock-change warning reads; the system's time
    // zone unless a test gives its own. Takes effect at the next refresh.
    void SetUtcOffsetAt(tarvex::calendar::UtcOffsetAt offsetAt);

    // Opened on first use and kept for the window's lifetime; null before.
    CFindingsDialog* Findings() const { return m_findings; }
    CWeekView* WeekView() const { return m_week; }

    // The schedule may have changed, `shownProgram` is the program the page shows: open windows
    // draw anew.
    void ScheduleChanged(unsigned shownProgram);

  signals:
    // The operator chose entry `entry` of program `program` in the findings or the week view.
    void EntryChosen(unsigned program, unsigned entry);

  private:
    void OnCheck();
    void OnWeekView();

    IScheduleWindow& m_window;
    const QComboBox& m_programSelector;
    QPushButton* m_check = nullptr;
    QPushButton* m_weekButton = nullptr;
    CFindingsDialog* m_findings = nullptr;
    CWeekView* m_week = nullptr;
    tarvex::calendar::UtcOffsetAt m_offsetAt = tarvex::calendar::LocalUtcOffsetAtNoon;
};
