#include "ui/serial/page3.h"

#include <algorithm>
#include <cstring>

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "app/tarvex_dlg.h"
#include "serial/adapter_description.h"
#include "serial/com_ports.h"
#include "ui/common/dialog_units.h"
#include "ui/serial/address_chooser.h"
#include "ui/serial/port_follower.h"
#include "ui/serial/unit_finder.h"

namespace {

// Positions and sizes in dialog units.
constexpr int LIST_X = 88;
constexpr int PORT_LIST_Y = 45;
constexpr int BAUD_LIST_Y = 70;
constexpr int LIST_WIDTH = 48;
constexpr int LABEL_X = 53;
constexpr int PORT_LABEL_Y = 46;
constexpr int BAUD_LABEL_Y = 74;
constexpr int LABEL_WIDTH = 26;
constexpr int LABEL_HEIGHT = 8;
constexpr int DEVICE_GAP = 6;
constexpr int PAGE_WIDTH = 427;
constexpr int BUTTON_X = 56;
constexpr int BUTTON_Y = 100;
constexpr int BUTTON_WIDTH = 83;
constexpr int BUTTON_HEIGHT = 23;
constexpr int HINT_GAP = 10;    // between the find row and the hint
constexpr int FIND_GAP = 10;    // between the baud list and the find row
constexpr int HINT_MARGIN = 7;  // right and bottom

constexpr int DEFAULT_BAUD_ITEM = 2;  // 115200

QString ReasonText(const tarvex::PortDiagnosis& d) {
    switch (d.verdict) {
        case tarvex::PortVerdict::NotSerial:
            return QCoreApplication::translate("CPage3", "它不是串口设备");
        case tarvex::PortVerdict::NotADevice:
            return QCoreApplication::translate("CPage3", "它不是设备");
        case tarvex::PortVerdict::NoResponse:
            return QCoreApplication::translate("CPage3", "设备没有响应（输入/输出错误）");
        case tarvex::PortVerdict::Gone:
            return QCoreApplication::translate("CPage3", "设备已不存在");
        default:
            return QString::fromLocal8Bit(std::strerror(d.error));
    }
}

QString DeviceName(const tarvex::PortDiagnosis& d) {
    return QCoreApplication::translate("CPage3", "%1（Com%2）")
        .arg(QString::fromStdString(d.device))
        .arg(d.comNumber);
}

}  // namespace

QString PortHintText(const std::vector<PortProblem>& problems) {
    std::vector<tarvex::PortDiagnosis> diagnoses;
    for (const PortProblem& problem : problems) {
        diagnoses.push_back(tarvex::AdviseOn(problem));
    }
    QStringList lines;
    for (const tarvex::AdviceGroup& group : tarvex::GroupAdvice(diagnoses)) {
        QStringList names;
        for (const tarvex::PortDiagnosis& d : group.devices) {
            names << DeviceName(d);
        }
        const QString devices = names.join(QCoreApplication::translate("CPage3", "、"));
        const QString groupName = QString::fromStdString(group.first.group);
        switch (group.first.verdict) {
            case tarvex::PortVerdict::JoinGroup:
                lines << QCoreApplication::translate(
                             "CPage3",
                             "无权打开 %1：请把用户加入 %2 组：sudo usermod -aG %2 $USER，"
                             "然后重新登录。")
                             .arg(devices, groupName);
                break;
            case tarvex::PortVerdict::LogInAgain:
                lines << QCoreApplication::translate(
                             "CPage3",
                             "无权打开 %1：用户已加入 %2 组，但本次登录还没有生效，请注销后重新"
                             "登录。")
                             .arg(devices, groupName);
                break;
            case tarvex::PortVerdict::AskAdmin:
                lines << QCoreApplication::translate(
                             "CPage3", "无权打开 %1：请让管理员为本用户开放读写权限。")
                             .arg(devices);
                break;
            case tarvex::PortVerdict::Busy:
                lines << QCoreApplication::translate("CPage3", "%1被其他程序占用。").arg(devices);
                break;
            case tarvex::PortVerdict::Opens:
            case tarvex::PortVerdict::Placeholder:
                break;  // GroupAdvice leaves them out
            default:
                lines << QCoreApplication::translate("CPage3", "无法打开 %1：%2。")
                             .arg(devices, ReasonText(group.first));
                break;
        }
    }
    return lines.join(QStringLiteral("\n\n"));
}

CPage3::CPage3(CTarvexDlg& dlg, QWidget* parent) : CTabPage(parent), m_dlg(dlg) {
    setObjectName(QStringLiteral("page3"));
    CreateControls();
    FillLists();
    PlaceControls();

    const int port = m_portCombo->currentIndex();
    // With no port found nothing is chosen; the window then keeps the 0 its own initialisation
    // gave it rather than reading past the list.
    if (port >= 0) {
        m_dlg.m_portNumber = m_portList[port];
    }
    m_chosen = port >= 0;
    m_dlg.m_baudRate = BAUD_RATES[static_cast<std::size_t>(m_baudCombo->currentIndex())];
    ShowChosenDevice();
    ShowPortHints(tarvex::ProbePorts());
    m_follower = new CPortFollower(this);
    ConnectSignals();
}

