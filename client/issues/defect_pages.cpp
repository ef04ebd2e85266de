// The issue window's Workflow, Workaround, Notify and History pages: their
// templates and the notices they hand to the view.

#include "client/issues/defect_pages.h"

#include "client/issues/defect_view.h"

CNBSpinButtonCtrl::CNBSpinButtonCtrl(QWidget* parent) : QSpinBox(parent) {}

CCustomFieldTab::CCustomFieldTab(QWidget* parent) : CCustomFieldEditViewTab(parent) {}

CWorkFlowTab::CWorkFlowTab(QWidget* parent) : QWidget(parent) {}

void CWorkFlowTab::ConnectControls() {}

void CWorkFlowTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
}

CWorkaroundTab::CWorkaroundTab(QWidget* parent) : QWidget(parent) {}

CNotifyTab::CNotifyTab(QWidget* parent) : QWidget(parent) {}

void CNotifyTab::ConnectControls() {}

CHistoryTab::CHistoryTab(QWidget* parent) : QWidget(parent) {}

void CHistoryTab::ConnectControls() {}

void NBRegisterDefectPageTemplates() {}
