// The program's start: the application object installs Qt's catalogue for the desktop's language
// (LANG, as CMake runs this once per locale), so that Qt's own buttons and choosers match it.
#include <QLocale>
#include <QtTest>

#include "app/tarvex_app.h"

class StartLanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void qtsOwnTextsAreTheDesktopsLanguage();
};

void StartLanguageTest::qtsOwnTextsAreTheDesktopsLanguage() {
    const QString language = QLocale::system().name();
    const QString ok = QCoreApplication::translate("QPlatformTheme", "OK");
    const QString saveAs = QCoreApplication::translate("QFileDialog", "Save As");
    qInfo("%s: %s, %s", qPrintable(language), qPrintable(ok), qPrintable(saveAs));
    if (language == QStringLiteral("zh_CN")) {
        QCOMPARE(ok, QStringLiteral("确定"));
        QCOMPARE(saveAs, QStringLiteral("另存为"));
    } else if (language == QStringLiteral("C") || language.startsWith(QStringLiteral("en"))) {
        QCOMPARE(ok, QStringLiteral("OK"));
        QCOMPARE(saveAs, QStringLiteral("Save As"));
    } else {
        QSKIP(qPrintable(QStringLiteral("no expectation for %1").arg(language)));
    }
}

int main(int argc, char** argv) {
    CTarvexApp app(argc, argv);
    StartLanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "start_language_test.moc"
