// Start-up and idle. The parent starts this same program again for every measurement, so that the
// time runs from exec, the loading of Qt included, to the first paint of the main window; the
// child runs the application object exactly as main() does, under X (or offscreen), and an
// application-wide event filter notices the window being shown. The floor is the least any Qt
// Widgets program with such a window costs: a bare application whose dialog holds a tab control
// of three pages with the same kinds and numbers of controls as the window's (read off the window
// by a census child first), started and timed by the same harness, in turns with the real window.
//   bench_startup                 measure (parent)
//   bench_startup --shown T0      child: print the nanoseconds from T0 to the first paint
//   bench_startup --floor T0 F    child: the same for the bare dialog holding census F's controls
//   bench_startup --census        child: print the window's controls, page by page
//   bench_startup --idle          child: as above, then open a port and report 10 s of CPU use
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "app/tarvex_app.h"
#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "bench_support.h"
#include "serial/serial_port.h"
#include "ui/clock/page2.h"
#include "ui/program/page1.h"
#include "ui/serial/page3.h"

namespace {

constexpr int STARTUP_RUNS = 15;
constexpr int IDLE_SECONDS = 10;
constexpr int LIST_PORTS_RUNS = 21;
constexpr unsigned IDLE_COM = 7;
constexpr int SETTLE_MS = 1000;
constexpr double TARGET_START_RATIO = 1.3;
// The floor's dialog is as large as the main window on a Latin desktop, so both paint as much.
constexpr int FLOOR_WIDTH = 805;
constexpr int FLOOR_HEIGHT = 642;

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Calls `onShown` once, when a `Window` paints for the first time.
template <typename Window>
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(std::function<void(Window&)> onShown) : m_onShown(std::move(onShown)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Paint) {
            if (auto* dlg = qobject_cast<Window*>(watched)) {
                m_done = true;
                // Leave the paint alone; act once it is over.
                QTimer::singleShot(0, dlg, [this, dlg] { m_onShown(*dlg); });
            }
        }
        return false;
    }

  private:
    std::function<void(Window&)> m_onShown;
    bool m_done = false;
};

// The command line every child's application gets: the platform is chosen there, as any Qt
// program allows. Under an X server (scripts/bench runs this one under Xvfb) the window is shown
// and painted through X, as an operator's is; without one, offscreen.
struct ChildArguments {
    std::vector<char*> args = {const_cast<char*>("tarvex"), const_cast<char*>("-platform"),
                               const_cast<char*>(Platform()), nullptr};
    int argc = 3;

    static const char* Platform() {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && display[0] != '\0' ? "xcb" : "offscreen";
    }
};

void PrintShown(std::int64_t t0) {
    std::printf("SHOWN %lld\n", static_cast<long long>(MonotonicNs() - t0));
    std::fflush(stdout);
}

// The controls of the main window's pages as the floor rebuilds them: for each page, every
// control that an operator sees as one (a selector, a box, a list, not the parts Qt builds them
// from), by its Qt class, with the items of its selector or the rows and columns of its list.
struct Control {
    std::string kind;  // the Qt class it is, e.g. QComboBox
    int items = 0;     // a selector's items, a list's rows
    int columns = 0;   // a list's columns
    std::string text;  // a button's, box's or label's text
};
using PageControls = std::vector<Control>;

// Widgets that Qt assembles from parts of their own: counted once, their parts not at all.
bool IsCompound(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QTabWidget*>(w) != nullptr;
}

// The first class in `w`'s line of descent that is Qt's own.
std::string QtKind(const QWidget* w) {
    for (const QMetaObject* m = w->metaObject(); m != nullptr; m = m->superClass()) {
        if (m->className()[0] == 'Q') {
            return m->className();
        }
    }
    return "QWidget";
}

std::vector<PageControls> Census(const CTarvexDlg& dlg) {
    std::vector<PageControls> pages;
    for (const QWidget* page :
         {static_cast<const QWidget*>(dlg.m_page1), static_cast<const QWidget*>(dlg.m_page2),
          static_cast<const QWidget*>(dlg.m_page3)}) {
        PageControls controls;
        for (const QWidget* w : page->findChildren<QWidget*>()) {
            bool inside = false;
            for (const QWidget* p = w->parentWidget(); p != page && p != nullptr;
                 p = p->parentWidget()) {
                inside = inside || IsCompound(p);
            }
            if (inside) {
                continue;
            }
            Control c{QtKind(w), 0, 0, {}};
            if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
                c.items = combo->count();
            } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
                c.items = table->rowCount();
                c.columns = table->columnCount();
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
                c.text = button->text().toStdString();
            } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
                c.text = label->text().toStdString();
            } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
                c.text = group->title().toStdString();
            }
            controls.push_back(c);
        }
        pages.push_back(controls);
    }
    return pages;
}

