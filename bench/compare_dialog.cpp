// "比较…" on the real window (offscreen) with a full schedule, against a file in which every entry
// differs in every column: from the click, through reading the file and comparing the tables, to
// the first paint of the difference list, as the operator waits for it.
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "app/tarvex_dlg.h"
#include "bench_support.h"
#include "schedule/schedule_file.h"
#include "window_benchmark.h"

namespace {

// The full schedule with every column of every entry changed: another time, the other
// weekdays, the next type and command, other tracks, half the outputs and zones.
tarvex::ProgramTable EveryColumnChanged() {
    using namespace tarvex;
    ProgramTable table;
    InitProgramTable(table);
    for (unsigned p = 0; p < PROGRAM_COUNT; ++p) {
        EditorEntries entries = bench::FullProgram(p);
        for (unsigned i = 0; i < ENTRIES_PER_PROGRAM; ++i) {
            EditorEntry& e = entries[i];
            e.hour = static_cast<std::uint8_t>((e.hour + 1) % 24);
            for (auto& day : e.weekdays) {
                day = day != 0 ? 0 : 1;
            }
            e.type = static_cast<std::uint8_t>(e.type == TYPE_FM ? TYPE_MP3 : TYPE_FM);
            e.command = static_cast<std::uint8_t>((e.command + 1) % 5);
            for (auto& track : e.tracks) {
                track = static_cast<std::uint16_t>(track + 100);
            }
            for (unsigned k = 0; k < 2; ++k) {
                e.power[k] = 0;
            }
            for (unsigned k = 0; k < 8; ++k) {
                e.zones[k] = 0;
            }
            DeviceEntry record{};
            PackEntry(e, record);
            StoreEntry(table, p, i, record);
        }
    }
    return table;
}

// Sets `painted` when the watched widget has been painted.
class PaintWatch : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

void BM_CompareDialogShown(benchmark::State& state) {
    bench::BenchServices services;
    CTarvexDlg dlg(services);
    bench::FillFullTable(dlg.m_table);
    char pattern[] = "/tmp/tarvex-bench-XXXXXX.tvx";
    const int fd = mkstemps(pattern, 4);
    if (fd < 0) {
        throw std::runtime_error("mkstemps failed");
    }
    close(fd);
    const std::string file = pattern;
    if (tarvex::WriteScheduleFile(file, EveryColumnChanged()) != tarvex::FileStatus::Ok) {
        throw std::runtime_error("cannot write " + file);
    }
    services.openPath = QString::fromStdString(file);
    dlg.show();
    QCoreApplication::processEvents();
    auto* compare = dlg.findChild<QPushButton*>(QStringLiteral("compareFile"));
    std::size_t rows = 0;
    for (auto _ : state) {
        compare->click();
        auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("compareList"));
        if (list == nullptr) {
            state.SkipWithError("no difference list");
            break;
        }
        PaintWatch watch;
        list->viewport()->installEventFilter(&watch);
        while (!watch.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        rows = static_cast<std::size_t>(list->topLevelItemCount());
        state.PauseTiming();
        delete list->window();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    unlink(file.c_str());
}

}  // namespace

BENCHMARK(BM_CompareDialogShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::WindowBenchmarkMain(argc, argv);
}
