// The program editing page: the operator edits one of the four programs entry by entry, copies
// and clears whole programs, saves and opens schedule files and starts the download.
//
// The page mirrors the shown program in 99 editor entries; every change to them ends in
// RefreshList, which rewrites the schedule list and stores all 99 entries into the main window's
// table, so the table always holds what the page shows. Beside "下载" it shows how far a running
// transfer has got, from the main window's progress reports.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QFont>
#include <QString>
#include <QWidget>

#include "ui/common/tab_page.h"
#include "ui/program/transfer_progress.h"

#include "schedule/entry_controls.h"
#include "schedule/program_table.h"

namespace tarvex {
struct TransferProgress;
}

class CTarvexDlg;
class CScheduleList;
class CScheduleTools;
class CFileGroup;
class CEditActions;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CPage1 : public CTabPage {
    Q_OBJECT

  public:
    // Created once by the main window's initialisation, inside its tab control. Every control is
    // found by its id as objectName ("1001", ...). The table is not read: it starts empty, like
    // the 99 editor entries.
    CPage1(CTarvexDlg& dlg, QWidget* parent);
    ~CPage1() override;

    // Shows the editor entry at the chosen sequence number in the controls (a default entry
    // when that one is not in use). Called by the program change and by a click in the list.
    void LoadEntryToControls();

    // Rewrites all 99 rows from the editor entries and stores all 99 entries into the shown
    // program of the table. Called by every action that changes the entries.
    void RefreshList();

    // After the whole table was replaced (an import, a file opened at start): reloads the shown
    // program from it and refreshes, as "打开" does.
    void ShowReplacedTable();
    // Shows program `program` (as a choice in "程序选择" would) and selects entry `entry` in the
    // list as a click on its row does. Called by the findings dialog and the week view.
    void ShowEntry(unsigned program, unsigned entry);
    unsigned ShownProgramPosition() const { return ShownProgram(); }
    // Shows `program` from the table as it stands and selects `entries` as a click on their rows
    // would leave the page (the highest is loaded; with none selected the chosen entry is). With
    // `storeBack` false the shown program is not stored back: after an undo or a redo the table
    // stays byte for byte the one restored. Called by the edit actions.
    void ShowTableEntries(unsigned program, const std::vector<unsigned>& entries, bool storeBack);
    // Undo, the shortcuts, the list's context menu and the clipboard.
    CEditActions* EditActions() const { return m_editActions; }

    const tarvex::EditorEntries& Entries() const { return m_entries; }
    const QFont& ListFont() const { return m_listFont; }

    // The progress display's texts when no transfer runs; the display is found by the object
    // names "downloadProgressText" (the step) and "downloadProgress" (the bar, 0 to 40 blocks).
    static QString IdleProgressText();

  signals:
    // After every RefreshList, with the program shown: the schedule may have changed.
    void ListRefreshed(unsigned shownProgram);

  private:
    // The five track edits, in the order they stand from left to right.
    static constexpr int TRACK_EDITS = 5;
    // The toggle buttons' captions: "全开" ticks every box of the group, "全关" clears them.
    static constexpr const char* ALL_ON = QT_TRANSLATE_NOOP("CPage1", "全开");
    static constexpr const char* ALL_OFF = QT_TRANSLATE_NOOP("CPage1", "全关");
    // Track 1's text at start, after a type change and in place of a refused FM channel.
    static constexpr const char* START_TRACK_TEXT = "001";

    // Building the page (page1_controls.cpp).
    void CreateControls();
    void LayOutControls();
    void WireHandlers();
    void InitialiseControls();

    // Handlers, one per operator action.
    void OnProgramChanged();
    void OnTypeChanged();
    void OnCommandChanged();
    void OnTrackEdited(int edit);
    void OnPowerToggle();
    void OnZoneToggle();
    void OnAddEntry();
    void OnDeleteEntry();
    void OnMoveUp();
    void OnMoveDown();
    void OnCopyProgram();
    void OnClearProgram();
    void OnSaveFile();
    void OnOpenFile();
    void OnDownload();
    void OnListClicked();
    void OnTransferProgressed(const tarvex::TransferProgress& progress);
    void OnCancelTransfer();

    // The mapping between the entry controls and their record, both ways.
    void ShowControls(const tarvex::EntryControls& shown);
    tarvex::EntryControls ReadControls() const;

    void ShowEnables(const tarvex::ControlEnables& enables);
    tarvex::ControlEnables ShownEnables() const;
    void ReadTrackEdits();
    void ShowTrackTexts();
    void ReloadShownProgram();
    unsigned ShownProgram() const;
    unsigned ChosenIndex() const;
    void ChooseIndex(unsigned index);

    CTarvexDlg& m_dlg;
    tarvex::EditorEntries m_entries{};
    std::array<QString, TRACK_EDITS> m_trackTexts;
    bool m_powerAllOn = false;
    bool m_zoneAllOn = false;
    // The entry last loaded into the controls: a field no item names leaves its selector without
    // a choice, and the add takes the field from here, so the entry keeps the number it held.
    tarvex::EditorEntry m_held{};
    QFont m_listFont;
    // Cleared only while a restored table is shown, which must not be stored back.
    bool m_storeOnRefresh = true;

    QComboBox* m_program = nullptr;                  // 1001
    QComboBox* m_copyFrom = nullptr;                 // 1011
    QComboBox* m_copyTo = nullptr;                   // 1004
    QPushButton* m_copy = nullptr;                   // 1006
    QComboBox* m_clearWhich = nullptr;               // 1012
    QPushButton* m_clear = nullptr;                  // 1005
    QComboBox* m_sequence = nullptr;                 // 1013
    QComboBox* m_hour = nullptr;                     // 1014
    QComboBox* m_minute = nullptr;                   // 1015
    QComboBox* m_second = nullptr;                   // 1016
    std::array<QCheckBox*, 7> m_weekdays{};          // 1017..1023, Sunday first
    QComboBox* m_type = nullptr;                     // 1024
    QComboBox* m_command = nullptr;                  // 1025
    std::array<QLineEdit*, TRACK_EDITS> m_tracks{};  // 1026, 1027, 1030, 1028, 1029
    QPushButton* m_powerToggle = nullptr;            // 1008
    std::array<QCheckBox*, 4> m_power{};             // 1031..1034
    QComboBox* m_powerCount = nullptr;               // 1063
    QPushButton* m_zoneToggle = nullptr;             // 1009
    std::array<QCheckBox*, 16> m_zones{};            // 1064..1079
    QComboBox* m_zoneCount = nullptr;                // 1096
    QPushButton* m_add = nullptr;                    // 1097
    QPushButton* m_moveUp = nullptr;                 // 1099
    QPushButton* m_moveDown = nullptr;               // 1098
    QPushButton* m_delete = nullptr;                 // 1100
    QPushButton* m_save = nullptr;                   // 1102
    QPushButton* m_open = nullptr;                   // 1101
    CFileGroup* m_fileGroup = nullptr;               // "文件操作", around 1102 and 1101
    QPushButton* m_download = nullptr;               // 1104
    QPushButton* m_cancel = nullptr;                 // beside 1104, while a transfer runs
    std::unique_ptr<CTransferProgress> m_progress;   // beside 1104: step and blocks out of 40
    CScheduleList* m_list = nullptr;                 // 1107
    CEditActions* m_editActions = nullptr;
    CScheduleTools* m_tools = nullptr;  // "查看": 检查, 周视图
};
