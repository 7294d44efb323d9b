// The program page's file group beyond "保存" and "打开": "导出" and "导入" of the CSV form,
// "比较…" with a schedule file, the current file's name with its mark, the question on closing a
// changed schedule, and a file opened at start. All through the recording services, on real files.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/schedule_document.h"
#include "page1_fixture.h"
#include "schedule/list_text.h"
#include "schedule/schedule_csv.h"
#include "support/file_bytes.h"
#include "ui/dialogs/compare_dialog.h"
#include "ui/program/file_group.h"

using namespace tarvex;

namespace {

// The export test compares whole files byte for byte, so the UTF-8 byte order mark, the order of
// the 14 columns and the CRLF line end all matter here. A row needs 13 commas to match it, which
// is why the rows below end in runs of empty cells.
const QByteArray HEADER =
    "\xEF\xBB\xBF程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,"
    "电源开关,分区开关\r\n";

// Finds a button by object name instead of control number. A missing one ends the whole run
// through qFatal, so callers can use the result without a null check.
QPushButton* GroupButton(const PageFixture& f, const char* name) {
    auto* button = f.page->findChild<QPushButton*>(QString::fromLatin1(name));
    if (button == nullptr) {
        qFatal("button %s missing", name);
    }
    return button;
}

// The click is delivered before this returns, and any chooser it opens is answered from the queues
// in f.services. Paths must therefore be queued before the call; an empty queue acts as a
// cancelled chooser.
void ClickGroup(const PageFixture& f, const char* name) {
    QTest::mouseClick(GroupButton(f, name), Qt::LeftButton);
}

// Two entries in two programs, entered the operator's way.
void AddTwoEntries(PageFixture& f) {
    // What these steps leave is pinned by the export test: in program 1 an MP3 entry at 08:00:00
    // with track 1 and output 1, in program 2 an FM entry at the same time on channel 12.
    f.Tick(1031);
    f.Click(1097);
    f.Choose(1001, QStringLiteral("第二套程序"));
    f.Choose(1024, QStringLiteral("FM"));
    f.Type(1026, QStringLiteral("12"));
    f.Click(1097);
    // Back to the first program, because callers go on to read row 0 or choose entry 001 there.
    f.Choose(1001, QStringLiteral("第一套程序"));
}

}  // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first, and calls a slot
// once for each row of the slot with the same name plus "_data". Each test builds its own
// PageFixture and, where it needs files, its own temporary folder, so tests do not depend on one
// another.
class FileGroupTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void theGroupHoldsItsButtons();
    void exportWritesTheCsvForm();
    void exportCancelledOrFailed();
    void exportRefusesTheWindowsOwnFile();
    void importReplacesAllFourPrograms();
    void importRefusalChangesNothing_data();
    void importRefusalChangesNothing();
    void importOfAMissingOrHugeFile();
    void compareShowsTheDifferences();
    void compareWithABadFileShowsTheOpenMessage();
    void compareNamesTheFieldsTheListHides();
    void theFileNameAndItsMark();
    void anUntouchedWindowClosesAtOnce();
    void closingAChangedWindowAsks_data();
    void closingAChangedWindowAsks();
    void closingSavesToTheWindowsOwnFile_data();
    void closingSavesToTheWindowsOwnFile();
    void openAtStart();
    void openAtStartOfABadFile();

  private:
    // Held by the test object so that the folder outlives all the tests; QTemporaryDir deletes it
    // on destruction, and XDG_RUNTIME_DIR would then name a folder that is gone.
    QTemporaryDir m_runtime;
};

