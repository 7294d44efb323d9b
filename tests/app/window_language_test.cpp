// The window's language: Chinese under a Chinese locale, the C locale or none, English under any
// other (CMake runs this once per locale and says what to expect), `--lang` over both, and the
// same words on every surface the operator reads: the tabs and controls, the boxes, the week
// view, the findings and the printed sheet.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/tarvex_app.h"
#include "app/translator.h"
#include "schedule/program_table.h"
#include "support/test_window.h"
#include "ui/dialogs/findings_dialog.h"
#include "ui/week/week_sheet.h"
#include "ui/week/week_view.h"

using tarvex::Language;

// Checks how the window's language is chosen and that the choice reaches the texts on screen and
// on paper. Locale names, the environment and the start option are tested first; the last test
// installs each language in turn, opens a window and compares its controls, boxes, week view,
// check dialog and a printed PDF with the words from WordsOf. The installed language belongs to
// the whole process and outlasts a test, so that test installs its own before it opens the window,
// and cleanup() puts the expected one back.
Q_DECLARE_METATYPE(Language)

namespace {

// What the operator reads in each language, one surface a row.
struct Words {
    QStringList tabs;
    QString download;      // the program page's button 1104
    QString firstProgram;  // the program selector's first item
    QString firstHeading;  // the list's first column
    QString sunday;        // the clock page's weekday selector, first item
    QString openFailed;    // the box for a download over a port that cannot open
    QString weekCaption;
    QString byZone;  // the week view's lane button
    QString checkCaption;
    QString sheetHeading;  // the printed sheet of program 1
    QString undo;          // the list's edit menu
    QString emptyCsv;      // the refusal of an empty CSV file by 导入
};

// The members are filled by position, so both lists must follow the order of the struct: two
// swapped texts would still compile, being QStrings alike. The words are written out here instead
// of going through tr(), so a missing translation shows up as a difference.
Words WordsOf(Language language) {
    if (language == Language::English) {
        return {
            {QStringLiteral("Programs"), QStringLiteral("Clock"), QStringLiteral("Serial port")},
            QStringLiteral("Download"),
            QStringLiteral("Program 1"),
            QStringLiteral("Entry"),
            QStringLiteral("Sunday"),
            QStringLiteral("Opening Com0 failed, please open another serial port!"),
            QStringLiteral("Tarvex - Week view"),
            QStringLiteral("By zone"),
            QStringLiteral("Tarvex - Check"),
            QStringLiteral("Program 1 week view"),
            QStringLiteral("Undo"),
            QStringLiteral("the file is empty; it has no header row")};
    }
    return {{QStringLiteral("程序编辑"), QStringLiteral("时间设置"), QStringLiteral("串口设置")},
            QStringLiteral("下载"),
            QStringLiteral("第一套程序"),
            QStringLiteral("序号"),
            QStringLiteral("星期日"),
            QStringLiteral("打开Com0 失败，请换一个串口打开!"),
            QStringLiteral("Tarvex - 周视图"),
            QStringLiteral("按分区"),
            QStringLiteral("Tarvex - 检查"),
            QStringLiteral("第一套程序 周视图"),
            QStringLiteral("撤销"),
            QStringLiteral("文件是空的，没有标题行")};
}

// Gives the text of a PDF as pdftotext prints it. A PDF from which no text can be read gives an
// empty string, and the caller's search for the heading then fails.
QString PdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        // qFatal ends the whole run, so a missing tool is not mistaken for a sheet without its
        // heading.
        qFatal("pdftotext missing (poppler-utils, installed by scripts/deps)");
    }
    QProcess run;
    // The last argument "-" sends the text to standard output, from where it is read below,
    // instead of into a file beside the PDF.
    run.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Only the exact value "en" gives English. An unset variable reads as an empty string and gives
// Chinese, so a run by hand under an English locale needs the variable set.
Language Expected() {
    return qEnvironmentVariable("TARVEX_EXPECTED_LANGUAGE") == QStringLiteral("en")
               ? Language::English
               : Language::Chinese;
}

}  // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void localeNamesChooseTheLanguage_data();
    void localeNamesChooseTheLanguage();
    void startsInTheDesktopsLanguage();
    void langOptionOverridesForOneRun_data();
    void langOptionOverridesForOneRun();
    void everySurfaceSpeaksTheWindowsLanguage_data();
    void everySurfaceSpeaksTheWindowsLanguage();
    void cleanup();
};

