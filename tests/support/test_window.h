// The main window as the window tests build it: recording services, so that no box ever blocks,
// over virtual COM ports of the test's own. Every number the test did not publish leads nowhere,
// so neither the machine's own serial devices nor another test's links reach the window.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include <QTabWidget>
#include <QtTest>

#include "app/tarvex_dlg.h"
#include "support/recording_services.h"
#include "support/virtual_ports.h"

// The window's tabs, left to right.
enum WindowTab : int { PROGRAM_TAB = 0, CLOCK_TAB = 1, SERIAL_TAB = 2 };

class TestWindow {
  public:
    // No window yet: the test publishes ports (or starts a unit with --com, which publishes its
    // link among them), then calls Open().
    TestWindow() = default;

    // Publishes a pseudo-terminal as each of these COM numbers, makes the window over them and,
    // when a tab is given, shows it as the active window with that page in front.
    explicit TestWindow(std::initializer_list<unsigned> published,
                        std::optional<WindowTab> shown = std::nullopt) {
        for (const unsigned n : published) {
            if (!ports.Publish(n)) {
                QTest::qFail(qPrintable(QStringLiteral("cannot publish COM%1").arg(n)), __FILE__,
                             __LINE__);
            }
        }
        Open();
        if (shown) {
            ShowPage(*shown);
        }
    }
    explicit TestWindow(WindowTab shown) : TestWindow({}, shown) {}

    // Masks every COM number not published so far and makes the window, whose serial page lists
    // the ports once, now.
    CTarvexDlg& Open() {
        if (!ports.Valid()) {
            qFatal("no private directory for the virtual ports");
        }
        ports.MaskTheRest();
        dlg = std::make_unique<CTarvexDlg>(services, nullptr, makePort);
        return *dlg;
    }

    // Makes the window as Open() does and shows it, without making it the active one, once it is
    // on the screen; the first page stays in front.
    CTarvexDlg& OpenExposed() {
        Open();
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get())) {
            QTest::qFail("the window never came on the screen", __FILE__, __LINE__);
        }
        return *dlg;
    }

    // Sets the window up for a transfer with a unit on COM `com` at `baud`. The pauses are real,
    // so that the port's reader really settles.
    void AimAt(unsigned com, int baud) {
        services.realPauses = true;
        dlg->m_portNumber = static_cast<std::int32_t>(com);
        dlg->m_baudRate = baud;
    }

    // Shows the window as the active one with the page of `tab` in front.
    void ShowPage(WindowTab tab) {
        dlg->show();
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        dlg->Tabs()->setCurrentIndex(tab);
        QVERIFY(dlg->m_pages[static_cast<std::size_t>(tab)]->isVisible());
    }

    VirtualPorts ports;
    RecordingServices services;
    // The window's ports; the serial device port when empty. Set before Open().
    tarvex::PortFactory makePort;
    std::unique_ptr<CTarvexDlg> dlg;
};
