// The program page's editing beyond its buttons, through the real widgets: undo and redo of every
// kind of change (the table byte for byte, the page as after a click on the restored rows, the
// file's name and mark, the close question), the shortcuts, the list's selection and context
// menu with its dialogs, and the clipboard, also with rows a spreadsheet copied.
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/schedule_document.h"
#include "page1_fixture.h"
#include "schedule/bulk_edit.h"
#include "schedule/list_text.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"
#include "support/file_bytes.h"
#include "ui/program/edit_actions.h"

using namespace tarvex;

namespace {

// What the operator sees of the page's entry controls and of the list's rows, to compare the
// page after an undo with the page after a click on the same rows.
QStringList PageState(const PageFixture& f) {
    // A control that is disabled gets "/off" behind its text, so two pages with equal values but
    // different enabling do not compare equal.
    QStringList state;
    for (int id : {1001, 1013, 1014, 1015, 1016, 1024, 1025}) {
        state << f.Chosen(id) + (f.Selector(id)->isEnabled() ? "" : "/off");
    }
    for (int id : {1026, 1027, 1030, 1028, 1029}) {
        state << f.Edit(id)->text() + (f.Edit(id)->isEnabled() ? "" : "/off");
    }
    // One character for each tick box, 7 + 4 + 16 = 27 of them, in the order of their ids.
    QString boxes;
    for (int id = 1017; id <= 1023; ++id) {
        boxes += f.Box(id)->isChecked() ? '1' : '0';
    }
    for (int id = 1031; id <= 1034; ++id) {
        boxes += f.Box(id)->isChecked() ? '1' : '0';
    }
    for (int id = 1064; id <= 1079; ++id) {
        boxes += f.Box(id)->isChecked() ? '1' : '0';
    }
    state << boxes;
    // Each of the 99 rows becomes one string with its seven texts joined, so a failed comparison
    // points at the row.
    for (int row = 0; row < 99; ++row) {
        const std::array<QString, 7> texts = f.Row(row);
        state << QStringList(texts.begin(), texts.end()).join('|');
    }
    return state;
}

QList<int> SelectedRows(const PageFixture& f) {
    QList<int> rows;
    for (const QModelIndex& index : f.List()->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // The selection model promises no order. Sorted, rows.last() is the lowest row on the screen,
    // which the undo test relies on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The list's rows as the table's shown program gives them.
bool ListShowsTable(const PageFixture& f) {
    const unsigned p = f.page->ShownProgramPosition();
    EditorEntries entries;
    LoadProgram(f.dlg->m_table, p, entries);
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        const std::array<std::string, 7> columns = EntryColumns(entries[i]);
        for (int c = 0; c < 7; ++c) {
            // EntryColumns gives seven texts, and the list shows them from its second column on,
            // hence c + 1.
            if (f.Cell(static_cast<int>(i), c + 1) !=
                QString::fromStdString(columns[static_cast<std::size_t>(c)])) {
                return false;
            }
        }
    }
    return true;
}

// Keys as the operator presses them: the window is the active one, the focus in `target` (the
// list unless given).
void Keys(PageFixture& f, QKeySequence keys, QWidget* target = nullptr) {
    // Shortcuts act in the active window, so it is activated first. A failed wait here leaves this
    // helper only; the test records the failure, but the caller runs on.
    if (QApplication::activeWindow() != f.dlg.get()) {
        f.dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
    }
    QWidget* to = target != nullptr ? target : f.List();
    to->setFocus();
    // Just the first key combination of the sequence is pressed, which suffices for the
    // single-step shortcuts used here.
    const QKeyCombination combination = keys[0];
    QTest::keyClick(to, combination.key(), combination.keyboardModifiers());
}

void Undo(PageFixture& f) {
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
}
// Redo has two shortcuts: `y` picks Ctrl+Y, otherwise Ctrl+Shift+Z is pressed.
void Redo(PageFixture& f, bool y = false) {
    Keys(f,
         y ? QKeySequence(Qt::CTRL | Qt::Key_Y) : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

// An entry at the chosen sequence number: hour `hour`, the start values otherwise.
void AddAt(PageFixture& f, int row, int hour) {
    // The row is clicked before the hour is chosen, because a click on a row in use loads its
    // values into the controls and would overwrite the hour. On such a row the same button changes
    // the entry instead of adding one.
    f.ClickRow(row);
    f.Choose(1014, QString::asprintf("%02d", hour));
    f.Click(1097);
}

// The context menu over row `row`, popped up as a right click does.
QMenu* MenuOver(PageFixture& f, int row) {
    QTableWidget* list = f.List();
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    // The click comes first so that the row is selected as by a real right click; the context menu
    // event is then sent by hand, with the same point in local and in screen coordinates.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, cell.center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                            list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &event);
    auto* menu = list->findChild<QMenu*>(QStringLiteral("listMenu"));
    // A menu left over from an earlier pick may still exist but be hidden; it does not count as
    // open.
    if (menu == nullptr || !menu->isVisible()) {
        return nullptr;
    }
    return menu;
}

// The text has to match exactly, including the "…" of items that open a dialog. Null when no item
// has it.
QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Picks `text` in the menu with a click on its item.
void Pick(QMenu* menu, const QString& text) {
    QAction* action = MenuAction(menu, text);
    QVERIFY2(action != nullptr, qPrintable(text));
    // Clicked at the item's place in the menu rather than triggered in code, so a disabled item
    // would not run.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The dialog the action opened, once it is shown; null (and the test failed) when it never is.
template <typename T>
T* OpenDialog(const PageFixture& f, const char* name) {
    // The dialog is looked up again on each poll while events are processed, so it may appear some
    // time after the menu click has returned.
    T* dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        dialog = f.dlg->findChild<T*>(QString::fromLatin1(name));
        return dialog != nullptr && dialog->isVisible();
    });
    if (!shown) {
        // Records the failure, but the calling test keeps running, so callers check for null
        // before they use the dialog.
        QTest::qFail(name, __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

void ClickOk(QDialog* dialog) {
    // The dialogs for shifting, copying and changing share this name for their confirming button.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("editOk")), Qt::LeftButton);
}

void SelectRows(PageFixture& f, int first, int last) {
    // Both ends are included: 1 to 4 selects four rows, whether or not they hold entries.
    f.ClickRow(first);
    f.ClickRow(last, Qt::ShiftModifier);
}

// Fourteen headings between tabs; the adjacent literals join, so "电源开" and "关" make one heading.
// Rows pasted below it need thirteen tabs, with empty cells kept.
const QString HEADER_TABS = QStringLiteral(
    "程序\t序号\t时间\t星期\t曲目类型\t控制命令\t曲目1\t曲目2\t曲目3\t曲目4\t曲目5\tFM频道\t电源开"
    "关\t"
    "分区开关\n");

void SetClipboardText(const QString& text) {
    // The clipboard takes ownership of the object. It carries text alone and replaces what was
    // there, so a paste after this cannot use the window's own entry format from an earlier copy.
    auto* mime = new QMimeData;
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
}

}  // namespace

class EditActionsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyKindOfChangeIsUndoneAndRedone();
    void aHundredStepsBack();
    void undoingToTheSaveClearsTheMarkAndTheQuestion();
    void undoOfAnOpenGivesBackTheFileName();
    void theFileShortcuts();
    void deleteAndSelectAllOnTheList();
    void aClickOnOneOfSeveralRowsStillLoadsIt();
    void theContextMenuShowsItsShortcuts();
    void changeSelectedThroughTheMenu();
    void shiftPastMidnightIsRefusedNamingTheEntries();
    void copyToAnotherProgramAndOtherDays();
    void copyAndPasteBetweenWindows();
    void spreadsheetRowsPasteIn();
    void aRefusedPasteChangesNothing();

  private:
    // Lives as long as the test object, so the directory stays there for each test function and is
    // removed at the end.
    QTemporaryDir m_runtime;
};

void EditActionsTest::initTestCase() {
    QVERIFY(m_runtime.isValid());
    // Set before the first window is made, so that whatever this process keeps in the runtime
    // directory goes to one of the test's own.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

// One kind of change. `change` must amount to exactly one undo step, since a single Ctrl+Z has to
// bring back the table that `prepare` left; choosing programs, selecting rows and copying may be
// part of it because they do not alter the table.
struct ChangeCase {
    const char* name;
    std::function<void(PageFixture&, const QString& dir)> prepare;  // before the recorded change
    std::function<void(PageFixture&, const QString& dir)> change;
};

void EditActionsTest::everyKindOfChangeIsUndoneAndRedone() {
    QTemporaryDir dir;
    // A file of two programs, and a CSV of one entry, for the open and the import.
    {
        // A window of its own makes the files, so none of its history or file name reaches the
        // windows under test.
        PageFixture maker;
        AddAt(maker, 0, 6);
        AddAt(maker, 3, 7);
        maker.Choose(1001, QStringLiteral("第三套程序"));
        AddAt(maker, 9, 9);
        QVERIFY(WriteScheduleFile(QFile::encodeName(dir.filePath("other.tvx")).toStdString(),
                                  maker.dlg->m_table) == FileStatus::Ok);
        const std::string csv = ExportCsv(maker.dlg->m_table);
        QVERIFY(WriteFile(dir.filePath("other.csv"), QByteArray::fromStdString(csv)));
    }
    // Leaves entries at rows 1 and 4 of the first program and row 0 of the second. The first
    // program is chosen again at the end, because the changes below work on the one shown.
    const auto two = [](PageFixture& f, const QString&) {
        AddAt(f, 1, 8);
        AddAt(f, 4, 10);
        f.Choose(1001, QStringLiteral("第二套程序"));
        AddAt(f, 0, 12);
        f.Choose(1001, QStringLiteral("第一套程序"));
    };
    const std::vector<ChangeCase> cases = {
        {"add", two, [](PageFixture& f, const QString&) { AddAt(f, 6, 11); }},
        {"change by add", two, [](PageFixture& f, const QString&) { AddAt(f, 1, 15); }},
        {"delete", two,
         [](PageFixture& f, const QString&) {
             f.ClickRow(4);
             f.Click(1100);
         }},
        {"move up", two,
         [](PageFixture& f, const QString&) {
             f.ClickRow(4);
             f.Click(1099);
         }},
        {"move down", two,
         [](PageFixture& f, const QString&) {
             f.ClickRow(1);
             f.Click(1098);
         }},
        {"program copy", two,
         [](PageFixture& f, const QString&) {
             f.Choose(1011, QStringLiteral("第一套程序"));
             f.Choose(1004, QStringLiteral("第四套程序"));
             f.Click(1006);
         }},
        {"program clear", two,
         [](PageFixture& f, const QString&) {
             f.Choose(1012, QStringLiteral("第一套程序"));
             f.Click(1005);
         }},
        {"open", two,
         [](PageFixture& f, const QString& d) {
             // The chooser's answer is queued before the click that asks for it.
             f.services.openPaths.push_back(d + "/other.tvx");
             f.Click(1101);
         }},
        {"import", two,
         [](PageFixture& f, const QString& d) {
             f.services.otherPaths.push_back(d + "/other.csv");
             QTest::mouseClick(f.page->findChild<QPushButton*>(QStringLiteral("csvImport")),
                               Qt::LeftButton);
         }},
        {"paste", two,
         [](PageFixture& f, const QString&) {
             // Of the four selected rows, 1 and 4 hold entries. Copying leaves the table alone, so
             // the paste is the one step to undo.
             SelectRows(f, 1, 4);
             Keys(f, QKeySequence::Copy);
             Keys(f, QKeySequence::Paste);
         }},
        {"cut", two,
         [](PageFixture& f, const QString&) {
             SelectRows(f, 0, 2);
             Keys(f, QKeySequence::Cut);
         }},
        {"delete key", two,
         [](PageFixture& f, const QString&) {
             SelectRows(f, 1, 4);
             Keys(f, QKeySequence(Qt::Key_Delete));
         }},
        {"shift", two,
         [](PageFixture& f, const QString&) {
             SelectRows(f, 1, 4);
             Pick(MenuOver(f, 1), QStringLiteral("调整时间…"));
             auto* dialog = OpenDialog<QDialog>(f, "shiftDialog");
             QVERIFY(dialog != nullptr);
             // Moves 08:00 to 08:05 and 10:00 to 10:05, both within the day.
             dialog->findChild<QSpinBox*>(QStringLiteral("shiftMinutes"))->setValue(5);
             ClickOk(dialog);
         }},
        {"copy to program", two,
         [](PageFixture& f, const QString&) {
             SelectRows(f, 1, 4);
             Pick(MenuOver(f, 1), QStringLiteral("复制到…"));
             auto* dialog = OpenDialog<QDialog>(f, "copyToDialog");
             QVERIFY(dialog != nullptr);
             // Index 1 is the second program, which already holds an entry at row 0, so the copies
             // have to fit in beside it.
             dialog->findChild<QComboBox*>(QStringLiteral("copyToWhich"))->setCurrentIndex(1);
             ClickOk(dialog);
         }},
        {"copy to days", two,
         [](PageFixture& f, const QString&) {
             SelectRows(f, 1, 4);
             Pick(MenuOver(f, 1), QStringLiteral("复制到…"));
             auto* dialog = OpenDialog<QDialog>(f, "copyToDialog");
             QVERIFY(dialog != nullptr);
             // The choice between program and days is switched before a day is ticked; day 0 is
             // Sunday.
             dialog->findChild<QRadioButton*>(QStringLiteral("copyToDays"))->click();
             dialog->findChild<QCheckBox*>(QStringLiteral("copyToDay0"))->click();
             ClickOk(dialog);
         }},
        {"bulk change", two,
         [](PageFixture& f, const QString&) {
             // The menu is opened over row 4, inside the selection, so the right click keeps the
             // six rows selected.
             SelectRows(f, 0, 5);
             Pick(MenuOver(f, 4), QStringLiteral("修改所选…"));
             auto* dialog = OpenDialog<QDialog>(f, "changeDialog");
             QVERIFY(dialog != nullptr);
             dialog->findChild<QCheckBox*>(QStringLiteral("changeZone2"))->click();
             ClickOk(dialog);
         }},
    };
    for (const ChangeCase& c : cases) {
        // A new window for each case, so each starts with an empty history and no queued answers.
        PageFixture f;
        c.prepare(f, dir.path());
        const QByteArray before = TableBytes(f.dlg->m_table);
        const QString nameBefore = FileNameShown(f);
        c.change(f, dir.path());
        const QByteArray after = TableBytes(f.dlg->m_table);
        const QString nameAfter = FileNameShown(f);
        // Without a real change here, the comparison after the undo would prove nothing.
        QVERIFY2(before != after, c.name);

        Undo(f);
        QVERIFY2(TableBytes(f.dlg->m_table) == before, c.name);
        QCOMPARE(FileNameShown(f), nameBefore);
        QVERIFY2(ListShowsTable(f), c.name);
        // The page as a click on the rows it selected leaves it.
        const QList<int> rows = SelectedRows(f);
        QVERIFY2(!rows.isEmpty(), c.name);
        // After an undo the sequence number shown is that of the last row selected.
        QCOMPARE(f.Chosen(1013), QString::fromStdString(SequenceText(rows.last())));
        const QStringList undone = PageState(f);
        // A plain click on that row must alter nothing PageState sees, which shows that the undo
        // had already loaded it fully.
        f.ClickRow(rows.last());
        QCOMPARE(PageState(f), undone);

        // The length of the name picks the shortcut, so both get used: "add" has three letters and
        // takes Ctrl+Shift+Z, "open" has four and takes Ctrl+Y.
        Redo(f, std::string(c.name).size() % 2 == 0);  // Ctrl+Y or Ctrl+Shift+Z
        QVERIFY2(TableBytes(f.dlg->m_table) == after, c.name);
        QCOMPARE(FileNameShown(f), nameAfter);
        QVERIFY2(ListShowsTable(f), c.name);
        // A second round from the redone state shows that redoing left the step undoable.
        Undo(f);
        QVERIFY2(TableBytes(f.dlg->m_table) == before, c.name);
        Redo(f, true);
        Redo(f);  // nothing more to redo
        QVERIFY2(TableBytes(f.dlg->m_table) == after, c.name);
        QVERIFY2(f.services.messages.empty(), c.name);
    }
}

void EditActionsTest::aHundredStepsBack() {
    PageFixture f;
    // Starts with the untouched table, so seen[n] is the table after n changes.
    std::vector<QByteArray> seen = {TableBytes(f.dlg->m_table)};
    auto* hour = f.Selector(1014);
    for (int step = 0; step < 105; ++step) {
        // From step 99 on the rows start again at the top, so the last six steps change entries
        // already there instead of adding new ones. Row 0, for example, goes from 00:00 to 03:39.
        f.ClickRow(step % 99);
        hour->setCurrentIndex(step % 24);
        f.Choose(1015, QString::asprintf("%02d", step % 60));
        f.Click(1097);
        seen.push_back(TableBytes(f.dlg->m_table));
    }
    for (int back = 1; back <= 100; ++back) {
        Undo(f);
        // With 106 tables kept, the first undo must give seen[104] and the hundredth seen[5], the
        // table after five changes.
        QVERIFY(TableBytes(f.dlg->m_table) == seen[seen.size() - 1 - back]);
    }
    // A further undo must do nothing: the history reaches back 100 steps, and the first five of
    // the 105 changes are out of reach.
    const QByteArray oldest = TableBytes(f.dlg->m_table);
    Undo(f);
    QVERIFY(TableBytes(f.dlg->m_table) == oldest);
    QCOMPARE(f.page->EditActions()->History().UndoSteps(), 0u);
    // The steps undone have all moved to the redo side.
    QCOMPARE(f.page->EditActions()->History().RedoSteps(), 100u);
}

void EditActionsTest::undoingToTheSaveClearsTheMarkAndTheQuestion() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.tvx"));
    PageFixture f;
    AddAt(f, 0, 8);
    QCOMPARE(FileNameShown(f), QStringLiteral("未命名 *"));
    // The window has no file yet, so Ctrl+S will ask for one and take this path.
    f.services.savePaths.push_back(path);
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(FileNameShown(f), QStringLiteral("week.tvx"));
    AddAt(f, 1, 9);
    QCOMPARE(FileNameShown(f), QStringLiteral("week.tvx *"));
    Undo(f);
    QCOMPARE(FileNameShown(f), QStringLiteral("week.tvx"));
    // The mark depends on whether the table equals the saved one, not on whether something was
    // done since the save.
    QVERIFY(!f.dlg->m_document->Modified());
    // Further back than the save: the file still holds the saved entry.
    Undo(f);
    QCOMPARE(FileNameShown(f), QStringLiteral("week.tvx *"));
    // Forward again to the saved state, so the window may close without asking.
    Redo(f);
    QVERIFY(f.dlg->close());  // the table is the file's: no question
    QVERIFY(f.services.questions.empty());

    // The same through the close box: a changed window asks, and once the change is undone it
    // closes without a second question.
    PageFixture g;
    AddAt(g, 0, 8);
    g.services.savePaths.push_back(path);
    Keys(g, QKeySequence(Qt::CTRL | Qt::Key_S));
    AddAt(g, 1, 9);
    g.services.answers.push_back(2);  // 取消
    QVERIFY(!g.dlg->close());
    QCOMPARE(g.services.questions.size(), 1u);
    Undo(g);
    QVERIFY(g.dlg->close());
    // Still the one question from the first attempt to close.
    QCOMPARE(g.services.questions.size(), 1u);
}

void EditActionsTest::undoOfAnOpenGivesBackTheFileName() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tvx"));
    const QString b = dir.filePath(QStringLiteral("b.tvx"));
    PageFixture f;
    AddAt(f, 0, 8);
    f.services.savePaths.push_back(a);
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_S));
    // Kept at the moment a.tvx is saved; the second window has to show exactly this after its
    // undo.
    const QByteArray inA = TableBytes(f.dlg->m_table);
    AddAt(f, 2, 9);
    f.services.savePaths.push_back(b);
    Keys(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(FileNameShown(f), QStringLiteral("b.tvx"));

    PageFixture g;
    g.services.openPaths.push_back(a);
    Keys(g, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(FileNameShown(g), QStringLiteral("a.tvx"));
    // The second file is opened with the button where the first used the shortcut, so both ways
    // must leave a step to undo.
    g.services.openPaths.push_back(b);
    g.Click(1101);
    QCOMPARE(FileNameShown(g), QStringLiteral("b.tvx"));
    Undo(g);
    // The name returns without a mark, since the restored table is again what a.tvx holds.
    QCOMPARE(FileNameShown(g), QStringLiteral("a.tvx"));
    QVERIFY(TableBytes(g.dlg->m_table) == inA);
    QCOMPARE(g.dlg->ScheduleFileName(), a);
    Undo(g);
    // The second undo goes back past the first open, to the window as it started: no file, no
    // mark, and no question on closing.
    QCOMPARE(FileNameShown(g), QStringLiteral("未命名"));
    QVERIFY(g.dlg->close());
    QVERIFY(g.services.questions.empty());
}

void EditActionsTest::theFileShortcuts() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.tvx"));
    PageFixture f;
    AddAt(f, 0, 8);
    // No file yet: Ctrl+S asks for one.
    f.services.savePaths.push_back(path);
    // Pressed with the focus in the hour selector, to show that the shortcut works beyond the
    // list.
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_S), f.Selector(1014));
    // The queued path has been used up, so the chooser was indeed asked.
    QVERIFY(f.services.savePaths.empty());
    QVERIFY(ReadFile(path) == TableBytes(f.dlg->m_table));
    // Now it writes the window's file without asking.
    AddAt(f, 1, 9);
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(ReadFile(path) == TableBytes(f.dlg->m_table));
    // Ctrl+Shift+S asks; a cancelled chooser writes nothing.
    AddAt(f, 2, 10);
    Keys(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // No path was queued, which the chooser takes as cancelled, so the file still lacks the third
    // entry.
    QVERIFY(ReadFile(path) != TableBytes(f.dlg->m_table));
    // Ctrl+O opens as "打开" does.
    f.services.openPaths.push_back(path);
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_O));
    QVERIFY(f.services.openPaths.empty());
    QVERIFY(ReadFile(path) == TableBytes(f.dlg->m_table));
    // The entry added since the last save is gone, because the opened file replaced the table.
    QCOMPARE(f.Cell(2, 1), QString());
    // Ctrl+P offers the print dialog.
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(f.services.printDialogs, 1);
    // Ctrl+Z in a track edit is the edit's own.
    f.Type(1026, QStringLiteral("77"));
    const QByteArray table = TableBytes(f.dlg->m_table);
    // The window does have steps to undo at this point, the open among them, so an undo reaching
    // the window instead of the edit would alter the table.
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_Z), f.Edit(1026));
    QVERIFY(TableBytes(f.dlg->m_table) == table);
    QVERIFY(f.services.messages.empty());
}