void WindowLanguageTest::localeNamesChooseTheLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Language>("language");
    QTest::newRow("none") << "" << Language::Chinese;
    QTest::newRow("C") << "C" << Language::Chinese;
    QTest::newRow("C.UTF-8") << "C.UTF-8" << Language::Chinese;
    QTest::newRow("POSIX") << "POSIX" << Language::Chinese;
    QTest::newRow("zh_CN.UTF-8") << "zh_CN.UTF-8" << Language::Chinese;
    QTest::newRow("zh_TW") << "zh_TW" << Language::Chinese;
    QTest::newRow("zh") << "zh" << Language::Chinese;
    QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << Language::English;
    // What follows the language, be it a country, an encoding or a modifier such as @euro, must
    // not change the choice.
    QTest::newRow("de_DE@euro") << "de_DE@euro" << Language::English;
    QTest::newRow("ja_JP.UTF-8") << "ja_JP.UTF-8" << Language::English;
    // The language part has to be zh as a whole; a test of the first two letters alone would take
    // this name for Chinese.
    QTest::newRow("Chinese-looking prefix") << "zhx_XX" << Language::English;
}

void WindowLanguageTest::localeNamesChooseTheLanguage() {
    QFETCH(QString, locale);
    QFETCH(Language, language);
    QCOMPARE(tarvex::LanguageOfLocale(locale.toStdString()), language);
}

void WindowLanguageTest::startsInTheDesktopsLanguage() {
    // The application object in main() has chosen by the environment CMake set.
    QCOMPARE(tarvex::LanguageOfEnvironment(), Expected());
    // The environment's answer and the language in force are checked separately, since the first
    // could be right while the application object had installed the other. The tab's text below
    // then shows that a window follows.
    QCOMPARE(WindowLanguage(), Expected());
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    QCOMPARE(dlg.Tabs()->tabText(0), WordsOf(Expected()).tabs[0]);
}

void WindowLanguageTest::langOptionOverridesForOneRun_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");  // -1: the window opens
    QTest::addColumn<bool>("given");
    QTest::addColumn<Language>("language");
    // Where given is false the language column is not compared; Chinese only fills the place.
    QTest::newRow("none") << QStringList{} << -1 << false << Language::Chinese;
    QTest::newRow("zh") << QStringList{"--lang", "zh"} << -1 << true << Language::Chinese;
    // The value may follow as a word of its own, as in the row above, or after an equals sign.
    QTest::newRow("en") << QStringList{"--lang=en"} << -1 << true << Language::English;
    QTest::newRow("en with a file")
        << QStringList{"--lang", "en", "a.tvx"} << -1 << true << Language::English;
    // An unknown language and a missing one both end the start with exit code 2 and leave the
    // language unset, so neither falls back silently to a default.
    QTest::newRow("fr") << QStringList{"--lang", "fr"} << 2 << false << Language::Chinese;
    QTest::newRow("no word") << QStringList{"--lang"} << 2 << false << Language::Chinese;
}

void WindowLanguageTest::langOptionOverridesForOneRun() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, given);
    QFETCH(Language, language);
    const StartOptions options =
        CTarvexApp::ParseStartArguments(QStringList{QStringLiteral("tarvex")} + arguments);
    QCOMPARE(options.exitCode.value_or(-1), exitCode);
    QCOMPARE(options.language.has_value(), given);
    // A failed QCOMPARE above returns from the test, so here given also tells that the optional
    // holds a value and may be dereferenced.
    if (given) {
        QCOMPARE(*options.language, language);
    }
}

void WindowLanguageTest::everySurfaceSpeaksTheWindowsLanguage_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("zh") << Language::Chinese;
    QTest::newRow("en") << Language::English;
}

