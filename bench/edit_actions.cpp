// What editing many entries at once costs the operator in the real window (offscreen), over a full
// program (99 entries in use): selecting all rows and loading one, a change of every entry through
// the list's actions, and its undo; and the undo history's memory after 100 such steps.
#include <cstdio>
#include <vector>

#include "schedule/bulk_edit.h"
#include "ui/program/edit_actions.h"
#include "ui/program/page1.h"
#include "ui/program/schedule_list.h"
#include "window_benchmark.h"

namespace {

CEditActions& Actions(bench::FullWindow& window) {
    return *window.dlg.m_page1->EditActions();
}

std::vector<unsigned> AllEntries() {
    std::vector<unsigned> all;
    for (unsigned i = 0; i < tarvex::ENTRIES_PER_PROGRAM; ++i) {
        all.push_back(i);
    }
    return all;
}

// Every entry's zone 16 set, then cleared: each is a change of all 99 entries.
tarvex::EntryChange Zone16(bool on) {
    tarvex::EntryChange change;
    change.zones[15] = on ? tarvex::FlagChange::Set : tarvex::FlagChange::Clear;
    return change;
}

void BM_SelectFullProgram(benchmark::State& state) {
    bench::FullWindow window;
    CPage1& page = *window.dlg.m_page1;
    for (auto _ : state) {
        // As Ctrl+A and a click: all rows selected, the highest loaded into the controls.
        page.ShowTableEntries(page.ShownProgramPosition(), AllEntries(), true);
        page.repaint();
    }
}

void BM_BulkChangeFullProgram(benchmark::State& state) {
    bench::FullWindow window;
    CPage1& page = *window.dlg.m_page1;
    bool on = true;
    const std::vector<unsigned> all = AllEntries();
    for (auto _ : state) {
        const tarvex::EntryChange change = Zone16(on);
        Actions(window).Apply([&page, &all, &change](tarvex::ProgramTable& t) {
            return tarvex::ChangeEntries(t, page.ShownProgramPosition(), all, change);
        });
        page.repaint();
        on = !on;
    }
}

void BM_UndoFullProgram(benchmark::State& state) {
    bench::FullWindow window;
    CPage1& page = *window.dlg.m_page1;
    const std::vector<unsigned> all = AllEntries();
    Actions(window).Apply([&page, &all](tarvex::ProgramTable& t) {
        return tarvex::ChangeEntries(t, page.ShownProgramPosition(), all, Zone16(true));
    });
    bool undo = true;
    for (auto _ : state) {
        if (undo) {
            Actions(window).Undo();
        } else {
            Actions(window).Redo();
        }
        page.repaint();
        undo = !undo;
    }
}

// The history after 100 steps that each changed a full program, as a row of scripts/bench.
int MemoryRow() {
    bench::FullWindow window;
    CPage1& page = *window.dlg.m_page1;
    const std::vector<unsigned> all = AllEntries();
    for (int step = 0; step < 100; ++step) {
        Actions(window).Apply([&page, &all, step](tarvex::ProgramTable& t) {
            return tarvex::ChangeEntries(t, page.ShownProgramPosition(), all,
                                         Zone16(step % 2 == 0));
        });
    }
    const tarvex::EditHistory& history = Actions(window).History();
    const double mib = static_cast<double>(history.MemoryBytes()) / (1024.0 * 1024.0);
    std::printf(
        "ROW\tUndo history after %zu steps of full-program changes\t%.2f MiB\t< 2 MiB\t%s\n",
        history.UndoSteps(), mib, mib < 2.0 && history.UndoSteps() == 100 ? "yes" : "no");
    return 0;
}

}  // namespace

BENCHMARK(BM_SelectFullProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulkChangeFullProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoFullProgram)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::WindowBenchmarkMain(argc, argv, {{"--memory", MemoryRow}});
}
