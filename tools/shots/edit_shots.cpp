// Takes the schedule list's context menu for the README: a school week's entries, three rows
// selected and the menu open over them, taken from the screen with the window. Run on a real X
// server (Xvfb) so that the fonts are the desktop's own:
//   tarvex-edit-shots OUTPUT_FOLDER
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "save_shot.h"
#include "ui/program/schedule_list.h"

namespace {

// Answers the file chooser with a path set beforehand, so a click on import needs no operator.
class ShotServices : public CQtWindowServices {
  public:
    QString next;
    std::optional<QString> ChooseFile(QWidget*, const FileChoice&) override { return next; }
};

// One program's seven entries. The power column is quoted where it holds a comma, so "1,3" stays
// one field; the FM row leaves all five track columns empty and has 12 in the channel column.
const char* const WEEK =
    "\xEF\xBB\xBF程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,"
    "电源开关,分区开关\r\n"
    "1,1,07:30:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",1-16\r\n"
    "1,2,08:00:00,周一-周五,MP3,单曲播放,2,,,,,,\"1,3\",1-16\r\n"
    "1,3,08:45:00,周一-周五,MP3,单曲播放,2,,,,,,\"1,3\",1-16\r\n"
    "1,4,08:55:00,周一-周五,MP3,单曲播放,2,,,,,,\"1,3\",1-16\r\n"
    "1,5,09:40:00,周一-周五,MP3,单曲播放,2,,,,,,\"1,3\",1-16\r\n"
    "1,6,12:00:00,周一-周五,FM,单曲播放,,,,,,12,1,1-8\r\n"
    "1,7,17:30:00,周一-周五,关闭,单曲播放,,,,,,,1-4,1-16\r\n";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvex-edit-shots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString csv = out.filePath(QStringLiteral("school.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(WEEK) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    // Closed before the import reads it, so that no bytes are left in QFile's buffer.
    file.close();

    ShotServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    Wait(500);
    services.next = csv;
    auto* import = dlg.findChild<QPushButton*>(QStringLiteral("csvImport"));
    if (import == nullptr) {
        return 1;
    }
    import->click();
    Wait(300);

    auto* list = dlg.findChild<CScheduleList*>(QStringLiteral("1107"));
    if (list == nullptr) {
        std::fprintf(stderr, "no list\n");
        return 1;
    }
    list->SelectRows({1, 2, 3});
    const QRect row = list->visualRect(list->model()->index(2, 2));
    // Stands in for a right click in the third row (model rows count from 0). The steps below go
    // on only if the slot returns with the menu still open.
    emit list->customContextMenuRequested(row.center());
    Wait(500);
    auto* menu = list->findChild<QMenu*>(QStringLiteral("listMenu"));
    if (menu == nullptr || !menu->isVisible()) {
        std::fprintf(stderr, "no menu\n");
        return 1;
    }
    // The menu is a window of its own that may reach past the main one, so the picture spans both
    // rectangles and comes from the screen; grabbing the dialog alone would leave the menu out.
    const QRect area = dlg.frameGeometry().united(menu->frameGeometry());
    const bool saved =
        SaveShot(dlg.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                 out.filePath(QStringLiteral("edit-menu.png")));
    // Only after the picture is taken, in which the menu has to show.
    menu->close();
    return saved ? 0 : 1;
}
