// The application object: starts the toolkit and runs the main window modally.
#pragma once

#include <optional>

#include <QApplication>
#include <QString>

#include "schedule/language.h"

// What `tarvex [FILE.tvx]` asks for once the toolkit has taken its own options.
struct StartOptions {
    std::optional<int> exitCode;  // set when the program ends at once (help, a bad command line)
    QString output;               // what it then prints (help to standard output, else the error)
    QString file;                 // the schedule file to open at start; empty for none
    std::optional<tarvex::Language> language;  // `--lang`: the window's language for this run
};

class CTarvexApp : public QApplication {
  public:
    CTarvexApp(int& argc, char** argv);
    // Runs the main window until it is closed; the program then ends. A file named on the command
    // line is opened as "打开" would open it, once the window is up.
    int Run();

    // Reads `arguments` (the program's name first), as CLI11 parses them.
    static StartOptions ParseStartArguments(const QStringList& arguments);
};
