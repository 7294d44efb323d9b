// The fault matrix: the real main window, serial port and link code against tarvex-unit over a
// pseudo-terminal, in real time, with one line fault per row. Every row must end in exactly one
// of "数据下载完成！" (with the unit holding exactly the configurator's table), "数据发送失败！" or
// the port-open warning, within a bound; and the next download must work.
//
// Each row is a ctest test of its own (the data tag on the command line), so that the rows, most
// of which wait out the 8 s failure path, run side by side.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <map>
#include <memory>
#include <random>

#include "app/tarvex_dlg.h"
#include "app/window_services.h"
#include "line_proxy.h"
#include "link/decoder.h"
#include "link/frame.h"
#include "link/messages.h"
#include "schedule/program_table.h"
#include "serial/com_ports.h"
#include "support/child_process.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/random_table.h"
#include "support/recording_services.h"
#include "support/unit_process.h"

namespace {

constexpr unsigned COM = 7;
// Far beyond any row's real time (the slowest waits out 8 s of resends); a hang fails the row.
constexpr int OUTCOME_BOUND_MS = 60000;
// After the outcome, longer than a retry period: no second outcome may follow.
constexpr int QUIET_AFTER_MS = 2500;

enum class Outcome { Completed, SendFailed, OpenFailed };
enum class Proxy { None, ResendStorm, HostileFlood };
enum class Action { None, HoldPort, PressDownloadAgain };

struct Row {
    const char* name;
    std::vector<std::string> unitArgs;
    Proxy proxy;
    Action action;
    Outcome expected;
};

constexpr unsigned STORM_RESENDS = 25;  // status 2 answers to block 2:5 before it is accepted

// One row per line; CMakeLists.txt reads the names from the ROW lines to make one test each.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // clang-format off
        {"silent-unit",          {"--silent"},                 Proxy::None,         Action::None,               Outcome::SendFailed}, // ROW
        {"first-2-replies-lost", {"--ignore-first", "2"},      Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        {"first-4-replies-lost", {"--ignore-first", "4"},      Proxy::None,         Action::None,               Outcome::SendFailed}, // ROW
        {"status-2-storm",       {},                           Proxy::ResendStorm,  Action::None,               Outcome::Completed},  // ROW
        {"status-7-restarts",    {"--reject-block", "3:4:7"},  Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        {"noise-between",        {"--noise", "40"},            Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        {"sync-0x55",            {"--alt-sync"},               Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        {"bytes-spread",         {"--spread", "15"},           Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        {"noise-flood-600",      {"--noise", "600"},           Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        {"hostile-flood-700",    {},                           Proxy::HostileFlood, Action::None,               Outcome::Completed},  // ROW
        {"hang-up-mid-download", {"--hang-up-after", "12"},    Proxy::None,         Action::None,               Outcome::SendFailed}, // ROW
        {"port-held",            {},                           Proxy::None,         Action::HoldPort,           Outcome::OpenFailed}, // ROW
        {"download-pressed-again", {},                         Proxy::None,         Action::PressDownloadAgain, Outcome::Completed},  // ROW
        // The unit reads nothing for a while after each frame: every block waits unread on the
        // line until it looks again.
        {"stalled-unit",         {"--stall", "200"},           Proxy::None,         Action::None,               Outcome::Completed},  // ROW
        // Stalled past the resends: four copies of block 1:1 wait unread when the window gives up.
        {"stalled-past-resends", {"--stall", "9000"},          Proxy::None,         Action::None,               Outcome::SendFailed}, // ROW
        // clang-format on
    };
    return rows;
}

QString OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Completed:
            return QString::fromUtf8(tarvex::TEXT_DOWNLOAD_COMPLETE);
        case Outcome::SendFailed:
            return QString::fromUtf8(tarvex::TEXT_SEND_FAILED);
        case Outcome::OpenFailed:
            break;
    }
    return QString::fromStdString(tarvex::OpenFailedText(static_cast<int>(COM)));
}

bool IsOutcome(const RecordedMessage& m) {
    for (Outcome o : {Outcome::Completed, Outcome::SendFailed, Outcome::OpenFailed}) {
        if (m.text == OutcomeText(o)) {
            return true;
        }
    }
    return false;
}

// Garbage of `size` bytes full of frame starts (F5 AA / F5 55 with lengths), chosen so that no
// false frame completes in it. Its last bytes hold no frame start, so no false candidate runs on
// into the reply behind it: the reply is found as soon as it has arrived.
std::vector<std::uint8_t> HostileGarbage(std::size_t size, const std::vector<std::uint8_t>& reply) {
    const std::size_t quiet = tarvex::MAX_FRAME + 2;
    for (unsigned seed = 1; seed < 1000; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> garbage(size);
        for (std::size_t k = 0; k < size; ++k) {
            garbage[k] = static_cast<std::uint8_t>(random());
            if (k + quiet >= size && garbage[k] == tarvex::SYNC_FIRST) {
                garbage[k] = 0x00;
            } else if (k % 23 == 0 && k + quiet < size) {
                garbage[k] = tarvex::SYNC_FIRST;
                garbage[k + 1] = (k & 1) != 0 ? tarvex::SYNC_SECOND : tarvex::SYNC_SECOND_ALT;
                ++k;
            }
        }
        tarvex::DecUartStream decoder;
        std::vector<std::vector<std::uint8_t>> frames;
        std::vector<std::uint8_t> stream = garbage;
        stream.insert(stream.end(), reply.begin(), reply.end());
        for (std::uint8_t b : stream) {
            decoder.AppendByte(b);
            std::int32_t length = 0;
            while (const std::uint8_t* frame = decoder.ExtractFrame(&length)) {
                frames.emplace_back(frame, frame + length);
            }
        }
        if (frames.size() == 1 && frames[0] == reply) {
            return garbage;
        }
    }
    return {};
}

QPushButton* DownloadButton(CTarvexDlg& dlg) {
    return dlg.findChild<QPushButton*>(QStringLiteral("1104"));
}

}  // namespace

class FaultMatrixTest : public QObject {
    Q_OBJECT

  private slots:
    void row_data();
    void row();
    void windowClosedMidDownload();

  private:
    // A plain download against a well-behaved unit on COM 7: completes, and the unit holds the
    // table. Every row ends with one.
    void ExpectNextDownloadWorks(CTarvexDlg& dlg, RecordingServices& services,
                                 unittest::TempDir& files);
};

void FaultMatrixTest::row_data() {
    QTest::addColumn<int>("index");
    for (std::size_t k = 0; k < Rows().size(); ++k) {
        QTest::newRow(Rows()[k].name) << static_cast<int>(k);
    }
}

void FaultMatrixTest::row() {
    QFETCH(int, index);
    const Row& row = Rows()[static_cast<std::size_t>(index)];
    unittest::ScopedRuntimeDir runtime;
    unittest::TempDir files;
    QVERIFY(runtime.Ok() && files.Ok());

    const std::string saved = files.File("unit-table.bin");
    std::vector<std::string> args{"--save", saved, "--quiet"};
    args.insert(args.end(), row.unitArgs.begin(), row.unitArgs.end());
    unittest::UnitProcess unit;
    LineProxy proxy;
    unsigned stormLeft = STORM_RESENDS;
    if (row.proxy == Proxy::None) {
        QVERIFY2(unit.StartOnCom(COM, args), unit.Error().c_str());
    } else {
        QVERIFY2(unit.Start(args), unit.Error().c_str());
        LineProxy::Filter filter;
        if (row.proxy == Proxy::ResendStorm) {
            filter = [&stormLeft](std::vector<std::uint8_t> frame) {
                if (frame.size() == 7 && frame[3] == 2 && frame[4] == 5 && frame[5] == 1 &&
                    stormLeft > 0) {
                    --stormLeft;
                    frame[5] = 2;
                    // Reckoned here, not by the frame code the window decodes with.
                    frame[6] = static_cast<std::uint8_t>(frame[2] ^ frame[3] ^ frame[4] ^ frame[5]);
                }
                return frame;
            };
        } else {
            bool flooded = false;
            filter = [flooded](std::vector<std::uint8_t> frame) mutable {
                if (flooded || frame.size() < 5 || frame[3] != 2 || frame[4] != 3) {
                    return frame;
                }
                flooded = true;
                std::vector<std::uint8_t> out = HostileGarbage(700, frame);
                out.insert(out.end(), frame.begin(), frame.end());
                return out;
            };
            QVERIFY2(!HostileGarbage(700, {0xF5, 0xAA, 0x04, 0x02, 0x03, 0x01, 0x04}).empty(),
                     "no garbage without a false frame found");
        }
        QVERIFY2(proxy.Start(runtime.ComLink(COM), unit.DevicePath(), filter),
                 proxy.Error().c_str());
    }

    int heldFd = -1;
    if (row.action == Action::HoldPort) {
        int error = 0;
        heldFd = tarvex::OpenComDevice(tarvex::ComDevicePath(COM), &error);
        QVERIFY2(heldFd >= 0, std::strerror(error));
    }

    RecordingServices services;
    services.realPauses = true;
    auto dlg = std::make_unique<CTarvexDlg>(services);
    unittest::FillRandom(dlg->m_table, 77);
    dlg->m_portNumber = static_cast<std::int32_t>(COM);
    dlg->m_baudRate = 9600;
    QPushButton* download = DownloadButton(*dlg);
    QVERIFY2(download != nullptr, "the program page has no download button 1104");

    std::map<std::pair<unsigned, unsigned>, unsigned> sends;  // block -> times it went out
    unsigned starts = 0;
    bool pressedWhileBusy = false;
    QObject::connect(dlg.get(), &CTarvexDlg::TransferProgressed, dlg.get(),
                     [&](const tarvex::TransferProgress& progress) {
                         if (progress.event == tarvex::TransferEvent::Started) {
                             ++starts;
                         }
                         if (progress.event == tarvex::TransferEvent::BlockSent ||
                             progress.event == tarvex::TransferEvent::BlockResent) {
                             ++sends[{progress.program, progress.block}];
                         }
                         if (row.action == Action::PressDownloadAgain && !pressedWhileBusy &&
                             progress.event == tarvex::TransferEvent::BlockSent &&
                             progress.program == 2 && progress.block == 1) {
                             // The operator presses again, as an event of its own, while blocks
                             // still flow.
                             QTimer::singleShot(0, dlg.get(), [&] {
                                 pressedWhileBusy = dlg->IsBusy();
                                 download->click();
                             });
                         }
                     });

    QElapsedTimer elapsed;
    elapsed.start();
    download->click();
    const auto outcomes = [&] {
        return std::count_if(services.messages.begin(), services.messages.end(), IsOutcome);
    };
    QVERIFY2(RunEventLoopUntil([&] { return outcomes() > 0; }, OUTCOME_BOUND_MS),
             ("no outcome; unit said: " + unit.Output()).c_str());
    const qint64 outcomeMs = elapsed.elapsed();
    RunEventLoopFor(QUIET_AFTER_MS);
    qInfo("%s: outcome after %lld ms: %s", row.name, static_cast<long long>(outcomeMs),
          qPrintable(services.Texts().join(" | ")));

    // Exactly one outcome, the expected one. Besides it only the port's own failure reports may
    // appear (a line that hangs up fails the reader's next read, which the port reports).
    QStringList outcomeTexts;
    QStringList portReports;
    for (const RecordedMessage& m : services.messages) {
        if (IsOutcome(m)) {
            outcomeTexts << m.text;
            QCOMPARE(m.icon, row.expected == Outcome::OpenFailed ? MessageIcon::Warning
                                                                 : MessageIcon::Plain);
        } else {
            QCOMPARE(m.caption, QStringLiteral("Application Error"));
            QCOMPARE(m.icon, MessageIcon::Error);
            QVERIFY(!m.owned);
            portReports << m.text;
        }
    }
    QCOMPARE(outcomeTexts, QStringList{OutcomeText(row.expected)});
    QVERIFY2(portReports.isEmpty() || row.name == std::string("hang-up-mid-download"),
             qPrintable(portReports.join(" | ")));
    QVERIFY2(portReports.size() <= 3, "the port kept reporting the same failure");
    QVERIFY(!dlg->IsBusy());

    switch (row.expected) {
        case Outcome::Completed:
            // The unit writes its table once the end frame has arrived.
            QVERIFY2(
                RunEventLoopUntil(
                    [&] { return ReadFile(saved).size() == static_cast<int>(tarvex::TABLE_SIZE); },
                    10000),
                unit.Output().c_str());
            QCOMPARE(ReadFile(saved), TableBytes(dlg->m_table));
            break;
        case Outcome::SendFailed:
        case Outcome::OpenFailed:
            QVERIFY2(!QFile::exists(QString::fromStdString(saved)),
                     "the unit completed a download the configurator reported as failed");
            break;
    }
    if (row.expected == Outcome::OpenFailed) {
        QCOMPARE(starts, 0u);
        QVERIFY(sends.empty());
    }
    if (row.proxy == Proxy::ResendStorm) {
        QCOMPARE(stormLeft, 0u);
        const unsigned stormSends = sends[{2, 5}];
        QVERIFY(stormSends >= STORM_RESENDS + 1);
    }
    if (row.name == std::string("status-7-restarts")) {
        const unsigned firstBlockSends = sends[{1, 1}];
        QVERIFY2(firstBlockSends >= 2, "the download did not start over");
    }
    if (row.action == Action::PressDownloadAgain) {
        QVERIFY(pressedWhileBusy);
        QCOMPARE(starts, 1u);
    }

    // The fault goes away; the same window downloads again.
    if (heldFd >= 0) {
        tarvex::CloseComDevice(heldFd);
    }
    proxy.Stop();
    unit.Stop();
    ExpectNextDownloadWorks(*dlg, services, files);
}

void FaultMatrixTest::ExpectNextDownloadWorks(CTarvexDlg& dlg, RecordingServices& services,
                                              unittest::TempDir& files) {
    const std::string saved = files.File("next-table.bin");
    unittest::UnitProcess unit;
    QVERIFY2(unit.StartOnCom(COM, {"--save", saved, "--quiet"}), unit.Error().c_str());
    services.messages.clear();
    unittest::FillRandom(dlg.m_table, 99);
    DownloadButton(dlg)->click();
    QVERIFY2(RunEventLoopUntil([&] { return !services.messages.empty(); }, OUTCOME_BOUND_MS),
             unit.Output().c_str());
    QCOMPARE(services.Texts(), QStringList{OutcomeText(Outcome::Completed)});
    QVERIFY2(
        RunEventLoopUntil(
            [&] { return ReadFile(saved).size() == static_cast<int>(tarvex::TABLE_SIZE); }, 10000),
        unit.Output().c_str());
    QCOMPARE(ReadFile(saved), TableBytes(dlg.m_table));
}

void FaultMatrixTest::windowClosedMidDownload() {
    unittest::ScopedRuntimeDir runtime;
    unittest::TempDir files;
    QVERIFY(runtime.Ok() && files.Ok());
    unittest::UnitProcess unit;
    QVERIFY2(unit.StartOnCom(COM, {"--quiet"}), unit.Error().c_str());

    unittest::BackgroundProgram child(files, "close-child");
    QVERIFY2(child.Start({TARVEX_CLOSE_CHILD_PATH, std::to_string(COM)}), child.Error().c_str());
    const auto childOut = [&] { return QByteArray::fromStdString(child.Out()); };
    const auto childErrors = [&] { return QByteArray::fromStdString(child.Err()); };
    QByteArray out;
    QVERIFY2(RunEventLoopUntil(
                 [&] {
                     out = childOut();
                     return out.contains("closing\n") || !child.Running();
                 },
                 OUTCOME_BOUND_MS),
             out.constData());
    QVERIFY2(out.contains("closing\n"), (out + childErrors()).constData());
    // From the close to the end of the process: a second at most (more under the sanitizers,
    // whose leak check at exit alone takes a good part of that).
    QElapsedTimer sinceClose;
    sinceClose.start();
    const bool ended = RunEventLoopUntil([&] { return !child.Running(); }, TARVEX_CLOSE_BOUND_MS);
    const qint64 endedMs = sinceClose.elapsed();
    if (!ended) {
        child.Kill();
    }
    out = childOut();
    const QByteArray errors = childErrors();
    qInfo("the window closed mid-download; the process ended %lld ms later", endedMs);
    QVERIFY2(ended, "the process did not end in time after its window closed mid-download");
    QVERIFY(child.ExitedNormally());
    QVERIFY2(child.ExitCode() == 0, (out + errors).constData());
    QVERIFY2(out.contains("threads left: 0\n"), out.constData());
    // The count is worth something only if it saw the reader while the download ran.
    QVERIFY2(!out.contains("threads while downloading: 0\n"), out.constData());
    qInfo("%s", out.simplified().constData());
    QVERIFY2(!errors.contains("ERROR: AddressSanitizer") && !errors.contains("runtime error") &&
                 !errors.contains("ThreadSanitizer"),
             errors.constData());

    // The unit is left with half a download; a new window downloads the whole table.
    RecordingServices services;
    services.realPauses = true;
    CTarvexDlg dlg(services);
    dlg.m_portNumber = static_cast<std::int32_t>(COM);
    dlg.m_baudRate = 9600;
    QVERIFY(DownloadButton(dlg) != nullptr);
    unit.Stop();
    ExpectNextDownloadWorks(dlg, services, files);
}

QTEST_MAIN(FaultMatrixTest)
#include "fault_matrix_test.moc"