// One control of the floor's, of the same class and size of content as the window's.
QWidget* MakeControl(const Control& c, QWidget* parent) {
    const QString text = QString::fromStdString(c.text);
    if (c.kind == "QComboBox") {
        auto* combo = new QComboBox(parent);
        for (int k = 0; k < c.items; ++k) {
            combo->addItem(QString::number(k));
        }
        return combo;
    }
    if (c.kind == "QTableWidget") {
        auto* table = new QTableWidget(c.items, c.columns, parent);
        for (int r = 0; r < c.items; ++r) {
            table->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        }
        return table;
    }
    if (c.kind == "QCheckBox") {
        return new QCheckBox(text, parent);
    }
    if (c.kind == "QPushButton") {
        return new QPushButton(text, parent);
    }
    if (c.kind == "QRadioButton") {
        return new QRadioButton(text, parent);
    }
    if (c.kind == "QLabel") {
        return new QLabel(text, parent);
    }
    if (c.kind == "QGroupBox") {
        return new QGroupBox(text, parent);
    }
    if (c.kind == "QLineEdit") {
        return new QLineEdit(parent);
    }
    if (c.kind == "QProgressBar") {
        return new QProgressBar(parent);
    }
    if (c.kind == "QDateTimeEdit") {
        return new QDateTimeEdit(parent);
    }
    if (c.kind == "QDateEdit") {
        return new QDateEdit(parent);
    }
    if (c.kind == "QTimeEdit") {
        return new QTimeEdit(parent);
    }
    if (c.kind == "QTreeWidget") {
        return new QTreeWidget(parent);
    }
    if (c.kind == "QListWidget") {
        return new QListWidget(parent);
    }
    return new QWidget(parent);
}

// The census as lines the parent hands to each floor child: "PAGE KIND ITEMS COLUMNS TEXT".
std::string CensusText(const std::vector<PageControls>& pages) {
    std::string text;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const Control& c : pages[p]) {
            text += std::to_string(p) + " " + c.kind + " " + std::to_string(c.items) + " " +
                    std::to_string(c.columns) + " " + c.text + "\n";
        }
    }
    return text;
}

std::vector<PageControls> ParseCensus(const std::string& text) {
    std::vector<PageControls> pages(3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        unsigned page = 0;
        char kind[64] = {};
        int items = 0;
        int columns = 0;
        int consumed = 0;
        if (std::sscanf(line.c_str(), "%u %63s %d %d %n", &page, kind, &items, &columns,
                        &consumed) >= 4 &&
            page < pages.size()) {
            pages[page].push_back({kind, items, columns,
                                   line.substr(static_cast<std::size_t>(
                                       std::min<int>(consumed, static_cast<int>(line.size()))))});
        }
    }
    return pages;
}

// Prints the census of the main window, made as start-up makes it, for the parent.
int RunCensusChild() {
    alarm(60);
    ChildArguments command;
    QApplication app(command.argc, command.args.data());
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    std::fputs(CensusText(Census(dlg)).c_str(), stdout);
    return 0;
}

// The floor: what a Qt Widgets program costs before its first paint when its dialog holds the
// same controls as the main window (three tabs with the same kinds and numbers of controls, the
// same selectors' items, a list of as many rows), laid out by plain grids, with none of our own
// work (no port list, no table, no rules, no dialog units).
int RunFloorChild(std::int64_t t0, const std::string& censusFile) {
    alarm(60);
    std::string census;
    if (FILE* in = std::fopen(censusFile.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            census.append(buffer, n);
        }
        std::fclose(in);
    }
    ChildArguments command;
    QApplication app(command.argc, command.args.data());
    QDialog dlg;
    auto* tabs = new QTabWidget(&dlg);
    const std::vector<PageControls> pages = ParseCensus(census);
    const QString captions[] = {QStringLiteral("程序编辑"), QStringLiteral("时间设置"),
                                QStringLiteral("串口设置")};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        auto* page = new QWidget(tabs);
        auto* grid = new QGridLayout(page);
        constexpr int GRID_COLUMNS = 12;
        int k = 0;
        for (const Control& c : pages[p]) {
            QWidget* control = MakeControl(c, page);
            if (c.kind == "QTableWidget") {
                grid->addWidget(control, GRID_COLUMNS, 0, 1, GRID_COLUMNS);
            } else {
                grid->addWidget(control, k / GRID_COLUMNS, k % GRID_COLUMNS);
                ++k;
            }
        }
        tabs->addTab(page, captions[p]);
    }
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    dlg.setWindowTitle(QStringLiteral("Tarvex"));
    dlg.resize(FLOOR_WIDTH, FLOOR_HEIGHT);
    FirstPaint<QDialog> filter([t0](QDialog& shown) {
        PrintShown(t0);
        shown.reject();
    });
    app.installEventFilter(&filter);
    dlg.exec();
    return 0;
}

