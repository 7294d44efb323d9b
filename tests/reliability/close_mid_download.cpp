// The application's main window, closed by its close box in the middle of a download, the way
// CTarvexApp runs it: the window runs modally, then goes. Prints "closing" when it closes the
// window, then the threads left over once the window is gone. Used by the fault matrix.
//   reliability_close_child COM
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/tarvex_dlg.h"
#include "support/recording_services.h"

namespace {

QStringList Threads() {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + "/comm"));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed()
                                                 : id);
    }
    names.sort();
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s COM\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QStringList before = Threads();
    {
        RecordingServices services;
        services.realPauses = true;
        CTarvexDlg dlg(services);
        dlg.m_portNumber = std::atoi(argv[1]);
        dlg.m_baudRate = 9600;
        auto* download = dlg.findChild<QPushButton*>(QStringLiteral("1104"));
        if (download == nullptr) {
            std::fprintf(stderr, "no download button\n");
            return 3;
        }
        bool closing = false;
        QObject::connect(&dlg, &CTarvexDlg::TransferProgressed, &dlg,
                         [&](const tarvex::TransferProgress& progress) {
                             if (!closing && progress.event == tarvex::TransferEvent::BlockSent &&
                                 progress.program == 2 && progress.block == 3) {
                                 closing = true;
                                 // The close box, as an event of its own while blocks flow.
                                 QTimer::singleShot(0, &dlg, [&] {
                                     std::printf("closing\n");
                                     std::fflush(stdout);
                                     dlg.close();
                                 });
                             }
                         });
        QTimer::singleShot(0, download, &QPushButton::click);
        dlg.exec();
        if (!closing) {
            std::fprintf(stderr, "the window closed before the download got going: %s\n",
                         qPrintable(services.Texts().join(" | ")));
            return 4;
        }
    }
    // Qt's own pool keeps idle workers for a while (its icon and font loading use it); ending
    // them leaves only threads that something else started.
    QThreadPool::globalInstance()->waitForDone(2000);
    QStringList after = Threads();
    for (const QString& name : before) {
        after.removeOne(name);
    }
    std::printf("threads left: %lld\n", static_cast<long long>(after.size()));
    for (const QString& name : after) {
        std::printf("  %s\n", qPrintable(name));
    }
    std::fflush(stdout);
    return after.isEmpty() ? 0 : 5;
}
