// The window and tarvex-cli say a transfer's outcome, and a download's step back to a block it had
// passed, in the same words: in each language, the window's box and the command line's line for
// the same kind carry the words of the transfers' texts.
#include <sstream>
#include <string>

#include <QLabel>
#include <QtTest>

#include "app/tarvex_app.h"
#include "app/translator.h"
#include "link/messages.h"
#include "support/test_window.h"

// tarvex-cli's headers are plain C++, where `signals` is a name and not Qt's keyword; nothing
// below declares Qt signals.
#undef signals
#include "cli_host.h"
#include "cli_texts.h"
#include "transfer_report.h"

using tarvex::Language;
using tarvex::LinkMessage;

Q_DECLARE_METATYPE(Language)
Q_DECLARE_METATYPE(LinkMessage)
Q_DECLARE_METATYPE(MessageIcon)

namespace {

constexpr unsigned COM = 5;  // the line both hosts are aimed at; an OpenFailed names it

// The first line tarvex-cli's host prints for `message`.
QString CliLine(LinkMessage message) {
    std::ostringstream err;
    tarvex::CCliHost host({.comNumber = COM, .device = {}, .baud = 115200}, false, err);
    static_cast<tarvex::ILinkHost&>(host).ShowLinkMessage(message);
    const std::string text = err.str();
    return QString::fromStdString(text.substr(0, text.find('\n')));
}

void SpeakIn(Language language) {
    InstallTranslations(*qApp, language);
    tarvex::SetCliLanguage(language);
}

}  // namespace

class LinkWordsTest : public QObject {
    Q_OBJECT

  private slots:
    void bothHostsSayEachMessageAlike_data();
    void bothHostsSayEachMessageAlike();
    void bothProgressLinesSayAStepBackAlike_data();
    void bothProgressLinesSayAStepBackAlike();
    void cleanup();
};

void LinkWordsTest::bothHostsSayEachMessageAlike_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<LinkMessage>("message");
    QTest::addColumn<MessageIcon>("icon");
    const struct {
        const char* name;
        LinkMessage message;
        MessageIcon icon;
    } kinds[] = {
        {"download complete", LinkMessage::DownloadComplete, MessageIcon::Plain},
        {"send failed", LinkMessage::SendFailed, MessageIcon::Plain},
        {"open the port first", LinkMessage::OpenPortFirst, MessageIcon::Warning},
        {"open failed", LinkMessage::OpenFailed, MessageIcon::Warning},
    };
    for (const auto& [tag, language] :
         {std::pair{"zh", Language::Chinese}, std::pair{"en", Language::English}}) {
        for (const auto& kind : kinds) {
            QTest::addRow("%s, %s", tag, kind.name) << language << kind.message << kind.icon;
        }
    }
}

void LinkWordsTest::bothHostsSayEachMessageAlike() {
    QFETCH(Language, language);
    QFETCH(LinkMessage, message);
    QFETCH(MessageIcon, icon);
    SpeakIn(language);
    const QString words =
        QString::fromStdString(tarvex::LinkMessageText(message, language, static_cast<int>(COM)));
    QVERIFY(!words.isEmpty());

    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    dlg.m_portNumber = static_cast<std::int32_t>(COM);
    static_cast<tarvex::ILinkHost&>(dlg).ShowLinkMessage(message);
    QCOMPARE(w.services.messages.size(), std::size_t{1});
    QCOMPARE(w.services.messages.front().text, words);
    QCOMPARE(w.services.messages.front().icon, icon);

    QCOMPARE(CliLine(message), words);
}

void LinkWordsTest::bothProgressLinesSayAStepBackAlike_data() {
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("words");
    QTest::newRow("zh") << Language::Chinese << QStringLiteral("重新从第3套程序 第1块");
    QTest::newRow("en") << Language::English << QStringLiteral("Again: program 3 block 1");
}

void LinkWordsTest::bothProgressLinesSayAStepBackAlike() {
    QFETCH(Language, language);
    QFETCH(QString, words);
    SpeakIn(language);
    tarvex::TransferProgress back;
    back.event = tarvex::TransferEvent::BlockSent;
    back.mode = tarvex::Download;
    back.program = 3;
    back.block = 1;
    back.wentBack = true;

    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    static_cast<tarvex::ILinkHost&>(dlg).OnTransferProgress(back);
    auto* step = dlg.findChild<QLabel*>(QStringLiteral("downloadProgressText"));
    QVERIFY(step != nullptr);
    QCOMPARE(step->text(), words);

    const std::string line = tarvex::BlockProgressLine(back);
    const std::string lead = "going back: ";
    const std::size_t at = line.find(lead);
    QVERIFY2(at != std::string::npos, line.c_str());
    QCOMPARE(QString::fromStdString(line.substr(at + lead.size())), words);
}

void LinkWordsTest::cleanup() {
    SpeakIn(tarvex::LanguageOfEnvironment());
}

int main(int argc, char** argv) {
    CTarvexApp app(argc, argv);
    LinkWordsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "link_words_test.moc"
