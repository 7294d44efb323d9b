// One download from the real window, as an operator makes it: the window starts with a schedule
// file as `tarvex FILE` does, on the offscreen platform, with the application's own window
// services (real modal boxes, real pauses); "下载" is pressed on the program page, and every box
// that opens is read and closed with its OK button after a moment, as an operator would. The
// operator may also press "取消" and "下载" again, press "下载" again after "数据发送失败！", run
// "查找设备" first, or have the port list read again in the middle. scripts/soak-window runs this
// against tarvex-unit with random faults and judges each run by the unit's saved table.
//
// Prints one line at the end:
//   OUTCOME <completed|failed|ended-early|cancelled|open-failed|none> starts=N seconds=S
//           boxes=<text|text|...>
// and writes the table of the last download as it was sent to --sent. Exit status: 0 completed,
// 1 any other ending, 2 a bad command line, 3 the window did not end within --hard-bound.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "link/frame.h"
#include "link/messages.h"
#include "schedule/program_table.h"
#include "schedule/schedule_file.h"
#include "serial/com_ports.h"
#include "ui/program/page1.h"
#include "ui/serial/page3.h"

namespace {

struct Orders {
    std::string file;
    std::string sent;
    unsigned com = 1;
    double boundSeconds = 60;  // a download still running this long after its press is cancelled
    double hardBoundSeconds = 300;
    unsigned cancelAt = 0;  // 取消 and 下载 again just after this block (1..40) went out; 0 never
    bool againAfterFailure = false;
    bool findFirst = false;
    unsigned refreshAt = 0;  // a COM link appears and goes while this block is on its way
    unsigned boxMs = 300;    // how long each box stays open before OK is pressed
};

enum class Ending { None, Completed, Failed, EndedEarly, Cancelled, OpenFailed };

const char* EndingName(Ending e) {
    switch (e) {
        case Ending::None:
            return "none";
        case Ending::Completed:
            return "completed";
        case Ending::Failed:
            return "failed";
        case Ending::EndedEarly:
            return "ended-early";
        case Ending::Cancelled:
            return "cancelled";
        case Ending::OpenFailed:
            return "open-failed";
    }
    return "none";
}

// A schedule as the window makes it: entries in use with whatever the fields can hold, packed as
// the program page packs them, so that opening the file and showing it changes no byte.
bool MakeSchedule(unsigned seed, const std::string& path) {
    tarvex::ProgramTable table;
    tarvex::InitProgramTable(table);
    std::mt19937 random(seed);
    for (unsigned p = 0; p < tarvex::PROGRAM_COUNT; ++p) {
        const unsigned used = random() % (tarvex::ENTRIES_PER_PROGRAM + 1);
        for (unsigned i = 0; i < used; ++i) {
            tarvex::DeviceEntry raw{};
            for (std::uint8_t& b : raw.bytes) {
                b = static_cast<std::uint8_t>(random());
            }
            raw.bytes[tarvex::entry_byte::PRESENCE] = tarvex::PRESENCE_MARK;
            tarvex::EditorEntry entry{};
            tarvex::UnpackEntry(raw, entry);
            tarvex::DeviceEntry packed{};
            tarvex::PackEntry(entry, packed);
            tarvex::StoreEntry(table, p, i, packed);
        }
    }
    return tarvex::WriteScheduleFile(path, table) == tarvex::FileStatus::Ok;
}

class COperator : public QObject {
  public:
    COperator(CTarvexDlg& dlg, const Orders& orders) : m_dlg(dlg), m_orders(orders) {
        connect(&m_dlg, &CTarvexDlg::TransferProgressed, this,
                [this](const tarvex::TransferProgress& p) { OnProgress(p); });
        m_boxWatch.setInterval(20);
        connect(&m_boxWatch, &QTimer::timeout, this, [this] { WatchBoxes(); });
        m_boxWatch.start();
        m_tick.setInterval(100);
        connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
        m_clock.start();
    }

    void Begin() {
        // As `tarvex FILE`: once the window is up, the file is opened as "打开" opens it.
        m_dlg.OpenAtStart(QString::fromStdString(m_orders.file));
        QFile file(QString::fromStdString(m_orders.file));
        if (!file.open(QIODevice::ReadOnly) ||
            file.readAll() != QByteArray(reinterpret_cast<const char*>(m_dlg.m_table.bytes),
                                         tarvex::TABLE_SIZE)) {
            Finish("the window's table is not the file's after opening it");
            return;
        }
        if (!ChooseCom()) {
            Finish("the serial page does not list COM" + std::to_string(m_orders.com));
            return;
        }
        if (m_orders.findFirst) {
            m_dlg.Tabs()->setCurrentIndex(2);
            Button(m_dlg.m_page3, "findUnit")->click();
            m_finding = true;
        } else {
            Press();
        }
        m_tick.start();
    }

