// The serial page's port list: its items, and how it follows the devices while the window runs.
#include <algorithm>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include "app/tarvex_dlg.h"
#include "serial/adapter_description.h"
#include "serial/com_ports.h"
#include "ui/serial/address_chooser.h"
#include "ui/serial/page3.h"
#include "ui/serial/unit_finder.h"

namespace {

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

PortItemTexts DescribePortItem(unsigned com, const QString& device,
                               const tarvex::AdapterDescription& adapter) {
    const QString description = QString::fromStdString(tarvex::DescriptionText(adapter));
    if (description.isEmpty()) {
        return {device, device};
    }
    const QString label = QStringLiteral("Com%1 — %2 · %3").arg(com).arg(device, description);
    const QString tip = adapter.byId.empty()
                            ? label
                            : label + QLatin1Char('\n') + QString::fromStdString(adapter.byId);
    return {label, tip};
}

void CPage3::SetPortItem(int index, unsigned com) {
    const PortItemTexts texts = DescribePortItem(
        com, DeviceText(com), tarvex::DescribeDevice(tarvex::ComDevicePath(com), *m_adapters));
    QString text = QString::asprintf("Com%u", com);
    if (m_answered.count(com) != 0) {
        text = tr("Com%1 · 已应答").arg(com);
    } else if (m_echoes.count(com) != 0) {
        text = tr("Com%1 · 回显，不是设备").arg(com);
    }
    m_portCombo->setItemText(index, text);
    m_portCombo->setItemData(index, texts.tip, Qt::ToolTipRole);
    m_portCombo->setItemData(index, texts.label, DEVICE_LABEL_ROLE);
    m_portCombo->setItemData(index, com, COM_ROLE);
}

void CPage3::SetAdapterSource(std::shared_ptr<tarvex::IUdevSource> source) {
    m_adapters = std::move(source);
    for (int i = 0; i < m_portCombo->count(); ++i) {
        SetPortItem(i, m_portCombo->itemData(i, COM_ROLE).toUInt());
    }
    ShowChosenDevice();
}

int CPage3::IndexOfPort(unsigned com) const {
    for (int i = 0; i < m_portCombo->count(); ++i) {
        if (m_portCombo->itemData(i, COM_ROLE).toUInt() == com) {
            return i;
        }
    }
    return -1;
}

void CPage3::UpdatePortItems(const std::vector<unsigned>& listed) {
    // In place rather than refilled, so that an item the operator is looking at stays put.
    for (int i = m_portCombo->count() - 1; i >= 0; --i) {
        const unsigned com = m_portCombo->itemData(i, COM_ROLE).toUInt();
        if (std::find(listed.begin(), listed.end(), com) == listed.end()) {
            m_answered.erase(com);
            m_echoes.erase(com);
            m_portCombo->removeItem(i);
        }
    }
    for (int at = 0; at < static_cast<int>(listed.size()); ++at) {
        const unsigned com = listed[static_cast<std::size_t>(at)];
        if (at >= m_portCombo->count() || m_portCombo->itemData(at, COM_ROLE).toUInt() != com) {
            m_portCombo->insertItem(at, QString());
        }
        // Also for an item kept: its adapter may have been described since (udev names it a
        // moment after the node appears).
        SetPortItem(at, com);
    }
    std::fill(std::begin(m_portList), std::end(m_portList), tarvex::NO_PORT);
    std::copy(listed.begin(), listed.end(), std::begin(m_portList));
}

void CPage3::RefreshPorts() {
    // A find holds one port after the other; read now, the list would lose the one it holds.
    if (m_finder != nullptr && m_finder->Running()) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    m_addressChooser->Refresh();
    // The device a transfer (or the open button) holds stays listed without being opened.
    std::vector<std::string> inUse;
    if (m_dlg.m_port->IsOpen() && !m_dlg.m_port->DevicePath().empty()) {
        inUse.push_back(m_dlg.m_port->DevicePath());
    }
    const std::vector<tarvex::PortInfo> ports = tarvex::ProbePorts(inUse);
    std::vector<unsigned> listed;
    for (const tarvex::PortInfo& info : ports) {
        if (info.state == tarvex::PortState::Available && listed.size() < tarvex::PORT_LIST_SIZE) {
            listed.push_back(info.comNumber);
        }
    }
    UpdatePortItems(listed);

    if (!m_chosen && !listed.empty()) {
        m_dlg.m_portNumber = static_cast<std::int32_t>(listed.front());
        m_chosen = true;
    }
    m_portCombo->setCurrentIndex(m_chosen ? IndexOfPort(static_cast<unsigned>(m_dlg.m_portNumber))
                                          : -1);
    ShowChosenDevice();
    ShowPortHints(ports);
}

QString CPage3::ChosenPortHint(const std::vector<tarvex::PortInfo>& ports) const {
    const unsigned chosen = static_cast<unsigned>(m_dlg.m_portNumber);
    if (!m_chosen || IndexOfPort(chosen) >= 0) {
        return QString();
    }
    const bool exists = std::any_of(ports.begin(), ports.end(), [chosen](const auto& info) {
        return info.comNumber == chosen;
    });
    if (exists) {
        return tr("所选的 Com%1 现在打不开，能打开时会重新选中。").arg(chosen);
    }
    const QString device = m_chosenDevice.isEmpty() ? QString() : tr("（%1）").arg(m_chosenDevice);
    return tr("所选的 Com%1%2已不存在：设备已拔出或已关闭。它回来后会重新选中。")
        .arg(chosen)
        .arg(device);
}