// Has to run before the first PageFixture exists, so that whatever reads XDG_RUNTIME_DIR finds a
// private folder and not the one of the user's session.
void FileGroupTest::initTestCase() {
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void FileGroupTest::theGroupHoldsItsButtons() {
    PageFixture f;
    // The group is reached through the parent of the "保存" button, so the title and captions
    // checked are those of the box that really holds it.
    auto* group = qobject_cast<QGroupBox*>(f.Button(1102)->parentWidget());
    QVERIFY(group != nullptr);
    QCOMPARE(group->title(), QStringLiteral("文件操作"));
    QStringList captions;
    for (QPushButton* button : group->findChildren<QPushButton*>()) {
        captions << button->text();
    }
    // Five buttons in all, and each of the five captions found below, together rule out an extra
    // or a doubled button.
    QCOMPARE(captions.size(), 5);
    for (const char* caption : {"保存", "打开", "导出", "导入", "比较…"}) {
        QVERIFY2(captions.contains(QString::fromUtf8(caption)), caption);
    }
    // In pairs: "保存" over "打开", "导出" over "导入" to their right, "比较…" last over the
    // file's name.
    const auto above = [](const QWidget* upper, const QWidget* lower) {
        // Positions are relative to the parent, so this is meant for widgets in the same box.
        // QRect::bottom() is y + height - 1: a button at y 0 with height 20 has bottom 19, and one
        // starting at 20 right below it still passes. The right() checks work the same way.
        return upper->x() == lower->x() && upper->geometry().bottom() < lower->y();
    };
    const QWidget* exportButton = GroupButton(f, "csvExport");
    const QWidget* compareButton = GroupButton(f, "compareFile");
    QVERIFY(above(f.Button(1102), f.Button(1101)));
    QVERIFY(above(exportButton, GroupButton(f, "csvImport")));
    QVERIFY(above(compareButton, f.page->findChild<QLabel*>(QStringLiteral("fileName"))));
    QVERIFY(f.Button(1102)->geometry().right() < exportButton->x());
    QVERIFY(exportButton->geometry().right() < compareButton->x());
}

void FileGroupTest::exportWritesTheCsvForm() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.csv"));
    PageFixture f;
    AddTwoEntries(f);
    f.services.otherPaths.push_back(path);
    ClickGroup(f, "csvExport");
    QVERIFY(f.services.messages.empty());
    // The chooser is asked once, for saving, and is offered a fixed name and suffix that do not
    // depend on the schedule.
    QCOMPARE(f.services.choices.size(), 1u);
    QVERIFY(f.services.choices[0].save);
    QCOMPARE(f.services.choices[0].filter, QStringLiteral("CSV (*.csv)"));
    QCOMPARE(f.services.choices[0].suffix, QStringLiteral("csv"));
    QCOMPARE(f.services.choices[0].initialName, QStringLiteral("veksystem"));
    // Rows exist just for entries in use, programs in order. The FM entry leaves its five track
    // cells empty and puts 12 in the channel column, and the run of days is written as a range
    // with "~".
    QCOMPARE(ReadFile(path), HEADER +
                                 "1,1,08:00:00,周一~周五,MP3,单曲播放,1,,,,,,1,\r\n"
                                 "2,1,08:00:00,周一~周五,FM,单曲播放,,,,,,12,,\r\n");
    // Export changes nothing in the window: the table is as it was, and still not saved.
    QCOMPARE(FileNameShown(f), QStringLiteral("未命名 *"));
}

void FileGroupTest::exportCancelledOrFailed() {
    QTemporaryDir dir;
    PageFixture f;
    AddTwoEntries(f);
    ClickGroup(f, "csvExport");  // cancelled: the queue is empty
    QVERIFY(f.services.messages.empty());
    QVERIFY(QDir(dir.path()).isEmpty());

    // The folder "missing" is not created, so the file cannot be opened for writing.
    f.services.otherPaths.push_back(dir.filePath(QStringLiteral("missing/week.csv")));
    ClickGroup(f, "csvExport");
    // Texts() holds the messages of both clicks, so a single entry also shows that the cancelled
    // one stayed silent.
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("保存文件失败")});
}

