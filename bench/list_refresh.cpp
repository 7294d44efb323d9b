// What every edit on the program page costs the operator: CPage1::RefreshList on the real window
// (offscreen) with a full program shown, alone and with the repaint that follows it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "app/tarvex_dlg.h"
#include "bench_support.h"
#include "schedule/schedule_file.h"
#include "ui/program/page1.h"

namespace {

constexpr const char* OPEN_BUTTON = "1101";

// The window with a full schedule opened through the page's own "打开", so the page's 99 entries
// are all in use.
struct FullWindow {
    bench::BenchServices services;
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
        bench::FillFullTable(table);
        if (tarvex::WriteScheduleFile(file, table) != tarvex::FileStatus::Ok) {
            throw std::runtime_error("cannot write " + file);
        }
        services.openPath = QString::fromStdString(file);
        dlg.show();
        QCoreApplication::processEvents();
        dlg.findChild<QPushButton*>(QString::fromLatin1(OPEN_BUTTON))->click();
        QCoreApplication::processEvents();
    }
    ~FullWindow() { unlink(file.c_str()); }
};

void BM_RefreshList(benchmark::State& state) {
    FullWindow window;
    CPage1& page = *window.dlg.m_page1;
    unsigned inUse = 0;
    for (const tarvex::EditorEntry& e : page.Entries()) {
        inUse += e.inUse != 0 ? 1 : 0;
    }
    for (auto _ : state) {
        page.RefreshList();
    }
    state.counters["entries"] = inUse;
}

void BM_RefreshListAndRepaint(benchmark::State& state) {
    FullWindow window;
    CPage1& page = *window.dlg.m_page1;
    for (auto _ : state) {
        page.RefreshList();
        page.repaint();
    }
}

}  // namespace

BENCHMARK(BM_RefreshList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshListAndRepaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    std::vector<char*> args = {argv[0], const_cast<char*>("-platform"),
                               const_cast<char*>("offscreen"), nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, args.data());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