    int ExitCode() const { return m_exit; }

  private:
    static QPushButton* Button(QWidget* page, const char* name) {
        return page->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The port list's item for the unit's COM number, chosen as the operator would.
    bool ChooseCom() {
        auto* combo = m_dlg.m_page3->findChild<QComboBox*>(QStringLiteral("combo1001"));
        if (combo == nullptr) {
            return false;
        }
        const QString name = QStringLiteral("Com%1").arg(m_orders.com);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i) == name || combo->itemText(i).startsWith(name + " ")) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
                return m_dlg.m_portNumber == static_cast<std::int32_t>(m_orders.com);
            }
        }
        return false;
    }

    void Press() {
        m_dlg.Tabs()->setCurrentIndex(0);
        std::memcpy(m_sentTable.bytes, m_dlg.m_table.bytes, tarvex::TABLE_SIZE);
        m_pressedAt = m_clock.elapsed();
        m_ending = Ending::None;
        const unsigned startsBefore = m_starts;
        // A port that cannot be opened shows its warning within the click, and nothing starts.
        Button(m_dlg.m_page1, "1104")->click();
        if (m_starts == startsBefore && !m_dlg.IsBusy()) {
            m_ending = Ending::OpenFailed;
        }
    }

    void OnProgress(const tarvex::TransferProgress& p) {
        switch (p.event) {
            case tarvex::TransferEvent::Started:
                ++m_starts;
                break;
            case tarvex::TransferEvent::BlockSent: {
                const unsigned ordinal = (p.program - 1) * tarvex::BLOCKS_PER_PROGRAM + p.block;
                if (m_starts == 1 && !m_pressedAgain && ordinal == m_orders.cancelAt) {
                    m_pressedAgain = true;
                    // 取消 as an event of its own, then 下载 at once.
                    QTimer::singleShot(0, this, [this] {
                        Button(m_dlg.m_page1, "cancelTransfer")->click();
                        Press();
                    });
                }
                if (ordinal == m_orders.refreshAt && !m_refreshed) {
                    m_refreshed = true;
                    ShowPassingPort();
                }
                break;
            }
            case tarvex::TransferEvent::Completed:
                m_ending = Ending::Completed;
                break;
            case tarvex::TransferEvent::Failed:
                m_ending = Ending::Failed;
                break;
            case tarvex::TransferEvent::EndedEarly:
                m_ending = Ending::EndedEarly;
                break;
            case tarvex::TransferEvent::Cancelled:
                m_ending = Ending::Cancelled;
                break;
            default:
                break;
        }
    }

    // A COM link that appears and goes a second later: the serial page reads its list again
    // (and opens every port it finds free) each time.
    void ShowPassingPort() {
        const std::string link =
            tarvex::VirtualPortDir() + "/COM" + std::to_string(m_orders.com + 1);
        if (::symlink("/dev/null", link.c_str()) != 0) {
            return;
        }
        QTimer::singleShot(1000, this, [link] { ::unlink(link.c_str()); });
    }

    void WatchBoxes() {
        // The window itself runs modally; only a box over it counts.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == m_openBox) {
            return;
        }
        m_openBox = box;
        // On one line: a port's failure report runs over several.
        m_boxes << box->text().simplified();
        const QString text = box->text();
        QTimer::singleShot(static_cast<int>(m_orders.boxMs), this, [this, box, text] {
            if (QApplication::activeModalWidget() != box) {
                return;
            }
            box->button(QMessageBox::Ok)->click();
            m_openBox = nullptr;
            m_boxClosedAt = m_clock.elapsed();
            if (text == QString::fromUtf8(tarvex::TEXT_SEND_FAILED) && m_orders.againAfterFailure &&
                !m_pressedAgain && m_starts == 1) {
                m_pressedAgain = true;
                QTimer::singleShot(0, this, [this] { Press(); });
            }
        });
    }

    void Tick() {
        const qint64 now = m_clock.elapsed();
        if (now > static_cast<qint64>(m_orders.hardBoundSeconds * 1000)) {
            m_exit = 3;
            Finish("the window did not end in time");
            return;
        }
        if (m_finding) {
            if (Button(m_dlg.m_page3, "findUnit")->isVisible()) {
                m_finding = false;
                Press();
            }
            return;
        }
        if (m_dlg.IsBusy()) {
            m_quietSince = -1;
            if (now - m_pressedAt > static_cast<qint64>(m_orders.boundSeconds * 1000)) {
                Button(m_dlg.m_page1, "cancelTransfer")->click();
            }
            return;
        }
        if (QApplication::activeModalWidget() != &m_dlg) {
            m_quietSince = -1;
            return;
        }
        if (m_starts == 0 && m_boxes.isEmpty() && now - m_pressedAt < 5000) {
            return;  // the press has not come through yet
        }
        // Quiet for longer than a resend period: no late box, no second ending.
        if (m_quietSince < 0) {
            m_quietSince = now;
        }
        if (now - m_quietSince >= 2500) {
            m_exit = m_ending == Ending::Completed ? 0 : 1;
            Finish(std::string());
        }
    }

    void Finish(const std::string& error) {
        m_tick.stop();
        m_boxWatch.stop();
        if (!m_orders.sent.empty()) {
            QFile out(QString::fromStdString(m_orders.sent));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(reinterpret_cast<const char*>(m_sentTable.bytes), tarvex::TABLE_SIZE);
            }
        }
        if (!error.empty()) {
            std::fprintf(stderr, "window-download-run: %s\n", error.c_str());
            if (m_exit == 0) {
                m_exit = 1;
            }
        }
        std::printf("OUTCOME %s starts=%u seconds=%.1f boxes=%s\n", EndingName(m_ending), m_starts,
                    static_cast<double>(m_clock.elapsed()) / 1000.0,
                    m_boxes.join(QLatin1Char('|')).toUtf8().constData());
        std::fflush(stdout);
        QTimer::singleShot(0, &m_dlg, [this] { m_dlg.done(0); });
    }

    CTarvexDlg& m_dlg;
    const Orders& m_orders;
    QTimer m_boxWatch;
    QTimer m_tick;
    QElapsedTimer m_clock;
    tarvex::ProgramTable m_sentTable{};
    QStringList m_boxes;
    QMessageBox* m_openBox = nullptr;
    qint64 m_pressedAt = 0;
    qint64 m_boxClosedAt = 0;
    qint64 m_quietSince = -1;
    unsigned m_starts = 0;
    bool m_pressedAgain = false;
    bool m_refreshed = false;
    bool m_finding = false;
    Ending m_ending = Ending::None;
    int m_exit = 1;
};

}  // namespace

