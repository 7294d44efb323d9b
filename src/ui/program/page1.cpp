/*
 * Turns operator actions on the program page into changes of 99 editor entries and of the main
 * window's table. Edits of single entries change m_entries and then call RefreshList, which
 * rewrites the rows and normally stores them into the shown program; whole-program copies, clears
 * and file loads change the table first and read it back with ReloadShownProgram. The order
 * matters, because RefreshList writes whatever m_entries holds into whichever program the selector
 * names. The entry controls are a separate form: they are filled from an entry by
 * LoadEntryToControls and go back only when an entry is added.
 */
#include "ui/program/page1.h"
#include "app/translator.h"

#include <algorithm>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/schedule_document.h"
#include "app/tarvex_dlg.h"
#include "schedule/entry_controls.h"
#include "schedule/list_text.h"
#include "ui/program/edit_actions.h"
#include "ui/program/file_group.h"
#include "ui/program/schedule_list.h"
#include "ui/program/schedule_tools.h"

using namespace tarvex;

namespace {

constexpr int LAST_INDEX = static_cast<int>(ENTRIES_PER_PROGRAM) - 1;  // "099"

// The macro only marks the text for translation; the lookup happens in tr() where it is shown, and
// it needs the same context name, CPage1.
constexpr const char* FM_TOO_HIGH = QT_TRANSLATE_NOOP("CPage1", "ＦＭ频道不允许大于48！");

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// The build steps depend on each other: WireHandlers connects m_fileGroup, which LayOutControls
// makes from buttons that CreateControls made. Start values are set before any handler is
// connected. The edit actions come last, since they take references to the program selector and
// the list.
CPage1::CPage1(CTarvexDlg& dlg, QWidget* parent) : CTabPage(parent), m_dlg(dlg) {
    setObjectName(QStringLiteral("page129"));
    setAccessibleName(tr("程序编辑"));
    CreateControls();
    LayOutControls();
    InitialiseControls();
    WireHandlers();
    m_editActions = new CEditActions(m_dlg, *m_program, *m_list, this);
    connect(this, &CPage1::ListRefreshed, m_editActions, &CEditActions::ListRefreshed);
    connect(m_editActions, &CEditActions::ShowEntries, this, &CPage1::ShowTableEntries);
    // Goes through the button, so an open asked for by the edit actions takes the same path as a
    // click, including the reload in OnOpenFile.
    connect(m_editActions, &CEditActions::OpenAsked, m_open, &QPushButton::click);
}

CPage1::~CPage1() = default;

// The page's message table: only operator actions reach a handler. Selectors signal `activated`
// and edits `textEdited`, neither of which fires when the page writes into its own controls.
void CPage1::WireHandlers() {
    connect(m_program, &QComboBox::activated, this, &CPage1::OnProgramChanged);
    connect(m_type, &QComboBox::activated, this, &CPage1::OnTypeChanged);
    connect(m_command, &QComboBox::activated, this, &CPage1::OnCommandChanged);
    // Each connection captures its own t by value, so OnTrackEdited learns which edit was typed
    // in; only edit 0 is checked there.
    for (int t = 0; t < TRACK_EDITS; ++t) {
        connect(m_tracks[t], &QLineEdit::textEdited, this, [this, t] { OnTrackEdited(t); });
    }
    connect(m_powerToggle, &QPushButton::clicked, this, &CPage1::OnPowerToggle);
    connect(m_zoneToggle, &QPushButton::clicked, this, &CPage1::OnZoneToggle);
    connect(m_add, &QPushButton::clicked, this, &CPage1::OnAddEntry);
    connect(m_delete, &QPushButton::clicked, this, &CPage1::OnDeleteEntry);
    connect(m_moveUp, &QPushButton::clicked, this, &CPage1::OnMoveUp);
    connect(m_moveDown, &QPushButton::clicked, this, &CPage1::OnMoveDown);
    connect(m_copy, &QPushButton::clicked, this, &CPage1::OnCopyProgram);
    connect(m_clear, &QPushButton::clicked, this, &CPage1::OnClearProgram);
    connect(m_save, &QPushButton::clicked, this, &CPage1::OnSaveFile);
    connect(m_open, &QPushButton::clicked, this, &CPage1::OnOpenFile);
    connect(m_fileGroup, &CFileGroup::TableReplaced, this, &CPage1::ShowReplacedTable);
    connect(m_download, &QPushButton::clicked, this, &CPage1::OnDownload);
    connect(m_cancel, &QPushButton::clicked, this, &CPage1::OnCancelTransfer);
    connect(m_list, &CScheduleList::MouseClicked, this, &CPage1::OnListClicked);
    connect(&m_dlg, &CTarvexDlg::TransferProgressed, this, &CPage1::OnTransferProgressed);
    // A download would not start while the serial page's find holds the ports.
    connect(&m_dlg, &CTarvexDlg::TransfersHeldChanged, m_download,
            [this](bool held) { m_download->setEnabled(!held); });
}

// --- positions ---------------------------------------------------------------------------------

unsigned CPage1::ShownProgram() const {
    return static_cast<unsigned>(m_program->currentIndex());
}

// A selector without a choice gives -1, which becomes the largest unsigned value. The callers'
// single test against ENTRIES_PER_PROGRAM therefore also catches "nothing chosen".
unsigned CPage1::ChosenIndex() const {
    return static_cast<unsigned>(m_sequence->currentIndex());
}

void CPage1::ChooseIndex(unsigned index) {
    m_sequence->setCurrentIndex(static_cast<int>(index));
}

// --- the entry controls and their record -------------------------------------------------------

void CPage1::ShowControls(const EntryControls& shown) {
    m_hour->setCurrentIndex(shown.hour);
    m_minute->setCurrentIndex(shown.minute);
    m_second->setCurrentIndex(shown.second);
    for (int day = 0; day < 7; ++day) {
        m_weekdays[day]->setChecked(shown.weekdays[static_cast<std::size_t>(day)]);
    }
    m_type->setCurrentIndex(shown.type);
    m_command->setCurrentIndex(shown.command);
    ShowEnables(shown.enables);
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_trackTexts[t] = QString::fromStdString(shown.trackTexts[static_cast<std::size_t>(t)]);
    }
    for (int k = 0; k < POWER_OUTPUTS; ++k) {
        m_power[k]->setChecked(shown.power[static_cast<std::size_t>(k)]);
    }
    for (int k = 0; k < ZONES; ++k) {
        m_zones[k]->setChecked(shown.zones[static_cast<std::size_t>(k)]);
    }
    ShowTrackTexts();
}

