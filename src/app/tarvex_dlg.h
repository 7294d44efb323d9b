// The main window: the tab control with the three pages, and the owner of everything the pages
// and the link share: the program table, the clock bytes, the port, the decoder and the transfer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include "app/window_services.h"
#include "link/clock.h"
#include "link/decoder.h"
#include "link/transfer.h"
#include "schedule/program_table.h"
#include "serial/port.h"
#include "ui/common/schedule_window.h"
#include "ui/serial/finder_host.h"

class QSocketNotifier;
class QTabWidget;
class CPage1;
class CScheduleDocument;
class CPage2;
class CPage3;

class CTarvexDlg : public QDialog,
                   public tarvex::IPortOwner,
                   public tarvex::ILinkHost,
                   public IScheduleWindow,
                   public IFinderHost {
    Q_OBJECT

  public:
    // `services` shows the boxes, runs the pauses and the file choosers; it outlives the window.
    // `makePort` makes the transfers' port and the finder's, the serial device port unless given.
    explicit CTarvexDlg(IWindowServices& services, QWidget* parent = nullptr,
                        tarvex::PortFactory makePort = {});
    ~CTarvexDlg() override;

    // The transfers (the rules live in tarvex::LinkTransfer; these are the window's entry points).
    int OpenPort();
    int ClosePort();
    void SendFrame(std::uint8_t n, std::uint8_t cmd, std::uint8_t sub, const std::uint8_t* payload,
                   bool arm);
    void StartClockSet();
    void StartDownload();
    void HandleFrame(const std::uint8_t* frame, std::int32_t length);
    void OnTimer(int timerId);
    // The operator's "取消": ends a running transfer of either kind as a failure would, without
    // a box; the progress says "已取消". Does nothing when none runs.
    void CancelTransfer();
    // The serial page's find holds transfers while it sends its handshakes: a start meanwhile
    // does nothing, as one during a transfer does.
    void HoldTransfers(bool held) override;
    bool TransfersHeld() const { return m_transfersHeld; }

    // The schedule file. 0 when the chosen file could not be opened, 1 otherwise.
    int SaveScheduleFile() override;
    int OpenScheduleFile();
    // The save without its chooser, to `path`; the same message and result.
    int SaveScheduleFileAt(const QString& path) override;
    // The open without its chooser; the same checks, messages and result.
    int OpenScheduleFileAt(const QString& path);
    // Reads a schedule file into `into` with the open's checks and messages; true when read.
    // `result`, when given, is set to 0 when the file could not be opened at all.
    bool ReadScheduleShowingFailures(const QString& path, tarvex::ProgramTable& into,
                                     int* result = nullptr) override;
    // `tarvex FILE`: opens the file as "打开" would and shows the program page's program.
    void OpenAtStart(const QString& path);

    // A modal box owned by the window, captioned with the application's name.
    void ShowBox(const QString& text, MessageIcon icon) override;

    IWindowServices& Services() override { return m_services; }
    // The schedule file last saved or opened; empty before either.
    QString ScheduleFileName() const override;
    std::string UnitAddress() const override;
    bool IsBusy() const override { return m_link.Busy(); }
    const tarvex::LinkTransfer& Transfer() const { return m_link; }
    QTabWidget* Tabs() const { return m_tab; }
    // A fresh closed port of the window's kind, for a holder of its own (the unit finder).
    std::unique_ptr<tarvex::IPort> MakePort() const override { return m_makePort(); }
    const std::string& Address() const override { return m_address; }
    std::int32_t BaudRate() const override { return m_baudRate; }

    // IScheduleWindow: the program page's rooms see the window through these.
    tarvex::ProgramTable& Schedule() override { return m_table; }
    CScheduleDocument& Document() override { return *m_document; }
    QWidget& Window() override { return *this; }

    // tarvex::IPortOwner
    void PostToOwner(std::function<void()> task) override;
    void OnPortByte(std::uint8_t byte, unsigned comNumber) override;
    void ShowPortFailure(const std::string& report) override;

    // Members the pages read and write directly.
    QIcon m_icon;
    QTabWidget* m_tab = nullptr;
    CPage1* m_page1 = nullptr;
    CPage2* m_page2 = nullptr;
    CPage3* m_page3 = nullptr;
    std::int32_t m_curTab = 0;
    std::array<QWidget*, 3> m_pages{};
    std::unique_ptr<tarvex::IPort> m_port;
    tarvex::ProgramTable m_table{};
    tarvex::ClockBytes m_clock{};
    // When set, the clock frame carries this computer's time: it goes out just after the clock
    // turns to a new second and carries what this returns then (also left in m_clock). When
    // empty, it goes out at once with m_clock as it stands.
    tarvex::ClockBytes (*m_clockSource)() = nullptr;
    std::int32_t m_portNumber = 0;
    // The line chosen on the serial page by its address (a device outside the COM table, a
    // network address); when empty the transfers use COM m_portNumber.
    std::string m_address;
    std::int32_t m_baudRate = 0;
    std::unique_ptr<tarvex::DecUartStream> m_decoder;
    // The file the table was last saved to or opened from, and whether it has changed since.
    CScheduleDocument* m_document = nullptr;

  signals:
    // Every step of a transfer, for the progress display.
    void TransferProgressed(const tarvex::TransferProgress& progress);
    // A find began (true) or ended (false) holding the transfers: the start buttons follow it.
    void TransfersHeldChanged(bool held);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A changed schedule is not closed without the operator's word.
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnTabChanged(int index);
    // Asks "程序已修改，是否保存？" when the table differs from its file; true when it may close.
    bool MayClose();
    // Gives the window its fixed size and lays the tab control and the pages out in it.
    void PlacePages(QSize windowSize, int belowTabs);

    // tarvex::ILinkHost
    bool IsPortOpen() override;
    std::size_t WritePort(std::span<const std::uint8_t> frame) override;
    void SignalPortShutdown() override;
    bool InitialisePort() override;
    void StartRetryTimer(unsigned periodMs) override;
    void StopRetryTimer() override;
    void Pause(unsigned ms) override;
    void ShowLinkMessage(tarvex::LinkMessage message) override;
    const tarvex::ProgramTable& Table() override { return m_table; }
    const tarvex::ClockBytes& Clock() override;
    unsigned ClockFrameWaitMs() override;
    void OnTransferProgress(const tarvex::TransferProgress& progress) override;

    // Runs what the port's reader posted, in order, on this (the user-interface) thread.
    void RunPostedTasks();

    IWindowServices& m_services;
    // Without a factory given, each port is of the chosen line's kind (network or serial);
    // m_portIsNetwork says which kind m_port is.
    bool m_portsByAddress = false;
    bool m_portIsNetwork = false;
    tarvex::PortFactory m_makePort;
    QTimer m_retryTimer;
    // The reader's hand-offs: a queue under a plain mutex and an eventfd that wakes the event
    // loop. Each task is created on the reader thread and run and destroyed on this one, and the
    // mutex orders the two where the event loop's own locking could not be seen by the tools
    // that check for data races.
    std::mutex m_postedLock;
    std::deque<std::function<void()>> m_posted;
    int m_wakeFd = -1;
    QSocketNotifier* m_wakeNotifier = nullptr;
    tarvex::LinkTransfer m_link;
    bool m_transfersHeld = false;
};
