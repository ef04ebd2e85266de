/*
 * Finds the field definition behind a list row, by the field id kept as the row's data plus the
 * record type and owner given to SetFieldList, and greys the row when that definition is inactive.
 * Nothing is cached: each call searches the definitions again, so a change to one shows without
 * refilling the rows.
 */
#include "client/config/workflow/field_definition_list_ctrl.h"

#include "model/fields/field_definition.h"

CFieldDefinitionListCtrl::CFieldDefinitionListCtrl(QWidget* parent) : CCustomListCtrl(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CFieldDefinitionListCtrl::~CFieldDefinitionListCtrl() = default;

void CFieldDefinitionListCtrl::SetFieldList(const CNBFieldDefinitionList* list, int32_t recordType,
                                            int32_t owner) {
    m_pList = list;
    m_nRecordType = recordType;
    m_nOwner = owner;
}

CNBFieldDefinition* CFieldDefinitionListCtrl::GetDefinitionAt(int32_t row) const {
    if (m_pList == nullptr || row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    // A new custom field may take the id of a deleted one: the live one counts.
    const auto fieldId = static_cast<int16_t>(GetItemData(row));
    // Positions in the definition list run from 1 to GetCount(), while rows count from 0.
    for (ArrayIndexT i = 1; i <= m_pList->GetCount(); ++i) {
        CNBFieldDefinition* definition = m_pList->GetDefinitionAt(i);
        if (!definition->IsDeleted() && definition->GetEntityType() == m_nRecordType &&
            definition->GetEntityRID() == m_nOwner && definition->GetFieldID() == fieldId) {
            return definition;
        }
    }
    return nullptr;
}

EListRowLook CFieldDefinitionListCtrl::RowLook(int32_t row) const {
    // A row with no live definition keeps the normal look.
    const CNBFieldDefinition* definition = GetDefinitionAt(row);
    return definition != nullptr && !definition->IsActive() ? EListRowLook::kDisabled
                                                            : EListRowLook::kNormal;
}
