// The "检查" dialog: every finding of the schedule checks, one row each (program, sequence number,
// text), after them a change of local time's hour in the coming week (its row names no entry). It
// stays open beside the main window and follows each change; choosing a row asks the program page
// to show that program and select the entry.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "calendar/clock_change.h"
#include "schedule/checks.h"
#include "schedule/program_table.h"

class QLabel;
class QTableWidget;

class CFindingsDialog : public QDialog {
    Q_OBJECT

  public:
    // Created by the page's "检查" button; `table` is the main window's and `clockChanges` gives
    // the coming week's clock changes, both read on every Refresh.
    using ClockChanges = std::function<std::vector<tarvex::calendar::ClockChange>()>;
    CFindingsDialog(const tarvex::ProgramTable& table, ClockChanges clockChanges, QWidget* parent);

    // Lists the findings anew. Called after every change of the schedule.
    void Refresh();

    const std::vector<tarvex::Finding>& Findings() const { return m_findings; }

  signals:
    // The operator chose the finding about entry `entry` of program `program`.
    void FindingChosen(unsigned program, unsigned entry);

  private:
    void OnRowChosen(int row);

    const tarvex::ProgramTable& m_table;
    std::vector<tarvex::Finding> m_findings;
    ClockChanges m_clockChanges;
    QLabel* m_summary = nullptr;
    QTableWidget* m_list = nullptr;
};