// The window's own schedule file, by its name or any other, is never the CSV's target.
void FileGroupTest::exportRefusesTheWindowsOwnFile() {
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("school.tvx"));
    PageFixture f;
    AddTwoEntries(f);
    // Saving first gives the window a file of its own; without one there would be nothing for the
    // export to refuse.
    f.services.savePaths.push_back(own);
    f.Click(1102);
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx"));
    const QByteArray saved = ReadFile(own);
    // Makes sure the reference copy is a complete schedule file before the loop relies on it.
    QCOMPARE(saved.size(), static_cast<qsizetype>(TABLE_SIZE));
    const QString soft = dir.filePath(QStringLiteral("soft.csv"));
    const QString hard = dir.filePath(QStringLiteral("hard.csv"));
    // On Unix this is a symbolic link, which leads to the schedule once the link is resolved,
    // although its own name ends in .csv.
    QVERIFY(QFile::link(own, soft));
    // A hard link is a second name for the same file with no link to resolve. Comparing cleaned or
    // resolved paths would miss it, so the refusal has to rest on the identity of the file itself.
    QVERIFY(::link(QFile::encodeName(own).constData(), QFile::encodeName(hard).constData()) == 0);
    const QString other = dir.filePath(QStringLiteral("sub/../school.tvx"));
    // The system resolves "sub/.." step by step, so the folder must exist for this path to reach
    // the schedule file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const QString& target : {own, other, soft, hard}) {
        // Cleared on each round so that the count of one below belongs to this target alone.
        f.services.messages.clear();
        f.services.otherPaths.push_back(target);
        ClickGroup(f, "csvExport");
        QCOMPARE(f.services.messages.size(), 1u);
        // The message names the path as the operator chose it, not the window's own name for the
        // file.
        QCOMPARE(f.services.messages[0].text,
                 QStringLiteral(
                     "%1 是当前打开的程序表文件，导出会用 CSV 覆盖它。没有导出，请另选文件名。")
                     .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(f.services.messages[0].icon, MessageIcon::Warning);
        // All four targets lead to the same content, so reading the window's file is enough to
        // show that none of them was written through.
        QCOMPARE(ReadFile(own), saved);
    }
    // Another file is written as ever.
    f.services.messages.clear();
    const QString csv = dir.filePath(QStringLiteral("school.csv"));
    f.services.otherPaths.push_back(csv);
    ClickGroup(f, "csvExport");
    QVERIFY(f.services.messages.empty());
    QVERIFY(ReadFile(csv).startsWith(HEADER));
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx"));
}

void FileGroupTest::importReplacesAllFourPrograms() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("term.csv"));
    // Cells that contain a comma must be quoted, as in the weekday list and the zone list "1,16";
    // the quotes round "1-4" are optional in CSV and must be accepted too. Entry numbers 3 and 99
    // leave gaps on purpose.
    const QByteArray csv = HEADER +
                           "1,3,07:30:00,\"周一,周三\",MP3,分组播放,1,2,3,4,5,,\"1-4\",\"1,16\"\r\n"
                           "4,99,18:00:00,周日,FM,单曲播放,,,,,,7,,\r\n";
    QVERIFY(WriteFile(path, csv));
    PageFixture f;
    AddTwoEntries(f);  // entries the import replaces
    f.services.otherPaths.push_back(path);
    ClickGroup(f, "csvImport");
    QVERIFY2(f.services.messages.empty(), qPrintable(f.services.Texts().join('|')));
    QCOMPARE(f.services.choices.size(), 1u);
    QVERIFY(!f.services.choices[0].save);
    QCOMPARE(f.services.choices[0].filter, QStringLiteral("CSV (*.csv)"));

    ProgramTable expected;
    // ImportCsv returns an error or nothing, so an empty result means success. Running it directly
    // on the same bytes gives the table the window must end up with; this test covers the way
    // through the page, not the parsing rules.
    QVERIFY(!ImportCsv(csv.toStdString(), expected).has_value());
    QCOMPARE(TableBytes(f.dlg->m_table), TableBytes(expected));
    // The shown program is reloaded: its old entry is gone, the imported one is listed.
    QCOMPARE(f.Cell(0, 1), QString());
    // Sequence numbers start at 1 and list rows at 0, so entry 3 is in row 2 and, further down,
    // entry 99 of the fourth program is in row 98.
    QCOMPARE(f.Cell(2, 1), QStringLiteral("07:30:00"));
    QCOMPARE(f.Cell(2, 5), QStringLiteral("001,002,003,004,005,"));
    QVERIFY(!f.page->Entries()[0].inUse);
    f.Choose(1001, QStringLiteral("第四套程序"));
    QCOMPARE(f.Cell(98, 3), QStringLiteral("FM"));
    // The file has no row for the second program, so its old FM entry must be gone: an import
    // empties programs it does not mention instead of merging into them.
    f.Choose(1001, QStringLiteral("第二套程序"));
    QCOMPARE(f.Cell(0, 1), QString());
}

