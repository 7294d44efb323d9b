// The real window services as the operator meets them: Qt's own dialogs and buttons in the
// desktop's language once the application has installed Qt's catalogue for it, and every box,
// chooser and dialog captioned with the application's name. Each modal window is answered from
// the event loop while the service's own call waits in its exec().
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <algorithm>

#include <functional>
#include <vector>

#include "app/translator.h"
#include "app/window_services.h"
#include "support/modal_driver.h"

namespace {

// Without their shortcut marks.
QStringList ButtonTexts(const QMessageBox* box) {
    // Built in the order the box lists its buttons. The mark is stripped so that "&No" compares as
    // "No"; a bracketed shortcut keeps its letter, so "否(&N)" becomes "否(N)".
    QStringList texts;
    for (const QAbstractButton* button : box->buttons()) {
        texts << QString(button->text()).remove(QLatin1Char('&'));
    }
    return texts;
}

void RemoveQtTranslations() {
    // findChildren returns a finished list, so deleting the translators while walking it does not
    // disturb the loop. Only translators owned by the application object, directly or further
    // down, are found.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        delete translator;  // which also takes it out of the application
    }
}

}  // namespace

// The private slots run as tests inside one process and share the application object, so a
// catalogue installed by one run would still translate the dialogs of the next. The cleanup slot
// keeps the runs independent.
class WindowServicesTest : public QObject {
    Q_OBJECT

  private slots:
    void captionsCarryTheApplicationsName();
    // Qt Test pairs this with the function of the same name without "_data" and runs that function
    // once for each row.
    void qtsOwnTextsFollowTheDesktopsLanguage_data();
    void qtsOwnTextsFollowTheDesktopsLanguage();
    // Qt Test calls this after every test function and after every data row, so the zh_CN texts
    // are gone before the zh_TW and C rows start.
    void cleanup() { RemoveQtTranslations(); }
};