void WindowLanguageTest::everySurfaceSpeaksTheWindowsLanguage() {
    QFETCH(Language, language);
    // Must come before the window is opened, so that the window is built with this language in
    // force and not with the one main() started in.
    InstallTranslations(*qApp, language);
    QCOMPARE(WindowLanguage(), language);
    const Words words = WordsOf(language);

    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    for (int k = 0; k < words.tabs.size(); ++k) {
        QCOMPARE(dlg.Tabs()->tabText(k), words.tabs[k]);
    }
    auto* download = dlg.findChild<QPushButton*>(QStringLiteral("1104"));
    QVERIFY(download != nullptr);
    QCOMPARE(download->text(), words.download);
    auto* program = dlg.findChild<QComboBox*>(QStringLiteral("1001"));
    QVERIFY(program != nullptr);
    QCOMPARE(program->itemText(0), words.firstProgram);
    auto* list = dlg.findChild<QTableWidget*>();
    QVERIFY(list != nullptr);
    QCOMPARE(list->horizontalHeaderItem(0)->text(), words.firstHeading);
    // The name 1001 already belongs to the program selector, and findChild searches the whole
    // window, so the weekday selector is looked up under a name of its own.
    auto* weekday = dlg.findChild<QComboBox*>(QStringLiteral("combo1001"));
    QVERIFY(weekday != nullptr);
    QCOMPARE(weekday->itemText(0), words.sunday);

    auto* undo = dlg.findChild<QAction*>(QStringLiteral("editUndo"));
    QVERIFY(undo != nullptr);
    QCOMPARE(undo->text(), words.undo);

    // The test picks no port before this click, and the expected box names Com0. The recorder
    // keeps earlier boxes too, so back() is read for the newest.
    QTest::mouseClick(download, Qt::LeftButton);
    QVERIFY(!w.services.messages.empty());
    QCOMPARE(w.services.messages.back().text, words.openFailed);

    QTemporaryDir csvDir;
    const QString csv = csvDir.filePath(QStringLiteral("empty.csv"));
    QFile empty(csv);
    // Opening for writing creates the file and closing it at once leaves it with 0 bytes, so the
    // import meets a file that exists but is empty, not a missing one.
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The path has to be in place before the click, because the import needs its file while the
    // click is being handled.
    w.services.otherPaths.push_back(csv);
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("csvImport")), Qt::LeftButton);
    QVERIFY(!w.services.messages.empty());
    // The box may say more than the reason, so the reason is searched for within it; on failure
    // the whole text is printed.
    QVERIFY2(w.services.messages.back().text.contains(words.emptyCsv),
             qPrintable(w.services.messages.back().text));

    // The click has to return with the view still open, as the next lines find it among the
    // window's children and read its texts. The same holds for the check dialog below.
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("weekButton")), Qt::LeftButton);
    auto* view = dlg.findChild<CWeekView*>();
    QVERIFY(view != nullptr);
    QCOMPARE(view->windowTitle(), words.weekCaption);
    QCOMPARE(view->findChild<QPushButton*>(QStringLiteral("weekZones"))->text(), words.byZone);
    auto* weekProgram = view->findChild<QComboBox*>(QStringLiteral("weekProgram"));
    QVERIFY(weekProgram != nullptr);
    QCOMPARE(weekProgram->itemText(0), words.firstProgram);

    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("checkButton")), Qt::LeftButton);
    auto* checks = dlg.findChild<CFindingsDialog*>();
    QVERIFY(checks != nullptr);
    QCOMPARE(checks->windowTitle(), words.checkCaption);

    // The folder and the PDF in it are deleted when dir goes out of scope, so the text is read
    // before the test returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("week.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Paper and margins have to be set before printing starts, because PrintWeekSheets takes the
    // printer as it stands.
    PrepareSheetPrinter(printer);
    tarvex::ProgramTable table;
    // A freshly initialised table is enough here: a sheet of the first program is printed even
    // when no program is in use.
    tarvex::InitProgramTable(table);
    QVERIFY(PrintWeekSheets(printer, table, QStringLiteral("school.tvx"), QDate(2026, 9, 1)));
    // The -layout option pads with spaces to keep the columns, and simplified() reduces each run
    // of white space to one space. "Program 1   week view" thus becomes "Program 1 week view" and
    // matches the heading.
    const QString text = PdfText(pdf).simplified();
    QVERIFY2(text.contains(words.sheetHeading), qPrintable(text));
}

// QtTest calls this after each data row, even a failed one, so in a Chinese run the language of
// the "en" row does not stay installed.
void WindowLanguageTest::cleanup() {
    InstallTranslations(*qApp, Expected());
}

// QTEST_MAIN would create a plain QApplication. The tests need CTarvexApp, because
// startsInTheDesktopsLanguage checks the language this object has installed.
int main(int argc, char** argv) {
    CTarvexApp app(argc, argv);
    WindowLanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_language_test.moc"
