#include "client/windows/items/item_dlg_base.h"

#include "client/shell/hv_doc.h"

CItemDlgBase::CItemDlgBase(CHVDoc& document) : m_document(document) {}
CItemDlgBase::~CItemDlgBase() = default;

void CItemDlgBase::PlaceWindow() {
    TWindow::PlaceWindow();
}
void CItemDlgBase::Close() {
    TWindow::Close();
}
bool CItemDlgBase::Open() {
    return TWindow::Open();
}
void CItemDlgBase::ShowFrame() {
    show();
}
void CItemDlgBase::OnLookupsChanged(int32_t flags) {
    (void)flags;
}
void CItemDlgBase::OnRecordsChanged(const CChangeNotificationList& changes) {
    (void)changes;
}
void CItemDlgBase::FocusView(bool focus) {
    (void)focus;
}
CItemDlgView* CItemDlgBase::GetItemView() {
    return dynamic_cast<CItemDlgView*>(GetView());
}
const CItemDlgView* CItemDlgBase::GetItemView() const {
    return dynamic_cast<const CItemDlgView*>(const_cast<CItemDlgBase*>(this)->GetView());
}
int32_t CItemDlgBase::GetRecordKind() const {
    return 0;
}
bool CItemDlgBase::HoldsLockFor(int32_t kind, int32_t id) const {
    return (void)kind, (void)id, false;
}
bool CItemDlgBase::IsEditingRecord(int32_t kind, int32_t id) const {
    return (void)kind, (void)id, false;
}
void CItemDlgBase::SetExtraData(CNBRetrieveExtra* extra) {
    (void)extra;
}
void CItemDlgBase::Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids,
                         int32_t position, bool ownsIds, CItemToZaziz* record) {
    (void)document, (void)mode, (void)ids, (void)position, (void)ownsIds, (void)record;
}
bool CItemDlgBase::CanClose() {
    return true;
}
void CItemDlgBase::ClearModified() {}
int32_t CItemDlgBase::GetRecordId() const {
    return 0;
}
bool CItemDlgBase::IsRecordLoaded() const {
    return false;
}
int32_t CItemDlgBase::GetMode() const {
    return 2;
}
void CItemDlgBase::OnMdiActivate(bool active) {
    TWindow::OnMdiActivate(active);
}
