// What the window knows of the file its schedule belongs to: the file's path and the table as it
// was when last saved there or opened from there (before either, the empty table the window
// starts with), so that it can tell when closing would lose changes.
#pragma once

#include <QObject>
#include <QString>

#include "schedule/program_table.h"

class CScheduleDocument : public QObject {
    Q_OBJECT

  public:
    // Watches `table` (the window's), which must outlive the document; it is held as it is now.
    explicit CScheduleDocument(const tarvex::ProgramTable& table, QObject* parent = nullptr);

    // The table now is what the file at `path` holds. Called after a save or an open succeeded.
    void Remember(const QString& path);

    // Whether the table differs from the one remembered, compared as the window shows entries:
    // the page's own rewriting of an opened file's unused bytes is no change.
    bool Modified() const;
    // What the remembered file holds (the start table before any file).
    const tarvex::ProgramTable& Known() const { return m_known; }
    // After an undo or a redo: the window's file is `path` again, holding `known`.
    void Restore(const QString& path, const tarvex::ProgramTable& known);
    // The remembered file's path; empty until a file was saved or opened.
    QString FilePath() const { return m_path; }

    // Called after every change of the table; tells the listeners when the answer of Modified()
    // has changed.
    void TableTouched();

  signals:
    void StateChanged();

  private:
    const tarvex::ProgramTable& m_table;
    tarvex::ProgramTable m_known;
    QString m_path;
    bool m_modified = false;
};
