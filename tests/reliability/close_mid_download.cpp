// The application's main window, closed by its close box in the middle of a download, the way
// CTarvexApp runs it: the window runs modally, then goes. Prints "closing" when it closes the
// window, then the threads left over once the window is gone. Used by the fault matrix.
//   reliability_close_child COM
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/tarvex_dlg.h"
#include "support/recording_services.h"

namespace {

QString Comm(const QString& path) {
    QFile comm(path);
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// The threads carrying the process's own name: Qt names its threads ("Thread (pooled)", ...). A
// thread that ends while the list is read is left out.
QStringList ThreadsOfOwnName() {
    const QString self = Comm(QStringLiteral("/proc/self/comm"));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    QStringList ids;
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (Comm(tasks.filePath(id + "/comm")) == self) {
            ids << id;
        }
    }
    return ids;
}

// Those there before the window: the main thread, and a sanitizer's own background thread. The
// thread sanitizer starts that one at the first thread start it sees, hence the one started
// and joined here first.
const QStringList& ThreadsBeforeTheWindow() {
    static const QStringList before = [] {
        std::thread([] {}).join();
        return ThreadsOfOwnName();
    }();
    return before;
}

// Threads this program started itself, the serial reader among them.
int OwnThreads() {
    int count = 0;
    for (const QString& id : ThreadsOfOwnName()) {
        count += ThreadsBeforeTheWindow().contains(id) ? 0 : 1;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s COM\n", argv[0]);
        return 2;
    }
    ThreadsBeforeTheWindow();
    QApplication app(argc, argv);
    QElapsedTimer sinceClose;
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
                                     std::printf("threads while downloading: %d\n", OwnThreads());
                                     std::printf("closing\n");
                                     std::fflush(stdout);
                                     sinceClose.start();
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
    const int left = OwnThreads();
    std::printf("window gone after %lld ms\n", static_cast<long long>(sinceClose.elapsed()));
    std::printf("threads left: %d\n", left);
    std::fflush(stdout);
    return left == 0 ? 0 : 5;
}