void FileGroupTest::importRefusalChangesNothing_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray good = "1,1,08:00:00,,MP3,单曲播放,1,,,,,,,\r\n";
    const auto row = [&](const char* name, const QByteArray& bad, const char* message) {
        QTest::newRow(name) << HEADER + good + bad << QString::fromUtf8(message);
    };
    row("bad time", "1,2,25:00:00,,MP3,单曲播放,1,,,,,,,\r\n",
        "第 3 行，时间：25:00:00 不是有效的时间");
    row("bad weekday", "1,2,08:00:00,周八,MP3,单曲播放,1,,,,,,,\r\n",
        "第 3 行，星期：周八 不是有效的星期（周日 到 周六）");
    row("bad type", "1,2,08:00:00,,MP4,单曲播放,1,,,,,,,\r\n",
        "第 3 行，曲目类型：MP4 不是有效的曲目类型（MP3、FM、关闭）");
    row("bad command", "1,2,08:00:00,,MP3,随机,1,,,,,,,\r\n",
        "第 3 行，控制命令：随机 不是有效的控制命令");
    row("bad track", "1,2,08:00:00,,MP3,单曲播放,70000,,,,,,,\r\n",
        "第 3 行，曲目1：70000 不是有效的曲目号（0 到 65535）");
    row("bad channel", "1,2,08:00:00,,FM,单曲播放,,,,,,49,,\r\n",
        "第 3 行，FM频道：49 不是有效的FM频道（0 到 48）");
    row("bad output", "1,2,08:00:00,,MP3,单曲播放,1,,,,,,5,\r\n",
        "第 3 行，电源开关：5 不是有效的电源开关（1 到 4）");
    row("bad zone", "1,2,08:00:00,,MP3,单曲播放,1,,,,,,,17\r\n",
        "第 3 行，分区开关：17 不是有效的分区（1 到 16）");
    // 001 and the 1 of the good row are the same number, so the check compares values, not cell
    // text. The message names the line that used it first.
    row("duplicate sequence number", "1,001,09:00:00,,MP3,单曲播放,1,,,,,,,\r\n",
        "第 3 行，序号：第一套程序的序号 001 已在第 2 行用过");
    // Errors in the raw text are reported by column number instead of column name; the quote is in
    // the sixth cell, the command.
    row("stray quote", "1,2,08:00:00,,MP3,单曲\"播放,1,,,,,,,\r\n",
        "第 3 行，第 6 列：引号用得不对（单元格中的引号要写成两个）");
    // 0xD6 opens a two-byte sequence in UTF-8 and needs a following byte from 0x80 to 0xBF; 0xDC
    // is outside that range, so the fourth cell cannot be decoded.
    row("not UTF-8", "1,2,08:00:00,\xD6\xDC\xD2\xBB,MP3,单曲播放,1,,,,,,,\r\n",
        "第 3 行，第 4 列：不是 UTF-8 文本，请以 UTF-8 编码保存");
    // The last two cases are added without the helper, which would put the full header in front.
    // This header has 13 columns and no byte order mark, and the error reported is still the
    // missing column.
    QTest::newRow("missing column")
        << QByteArray(
               "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,电源开关,"
               "分区开关\r\n")
        << QStringLiteral("第 1 行，FM频道：标题行缺少这一列");
    QTest::newRow("empty file") << QByteArray()
                                << QStringLiteral("第 1 行：文件是空的，没有标题行");
}

void FileGroupTest::importRefusalChangesNothing() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    QVERIFY(WriteFile(path, body));
    PageFixture f;
    AddTwoEntries(f);
    // Taken after the entries are made, so the comparison below would notice both a lost entry and
    // an added one.
    const QByteArray before = TableBytes(f.dlg->m_table);
    const std::array<QString, 7> row0 = f.Row(0);
    f.services.otherPaths.push_back(path);
    ClickGroup(f, "csvImport");
    QCOMPARE(f.services.Texts(), QStringList{message});
    QCOMPARE(f.services.messages[0].icon, MessageIcon::Warning);
    QCOMPARE(TableBytes(f.dlg->m_table), before);
    // The table and the list on the page are separate states; checking both shows that a refused
    // import neither stores anything nor redraws the row.
    QVERIFY(f.Row(0) == row0);
    QCOMPARE(ReadFile(path), body);
}

void FileGroupTest::importOfAMissingOrHugeFile() {
    QTemporaryDir dir;
    PageFixture f;
    AddTwoEntries(f);
    const QByteArray before = TableBytes(f.dlg->m_table);
    f.services.otherPaths.push_back(dir.filePath(QStringLiteral("none.csv")));
    ClickGroup(f, "csvImport");
    const QString huge = dir.filePath(QStringLiteral("huge.csv"));
    // One byte over the limit, the smallest size that must be refused.
    QVERIFY(WriteFile(huge, QByteArray(static_cast<qsizetype>(CSV_MAX_SIZE) + 1, '\n')));
    f.services.otherPaths.push_back(huge);
    ClickGroup(f, "csvImport");
    ClickGroup(f, "csvImport");  // cancelled
    // Three clicks but two messages: the last one finds the queue empty and counts as cancelled.
    QCOMPARE(f.services.Texts(), (QStringList{QStringLiteral("打开文件失败"),
                                              QStringLiteral("第 1 行：文件太大，不是程序表")}));
    QCOMPARE(TableBytes(f.dlg->m_table), before);
}

