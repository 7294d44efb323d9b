// Takes the serial page's screenshots for the README: three virtual ports, one of them a
// tarvex-unit, with recorded udev descriptions standing in for the USB adapters, the page as it
// opens and after "查找设备" has found the unit. Run on a real X server (Xvfb) so that the fonts
// are the desktop's own:
//   tarvex-serial-shots OUTPUT_FOLDER TARVEX_UNIT
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "save_shot.h"
#include "serial/adapter_description.h"
#include "serial/com_ports.h"
#include "ui/serial/page3.h"
#include "ui/serial/unit_finder.h"

using namespace tarvex;

namespace {

class ShotServices : public CQtWindowServices {
  public:
    // Printed instead of shown in a box, so the run does not need anyone to close it.
    void ShowMessage(QWidget*, const QString&, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

// What udev gave for three common adapters, handed out for the virtual ports' links.
class RecordedAdapters : public IUdevSource {
  public:
    // Keyed by the full path of the COM link, so a key must match the path passed to Read()
    // character for character.
    std::map<std::string, UdevRecord> records;
    // A path without a record gets a default-constructed UdevRecord rather than an error.
    UdevRecord Read(const std::string& devicePath) override {
        const auto it = records.find(devicePath);
        return it == records.end() ? UdevRecord{} : it->second;
    }
};

UdevRecord Adapter(const char* maker, const char* product, const char* serial, const char* byId) {
    UdevRecord r;
    r.found = true;
    r.usbParent = true;
    r.usbAttributes = {{"manufacturer", maker}, {"product", product}, {"serial", serial}};
    r.links = {byId};
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after QApplication is built, since that takes the Qt options it knows out of argc
    // and argv.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvex-serial-shots OUTPUT_FOLDER TARVEX_UNIT\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir runtime(QStringLiteral("/tmp/tvx-XXXXXX"));
    if (!runtime.isValid()) {
        return 1;
    }
    // The tool's own virtual ports: a private runtime directory, as the unit and the window find
    // it through the environment.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString ports = runtime.path() + QStringLiteral("/tarvex");
    mkdir(ports.toUtf8().constData(), 0700);
    // Both ends of each pair stay open until the window is done; with either one closed the port
    // would no longer behave as a connected line.
    std::vector<int> fds;
    for (const unsigned n : {0u, 1u}) {
        int master = -1;
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
            !QFile::link(QString::fromLocal8Bit(ttyname(slave)),
                         ports + QStringLiteral("/COM%1").arg(n))) {
            return 1;
        }
        fds.insert(fds.end(), {master, slave});
    }
    // Started only after XDG_RUNTIME_DIR is set, because the child inherits the environment as it
    // stands at its start.
    QProcess unit;
    unit.start(QString::fromLocal8Bit(argv[2]),
               {QStringLiteral("--com"), QStringLiteral("3"), QStringLiteral("--timeout"),
                QStringLiteral("60"), QStringLiteral("--quiet")});
    // The unit prints its device path even with --quiet, and only once its link is published, so
    // the first output means that COM3 exists.
    if (!unit.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the unit did not start\n");
        return 1;
    }
    // Gives the remaining COM numbers links that lead nowhere. QFile::link does not replace an
    // existing name, so COM0, COM1 and COM3 keep their targets; run earlier, this would take those
    // names first.
    for (unsigned n = 0; n < COM_NUMBER_COUNT; ++n) {
        QFile::link(runtime.path() + QStringLiteral("/nowhere"),
                    ports + QStringLiteral("/COM%1").arg(n));
    }

    auto adapters = std::make_shared<RecordedAdapters>();
    const auto link = [&](unsigned n) {
        return (ports + QStringLiteral("/COM%1").arg(n)).toStdString();
    };
    adapters->records[link(0)] =
        Adapter("FTDI", "FT232R USB UART", "A10KZ3Q1",
                "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0");
    // This adapter has an empty serial number, and its by-id link carries none either.
    adapters->records[link(1)] = Adapter("QinHeng Electronics", "USB2.0-Serial", "",
                                         "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0");
    adapters->records[link(3)] =
        Adapter("Silicon Labs", "CP2102 USB to UART Bridge Controller", "0001",
                "/dev/serial/by-id/usb-Silicon_Labs_CP2102_0001-if00-port0");

    ShotServices services;
    CTarvexDlg dlg(services);
    dlg.show();
    dlg.Tabs()->setCurrentIndex(2);
    CPage3& page = *dlg.m_page3;
    page.SetAdapterSource(adapters);
    // Stays 1 until the second picture is written, so a failed first shot also ends the run with a
    // failure.
    int status = 1;
    // Runs inside app.exec() below, which gives the window half a second to paint and keeps the
    // captured locals alive.
    QTimer::singleShot(500, [&] {
        if (!SaveShot(dlg.grab(), out.filePath(QStringLiteral("serial-page.png")))) {
            app.quit();
            return;
        }
        page.FindButton()->click();
        auto* poll = new QTimer(&app);
        // The poll pointer is captured by value because the enclosing lambda has returned by the
        // time the timer fires.
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (page.Finder()->Running()) {
                return;
            }
            // Stopped before the 300 ms wait; otherwise the 50 ms ticks in that time would each
            // schedule another shot.
            poll->stop();
            QTimer::singleShot(300, [&] {
                status = SaveShot(dlg.grab(), out.filePath(QStringLiteral("serial-page-find.png")))
                             ? 0
                             : 1;
                app.quit();
            });
        });
        poll->start(50);
    });
    app.exec();
    // The unit leaves its loop on SIGTERM and removes its link, so it is given up to five seconds
    // before the temporary directory goes at return.
    unit.terminate();
    unit.waitForFinished(5000);
    for (const int fd : fds) {
        close(fd);
    }
    return status;
}
