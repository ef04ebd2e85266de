#include "client/windows/lists/record_list_window.h"

#include "client/shell/hv_doc.h"
#include "client/windows/lists/record_list_view.h"
#include "common/adv_dynamic_array.h"

// Placeholder bodies: the window is being written.

CRecordToZazizBaseWindow::CRecordToZazizBaseWindow() = default;
CRecordToZazizBaseWindow::~CRecordToZazizBaseWindow() = default;

void CRecordToZazizBaseWindow::UpdateCommandButtons() {}
void CRecordToZazizBaseWindow::UpdateTitle() {}
bool CRecordToZazizBaseWindow::OpenListWindow(CHVDoc& document) {
    m_pDocument = &document;
    return false;
}
void CRecordToZazizBaseWindow::FillList() {}
void CRecordToZazizBaseWindow::GetSelectedIds(CAdvDynamicArray& ids) const {
    (void)ids;
}
void CRecordToZazizBaseWindow::GetSelectedRecords(CHalvornRecordIdentifierList& records) const {
    (void)records;
}
void CRecordToZazizBaseWindow::ExportText() {}
void CRecordToZazizBaseWindow::ExportXML() {}
void CRecordToZazizBaseWindow::OnSelectionChanged() {}
void CRecordToZazizBaseWindow::ApplyChangeList(const CChangeNotificationList& changes) {
    (void)changes;
}
void CRecordToZazizBaseWindow::RefreshDisplay(int32_t flags) {
    (void)flags;
}
void CRecordToZazizBaseWindow::Refresh() {}
void CRecordToZazizBaseWindow::DuplicateSelected() {}
void CRecordToZazizBaseWindow::ShowDefaultOpenAction(int32_t right) {
    (void)right;
}
void CRecordToZazizBaseWindow::ShowDefaultOpenAction(int32_t right, int32_t otherRight) {
    (void)right, (void)otherRight;
}
int32_t CRecordToZazizBaseWindow::GetSelectedCount() const {
    return 0;
}
void CRecordToZazizBaseWindow::ClearSelection() {}
void CRecordToZazizBaseWindow::SetButtons(CNBButton* add, CNBButton* view, CNBButton* edit,
                                          CNBButton* remove) {
    m_pAddButton = add;
    m_pViewButton = view;
    m_pEditButton = edit;
    m_pDeleteButton = remove;
}
CNBRecordListData* CRecordToZazizBaseWindow::GetListData() const {
    return nullptr;
}
CRecordListView* CRecordToZazizBaseWindow::GetListControl() {
    return nullptr;
}
bool CRecordToZazizBaseWindow::OnCommand(int32_t id) {
    return TWindow::OnCommand(id);
}
bool CRecordToZazizBaseWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    return TWindow::OnUpdateCommand(id, rule);
}
void CRecordToZazizBaseWindow::OnMdiActivate(bool active) {
    TWindow::OnMdiActivate(active);
}
std::vector<int32_t> CRecordToZazizBaseWindow::GetEditMenuExtras() const {
    return {kCmdDuplicate};
}

CRecordToZazizBaseView::CRecordToZazizBaseView() = default;
CRecordToZazizBaseView::~CRecordToZazizBaseView() = default;

void CRecordToZazizBaseView::AttachListAnchor() {}
void CRecordToZazizBaseView::OnListKey(int key, int repeatCount, Qt::KeyboardModifiers flags) {
    (void)key, (void)repeatCount, (void)flags;
}
void CRecordToZazizBaseView::InitializeView() {}
void CRecordToZazizBaseView::AttachToFrame(TViewFrame* frame) {
    m_pWindow = dynamic_cast<CRecordToZazizBaseWindow*>(frame);
}
void CRecordToZazizBaseView::SetDocument(CHVDoc* document) {
    m_pDocument = document;
}
void CRecordToZazizBaseView::SetToolTipTexts(const char* add, const char* view, const char* edit,
                                             const char* remove) {
    m_strAddTip = add != nullptr ? add : "";
    m_strViewTip = view != nullptr ? view : "";
    m_strEditTip = edit != nullptr ? edit : "";
    m_strDeleteTip = remove != nullptr ? remove : "";
}
CNBButton* CRecordToZazizBaseView::GetButton(int32_t id) const {
    (void)id;
    return nullptr;
}
void CRecordToZazizBaseView::resizeEvent(QResizeEvent* event) {
    TView::resizeEvent(event);
}
