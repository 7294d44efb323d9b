/*
 * Turns the command line into StartOptions, then acts on them: Run() either prints the output and
 * ends, or shows the main window modally. Parsing itself neither prints nor exits; it reports both
 * through the returned struct.
 */
#include "app/tarvex_app.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <QFile>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/translator.h"
#include "app/window_services.h"

CTarvexApp::CTarvexApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Lets the desktop match the window to its launcher (the Wayland app id, the X11 class).
    setDesktopFileName(QStringLiteral("org.tarvex.Tarvex"));
    // `--lang` is not parsed yet here; Run() installs again if it was given.
    InstallTranslations(*this, tarvex::LanguageOfEnvironment());
}

StartOptions CTarvexApp::ParseStartArguments(const QStringList& arguments) {
    CLI::App cli(
        "Tarvex edits weekly schedules of the timed public-address controller, keeps them "
        "in .tvx files and downloads them into the unit.\n"
        "Exit codes: 0 when the window was closed or help was shown, 2 for a command line "
        "it cannot read.",
        "tarvex");
    std::string file;
    cli.add_option("FILE", file,
                   "a schedule file to open at start, as 打开 opens it (a bad file shows its "
                   "message and the window starts with the empty schedule)")
        ->type_name("FILE.tvx");
    std::string language;
    cli.add_option("--lang", language,
                   "the window's language for this run: zh (Chinese) or en (English); without it "
                   "the desktop's decides, Chinese under a Chinese locale or the C locale, English "
                   "under any other (nothing is kept for the next run)")
        ->check(CLI::IsMember({"zh", "en"}))
        ->type_name("zh|en");
    // For `tarvex --lang en a.tvx` this becomes {"a.tvx", "en", "--lang"}; with the program's name
    // alone it stays empty.
    std::vector<std::string> args;
    // CLI11 takes the arguments last first, without the program's name.
    for (qsizetype k = arguments.size() - 1; k >= 1; --k) {
        // Encoded as file name bytes, which decodeName() below turns back into a QString.
        args.push_back(QFile::encodeName(arguments[k]).toStdString());
    }
    StartOptions options;
    try {
        cli.parse(args);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first, or help would
        // end with exit code 2.
        options.exitCode = 0;
        options.output = QString::fromStdString(cli.help());
        return options;
    } catch (const CLI::ParseError& error) {
        options.exitCode = 2;
        options.output = QStringLiteral("tarvex: %1\nRun 'tarvex --help' for more.\n")
                             .arg(QString::fromStdString(error.what()));
        return options;
    }
    options.file = QFile::decodeName(QByteArray::fromStdString(file));
    // Without `--lang` the optional stays unset and the language installed by the constructor
    // remains.
    if (!language.empty()) {
        options.language = tarvex::ParseLanguage(language);
    }
    return options;
}

int CTarvexApp::Run() {
    const StartOptions options = ParseStartArguments(arguments());
    // Tests whether a code is set, not its value: help sets 0 and must end here too.
    if (options.exitCode) {
        std::fputs(options.output.toLocal8Bit().constData(),
                   *options.exitCode == 0 ? stdout : stderr);
        return *options.exitCode;
    }
    if (options.language) {
        // Has to come before the dialog is built, as its constructor fetches the tab captions
        // through tr().
        InstallTranslations(*this, *options.language);
    }
    // Declared before the dialog, which refers to it, and so destroyed after it.
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    if (!options.file.isEmpty()) {
        // Once the window is up, so that a message about the file stands over it.
        QTimer::singleShot(0, &dlg, [&dlg, &options] { dlg.OpenAtStart(options.file); });
    }
    // Runs the event loop in which the zero timer fires; `dlg` and `options`, captured by
    // reference, are still alive then.
    dlg.exec();
    return 0;
}
