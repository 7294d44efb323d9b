// Takes the README's screenshots of how the window looks on other desktops: with --scaled, the
// program page and the week view on a screen at twice its pixels (scripts/screenshots runs it
// with QT_SCALE_FACTOR=2, so the pictures have two pixels per point); with --dark, the same in a
// dark Fusion palette, as a dark desktop theme sets it. The schedule is a .tvx file the week
// shots wrote. Run on a real X server (Xvfb):
//   tarvex-look-shots OUTPUT_FOLDER SCHEDULE.tvx --scaled|--dark
#include <cstdio>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "save_shot.h"
#include "ui/common/palette_colours.h"
#include "ui/program/page1.h"
#include "ui/week/week_view.h"

namespace {

class ShotServices : public CQtWindowServices {
  public:
    QString open;
    std::optional<QString> ChooseOpenFile(QWidget*) override { return open; }
    void ShowMessage(QWidget*, const QString&, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool dark = argc == 4 && std::strcmp(argv[3], "--dark") == 0;
    const bool scaled = argc == 4 && std::strcmp(argv[3], "--scaled") == 0;
    if (!dark && !scaled) {
        std::fprintf(stderr,
                     "usage: tarvex-look-shots OUTPUT_FOLDER SCHEDULE.tvx --scaled|--dark\n");
        return 2;
    }
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkFusionPalette());
    }
    const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-2x.png");
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ShotServices services;
    services.open = QString::fromLocal8Bit(argv[2]);
    CTarvexDlg dlg(services);
    dlg.show();
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1101"))->click();  // 打开
    int status = 0;
    QTimer::singleShot(500, [&] {
        status |=
            SaveShot(dlg.grab(), out.filePath(QStringLiteral("program-page") + suffix)) ? 0 : 1;
        dlg.m_page1->findChild<QPushButton*>(QStringLiteral("weekButton"))->click();
        auto* view = dlg.findChild<CWeekView*>();
        if (view == nullptr) {
            status = 1;
            app.quit();
            return;
        }
        view->resize(1180, 820);
        view->SetHours(7, 18);
        QTimer::singleShot(800, [&, view] {
            status |=
                SaveShot(view->grab(), out.filePath(QStringLiteral("week-view") + suffix)) ? 0 : 1;
            app.quit();
        });
    });
    app.exec();
    return status;
}
