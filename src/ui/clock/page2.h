// The clock setting page: the operator picks a date and a time of day, and "保存" hands the seven
// clock bytes to the main window and asks it to start a clock set.
#pragma once

#include <memory>

#include <QDate>
#include <QWidget>

#include "ui/common/tab_page.h"

class CClockStatus;
class CComputerClock;
struct DialogBaseUnits;
class CTarvexDlg;
namespace tarvex {
struct TransferProgress;
}
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

class CPage2 : public CTabPage {
    Q_OBJECT

  public:
    // Created once by the main window's initialisation, inside its tab control. Both pickers show
    // the local date and time of this moment until the operator changes them.
    CPage2(CTarvexDlg& dlg, QWidget* parent);
    ~CPage2() override;

    // The years the clock's year byte (year - 2000, one byte) can carry; the date picker offers
    // no other, so no clock set ever sends a wrapped year.
    static QDate FirstDate() { return {2000, 1, 1}; }
    static QDate LastDate() { return {2255, 12, 31}; }

    // Shows the weekday of the picked date in the indicator (nothing when there is no date).
    void SyncWeekday();
    // Writes the bytes of the picked date and time (of this computer's clock, while "使用电脑时间"
    // is ticked) into the main window's m_clock, then calls its StartClockSet, which decides
    // whether a transfer starts.
    void SaveClock();

    // The controls, for the window's tests and the accessibility tree.
    QDateEdit* DatePicker() const { return m_datePicker; }
    QComboBox* WeekdayIndicator() const { return m_weekdayCombo; }
    QTimeEdit* TimePicker() const { return m_timePicker; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QPushButton* ExitButton() const { return m_exitButton; }
    // "取消", shown while a clock set runs.
    QPushButton* CancelButton() const { return m_cancelButton; }
    // "现在" and "使用电脑时间".
    CComputerClock* ComputerClock() const { return m_computerClock; }
    // The line below the buttons saying how the last clock set went.
    QLabel* ClockStatus() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    void PlaceComputerClock(const DialogBaseUnits& units);
    void ConnectSignals();
    void OnDateChanged();
    void OnSaveButton();
    void OnExitButton();
    void OnCancelButton();
    void OnTransferProgressed(const tarvex::TransferProgress& progress);
    void OnTransfersHeld(bool held);
    void AlignCalendarPopup(QWidget* popup) const;
    // Gives the picker's calendar its name and placement once, the first time it is needed.
    void PrepareCalendar();
    // Widens the pickers for the widest date of a year, once, before the page is first seen.
    void FitDates();
    int WidestDateFieldWidth() const;

    CTarvexDlg& m_dlg;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_weekdayLabel = nullptr;
    QLabel* m_timeLabel = nullptr;
    QDateEdit* m_datePicker = nullptr;
    bool m_calendarPrepared = false;
    bool m_datesFitted = false;
    QComboBox* m_weekdayCombo = nullptr;
    QTimeEdit* m_timePicker = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    CComputerClock* m_computerClock = nullptr;
    std::unique_ptr<CClockStatus> m_status;
};
