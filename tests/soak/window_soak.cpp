// The soak of the window: one CTarvexDlg, shown on the offscreen platform, downloads through its
// "下载" button and sets the clock through the clock page's "保存", over and over, against
// tarvex-unit on virtual COM 7, with its own serial port, transfer rules, timer and pauses.
// Boxes are recorded instead of shown. See soak_support.h for the runs, the faults and the figures.
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimeEdit>

#include <chrono>
#include <memory>
#include <thread>

#include "app/tarvex_dlg.h"
#include "link/clock.h"
#include "link/messages.h"
#include "soak_support.h"
#include "support/event_loop_wait.h"
#include "support/random_table.h"
#include "support/recording_services.h"
#include "support/unit_process.h"
#include "ui/clock/page2.h"

namespace {

// Far beyond a run's real time (a lost reply costs one retry period); a hang fails the soak.
constexpr int OUTCOME_BOUND_MS = 30000;

class CWindowSoak {
  public:
    CWindowSoak() {
        m_services.realPauses = true;
        m_dlg = std::make_unique<CTarvexDlg>(m_services);
        m_dlg->m_portNumber = static_cast<std::int32_t>(soak::COM);
        m_dlg->m_baudRate = soak::BAUD;
        QObject::connect(m_dlg.get(), &CTarvexDlg::TransferProgressed, m_dlg.get(),
                         [this](const tarvex::TransferProgress& progress) { Count(progress); });
        m_dlg->show();
    }

    soak::RunReport Download(const soak::RunOrder& order) {
        m_dlg->Tabs()->setCurrentIndex(0);
        // A table of its own for every run, so that a table left from an earlier run cannot pass.
        unittest::FillRandom(m_dlg->m_table, order.run + 1);
        QPushButton* download = m_dlg->findChild<QPushButton*>(QStringLiteral("1104"));
        if (download == nullptr) {
            return Failed("the program page has no download button");
        }
        Begin();
        download->click();
        const QString complete = QString::fromUtf8(tarvex::TEXT_DOWNLOAD_COMPLETE);
        const bool ended = RunEventLoopUntil(
            [&] { return !m_services.messages.empty() && !m_dlg->IsBusy(); }, OUTCOME_BOUND_MS);
        if (!ended || m_services.Texts() != QStringList{complete}) {
            return Failed("the window said: " + m_services.Texts().join(" | ").toStdString());
        }
        const std::vector<std::uint8_t> sent(m_dlg->m_table.bytes,
                                             m_dlg->m_table.bytes + tarvex::TABLE_SIZE);
        m_report.error = soak::CheckUnitFile(order.tablePath, sent, Waiter(), "table");
        return m_report;
    }

    soak::RunReport ClockSet(const soak::RunOrder& order) {
        m_dlg->Tabs()->setCurrentIndex(1);
        CPage2& page = *m_dlg->m_page2;
        const soak::Moment m = soak::MomentFor(order.run);
        page.DatePicker()->setDate(QDate(m.year, m.month, m.day));
        page.TimePicker()->setTime(QTime(m.hour, m.minute, m.second));
        Begin();
        page.SaveButton()->click();
        const bool ended =
            RunEventLoopUntil([&] { return m_completed && !m_dlg->IsBusy(); }, OUTCOME_BOUND_MS);
        if (!ended || !m_services.messages.empty()) {
            return Failed("the clock set did not complete; the window said: " +
                          m_services.Texts().join(" | ").toStdString());
        }
        const std::vector<std::uint8_t> expected = soak::ClockBytesOf(m);
        if (std::vector<std::uint8_t>(m_dlg->m_clock.begin(), m_dlg->m_clock.end()) != expected) {
            return Failed("the page composed other clock bytes than its pickers show");
        }
        m_report.error = soak::CheckUnitFile(order.clockPath, expected, Waiter(), "clock");
        return m_report;
    }

    static std::function<void(int)> Waiter() {
        return [](int ms) { RunEventLoopFor(ms); };
    }

  private:
    void Begin() {
        m_services.messages.clear();
        m_services.pauses.clear();
        m_report = {};
        m_completed = false;
    }

    soak::RunReport Failed(std::string error) {
        m_report.error = std::move(error);
        return m_report;
    }

    void Count(const tarvex::TransferProgress& progress) {
        switch (progress.event) {
            case tarvex::TransferEvent::ControlResent:
                ++m_report.controlResends;
                break;
            case tarvex::TransferEvent::BlockResent:
                ++m_report.blockResends;
                break;
            case tarvex::TransferEvent::Completed:
                m_completed = true;
                break;
            default:
                break;
        }
    }

    RecordingServices m_services;
    std::unique_ptr<CTarvexDlg> m_dlg;
    soak::RunReport m_report;
    bool m_completed = false;
};

}  // namespace

int main(int argc, char** argv) {
    soak::Options options;
    int exit = 0;
    if (!soak::ParseOptions("the window", argc, argv, options, exit)) {
        return exit;
    }
    // The virtual-port directory is the soak's own, before the window lists the ports.
    unittest::ScopedRuntimeDir runtime;
    if (!runtime.Ok()) {
        std::fprintf(stderr, "soak: no private runtime directory\n");
        return 1;
    }
    QApplication app(argc, argv);
    CWindowSoak window;
    soak::Hooks hooks;
    hooks.download = [&](const soak::RunOrder& order) { return window.Download(order); };
    hooks.clockSet = [&](const soak::RunOrder& order) { return window.ClockSet(order); };
    hooks.wait = CWindowSoak::Waiter();
    // Qt's global thread pool, which its image scaling uses while the window paints, keeps up to
    // one idle thread per core (each with an eventfd) for 30 s after its last job. Those come and
    // go with the painting, not with the transfers; emptying the pool before each reading leaves
    // the threads and descriptors the window itself keeps.
    // A pool thread is done for the pool a moment before its task has left the kernel's count.
    hooks.beforeFigures = [] {
        QThreadPool::globalInstance()->waitForDone();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    return soak::Run("window", options, hooks);
}
