/*
 * Runs the edit, file and print commands of the schedule list from shortcuts and a context menu.
 * An edit takes the shown program and the selected rows, and Apply tries it on a copy of the
 * table, which replaces the window's table only on success. ShowEntries then announces which
 * entries to show. The new step enters the history in ListRefreshed, not in Apply, so an edit can
 * be undone only after that call. Undo and Redo put back a stored table together with the
 * document's file path and known content.
 */
#include "ui/program/edit_actions.h"
#include "app/translator.h"

#include <cstring>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>

#include "app/schedule_document.h"
#include "ui/common/schedule_window.h"
#include "ui/program/edit_dialogs.h"
#include "ui/program/schedule_list.h"
#include "ui/week/week_sheet.h"

using namespace tarvex;

namespace {

// The refusal in the window's language: the texts file words it in both.
QString CsvRefusal(const tarvex::CsvError& error) {
    return QString::fromStdString(WindowLanguage() == tarvex::Language::English
                                      ? tarvex::CsvErrorTextEnglish(error)
                                      : tarvex::CsvErrorText(error));
}

QString BulkRefusal(const tarvex::BulkResult& result) {
    return QString::fromStdString(WindowLanguage() == tarvex::Language::English
                                      ? tarvex::BulkResultTextEnglish(result)
                                      : tarvex::BulkResultText(result));
}

constexpr const char* CSV_MIME_TYPE = "text/csv";
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// The result is UTF-8, and ShowState turns it back with fromStdString, so a path with Chinese
// characters survives the way through the history.
std::string LocalText(const QString& path) {
    return path.toStdString();
}

// The clipboard's text without the byte-order mark a file carries.
QString ClipboardCsv(const std::string& csv) {
    std::string_view text = csv;
    // On a text shorter than the mark, substr returns just what is there, so the comparison fails
    // and nothing is removed. An empty text passes through unharmed.
    if (text.substr(0, BOM.size()) == BOM) {
        text.remove_prefix(BOM.size());
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The history starts from the table the window holds at this moment, which is the state the first
// undo can lead back to. The actions must be added before the menu is filled from m_actions and
// before UpdateEnables, which uses m_undo, m_redo and m_paste.
CEditActions::CEditActions(IScheduleWindow& window, const QComboBox& programSelector,
                           CScheduleList& list, QObject* page)
    : QObject(page),
      m_window(window),
      m_programSelector(programSelector),
      m_list(list),
      m_history(std::make_unique<EditHistory>(window.Schedule())) {
    // The list's own actions act only while it has the focus, so that the keys keep their
    // meaning in the page's edits and selectors; the rest act anywhere in the window.
    m_undo = AddAction(tr("撤销"), QStringLiteral("editUndo"), QKeySequence::Undo, false,
                       &CEditActions::Undo);
    m_redo = AddAction(tr("重做"), QStringLiteral("editRedo"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false, &CEditActions::Redo);
    // setShortcuts replaces the whole set, so the key already given to AddAction has to be listed
    // again beside Ctrl+Y.
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    AddAction(tr("复制"), QStringLiteral("editCopy"), QKeySequence::Copy, true,
              &CEditActions::CopySelection);
    AddAction(tr("剪切"), QStringLiteral("editCut"), QKeySequence::Cut, true,
              &CEditActions::CutSelection);
    m_paste = AddAction(tr("粘贴"), QStringLiteral("editPaste"), QKeySequence::Paste, true,
                        &CEditActions::Paste);
    AddAction(tr("删除"), QStringLiteral("editDelete"), QKeySequence(Qt::Key_Delete), true,
              &CEditActions::DeleteSelection);
    // An empty key sequence means no shortcut: this action and the next two are offered through
    // the list's menu.
    AddAction(tr("修改所选…"), QStringLiteral("editChange"), {}, true,
              &CEditActions::ChangeSelection);
    AddAction(tr("调整时间…"), QStringLiteral("editShift"), {}, true,
              &CEditActions::ShiftSelection);
    AddAction(tr("复制到…"), QStringLiteral("editCopyTo"), {}, true,
              &CEditActions::CopySelectionTo);
    AddAction(tr("全选"), QStringLiteral("editSelectAll"), QKeySequence(Qt::CTRL | Qt::Key_A),
              false, &CEditActions::SelectAll);
    AddAction(tr("保存"), QStringLiteral("fileSave"), QKeySequence(Qt::CTRL | Qt::Key_S), false,
              &CEditActions::Save);
    AddAction(tr("另存为…"), QStringLiteral("fileSaveAs"),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), false, &CEditActions::SaveAs);
    AddAction(tr("打开…"), QStringLiteral("fileOpen"), QKeySequence(Qt::CTRL | Qt::Key_O), false,
              &CEditActions::Open);
    AddAction(tr("打印周视图…"), QStringLiteral("filePrint"), QKeySequence(Qt::CTRL | Qt::Key_P),
              false, &CEditActions::Print);

    m_menu = new QMenu(&m_list);
    m_menu->setObjectName(QStringLiteral("listMenu"));
    // The order here is the order in the menu, and an empty name stands for a separator. Actions
    // are found by object name, so a name that matches none adds nothing and gives no warning; a
    // renamed action must be renamed here too.
    for (const char* name :
         {"editCopy", "editCut", "editPaste", "editDelete", "", "editChange", "editShift",
          "editCopyTo", "", "editSelectAll", "editUndo", "editRedo"}) {
        if (*name == '\0') {
            m_menu->addSeparator();
            continue;
        }
        for (QAction* action : m_actions) {
            if (action->objectName() == QLatin1String(name)) {
                m_menu->addAction(action);
            }
        }
    }
    // Without this policy the list would not send customContextMenuRequested, and the menu would
    // not open.
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_list, &QWidget::customContextMenuRequested, this, &CEditActions::OnContextMenu);
    connect(&m_window.Document(), &CScheduleDocument::StateChanged, this,
            &CEditActions::OnDocumentChanged);
    // The signal also comes when another program changes the clipboard, which keeps the paste
    // action in step with what can be pasted.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &CEditActions::UpdateEnables);
    UpdateEnables();
}

CEditActions::~CEditActions() = default;

// The owner widget becomes the action's parent and so decides its lifetime; m_actions holds plain
// pointers and deletes nothing. The owner also sets the reach of the shortcut: the list with its
// children, or the whole window.
QAction* CEditActions::AddAction(const QString& text, const QString& name, const QKeySequence& keys,
                                 bool listOnly, void (CEditActions::*run)()) {
    QWidget* owner =
        listOnly ? static_cast<QWidget*>(&m_list) : static_cast<QWidget*>(&m_window.Window());
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(listOnly ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // Being a child is not enough: Qt reacts to a shortcut only when the action has been added to
    // a widget.
    owner->addAction(action);
    connect(action, &QAction::triggered, this, run);
    m_actions.push_back(action);
    return action;
}

// --- the history -----------------------------------------------------------------------------

unsigned CEditActions::ShownProgram() const {
    // A program must be selected. With no current item the index is -1, and the cast would turn it
    // into the largest unsigned value.
    return static_cast<unsigned>(m_programSelector.currentIndex());
}

// To be called once the table has its new content, as Record takes the table and the document's
// path as they are now.
void CEditActions::ListRefreshed() {
    m_history->Record(m_window.Schedule(), LocalText(m_window.Document().FilePath()));
    UpdateEnables();
}

// A save or an open told the document its file. A save leaves the table as the history has it;
// an open has just replaced it, and the refresh that follows records the step with the new name.
void CEditActions::OnDocumentChanged() {
    const std::string path = LocalText(m_window.Document().FilePath());
    const ProgramTable& known = m_window.Document().Known();
    const ProgramTable* held = m_history->Known(path);
    // The pointer is null when the history knows no file content for this path, so it is tested
    // before memcmp reads through it.
    if (path == m_history->Path() && held != nullptr &&
        std::memcmp(held->bytes, known.bytes, TABLE_SIZE) == 0) {
        return;  // only whether the table differs from its file changed
    }
    // After saving under a new name the table still equals the history's current one, so only the
    // file is noted. After opening a file with other content the two differ, and the history is
    // told of a read instead.
    if (std::memcmp(m_window.Schedule().bytes, m_history->Current().bytes, TABLE_SIZE) == 0) {
        m_history->Saved(path, known);
    } else {
        m_history->Read(path, known);
    }
}

void CEditActions::Undo() {
    // An empty result means there is no step to take, and the table, document and list stay
    // untouched.
    if (const std::optional<HistoryState> state = m_history->Undo(ShownProgram())) {
        ShowState(*state);
    }
}

void CEditActions::Redo() {
    if (const std::optional<HistoryState> state = m_history->Redo(ShownProgram())) {
        ShowState(*state);
    }
}

void CEditActions::ShowState(const HistoryState& state) {
    // The table goes back first, because the lines below use it: it stands in for the file's
    // content when the history has none for the path, and ShowEntries announces entries that must
    // already be in place.
    m_window.Schedule() = *state.table;
    const ProgramTable* known = m_history->Known(state.path);
    m_window.Document().Restore(QString::fromStdString(state.path),
                                known != nullptr ? *known : m_window.Schedule());
    // The last argument is false for a step through the history and true for a new edit in Apply.
    emit ShowEntries(state.focus.program, state.focus.entries, false);
    UpdateEnables();
}

// --- the selection -----------------------------------------------------------------------------

EntrySelection CEditActions::Selection() const {
    // Rows and entries share one numbering from 0, so a row number is used as the entry index
    // without conversion.
    EntrySelection selection;
    for (int row : m_list.SelectedRows()) {
        selection.push_back(static_cast<unsigned>(row));
    }
    return selection;
}

void CEditActions::Refuse(const QString& text) {
    m_window.ShowBox(text, MessageIcon::Warning);
}

// Builds a result that carries nothing but the problem, so this refusal is worded by the same text
// function as those of the bulk edits.
void CEditActions::RefuseNoEntry() {
    BulkResult none;
    none.problem = BulkProblem::NoEntry;
    Refuse(BulkRefusal(none));
}

void CEditActions::Apply(const std::function<BulkResult(ProgramTable&)>& edit) {
    // An edit may have changed some entries before it finds a problem. As it works on a copy, a
    // refusal leaves the window's table as it was.
    ProgramTable edited = m_window.Schedule();
    const BulkResult result = edit(edited);
    if (!result.Ok()) {
        Refuse(BulkRefusal(result));
        return;
    }
    m_window.Schedule() = edited;
    // Program and entries come from the result and not from the selection, since an edit such as
    // copying to another program can put its entries elsewhere.
    emit ShowEntries(result.program, result.entries, true);
}

void CEditActions::SelectAll() {
    m_list.selectAll();
}

void CEditActions::CopySelection() {
    const unsigned p = ShownProgram();
    const EntrySelection selection = Selection();
    // Checked before the clipboard is touched, so a copy with nothing to take keeps the
    // clipboard's earlier content.
    const std::vector<DeviceEntry> records = SelectedRecords(m_window.Schedule(), p, selection);
    if (records.empty()) {
        RefuseNoEntry();
        return;
    }
    // Created without a parent because setMimeData hands it over to the clipboard. It carries the
    // same entries three times: as plain text, as CSV, and as the record bytes that Paste looks
    // for first.
    auto* mime = new QMimeData;
    const QString csv = ClipboardCsv(SelectionCsv(m_window.Schedule(), p, selection));
    mime->setText(csv);
    mime->setData(QString::fromLatin1(CSV_MIME_TYPE), csv.toUtf8());
    const std::string bytes = RecordsBytes(records);
    mime->setData(QString::fromLatin1(ENTRY_MIME_TYPE),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QApplication::clipboard()->setMimeData(mime);
    UpdateEnables();
}

void CEditActions::CutSelection() {
    const unsigned p = ShownProgram();
    const EntrySelection selection = Selection();
    // CopySelection returns no result, so the empty case is caught here; otherwise its warning
    // would be followed by the attempt to delete.
    if (SelectedRecords(m_window.Schedule(), p, selection).empty()) {
        RefuseNoEntry();
        return;
    }
    CopySelection();
    Apply([p, selection](ProgramTable& t) { return DeleteEntries(t, p, selection); });
}

void CEditActions::Paste() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (mime == nullptr) {
        return;
    }
    std::vector<DeviceEntry> records;
    const QByteArray raw = mime->data(QString::fromLatin1(ENTRY_MIME_TYPE));
    // An empty optional, not an empty list, sends the paste on to the text forms. When the record
    // bytes can be read, the text is not looked at.
    std::optional<std::vector<DeviceEntry>> own =
        RecordsFromBytes(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
    if (own) {
        records = std::move(*own);
    } else {
        // Data marked as CSV is preferred to plain text, and both reach the same parser as UTF-8
        // bytes.
        const QByteArray csv = mime->hasFormat(QString::fromLatin1(CSV_MIME_TYPE))
                                   ? mime->data(QString::fromLatin1(CSV_MIME_TYPE))
                                   : mime->text().toUtf8();
        if (csv.trimmed().isEmpty()) {
            return;  // nothing a schedule could be read from
        }
        // The returned optional holds an error, so a filled one means failure and an empty one
        // means that records has been filled.
        if (const std::optional<CsvError> error = RecordsFromText(
                std::string_view(csv.constData(), static_cast<std::size_t>(csv.size())), records)) {
            Refuse(CsvRefusal(*error));
            return;
        }
    }
    const unsigned p = ShownProgram();
    // Only the shown program and the records are passed on; the selected rows have no say in where
    // the entries go.
    Apply([p, records](ProgramTable& t) { return PlaceEntries(t, p, records); });
}

void CEditActions::DeleteSelection() {
    const unsigned p = ShownProgram();
    const EntrySelection selection = Selection();
    Apply([p, selection](ProgramTable& t) { return DeleteEntries(t, p, selection); });
}

void CEditActions::ChangeSelection() {
    const unsigned p = ShownProgram();
    const EntrySelection selection = Selection();
    std::vector<EditorEntry> entries;
    // The dialog gets the selected records in unpacked form, while the edit itself later works on
    // the table through the selection.
    for (const DeviceEntry& record : SelectedRecords(m_window.Schedule(), p, selection)) {
        EditorEntry entry{};
        UnpackEntry(record, entry);
        entries.push_back(entry);
    }
    if (entries.empty()) {
        RefuseNoEntry();
        return;
    }
    auto* dialog = new CChangeDialog(entries, &m_window.Window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Program and selection are copied when the dialog opens, so the change applies to those
    // entries even if another row is selected meanwhile. The table is read only on acceptance,
    // inside Apply. With this object as the connection's context, the lambda cannot run after it
    // is destroyed.
    connect(dialog, &QDialog::accepted, this, [this, dialog, p, selection] {
        bool valid = true;
        QString problem;
        const EntryChange change = dialog->Change(valid, problem);
        if (!valid) {
            Refuse(problem);
            return;
        }
        Apply([p, selection, change](ProgramTable& t) {
            return ChangeEntries(t, p, selection, change);
        });
    });
    // open() returns at once and the dialog lives on, so the lambda above must not refer to local
    // variables; closing the dialog deletes it.
    dialog->open();
}

void CEditActions::ShiftSelection() {
    const unsigned p = ShownProgram();
    const EntrySelection selection = Selection();
    auto* dialog = new CShiftDialog(&m_window.Window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, p, selection] {
        // The value is read while the accepted signal is handled, when the dialog still exists;
        // the inner lambda then needs only the number.
        const int seconds = dialog->Seconds();
        Apply([p, selection, seconds](ProgramTable& t) {
            return ShiftEntries(t, p, selection, seconds);
        });
    });
    dialog->open();
}

void CEditActions::CopySelectionTo() {
    const unsigned p = ShownProgram();
    const EntrySelection selection = Selection();
    auto* dialog = new CCopyToDialog(p, &m_window.Window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, p, selection] {
        // The dialog offers two targets, and only the fields of the chosen one are read: a single
        // program, or a set of weekdays within the shown program.
        if (dialog->ToProgram()) {
            const unsigned to = dialog->Program();
            Apply(
                [p, selection, to](ProgramTable& t) { return CopyToProgram(t, p, selection, to); });
        } else {
            const std::array<bool, 7> days = dialog->Days();
            Apply([p, selection, days](ProgramTable& t) {
                return CopyToDays(t, p, selection, days);
            });
        }
    });
    dialog->open();
}

// --- the file shortcuts --------------------------------------------------------------------------

void CEditActions::Save() {
    const QString path = m_window.Document().FilePath();
    // A schedule without a file yet takes the same way as SaveAs; otherwise the known path is
    // written directly.
    if (path.isEmpty()) {
        m_window.SaveScheduleFile();
    } else {
        m_window.SaveScheduleFileAt(path);
    }
}

void CEditActions::SaveAs() {
    m_window.SaveScheduleFile();
}

void CEditActions::Open() {
    // As "打开" itself, with the page's reload after it.
    emit OpenAsked();
}

void CEditActions::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // Done before the printer is chosen, so that ChoosePrinter receives a printer already prepared
    // for the sheets. A false answer from it ends the command without a message, while failed
    // printing is reported.
    PrepareSheetPrinter(printer);
    if (!m_window.Services().ChoosePrinter(&m_window.Window(), printer)) {
        return;
    }
    if (!PrintWeekSheets(printer, m_window.Schedule(), m_window.ScheduleFileName(),
                         QDate::currentDate())) {
        m_window.ShowBox(tr("打印失败"), MessageIcon::Warning);
    }
}

// --- the menu ------------------------------------------------------------------------------------

void CEditActions::OnContextMenu(const QPoint& at) {
    const QModelIndex index = m_list.indexAt(at);
    // A right click on a row outside the selection makes it the selection, as in a file manager;
    // it loads nothing, only a left click does.
    if (index.isValid() && !m_list.SelectedRows().contains(index.row())) {
        m_list.SelectOnly(index.row());
    }
    UpdateEnables();
    // The position is relative to the viewport, not to the list's outer frame, so the viewport has
    // to do the mapping.
    m_menu->popup(m_list.viewport()->mapToGlobal(at));
}

void CEditActions::UpdateEnables() {
    m_undo->setEnabled(m_history->CanUndo());
    m_redo->setEnabled(m_history->CanRedo());
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Any text enables the action, even text that is no schedule; whether it can be read is
    // decided in Paste, which refuses with a message.
    m_paste->setEnabled(mime != nullptr &&
                        (mime->hasFormat(QString::fromLatin1(ENTRY_MIME_TYPE)) || mime->hasText()));
}
