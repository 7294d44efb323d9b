// The progress display beside "下载": the step a running transfer is at, above a bar of the 40
// download blocks with the resends so far. It follows the main window's progress reports. Both
// parts are sized once for their widest text, so a running transfer never moves the page's layout.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tarvex {
struct TransferProgress;
}

class CStepBar;
class CStepLine;
class QVBoxLayout;
class QWidget;

class CTransferProgress {
    Q_DECLARE_TR_FUNCTIONS(CTransferProgress)

  public:
    // Creates the step text ("downloadProgressText") and the bar ("downloadProgress") as children
    // of `parent`, showing the idle step. Called once by the program page as it creates its
    // controls; the page owns the two widgets from then on.
    explicit CTransferProgress(QWidget* parent);

    // The two parts stacked, for the page's layout.
    QVBoxLayout* MakeLayout() const;

    // Shows what `progress` reports. Called for each of the main window's progress reports.
    void Follow(const tarvex::TransferProgress& progress);

    // How often at most a running download's steps are painted; each is shown as it comes when
    // the last paint is older (100 ms unless set).
    void SetPaintPeriod(int milliseconds);

    // The step text when no transfer runs.
    static QString IdleText();

    // Shows `text` instead of IdleText() whenever no transfer runs, from now on if `idleNow`, else
    // from the end of the running transfer.
    void SetIdleText(const QString& text, bool idleNow);

  private:
    void ShowIdle();
    // `step` above the bar, `blocks` of the 40 on it; the bar's count shows when `counting`.
    // Painted at once unless the display was painted less than a paint period ago and the step
    // is one of a running download's, which waits for the period's end (see ReleaseHeld).
    void ShowStep(const QString& step, int blocks, bool counting, bool paintNow = true);
    // Lets a held step be painted: at the end of the paint period, or at once.
    void ReleaseHeld();
    // A download that did not complete ("已取消", "下载未完成"): how far it got
    // ("已取消：第8/40块") and, on the bar, what that leaves in the unit ("设备中的程序不完整").
    void ShowUnfinished(const char* how);

    // Every text the step line shows but the idle one.
    static QStringList StepTexts();

    CStepLine* m_text = nullptr;
    CStepBar* m_bar = nullptr;
    QString m_idle = IdleText();
    unsigned m_resends = 0;  // resends of any frame since the transfer started
    int m_blocksSent = 0;    // where the download's last block stands among the 40, 0 before it
    QTimer m_paintPeriod;    // running while the display's last paint is recent
    bool m_held = false;     // the display has changed since its last paint, which is recent
};
