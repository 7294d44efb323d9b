// Takes the README's screenshots of a download: one while it runs, half-way through the 40
// blocks, and one of the finished download with its "数据下载完成！" box over the window. The
// far end is a tarvex-unit on a virtual COM port that reads and writes at the line's own speed
// (9600 baud), so the download takes long enough to be caught mid-way. Run on a real X server
// (Xvfb) so that the fonts are the desktop's own:
//   tarvex-download-shots OUTPUT_FOLDER TARVEX_UNIT
#include <sys/stat.h>

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "link/transfer.h"
#include "save_shot.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "ui/program/page1.h"

using namespace tarvex;

namespace {

constexpr unsigned COM = 9;
constexpr std::int32_t BAUD = 9600;

// The window's boxes as the operator sees them; the box that ends the download is taken from
// the screen, over the window, and then closed.
class ShotServices : public CQtWindowServices {
  public:
    QString open;
    QString completeShot;
    QWidget* window = nullptr;
    bool taken = false;
    std::optional<QString> ChooseOpenFile(QWidget*) override { return open; }
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text,
                     MessageIcon icon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        QTimer::singleShot(600, [this] {
            if (window != nullptr && !completeShot.isEmpty()) {
                const QRect area = window->geometry();
                taken = SaveShot(QGuiApplication::primaryScreen()->grabWindow(
                                     0, area.x(), area.y(), area.width(), area.height()),
                                 completeShot);
                completeShot.clear();
            }
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->accept();
            }
        });
        CQtWindowServices::ShowMessage(owner, caption, text, icon);
    }
};

EditorEntry Weekdays(int hour, int minute, int track) {
    EditorEntry e{};
    e.inUse = 1;
    e.hour = static_cast<std::uint8_t>(hour);
    e.minute = static_cast<std::uint8_t>(minute);
    for (int d = 1; d <= 5; ++d) {
        e.weekdays[d] = 1;
    }
    e.type = TYPE_MP3;
    e.tracks[0] = static_cast<std::uint16_t>(track);
    e.zones[0] = 1;
    e.zones[15] = 1;
    e.power[0] = 1;
    e.power[1] = 1;
    return e;
}

// A short day in the first program: the morning, noon and afternoon announcements.
ProgramTable ShortDay() {
    ProgramTable table;
    InitProgramTable(table);
    const EditorEntry entries[] = {Weekdays(8, 0, 1), Weekdays(12, 0, 2), Weekdays(16, 30, 3)};
    for (unsigned i = 0; i < std::size(entries); ++i) {
        DeviceEntry record{};
        PackEntry(entries[i], record);
        StoreEntry(table, 0, i, record);
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvex-download-shots OUTPUT_FOLDER TARVEX_UNIT\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir runtime(QStringLiteral("/tmp/tvx-XXXXXX"));
    if (!runtime.isValid()) {
        return 1;
    }
    // The unit publishes its COM link in the tool's own runtime directory, where the window
    // looks for it.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    mkdir((runtime.path() + QStringLiteral("/tarvex")).toUtf8().constData(), 0700);
    QProcess unit;
    unit.start(QString::fromLocal8Bit(argv[2]),
               {QStringLiteral("--com"), QString::number(COM), QStringLiteral("--line-pace"),
                QStringLiteral("--exit-after"), QStringLiteral("download"),
                QStringLiteral("--timeout"), QStringLiteral("120"), QStringLiteral("--quiet")});
    if (!unit.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the unit did not start\n");
        return 1;
    }

    ShotServices services;
    services.open = runtime.filePath(QStringLiteral("day.tvx"));
    services.completeShot = out.filePath(QStringLiteral("download-complete.png"));
    if (WriteScheduleFile(services.open.toStdString(), ShortDay()) != FileStatus::Ok) {
        return 1;
    }
    CTarvexDlg dlg(services);
    services.window = &dlg;
    dlg.m_portNumber = COM;
    dlg.m_baudRate = BAUD;
    dlg.show();
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1101"))->click();  // 打开

    // Half-way: the fifth block of the third program has gone out (block 25 of 40).
    bool progressTaken = false;
    QObject::connect(&dlg, &CTarvexDlg::TransferProgressed, [&](const TransferProgress& p) {
        if (progressTaken || p.event != TransferEvent::BlockSent || p.program != 3 ||
            p.block != 5) {
            return;
        }
        progressTaken = true;
        QTimer::singleShot(0, [&] {
            progressTaken =
                SaveShot(dlg.grab(), out.filePath(QStringLiteral("download-progress.png")));
        });
    });
    QTimer::singleShot(800, [&] {
        dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1104"))->click();  // 下载
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (dlg.IsBusy() || !services.completeShot.isEmpty()) {
                return;
            }
            poll->stop();
            app.quit();
        });
        poll->start(100);
    });
    QTimer::singleShot(90000, &app, &QApplication::quit);
    app.exec();
    // The unit leaves once it has saved the download; it may have gone already.
    if (unit.state() != QProcess::NotRunning) {
        unit.waitForFinished(10000);
    }
    const bool unitDone = unit.state() == QProcess::NotRunning &&
                          unit.exitStatus() == QProcess::NormalExit && unit.exitCode() == 0;
    if (!unitDone) {
        std::fprintf(stderr, "the unit did not finish the download\n");
        unit.kill();
        unit.waitForFinished(2000);
    }
    return progressTaken && services.taken && unitDone ? 0 : 1;
}
