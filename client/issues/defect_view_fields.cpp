// The issue window's fields: the main window and the Detail page with its
// reported-by records, read back into the working issue, and the field
// security that hides, disables or protects them.

#include "client/issues/defect_view.h"

#include "model/items/reported_by.h"

void CDefectView::DisplayRecord() {}

CItemToZaziz* CDefectView::CollectRecord(CItemToZaziz* record) {
    (void)record;
    return nullptr;
}

void CDefectView::ResetControls() {}

void CDefectView::ClearControls() {}

void CDefectView::FillDropdowns() {}

void CDefectView::UpdateControlStates() {}

void CDefectView::BindDetailControls() {}

void CDefectView::ShowReportedByRecord(int16_t index) {
    (void)index;
}

void CDefectView::CollectReportedByRecord(int16_t index) {
    (void)index;
}

std::unique_ptr<CReportedByRecord> CDefectView::CreateNewReportedByRecord(bool useDefaults) {
    (void)useDefaults;
    return nullptr;
}

bool CDefectView::IsWindowReadOnly() const {
    return IsReadOnly();
}

bool CDefectView::KeepsInvalidChildValue() const {
    return false;
}

void CDefectView::ReportForcedFields(const std::vector<int32_t>& fields) {
    (void)fields;
}

void CDefectView::ShowStatusText() {}

void CDefectView::ApplyReportedByFieldSecurity(int16_t index) {
    (void)index;
}

void CDefectView::CreateMainWindowCustomFields() {}

void CDefectView::FillVersionMenu() {}

CNBString CDefectView::GetReportedByEntryText(int16_t index) const {
    (void)index;
    return CNBString();
}

void CDefectView::RewriteReportedByEntry(int16_t index) {
    (void)index;
}

void CDefectView::OnNewReportedBy() {}

void CDefectView::OnRemoveReportedBy() {}

void CDefectView::OnReportedBySpin(int32_t position) {
    (void)position;
}

void CDefectView::OnReportedBySelected() {}

bool CDefectView::CanAddReportedBy() const {
    return false;
}

bool CDefectView::CanRemoveReportedBy() const {
    return false;
}

int32_t CDefectView::GetAccessLevel(int32_t field) const {
    (void)field;
    return 0;
}
