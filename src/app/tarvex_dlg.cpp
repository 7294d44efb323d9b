#include "app/tarvex_dlg.h"
#include "app/translator.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/schedule_document.h"
#include "app/window_fit.h"
#include "link/messages.h"
#include "schedule/schedule_file.h"
#include "serial/port_address.h"
#include "ui/clock/page2.h"
#include "ui/common/dialog_units.h"
#include "ui/program/page1.h"
#include "ui/program/record_line.h"
#include "ui/serial/page3.h"

// The shell is a static library: its resources are registered by hand, before the icon loads.
static void InitShellResources() {
    Q_INIT_RESOURCE(tarvex);
}

using namespace tarvex;

namespace {

constexpr int WINDOW_WIDTH_DLU = 460;
constexpr int WINDOW_HEIGHT_DLU = 395;
constexpr int TAB_HEIGHT_DLU = 394;
constexpr int PAGE_OFFSET_PX = 20;
constexpr int DIALOG_FONT_POINTS = 8;

}  // namespace

CTarvexDlg::CTarvexDlg(IWindowServices& services, QWidget* parent, PortFactory makePort)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_decoder(std::make_unique<DecUartStream>()),
      m_services(services),
      m_portsByAddress(!makePort),
      m_makePort(makePort ? std::move(makePort)
                          : PortFactory([this] { return MakePortFor(m_address); })),
      m_link(*this, *m_decoder) {
    InitShellResources();
    m_icon = QIcon(QStringLiteral(":/tarvex/tarvex.svg"));
    setWindowTitle(QStringLiteral("Tarvex"));
    setWindowIcon(m_icon);
    setSizeGripEnabled(false);

    m_portNumber = 0;
    m_baudRate = 0;
    InitProgramTable(m_table);
    m_document = new CScheduleDocument(m_table, this);
    auto* recorder = new CTransferRecorder(*this, this);
    connect(this, &CTarvexDlg::TransferProgressed, recorder, &CTransferRecorder::OnProgress);
    m_clock.fill(0);
    m_port = m_makePort();

    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd >= 0) {
        m_wakeNotifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
        connect(m_wakeNotifier, &QSocketNotifier::activated, this, &CTarvexDlg::RunPostedTasks);
    }

    m_retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { OnTimer(RETRY_TIMER_ID); });

    // The window keeps the classic dialog's 8-point font whatever size the desktop's font has, so
    // its fixed size stays 460 x 395 dialog units of that font and fits the screens it always did.
    QFont dialogFont = font();
    dialogFont.setPointSize(DIALOG_FONT_POINTS);
    setFont(dialogFont);
    const DialogBaseUnits units(dialogFont);
    const QSize classicSize = units.ToPixels(WINDOW_WIDTH_DLU, WINDOW_HEIGHT_DLU);
    const int belowTabs = classicSize.height() - units.ToPixelsY(TAB_HEIGHT_DLU);

    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("tab1000"));
    // The tabs carry only their captions; the pages are children of the tab control placed below
    // the tab bar, as the window has always laid them out.
    m_tab->addTab(new QWidget(m_tab), tr("程序编辑"));
    m_tab->addTab(new QWidget(m_tab), tr("时间设置"));
    m_tab->addTab(new QWidget(m_tab), tr("串口设置"));
    m_tab->setAccessibleName(QStringLiteral("Tarvex"));

    m_page1 = new CPage1(*this, m_tab);
    m_page2 = new CPage2(*this, m_tab);
    m_page3 = new CPage3(*this, m_tab);
    m_pages = {m_page1, m_page2, m_page3};

    PlacePages(classicSize, belowTabs);
    // Dialog units measure Latin letters. Where they are narrow beside the Chinese glyphs (the CJK
    // fonts a Chinese desktop picks), 460 units give less room than the program page's controls
    // need: the window then grows to its widest page instead of clipping it. A screen too small
    // for the classic size (a laptop at a larger font resolution) takes height off the schedule
    // list, which scrolls, down to what the pages need.
    QSize needed;
    for (QWidget* page : m_pages) {
        needed = needed.expandedTo(page->minimumSizeHint() + (classicSize - page->size()));
    }
    const QRect available = screen() != nullptr ? screen()->availableGeometry() : QRect();
    const QSize fitted = FitWindow(classicSize, needed, available, DECORATION_ALLOWANCE);
    if (fitted != classicSize) {
        PlacePages(fitted, belowTabs);
    }
    m_page1->show();
    m_page2->hide();
    m_page3->hide();
    m_curTab = 0;

    connect(m_tab, &QTabWidget::currentChanged, this, &CTarvexDlg::OnTabChanged);
}

void CTarvexDlg::PlacePages(QSize windowSize, int belowTabs) {
    setFixedSize(windowSize);
    m_tab->setGeometry(0, 0, windowSize.width(), windowSize.height() - belowTabs);
    // 20 pixels clear the tab bar in the classic dialog font; a taller bar (larger fonts) keeps its
    // tabs clickable by moving the pages below it instead.
    QRect client = m_tab->contentsRect();
    client.setTop(client.top() + std::max(PAGE_OFFSET_PX, m_tab->tabBar()->sizeHint().height()));
    for (QWidget* page : m_pages) {
        page->setGeometry(client);
        // A page's size is the window's business alone. Fixed, a page keeps the geometry changes
        // of its controls (a progress label's new text) to itself instead of asking the tab
        // control to lay itself out again, which repaints the whole window.
        page->setFixedSize(client.size());
        page->raise();
    }
}

