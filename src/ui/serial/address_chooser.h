// Beside the COM list on the serial page: the serial devices no COM number stands for (by their
// /dev/serial/by-id name where they have one) and an edit for a network address (tcp://HOST:PORT,
// rfc2217://HOST:PORT). What is chosen here goes to the window's transfers and the find instead
// of the COM list's port; with nothing chosen the COM list's port is used.
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

class CAddressChooser : public QWidget {
    Q_OBJECT

  public:
    explicit CAddressChooser(QWidget* parent);

    // Reads the devices again. A chosen device stays chosen while it is listed; one that went
    // away is no longer offered and the choice returns to the COM list.
    void Refresh();
    // Where the devices are read from: /dev unless a test gives a directory of its own.
    void SetDeviceDir(const QString& dir);

    // The line chosen here: a device path or what the edit holds; "" for none.
    QString Address() const { return m_address; }
    // Back to nothing chosen, as choosing a port of the COM list does.
    void ClearChoice();

    QComboBox* DeviceList() const { return m_devices; }
    QLineEdit* AddressEdit() const { return m_edit; }
    QLabel* Status() const { return m_status; }

  signals:
    // The operator's choice changed; "" when it is the COM list's port again.
    void AddressChosen(const QString& address);

  private:
    void OnDeviceActivated(int index);
    void OnEdited(const QString& text);
    void SetChoice(const QString& address);
    void ShowStatus();

    QLabel* m_devicesLabel = nullptr;
    QComboBox* m_devices = nullptr;
    QLabel* m_editLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_status = nullptr;
    QString m_deviceDir = QStringLiteral("/dev");
    QString m_address;
};
