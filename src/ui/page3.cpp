#include "ui/page3.h"

#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/tarvex_dlg.h"
#include "serial/com_ports.h"
#include "ui/dialog_units.h"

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

constexpr int DEFAULT_BAUD_ITEM = 2;  // 115200
constexpr unsigned SHUTDOWN_PAUSE_MS = 500;

// What COM n stands for on this machine: its device, and for a virtual port also the device
// the link leads to.
QString DeviceText(unsigned com) {
    const QString path = QString::fromStdString(tarvex::ComDevicePath(com));
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return QStringLiteral("%1 → %2").arg(path, info.symLinkTarget());
    }
    return path;
}

}  // namespace

CPage3::CPage3(CTarvexDlg& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg) {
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
    m_dlg.m_baudRate = BAUD_RATES[static_cast<std::size_t>(m_baudCombo->currentIndex())];
    ShowChosenDevice();
    ConnectSignals();
}

void CPage3::CreateControls() {
    m_portCombo = new QComboBox(this);
    m_portCombo->setObjectName(QStringLiteral("combo1001"));
    m_portCombo->setAccessibleName(QStringLiteral("串口号"));
    m_portCombo->setFocusPolicy(Qt::StrongFocus);

    m_baudCombo = new QComboBox(this);
    m_baudCombo->setObjectName(QStringLiteral("combo1004"));
    m_baudCombo->setAccessibleName(QStringLiteral("波特率"));
    m_baudCombo->setFocusPolicy(Qt::StrongFocus);
    // Every transfer runs at 115200; the list shows the rate but cannot change it.
    m_baudCombo->setEnabled(false);

    m_openButton = new QPushButton(QStringLiteral("打开串口"), this);
    m_openButton->setObjectName(QStringLiteral("button1003"));
    m_openButton->setAccessibleName(m_openButton->text());
    m_openButton->setAutoDefault(false);
    m_openButton->setDefault(false);
    // Every transfer opens and closes the port itself; the button stays out of the way.
    m_openButton->hide();

    m_portLabel = new QLabel(QStringLiteral("串口号"), this);
    m_portLabel->setBuddy(m_portCombo);
    m_baudLabel = new QLabel(QStringLiteral("波特率"), this);
    m_baudLabel->setBuddy(m_baudCombo);

    // Linux does not call its ports COMn: the device behind the chosen number stands beside the
    // list, and every item carries its own as a tooltip.
    m_deviceLabel = new QLabel(this);
    m_deviceLabel->setObjectName(QStringLiteral("portDevice"));
    m_deviceLabel->setAccessibleName(QStringLiteral("串口设备"));
    m_deviceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void CPage3::PlaceControls() {
    const DialogBaseUnits units(font());

    // The lists are as wide as the classic ones unless the font needs more for "115200".
    const int listWidth = std::max(units.ToPixelsX(LIST_WIDTH), m_baudCombo->sizeHint().width());
    const int listHeight =
        std::max(m_portCombo->sizeHint().height(), m_baudCombo->sizeHint().height());
    const int listX = units.ToPixelsX(LIST_X);
    m_portCombo->setGeometry(listX, units.ToPixelsY(PORT_LIST_Y), listWidth, listHeight);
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

    const int deviceX = listX + listWidth + units.ToPixelsX(DEVICE_GAP);
    m_deviceLabel->setGeometry(deviceX, m_portCombo->y(),
                               std::max(0, units.ToPixelsX(PAGE_WIDTH) - deviceX), listHeight);

    m_openButton->setGeometry(units.ToPixels(BUTTON_X, BUTTON_Y, BUTTON_WIDTH, BUTTON_HEIGHT));
    setTabOrder(m_portCombo, m_baudCombo);
}

void CPage3::FillLists() {
    for (const std::int32_t rate : BAUD_RATES) {
        m_baudCombo->addItem(QString::asprintf("%d", rate));
    }
    m_baudCombo->setCurrentIndex(DEFAULT_BAUD_ITEM);

    const int count = tarvex::CSerialPort::ListPorts(m_portList);
    for (int i = 0; i < count; ++i) {
        const unsigned com = m_portList[i];
        m_portCombo->addItem(QString::asprintf("Com%u", com));
        m_portCombo->setItemData(i, DeviceText(com), Qt::ToolTipRole);
    }
    m_portCombo->setCurrentIndex(count > 0 ? 0 : -1);
}

void CPage3::ConnectSignals() {
    // `activated` comes only from the operator (mouse, keys, wheel), never from the page's own
    // filling of the list.
    connect(m_portCombo, &QComboBox::activated, this, &CPage3::OnPortChanged);
    connect(m_openButton, &QPushButton::clicked, this, &CPage3::OnOpenButton);
}

void CPage3::OnPortChanged() {
    const int port = m_portCombo->currentIndex();
    if (port < 0 || port >= tarvex::PORT_LIST_SIZE) {
        return;
    }
    m_dlg.m_portNumber = m_portList[port];
    ShowChosenDevice();
}

void CPage3::OnOpenButton() {
    if (!m_dlg.m_port->IsOpen()) {
        // OpenPort shows its own warning when the port cannot be opened.
        m_dlg.OpenPort();
        return;
    }
    m_dlg.m_port->SignalShutdown();
    m_dlg.Services().Pause(SHUTDOWN_PAUSE_MS);
    m_openButton->setText(QStringLiteral("打开串口"));
}

void CPage3::ShowChosenDevice() {
    const int port = m_portCombo->currentIndex();
    const QString device =
        port >= 0 ? m_portCombo->itemData(port, Qt::ToolTipRole).toString() : QString();
    m_deviceLabel->setText(device);
    m_deviceLabel->setToolTip(device);
    m_portCombo->setToolTip(device);
}

void CPage3::keyPressEvent(QKeyEvent* event) {
    // The page's default action is empty: Enter neither closes nor hides it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
