// The week view and its printed sheets on the real window (offscreen), with a full schedule
// opened through the page's own "打开": the view drawn anew for a full program (the checks, the
// scene rebuilt) and repainted, as every edit does while the view is open; the repaint alone; and
// the PDF of all four full programs, as "导出PDF…" writes it.
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDate>
#include <QGraphicsView>
#include <QPrinter>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include "app/tarvex_dlg.h"
#include "bench_support.h"
#include "schedule/schedule_file.h"
#include "ui/week/week_sheet.h"
#include "ui/week/week_view.h"
#include "window_benchmark.h"

namespace {

std::string TempName(const char* suffix) {
    std::string pattern = std::string("/tmp/tarvex-bench-XXXXXX") + suffix;
    const int fd =
        mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(suffix)));
    if (fd < 0) {
        throw std::runtime_error("mkstemps failed");
    }
    close(fd);
    return pattern;
}

// The window with a full schedule opened and the week view open on its first program, at the
// size of the README's screenshot.
struct FullWeek {
    bench::FullWindow window;
    CWeekView* view = nullptr;
    QGraphicsView* graphics = nullptr;

    FullWeek() {
        window.dlg.findChild<QPushButton*>(QStringLiteral("weekButton"))->click();
        view = window.dlg.findChild<CWeekView*>();
        graphics = view != nullptr ? view->findChild<QGraphicsView*>(QStringLiteral("weekGraphics"))
                                   : nullptr;
        if (graphics == nullptr) {
            throw std::runtime_error("no week view");
        }
        view->resize(1180, 820);
        QCoreApplication::processEvents();
        view->ScheduleChanged(0);
        QCoreApplication::processEvents();
    }
};

void BM_WeekViewRedraw(benchmark::State& state) {
    FullWeek week;
    for (auto _ : state) {
        week.view->ScheduleChanged(0);
        week.graphics->viewport()->repaint();
    }
    state.counters["items"] = static_cast<double>(week.view->Scene().items().size());
}

void BM_WeekViewRepaint(benchmark::State& state) {
    FullWeek week;
    for (auto _ : state) {
        week.graphics->viewport()->repaint();
    }
}

void BM_WeekSheetsPdf(benchmark::State& state) {
    tarvex::ProgramTable table;
    tarvex::InitProgramTable(table);
    bench::FillFullTable(table);
    const std::string pdf = TempName(".pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        PrepareSheetPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        if (!PrintWeekSheets(printer, table, QStringLiteral("full.tvx"), QDate(2026, 12, 31))) {
            state.SkipWithError("the printer did not start");
            break;
        }
    }
    unlink(pdf.c_str());
}

}  // namespace

BENCHMARK(BM_WeekViewRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekViewRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekSheetsPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::WindowBenchmarkMain(argc, argv);
}
