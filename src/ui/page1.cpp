#include "ui/page1.h"

#include "app/tarvex_dlg.h"

CPage1::CPage1(CTarvexDlg& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg) {}
