#include "app/tarvex_app.h"

#include "app/tarvex_dlg.h"
#include "app/window_services.h"

CTarvexApp::CTarvexApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Lets the desktop match the window to its launcher (the Wayland app id, the X11 class).
    setDesktopFileName(QStringLiteral("org.tarvex.Tarvex"));
}

int CTarvexApp::Run() {
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    dlg.exec();
    return 0;
}