void FileGroupTest::compareShowsTheDifferences() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tvx"));
    PageFixture f;
    f.Click(1097);  // 001 in the first program
    f.services.savePaths.push_back(path);
    f.Click(1102);
    // Now 001 is moved to 09:00 and 002 added.
    f.Choose(1013, QStringLiteral("001"));
    f.Choose(1014, QStringLiteral("09"));
    f.Click(1097);
    // The first click stores 001 again with the new hour, the second stores the same editor values
    // as the next entry. That is why 002 is expected at 09:00:00 as well.
    f.Click(1097);

    // "比较…" takes its file from the same queue as "打开", while the CSV choosers use otherPaths.
    f.services.openPaths.push_back(path);
    ClickGroup(f, "compareFile");
    QVERIFY(f.services.messages.empty());
    auto* dialog = f.dlg->findChild<CCompareDialog*>();
    QVERIFY(dialog != nullptr);
    // Showing the window may need the event loop, which the QTRY macros keep running while they
    // wait. The click has already returned by now, so the dialog does not block the window.
    QTRY_VERIFY(dialog->isVisible());
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("compareList"));
    QCOMPARE(list->topLevelItemCount(), 2);
    const auto texts = [&](int row) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) {
            cells << list->topLevelItem(row)->text(c);
        }
        return cells;
    };
    // A changed entry gets a row for each field that differs, with the file's value first and the
    // window's value after it.
    QCOMPARE(texts(0), (QStringList{QStringLiteral("第一套程序"), QStringLiteral("001"),
                                    QStringLiteral("修改"), QStringLiteral("时间"),
                                    QStringLiteral("08:00:00"), QStringLiteral("09:00:00")}));
    // An added entry has no single field to name, so the field and old value cells stay empty and
    // the last cell sums up the whole entry.
    QCOMPARE(texts(1), (QStringList{QStringLiteral("第一套程序"), QStringLiteral("002"),
                                    QStringLiteral("新增"), QString(), QString(),
                                    QStringLiteral("09:00:00  1,2,3,4,5,  MP3  单曲播放  1")}));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("compareSummary"))->text(),
             QStringLiteral("与文件 old.tvx 相比，当前程序表有 2 处不同："));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("compareClose")),
                      Qt::LeftButton);
    // Waits until the dialog is gone as a child, not just hidden. Otherwise the findChild after
    // the next comparison could return this old one.
    QTRY_VERIFY(f.dlg->findChild<CCompareDialog*>() == nullptr);

    // The same schedule: the dialog says so.
    f.services.savePaths.push_back(path);
    // Saving over the same file makes it equal to the table, so the comparison that follows has
    // nothing to list.
    f.Click(1102);
    f.services.openPaths.push_back(path);
    ClickGroup(f, "compareFile");
    dialog = f.dlg->findChild<CCompareDialog*>();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("compareSummary"))->text(),
             QStringLiteral("当前程序表与文件 old.tvx 相同。"));
    dialog->close();
}

// 001 is saved as an off entry, then moved to 09:00 with command 全部循环, which the list does
// not show for it: both changes are rows, the hidden one marked.
void FileGroupTest::compareNamesTheFieldsTheListHides() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tvx"));
    PageFixture f;
    f.Choose(1024, QStringLiteral("关闭"));
    f.Click(1097);
    f.services.savePaths.push_back(path);
    f.Click(1102);
    // The command selector is locked for 关闭: the command comes from the table.
    ProgramTable changed = f.dlg->m_table;
    EditorEntries entries;
    LoadProgram(changed, 0, entries);
    entries[0].hour = 9;
    entries[0].command = CMD_REPEAT_ALL;
    // Zeroed first, so that no stray bytes reach the table if packing leaves a part of the record
    // untouched.
    DeviceEntry record{};
    PackEntry(entries[0], record);
    StoreEntry(changed, 0, 0, record);
    // Put straight into the window's table without reloading the page. The expected rows appear
    // because the comparison reads this table, not the controls.
    f.dlg->m_table = changed;

    f.services.openPaths.push_back(path);
    ClickGroup(f, "compareFile");
    auto* dialog = f.dlg->findChild<CCompareDialog*>();
    QVERIFY(dialog != nullptr);
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("compareList"));
    QCOMPARE(list->topLevelItemCount(), 2);
    const auto texts = [&](int row) {
        QStringList cells;
        // Starts at column 2, leaving out the program and the sequence number, which are the same
        // for both rows.
        for (int c = 2; c < list->columnCount(); ++c) {
            cells << list->topLevelItem(row)->text(c);
        }
        return cells;
    };
    QCOMPARE(texts(0), (QStringList{QStringLiteral("修改"), QStringLiteral("时间"),
                                    QStringLiteral("08:00:00"), QStringLiteral("09:00:00")}));
    QCOMPARE(texts(1),
             (QStringList{QStringLiteral("修改"), QStringLiteral("控制命令（列表不显示）"),
                          QStringLiteral("单曲播放"), QStringLiteral("全部循环")}));
    dialog->close();
}