int main(int argc, char** argv) {
    Orders orders;
    CLI::App cli("One download from the real window, pressed and answered as an operator would.",
                 "window-download-run");
    cli.add_option("FILE", orders.file, "the schedule file the window starts with")->required();
    std::optional<unsigned> makeSeed;
    cli.add_option("--make-schedule", makeSeed,
                   "only write a window-made schedule of this seed to FILE, and end");
    cli.add_option("--com", orders.com, "the COM number the unit is published as (0..39)")
        ->check(CLI::Range(0u, 39u));
    cli.add_option("--sent", orders.sent, "where to write the table of the last download");
    cli.add_option("--bound", orders.boundSeconds,
                   "seconds after a press before a running download is cancelled (default 60)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--hard-bound", orders.hardBoundSeconds,
                   "seconds before the run counts as hung (default 300)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--cancel-at", orders.cancelAt,
                   "取消 and 下载 again just after block K (1..40) went out")
        ->check(CLI::Range(1u, 40u));
    cli.add_flag("--again-after-failure", orders.againAfterFailure,
                 "下载 again once after \"数据发送失败！\"");
    cli.add_flag("--find-first", orders.findFirst, "run 查找设备 on the serial page first");
    cli.add_option("--refresh-at", orders.refreshAt,
                   "have the port list read again while block K (1..40) is on its way")
        ->check(CLI::Range(1u, 40u));
    cli.add_option("--box-ms", orders.boxMs, "ms each box stays open before OK (default 300)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return cli.exit(error) == 0 ? 0 : 2;
    }

    if (makeSeed) {
        return MakeSchedule(*makeSeed, orders.file) ? 0 : 1;
    }
    QApplication app(argc, argv);
    CQtWindowServices services;
    CTarvexDlg dlg(services);
    COperator op(dlg, orders);
    QTimer::singleShot(0, &dlg, [&op] { op.Begin(); });
    dlg.exec();
    return op.ExitCode();
}
