// The serial page's devices outside the COM table and its network address, over real parts: the
// simulated unit on a pseudo-terminal reached through a device directory of the test's own, and
// through a real ser2net on loopback (raw TCP and RFC 2217). What is listed, what is chosen, and a
// download and a find through each.
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "support/combo_items.h"
#include "support/event_loop_wait.h"
#include "support/file_bytes.h"
#include "support/ser2net_process.h"
#include "support/test_window.h"
#include "support/unit_process.h"
#include "ui/serial/address_chooser.h"
#include "ui/serial/page3.h"
#include "ui/serial/unit_finder.h"

namespace {

constexpr int FIND_BOUND_MS = 20000;
constexpr int TRANSFER_BOUND_MS = 60000;

void FillTable(CTarvexDlg& dlg, unsigned seed) {
    for (std::size_t k = 0; k < tarvex::TABLE_SIZE; ++k) {
        dlg.m_table.bytes[k] = static_cast<std::uint8_t>(k * seed + 0xF3);  // 0xFF among them
    }
}

// As the operator picks an item of the list.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A download started as the program page starts it; true once its message came.
bool DownloadEnds(TestWindow& w) {
    w.services.realPauses = true;
    w.dlg->StartDownload();
    return RunEventLoopUntil([&] { return !w.services.messages.empty(); }, TRANSFER_BOUND_MS);
}

bool FindEnds(CPage3& page) {
    QTest::mouseClick(page.FindButton(), Qt::LeftButton);
    return RunEventLoopUntil([&] { return !page.Finder()->Running(); }, FIND_BOUND_MS);
}

}  // namespace

class Page3AddressTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void aDeviceOutsideTheComTableIsListedChosenAndDownloadedTo();
    void aNetworkAddressTypedIsUsedForTheDownloadAndTheFind_data();
    void aNetworkAddressTypedIsUsedForTheDownloadAndTheFind();
    void anAddressThatDoesNotOpenIsNamedInTheWarning_data();
    void anAddressThatDoesNotOpenIsNamedInTheWarning();
};

void Page3AddressTest::initTestCase() {
    QVERIFY2(QFile::exists(QString::fromStdString(unittest::UnitExecutable())),
             unittest::UnitExecutable().c_str());
}