void EditActionsTest::deleteAndSelectAllOnTheList() {
    PageFixture f;
    for (int row = 0; row < 6; ++row) {
        AddAt(f, row, 8 + row);
    }
    SelectRows(f, 1, 3);
    // Rows 1 to 3 are emptied where they stand, without a question. Row 4 keeps its number and its
    // 12:00 rather than moving up.
    Keys(f, QKeySequence(Qt::Key_Delete));
    QVERIFY(f.services.questions.empty());
    QVERIFY(f.services.messages.empty());
    for (int row = 1; row <= 3; ++row) {
        QVERIFY(IsEmptyEntry(f.TableEntry(0, row), 0, row));
        QCOMPARE(f.Cell(row, 1), QString());
    }
    QCOMPARE(f.Cell(0, 1), QStringLiteral("08:00:00"));
    QCOMPARE(f.Cell(4, 1), QStringLiteral("12:00:00"));
    Keys(f, QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(SelectedRows(f).size(), 99);
    Keys(f, QKeySequence(Qt::Key_Delete));
    for (int row = 0; row < 99; ++row) {
        QVERIFY(IsEmptyEntry(f.TableEntry(0, row), 0, row));
    }
    // Nothing in use left among the selected: a box says so, for each action on them.
    const QByteArray empty = TableBytes(f.dlg->m_table);
    Keys(f, QKeySequence(Qt::Key_Delete));
    Keys(f, QKeySequence::Cut);
    Pick(MenuOver(f, 3), QStringLiteral("修改所选…"));
    // One message each for the delete key, the cut and the change, so none of the three passes in
    // silence.
    QCOMPARE(f.services.Texts(), QStringList(3, QStringLiteral("所选的行中没有条目")));
    QVERIFY(TableBytes(f.dlg->m_table) == empty);
    // The check for entries comes before the dialog, which must not have opened at all.
    QVERIFY(f.dlg->findChild<QDialog*>(QStringLiteral("changeDialog")) == nullptr);
    // One undo takes back the deletion of the whole list, so the refused actions left no step
    // behind. Row 2 stays empty because it was deleted a step earlier.
    Undo(f);
    QCOMPARE(f.Cell(5, 1), QStringLiteral("13:00:00"));
    QCOMPARE(f.Cell(2, 1), QString());
}

void EditActionsTest::aClickOnOneOfSeveralRowsStillLoadsIt() {
    PageFixture f;
    AddAt(f, 2, 8);
    AddAt(f, 9, 14);
    f.ClickRow(2);
    QCOMPARE(f.Chosen(1014), QStringLiteral("08"));
    // Ctrl adds row 9 to the selection, and the controls show that row, number 010, rather than
    // the first one selected.
    f.ClickRow(9, Qt::ControlModifier);
    QCOMPARE(SelectedRows(f), (QList<int>{2, 9}));
    QCOMPARE(f.Chosen(1013), QStringLiteral("010"));
    QCOMPARE(f.Chosen(1014), QStringLiteral("14"));
    // Shift extends from the row clicked last.
    f.ClickRow(5, Qt::ShiftModifier);
    // The range runs from row 9 up to row 5, while row 2 stays selected from before. The controls
    // keep showing number 010.
    QCOMPARE(SelectedRows(f), (QList<int>{2, 5, 6, 7, 8, 9}));
    QCOMPARE(f.Chosen(1013), QStringLiteral("010"));
    f.ClickRow(2);
    QCOMPARE(SelectedRows(f), (QList<int>{2}));
    QCOMPARE(f.Chosen(1014), QStringLiteral("08"));
}

void EditActionsTest::theContextMenuShowsItsShortcuts() {
    PageFixture f;
    AddAt(f, 0, 8);
    QMenu* menu = MenuOver(f, 0);
    QVERIFY(menu != nullptr);
    const std::vector<std::pair<const char*, QKeySequence>> items = {
        {"复制", QKeySequence::Copy},
        {"剪切", QKeySequence::Cut},
        {"粘贴", QKeySequence::Paste},
        {"删除", QKeySequence(Qt::Key_Delete)},
        {"修改所选…", QKeySequence()},
        {"调整时间…", QKeySequence()},
        {"复制到…", QKeySequence()},
        {"全选", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"撤销", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"重做", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    };
    for (const auto& [text, keys] : items) {
        QAction* action = MenuAction(menu, QString::fromUtf8(text));
        QVERIFY2(action != nullptr, text);
        // shortcut() gives the first one when an action has several, so Ctrl+Shift+Z must be the
        // one the menu shows for redo.
        QCOMPARE(action->shortcut(), keys);
        QVERIFY(action->isShortcutVisibleInContextMenu());
    }
    // One entry was added and nothing undone, so there is a step back and none forward.
    QVERIFY(MenuAction(menu, QStringLiteral("撤销"))->isEnabled());
    QVERIFY(!MenuAction(menu, QStringLiteral("重做"))->isEnabled());
    QCOMPARE(MenuAction(menu, QStringLiteral("重做"))->shortcuts().size(), 2);
    // A right click on a row outside the selection selects it and loads nothing.
    menu->hide();
    f.ClickRow(0);
    QCOMPARE(f.Chosen(1013), QStringLiteral("001"));
    QVERIFY(MenuOver(f, 7) != nullptr);
    // The selection moves to row 7 while the controls still show number 001, so opening a menu
    // does not disturb values being edited.
    QCOMPARE(SelectedRows(f), (QList<int>{7}));
    QCOMPARE(f.Chosen(1013), QStringLiteral("001"));
}

void EditActionsTest::changeSelectedThroughTheMenu() {
    PageFixture f;
    f.ClickRow(0);
    // Output 1 is switched on for the first entry only, which gives the dialog a box on which the
    // two entries disagree.
    f.Tick(1031);
    f.Click(1097);
    f.ClickRow(1);
    f.Choose(1024, QStringLiteral("FM"));
    f.Choose(1014, QStringLiteral("09"));
    f.Click(1097);
    SelectRows(f, 0, 1);
    Pick(MenuOver(f, 1), QStringLiteral("修改所选…"));
    auto* dialog = OpenDialog<QDialog>(f, "changeDialog");
    QVERIFY(dialog != nullptr);
    // Monday to Friday are everyone's; Saturday no one's.
    QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("changeDay1"))->checkState(),
             Qt::Checked);
    QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("changeDay6"))->checkState(),
             Qt::Unchecked);
    // The dialog variable is captured by value, so this helper keeps to the first dialog even
    // after the variable is set again below.
    const auto box = [dialog](const char* name) {
        return dialog->findChild<QCheckBox*>(QString::fromLatin1(name));
    };
    box("changeDay6")->click();  // set Saturday
    box("changeDay1")->click();
    box("changeDay1")->click();    // back as it started: Monday kept
    box("changeDay2")->click();    // clear Tuesday
    box("changePower3")->click();  // output 4 on
    // Output 1 is the first entry's only: its box starts half-ticked and stays so.
    QCOMPARE(box("changePower0")->checkState(), Qt::PartiallyChecked);
    box("changePower1")->click();
    QCOMPARE(box("changePower1")->checkState(), Qt::Checked);
    ClickOk(dialog);
    // From 1,2,3,4,5 the dialog adds 6 and removes 2; the others, Monday included, are kept.
    QCOMPARE(f.Cell(0, 2), QStringLiteral("1,3,4,5,6,"));
    QCOMPARE(f.Cell(1, 2), QStringLiteral("1,3,4,5,6,"));
    // Outputs 2 and 4 go to both entries, while output 1 stays with the first, because its
    // half-ticked box was not touched.
    QCOMPARE(f.Cell(0, 6), QStringLiteral("01,02,04,"));
    QCOMPARE(f.Cell(1, 6), QStringLiteral("02,04,"));
    QCOMPARE(f.Cell(1, 3), QStringLiteral("FM"));
    QCOMPARE(SelectedRows(f), (QList<int>{0, 1}));

    // A command for the FM entry is refused naming it, and nothing changes.
    const QByteArray table = TableBytes(f.dlg->m_table);
    Pick(MenuOver(f, 1), QStringLiteral("修改所选…"));
    dialog = OpenDialog<QDialog>(f, "changeDialog");
    QVERIFY(dialog != nullptr);
    dialog->findChild<QComboBox*>(QStringLiteral("changeCommand"))->setCurrentIndex(2);
    ClickOk(dialog);
    // 002 is the FM entry's sequence number. The MP3 entry beside it could have taken the command,
    // but one refusal stops the change for both.
    QCOMPARE(f.services.Texts().value(0), QStringLiteral("只有MP3条目可以选择控制命令：002"));
    QCOMPARE(f.services.messages[0].icon, MessageIcon::Warning);
    QVERIFY(TableBytes(f.dlg->m_table) == table);
    // This undo takes back the first dialog's change, so the refused one was not recorded.
    Undo(f);
    QCOMPARE(f.Cell(0, 2), QStringLiteral("1,2,3,4,5,"));
}

