#include "ui/page3.h"

#include "app/tarvex_dlg.h"

CPage3::CPage3(CTarvexDlg& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg) {}
