// The clock page's status line: how the last clock set went. While one runs it says so with the
// resends so far; then that it completed with the time the unit was given, that it did not
// complete, or that it was cancelled. Downloads leave it as it was.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace tarvex {
struct TransferProgress;
}

class QLabel;
class QWidget;

class CClockStatus {
    Q_DECLARE_TR_FUNCTIONS(CClockStatus)

  public:
    // Creates the line ("clockStatus", in its own row "clockStatusLine") as a child of `parent`,
    // empty until a clock set starts. Called once by the clock page, which places the row and
    // owns it from then on.
    explicit CClockStatus(QWidget* parent);

    QWidget* Line() const { return m_line; }
    QLabel* Label() const { return m_label; }

    // Shows what `progress` reports, for clock sets. Called for each of the main window's
    // progress reports.
    void Follow(const tarvex::TransferProgress& progress);

  private:
    void Show(const QString& text);

    QWidget* m_line = nullptr;
    QLabel* m_label = nullptr;
    unsigned m_resends = 0;  // resends of any frame since the clock set started
};