void EditActionsTest::shiftPastMidnightIsRefusedNamingTheEntries() {
    PageFixture f;
    AddAt(f, 0, 8);
    AddAt(f, 1, 23);
    SelectRows(f, 0, 1);
    Pick(MenuOver(f, 0), QStringLiteral("调整时间…"));
    auto* dialog = OpenDialog<QDialog>(f, "shiftDialog");
    QVERIFY(dialog != nullptr);
    dialog->findChild<QSpinBox*>(QStringLiteral("shiftHours"))->setValue(1);
    ClickOk(dialog);
    // One hour on, 23:00 would become 24:00, so entry 002 is named. Entry 001 would have stayed
    // within the day but is not moved either.
    QCOMPARE(f.services.Texts().value(0), QStringLiteral("调整后的时间超出当天（越过午夜）：002"));
    QCOMPARE(f.Cell(0, 1), QStringLiteral("08:00:00"));

    Pick(MenuOver(f, 0), QStringLiteral("调整时间…"));
    dialog = OpenDialog<QDialog>(f, "shiftDialog");
    QVERIFY(dialog != nullptr);
    // Index 1 turns the shift backwards: 08:00:00 less 5 minutes 30 seconds is 07:54:30. The
    // selection outlived the refusal, so both rows move.
    dialog->findChild<QComboBox*>(QStringLiteral("shiftDirection"))->setCurrentIndex(1);
    dialog->findChild<QSpinBox*>(QStringLiteral("shiftMinutes"))->setValue(5);
    dialog->findChild<QSpinBox*>(QStringLiteral("shiftSeconds"))->setValue(30);
    ClickOk(dialog);
    QCOMPARE(f.Cell(0, 1), QStringLiteral("07:54:30"));
    QCOMPARE(f.Cell(1, 1), QStringLiteral("22:54:30"));
    Undo(f);
    QCOMPARE(f.Cell(1, 1), QStringLiteral("23:00:00"));
}

