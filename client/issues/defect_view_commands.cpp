// The issue window's commands and their update, the item commands of the
// Edit menu, the pages' notices, notify recipients, Reply to Submitter and
// printing.

#include "client/issues/defect_view.h"

bool CDefectView::OnCommand(int32_t id) {
    return CItemDlgView::OnCommand(id);
}

bool CDefectView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    return CItemDlgView::OnUpdateCommand(id, rule);
}

void CDefectView::OnFrameActivate(bool active) {
    CItemDlgView::OnFrameActivate(active);
}

void CDefectView::OnPageNotify(int32_t code, int32_t* result) {
    (void)code, (void)result;
}

void CDefectView::PrintRecord() {}

void CDefectView::PrintPreviewRecord() {}

void CDefectView::InsertItemCommands() {}

void CDefectView::RemoveItemCommands() {}

void CDefectView::AddNotifyRecipients() {}

void CDefectView::RemoveNotifyRecipients() {}

void CDefectView::OpenTestConfiguration() {}

void CDefectView::OpenFoundByContact() {}

void CDefectView::FindFoundByCustomer() {}

void CDefectView::OnEventSelectionChanged() {}

void CDefectView::UpdateAttachmentButtons() {}

void CDefectView::ReplyToSubmitter() {}

CNBString CDefectView::QuoteDescription(const char* text) {
    (void)text;
    return CNBString();
}

void CDefectView::OpenLinkedIssue(int32_t issueId, int32_t issueNumber) {
    (void)issueId, (void)issueNumber;
}

TWindow* CDefectView::CreateReportBody() {
    return nullptr;
}
