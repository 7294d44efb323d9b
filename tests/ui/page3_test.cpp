// The serial settings page over real pseudo-terminals published as COM numbers: which ports it
// offers, what the main window holds afterwards, the operator's choice, the fixed baud list and
// the hidden open button.
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <map>
#include <memory>

#include "serial/adapter_description.h"
#include "support/combo_items.h"
#include "support/test_window.h"
#include "ui/clock/page2.h"
#include "ui/serial/page3.h"

using ComList = QList<int>;

class Page3Test : public QObject {
    Q_OBJECT

  private slots:
    void offersThePortsThatOpen_data();
    void offersThePortsThatOpen();
    void baudListIsFixedAt115200();
    void choosingAPortSetsItsNumberAtOnceAndOpensNothing();
    void programWritesIntoTheListRunNoHandler();
    void choosingAnotherPortLeavesAnOpenPortOnItsNumber();
    void noPortFoundKeepsPortZeroForTheFailureMessage();
    void openButtonIsHiddenAndTogglesThePort();
    void openButtonReportsAPortThatCannotOpen();
    void enterDoesNothing();
    void everyControlHasAnAccessibleName();
    void adaptersAreNamedByWhatTheySayAboutThemselves();
    void aPseudoTerminalHasNoDescription();
    void anAdapterUdevDescribesIsNamedInItsItemAndTheLabel();
};

namespace {}  // namespace

void Page3Test::offersThePortsThatOpen_data() {
    QTest::addColumn<ComList>("published");
    QTest::addColumn<ComList>("held");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("portNumber");

    QTest::newRow("COM3 and COM5, lowest chosen")
        << ComList{5, 3} << ComList{} << QStringList{"Com3", "Com5"} << 3;
    QTest::newRow("a port another program holds is left out")
        << ComList{3, 5} << ComList{3} << QStringList{"Com5"} << 5;
    QTest::newRow("two-digit numbers") << ComList{12} << ComList{} << QStringList{"Com12"} << 12;
    QTest::newRow("both ends of the range")
        << ComList{39, 0} << ComList{} << QStringList{"Com0", "Com39"} << 0;
    QTest::newRow("ascending whatever the publishing order")
        << ComList{21, 7, 14} << ComList{} << QStringList{"Com7", "Com14", "Com21"} << 7;
}

void Page3Test::offersThePortsThatOpen() {
    QFETCH(ComList, published);
    QFETCH(ComList, held);
    QFETCH(QStringList, offered);
    QFETCH(int, portNumber);

    TestWindow w;
    for (const int n : published) {
        QVERIFY(w.ports.Publish(static_cast<unsigned>(n)));
    }
    for (const int n : held) {
        QVERIFY(w.ports.Hold(static_cast<unsigned>(n)));
    }

    CTarvexDlg& dlg = w.Open();
    CPage3& page = *dlg.m_page3;

    QCOMPARE(Items(page.m_portCombo), offered);
    QCOMPARE(page.m_portCombo->currentIndex(), 0);
    QCOMPARE(dlg.m_portNumber, portNumber);
    QCOMPARE(dlg.m_baudRate, 115200);

    // The list behind the items: the numbers in item order, then NO_PORT to the end.
    for (int i = 0; i < tarvex::PORT_LIST_SIZE; ++i) {
        const int expected = i < offered.size() ? offered[i].mid(3).toInt() : int{tarvex::NO_PORT};
        QCOMPARE(int{page.m_portList[i]}, expected);
    }

    // Each item says which device it stands for; the chosen one is shown beside the list.
    for (int i = 0; i < page.m_portCombo->count(); ++i) {
        const unsigned n = page.m_portList[i];
        const QString tip = page.m_portCombo->itemData(i, Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(w.ports.LinkPath(n)), qPrintable(tip));
        QVERIFY2(tip.endsWith(w.ports.SlaveName(n)), qPrintable(tip));
    }
    QCOMPARE(page.DeviceLabel()->text(), page.m_portCombo->itemData(0, Qt::ToolTipRole).toString());

    // Listing opened nothing for good, and said nothing.
    QVERIFY(!dlg.m_port->IsOpen());
    for (const int n : published) {
        if (!held.contains(n)) {
            QVERIFY(w.ports.IsFree(static_cast<unsigned>(n)));
        }
    }
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.services.pauses.empty());
}