// The controls as they stand, with the track texts last read from the edits.
EntryControls CPage1::ReadControls() const {
    EntryControls controls;
    controls.hour = m_hour->currentIndex();
    controls.minute = m_minute->currentIndex();
    controls.second = m_second->currentIndex();
    for (int day = 0; day < 7; ++day) {
        controls.weekdays[static_cast<std::size_t>(day)] = m_weekdays[day]->isChecked();
    }
    controls.type = m_type->currentIndex();
    controls.command = m_command->currentIndex();
    for (int t = 0; t < TRACK_EDITS; ++t) {
        controls.trackTexts[static_cast<std::size_t>(t)] = m_trackTexts[t].toStdString();
    }
    for (int k = 0; k < POWER_OUTPUTS; ++k) {
        controls.power[static_cast<std::size_t>(k)] = m_power[k]->isChecked();
    }
    for (int k = 0; k < ZONES; ++k) {
        controls.zones[static_cast<std::size_t>(k)] = m_zones[k]->isChecked();
    }
    controls.enables = ShownEnables();
    return controls;
}

// --- enable rules and track texts --------------------------------------------------------------

void CPage1::ShowEnables(const ControlEnables& enables) {
    m_command->setEnabled(enables.command);
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_tracks[t]->setEnabled(enables.tracks[static_cast<std::size_t>(t)]);
    }
}

// The widgets themselves hold the current enable state. isEnabled is also false while a parent
// widget is disabled, so the result matches the rules only while the page itself is enabled.
ControlEnables CPage1::ShownEnables() const {
    ControlEnables enables;
    enables.command = m_command->isEnabled();
    for (int t = 0; t < TRACK_EDITS; ++t) {
        enables.tracks[static_cast<std::size_t>(t)] = m_tracks[t]->isEnabled();
    }
    return enables;
}

void CPage1::ReadTrackEdits() {
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_trackTexts[t] = m_tracks[t]->text();
    }
}

void CPage1::ShowTrackTexts() {
    for (int t = 0; t < TRACK_EDITS; ++t) {
        m_tracks[t]->setText(m_trackTexts[t]);
    }
}

// Overwrites all of m_entries from the table, so an edit survives only if RefreshList has stored
// it before.
void CPage1::ReloadShownProgram() {
    LoadProgram(m_dlg.m_table, ShownProgram(), m_entries);
}

// --- the list ------------------------------------------------------------------------------------