void EditActionsTest::copyToAnotherProgramAndOtherDays() {
    PageFixture f;
    AddAt(f, 5, 9);
    AddAt(f, 6, 7);
    SelectRows(f, 5, 6);
    Pick(MenuOver(f, 5), QStringLiteral("复制到…"));
    auto* dialog = OpenDialog<QDialog>(f, "copyToDialog");
    QVERIFY(dialog != nullptr);
    // Index 2 is the third program, counted from 0.
    dialog->findChild<QComboBox*>(QStringLiteral("copyToWhich"))->setCurrentIndex(2);
    ClickOk(dialog);
    // The page shows the third program with the new entries, earliest first from "001".
    QCOMPARE(f.Chosen(1001), QStringLiteral("第三套程序"));
    QCOMPARE(f.Cell(0, 1), QStringLiteral("07:00:00"));
    QCOMPARE(f.Cell(1, 1), QStringLiteral("09:00:00"));
    // The copies are sorted by time: row 6 with 07:00 comes before row 5 with 09:00. They are left
    // selected in their new places.
    QCOMPARE(SelectedRows(f), (QList<int>{0, 1}));
    Undo(f);
    QVERIFY(IsEmptyEntry(f.TableEntry(2, 0), 2, 0));
    // The page stays on the program in which the undo made its change, instead of going back to
    // the one copied from.
    QCOMPARE(f.Chosen(1001), QStringLiteral("第三套程序"));

    f.Choose(1001, QStringLiteral("第一套程序"));
    f.ClickRow(5);
    Pick(MenuOver(f, 5), QStringLiteral("复制到…"));
    dialog = OpenDialog<QDialog>(f, "copyToDialog");
    QVERIFY(dialog != nullptr);
    dialog->findChild<QRadioButton*>(QStringLiteral("copyToDays"))->click();
    dialog->findChild<QCheckBox*>(QStringLiteral("copyToDay6"))->click();
    ClickOk(dialog);
    // With days as the target, the copy goes into the same program at its first free number, with
    // Saturday alone; the original at row 5 keeps its own days.
    QCOMPARE(f.Cell(0, 1), QStringLiteral("09:00:00"));
    QCOMPARE(f.Cell(0, 2), QStringLiteral("6,"));
    QCOMPARE(f.Cell(5, 2), QStringLiteral("1,2,3,4,5,"));
}

