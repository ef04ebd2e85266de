// The issue view's life: modes, opening, title, saving, closing and the edit
// lock, change detection, the reset after an add, Next/Previous and the
// change lists from the server.

#include "client/issues/defect_view.h"

#include "client/shell/db_doc.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/links/link_manager.h"

bool CDefectView::s_bShowingReportedBy = false;

CDefectView::CDefectView() {
    SetRecordKind(kItemKindDefect);
}

CDefectView::~CDefectView() = default;

CDefect* CDefectView::GetDefect() const {
    return dynamic_cast<CDefect*>(GetRecord());
}

CDBDoc* CDefectView::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(GetDocument());
}

bool CDefectView::UnlockRecord() {
    return CItemDlgView::UnlockRecord();
}

QWidget* CDefectView::GetFirstFocusControl() {
    return nullptr;
}

void CDefectView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                        bool ownsNavigation, const CItemToZaziz* record) {
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, record);
}

void CDefectView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
}

bool CDefectView::ValidateRecord() {
    return true;
}

bool CDefectView::IsRecordChanged() {
    return false;
}

void CDefectView::OnRecordAdded() {}

void CDefectView::OnLeaveRecord() {}

bool CDefectView::SaveRecord() {
    return false;
}

void CDefectView::CreateNewRecord() {}

void CDefectView::OnRecordChanged(const CChangeNotificationList& changes) {
    CItemDlgView::OnRecordChanged(changes);
}

void CDefectView::SetExtraData(const CNBItemExtra& extra) {
    CItemDlgView::SetExtraData(extra);
}

bool CDefectView::KeepSourceFileChanges() {
    return false;
}

bool CDefectView::HaveSourceFilesChanged() const {
    return false;
}

void CDefectView::OnDefectCancelButton() {}

void CDefectView::OnDefectSaveButton() {}

void CDefectView::OnDefectPreviousRecord() {}

void CDefectView::OnDefectNextRecord() {}

void CDefectView::RetakeFreedLock() {}

void CDefectView::WriteChangeForm(CNBReqBuffer& buffer) const {
    (void)buffer;
}

void CDefectView::TakeDefectSnapshot() {}
