#include "ui/serial/address_chooser.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "serial/other_devices.h"
#include "serial/port_address.h"

namespace {

constexpr int PATH_ROLE = Qt::UserRole;  // where addItem keeps its data

}  // namespace

CAddressChooser::CAddressChooser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("addressChooser"));
    setAccessibleName(tr("其他设备和网络地址"));

    // The labels carry no buddy: the page's own two lists are the ones named by a label, and
    // these controls are named for assistive technology directly.
    m_devicesLabel = new QLabel(tr("其他设备"), this);
    m_devices = new QComboBox(this);
    m_devices->setObjectName(QStringLiteral("otherDevices"));
    m_devices->setAccessibleName(tr("其他设备"));
    m_devices->setFocusPolicy(Qt::StrongFocus);
    m_devices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_devices->setToolTip(tr("串口号列表之外的串口设备"));

    m_editLabel = new QLabel(tr("网络地址"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("networkAddress"));
    m_edit->setAccessibleName(tr("网络地址"));
    m_edit->setPlaceholderText(tr("tcp://主机:端口 或 rfc2217://主机:端口"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setToolTip(
        tr("串口服务器（如 ser2net）上的设备：tcp:// 为原始 TCP 端口，串口参数由服务器"
           "设定；rfc2217:// 为 RFC 2217 的 telnet 端口，串口参数由本机设定"));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("addressStatus"));
    m_status->setAccessibleName(tr("所选地址"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two lines is kept, so the page below does not move as the text comes and goes.
    m_status->setMinimumHeight(2 * m_status->fontMetrics().lineSpacing());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_devicesLabel, 0, 0);
    layout->addWidget(m_devices, 0, 1);
    layout->addWidget(m_editLabel, 1, 0);
    layout->addWidget(m_edit, 1, 1);
    layout->addWidget(m_status, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    Refresh();
    // `activated` and `textEdited` come from the operator only, never from the filling.
    connect(m_devices, &QComboBox::activated, this, &CAddressChooser::OnDeviceActivated);
    connect(m_edit, &QLineEdit::textEdited, this, &CAddressChooser::OnEdited);
}

void CAddressChooser::SetDeviceDir(const QString& dir) {
    m_deviceDir = dir;
    Refresh();
}

void CAddressChooser::Refresh() {
    const QString chosen = m_devices->currentData(PATH_ROLE).toString();
    m_devices->clear();
    m_devices->addItem(tr("（不使用）"), QString());
    int keep = 0;
    for (const tarvex::OtherDevice& device :
         tarvex::ListOtherSerialDevices(m_deviceDir.toStdString())) {
        const QString path = QString::fromStdString(device.path);
        const QString node = QString::fromStdString(device.node);
        m_devices->addItem(path, path);
        m_devices->setItemData(m_devices->count() - 1, path == node ? path : path + " → " + node,
                               Qt::ToolTipRole);
        if (!chosen.isEmpty() && path == chosen) {
            keep = m_devices->count() - 1;
        }
    }
    m_devices->setCurrentIndex(keep);
    // A chosen device that has gone gives the choice back to the COM list; the edit's address
    // is the operator's own text and stays.
    if (!chosen.isEmpty() && keep == 0 && m_address == chosen) {
        SetChoice(QString());
    }
}

void CAddressChooser::ClearChoice() {
    m_devices->setCurrentIndex(0);
    m_edit->clear();
    SetChoice(QString());
}

void CAddressChooser::OnDeviceActivated(int index) {
    // One choice at a time: a device takes the place of a typed address.
    m_edit->clear();
    SetChoice(index > 0 ? m_devices->itemData(index, PATH_ROLE).toString() : QString());
}

void CAddressChooser::OnEdited(const QString& text) {
    m_devices->setCurrentIndex(0);
    // Whatever is typed is the choice, a bad address too: a transfer then says it cannot open
    // it, rather than going to the COM list's port unasked.
    SetChoice(text.trimmed());
}

void CAddressChooser::SetChoice(const QString& address) {
    const bool changed = address != m_address;
    m_address = address;
    ShowStatus();
    if (changed) {
        emit AddressChosen(m_address);
    }
}

void CAddressChooser::ShowStatus() {
    QString text;
    if (!m_address.isEmpty()) {
        const tarvex::AddressParse parse = tarvex::ParsePortAddress(m_address.toStdString());
        if (!parse.ok) {
            text = tr("地址不对：%1").arg(QString::fromStdString(parse.error));
        } else if (parse.address.kind == tarvex::AddressKind::Com) {
            text = tr("Com%1 请在串口号列表中选择。").arg(parse.address.comNumber);
        } else if (parse.address.kind == tarvex::AddressKind::Tcp) {
            text = tr("传输使用 %1（原始 TCP，串口参数由服务器设定）")
                       .arg(QString::fromStdString(parse.address.text));
        } else if (parse.address.kind == tarvex::AddressKind::Rfc2217) {
            text = tr("传输使用 %1（RFC 2217，串口参数由本机设定）")
                       .arg(QString::fromStdString(parse.address.text));
        } else {
            text = tr("传输使用 %1").arg(m_address);
        }
    }
    m_status->setText(text);
}
