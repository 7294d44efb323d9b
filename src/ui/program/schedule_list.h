// The schedule list (control 1107): 99 fixed rows of the shown program in eight columns. It only
// shows texts; the page owns the entries and decides what a row says.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <QFont>
#include <QTableWidget>

class CScheduleList : public QTableWidget {
    Q_OBJECT

  public:
    // Creates the eight columns and the 99 rows, each row showing only its sequence number, drawn
    // in `font` (the page owns the font for as long as it lives).
    CScheduleList(const QFont& font, QWidget* parent);

    // Rewrites columns 1 to 7 of row `row` (0..98) from nothing; the selection and the scroll
    // position stay as they are.
    void SetRowTexts(int row, const std::array<std::string, 7>& columns);

    // Selects row `row` alone and scrolls it into view, as a click on it would leave the list.
    void SelectOnly(int row);

    // Selects `rows` alone and scrolls the first into view.
    void SelectRows(const std::vector<unsigned>& rows);

    // The selected rows in increasing order.
    QList<int> SelectedRows() const;

    // The Song-style face the list is drawn in: "宋体" where the system has it, otherwise the
    // first Song (Ming) face Debian ships that is installed; empty when there is none.
    static QString SongFamily();
    // The list font: a 16-pixel cell in the Song face, normal weight.
    static QFont ListFont();

  signals:
    // A left mouse click anywhere in the rows' area, after the selection has followed it.
    // Selection moved by the keyboard does not signal.
    void MouseClicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
