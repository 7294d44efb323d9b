// The program page's group with "检查" and "周视图": it opens the findings dialog and the week
// view, keeps both following the page's changes, and takes a finding or an entry chosen in either
// back to the page.
#pragma once

#include <QGroupBox>
#include <QString>

#include "schedule/program_table.h"

class CFindingsDialog;
class CPage1;
class CTarvexDlg;
class CWeekView;
class QPushButton;

class CScheduleTools : public QGroupBox {
    Q_OBJECT

  public:
    // Created by the program page among its groups. Nothing opens until a button is pressed.
    CScheduleTools(CPage1& page, CTarvexDlg& dlg, QWidget* parent = nullptr);

    // What the page shows beside "下载" while no transfer runs: "就绪", or "就绪 · 3 处提示" when
    // the checks find something anywhere in the schedule.
    static QString ReadyText(const tarvex::ProgramTable& table);

    // Opened on first use and kept for the window's lifetime; null before.
    CFindingsDialog* Findings() const { return m_findings; }
    CWeekView* WeekView() const { return m_week; }

  private:
    void OnCheck();
    void OnWeekView();
    void OnScheduleChanged(unsigned shownProgram);

    CPage1& m_page;
    CTarvexDlg& m_dlg;
    QPushButton* m_check = nullptr;
    QPushButton* m_weekButton = nullptr;
    CFindingsDialog* m_findings = nullptr;
    CWeekView* m_week = nullptr;
};
