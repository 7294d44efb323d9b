/*
 * A page widget holding a reference to a dialog created elsewhere.
 */
#pragma once

#include <QWidget>

class CTarvexDlg;

class CPage2 : public QWidget {
    Q_OBJECT

  public:
    CPage2(CTarvexDlg& dlg, QWidget* parent);

  private:
    CTarvexDlg& m_dlg;
};