int RunChild(bool idle, std::int64_t t0) {
    // A modal box nobody can close on the offscreen platform must not hang the whole run.
    alarm(60);
    ChildArguments command;

    // Made before the application so that the idle run's COM link is its own.
    std::unique_ptr<bench::PrivatePortDir> ports;
    std::unique_ptr<bench::Pty> pty;
    if (idle) {
        ports = std::make_unique<bench::PrivatePortDir>();
    }

    CTarvexApp app(command.argc, command.args.data());
    FirstPaint<CTarvexDlg> filter([&](CTarvexDlg& dlg) {
        if (!idle) {
            PrintShown(t0);
            dlg.reject();
            return;
        }
        pty = std::make_unique<bench::Pty>();
        ports->Publish(IDLE_COM, pty->device);
        dlg.m_portNumber = IDLE_COM;
        dlg.m_baudRate = 115200;
        if (dlg.OpenPort() != 1) {
            std::printf("IDLE failed-to-open\n");
            dlg.reject();
            return;
        }
        // The pause inside OpenPort held back a repaint or two; let them pass before counting.
        QTimer::singleShot(SETTLE_MS, &dlg, [&dlg] {
            auto before = std::make_shared<rusage>();
            getrusage(RUSAGE_SELF, before.get());
            const std::int64_t start = MonotonicNs();
            QTimer::singleShot(IDLE_SECONDS * 1000, &dlg, [&dlg, before, start] {
                rusage after{};
                getrusage(RUSAGE_SELF, &after);
                const double wall = static_cast<double>(MonotonicNs() - start) / 1e9;
                std::printf("IDLE %.6f %.6f %ld %ld %d\n", CpuSeconds(after) - CpuSeconds(*before),
                            wall, after.ru_nvcsw - before->ru_nvcsw,
                            after.ru_nivcsw - before->ru_nivcsw, dlg.m_port->IsOpen() ? 1 : 0);
                std::fflush(stdout);
                dlg.reject();
            });
        });
    });
    app.installEventFilter(&filter);
    return app.Run();
}

struct ChildResult {
    std::string output;
    long peakKiB = 0;
    int status = 0;
};

ChildResult Spawn(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    ChildResult result;
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    rusage usage{};
    wait4(pid, &result.status, 0, &usage);
    result.peakKiB = usage.ru_maxrss;
    return result;
}

// The start-ups of one kind of child.
struct StartupRuns {
    std::vector<double> shownMs;
    std::vector<double> peakMiB;

    bool Measure(const char* mode, int run, const std::string& census) {
        const std::int64_t t0 = MonotonicNs();
        const ChildResult child = Spawn({"bench_startup", mode, std::to_string(t0), census});
        long long ns = 0;
        if (std::sscanf(child.output.c_str(), "SHOWN %lld", &ns) != 1) {
            std::fprintf(stderr, "start-up run %d (%s) failed: %s\n", run, mode,
                         child.output.c_str());
            return false;
        }
        shownMs.push_back(static_cast<double>(ns) / 1e6);
        peakMiB.push_back(static_cast<double>(child.peakKiB) / 1024.0);
        return true;
    }
    std::string Summary() const {
        return bench::Format("%.0f ms (min %.0f, max %.0f)", bench::Percentile(shownMs, 0.5),
                             bench::Percentile(shownMs, 0.0), bench::Percentile(shownMs, 1.0));
    }
};