void EditActionsTest::copyAndPasteBetweenWindows() {
    PageFixture f;
    AddAt(f, 3, 8);
    f.ClickRow(4);
    // Output 2 marks this entry, so it can be recognised in the other window.
    f.Tick(1032);
    f.Choose(1014, QStringLiteral("06"));
    f.Click(1097);
    SelectRows(f, 3, 4);
    Keys(f, QKeySequence::Copy);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime->text().startsWith(QStringLiteral("程序,序号,时间")));
    // Two entries of 24 bytes each, in the window's own format beside the text.
    QCOMPARE(mime->data(QString::fromLatin1(ENTRY_MIME_TYPE)).size(), 48);
    // Three line ends: one for the header and one for each entry.
    QCOMPARE(mime->text().count(QStringLiteral("\r\n")), 3);

    PageFixture g;
    AddAt(g, 0, 12);
    Keys(g, QKeySequence::Paste);
    // Into the first free numbers, earliest first.
    QCOMPARE(g.Cell(0, 1), QStringLiteral("12:00:00"));
    // Row 0 is taken, so the entries land in rows 1 and 2, the 06:00 one first although it was
    // copied from the lower row.
    QCOMPARE(g.Cell(1, 1), QStringLiteral("06:00:00"));
    QCOMPARE(g.Cell(1, 6), QStringLiteral("02,"));
    QCOMPARE(g.Cell(2, 1), QStringLiteral("08:00:00"));
    QCOMPARE(SelectedRows(g), (QList<int>{1, 2}));
    // The first two bytes are left out of the comparison; the rest of the record must arrive
    // unchanged although the entry moved from row 3 to row 2.
    QVERIFY(std::memcmp(g.TableEntry(0, 2) + 2, f.TableEntry(0, 3) + 2, ENTRY_SIZE - 2) == 0);
    QVERIFY(g.services.messages.empty());
}