void Page3Test::baudListIsFixedAt115200() {
    TestWindow w({3}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    QComboBox* baud = dlg.m_page3->m_baudCombo;

    QCOMPARE(Items(baud), (QStringList{"9600", "19200", "115200"}));
    QCOMPARE(baud->currentIndex(), 2);
    QVERIFY(!baud->isEnabled());
    for (std::size_t i = 0; i < CPage3::BAUD_RATES.size(); ++i) {
        QCOMPARE(baud->itemText(static_cast<int>(i)), QString::number(CPage3::BAUD_RATES[i]));
    }

    // The operator can neither open the list nor step through it.
    QTest::mouseClick(baud, Qt::LeftButton);
    QVERIFY(!baud->view()->isVisible());
    QTest::keyClick(baud, Qt::Key_Up);
    QTest::keyClick(baud, Qt::Key_Home);
    QCOMPARE(baud->currentIndex(), 2);
    QCOMPARE(dlg.m_baudRate, 115200);
}

void Page3Test::choosingAPortSetsItsNumberAtOnceAndOpensNothing() {
    TestWindow w({3, 5}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;
    QCOMPARE(dlg.m_portNumber, 3);

    page.m_portCombo->setFocus();
    QTest::keyClick(page.m_portCombo, Qt::Key_Down);
    QCOMPARE(page.m_portCombo->currentText(), QStringLiteral("Com5"));
    QCOMPARE(dlg.m_portNumber, 5);
    QVERIFY(page.DeviceLabel()->text().startsWith(w.ports.LinkPath(5)));
    QVERIFY(!dlg.m_port->IsOpen());
    QVERIFY(w.ports.IsFree(3));
    QVERIFY(w.ports.IsFree(5));

    // Back to the first item with the mouse, through the drop-down list.
    page.m_portCombo->showPopup();
    QAbstractItemView* view = page.m_portCombo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect first = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(page.m_portCombo->currentIndex(), 0);
    QCOMPARE(dlg.m_portNumber, 3);

    QVERIFY(!dlg.m_port->IsOpen());
    QVERIFY(w.ports.IsFree(3));
    QVERIFY(w.ports.IsFree(5));
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.services.pauses.empty());
    QCOMPARE(dlg.m_baudRate, 115200);
}

void Page3Test::programWritesIntoTheListRunNoHandler() {
    TestWindow w({3, 5});
    CTarvexDlg& dlg = *w.dlg;
    dlg.m_page3->m_portCombo->setCurrentIndex(1);
    QCOMPARE(dlg.m_portNumber, 3);
}

void Page3Test::choosingAnotherPortLeavesAnOpenPortOnItsNumber() {
    TestWindow w({3, 5}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;

    page.OpenButton()->click();
    QVERIFY(dlg.m_port->IsOpen());
    QCOMPARE(dlg.m_port->ComNumber(), 3u);
    QVERIFY(!w.ports.IsFree(3));

    page.m_portCombo->setFocus();
    QTest::keyClick(page.m_portCombo, Qt::Key_Down);
    QCOMPARE(dlg.m_portNumber, 5);
    QVERIFY(dlg.m_port->IsOpen());
    QCOMPARE(dlg.m_port->ComNumber(), 3u);
    QVERIFY(!w.ports.IsFree(3));
    QVERIFY(w.ports.IsFree(5));
}

void Page3Test::noPortFoundKeepsPortZeroForTheFailureMessage() {
    TestWindow w;
    CTarvexDlg& dlg = w.Open();
    CPage3& page = *dlg.m_page3;

    QCOMPARE(page.m_portCombo->count(), 0);
    QCOMPARE(page.m_portCombo->currentIndex(), -1);
    for (const std::uint8_t entry : page.m_portList) {
        QCOMPARE(entry, tarvex::NO_PORT);
    }
    QCOMPARE(dlg.m_portNumber, 0);
    QCOMPARE(dlg.m_baudRate, 115200);
    QVERIFY(page.DeviceLabel()->text().isEmpty());

    // A clock set from the clock page then names the number kept.
    w.ShowPage(SERIAL_TAB);
    dlg.Tabs()->setCurrentIndex(1);
    QTest::mouseClick(dlg.m_page2->SaveButton(), Qt::LeftButton);
    QCOMPARE(w.services.messages.size(), std::size_t{1});
    QCOMPARE(w.services.messages[0].text, QStringLiteral("打开Com0 失败，请换一个串口打开!"));
    QCOMPARE(w.services.messages[0].icon, MessageIcon::Warning);
    QVERIFY(!dlg.IsBusy());
    QVERIFY(!dlg.m_port->IsOpen());
}

void Page3Test::openButtonIsHiddenAndTogglesThePort() {
    TestWindow w({3}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    QPushButton* button = dlg.m_page3->OpenButton();

    QVERIFY(button->isHidden());
    QVERIFY(!button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("打开串口"));

    button->click();
    QVERIFY(dlg.m_port->IsOpen());
    QVERIFY(!w.ports.IsFree(3));
    QCOMPARE(w.services.pauses, (std::vector<unsigned>{500}));
    QCOMPARE(button->text(), QStringLiteral("打开串口"));

    button->click();
    QCOMPARE(w.services.pauses, (std::vector<unsigned>{500, 500}));
    QCOMPARE(button->text(), QStringLiteral("打开串口"));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.m_port->IsOpen(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(w.ports.IsFree(3), 5000);
    QVERIFY(button->isHidden());
    QVERIFY(w.services.messages.empty());
}

void Page3Test::openButtonReportsAPortThatCannotOpen() {
    TestWindow w({4});
    CTarvexDlg& dlg = *w.dlg;
    QCOMPARE(dlg.m_portNumber, 4);
    // The port is taken by another program after the list was built.
    QVERIFY(w.ports.Hold(4));

    dlg.m_page3->OpenButton()->click();
    QVERIFY(!dlg.m_port->IsOpen());
    QCOMPARE(w.services.Texts(), QStringList{QStringLiteral("打开Com4 失败，请换一个串口打开!")});
    QCOMPARE(w.services.messages[0].icon, MessageIcon::Warning);
}

void Page3Test::enterDoesNothing() {
    TestWindow w({3, 5}, SERIAL_TAB);
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        page.m_portCombo->setFocus();
        QTest::keyClick(page.m_portCombo, key);
        QTest::keyClick(&page, key);
        QVERIFY(dlg.isVisible());
        QVERIFY(page.isVisible());
        QCOMPARE(page.m_portCombo->currentIndex(), 0);
        QCOMPARE(dlg.m_portNumber, 3);
        QVERIFY(!dlg.m_port->IsOpen());
    }
    QVERIFY(w.services.messages.empty());
    QVERIFY(w.services.pauses.empty());
}

void Page3Test::everyControlHasAnAccessibleName() {
    TestWindow w({3});
    CTarvexDlg& dlg = *w.dlg;
    CPage3& page = *dlg.m_page3;

    QCOMPARE(page.m_portCombo->accessibleName(), QStringLiteral("串口号"));
    QCOMPARE(page.m_baudCombo->accessibleName(), QStringLiteral("波特率"));
    QCOMPARE(page.OpenButton()->accessibleName(), QStringLiteral("打开串口"));
    QVERIFY(!page.DeviceLabel()->accessibleName().isEmpty());
    for (const QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const QLabel*>(child) != nullptr &&
            static_cast<const QLabel*>(child)->buddy() != nullptr) {
            continue;  // a label names its buddy
        }
        QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(child->objectName()));
    }
    // The two labels name their lists.
    QStringList labels;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            labels << label->text();
            QCOMPARE(label->buddy()->accessibleName(), label->text());
        }
    }
    labels.sort();
    QStringList expected{QStringLiteral("串口号"), QStringLiteral("波特率")};
    expected.sort();
    QCOMPARE(labels, expected);
}

