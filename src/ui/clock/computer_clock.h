// The clock page's way to this computer's clock: "现在" copies the computer's date and time into
// the pickers once; the tick box "使用电脑时间" makes "保存" send the computer's time of the moment
// the clock frame goes out, and while it is ticked the pickers show that time running.
#pragma once

#include <QObject>
#include <QTimer>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

class CComputerClock : public QObject {
    Q_OBJECT

  public:
    // Creates the two controls on `page`, which places them, for the page's date and time
    // pickers; the box starts unticked.
    CComputerClock(QDateEdit& datePicker, QTimeEdit& timePicker, QWidget& page);

    QPushButton* NowButton() const { return m_nowButton; }
    QCheckBox* UseComputerTimeBox() const { return m_useBox; }
    // True while "使用电脑时间" is ticked.
    bool InUse() const;

  signals:
    // The running time was written into the pickers with their signals held back: whatever
    // follows the shown date (the weekday indicator) is the page's to update.
    void RunningTimeShown();

  private:
    void ConnectSignals();
    void OnNowButton();
    void OnUseToggled(bool ticked);
    void OnTick();
    // Shows this computer's time in the pickers without running their handlers.
    void ShowRunningTime();
    void ScheduleNextTick();

    QDateEdit& m_datePicker;
    QTimeEdit& m_timePicker;
    QPushButton* m_nowButton = nullptr;
    QCheckBox* m_useBox = nullptr;
    QTimer m_tick;
};
