// The command line of the window's program: `tarvex [FILE.tvx]`.
#include <QtTest>

#include "app/tarvex_app.h"

// Checks ParseStartArguments by a table: each row gives the words after the program's name, then
// the exit code, file and output expected. The slot runs once per row and calls the parser
// directly, so no window is opened.
class TarvexAppTest : public QObject {
    Q_OBJECT

  private slots:
    void arguments_data();
    void arguments();
};

void TarvexAppTest::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");  // -1: the window runs
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("output");  // a part of what is printed; empty: nothing is
    QTest::newRow("none") << QStringList{} << -1 << QString() << QString();
    QTest::newRow("a file") << QStringList{QStringLiteral("/srv/学校 夏季.tvx")} << -1
                            << QStringLiteral("/srv/学校 夏季.tvx") << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QString()
                          << QStringLiteral("FILE.tvx");
    QTest::newRow("two files") << QStringList{QStringLiteral("a.tvx"), QStringLiteral("b.tvx")} << 2
                               << QString() << QStringLiteral("tarvex --help");
    QTest::newRow("an unknown option")
        << QStringList{QStringLiteral("--bogus")} << 2 << QString() << QStringLiteral("--bogus");
}

void TarvexAppTest::arguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(QString, output);
    args.prepend(QStringLiteral("tarvex"));
    const StartOptions options = CTarvexApp::ParseStartArguments(args);
    // An unset exit code stands as -1 in the rows: "none" compares -1 with -1, "two files" 2 with
    // 2.
    QCOMPARE(options.exitCode.value_or(-1), exitCode);
    QCOMPARE(options.file, file);
    if (output.isEmpty()) {
        // contains() is true for an empty string, so a row that expects no output needs this exact
        // comparison; otherwise unexpected text would pass.
        QCOMPARE(options.output, QString());
    } else {
        QVERIFY2(options.output.contains(output), qPrintable(options.output));
    }
}

QTEST_GUILESS_MAIN(TarvexAppTest)
#include "tarvex_app_test.moc"
