#include "client/windows/items/item_dlg_view.h"

#include "client/shell/hv_doc.h"
#include "common/l_array.h"
#include "model/items/tracked_item.h"

const CNBRetrieveExtra* CNBItemExtra::GetRetrieved() const {
    const auto* held = std::get_if<std::shared_ptr<CNBRetrieveExtra>>(&m_value);
    return held != nullptr ? held->get() : nullptr;
}

CNBRetrieveExtra* CNBItemExtra::GetRetrieved() {
    auto* held = std::get_if<std::shared_ptr<CNBRetrieveExtra>>(&m_value);
    return held != nullptr ? held->get() : nullptr;
}

int32_t CNBItemExtra::GetReportType() const {
    const auto* type = std::get_if<int32_t>(&m_value);
    return type != nullptr ? *type : 0;
}

CItemDlgView::CItemDlgView() = default;
CItemDlgView::~CItemDlgView() = default;

void CItemDlgView::AttachToFrame(TViewFrame* frame) {
    m_pFrame = frame;
}
bool CItemDlgView::UnlockRecord() {
    return true;
}
void CItemDlgView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                         bool ownsNavigation, const CItemToZaziz* record) {
    (void)document, (void)mode, (void)navigation, (void)position, (void)ownsNavigation,
        (void)record;
}
void CItemDlgView::GetModeText(int16_t mode, CNBString& text) const {
    (void)mode, (void)text;
}
bool CItemDlgView::SaveRecord() {
    return false;
}
void CItemDlgView::OnRecordChanged(const CChangeNotificationList& changes) {
    (void)changes;
}
void CItemDlgView::ReloadViewedRecord() {}
void CItemDlgView::RemoveFromNavigationList(int32_t id) {
    (void)id;
}
void CItemDlgView::InitializeView() {
    TView::InitializeView();
}
void CItemDlgView::OnFrameActivate(bool active) {
    (void)active;
}
void CItemDlgView::SelectTab(int32_t index) {
    (void)index;
}
void CItemDlgView::OnCancelButton() {}
void CItemDlgView::OnSaveButton() {}
void CItemDlgView::OnPreviousRecord() {}
void CItemDlgView::OnNextRecord() {}
void CItemDlgView::OnLockedBy() {}
bool CItemDlgView::CanClose() {
    return true;
}
void CItemDlgView::UpdateLockState() {}
bool CItemDlgView::IsReadOnly() const {
    return false;
}
void CItemDlgView::SetModified(bool modified) {
    m_bModified = modified;
}
void CItemDlgView::LoadCurrentRecordId() {}
bool CItemDlgView::HoldsLockFor(int32_t kind, int32_t id) const {
    return (void)kind, (void)id, false;
}
bool CItemDlgView::IsEditingRecord(int32_t kind, int32_t id) const {
    return (void)kind, (void)id, false;
}
void CItemDlgView::OnActivateView(bool active) {
    (void)active;
}
bool CItemDlgView::RememberFocus() {
    return false;
}
void CItemDlgView::RecordInitialLayout() {}
void CItemDlgView::ApplyTabTheme() {}
bool CItemDlgView::OnCommand(int32_t id) {
    return TView::OnCommand(id);
}
bool CItemDlgView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    return TView::OnUpdateCommand(id, rule);
}
void CItemDlgView::SetRecord(std::unique_ptr<CItemToZaziz> record) {
    m_pRecord = std::move(record);
}
void CItemDlgView::TakeSnapshot() {}
bool CItemDlgView::DiffersFromSnapshot() const {
    return false;
}
void CItemDlgView::resizeEvent(QResizeEvent* event) {
    TView::resizeEvent(event);
}
void CItemDlgView::focusInEvent(QFocusEvent* event) {
    TView::focusInEvent(event);
}