void CPage3::CreateControls() {
    m_portCombo = new QComboBox(this);
    m_portCombo->setObjectName(QStringLiteral("combo1001"));
    m_portCombo->setAccessibleName(tr("串口号"));
    m_portCombo->setFocusPolicy(Qt::StrongFocus);

    m_baudCombo = new QComboBox(this);
    m_baudCombo->setObjectName(QStringLiteral("combo1004"));
    m_baudCombo->setAccessibleName(tr("波特率"));
    m_baudCombo->setFocusPolicy(Qt::StrongFocus);
    // Every transfer runs at 115200; the list shows the rate but cannot change it.
    m_baudCombo->setEnabled(false);

    m_openButton = NewButton(tr("打开串口"), QStringLiteral("button1003"), this);
    // Every transfer opens and closes the port itself; the button stays out of the way.
    m_openButton->hide();

    m_portLabel = new QLabel(tr("串口号"), this);
    m_portLabel->setBuddy(m_portCombo);
    m_baudLabel = new QLabel(tr("波特率"), this);
    m_baudLabel->setBuddy(m_baudCombo);

    // Linux does not call its ports COMn: the device behind the chosen number stands beside the
    // list, and every item carries its own as a tooltip.
    m_deviceLabel = new QLabel(this);
    m_deviceLabel->setObjectName(QStringLiteral("portDevice"));
    m_deviceLabel->setAccessibleName(tr("串口设备"));
    m_deviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_deviceLabel->setWordWrap(true);
    m_deviceLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // A port that exists but cannot be opened is not offered; without a word here an operator
    // lacking permission would face an empty list. Selectable, so the command can be copied.
    m_hintLabel = new QLabel(this);
    m_hintLabel->setObjectName(QStringLiteral("portHints"));
    m_hintLabel->setAccessibleName(tr("串口提示"));
    m_hintLabel->setTextFormat(Qt::PlainText);
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_hintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_hintLabel->hide();
    CreateFindControls();
    m_addressChooser = new CAddressChooser(this);
}

void CPage3::PlaceControls() {
    const DialogBaseUnits units(font());

    // The lists are as wide as the classic ones unless the font needs more for "115200".
    const int listWidth = std::max(units.ToPixelsX(LIST_WIDTH), m_baudCombo->sizeHint().width());
    const int listHeight =
        std::max(m_portCombo->sizeHint().height(), m_baudCombo->sizeHint().height());
    const int listX = units.ToPixelsX(LIST_X);
    // The port list is wide enough for a marked item ("Com39 · 已应答"): the baud list's frame
    // and arrow around that text.
    const QFontMetrics metrics(m_portCombo->font());
    const int frame =
        m_baudCombo->sizeHint().width() - metrics.horizontalAdvance(QStringLiteral("115200"));
    const int portWidth =
        std::max(listWidth, frame + metrics.horizontalAdvance(tr("Com39 · 已应答")));
    m_portCombo->setGeometry(listX, units.ToPixelsY(PORT_LIST_Y), portWidth, listHeight);
    m_baudCombo->setGeometry(listX, units.ToPixelsY(BAUD_LIST_Y), listWidth, listHeight);

    // The labels keep their classic places; they grow with the font so no glyph is cut, and stay
    // clear of the lists.
    const auto placeLabel = [&](QLabel* label, int y) {
        const int width = std::max(units.ToPixelsX(LABEL_WIDTH), label->sizeHint().width());
        const int height = std::max(units.ToPixelsY(LABEL_HEIGHT), label->sizeHint().height());
        label->setGeometry(std::min(units.ToPixelsX(LABEL_X), listX - width - 2),
                           units.ToPixelsY(y), width, height);
    };
    placeLabel(m_portLabel, PORT_LABEL_Y);
    placeLabel(m_baudLabel, BAUD_LABEL_Y);

    // Two lines, so that a long virtual-port path and an adapter's description both show.
    const int deviceX = listX + portWidth + units.ToPixelsX(DEVICE_GAP);
    m_deviceLabel->setGeometry(deviceX, m_portCombo->y(),
                               std::max(0, units.ToPixelsX(PAGE_WIDTH) - deviceX),
                               std::max(listHeight, 2 * metrics.lineSpacing() + 2));

    m_openButton->setGeometry(units.ToPixels(BUTTON_X, BUTTON_Y, BUTTON_WIDTH, BUTTON_HEIGHT));
    setTabOrder(m_portCombo, m_baudCombo);
    PlaceFindControls(m_baudCombo->geometry().bottom() + 1 + units.ToPixelsY(FIND_GAP));
    PlaceHint();
}