int RunParent() {
    // An empty port directory of our own, inherited by every child: ports that a test or a unit
    // elsewhere on the machine happens to publish must not change what ListPorts finds.
    bench::PrivatePortDir ports;
    // What the floor holds is read off the window itself, once, before any run is timed.
    const ChildResult census = Spawn({"bench_startup", "--census"});
    const std::string censusFile = ports.Dir() + "/census.txt";
    if (FILE* out = std::fopen(censusFile.c_str(), "w")) {
        std::fputs(census.output.c_str(), out);
        std::fclose(out);
    }
    const std::vector<PageControls> pages = ParseCensus(census.output);
    std::size_t controls = 0;
    for (const PageControls& page : pages) {
        controls += page.size();
    }
    if (controls == 0) {
        std::fprintf(stderr, "the window's census failed: %s\n", census.output.c_str());
        return 1;
    }
    StartupRuns windowRuns;
    StartupRuns floorRuns;
    for (int run = 0; run < STARTUP_RUNS; ++run) {
        // In turns, each first every other time, so that what else the machine does and what the
        // page cache holds weigh on both alike.
        const bool floorFirst = run % 2 == 1;
        for (int k = 0; k < 2; ++k) {
            const bool isFloor = (k == 0) == floorFirst;
            if (!(isFloor ? floorRuns : windowRuns)
                     .Measure(isFloor ? "--floor" : "--shown", run, censusFile)) {
                return 1;
            }
        }
    }
    const double windowMs = bench::Percentile(windowRuns.shownMs, 0.5);
    const double floorMs = bench::Percentile(floorRuns.shownMs, 0.5);
    const bool underX = std::strcmp(ChildArguments::Platform(), "xcb") == 0;
    bench::PrintRow(std::string("Start-up: exec to main window shown (median of 15, ") +
                        (underX ? "under X" : "offscreen") + ", ListPorts included)",
                    windowRuns.Summary(), "-", "-");
    bench::PrintRow(
        bench::Format("Start-up floor: exec to first paint of a bare QDialog whose three tabs hold "
                      "the window's %.0f controls of the same kinds (median of 15, same runs)",
                      static_cast<double>(controls)),
        floorRuns.Summary(), "-", "-");
    unlink(censusFile.c_str());
    const double startRatio = windowMs / floorMs;
    bench::PrintRow("Start-up against its floor: main window / floor (medians)",
                    bench::Format("%.2f x (%+.0f ms)", startRatio, windowMs - floorMs), "<= 1.3 x",
                    startRatio <= TARGET_START_RATIO ? "yes" : "no");
    bench::PrintRow(
        "Start-up: peak memory (resident)",
        bench::Format("%.1f MiB (floor %.1f MiB)", bench::Percentile(windowRuns.peakMiB, 0.5),
                      bench::Percentile(floorRuns.peakMiB, 0.5)),
        "-", "-");

    std::vector<double> listUs;
    std::uint8_t list[tarvex::PORT_LIST_SIZE];
    int found = 0;
    for (int run = 0; run < LIST_PORTS_RUNS; ++run) {
        const auto start = bench::Clock::now();
        found = tarvex::CSerialPort::ListPorts(list);
        listUs.push_back(bench::Micros(bench::Clock::now() - start));
    }
    bench::PrintRow(
        "ListPorts over COM 0..39 alone (median of 21)",
        bench::Format("%.0f us (%.0f ports found)", bench::Percentile(listUs, 0.5), found), "-",
        "-");

    const ChildResult idle = Spawn({"bench_startup", "--idle"});
    double cpu = 0;
    double wall = 0;
    long voluntary = 0;
    long involuntary = 0;
    int open = 0;
    if (std::sscanf(idle.output.c_str(), "IDLE %lf %lf %ld %ld %d", &cpu, &wall, &voluntary,
                    &involuntary, &open) != 5) {
        std::fprintf(stderr, "idle run failed: %s\n", idle.output.c_str());
        return 1;
    }
    // "About zero": under 0.1 % of one core, far below what any polling loop costs.
    const double share = cpu / wall * 100.0;
    bench::PrintRow(
        bench::Format("Idle: CPU over %.0f s, port open, no traffic", wall),
        bench::Format("%.1f ms (%.3f %% of a core), %.0f context switches", cpu * 1000.0, share,
                      static_cast<double>(voluntary + involuntary)),
        "about 0 (< 0.1 %)", share < 0.1 && open == 1 ? "yes" : "no");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--shown") == 0) {
        return RunChild(false, std::stoll(argv[2]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--floor") == 0) {
        return RunFloorChild(std::stoll(argv[2]), argc >= 4 ? argv[3] : "");
    }
    if (argc >= 2 && std::strcmp(argv[1], "--census") == 0) {
        return RunCensusChild();
    }
    if (argc >= 2 && std::strcmp(argv[1], "--idle") == 0) {
        return RunChild(true, 0);
    }
    return RunParent();
}
