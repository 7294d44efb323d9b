// One received byte's trip from the serial reader thread to OnPortByte on the user-interface
// thread and back, through the real port on a pseudo-terminal and the real main window's
// PostToOwner with its Qt event loop (offscreen).
//
// Bytes are written to the pseudo-terminal in bursts, so that every byte but a burst's first is
// already queued when the reader comes back from handing off the one before it. The time between
// two successive hand-offs within a burst is then one full trip: the reader posts byte k, the
// user-interface thread wakes and runs OnPortByte (decoder included), the reader wakes, queries the
// queue, reads byte k + 1 and posts it. That is what every received byte costs, and what must stay
// well inside a byte's time on the line.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/tarvex_dlg.h"
#include "bench_support.h"

namespace {

constexpr unsigned COM = 3;
constexpr int BURSTS = 400;
constexpr int BURST_BYTES = 32;
constexpr std::size_t SAMPLES = BURSTS * BURST_BYTES;
constexpr double BYTE_US_115200 = 1e6 * 10.0 / 115200.0;  // 86.8 us

// The real window, with a time stamp taken on the way in of both hand-off ends.
class CStampedDlg : public CTarvexDlg {
  public:
    using CTarvexDlg::CTarvexDlg;

    void PostToOwner(std::function<void()> task) override {
        const std::size_t k = m_posts.fetch_add(1, std::memory_order_relaxed);
        if (k < SAMPLES) {
            posted[k] = bench::Clock::now();
        }
        CTarvexDlg::PostToOwner(std::move(task));
    }
    void OnPortByte(std::uint8_t byte, unsigned comNumber) override {
        const std::size_t k = m_handledCount.load(std::memory_order_relaxed);
        if (k < SAMPLES) {
            handled[k] = bench::Clock::now();
        }
        CTarvexDlg::OnPortByte(byte, comNumber);
        m_handledCount.store(k + 1, std::memory_order_release);
    }
    std::size_t Handled() const { return m_handledCount.load(std::memory_order_acquire); }
    std::size_t Posts() const { return m_posts.load(std::memory_order_relaxed); }

    std::vector<bench::Clock::time_point> posted = std::vector<bench::Clock::time_point>(SAMPLES);
    std::vector<bench::Clock::time_point> handled = std::vector<bench::Clock::time_point>(SAMPLES);

