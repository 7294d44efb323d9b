/*
 * Ties the page to a CTarvexDlg it refers to without owning.
 */
#pragma once

#include <QWidget>

class CTarvexDlg;

class CPage1 : public QWidget {
    Q_OBJECT

  public:
    CPage1(CTarvexDlg& dlg, QWidget* parent);

  private:
    CTarvexDlg& m_dlg;
};
