// The application object: starts the toolkit and runs the main window modally.
#pragma once

#include <QApplication>

class CTarvexApp : public QApplication {
  public:
    CTarvexApp(int& argc, char** argv);
    // Runs the main window until it is closed; the program then ends.
    int Run();
};
