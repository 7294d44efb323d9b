// The serial settings page: the COM ports that could be opened at start-up, why the devices found
// beside them could not, the one the operator chose, and the fixed baud rate. It writes the
// number and the rate into the main window, which opens the port at the start of every transfer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <QString>
#include <QWidget>

#include "ui/common/tab_page.h"

#include "link/unit_probe.h"
#include "serial/adapter_description.h"
#include "serial/com_ports.h"
#include "serial/port_diagnosis.h"
#include "serial/serial_port.h"

class CAddressChooser;
class CTarvexDlg;
class CPortFollower;
class CUnitFinder;
class QComboBox;
class QLabel;
class QPushButton;

// The page words the verdicts of the port diagnosis; its facts and rules live there.
using tarvex::GroupRemedy;
using tarvex::PortProblem;

// What the page says about `problems`: one sentence per remedy, devices with the same remedy
// named together in COM order, the sentences parted by an empty line; "" when nothing is worth
// saying.
QString PortHintText(const std::vector<PortProblem>& problems);

// What an item of the port list says about COM `com` and its `device` text: the device label's
// line ("Com0 — /dev/ttyUSB0 · FT232R USB UART · FTDI · A10KZ3Q1" for a described adapter, the
// device alone otherwise) and the item's tooltip (the same, then the stable by-id name).
struct PortItemTexts {
    QString label;
    QString tip;
};
PortItemTexts DescribePortItem(unsigned com, const QString& device,
                               const tarvex::AdapterDescription& adapter);

class CPage3 : public CTabPage {
    Q_OBJECT

  public:
    // The baud rates offered, in the order of the baud list's items.
    static constexpr std::array<std::int32_t, 3> BAUD_RATES = {9600, 19200, 115200};
    // What a port item holds beside its text and tooltip: the device label's line, its number.
    static constexpr int DEVICE_LABEL_ROLE = Qt::UserRole + 1;
    static constexpr int COM_ROLE = Qt::UserRole + 2;

    // Created once by the main window's initialisation, after it has set m_portNumber and
    // m_baudRate to 0. Lists the ports once and sets both members of the window; when no port
    // was found the window keeps port number 0, so a transfer start reports "打开Com0 失败".
    CPage3(CTarvexDlg& dlg, QWidget* parent);

    // A selection change of the port list by the operator: the window's port number follows at
    // once; an open port stays open on its old number until the next OpenPort.
    void OnPortChanged();
    // The (hidden) open button: opens the port when it is closed, otherwise shuts it down.
    void OnOpenButton();

    // Reads the ports again and brings the list up to date in place, in COM order: ports that
    // became openable are added, those gone are removed. The chosen number stays chosen while it
    // is listed; when it is not, m_portNumber keeps it, no item is selected and the hint says so,
    // and it is chosen again once it is back. The device a transfer holds is never opened for
    // this. Runs on every change the port watcher reports.
    void RefreshPorts();

    // "查找设备": sends the handshake to every listed port in turn at the chosen baud rate, marks
    // those that answer ("Com3 · 已应答") and chooses the first as OnPortChanged would. Not while
    // a transfer runs; no transfer starts while it runs. "取消" ends it.
    void OnFindButton();
    void OnCancelFind();

    // Where the adapters' descriptions are read: libudev unless given another source (a recorded
    // enumeration). The items are described again at once.
    void SetAdapterSource(std::shared_ptr<tarvex::IUdevSource> source);

    // The COM numbers found at start-up, ascending, then NO_PORT; entry i belongs to item i of
    // m_portCombo.
    std::uint8_t m_portList[tarvex::PORT_LIST_SIZE] = {};
    QComboBox* m_portCombo = nullptr;
    QComboBox* m_baudCombo = nullptr;

    QPushButton* OpenButton() const { return m_openButton; }
    QLabel* DeviceLabel() const { return m_deviceLabel; }
    // Below the lists: why devices that exist were not offered; hidden when all is well.
    QLabel* HintLabel() const { return m_hintLabel; }
    QPushButton* FindButton() const { return m_findButton; }
    QPushButton* CancelFindButton() const { return m_cancelFindButton; }
    // Beside the find buttons: its progress, then what it found.
    QLabel* FindStatus() const { return m_findStatus; }
    CUnitFinder* Finder() const { return m_finder; }
    // Below the find row: devices outside the COM table and a network address.
    CAddressChooser* AddressChooser() const { return m_addressChooser; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void CreateControls();
    void FillLists();
    void SetPortItem(int index, unsigned com);
    void UpdatePortItems(const std::vector<unsigned>& listed);
    int IndexOfPort(unsigned com) const;
    QString ChosenPortHint(const std::vector<tarvex::PortInfo>& ports) const;
    void PlaceControls();
    void ConnectSignals();
    void ShowChosenDevice();
    void ShowPortHints(std::vector<tarvex::PortInfo> ports);
    void ShowHintText();
    void CreateFindControls();
    void PlaceFindControls(int y);
    void OnFindProgress(const tarvex::ProbeProgress& progress);
    // Marks a port the find heard from: answered, or an echo.
    void MarkFound(const tarvex::ProbePortResult& result);
    void EndFind(const tarvex::ProbeProgress& progress);
    void PlaceHint();

    CTarvexDlg& m_dlg;
    QLabel* m_portLabel = nullptr;
    QLabel* m_baudLabel = nullptr;
    QLabel* m_deviceLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    QPushButton* m_openButton = nullptr;
    CPortFollower* m_follower = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_cancelFindButton = nullptr;
    QLabel* m_findStatus = nullptr;
    CUnitFinder* m_finder = nullptr;
    CAddressChooser* m_addressChooser = nullptr;
    // The ports that answered the last find, and those that only sent back what they were sent;
    // their items say so.
    std::set<unsigned> m_answered;
    std::set<unsigned> m_echoes;
    // A change the watcher reported while a find held its ports; read once the find ends.
    bool m_refreshPending = false;
    std::shared_ptr<tarvex::IUdevSource> m_adapters = tarvex::LiveUdevSource();
    // Whether a number was ever chosen, at start-up or by the operator. Until then the first
    // port to appear is chosen, as start-up would have chosen it.
    bool m_chosen = false;
    // What the device label last said about the chosen port, for the hint once it has gone.
    QString m_chosenDevice;
    // The devices as last read, and what the hint says about those that do not open.
    std::vector<tarvex::PortInfo> m_lastPorts;
    QString m_problemHints;
};