void EditActionsTest::spreadsheetRowsPasteIn() {
    PageFixture f;
    // The pasted rows name programs 1 and 4, yet they have to land in the second, the one shown.
    f.Choose(1001, QStringLiteral("第二套程序"));
    AddAt(f, 0, 12);
    // Rows as a spreadsheet copies them: cells between tabs, the header row first; their program
    // and sequence numbers only have to be valid.
    SetClipboardText(HEADER_TABS +
                     "1\t3\t07:30:00\t周一-周五\tMP3\t单曲播放\t5\t\t\t\t\t\t1,3\t1-4\n"
                     "4\t9\t06:15:00\t周六\tFM\t\t\t\t\t\t\t12\t\t16\n");
    f.List()->setFocus();
    Keys(f, QKeySequence::Paste);
    QVERIFY2(f.services.messages.empty(), qPrintable(f.services.Texts().join('\n')));
    // Saturday's 06:15 row comes first although it was pasted second. Its FM channel, 12, appears
    // in the list's track column.
    QCOMPARE(f.Row(1),
             (std::array<QString, 7>{"06:15:00", "6,", "FM", "单曲播放", "12", "", "16,"}));
    // Ranges are spelled out: 周一-周五 becomes days 1 to 5, and 1-4 becomes four zones.
    QCOMPARE(f.Row(2), (std::array<QString, 7>{"07:30:00", "1,2,3,4,5,", "MP3", "单曲播放", "5",
                                               "01,03,", "01,02,03,04,"}));
    // And without the header row.
    SetClipboardText(QStringLiteral("1\t3\t05:00:00\t周日\tMP3\t单曲播放\t2\t\t\t\t\t\t\t\n"));
    Keys(f, QKeySequence::Paste);
    QCOMPARE(f.Cell(3, 1), QStringLiteral("05:00:00"));
    // Takes back the second paste alone, so each paste is a step of its own.
    Undo(f);
    QCOMPARE(f.Cell(3, 1), QString());
    QCOMPARE(f.Cell(2, 1), QStringLiteral("07:30:00"));
}