void Page3Test::adaptersAreNamedByWhatTheySayAboutThemselves() {
    tarvex::AdapterDescription ftdi;
    ftdi.product = "FT232R USB UART";
    ftdi.manufacturer = "FTDI";
    ftdi.serial = "A10KZ3Q1";
    ftdi.byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0";
    tarvex::AdapterDescription noName = ftdi;
    noName.byId.clear();
    tarvex::AdapterDescription onlyLink;
    onlyLink.byId = ftdi.byId;
    const struct {
        unsigned com;
        QString device;
        tarvex::AdapterDescription adapter;
        QString label;
        QString tip;
    } rows[] = {
        {0, "/dev/ttyUSB0", ftdi,
         QStringLiteral("Com0 — /dev/ttyUSB0 · FT232R USB UART · FTDI · A10KZ3Q1"),
         QStringLiteral("Com0 — /dev/ttyUSB0 · FT232R USB UART · FTDI · A10KZ3Q1\n"
                        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0")},
        {12, "/dev/ttyACM2", noName,
         QStringLiteral("Com12 — /dev/ttyACM2 · FT232R USB UART · FTDI · A10KZ3Q1"),
         QStringLiteral("Com12 — /dev/ttyACM2 · FT232R USB UART · FTDI · A10KZ3Q1")},
        // A stable name alone describes nothing: the device stands as it is.
        {1, "/dev/ttyUSB1", onlyLink, "/dev/ttyUSB1", "/dev/ttyUSB1"},
        {5,
         "/run/user/1000/tarvex/COM5 → /dev/pts/3",
         {},
         "/run/user/1000/tarvex/COM5 → /dev/pts/3",
         "/run/user/1000/tarvex/COM5 → /dev/pts/3"},
    };
    for (const auto& row : rows) {
        const PortItemTexts texts = DescribePortItem(row.com, row.device, row.adapter);
        QCOMPARE(texts.label, row.label);
        QCOMPARE(texts.tip, row.tip);
    }
}

void Page3Test::aPseudoTerminalHasNoDescription() {
    TestWindow w({3, 5});
    CPage3& page = *w.dlg->m_page3;
    for (int i = 0; i < page.m_portCombo->count(); ++i) {
        const unsigned n = page.m_portList[i];
        const QString tip = page.m_portCombo->itemData(i, Qt::ToolTipRole).toString();
        QCOMPARE(tip, QStringLiteral("%1 → %2").arg(w.ports.LinkPath(n), w.ports.SlaveName(n)));
    }
    QCOMPARE(page.DeviceLabel()->text(),
             QStringLiteral("%1 → %2").arg(w.ports.LinkPath(3), w.ports.SlaveName(3)));
    QCOMPARE(page.DeviceLabel()->toolTip(), page.DeviceLabel()->text());
}

namespace {

// A recorded enumeration: what udev gave for an FTDI adapter, keyed by the device path asked for.
class RecordedAdapters : public tarvex::IUdevSource {
  public:
    std::map<std::string, tarvex::UdevRecord> records;
    tarvex::UdevRecord Read(const std::string& devicePath) override {
        const auto it = records.find(devicePath);
        return it == records.end() ? tarvex::UdevRecord{} : it->second;
    }
};

tarvex::UdevRecord FtdiRecord() {
    tarvex::UdevRecord r;
    r.found = true;
    r.usbParent = true;
    r.properties = {{"ID_BUS", "usb"}, {"ID_SERIAL_SHORT", "A10KZ3Q1"}};
    r.usbAttributes = {{"manufacturer", "FTDI"}, {"product", "FT232R USB UART"}};
    r.links = {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0"};
    return r;
}

}  // namespace

void Page3Test::anAdapterUdevDescribesIsNamedInItsItemAndTheLabel() {
    TestWindow w({0, 3});
    CPage3& page = *w.dlg->m_page3;
    auto source = std::make_shared<RecordedAdapters>();
    source->records[w.ports.LinkPath(0).toStdString()] = FtdiRecord();
    page.SetAdapterSource(source);

    const QString device = QStringLiteral("%1 → %2").arg(w.ports.LinkPath(0), w.ports.SlaveName(0));
    const QString label =
        QStringLiteral("Com0 — %1 · FT232R USB UART · FTDI · A10KZ3Q1").arg(device);
    QCOMPARE(
        page.m_portCombo->itemData(0, Qt::ToolTipRole).toString(),
        label + QStringLiteral("\n/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3Q1-if00-port0"));
    QCOMPARE(page.DeviceLabel()->text(), label);
    QCOMPARE(page.DeviceLabel()->toolTip(),
             page.m_portCombo->itemData(0, Qt::ToolTipRole).toString());
    // The other item is a pseudo-terminal udev knows nothing of.
    QCOMPARE(page.m_portCombo->itemData(1, Qt::ToolTipRole).toString(),
             QStringLiteral("%1 → %2").arg(w.ports.LinkPath(3), w.ports.SlaveName(3)));
    QCOMPARE(page.m_portCombo->itemText(0), QStringLiteral("Com0"));

    // A port that appears later is described as it joins the list.
    source->records[w.ports.LinkPath(5).toStdString()] = FtdiRecord();
    QVERIFY(w.ports.PublishNow(5));
    QTRY_COMPARE_WITH_TIMEOUT(page.m_portCombo->count(), 3, 2000);
    QVERIFY(page.m_portCombo->itemData(2, Qt::ToolTipRole)
                .toString()
                .startsWith(QStringLiteral("Com5 — ")));
}

QTEST_MAIN(Page3Test)
#include "page3_test.moc"
