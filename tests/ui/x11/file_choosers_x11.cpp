// The file group with the real window services on a real X server (run under xvfb-run): the CSV
// choosers the operator sees, driven by typing a name into them, and the real question on
// closing a changed schedule.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <functional>
#include <vector>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"
#include "support/modal_driver.h"
#include "ui/program/page1.h"

using namespace tarvex;

namespace {

// Works through the widgets of Qt's own chooser, found by their object names. A failed check
// returns from this helper alone, so the handler that called it still runs on.
void TypeName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    // A name already standing in the field is selected first, so that the first key typed replaces
    // it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    // The chooser reads its folder in the background; until it knows the folder its accept
    // button may be off, and Return then does nothing.
    QAbstractButton* accept = nullptr;
    // The button is looked up by its role and not by its caption, so one search serves both the
    // saving and the opening chooser.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                accept = button;
            }
        }
    }
    QVERIFY(accept != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(accept->isEnabled(), 10000);
    QTest::keyClick(edit, Qt::Key_Return);
    // A chooser left open would hold the test until its time runs out; closed, it fails here.
    if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 10000)) {
        // Rejecting ends the chooser's modal loop, which lets the click or close that opened it
        // return to the test.
        dialog->reject();
        QFAIL("the chooser did not take the typed name");
    }
}

// Clicks the first button whose text equals the caption exactly and returns at once, since the
// click can close the box. With no match, the failure message is the caption that was looked for.
void Press(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(caption));
}

// Finds a button below page1 by object name. An unknown name gives null, and the callers click the
// result without a check, so the names must match those set on the page.
QPushButton* Button(CTarvexDlg& dlg, const char* name) {
    return dlg.m_page1->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

// Each test shows a real window, makes one entry by clicking "1097", and hands a ModalDriver one
// handler for each dialog it expects before setting off the action. The dialogs run inside that
// action, so the results are checked right after it. Every test works in its own temporary folder.
class FileChoosersX11 : public QObject {
    Q_OBJECT

  private slots:
    void exportAndImportThroughTheChoosers();
    void theCloseQuestionIsARealBox();
    void compareAndARefusedImportThroughTheChoosers();
};

void FileChoosersX11::exportAndImportThroughTheChoosers() {
    // On another Qt platform the choosers would not be running on an X server, so the test fails
    // at once and names the platform it found.
    QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"),
             qPrintable(QGuiApplication::platformName()));
    QTemporaryDir dir;
    // Declared before the window that uses it, so it is destroyed after the window.
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1097"))->click();  // one entry
    // A copy of the table as exported; the later click and the import change only the window's own
    // table.
    const ProgramTable made = dlg.m_table;

    QStringList filters;
    {
        // The driver must be in place before the click, because the chooser is modal and click()
        // does not return until it has closed.
        ModalDriver driver({[&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser != nullptr);
            filters = chooser->nameFilters();
            QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptSave);
            chooser->setDirectory(dir.path());
            // No extension typed: the chooser adds ".csv".
            TypeName(chooser, QStringLiteral("term"));
        }});
        Button(dlg, "csvExport")->click();
        // Proves that the chooser really came up; without it, a click that opened nothing would
        // leave the handler's checks unrun and unnoticed.
        QVERIFY(driver.AllDriven());
    }
    QCOMPARE(filters, QStringList{QStringLiteral("CSV (*.csv)")});
    const QString written = dir.filePath(QStringLiteral("term.csv"));
    QVERIFY(QFile::exists(written));

    // Another table in the window, then the import brings the exported one back.
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1097"))->click();
    // The table must differ from the exported one at this point, or an import that did nothing
    // would pass the comparison below.
    QVERIFY(std::memcmp(dlg.m_table.bytes, made.bytes, TABLE_SIZE) != 0);
    {
        ModalDriver driver({[&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser != nullptr);
            QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(chooser->nameFilters(), QStringList{QStringLiteral("CSV (*.csv)")});
            chooser->setDirectory(dir.path());
            TypeName(chooser, QStringLiteral("term.csv"));
        }});
        Button(dlg, "csvImport")->click();
        QVERIFY(driver.AllDriven());
    }
    // The length is given because table bytes can be zero, and a plain C string would end at the
    // first of them.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(dlg.m_table.bytes), TABLE_SIZE),
             QByteArray(reinterpret_cast<const char*>(made.bytes), TABLE_SIZE));

    // The file is not a .tvx: the window still has changes, and closing asks; "取消" keeps it.
    QStringList buttons;
    {
        ModalDriver driver({[&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            for (QAbstractButton* b : box->buttons()) {
                buttons << b->text();
            }
            Press(box, QStringLiteral("取消"));
        }});
        // close() returns false when the window refuses to close, which is what cancelling the
        // question has to bring about.
        QVERIFY(!dlg.close());
        QVERIFY(driver.AllDriven());
    }
    QVERIFY(dlg.isVisible());
    // Three buttons in all, and each of the three captions found among them, leaves no room for a
    // fourth; their order is left open.
    QCOMPARE(buttons.size(), 3);
    for (const char* caption : {"保存", "不保存", "取消"}) {
        QVERIFY2(buttons.contains(QString::fromUtf8(caption)), caption);
    }
}

