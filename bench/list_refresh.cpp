// What every edit on the program page costs the operator: CPage1::RefreshList on the real window
// (offscreen) with a full program shown, alone and with the repaint that follows it.
#include "ui/program/page1.h"
#include "window_benchmark.h"

namespace {

void BM_RefreshList(benchmark::State& state) {
    bench::FullWindow window;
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
    bench::FullWindow window;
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
    return bench::WindowBenchmarkMain(argc, argv);
}
