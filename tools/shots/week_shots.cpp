// Takes the README's screenshots of the program page with a school week and of the week view:
// the week, its zone lanes, and a printed sheet of the school day's hours as a PDF (which
// scripts/screenshots turns into a picture with pdftoppm), then the dated week of a school
// calendar (a holiday and a make-up Saturday) and its printed sheet; with --beside, instead the
// whole screen with the week view where it opens beside the window (scripts/screenshots runs that
// on a 1366 x 768 screen). Run on a real X server (Xvfb) so that the fonts are the desktop's own:
//   tarvex-week-shots OUTPUT_FOLDER [--beside]
#include <cstdio>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "save_shot.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "ui/program/page1.h"
#include "ui/week/week_view.h"

using namespace tarvex;

namespace {

// Boxes and choosers answer by themselves, the PDF chooser with the path the run asked for.
class ShotServices : public CQtWindowServices {
  public:
    QString pdf;
    QString open;
    QString calendar;
    std::optional<QString> ChooseOpenFile(QWidget*) override { return open; }
    std::optional<QString> ChooseFile(QWidget*, const FileChoice& choice) override {
        return choice.save ? pdf : calendar;
    }
    void ShowMessage(QWidget*, const QString&, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

EditorEntry Entry(int hour, int minute, std::initializer_list<int> days, int type, int track,
                  unsigned zones, unsigned power) {
    EditorEntry e{};
    e.inUse = 1;
    e.hour = static_cast<std::uint8_t>(hour);
    e.minute = static_cast<std::uint8_t>(minute);
    for (int d : days) {
        e.weekdays[d] = 1;
    }
    e.type = static_cast<std::uint8_t>(type);
    e.tracks[0] = static_cast<std::uint16_t>(type == TYPE_OFF ? 0 : track);
    for (unsigned k = 0; k < 16; ++k) {
        e.zones[k] = (zones >> k & 1u) != 0 ? 1 : 0;
    }
    for (unsigned k = 0; k < 4; ++k) {
        e.power[k] = (power >> k & 1u) != 0 ? 1 : 0;
    }
    return e;
}

// A school's week: a bell every 45 minutes from 08:00 to 16:15 on school days in every
// classroom zone, the morning assembly, the lunch-time radio at the weekend, the amplifiers off
// in the evening, and one mistake: the Wednesday announcement set to a bell's time.
ProgramTable SchoolWeek() {
    ProgramTable table;
    InitProgramTable(table);
    std::vector<EditorEntry> entries;
    const auto school = {1, 2, 3, 4, 5};
    entries.push_back(Entry(7, 40, school, TYPE_MP3, 20, 0xFFFF, 0x3));  // assembly music
    for (int minute = 8 * 60; minute <= 16 * 60 + 15; minute += 45) {
        entries.push_back(Entry(minute / 60, minute % 60, school, TYPE_MP3, 1, 0x0FFF, 0x1));
    }
    entries.push_back(Entry(10, 15, {3}, TYPE_MP3, 31, 0xF000, 0x2));  // the same time as a bell
    entries.push_back(Entry(12, 0, {0, 6}, TYPE_FM, 7, 0x3000, 0x4));
    entries.push_back(Entry(17, 30, {1, 2, 3, 4, 5, 6, 0}, TYPE_OFF, 0, 0, 0));
    entries.push_back(Entry(18, 0, {}, TYPE_MP3, 44, 0x0001, 0x1));  // no day ticked
    for (unsigned i = 0; i < entries.size(); ++i) {
        DeviceEntry record{};
        PackEntry(entries[i], record);
        StoreEntry(table, 0, i, record);
    }
    // The second program: the holiday week, copied and thinned.
    DeviceEntry record{};
    PackEntry(Entry(9, 0, {1, 2, 3, 4, 5}, TYPE_MP3, 2, 0x00FF, 0x1), record);
    StoreEntry(table, 1, 0, record);
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool beside = argc == 3 && std::strcmp(argv[2], "--beside") == 0;
    if (argc != 2 && !beside) {
        std::fprintf(stderr, "usage: tarvex-week-shots OUTPUT_FOLDER [--beside]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ShotServices services;
    services.open = out.filePath(QStringLiteral("school.tvx"));
    services.pdf = out.filePath(QStringLiteral("week-sheet.pdf"));
    if (WriteScheduleFile(services.open.toStdString(), SchoolWeek()) != FileStatus::Ok) {
        return 1;
    }
    services.calendar = out.filePath(QStringLiteral("school.toml"));
    {
        QFile calendar(services.calendar);
        if (!calendar.open(QIODevice::WriteOnly)) {
            return 1;
        }
        calendar.write(
            "[[day]]\nname = \"劳动节\"\ndate = 2027-05-05\nwhat = \"silent\"\n\n"
            "[[day]]\nname = \"补课日\"\ndate = 2027-05-08\nwhat = \"play-as monday\"\n");
    }
    CTarvexDlg dlg(services);
    dlg.show();
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("1101"))->click();  // 打开
    // The program page with the school week in its list, as the window stands at its fixed size.
    int status = SaveShot(dlg.grab(), out.filePath(QStringLiteral("program-page.png"))) ? 0 : 1;
    dlg.m_page1->findChild<QPushButton*>(QStringLiteral("weekButton"))->click();
    auto* view = dlg.findChild<CWeekView*>();
    if (view == nullptr) {
        return 1;
    }
    if (beside) {
        // The screen as the operator sees it once "周视图" is pressed.
        QTimer::singleShot(800, [&] {
            status |= SaveShot(QGuiApplication::primaryScreen()->grabWindow(0),
                               out.filePath(QStringLiteral("week-beside.png")))
                          ? 0
                          : 1;
            app.quit();
        });
        app.exec();
        return status;
    }
    view->resize(1180, 820);
    QTimer::singleShot(800, [&] {
        status |= SaveShot(view->grab(), out.filePath(QStringLiteral("week-view.png"))) ? 0 : 1;
        view->SetLayout(WeekLayout::Zones);
        view->SetHours(7, 18);
        QTimer::singleShot(400, [&] {
            status |=
                SaveShot(view->grab(), out.filePath(QStringLiteral("week-zones.png"))) ? 0 : 1;
            view->findChild<QPushButton*>(QStringLiteral("weekPdf"))->click();
            status |= QFile::exists(services.pdf) ? 0 : 1;
            // The dated week of 2027-05-03: Labour Day silent, the Saturday a make-up day.
            view->SetLayout(WeekLayout::Times);
            view->findChild<QPushButton*>(QStringLiteral("weekCalendar"))->click();
            view->SetWeek(QDate(2027, 5, 3));
            QTimer::singleShot(400, [&] {
                status |=
                    SaveShot(view->grab(), out.filePath(QStringLiteral("week-dated.png"))) ? 0 : 1;
                services.pdf = out.filePath(QStringLiteral("week-dated-sheet.pdf"));
                view->findChild<QPushButton*>(QStringLiteral("weekPdf"))->click();
                status |= QFile::exists(services.pdf) ? 0 : 1;
                app.quit();
            });
        });
    });
    app.exec();
    return status;
}