void FileGroupTest::compareWithABadFileShowsTheOpenMessage() {
    QTemporaryDir dir;
    const QString shortFile = dir.filePath(QStringLiteral("short.tvx"));
    // The length alone decides here: the message is about the size, and the contents are not
    // judged.
    QVERIFY(WriteFile(shortFile, QByteArray(9503, '\0')));
    PageFixture f;
    AddTwoEntries(f);
    const QByteArray before = TableBytes(f.dlg->m_table);
    // The queue is used in order: the short file for the first click, the missing one for the
    // second, nothing for the third.
    f.services.openPaths.push_back(shortFile);
    f.services.openPaths.push_back(dir.filePath(QStringLiteral("none.tvx")));
    ClickGroup(f, "compareFile");
    ClickGroup(f, "compareFile");
    ClickGroup(f, "compareFile");  // cancelled
    QCOMPARE(f.services.Texts(), (QStringList{QStringLiteral("文件%1, 长度不对！").arg(shortFile),
                                              QStringLiteral("打开文件失败")}));
    QVERIFY(f.dlg->findChild<CCompareDialog*>() == nullptr);
    QCOMPARE(TableBytes(f.dlg->m_table), before);
}

void FileGroupTest::theFileNameAndItsMark() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("school.tvx"));
    const QString second = dir.filePath(QStringLiteral("other.tvx"));
    PageFixture f;
    QCOMPARE(FileNameShown(f), QStringLiteral("未命名"));
    f.Click(1097);
    QCOMPARE(FileNameShown(f), QStringLiteral("未命名 *"));
    f.services.savePaths.push_back(first);
    f.Click(1102);
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx"));
    // A change and its undoing: the mark follows the table, not the number of edits.
    f.Choose(1013, QStringLiteral("001"));
    f.Click(1100);
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx *"));
    f.Choose(1013, QStringLiteral("001"));
    f.Click(1097);
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx"));
    // Switching programs rewrites the table but changes no entry.
    f.Choose(1001, QStringLiteral("第三套程序"));
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx"));
    f.Choose(1001, QStringLiteral("第一套程序"));

    // A file of the right length is accepted whatever its bytes are, so a plain fill pattern is
    // enough for a schedule that opens.
    QVERIFY(WriteFile(second, QByteArray(static_cast<qsizetype>(TABLE_SIZE), '\x55')));
    f.services.openPaths.push_back(second);
    f.Click(1101);
    // The page's rewriting of the shown program's unused entries is no change.
    QCOMPARE(FileNameShown(f), QStringLiteral("other.tvx"));
    // A failed save or open keeps the name.
    f.services.savePaths.push_back(dir.filePath(QStringLiteral("missing/x.tvx")));
    f.Click(1102);
    f.services.openPaths.push_back(dir.filePath(QStringLiteral("none.tvx")));
    f.Click(1101);
    QCOMPARE(FileNameShown(f), QStringLiteral("other.tvx"));
    // An import is not saved yet.
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    // The imported table replaces the one from other.tvx, but the window keeps that file as its
    // own; just the mark is added.
    QVERIFY(WriteFile(csv, HEADER + "3,5,10:00:00,,关闭,,,,,,,,,\r\n"));
    f.services.otherPaths.push_back(csv);
    ClickGroup(f, "csvImport");
    QCOMPARE(FileNameShown(f), QStringLiteral("other.tvx *"));
    QVERIFY(f.dlg->m_document->Modified());
}

