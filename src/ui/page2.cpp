/*
 * The constructor only passes on the parent and binds the dialog.
 */
#include "ui/page2.h"

#include "app/tarvex_dlg.h"

CPage2::CPage2(CTarvexDlg& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg) {}