void EditActionsTest::aRefusedPasteChangesNothing() {
    PageFixture f;
    // A full first program, and one entry on the clipboard.
    for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
        // These bytes are written straight into the table to mark each position as in use, which
        // is quicker than 99 clicks. The page does not learn of it by itself, hence the call to
        // ShowReplacedTable after the loop.
        f.dlg->m_table.Entry(0, i)[entry_byte::PRESENCE] = PRESENCE_MARK;
        f.dlg->m_table.Entry(0, i)[entry_byte::CONSTANT] = ENTRY_CONSTANT;
    }
    f.page->ShowReplacedTable();
    const QByteArray full = TableBytes(f.dlg->m_table);
    // Read before the paste, so that the check below shows the refused paste was not recorded.
    const std::size_t steps = f.page->EditActions()->History().UndoSteps();
    SetClipboardText(QStringLiteral("1\t3\t05:00:00\t周日\tMP3\t单曲播放\t2\t\t\t\t\t\t\t\n"));
    Keys(f, QKeySequence::Paste);
    // Names the program, the free numbers it has and the number needed: here none, for one entry.
    QCOMPARE(f.services.Texts(),
             QStringList{QStringLiteral("第一套程序只有 0 个空序号，需要 1 个")});
    QVERIFY(TableBytes(f.dlg->m_table) == full);
    QCOMPARE(f.page->EditActions()->History().UndoSteps(), steps);

    // Rows the CSV reader refuses: its words, line and cell, and nothing changes.
    f.Choose(1001, QStringLiteral("第二套程序"));
    const QByteArray before = TableBytes(f.dlg->m_table);
    SetClipboardText(HEADER_TABS +
                     "1\t3\t05:00:00\t周日\tMP3\t单曲播放\t2\t\t\t\t\t\t\t\n"
                     "1\t4\t25:00:00\t周日\tMP3\t单曲播放\t2\t\t\t\t\t\t\t\n");
    Keys(f, QKeySequence::Paste);
    // The first message is the one about the full program.
    QCOMPARE(f.services.messages.size(), 2u);
    QVERIFY2(f.services.messages[1].text.startsWith(QStringLiteral("第 3 行")),
             qPrintable(f.services.messages[1].text));
    QVERIFY(TableBytes(f.dlg->m_table) == before);
    // The valid row was not pasted on its own either.
    QCOMPARE(f.Cell(0, 1), QString());
}

QTEST_MAIN(EditActionsTest)
#include "edit_actions_test.moc"