void FileGroupTest::anUntouchedWindowClosesAtOnce() {
    PageFixture f;
    // Looking around changes nothing.
    f.Choose(1001, QStringLiteral("第二套程序"));
    // Selecting a row may load the entry into the editor, but it must not count as a change.
    f.ClickRow(4);
    QVERIFY(f.dlg->close());
    QVERIFY(f.services.questions.empty());
    QVERIFY(f.services.messages.empty());

    // Nor does a schedule just saved, or just opened.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tvx"));
    PageFixture g;
    g.Click(1097);
    g.services.savePaths.push_back(path);
    g.Click(1102);
    QVERIFY(g.dlg->close());
    // A second window opens the file the first has just saved, so this part depends on the save
    // above having worked.
    PageFixture h;
    h.services.openPaths.push_back(path);
    h.Click(1101);
    QVERIFY(h.dlg->close());
    QVERIFY(g.services.questions.empty());
    QVERIFY(h.services.questions.empty());
}

void FileGroupTest::closingAChangedWindowAsks_data() {
    QTest::addColumn<int>("answer");        // -1: the box closed without an answer
    QTest::addColumn<QString>("savePath");  // what the save chooser answers; empty: cancelled
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("messages");
    // The answer is the index of the button in the question: 0 保存, 1 不保存, 2 取消. The window closes
    // after a save that worked or after 不保存; a cancelled chooser or a failed write keeps it open,
    // so that no change is lost.
    QTest::newRow("保存") << 0 << QStringLiteral("kept.tvx") << true << true << QStringList{};
    QTest::newRow("保存, chooser cancelled") << 0 << QString() << false << false << QStringList{};
    QTest::newRow("保存 fails") << 0 << QStringLiteral("missing/kept.tvx") << false << false
                                << QStringList{QStringLiteral("保存文件失败")};
    QTest::newRow("不保存") << 1 << QString() << true << false << QStringList{};
    QTest::newRow("取消") << 2 << QString() << false << false << QStringList{};
    QTest::newRow("box closed") << -1 << QString() << false << false << QStringList{};
}

void FileGroupTest::closingAChangedWindowAsks() {
    QFETCH(int, answer);
    QFETCH(QString, savePath);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    PageFixture f;
    AddTwoEntries(f);
    const QByteArray table = TableBytes(f.dlg->m_table);
    // For -1 nothing is queued, which the recording services treat as the box being closed without
    // a choice.
    if (answer >= 0) {
        f.services.answers.push_back(answer);
    }
    if (!savePath.isEmpty()) {
        f.services.savePaths.push_back(dir.filePath(savePath));
    }
    // close() returns false when the window turns the close down, and the window must then still
    // be visible.
    QCOMPARE(f.dlg->close(), closes);
    QCOMPARE(f.dlg->isVisible(), !closes);
    QCOMPARE(f.services.questions.size(), 1u);
    const RecordedQuestion& question = f.services.questions[0];
    QCOMPARE(question.text, QStringLiteral("程序已修改，是否保存？"));
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("保存"), QStringLiteral("不保存"),
                                            QStringLiteral("取消")}));
    QCOMPARE(question.caption, ApplicationName());
    QVERIFY(question.owned);
    QCOMPARE(f.services.Texts(), messages);
    // With an empty name filePath gives the folder itself, which exists, so the second condition
    // is needed to keep the cancelled cases from counting as saved.
    QCOMPARE(QFile::exists(dir.filePath(savePath)) && !savePath.isEmpty(), saved);
    if (saved) {
        QCOMPARE(ReadFile(dir.filePath(savePath)), table);
    }
    // The table is as it was, whatever the answer.
    QCOMPARE(TableBytes(f.dlg->m_table), table);
    if (!closes) {
        // Still changed, so the next close asks again.
        f.services.answers.push_back(1);
        QVERIFY(f.dlg->close());
        QCOMPARE(f.services.questions.size(), 2u);
    }
}

void FileGroupTest::closingSavesToTheWindowsOwnFile_data() {
    QTest::addColumn<bool>("opened");  // the window's file came from "打开", else from "保存"
    QTest::addColumn<bool>("folderGone");
    QTest::newRow("saved before") << false << false;
    QTest::newRow("opened before") << true << false;
    QTest::newRow("its folder removed meanwhile") << false << true;
}

