// The record from the window: every transfer the window makes writes its line to the record, and
// the program page's line says what the chosen unit last completed and whether that is the
// schedule the window holds now.
#pragma once

#include <string>

#include <QLabel>
#include <QObject>
#include <QTimer>

#include "schedule/program_table.h"
#include "site/record.h"

class IScheduleWindow;

// Follows the window's transfers and writes one record line as each ends. Made once by the
// window, which hands it every step of its transfers; it outlives no transfer of it.
class CTransferRecorder : public QObject {
    Q_OBJECT

  public:
    CTransferRecorder(IScheduleWindow& window, QObject* parent);

    void OnProgress(const tarvex::TransferProgress& progress);

  signals:
    // A line was written (or could not be: then `error` says why).
    void Recorded(const QString& error);

  private:
    IScheduleWindow& m_window;
    tarvex::CTransferCount m_count;
    tarvex::ProgramTable m_sent{};
    std::string m_address;
    std::string m_file;
};

// The program page's line: "COM3 上次完成的下载：… 与当前程序相同". Empty until a port is chosen.
class CRecordLine : public QLabel {
    Q_OBJECT

  public:
    CRecordLine(IScheduleWindow& window, QWidget* parent);
    // Reads the record again and says what it holds for the chosen unit.
    void Refresh();
    // The whole line; what is shown is cut to the room the page gives it.
    const QString& FullText() const { return m_full; }

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Cheap: only when the unit, the window's table or the journal changed is the record read.
    void RefreshIfChanged();
    void KeepLineHeight();
    void Say(const QString& text);

    IScheduleWindow& m_window;
    QTimer m_poll;
    QString m_full;
    std::string m_address;
    std::string m_tableSha;
    long long m_journalStamp = -1;
    bool m_readOnPaint = false;  // shown, not yet painted: the paint has the record read
};