CTarvexDlg::~CTarvexDlg() {
    m_retryTimer.stop();
    // Ends a running reader before the window goes away; a hand-off in flight is given up.
    m_port.reset();
    delete m_wakeNotifier;
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

void CTarvexDlg::OnTabChanged(int index) {
    m_pages[static_cast<std::size_t>(m_curTab)]->hide();
    m_curTab = index;
    m_pages[static_cast<std::size_t>(m_curTab)]->show();
}

void CTarvexDlg::keyPressEvent(QKeyEvent* event) {
    // Enter has no default action on any page, and Escape does not throw the schedule away by
    // closing the window; the close box does that.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CTarvexDlg::ShowBox(const QString& text, MessageIcon icon) {
    m_services.ShowMessage(this, ApplicationName(), text, icon);
}

// --- transfers -------------------------------------------------------------------------------

int CTarvexDlg::OpenPort() {
    return m_link.OpenPort();
}
int CTarvexDlg::ClosePort() {
    return m_link.ClosePort();
}
void CTarvexDlg::SendFrame(std::uint8_t n, std::uint8_t cmd, std::uint8_t sub,
                           const std::uint8_t* payload, bool arm) {
    m_link.SendFrame(n, cmd, sub, payload, arm);
}
const tarvex::ClockBytes& CTarvexDlg::Clock() {
    if (m_clockSource != nullptr) {
        m_clock = m_clockSource();
    }
    return m_clock;
}
unsigned CTarvexDlg::ClockFrameWaitMs() {
    return m_clockSource != nullptr ? MsToNextLocalSecond() : 0;
}

void CTarvexDlg::StartClockSet() {
    if (m_transfersHeld) {
        return;  // as a start while a transfer runs: nothing happens, nothing is shown
    }
    m_link.StartClockSet();
}
void CTarvexDlg::StartDownload() {
    if (m_transfersHeld) {
        return;
    }
    m_link.StartDownload();
}
void CTarvexDlg::HoldTransfers(bool held) {
    if (held == m_transfersHeld) {
        return;
    }
    m_transfersHeld = held;
    emit TransfersHeldChanged(held);
}
void CTarvexDlg::HandleFrame(const std::uint8_t* frame, std::int32_t length) {
    m_link.HandleFrame(frame, length);
}
void CTarvexDlg::OnTimer(int timerId) {
    m_link.OnTimer(timerId);
}
void CTarvexDlg::CancelTransfer() {
    m_link.Cancel();
}

void CTarvexDlg::OnPortByte(std::uint8_t byte, unsigned /*comNumber*/) {
    m_link.OnPortByte(byte);
}

void CTarvexDlg::PostToOwner(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> guard(m_postedLock);
        m_posted.push_back(std::move(task));
    }
    if (m_wakeFd < 0) {
        // No eventfd could be had (descriptors exhausted): the event loop's own queue wakes it.
        QMetaObject::invokeMethod(this, &CTarvexDlg::RunPostedTasks, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    // Only fails when the counter would overflow, and then the loop is awake anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void CTarvexDlg::RunPostedTasks() {
    if (m_wakeFd >= 0) {
        std::uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &wakes, sizeof wakes);
    }
    // A task may show a box whose event loop comes back here for the next one; each is taken out
    // before it runs, so none runs twice and the order stays that of the posts.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(m_postedLock);
            if (m_posted.empty()) {
                return;
            }
            task = std::move(m_posted.front());
            m_posted.pop_front();
        }
        task();
    }
}

void CTarvexDlg::ShowPortFailure(const std::string& report) {
    m_services.ShowMessage(nullptr, QString::fromUtf8(PORT_FAILURE_CAPTION),
                           QString::fromLocal8Bit(report.c_str()), MessageIcon::Error);
}

bool CTarvexDlg::IsPortOpen() {
    return m_port->IsOpen();
}

std::size_t CTarvexDlg::WritePort(std::span<const std::uint8_t> frame) {
    const IPort::WriteResult result = m_port->Write(frame);
    if (!result.report.empty()) {
        // Shown from the event loop once the rules' call has returned, so that no box (with its
        // own event loop, in which the retry timer ticks) ever opens in the middle of a send.
        QTimer::singleShot(0, this, [this, report = result.report] { ShowPortFailure(report); });
    }
    return result.sent;
}

void CTarvexDlg::SignalPortShutdown() {
    m_port->SignalShutdown();
}