void WindowServicesTest::captionsCarryTheApplicationsName() {
    // Whatever this test program is called: the name is the application's, not the file's.
    QCOMPARE(ApplicationName(), QStringLiteral("Tarvex"));
    QCOMPARE(WindowCaption(QStringLiteral("周视图")), QStringLiteral("Tarvex - 周视图"));
    // With nothing to add, the caption is the bare name, without the " - " separator.
    QCOMPARE(WindowCaption(QString()), QStringLiteral("Tarvex"));

    CQtWindowServices services;
    QString boxCaption;
    QString askCaption;
    QString portCaption;
    // One handler for each window, in the order of the service calls below. A handler has to close
    // its window, because the service call returns only when the dialog's exec() ends. The
    // captions are captured by reference and so are declared before the driver.
    ModalDriver driver({[&](QWidget* modal) {
                            boxCaption = modal->windowTitle();
                            static_cast<QDialog*>(modal)->accept();
                        },
                        [&](QWidget* modal) {
                            askCaption = modal->windowTitle();
                            // Which answer Ask returns does not matter here; rejecting just ends
                            // the dialog once its caption has been read.
                            static_cast<QDialog*>(modal)->reject();
                        },
                        [&](QWidget* modal) {
                            portCaption = modal->windowTitle();
                            static_cast<QDialog*>(modal)->accept();
                        }});
    services.ShowMessage(nullptr, ApplicationName(), QStringLiteral("数据下载完成！"),
                         MessageIcon::Plain);
    services.Ask(nullptr, ApplicationName(), QStringLiteral("程序已修改，是否保存？"),
                 {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")});
    // The port's own failure reports keep their own caption.
    services.ShowMessage(nullptr, QStringLiteral("Application Error"), QStringLiteral("x"),
                         MessageIcon::Error);
    // Checked before the captions, so that a window that never appeared is reported as such and
    // not as an empty caption.
    QVERIFY(driver.AllDriven());
    QCOMPARE(boxCaption, QStringLiteral("Tarvex"));
    QCOMPARE(askCaption, QStringLiteral("Tarvex"));
    QCOMPARE(portCaption, QStringLiteral("Application Error"));
}

void WindowServicesTest::qtsOwnTextsFollowTheDesktopsLanguage_data() {
    // The values of each row below must follow this order of columns; the test itself fetches them
    // by name.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("fileName");  // the chooser's label, without its shortcut and colon
    QTest::addColumn<QString>("replace");   // a part of the overwrite question
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("print");
    QTest::newRow("zh_CN") << "zh_CN" << true << "确定"
                           << "另存为"
                           << "打开"
                           << "文件名称"
                           << "已存在"
                           << "否"
                           << "打印";
    // Both Chinese rows share "已存在" and "否", so the other columns tell the catalogues apart: "打开"
    // in one is "開啟" in the other.
    QTest::newRow("zh_TW") << "zh_TW" << true << "確定"
                           << "另存新檔"
                           << "開啟"
                           << "檔名"
                           << "已存在"
                           << "否"
                           << "列印";
    // No catalogue is expected for this locale, so the dialogs show the English texts of Qt's own
    // sources.
    QTest::newRow("C") << "C" << false << "OK"
                       << "Save As"
                       << "Open"
                       << "File name"
                       << "already exists"
                       << "No"
                       << "Print";
}

void WindowServicesTest::qtsOwnTextsFollowTheDesktopsLanguage() {
    QFETCH(QString, locale);
    QFETCH(bool, installed);
    QFETCH(QString, ok);
    QFETCH(QString, saveAs);
    QFETCH(QString, open);
    QFETCH(QString, fileName);
    QFETCH(QString, replace);
    QFETCH(QString, no);
    QFETCH(QString, print);
    // Comes before any dialog is created, since the dialogs take their texts from the translators
    // installed at that time.
    QCOMPARE(InstallQtTranslations(*qApp, QLocale(locale)), installed);

    QTemporaryDir dir;
    // Opening for writing creates an empty file on disk. Without it the save chooser would have
    // nothing to overwrite and would ask no question.
    QFile existing(dir.filePath(QStringLiteral("school.tvx")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    CQtWindowServices services;
    QStringList boxButtons;
    QString saveCaption;
    QString nameLabel;
    QString questionCaption;
    QString questionText;
    QStringList questionButtons;
    QString openCaption;
    QString printCaption;
    // Five handlers serve four service calls: ChooseSaveFile brings up two windows, the chooser
    // and then its overwrite question.
    ModalDriver driver({[&](QWidget* modal) {
                            auto* box = qobject_cast<QMessageBox*>(modal);
                            // A failed QVERIFY in a handler returns from the handler only; the
                            // failure is recorded, but the test function goes on.
                            QVERIFY(box != nullptr);
                            boxButtons = ButtonTexts(box);
                            box->accept();
                        },
                        [&](QWidget* modal) {
                            auto* chooser = qobject_cast<QFileDialog*>(modal);
                            QVERIFY(chooser != nullptr);
                            saveCaption = chooser->windowTitle();
                            // The label and the edit below are found by the object names they have
                            // in Qt's own widget dialog; a platform's native chooser has no such
                            // children.
                            nameLabel = chooser->findChild<QLabel*>(QStringLiteral("fileNameLabel"))
                                            ->text()
                                            .remove(QLatin1Char('&'));
                            // The name typed below has no path, so the chooser must stand in the
                            // directory that holds the file.
                            chooser->setDirectory(dir.path());
                            // Typed once this handler has returned, so that the question can come
                            // up.
                            QTimer::singleShot(0, chooser, [chooser] {
                                auto* edit =
                                    chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                edit->setText(QStringLiteral("school.tvx"));
                                // Return accepts the chooser, which opens the question in a nested
                                // exec(), so this call comes back only after the question is
                                // closed.
                                QTest::keyClick(edit, Qt::Key_Return);
                            });
                        },
                        [&](QWidget* modal) {
                            auto* question = qobject_cast<QMessageBox*>(modal);
                            QVERIFY(question != nullptr);
                            questionCaption = question->windowTitle();
                            questionText = question->text();
                            questionButtons = ButtonTexts(question);
                            // Not replaced: the chooser stays, and is then cancelled.
                            QTimer::singleShot(0, question, [question] {
                                question->reject();
                                // A second turn of the event loop lets the question's exec() end,
                                // after which the chooser is the active modal window again. It is
                                // looked up afresh, and if another kind of window is active the
                                // cast gives null and nothing is rejected.
                                QTimer::singleShot(0, [] {
                                    if (auto* chooser = qobject_cast<QFileDialog*>(
                                            QApplication::activeModalWidget())) {
                                        chooser->reject();
                                    }
                                });
                            });
                        },
                        [&](QWidget* modal) {
                            openCaption = modal->windowTitle();
                            static_cast<QDialog*>(modal)->reject();
                        },
                        [&](QWidget* modal) {
                            printCaption = modal->windowTitle();
                            static_cast<QDialog*>(modal)->reject();
                        }});
    services.ShowMessage(nullptr, ApplicationName(), QStringLiteral("数据下载完成！"),
                         MessageIcon::Plain);
    // A cancelled chooser yields no file name, here after the overwrite was declined.
    QCOMPARE(services.ChooseSaveFile(nullptr), std::nullopt);
    QCOMPARE(services.ChooseOpenFile(nullptr), std::nullopt);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QVERIFY(!services.ChoosePrinter(nullptr, printer));
    QVERIFY(driver.AllDriven());

    // Comparing whole lists also proves that the box has no second button.
    QCOMPARE(boxButtons, QStringList{ok});
    QCOMPARE(saveCaption, WindowCaption(saveAs));
    // Only the start is compared, because a colon follows the name, as in "File name:".
    QVERIFY2(nameLabel.startsWith(fileName), qPrintable(nameLabel));
    // The overwrite question has no caption of its own: in the C row both windows read "Tarvex -
    // Save As".
    QCOMPARE(questionCaption, saveCaption);
    QVERIFY2(questionText.contains(QStringLiteral("school.tvx")) && questionText.contains(replace),
             qPrintable(questionText));
    // The number and order of the buttons are left open, and a prefix is enough, so "否(N)" passes
    // for "否".
    QVERIFY2(std::any_of(questionButtons.cbegin(), questionButtons.cend(),
                         [&](const QString& b) { return b.startsWith(no); }),
             qPrintable(questionButtons.join(QLatin1Char(' '))));
    QCOMPARE(openCaption, WindowCaption(open));
    QCOMPARE(printCaption, WindowCaption(print));
}

// Creates the QApplication that the tests reach through qApp, then runs the slots. The generated
// file is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(WindowServicesTest)
#include "window_services_test.moc"
