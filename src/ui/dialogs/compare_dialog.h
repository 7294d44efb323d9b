// The differences between the window's schedule and a schedule file, one row per changed field,
// added or removed entry, in the schedule list's texts.
#pragma once

#include <vector>

#include <QDialog>

#include "schedule/schedule_diff.h"

class QTreeWidget;

class CCompareDialog : public QDialog {
    Q_OBJECT

  public:
    // `diffs` turn the file's schedule (`fileName`) into the window's. Shown by "比较…".
    CCompareDialog(const std::vector<tarvex::EntryDiff>& diffs, const QString& fileName,
                   QWidget* parent);

    // Column headings of the difference list, left to right.
    static QStringList Headings();

  private:
    QTreeWidget* m_list = nullptr;
};