// The device directory holds what udev would make: a node past the table's tenth USB adapter with
// its by-id link, one without, one that a COM number already opens, one of a kind left out and a
// name that is no device at all.
void Page3AddressTest::aDeviceOutsideTheComTableIsListedChosenAndDownloadedTo() {
    TestWindow w;
    unittest::TempDir files;
    const std::string saved = files.File("table.bin");
    unittest::UnitProcess unit;
    QVERIFY2(unit.Start({"--save", saved, "--timeout", "120"}), unit.Error().c_str());
    QVERIFY(w.ports.Publish(3));
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
    const QString unitNode = dev.filePath(QStringLiteral("ttyUSB12"));
    const QString byId =
        dev.filePath(QStringLiteral("serial/by-id/usb-Tarvex_Unit_0042-if00-port0"));
    QVERIFY(QFile::link(QString::fromStdString(unit.DevicePath()), unitNode));
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB12"), byId));
    QVERIFY(w.ports.Publish(20));  // only for a second pseudo-terminal; masked again below
    const QString plainNode = dev.filePath(QStringLiteral("ttyACM11"));
    QVERIFY(QFile::link(w.ports.SlaveName(20), plainNode));
    QVERIFY(QFile::remove(w.ports.LinkPath(20)));
    QVERIFY(QFile::link(w.ports.SlaveName(3), dev.filePath(QStringLiteral("ttyUSB10"))));
    QVERIFY(QFile::link(w.ports.SlaveName(20), dev.filePath(QStringLiteral("ttyS25"))));
    QFile notDevice(dev.filePath(QStringLiteral("ttyUSB14")));
    QVERIFY(notDevice.open(QIODevice::WriteOnly));
    notDevice.close();

    w.Open();
    w.ShowPage(SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    CAddressChooser& chooser = *page.AddressChooser();
    QVERIFY(chooser.isVisible());
    chooser.SetDeviceDir(dev.path());
    QCOMPARE(Items(chooser.DeviceList()), (QStringList{"（不使用）", byId, plainNode}));
    QCOMPARE(chooser.DeviceList()->itemData(1, Qt::ToolTipRole).toString(),
             byId + QStringLiteral(" → ") + QString::fromStdString(unit.DevicePath()));
    QCOMPARE(dlg.m_address, std::string());
    QCOMPARE(dlg.m_portNumber, 3);

    Choose(chooser.DeviceList(), 1);
    QCOMPARE(dlg.m_address, byId.toStdString());
    QCOMPARE(chooser.Status()->text(), QStringLiteral("传输使用 ") + byId);

    // The find tries the chosen device alone: COM3 hears nothing.
    QVERIFY(FindEnds(page));
    QCOMPARE(page.FindStatus()->text(), QStringLiteral("找到设备：%1 已应答。").arg(byId));
    QCOMPARE(w.ports.ReadFar(3, 50), QByteArray());
    QCOMPARE(dlg.m_address, byId.toStdString());

    FillTable(dlg, 31);
    QVERIFY2(DownloadEnds(w), unit.Output().c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QVERIFY2(RunEventLoopUntil([&] { return ReadFile(saved) == TableBytes(dlg.m_table); }, 10000),
             unit.Output().c_str());
    QCOMPARE(w.ports.ReadFar(3, 50), QByteArray());

    // A refresh keeps the choice while the device is there; choosing a COM port ends it.
    chooser.Refresh();
    QCOMPARE(dlg.m_address, byId.toStdString());
    Choose(page.m_portCombo, 0);
    QCOMPARE(dlg.m_address, std::string());
    QCOMPARE(chooser.DeviceList()->currentIndex(), 0);
    QCOMPARE(chooser.Status()->text(), QString());

    // A chosen device that goes away gives the line back to the COM list.
    Choose(chooser.DeviceList(), 2);
    QCOMPARE(dlg.m_address, plainNode.toStdString());
    QVERIFY(QFile::remove(plainNode));
    chooser.Refresh();
    QCOMPARE(Items(chooser.DeviceList()), (QStringList{"（不使用）", byId}));
    QCOMPARE(dlg.m_address, std::string());
}

void Page3AddressTest::aNetworkAddressTypedIsUsedForTheDownloadAndTheFind_data() {
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<QString>("says");
    QTest::newRow("raw TCP") << false << QStringLiteral("（原始 TCP，串口参数由服务器设定）");
    QTest::newRow("RFC 2217") << true << QStringLiteral("（RFC 2217，串口参数由本机设定）");
}

void Page3AddressTest::aNetworkAddressTypedIsUsedForTheDownloadAndTheFind() {
    QFETCH(bool, rfc2217);
    QFETCH(QString, says);
    TestWindow w({4}, SERIAL_TAB);
    unittest::TempDir files;
    const std::string saved = files.File("table.bin");
    unittest::UnitProcess unit;
    QVERIFY2(unit.Start({"--save", saved, "--timeout", "120"}), unit.Error().c_str());
    unittest::Ser2net server;
    QVERIFY2(server.Start(unit.DevicePath(),
                          rfc2217 ? unittest::Ser2net::Mode::Rfc2217 : unittest::Ser2net::Mode::Raw,
                          "9600n81"),
             server.Error().c_str());
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    CAddressChooser& chooser = *page.AddressChooser();
    const QString address = QString::fromStdString(server.Address());

    QTest::keyClicks(chooser.AddressEdit(), address);
    QCOMPARE(dlg.m_address, address.toStdString());
    QCOMPARE(chooser.Status()->text(), QStringLiteral("传输使用 ") + address + says);
    QCOMPARE(chooser.DeviceList()->currentIndex(), 0);

    QVERIFY(FindEnds(page));
    QCOMPARE(page.FindStatus()->text(), QStringLiteral("找到设备：%1 已应答。").arg(address));
    QCOMPARE(w.ports.ReadFar(4, 50), QByteArray());

    FillTable(dlg, 37);
    QVERIFY2(DownloadEnds(w), (unit.Output() + server.Output()).c_str());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("数据下载完成！")});
    QVERIFY2(RunEventLoopUntil([&] { return ReadFile(saved) == TableBytes(dlg.m_table); }, 10000),
             unit.Output().c_str());
    QCOMPARE(w.ports.ReadFar(4, 50), QByteArray());

    // Emptied, the edit gives the line back to the COM list: the next download goes to COM4.
    chooser.AddressEdit()->selectAll();
    QTest::keyClick(chooser.AddressEdit(), Qt::Key_Delete);
    QCOMPARE(dlg.m_address, std::string());
    QCOMPARE(chooser.Status()->text(), QString());
}

void Page3AddressTest::anAddressThatDoesNotOpenIsNamedInTheWarning_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("warning");
    const int port = unittest::Ser2net::FreePort();
    const QString refused = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    QTest::newRow("refused")
        << refused << QStringLiteral("传输使用 %1（原始 TCP，串口参数由服务器设定）").arg(refused)
        << QStringLiteral("打开%1 失败（Connection refused），请检查地址和串口服务器!")
               .arg(refused);
    QTest::newRow("no port") << QStringLiteral("tcp://gateway")
                             << QStringLiteral(
                                    "地址不对：\"tcp://gateway\": no port; write it "
                                    "tcp://HOST:PORT")
                             << QStringLiteral(
                                    "打开tcp://gateway 失败（Invalid argument），请检查地址和串口"
                                    "服务器!");
}

// Never the COM list's port instead: a transfer to an address that does not open stops there.
void Page3AddressTest::anAddressThatDoesNotOpenIsNamedInTheWarning() {
    QFETCH(QString, typed);
    QFETCH(QString, status);
    QFETCH(QString, warning);
    TestWindow w({4}, SERIAL_TAB);
    CAddressChooser& chooser = *w.dlg->m_page3->AddressChooser();
    QTest::keyClicks(chooser.AddressEdit(), typed);
    QCOMPARE(chooser.Status()->text(), status);
    QVERIFY(DownloadEnds(w));
    QCOMPARE(w.services.Texts(), QStringList{warning});
    QCOMPARE(w.ports.ReadFar(4, 50), QByteArray());
    QVERIFY(!w.dlg->IsBusy());
}

QTEST_MAIN(Page3AddressTest)
#include "page3_address_test.moc"
