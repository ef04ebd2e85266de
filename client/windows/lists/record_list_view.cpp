#include "client/windows/lists/record_list_view.h"

#include <QKeyEvent>
#include <QMenu>

#include "client/shell/hv_doc.h"
#include "client/shell/record_list_data.h"
#include "common/adv_dynamic_array.h"
#include "model/items/record_identifier.h"
#include "model/items/tracked_item.h"

// Placeholder bodies: the control is being written.

CRecordListView::CRecordListView(QWidget* parent) : QTableView(parent) {}
CRecordListView::~CRecordListView() = default;

void CRecordListView::SetDocument(CHVDoc* document) {
    m_pDocument = document;
}
void CRecordListView::SetRecordKind(int32_t kind) {
    m_nRecordKind = kind;
}
bool CRecordListView::HasFixedColumn() const {
    return m_nRecordKind == kItemKindDefect || m_nRecordKind == kItemKindTask;
}
void CRecordListView::TakeDisplaySettings() {}
void CRecordListView::SaveDisplaySettingsIfChanged() {}
void CRecordListView::SetListData(CNBRecordListData* data) {
    m_pListData = data;
}
CNBRecordList* CRecordListView::GetRecordList() const {
    return m_pListData != nullptr ? m_pListData->GetRecordList() : nullptr;
}
void CRecordListView::BuildColumns() {}
void CRecordListView::ResetRows() {}
void CRecordListView::RefreshDisplay(int32_t changeFlags) {
    (void)changeFlags;
}
std::string CRecordListView::GetCellText(int32_t row, int32_t column) const {
    (void)row, (void)column;
    return {};
}
int32_t CRecordListView::GetDisplayColumnIndex(int32_t column) const {
    return column;
}
int32_t CRecordListView::GetColumnFieldId(int32_t commandId) const {
    (void)commandId;
    return 0;
}
bool CRecordListView::FindColumnField(int32_t commandId, int32_t* fieldId) const {
    (void)commandId, (void)fieldId;
    return false;
}
void CRecordListView::UpdateColumnMenuTexts(QMenu& menu) const {
    (void)menu;
}
void CRecordListView::ApplyColumnCommand(int32_t column, int32_t value) {
    (void)column, (void)value;
}
void CRecordListView::SetSortColumns(int32_t primaryColumn, int32_t secondaryColumn) {
    (void)primaryColumn, (void)secondaryColumn;
}
void CRecordListView::SortByColumn(int32_t column, bool secondary) {
    (void)column, (void)secondary;
}
void CRecordListView::SetColumnWidth(int32_t column, int32_t width) {
    (void)column, (void)width;
}
int32_t CRecordListView::GetBestColumnWidth(int32_t column) const {
    (void)column;
    return 0;
}
void CRecordListView::OpenColumnMenu(const QPoint& headerPoint) {
    (void)headerPoint;
}
int32_t CRecordListView::GetRowCount() const {
    return 0;
}
int32_t CRecordListView::GetFirstSelectedRow() const {
    return 0;
}
bool CRecordListView::IsRowSelected(int32_t row) const {
    (void)row;
    return false;
}
void CRecordListView::EnsureRowVisible(int32_t row) {
    (void)row;
}
bool CRecordListView::HasSelection() const {
    return false;
}
int32_t CRecordListView::GetSelectedCount() const {
    return 0;
}
void CRecordListView::SelectAll() {}
void CRecordListView::ClearSelection(bool notify) {
    (void)notify;
}
void CRecordListView::SelectRecordIds(const CAdvDynamicArray* ids, bool scroll) {
    (void)ids, (void)scroll;
}
void CRecordListView::GetSelectedIds(CAdvDynamicArray& ids) const {
    (void)ids;
}
void CRecordListView::GetSelectedNumbers(CAdvDynamicArray& numbers) const {
    (void)numbers;
}
void CRecordListView::GetSelectedRecords(CHalvornRecordIdentifierList& records) const {
    (void)records;
}
void CRecordListView::GetAllIds(CAdvDynamicArray& ids, int32_t id, int32_t* position) const {
    (void)ids, (void)id, (void)position;
}
void CRecordListView::GetNavigationList(CHalvornRecordIdentifierList& records, int32_t id,
                                        int32_t* position) const {
    (void)records, (void)id, (void)position;
}
void CRecordListView::GetSelectedFlags(std::vector<int32_t>& flags) const {
    (void)flags;
}
int32_t CRecordListView::GetSelectedFlagsAnd() const {
    return -1;
}
void CRecordListView::ReloadAndReselect() {}
void CRecordListView::OnKey(int key, int repeatCount, Qt::KeyboardModifiers flags) {
    (void)key, (void)repeatCount, (void)flags;
}
void CRecordListView::keyPressEvent(QKeyEvent* event) {
    QTableView::keyPressEvent(event);
}
void CRecordListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
}
void CRecordListView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
}
void CRecordListView::AddColumn(const CRecordListColumn& column) {
    (void)column;
}
void CRecordListView::RecomputeColumnX() {}
void CRecordListView::NotifySelectionChanged() {}
