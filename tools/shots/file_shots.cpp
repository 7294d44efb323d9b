// Takes the file group's screenshots for the README: the compare dialog beside the window, and an
// import refused, its real warning over the window. Run on a real X server (Xvfb) so that the
// fonts are the desktop's own:
//   tarvex-file-shots OUTPUT_FOLDER
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "save_shot.h"
#include "schedule/program_table.h"
#include "schedule/schedule_csv.h"
#include "schedule/schedule_file.h"

using namespace tarvex;

namespace {

// The choosers answer with the path the run set; the boxes are the real ones.
class ShotServices : public CQtWindowServices {
  public:
    QString next;
    std::optional<QString> ChooseOpenFile(QWidget*) override { return next; }
    std::optional<QString> ChooseFile(QWidget*, const FileChoice&) override { return next; }
};

const char* const HEADER =
    "\xEF\xBB\xBF程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,"
    "电源开关,分区开关\r\n";

// The schedule of one term and of the next, which moves, drops, adds and changes entries.
const char* const TERM1 =
    "1,1,07:30:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1-4,7\"\r\n"
    "1,2,07:40:00,周一-周五,MP3,单曲播放,2,,,,,,1-4,1-16\r\n"
    "1,3,12:00:00,\"周一,周三,周五\",FM,单曲播放,,,,,,12,1-4,1-16\r\n"
    "1,4,17:30:00,周一-周五,关闭,单曲播放,,,,,,,1-4,1-16\r\n"
    "2,1,08:00:00,周六,MP3,分组播放,5,6,7,8,9,,2,\"5,6\"\r\n";
const char* const TERM2 =
    "1,1,08:00:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1-4,7\"\r\n"
    "1,3,12:00:00,\"周一,周三,周五\",FM,单曲播放,,,,,,15,1-4,1-16\r\n"
    "1,4,17:30:00,周一-周五,关闭,单曲播放,,,,,,,1-4,1-16\r\n"
    "1,5,18:00:00,周一-周五,MP3,循序播放,30,,,,,,1,1-8\r\n"
    "2,1,08:00:00,周六,MP3,分组播放,5,6,7,8,9,,2,\"5,6\"\r\n"
    "3,1,09:00:00,周日,MP3,单曲循环,40,,,,,,3,9-16\r\n";
// A row of the new term's file with an hour past the day.
const char* const MISTYPED =
    "1,1,07:30:00,周一-周五,MP3,单曲播放,1,,,,,,\"1,3\",\"1-4,7\"\r\n"
    "1,2,25:00:00,周一-周五,MP3,单曲播放,2,,,,,,1-4,1-16\r\n";

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool Click(CTarvexDlg& dlg, const char* name) {
    auto* button = dlg.findChild<QPushButton*>(QString::fromLatin1(name));
    if (button == nullptr) {
        std::fprintf(stderr, "no button %s\n", name);
        return false;
    }
    button->click();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvex-file-shots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ProgramTable next;
    InitProgramTable(next);
    if (ImportCsv(std::string(HEADER) + TERM2, next) ||
        WriteScheduleFile(out.filePath(QStringLiteral("第二学期.tvx")).toStdString(), next) !=
            FileStatus::Ok ||
        !Write(out.filePath(QStringLiteral("第一学期.csv")), QByteArray(HEADER) + TERM1) ||
        !Write(out.filePath(QStringLiteral("新学期.csv")), QByteArray(HEADER) + MISTYPED)) {
        std::fprintf(stderr, "cannot write the files in %s\n", argv[1]);
        return 1;
    }

    ShotServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    Wait(500);
    services.next = out.filePath(QStringLiteral("第一学期.csv"));
    if (!Click(dlg, "csvImport")) {
        return 1;
    }
    Wait(300);

    services.next = out.filePath(QStringLiteral("第二学期.tvx"));
    if (!Click(dlg, "compareFile")) {
        return 1;
    }
    Wait(500);
    auto* compare = dlg.findChild<QDialog*>(QStringLiteral("compareDialog"));
    if (compare == nullptr || !compare->isVisible()) {
        std::fprintf(stderr, "no compare dialog\n");
        return 1;
    }
    compare->grab().save(out.filePath(QStringLiteral("compare-dialog.png")));
    compare->close();
    Wait(200);

    // The warning is modal: it is taken from the screen, over the window, while it is up.
    services.next = out.filePath(QStringLiteral("新学期.csv"));
    bool shot = false;
    QTimer::singleShot(800, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        const QRect area = dlg.frameGeometry().united(box->frameGeometry());
        shot = dlg.screen()
                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                   .save(out.filePath(QStringLiteral("import-refused.png")));
        box->close();
    });
    if (!Click(dlg, "csvImport")) {
        return 1;
    }
    if (!shot) {
        std::fprintf(stderr, "no refusal to take\n");
        return 1;
    }
    return 0;
}
