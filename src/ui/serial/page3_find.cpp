// The serial page's "查找设备": its buttons and status, and what the page does with a find.
#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/tarvex_dlg.h"
#include "ui/common/dialog_units.h"
#include "ui/serial/page3.h"
#include "ui/serial/unit_finder.h"

namespace {

// Positions and sizes in dialog units.
constexpr int FIND_X = 53;
constexpr int FIND_WIDTH = 60;
constexpr int CANCEL_WIDTH = 40;
constexpr int BUTTON_HEIGHT = 14;
constexpr int GAP = 6;
constexpr int PAGE_WIDTH = 427;
constexpr int MARGIN = 7;

// NO_PORT stands for the line chosen by its address, which the find then tries alone.
QString PortName(unsigned com, const std::string& address) {
    return com == tarvex::NO_PORT ? QString::fromStdString(address)
                                  : QStringLiteral("Com%1").arg(com);
}

QString PortNames(const std::vector<unsigned>& ports, const std::string& address) {
    QStringList names;
    for (const unsigned com : ports) {
        names << PortName(com, address);
    }
    return names.join(QCoreApplication::translate("CPage3", "、"));
}

}  // namespace

void CPage3::CreateFindControls() {
    m_findButton = NewButton(tr("查找设备"), QStringLiteral("findUnit"), this);
    m_findButton->setToolTip(tr("向列出的每个串口发送握手帧，找出有设备应答的串口"));
    m_cancelFindButton = NewButton(tr("取消"), QStringLiteral("cancelFind"), this);
    m_cancelFindButton->setAccessibleName(tr("取消查找"));
    m_cancelFindButton->hide();
    m_findStatus = new QLabel(this);
    m_findStatus->setObjectName(QStringLiteral("findStatus"));
    m_findStatus->setAccessibleName(tr("查找结果"));
    m_findStatus->setTextFormat(Qt::PlainText);
    m_findStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_finder = new CUnitFinder(m_dlg, this);
}

void CPage3::PlaceFindControls(int y) {
    const DialogBaseUnits units(font());
    const int height = std::max(units.ToPixelsY(BUTTON_HEIGHT), m_findButton->sizeHint().height());
    const int findWidth = std::max(units.ToPixelsX(FIND_WIDTH), m_findButton->sizeHint().width());
    const int cancelWidth =
        std::max(units.ToPixelsX(CANCEL_WIDTH), m_cancelFindButton->sizeHint().width());
    int x = units.ToPixelsX(FIND_X);
    // "取消" takes the find button's place while a find runs.
    const int width = std::max(findWidth, cancelWidth);
    m_findButton->setGeometry(x, y, width, height);
    m_cancelFindButton->setGeometry(x, y, width, height);
    x += width + units.ToPixelsX(GAP);
    m_findStatus->setGeometry(x, y, std::max(0, units.ToPixelsX(PAGE_WIDTH - MARGIN) - x), height);
    setTabOrder(m_baudCombo, m_findButton);
    setTabOrder(m_findButton, m_cancelFindButton);
}

void CPage3::OnFindButton() {
    if (m_finder->Running()) {
        return;
    }
    if (m_dlg.IsBusy()) {
        m_findStatus->setText(tr("正在传输，传输结束后才能查找设备。"));
        return;
    }
    std::vector<unsigned> ports;
    for (int i = 0; i < m_portCombo->count(); ++i) {
        ports.push_back(m_portCombo->itemData(i, COM_ROLE).toUInt());
    }
    // A line chosen by its address is the one the transfers use, and the one to try.
    const std::vector<unsigned> tried =
        m_dlg.m_address.empty() ? ports : std::vector<unsigned>{tarvex::NO_PORT};
    m_answered.clear();
    m_echoes.clear();
    for (int i = 0; i < m_portCombo->count(); ++i) {
        SetPortItem(i, ports[static_cast<std::size_t>(i)]);
    }
    if (tried.empty()) {
        m_findStatus->setText(tr("没有可以查找的串口。"));
        return;
    }
    m_findButton->setEnabled(false);
    m_findButton->hide();
    m_cancelFindButton->show();
    m_finder->Start(tried);
}

void CPage3::OnCancelFind() {
    m_finder->Cancel();
}

void CPage3::OnFindProgress(const tarvex::ProbeProgress& progress) {
    switch (progress.event) {
        case tarvex::ProbeEvent::Trying:
            m_findStatus->setText(
                (progress.comNumber == tarvex::NO_PORT
                     ? tr("正在查找设备：%1（%2/%3）…").arg(QString::fromStdString(m_dlg.m_address))
                     : tr("正在查找设备：Com%1（%2/%3）…").arg(progress.comNumber))
                    .arg(progress.index + 1)
                    .arg(progress.count));
            break;
        case tarvex::ProbeEvent::PortDone:
            if (!progress.results.empty()) {
                MarkFound(progress.results.back());
            }
            break;
        case tarvex::ProbeEvent::Finished:
        case tarvex::ProbeEvent::Cancelled:
            EndFind(progress);
            break;
    }
}

void CPage3::MarkFound(const tarvex::ProbePortResult& result) {
    switch (result.outcome) {
        case tarvex::ProbeOutcome::Answered:
            m_answered.insert(result.comNumber);
            break;
        case tarvex::ProbeOutcome::Echo:
            m_echoes.insert(result.comNumber);
            break;
        case tarvex::ProbeOutcome::Silent:
        case tarvex::ProbeOutcome::NotOpened:
            return;
    }
    const int item = IndexOfPort(result.comNumber);
    if (item >= 0) {
        SetPortItem(item, result.comNumber);
    }
}

void CPage3::EndFind(const tarvex::ProbeProgress& progress) {
    m_cancelFindButton->hide();
    m_findButton->setEnabled(true);
    m_findButton->show();
    std::vector<unsigned> answered;
    std::vector<unsigned> echoes;
    for (const tarvex::ProbePortResult& result : progress.results) {
        if (m_answered.count(result.comNumber) != 0) {
            answered.push_back(result.comNumber);
        } else if (m_echoes.count(result.comNumber) != 0) {
            echoes.push_back(result.comNumber);
        }
    }
    // A loopback plug looks like the unit to a bare handshake; saying where one was found tells
    // the operator why that port is not chosen.
    const QString echoNote =
        echoes.empty() ? QString()
                       : tr("（%1 回显，不是设备）").arg(PortNames(echoes, m_dlg.m_address));
    if (progress.event == tarvex::ProbeEvent::Cancelled) {
        // What answered before the cancel keeps its mark; nothing is chosen for the operator.
        m_findStatus->setText(tr("已取消查找。"));
    } else if (answered.empty()) {
        m_findStatus->setText(
            echoes.empty() ? tr("没有串口应答：请检查连接线、设备电源和波特率。")
                           : tr("没有设备应答：%1 回显，不是设备；请检查连接线、设备电源和波特率。")
                                 .arg(PortNames(echoes, m_dlg.m_address)));
    } else {
        // As the operator's own choice of that item.
        const int item = IndexOfPort(answered.front());
        if (item >= 0) {
            m_portCombo->setCurrentIndex(item);
            OnPortChanged();
        }
        // With a line chosen by its address only that line was tried: one answer at most.
        m_findStatus->setText(
            (answered.size() == 1
                 ? tr("找到设备：%1 已应答").arg(PortNames(answered, m_dlg.m_address))
                 : tr("找到设备：%1 已应答，已选 Com%2")
                       .arg(PortNames(answered, m_dlg.m_address))
                       .arg(answered.front())) +
            echoNote + tr("。"));
    }
    if (m_refreshPending) {
        RefreshPorts();
    }
}
