/*
 * Declares the page that hands the chosen port to its dialog.
 */
#pragma once

#include <QWidget>

class CTarvexDlg;

class CPage3 : public QWidget {
    Q_OBJECT

  public:
    CPage3(CTarvexDlg& dlg, QWidget* parent);

  private:
    CTarvexDlg& m_dlg;
};
