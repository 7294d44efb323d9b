#include "app/tarvex_app.h"

#include <QFileInfo>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"

CTarvexApp::CTarvexApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QFileInfo(applicationFilePath()).completeBaseName());
    // Lets the desktop match the window to its launcher (the Wayland app id, the X11 class).
    setDesktopFileName(QStringLiteral("org.tarvex.Tarvex"));
    // The window sets its own icon once the shell resources are registered.
}

int CTarvexApp::Run() {
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    dlg.exec();
    return 0;
}