void FileChoosersX11::theCloseQuestionIsARealBox() {
    QTemporaryDir dir;
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1097"))->click();
    QString text;
    // "保存" runs the real save chooser; the window closes once the file is written.
    ModalDriver driver({[&](QWidget* modal) {
                            auto* box = qobject_cast<QMessageBox*>(modal);
                            QVERIFY(box != nullptr);
                            text = box->text();
                            Press(box, QStringLiteral("保存"));
                        },
                        [&](QWidget* modal) {
                            auto* chooser = qobject_cast<QFileDialog*>(modal);
                            QVERIFY(chooser != nullptr);
                            QCOMPARE(chooser->nameFilters(),
                                     QStringList{QStringLiteral("tvx Files(*.tvx)")});
                            chooser->setDirectory(dir.path());
                            TypeName(chooser, QStringLiteral("kept"));
                        }});
    // Both dialogs run inside close(), the question first and the chooser second, in the order of
    // the handlers.
    QVERIFY(dlg.close());
    QVERIFY(driver.AllDriven());
    QCOMPARE(text, QStringLiteral("程序已修改，是否保存？"));
    QVERIFY(!dlg.isVisible());
    // Only "kept" was typed, so the name opened here also shows that the extension was added.
    QFile kept(dir.filePath(QStringLiteral("kept.tvx")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The window is a local object and outlives its closing, so its table can still be read. The
    // file holds exactly the table's bytes, with nothing before or after them.
    QCOMPARE(kept.readAll(),
             QByteArray(reinterpret_cast<const char*>(dlg.m_table.bytes), TABLE_SIZE));
}

void FileChoosersX11::compareAndARefusedImportThroughTheChoosers() {
    QTemporaryDir dir;
    ProgramTable empty;
    InitProgramTable(empty);
    // An empty schedule on disk is the other side of the comparison, so the window's single entry
    // is the only difference to find.
    QCOMPARE(WriteScheduleFile(dir.filePath(QStringLiteral("empty.tvx")).toStdString(), empty),
             FileStatus::Ok);
    QFile bad(dir.filePath(QStringLiteral("bad.csv")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(
        "程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,电源开关,"
        "分区开关\r\n1,1,25:00:00,,MP3,单曲播放,1,,,,,,,\r\n");
    // Closing writes out what is still buffered, so the import finds the complete text.
    bad.close();

    CQtWindowServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1097"))->click();  // one entry
    const QByteArray table(reinterpret_cast<const char*>(dlg.m_table.bytes), TABLE_SIZE);

    // "比较…" chooses through the schedule file's own chooser, then shows the dialog beside the
    // window, which goes on running.
    {
        ModalDriver driver({[&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser != nullptr);
            QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(chooser->nameFilters(), QStringList{QStringLiteral("tvx Files(*.tvx)")});
            chooser->setDirectory(dir.path());
            TypeName(chooser, QStringLiteral("empty.tvx"));
        }});
        Button(dlg, "compareFile")->click();
        QVERIFY(driver.AllDriven());
    }
    auto* compare = dlg.findChild<QDialog*>(QStringLiteral("compareDialog"));
    QVERIFY(compare != nullptr);
    // The click has returned by now, but this dialog is not modal and is still open, so it is
    // waited for and then read directly instead of through a driver.
    QTRY_VERIFY(compare->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(compare));
    QCOMPARE(compare->findChild<QLabel*>(QStringLiteral("compareSummary"))->text(),
             QStringLiteral("与文件 empty.tvx 相比，当前程序表有 1 处不同："));
    auto* rows = compare->findChild<QTreeWidget*>(QStringLiteral("compareList"));
    QVERIFY(rows != nullptr);
    QCOMPARE(rows->topLevelItemCount(), 1);
    // The entry is in the window and not in the file, so its row reads as an addition; index 2 is
    // the third column.
    QCOMPARE(rows->topLevelItem(0)->text(2), QStringLiteral("新增"));
    compare->findChild<QPushButton*>(QStringLiteral("compareClose"))->click();
    QTRY_VERIFY(!compare->isVisible());

    // A refused import: the real chooser, then the real warning naming line and column; the
    // window's table stays as it was.
    QString refusal;
    {
        ModalDriver driver({[&](QWidget* modal) {
                                auto* chooser = qobject_cast<QFileDialog*>(modal);
                                QVERIFY(chooser != nullptr);
                                chooser->setDirectory(dir.path());
                                TypeName(chooser, QStringLiteral("bad.csv"));
                            },
                            [&](QWidget* modal) {
                                auto* box = qobject_cast<QMessageBox*>(modal);
                                QVERIFY(box != nullptr);
                                refusal = box->text();
                                // The caption does not matter here: any button ends the warning,
                                // and the first one is taken.
                                box->buttons().front()->click();
                            }});
        Button(dlg, "csvImport")->click();
        QVERIFY(driver.AllDriven());
    }
    QCOMPARE(refusal, QStringLiteral("第 2 行，时间：25:00:00 不是有效的时间"));
    // Compared over the full table, so a row taken over before the fault was noticed would show.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(dlg.m_table.bytes), TABLE_SIZE), table);
}

// Runs each private slot as a test of its own. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(FileChoosersX11)
#include "file_choosers_x11.moc"