  private:
    std::atomic<std::size_t> m_posts{0};
    std::atomic<std::size_t> m_handledCount{0};
};

std::string Fraction(double us) {
    return bench::Format("%.1f us (%.1f %%)", us, us / BYTE_US_115200 * 100.0);
}

// What no hand-off through the event loop can beat on this machine: another thread posts an
// empty call to the idle user-interface thread and spins (never sleeps) until it has run, in the
// same bursts as above. One wake-up of the user-interface thread and Qt's posting, nothing else.
std::vector<double> QtFloor(QApplication& app) {
    std::vector<double> trips;
    trips.reserve(SAMPLES);
    std::atomic<std::size_t> ran{0};
    std::thread poster([&] {
        for (int b = 0; b < BURSTS; ++b) {
            for (int k = 0; k < BURST_BYTES; ++k) {
                const std::size_t id = static_cast<std::size_t>(b * BURST_BYTES + k) + 1;
                const auto start = bench::Clock::now();
                QMetaObject::invokeMethod(
                    &app, [&ran, id] { ran.store(id, std::memory_order_release); },
                    Qt::QueuedConnection);
                while (ran.load(std::memory_order_acquire) != id) {
                }
                trips.push_back(bench::Micros(bench::Clock::now() - start));
            }
            usleep(2000);
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    poster.join();
    return trips;
}

}  // namespace

int main() {
    bench::PrivatePortDir ports;
    bench::Pty pty;
    ports.Publish(COM, pty.device);

    std::vector<char*> args = {const_cast<char*>("bench_handoff"), const_cast<char*>("-platform"),
                               const_cast<char*>("offscreen"), nullptr};
    int argc = 3;
    QApplication app(argc, args.data());
    bench::BenchServices services;
    CStampedDlg dlg(services);
    dlg.show();

    std::vector<bench::Clock::time_point> written(BURSTS);
    bool opened = false;
    bool complete = false;
    std::thread driver;
    QTimer::singleShot(0, &dlg, [&] {
        dlg.m_portNumber = COM;
        dlg.m_baudRate = 115200;
        opened = dlg.OpenPort() == 1;
        if (!opened) {
            app.quit();
            return;
        }
        driver = std::thread([&] {
            const std::vector<std::uint8_t> burst(BURST_BYTES, 0x00);  // noise: rejected at once
            for (int b = 0; b < BURSTS; ++b) {
                written[static_cast<std::size_t>(b)] = bench::Clock::now();
                if (write(pty.controller, burst.data(), burst.size()) !=
                    static_cast<ssize_t>(burst.size())) {
                    break;
                }
                // Let the burst drain completely before the next, so every burst starts with an
                // idle reader and an idle window.
                const std::size_t expected = static_cast<std::size_t>(b + 1) * BURST_BYTES;
                for (int wait = 0; wait < 2000 && dlg.Handled() < expected; ++wait) {
                    usleep(1000);
                }
                if (dlg.Handled() < expected) {
                    break;
                }
                usleep(2000);
            }
            complete = dlg.Handled() == SAMPLES;
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    });
    app.exec();
    if (driver.joinable()) {
        driver.join();
    }
    if (!opened || !complete || dlg.Posts() < SAMPLES) {
        std::fprintf(stderr, "hand-off: only %zu of %zu bytes came through\n", dlg.Handled(),
                     SAMPLES);
        bench::PrintRow("Hand-off", "failed: bytes did not come through", "p99 < 25 %", "no");
        return 1;
    }

    const std::vector<double> floorTrips = QtFloor(app);

    std::vector<double> trip;
    std::vector<double> oneWay;
    std::vector<double> wake;
    for (std::size_t k = 0; k < SAMPLES; ++k) {
        oneWay.push_back(bench::Micros(dlg.handled[k] - dlg.posted[k]));
        if (k % BURST_BYTES != 0) {
            trip.push_back(bench::Micros(dlg.posted[k] - dlg.posted[k - 1]));
        } else {
            wake.push_back(bench::Micros(dlg.handled[k] - written[k / BURST_BYTES]));
        }
    }
    const double p50 = bench::Percentile(trip, 0.5);
    const double p99 = bench::Percentile(trip, 0.99);
    bench::PrintRow("Hand-off round trip, reader to OnPortByte and back: median",
                    Fraction(p50) + " of a byte at 115200", "-", "-");
    bench::PrintRow(
        "Hand-off round trip: 99th percentile (" + std::to_string(trip.size()) + " trips)",
        Fraction(p99) + " of a byte at 115200", "< 25 % (21.7 us)",
        p99 < 0.25 * BYTE_US_115200 ? "yes" : "no");
    bench::PrintRow("Hand-off, reader post to OnPortByte: median / p99",
                    bench::Format("%.1f / %.1f us", bench::Percentile(oneWay, 0.5),
                                  bench::Percentile(oneWay, 0.99)),
                    "-", "-");
    bench::PrintRow("Floor: a bare Qt queued call to the idle event loop and back: median / p99",
                    bench::Format("%.1f / %.1f us", bench::Percentile(floorTrips, 0.5),
                                  bench::Percentile(floorTrips, 0.99)),
                    "-", "-");
    bench::PrintRow("First byte of a burst, pty write to OnPortByte: median / p99",
                    bench::Format("%.1f / %.1f us", bench::Percentile(wake, 0.5),
                                  bench::Percentile(wake, 0.99)),
                    "-", "-");
    return 0;
}
