// The program page's editing beyond its own buttons: the undo history of the whole schedule, the
// shortcuts, the schedule list's context menu and its selection's actions, and the clipboard.
//
// Every change of the table, whoever makes it (the page's handlers, a file opened or imported,
// the actions here), ends in the page's RefreshList; the history takes a step there, so undo
// covers each of them without the page knowing of it. An undo puts the table back byte for byte
// and shows the program and entries that step changed as a click on their rows would.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "schedule/bulk_edit.h"
#include "schedule/edit_history.h"

class CScheduleList;
class IScheduleWindow;
class QAction;
class QComboBox;
class QMenu;
class QPoint;

// The private clipboard type: the selected entries' 24-byte records one after another.
inline constexpr const char* ENTRY_MIME_TYPE = "application/x-tarvex-entries";

class CEditActions : public QObject {
    Q_OBJECT

  public:
    // Made by the program page once its list exists; lives as long as the page.
    // `programSelector` is the page's, whose choice is the program the actions work on.
    CEditActions(IScheduleWindow& window, const QComboBox& programSelector, CScheduleList& list,
                 QObject* page);
    ~CEditActions() override;

    void Undo();
    void Redo();
    const tarvex::EditHistory& History() const { return *m_history; }

    // The selection's actions, as the context menu and the shortcuts run them. Each change is one
    // undo step; a refusal shows a box and changes nothing.
    void CopySelection();
    void CutSelection();
    void Paste();
    void DeleteSelection();
    void ChangeSelection();  // opens "修改所选…"
    void ShiftSelection();   // opens "调整时间…"
    void CopySelectionTo();  // opens "复制到…"
    void SelectAll();

    // The file shortcuts: Ctrl+S to the window's file (the chooser when it has none), Ctrl+Shift+S
    // under a new name, Ctrl+O as "打开", Ctrl+P the week sheet on a printer.
    void Save();
    void SaveAs();
    void Open();
    void Print();

    // Runs a bulk edit on a copy of the table; on success takes the copy as one undo step and
    // shows the entries it changed or made, otherwise shows why and keeps the table. Called by
    // the actions above once their dialogs have answered.
    void Apply(const std::function<tarvex::BulkResult(tarvex::ProgramTable&)>& edit);

    // After every refresh of the page's list: the schedule may have changed.
    void ListRefreshed();

  signals:
    // The page shows program `program` with `entries` selected, after the table changed under it;
    // `storeBack` when the page writes its list into the table again.
    void ShowEntries(unsigned program, const std::vector<unsigned>& entries, bool storeBack);
    // Ctrl+O: the page opens a file as its "打开" does.
    void OpenAsked();

  private:
    QAction* AddAction(const QString& text, const QString& name, const QKeySequence& keys,
                       bool listOnly, void (CEditActions::*run)());
    void OnContextMenu(const QPoint& at);
    void OnDocumentChanged();
    // Restores a state of the history into the window and the page.
    void ShowState(const tarvex::HistoryState& state);
    tarvex::EntrySelection Selection() const;
    void Refuse(const QString& text);
    // "所选的行中没有条目": the selection holds no entry in use.
    void RefuseNoEntry();
    void UpdateEnables();
    unsigned ShownProgram() const;

    IScheduleWindow& m_window;
    const QComboBox& m_programSelector;
    CScheduleList& m_list;
    std::unique_ptr<tarvex::EditHistory> m_history;
    std::vector<QAction*> m_actions;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_paste = nullptr;
    QMenu* m_menu = nullptr;
};