void CPage1::RefreshList() {
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const EditorEntry& entry = m_entries[i];
        // An entry not in use keeps this blank record, so storing it clears whatever the table
        // held at that position.
        DeviceEntry record{};
        if (entry.inUse != 0) {
            PackEntry(entry, record);
        }
        // A shown program outside 0..3 stores nothing; the rows are written all the same.
        if (m_storeOnRefresh) {
            StoreEntry(m_dlg.m_table, ShownProgram(), i, record);
        }
        m_list->SetRowTexts(static_cast<int>(i), EntryColumns(entry, WindowLanguage()));
    }
    // Called once per refresh, after the loop, and also when m_storeOnRefresh kept the rows from
    // being stored.
    m_dlg.m_document->TableTouched();
    m_progress->SetIdleText(m_tools->ReadyText(), !m_dlg.IsBusy());
    emit ListRefreshed(ShownProgram());
}

void CPage1::ShowEntry(unsigned program, unsigned entry) {
    if (program >= PROGRAM_COUNT || entry >= ENTRIES_PER_PROGRAM) {
        return;
    }
    m_dlg.Tabs()->setCurrentIndex(0);  // this page's tab, "程序编辑"
    if (program != ShownProgram()) {
        // Setting the index from code does not signal `activated`, so the handler is called by
        // hand; the same goes for OnListClicked below.
        m_program->setCurrentIndex(static_cast<int>(program));
        OnProgramChanged();
    }
    m_list->SelectOnly(static_cast<int>(entry));
    OnListClicked();
}

// Works like a program change, but the caller picks the rows and decides about storing. The table
// is read before the refresh, and the flag is set back to true right after it, so later edits are
// stored again.
void CPage1::ShowTableEntries(unsigned program, const std::vector<unsigned>& entries,
                              bool storeBack) {
    if (program >= PROGRAM_COUNT) {
        return;
    }
    m_dlg.Tabs()->setCurrentIndex(0);
    m_program->setCurrentIndex(static_cast<int>(program));
    ReloadShownProgram();
    m_storeOnRefresh = storeBack;
    RefreshList();
    m_storeOnRefresh = true;
    m_list->SelectRows(entries);
    if (entries.empty()) {
        // OnListClicked returns early when no row is selected, so the entry at the chosen sequence
        // number is loaded directly.
        LoadEntryToControls();
        return;
    }
    OnListClicked();
}

void CPage1::OnListClicked() {
    const QList<int> rows = m_list->SelectedRows();
    if (rows.isEmpty()) {
        return;
    }
    // The highest selected row wins, whichever row the click itself landed on.
    for (int row : rows) {
        // Each pass overwrites the choice of the one before, so the last row in the list stays
        // chosen: for rows 2, 5 and 9 that is index 9, sequence number "010".
        ChooseIndex(static_cast<unsigned>(row));
    }
    LoadEntryToControls();
}

// Keeps the loaded entry in m_held as well as showing it, because OnAddEntry needs it for fields
// the controls cannot express. An index out of range falls back to the default entry, as an unused
// entry does.
void CPage1::LoadEntryToControls() {
    const unsigned i = ChosenIndex();
    m_held =
        i < ENTRIES_PER_PROGRAM && m_entries[i].inUse != 0 ? m_entries[i] : DefaultEditorEntry();
    ShowControls(EntryToControls(m_held));
}

// --- entry handlers ------------------------------------------------------------------------------

void CPage1::OnProgramChanged() {
    ReloadShownProgram();
    RefreshList();
    ChooseIndex(0);
    LoadEntryToControls();
}

// A new type starts from fixed values: track 1 at "001", the other four empty, the single command.
// Setting the command from code does not run OnCommandChanged, so the enable states come from the
// type's rule alone.
void CPage1::OnTypeChanged() {
    m_trackTexts = {Utf8(START_TRACK_TEXT), {}, {}, {}, {}};
    m_command->setCurrentIndex(CMD_SINGLE);
    ShowEnables(TypeRule(m_type->currentIndex()));
    ShowTrackTexts();
}

// Starts from the states now shown and lets the command's rule change them in place, so what the
// type's rule set stays unless the command's rule overrides it.
void CPage1::OnCommandChanged() {
    ControlEnables enables = ShownEnables();
    ApplyCommandRule(m_command->currentIndex(), enables);
    ShowEnables(enables);
}

void CPage1::OnTrackEdited(int edit) {
    ReadTrackEdits();
    if (edit != 0 || !FmChannelTooHigh(m_type->currentIndex(), m_trackTexts[0].toStdString())) {
        return;
    }
    m_dlg.ShowBox(tr(FM_TOO_HIGH), MessageIcon::Plain);
    // Only track 1 falls back to "001"; the other four are written back as just read. setText does
    // not signal `textEdited`, so this handler is not entered again.
    m_trackTexts[0] = Utf8(START_TRACK_TEXT);
    ShowTrackTexts();
}

