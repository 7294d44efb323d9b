// The program page's "文件操作" group: "保存" and "打开" of the schedule file (made and wired by
// the page), the CSV form's "导出" and "导入", "比较…" with a schedule file, and below them the
// name of the window's file, marked while the schedule differs from it.
#pragma once

#include <QGroupBox>

class IScheduleWindow;
class QLabel;
class QPushButton;

class CFileGroup : public QGroupBox {
    Q_OBJECT

  public:
    CFileGroup(IScheduleWindow& window, QPushButton* save, QPushButton* open,
               QWidget* parent = nullptr);

    // What the name line shows for a file path and the modified state: "school.tvx", "未命名"
    // before any file, with " *" appended while modified.
    static QString FileStateText(const QString& path, bool modified);

  signals:
    // An import replaced the whole table: the page reloads the shown program, as after "打开".
    void TableReplaced();

  private:
    void OnExport();
    void OnImport();
    void OnCompare();
    void ShowFileState();
    // The name offered by the CSV choosers: the window file's own, else the schedule default.
    QString CsvName() const;

    IScheduleWindow& m_window;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_compare = nullptr;
    QLabel* m_fileName = nullptr;
};
