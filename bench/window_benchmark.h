// What the Google Benchmark programs on the real window share: the window with a full schedule
// opened as the operator opens one, and the application they all run in, on the offscreen
// platform.
#pragma once

#include <unistd.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "app/tarvex_dlg.h"
#include "bench_support.h"
#include "schedule/schedule_file.h"

namespace bench {

// The window with a full schedule opened through the page's own "打开", so the page's 99 entries
// are all in use.
struct FullWindow {
    BenchServices services;
    CTarvexDlg dlg{services};
    std::string file;

    FullWindow() {
        char pattern[] = "/tmp/tarvex-bench-XXXXXX.tvx";
        const int fd = mkstemps(pattern, 4);
        if (fd < 0) {
            throw std::runtime_error("mkstemps failed");
        }
        close(fd);
        file = pattern;
        tarvex::ProgramTable table;
        tarvex::InitProgramTable(table);
        FillFullTable(table);
        if (tarvex::WriteScheduleFile(file, table) != tarvex::FileStatus::Ok) {
            throw std::runtime_error("cannot write " + file);
        }
        services.openPath = QString::fromStdString(file);
        dlg.show();
        QCoreApplication::processEvents();
        dlg.findChild<QPushButton*>(QStringLiteral("1101"))->click();
        QCoreApplication::processEvents();
    }
    ~FullWindow() { unlink(file.c_str()); }
    FullWindow(const FullWindow&) = delete;
    FullWindow& operator=(const FullWindow&) = delete;
};

// Google Benchmark's main, in the application every window benchmark runs in (offscreen, whatever
// the command line asks of Google Benchmark). A first argument naming one of `modes` runs that
// instead of the benchmarks.
inline int WindowBenchmarkMain(int argc, char** argv,
                               const std::map<std::string, std::function<int()>>& modes = {}) {
    std::vector<char*> args = {argv[0], const_cast<char*>("-platform"),
                               const_cast<char*>("offscreen"), nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, args.data());
    if (argc > 1) {
        const auto mode = modes.find(argv[1]);
        if (mode != modes.end()) {
            return mode->second();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
