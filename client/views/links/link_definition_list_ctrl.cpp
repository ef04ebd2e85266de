/*
 * Shows a definition list as rows and leads from a row back to its definition. FillList stores an
 * index with each row it inserts, and GetDefinitionAt looks that index up in the list, so RowLook
 * and GetSelectedDefinition read the definition itself and not a copy. The list is set before
 * FillList runs; without one the control stays empty.
 */
#include "client/views/links/link_definition_list_ctrl.h"

#include "model/links/link_definition.h"

CLinkDefinitionListCtrl::CLinkDefinitionListCtrl(QWidget* parent) : CCustomListCtrl(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CLinkDefinitionListCtrl::~CLinkDefinitionListCtrl() = default;

void CLinkDefinitionListCtrl::InitColumns() {
    // Both side borders come off first: 400 pixels inside give columns of 120 and 280.
    const int32_t width = this->width() - 2 * frameWidth();
    InsertColumn(0, "Name", kListFormatLeft, width * 30 / 100);
    InsertColumn(1, "Description", kListFormatLeft, width * 70 / 100);
    SubclassHeader();
}

void CLinkDefinitionListCtrl::FillList(int32_t selectRow) {
    DeleteAllItems();
    if (m_pList != nullptr) {
        // Row and index drift apart once a definition is skipped: with the second of three
        // deleted, rows 0 and 1 carry 1 and 3.
        for (ArrayIndexT i = 1; i <= m_pList->GetCount(); ++i) {
            const CLinkDefinition* definition = m_pList->GetDefinitionAt(i);
            if (definition == nullptr || definition->IsDeleted()) {
                continue;
            }
            const int32_t row = InsertItem(GetItemCount(), definition->GetName().GetText());
            SetItemText(row, 1, definition->GetDescription().GetText());
            SetItemData(row, static_cast<ListValue>(i));
        }
    }
    SelectItem(selectRow);
}

CLinkDefinition* CLinkDefinitionListCtrl::GetDefinitionAt(int32_t row) const {
    if (m_pList == nullptr || row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    return m_pList->GetDefinitionAt(static_cast<ArrayIndexT>(GetItemData(row)));
}

CLinkDefinition* CLinkDefinitionListCtrl::GetSelectedDefinition() const {
    return GetDefinitionAt(GetSelectedIndex());
}

EListRowLook CLinkDefinitionListCtrl::RowLook(int32_t row) const {
    const CLinkDefinition* definition = GetDefinitionAt(row);
    return definition != nullptr && !definition->IsActive() ? EListRowLook::kDisabled
                                                            : EListRowLook::kNormal;
}
