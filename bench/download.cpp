// A full download through the real main window, its transfer rules, the real serial port and a
// pseudo-terminal, to the simulated unit pacing its reading and writing at the baud rate, timed
// from StartDownload to "数据下载完成！" and set against what the line itself allows: every byte
// both ways at ten bits, plus the two mandated 500 ms pauses.
// With --cli, the window's CPU time over the download is also set against the whole-process CPU
// time of tarvex-cli downloading the same table to the same kind of unit, each side the median of
// five downloads (the window pressed again, shown, each time to a fresh unit).
//   bench_download --baud RATE --unit PATH [--bytes-row] [--cli PATH]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "app/tarvex_dlg.h"
#include "bench_support.h"
#include "link/frame.h"
#include "link/messages.h"
#include "schedule/program_table.h"

using namespace tarvex;

namespace {

constexpr unsigned COM = 9;
constexpr unsigned REPLY_PAYLOAD = 1;  // the status byte
constexpr double MANDATED_PAUSES_S = 2 * PORT_SETTLE_MS / 1000.0;
constexpr double TARGET_RATIO = 1.05;
constexpr int WATCHDOG_MS = 120000;
constexpr int SETTLE_MS = 1000;
constexpr double TARGET_CPU_RATIO = 3.0;
constexpr int CLI_RUNS = 5;

struct LineBytes {
    std::size_t toUnit = 0;
    std::size_t fromUnit = 0;
    unsigned framesToUnit = 0;
    unsigned replies = 0;
};

// What a clean download puts on the line, from the frame layout itself: the handshake, the 40
// blocks, the end frame; a reply to the handshake and to every block (none to the end frame,
// whose shutdown follows it at once).
LineBytes ExpectedLineBytes() {
    LineBytes bytes;
    std::uint8_t frame[MAX_FRAME];
    const std::uint8_t payload[BLOCK_SIZE] = {};
    auto send = [&](std::size_t n) {
        bytes.toUnit += BuildFrame(static_cast<std::uint8_t>(n), 0, 0, payload, frame);
        ++bytes.framesToUnit;
    };
    auto reply = [&] {
        bytes.fromUnit += BuildFrame(REPLY_PAYLOAD, 0, 0, payload, frame);
        ++bytes.replies;
    };
    send(1);  // handshake
    reply();
    for (unsigned p = 1; p <= PROGRAM_COUNT; ++p) {
        for (unsigned b = 1; b <= BLOCKS_PER_PROGRAM; ++b) {
            send(BlockLength(b));
            reply();
        }
    }
    send(1);  // end frame
    return bytes;
}

// The real window, counting the bytes the reader hands it.
class CCountingDlg : public CTarvexDlg {
  public:
    using CTarvexDlg::CTarvexDlg;
    void OnPortByte(std::uint8_t byte, unsigned comNumber) override {
        ++received;
        CTarvexDlg::OnPortByte(byte, comNumber);
    }
    std::size_t received = 0;
};

// The unit on a new pseudo-terminal published as COM `COM`, keeping the table it receives in
// `saveFile`; it prints its device only once the link is in place.
bench::SimulatedUnit StartUnit(const std::string& path, const std::string& saveFile) {
    return bench::SimulatedUnit(
        path, {"--com", std::to_string(COM), "--line-pace", "--exit-after", "download", "--save",
               saveFile, "--quiet", "--timeout", "120"});
}

double CpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of this whole process so far: the user-interface and the reader thread.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// tarvex-cli downloading `file` to a fresh unit at `baud`: its whole-process CPU time, or a
// negative value when the download did not complete with the table at the unit.
double CliDownloadCpu(const std::string& cli, const std::string& unitPath, const std::string& file,
                      const std::string& saveFile, int baud) {
    bench::SimulatedUnit unit = StartUnit(unitPath, saveFile);
    bench::ChildProcess tool({cli, "download", file, "--com", std::to_string(COM), "--baud",
                              std::to_string(baud), "--quiet"},
                             "/dev/null", "/dev/null");
    rusage usage{};
    const int status = tool.Wait(&usage);
    const int unitStatus = unit.process.Wait();
    return status == 0 && unitStatus == 0 ? CpuSeconds(usage) : -1.0;
}

// True when the unit saved `table` whole into `saveFile`; the file is removed either way.
bool TakeSavedTable(const std::string& saveFile, const ProgramTable& table) {
    const std::vector<std::uint8_t> received = bench::ReadFile(saveFile);
    unlink(saveFile.c_str());
    return received.size() == TABLE_SIZE &&
           std::memcmp(received.data(), table.bytes, TABLE_SIZE) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int baud = 115200;
    std::string unitPath;
    bool bytesRow = false;
    std::string cliPath;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--baud") == 0 && k + 1 < argc) {
            baud = std::atoi(argv[++k]);
        } else if (std::strcmp(argv[k], "--unit") == 0 && k + 1 < argc) {
            unitPath = argv[++k];
        } else if (std::strcmp(argv[k], "--cli") == 0 && k + 1 < argc) {
            cliPath = argv[++k];
        } else if (std::strcmp(argv[k], "--bytes-row") == 0) {
            bytesRow = true;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_download --baud RATE --unit PATH [--bytes-row] [--cli PATH]\n");
            return 2;
        }
    }
    if (unitPath.empty()) {
        std::fprintf(stderr, "bench_download: --unit PATH is required\n");
        return 2;
    }

    const LineBytes expected = ExpectedLineBytes();
    const std::size_t lineBytes = expected.toUnit + expected.fromUnit;
    const double wireSeconds = static_cast<double>(lineBytes) * bench::ByteSeconds(baud);
    const double idealSeconds = wireSeconds + MANDATED_PAUSES_S;
    if (bytesRow) {
        bench::PrintRow("Download line bytes, from the frame sizes",
                        bench::Format("%.0f to the unit (%.0f frames) + ", expected.toUnit,
                                      expected.framesToUnit) +
                            bench::Format("%.0f back (%.0f replies) = %.0f", expected.fromUnit,
                                          expected.replies, lineBytes),
                        "-", "-");
    }

    bench::PrivatePortDir ports;  // the unit inherits it and publishes its COM link there
    const std::string saveFile = ports.Dir() + "/received.tvx";
    bench::SimulatedUnit unit = StartUnit(unitPath, saveFile);

    std::vector<char*> args = {argv[0], const_cast<char*>("-platform"),
                               const_cast<char*>("offscreen"), nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, args.data());
    bench::BenchServices services;
    CCountingDlg dlg(services);
    bench::FillFullTable(dlg.m_table);
    dlg.m_portNumber = COM;
    dlg.m_baudRate = baud;
    dlg.show();

    unsigned framesSent = 0;
    unsigned resends = 0;
    QObject::connect(&dlg, &CTarvexDlg::TransferProgressed, [&](const TransferProgress& p) {
        switch (p.event) {
            case TransferEvent::Started:
            case TransferEvent::BlockSent:
                ++framesSent;
                break;
            case TransferEvent::BlockResent:
            case TransferEvent::ControlResent:
                ++resends;
                break;
            default:
                break;
        }
    });

    bench::Clock::time_point start;
    bench::Clock::time_point end;
    double cpuStart = 0.0;
    double cpuEnd = 0.0;
    QString outcome;
    services.onMessage = [&](const QString& text) {
        end = bench::Clock::now();
        cpuEnd = ProcessCpuSeconds();
        outcome = text;
        app.quit();
    };
    // One download from the shown window to the unit waiting on COM `COM`; `outcome` is what the
    // window said at its end, or why there was none. The operator presses the button on a window
    // that has long been painted: the first paint of a new window is no part of a download.
    auto downloadFromWindow = [&] {
        outcome.clear();
        dlg.show();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &app, [&] {
            outcome = QStringLiteral("no end within the watchdog");
            app.quit();
        });
        watchdog.start(WATCHDOG_MS);
        QTimer::singleShot(SETTLE_MS, &dlg, [&] {
            // A hidden window paints nothing: its downloads would cost less than an operator's.
            if (dlg.windowHandle() == nullptr || !dlg.windowHandle()->isExposed()) {
                outcome = QStringLiteral("the window was not shown");
                app.quit();
                return;
            }
            start = bench::Clock::now();
            cpuStart = ProcessCpuSeconds();
            dlg.StartDownload();
        });
        app.exec();
    };
    downloadFromWindow();
    dlg.hide();

    const int unitStatus = unit.process.Wait();
    const bool tableMatches = TakeSavedTable(saveFile, dlg.m_table);

    const std::string measure = "Download at " + std::to_string(baud) + " baud";
    if (outcome != QString::fromUtf8(TEXT_DOWNLOAD_COMPLETE) || !tableMatches || unitStatus != 0) {
        std::fprintf(stderr, "%s: outcome '%s', table %s, unit exit %d\n", measure.c_str(),
                     outcome.toUtf8().constData(), tableMatches ? "matches" : "differs",
                     unitStatus);
        bench::PrintRow(measure, "failed: " + outcome.toStdString(), "<= 1.05", "no");
        return 1;
    }
    // The end frame counts as sent: the end needs it, and it is the 42nd frame.
    const unsigned frames = framesSent + 1;
    const bool clean =
        frames == expected.framesToUnit && resends == 0 && dlg.received == expected.fromUnit;
    if (!clean) {
        std::fprintf(stderr,
                     "%s: %u frames sent (%u expected), %u resends, %zu bytes received (%zu "
                     "expected)\n",
                     measure.c_str(), frames, expected.framesToUnit, resends, dlg.received,
                     expected.fromUnit);
    }

    const double total = bench::Seconds(end - start);
    const double ratio = total / idealSeconds;
    bench::PrintRow(
        measure + ": total (line limit: wire + 1.0 s pauses)",
        bench::Format("%.3f s (limit %.3f s = %.3f s + 1.0 s)", total, idealSeconds, wireSeconds) +
            bench::Format(", ratio %.3f", ratio) +
            (clean ? std::string("; table checked")
                   : bench::Format("; %.0f frames out, %.0f resends, %.0f bytes back", frames,
                                   resends, static_cast<double>(dlg.received))),
        "<= 1.05", ratio <= TARGET_RATIO ? "yes" : "no");

    if (!cliPath.empty()) {
        const std::string tableFile = ports.Dir() + "/sent.tvx";
        std::ofstream(tableFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(dlg.m_table.bytes), TABLE_SIZE);
        std::vector<double> cliCpu;
        for (int run = 0; run < CLI_RUNS; ++run) {
            const double cpu = CliDownloadCpu(cliPath, unitPath, tableFile, saveFile, baud);
            const bool same = bench::ReadFile(saveFile) == bench::ReadFile(tableFile);
            unlink(saveFile.c_str());
            if (cpu < 0.0 || !same) {
                bench::PrintRow(measure + ": window CPU against tarvex-cli", "tarvex-cli failed",
                                "<= 3 x tarvex-cli", "no");
                return 1;
            }
            cliCpu.push_back(cpu);
        }
        unlink(tableFile.c_str());
        // The window's side is a median of as many downloads as tarvex-cli's: the one timed
        // above and more from the same window, pressed again, each to a fresh unit.
        std::vector<double> windowCpu{cpuEnd - cpuStart};
        for (int run = 1; run < CLI_RUNS; ++run) {
            bench::SimulatedUnit again = StartUnit(unitPath, saveFile);
            downloadFromWindow();
            const int status = again.process.Wait();
            const bool same = TakeSavedTable(saveFile, dlg.m_table);
            if (outcome != QString::fromUtf8(TEXT_DOWNLOAD_COMPLETE) || !same || status != 0) {
                bench::PrintRow(measure + ": window CPU against tarvex-cli",
                                "a further window download failed: " + outcome.toStdString(),
                                "<= 3 x tarvex-cli", "no");
                return 1;
            }
            windowCpu.push_back(cpuEnd - cpuStart);
        }
        dlg.hide();
        const double windowMedian = bench::Median(windowCpu);
        const double cliMedian = bench::Median(cliCpu);
        const double cpuRatio = windowMedian / cliMedian;
        bench::PrintRow(
            measure + ": CPU of the window over the download against tarvex-cli's whole process",
            bench::Format("%.1f ms window, %.1f ms tarvex-cli (medians of %.0f)",
                          windowMedian * 1e3, cliMedian * 1e3, static_cast<double>(CLI_RUNS)) +
                bench::Format(", ratio %.2f", cpuRatio),
            "<= 3 x tarvex-cli", cpuRatio <= TARGET_CPU_RATIO ? "yes" : "no");
    }
    return 0;
}