bool CTarvexDlg::InitialisePort() {
    // Between transfers the port is closed, so it can give way to one of the chosen line's kind.
    if (m_portsByAddress && LooksLikeNetworkAddress(m_address) != m_portIsNetwork) {
        m_port = m_makePort();
        m_portIsNetwork = LooksLikeNetworkAddress(m_address);
    }
    const int opened =
        m_address.empty()
            ? m_port->Initialise(this, static_cast<unsigned>(m_portNumber), m_baudRate)
            : m_port->InitialisePath(this, m_address, m_baudRate);
    if (opened != 1) {
        return false;
    }
    m_port->StartReader();
    return true;
}

void CTarvexDlg::StartRetryTimer(unsigned periodMs) {
    m_retryTimer.start(static_cast<int>(periodMs));  // restarts a running timer
}

void CTarvexDlg::StopRetryTimer() {
    m_retryTimer.stop();
}

void CTarvexDlg::Pause(unsigned ms) {
    m_services.Pause(ms);
}

void CTarvexDlg::ShowLinkMessage(LinkMessage message) {
    MessageIcon icon = MessageIcon::Plain;
    switch (message) {
        case LinkMessage::DownloadComplete:
        case LinkMessage::SendFailed:
            break;
        case LinkMessage::OpenPortFirst:
            icon = MessageIcon::Warning;
            break;
        case LinkMessage::OpenFailed:
            icon = MessageIcon::Warning;
            if (!m_address.empty()) {
                // A line chosen by its address is named by it; a network one says why.
                const QString address = QString::fromStdString(m_address);
                ShowBox(LooksLikeNetworkAddress(m_address)
                            ? tr("打开%1 失败（%2），请检查地址和串口服务器!")
                                  .arg(address, QString::fromStdString(
                                                    NetworkOpenErrorText(m_port->OpenError())))
                            : tr("打开%1 失败，请换一个串口打开!").arg(address),
                        icon);
                return;
            }
            break;
    }
    ShowBox(QString::fromStdString(LinkMessageText(message, WindowLanguage(), m_portNumber)), icon);
}

void CTarvexDlg::OnTransferProgress(const TransferProgress& progress) {
    emit TransferProgressed(progress);
}

// --- the schedule file ---------------------------------------------------------------------------

std::string CTarvexDlg::UnitAddress() const {
    return "COM" + std::to_string(m_portNumber);
}

QString CTarvexDlg::ScheduleFileName() const {
    return m_document->FilePath();
}

int CTarvexDlg::SaveScheduleFile() {
    const std::optional<QString> path = m_services.ChooseSaveFile(this);
    if (!path) {
        return 1;
    }
    return SaveScheduleFileAt(*path);
}

int CTarvexDlg::SaveScheduleFileAt(const QString& path) {
    if (WriteScheduleFile(QFile::encodeName(path).toStdString(), m_table) != FileStatus::Ok) {
        ShowBox(tr("保存文件失败"), MessageIcon::Plain);
        return 0;
    }
    m_document->Remember(path);
    return 1;
}

int CTarvexDlg::OpenScheduleFile() {
    const std::optional<QString> path = m_services.ChooseOpenFile(this);
    if (!path) {
        return 1;
    }
    return OpenScheduleFileAt(*path);
}

int CTarvexDlg::OpenScheduleFileAt(const QString& path) {
    int result = 1;
    if (ReadScheduleShowingFailures(path, m_table, &result)) {
        m_document->Remember(path);
    }
    return result;
}

bool CTarvexDlg::ReadScheduleShowingFailures(const QString& path, ProgramTable& into, int* result) {
    switch (ReadScheduleFile(QFile::encodeName(path).toStdString(), into)) {
        case FileStatus::Ok:
            return true;
        case FileStatus::WrongLength:
            ShowBox(tr("文件%1, 长度不对！").arg(QFileInfo(path).absoluteFilePath()),
                    MessageIcon::Plain);
            return false;
        case FileStatus::ReadFailed:
            // The file opened and had the right length, but its bytes did not all arrive: the
            // table is untouched. The result stays 1, kept for files that could not be opened.
            ShowBox(tr("打开文件失败"), MessageIcon::Plain);
            return false;
        case FileStatus::OpenFailed:
        case FileStatus::WriteFailed:
            break;
    }
    ShowBox(tr("打开文件失败"), MessageIcon::Plain);
    if (result != nullptr) {
        *result = 0;
    }
    return false;
}

void CTarvexDlg::OpenAtStart(const QString& path) {
    OpenScheduleFileAt(path);
    m_page1->ShowReplacedTable();
}

bool CTarvexDlg::MayClose() {
    if (!m_document->Modified()) {
        return true;
    }
    const int answer = m_services.Ask(this, ApplicationName(), tr("程序已修改，是否保存？"),
                                      {tr("保存"), tr("不保存"), tr("取消")});
    switch (answer) {
        case 0:
            // The window names its file, so that is where the schedule goes; the chooser only
            // asks for a name the schedule does not have yet. Closes only once the table is in a
            // file: a cancelled or failed save keeps it open.
            if (m_document->FilePath().isEmpty()) {
                SaveScheduleFile();
            } else {
                SaveScheduleFileAt(m_document->FilePath());
            }
            return !m_document->Modified();
        case 1:
            return true;
        default:
            return false;
    }
}

void CTarvexDlg::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
