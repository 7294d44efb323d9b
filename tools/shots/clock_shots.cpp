// Takes the clock page's screenshot for the README: "使用电脑时间" ticked, so the pickers show
// this computer's time running and "现在" rests. Run on a real X server (Xvfb) so that the fonts
// are the desktop's own:
//   tarvex-clock-shots OUTPUT_FOLDER
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "ui/clock/computer_clock.h"
#include "ui/clock/page2.h"

namespace {

constexpr int CLOCK_TAB = 1;
// Long enough for the first paint and a tick of the running time.
constexpr int SETTLE_MS = 1500;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvex-clock-shots OUTPUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    dlg.Tabs()->setCurrentIndex(CLOCK_TAB);
    dlg.m_page2->ComputerClock()->UseComputerTimeBox()->setChecked(true);
    int status = 0;
    QTimer::singleShot(SETTLE_MS, &dlg, [&] {
        if (!dlg.grab().save(QDir(folder).filePath(QStringLiteral("clock-page.png")))) {
            std::fprintf(stderr, "tarvex-clock-shots: cannot write into %s\n", argv[1]);
            status = 1;
        }
        app.exit(status);
    });
    return app.exec();
}