void CPage3::PlaceHint() {
    // From the labels' left edge to the page's right, and down to the page's bottom: the page's
    // real size is only known once the window has placed it.
    const DialogBaseUnits units(font());
    const int x = units.ToPixelsX(LABEL_X);
    const int right = std::min(width(), units.ToPixelsX(PAGE_WIDTH)) - units.ToPixelsX(HINT_MARGIN);
    const int chooserY = m_findButton->geometry().bottom() + 1 + units.ToPixelsY(HINT_GAP);
    m_addressChooser->setGeometry(x, chooserY, std::max(0, right - x),
                                  m_addressChooser->sizeHint().height());
    const int y = m_addressChooser->geometry().bottom() + 1 + units.ToPixelsY(HINT_GAP);
    const int bottom = height() - units.ToPixelsY(HINT_MARGIN);
    m_hintLabel->setGeometry(x, y, std::max(0, right - x), std::max(0, bottom - y));
}

void CPage3::ShowPortHints(std::vector<tarvex::PortInfo> ports) {
    // Read with the list: what is said is what was true when the list was made. A port the list
    // offers is never also described as failing, should it have changed in between.
    m_lastPorts = ports;
    const auto offered = [this](const tarvex::PortInfo& info) {
        return std::find(std::begin(m_portList), std::end(m_portList), info.comNumber) !=
               std::end(m_portList);
    };
    ports.erase(std::remove_if(ports.begin(), ports.end(), offered), ports.end());
    m_problemHints = PortHintText(tarvex::FindPortProblems(ports));
    ShowHintText();
}

void CPage3::ShowHintText() {
    const QString chosen = ChosenPortHint(m_lastPorts);
    QString hints = m_problemHints;
    if (!chosen.isEmpty()) {
        hints = hints.isEmpty() ? chosen : chosen + QStringLiteral("\n\n") + hints;
    }
    m_hintLabel->setText(hints);
    m_hintLabel->setVisible(!hints.isEmpty());
}

void CPage3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceHint();
}

void CPage3::FillLists() {
    for (const std::int32_t rate : BAUD_RATES) {
        m_baudCombo->addItem(QString::asprintf("%d", rate));
    }
    m_baudCombo->setCurrentIndex(DEFAULT_BAUD_ITEM);

    const int count = tarvex::CSerialPort::ListPorts(m_portList);
    for (int i = 0; i < count; ++i) {
        m_portCombo->addItem(QString());
        SetPortItem(i, m_portList[i]);
    }
    m_portCombo->setCurrentIndex(count > 0 ? 0 : -1);
}

void CPage3::ConnectSignals() {
    // `activated` comes only from the operator (mouse, keys, wheel), never from the page's own
    // filling of the list.
    connect(m_portCombo, &QComboBox::activated, this, &CPage3::OnPortChanged);
    connect(m_openButton, &QPushButton::clicked, this, &CPage3::OnOpenButton);
    connect(m_follower, &CPortFollower::PortsChanged, this, &CPage3::RefreshPorts);
    connect(m_findButton, &QPushButton::clicked, this, &CPage3::OnFindButton);
    connect(m_cancelFindButton, &QPushButton::clicked, this, &CPage3::OnCancelFind);
    connect(m_finder, &CUnitFinder::Progressed, this, &CPage3::OnFindProgress);
    connect(m_addressChooser, &CAddressChooser::AddressChosen, this,
            [this](const QString& address) { m_dlg.m_address = address.toStdString(); });
}

void CPage3::OnPortChanged() {
    const int port = m_portCombo->currentIndex();
    if (port < 0 || port >= tarvex::PORT_LIST_SIZE) {
        return;
    }
    m_dlg.m_portNumber = m_portList[port];
    m_chosen = true;
    m_addressChooser->ClearChoice();  // the COM list's port is the line again
    ShowChosenDevice();
    ShowHintText();
}

void CPage3::OnOpenButton() {
    if (!m_dlg.m_port->IsOpen()) {
        // OpenPort shows its own warning when the port cannot be opened.
        m_dlg.OpenPort();
        return;
    }
    // The link's own closing: the shutdown and the settling pause every other closing takes.
    m_dlg.ClosePort();
    m_openButton->setText(tr("打开串口"));
}

void CPage3::ShowChosenDevice() {
    const int port = m_portCombo->currentIndex();
    const QString device =
        port >= 0 ? m_portCombo->itemData(port, DEVICE_LABEL_ROLE).toString() : QString();
    const QString tip =
        port >= 0 ? m_portCombo->itemData(port, Qt::ToolTipRole).toString() : QString();
    if (port >= 0) {
        m_chosenDevice = device;
    }
    m_deviceLabel->setText(device);
    m_deviceLabel->setToolTip(tip);
    m_portCombo->setToolTip(tip);
}