// The flag decides, not the boxes: if all are ticked by hand while it is false, the first press
// ticks them again and only the second clears them. Loading an entry leaves the flag and caption
// alone.
void CPage1::OnPowerToggle() {
    m_powerAllOn = !m_powerAllOn;
    m_powerToggle->setText(tr(m_powerAllOn ? ALL_OFF : ALL_ON));
    for (QCheckBox* box : m_power) {
        box->setChecked(m_powerAllOn);
    }
}

void CPage1::OnZoneToggle() {
    m_zoneAllOn = !m_zoneAllOn;
    m_zoneToggle->setText(tr(m_zoneAllOn ? ALL_OFF : ALL_ON));
    for (QCheckBox* box : m_zones) {
        box->setChecked(m_zoneAllOn);
    }
}

// Stores the form at the chosen position and moves the selector on, ready for the next entry. With
// "005" chosen, index 4 is written and "006" becomes the choice; at "099" the choice stays. The
// controls and m_held are not reloaded, so a second add writes the same settings to the next
// position.
void CPage1::OnAddEntry() {
    // ReadControls takes the track texts from m_trackTexts, not from the edits, so they are read
    // into it first.
    ReadTrackEdits();
    const unsigned i = ChosenIndex();
    if (i >= ENTRIES_PER_PROGRAM) {
        return;
    }
    ChooseIndex(std::min<unsigned>(i + 1, LAST_INDEX));
    m_entries[i] = ControlsToEntry(ReadControls(), m_held, m_powerCount->currentIndex(),
                                   m_zoneCount->currentIndex());
    RefreshList();
}

// Empties the entry in place; later entries do not move up. The choice moves on by one, stopping
// at "099", so repeated presses empty consecutive entries.
void CPage1::OnDeleteEntry() {
    const unsigned i = ChosenIndex();
    if (i >= ENTRIES_PER_PROGRAM) {
        return;
    }
    ChooseIndex(std::min<unsigned>(i + 1, LAST_INDEX));
    std::memset(&m_entries[i], 0, sizeof m_entries[i]);
    RefreshList();
}

// Swaps with the neighbour and lets the choice follow the moved entry, so repeated presses carry
// it further. At the first position, or with nothing chosen, no entry moves and the list is only
// refreshed.
void CPage1::OnMoveUp() {
    const unsigned i = ChosenIndex();
    if (i >= 1 && i < ENTRIES_PER_PROGRAM) {
        ChooseIndex(i - 1);
        std::swap(m_entries[i - 1], m_entries[i]);
    }
    RefreshList();
}

void CPage1::OnMoveDown() {
    const unsigned i = ChosenIndex();
    // The last index is excluded because the swap reads i + 1: index 97 is the highest that can
    // move, into 98.
    if (i < static_cast<unsigned>(LAST_INDEX)) {
        ChooseIndex(i + 1);
        std::swap(m_entries[i], m_entries[i + 1]);
    }
    RefreshList();
}

// --- program and file handlers -------------------------------------------------------------------

void CPage1::OnCopyProgram() {
    const int from = m_copyFrom->currentIndex();
    const int to = m_copyTo->currentIndex();
    if (from < 0 || to < 0) {
        return;
    }
    CopyProgram(m_dlg.m_table, from, to);
    // The copy changed the table only. If the target is the shown program, a refresh without this
    // reload would store the old entries over the copy.
    ReloadShownProgram();
    RefreshList();
}

void CPage1::OnClearProgram() {
    const int which = m_clearWhich->currentIndex();
    if (which < 0) {
        return;
    }
    ClearProgram(m_dlg.m_table, static_cast<unsigned>(which));
    // Needed before the refresh, as after a copy: otherwise clearing the shown program would be
    // undone by storing its old entries again.
    ReloadShownProgram();
    RefreshList();
}

void CPage1::OnSaveFile() {
    m_dlg.SaveScheduleFile();
}

// The page is reloaded whatever came of the open, from the table as it then stands. The entry
// controls keep what they showed until an entry is loaded into them.
void CPage1::OnOpenFile() {
    m_dlg.OpenScheduleFile();
    ReloadShownProgram();
    RefreshList();
}

void CPage1::ShowReplacedTable() {
    ReloadShownProgram();
    RefreshList();
}

void CPage1::OnDownload() {
    m_dlg.StartDownload();
}

void CPage1::OnCancelTransfer() {
    m_dlg.CancelTransfer();
}

// --- transfer progress ---------------------------------------------------------------------------

QString CPage1::IdleProgressText() {
    return CTransferProgress::IdleText();
}

void CPage1::OnTransferProgressed(const TransferProgress& progress) {
    // Visibility is set from the window's busy state at each report, so the button changes only
    // when a report arrives.
    m_cancel->setVisible(m_dlg.IsBusy());
    m_progress->Follow(progress);
}
