// The Detail page of the issue window and its inner pages' templates.

#include "client/issues/defect_detail_wnd.h"

CDefectDetailWnd::CDefectDetailWnd(QWidget* parent) : QWidget(parent) {}

void CDefectDetailWnd::ConnectControls() {}

void NBRegisterDefectDetailTemplates() {}