void FileGroupTest::closingSavesToTheWindowsOwnFile() {
    QFETCH(bool, opened);
    QFETCH(bool, folderGone);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site")));
    const QString own = dir.filePath(QStringLiteral("site/school.tvx"));
    const QString offered = dir.filePath(QStringLiteral("chooser.tvx"));
    PageFixture f;
    AddTwoEntries(f);
    if (opened) {
        // The file is written from the window's own table and then opened, so both branches reach
        // the same state: a named file and no unsaved change.
        QVERIFY(WriteFile(own, TableBytes(f.dlg->m_table)));
        f.services.openPaths.push_back(own);
        f.Click(1101);
    } else {
        f.services.savePaths.push_back(own);
        f.Click(1102);
    }
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx"));
    f.Choose(1013, QStringLiteral("001"));
    f.Click(1100);
    QCOMPARE(FileNameShown(f), QStringLiteral("school.tvx *"));
    // Taken after 001 is removed: these are the bytes that closing has to write, and they differ
    // from what is in the file now.
    const QByteArray changed = TableBytes(f.dlg->m_table);
    if (folderGone) {
        // With its folder gone, the window's file can no longer be written, so the save on closing
        // must fail.
        QVERIFY(QDir(dir.filePath(QStringLiteral("site"))).removeRecursively());
    }
    // A chooser, were one asked, would answer with another file.
    f.services.savePaths.push_back(offered);
    f.services.answers.push_back(0);

    QCOMPARE(f.dlg->close(), !folderGone);
    QCOMPARE(f.services.questions.size(), 1u);
    // The path of the earlier "保存" was used up by that click, so the one left is the offered file,
    // still waiting.
    QCOMPARE(f.services.savePaths.size(), 1u);  // no chooser was asked
    QVERIFY(!QFile::exists(offered));
    if (folderGone) {
        QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("保存文件失败")});
        // A failed save must leave the schedule marked as changed; otherwise the next close would
        // drop the edit without asking.
        QVERIFY(f.dlg->m_document->Modified());
        f.services.answers.push_back(1);
        QVERIFY(f.dlg->close());
    } else {
        QVERIFY(f.services.messages.empty());
        QCOMPARE(ReadFile(own), changed);
        QVERIFY(!f.dlg->m_document->Modified());
    }
}

void FileGroupTest::openAtStart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.tvx"));
    ProgramTable table;
    // Building the file from CSV text gives a table with known entries without using a window.
    QVERIFY(
        !ImportCsv(std::string(HEADER.constData()) +
                       "1,2,06:45:00,周六,MP3,单曲播放,9,,,,,,,\r\n3,1,07:00:00,,关闭,,,,,,,,,\r\n",
                   table)
             .has_value());
    QVERIFY(WriteFile(path, TableBytes(table)));
    PageFixture f;
    // Called directly with a path, so no chooser takes part and nothing has to be queued.
    f.dlg->OpenAtStart(path);
    QVERIFY(f.services.messages.empty());
    QCOMPARE(TableBytes(f.dlg->m_table), TableBytes(table));
    // Entry 2 of the first program is in row 1.
    QCOMPARE(f.Cell(1, 1), QStringLiteral("06:45:00"));
    QCOMPARE(FileNameShown(f), QStringLiteral("start.tvx"));
    // A schedule opened at start counts as saved, just like one opened by hand, so closing asks
    // nothing.
    QVERIFY(f.dlg->close());
    QVERIFY(f.services.questions.empty());
}

void FileGroupTest::openAtStartOfABadFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.tvx"));
    QVERIFY(WriteFile(path, QByteArray(100, '\x01')));
    PageFixture f;
    ProgramTable fresh;
    // The table a new window starts with. Both failed opens must leave it in place, along with the
    // unnamed, unmarked title.
    InitProgramTable(fresh);
    f.dlg->OpenAtStart(path);
    QCOMPARE(f.services.Texts(), QStringList{QStringLiteral("文件%1, 长度不对！").arg(path)});
    f.dlg->OpenAtStart(dir.filePath(QStringLiteral("none.tvx")));
    // Texts() keeps growing over both calls, so the second message is at index 1.
    QCOMPARE(f.services.Texts().size(), 2);
    QCOMPARE(f.services.Texts()[1], QStringLiteral("打开文件失败"));
    QCOMPARE(TableBytes(f.dlg->m_table), TableBytes(fresh));
    QCOMPARE(FileNameShown(f), QStringLiteral("未命名"));
}

// Supplies main() with the application object that widgets need. The .moc include has to follow
// the class, because a Q_OBJECT class declared in a .cpp file gets its generated code compiled in
// here.
QTEST_MAIN(FileGroupTest)
#include "file_group_test.moc"
