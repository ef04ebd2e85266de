#include "client/config/fields/custom_fields_list_ctrl.h"

#include "model/fields/field_definition.h"

CCustomFieldsListCtrl::CCustomFieldsListCtrl(QWidget* parent) : CCustomListCtrl(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CCustomFieldsListCtrl::~CCustomFieldsListCtrl() = default;

void CCustomFieldsListCtrl::SetFieldList(CNBFieldDefinitionListEditObj* list, int32_t recordType,
                                         int32_t owner) {
    m_pList = list;
    m_nRecordType = recordType;
    m_nOwner = owner;
}

CNBFieldDefinitionEditObj* CCustomFieldsListCtrl::GetDefinitionAt(int32_t row) const {
    if (m_pList == nullptr || row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    return dynamic_cast<CNBFieldDefinitionEditObj*>(m_pList->FindActiveByPosition(
        m_nRecordType, m_nOwner, static_cast<int32_t>(GetItemData(row))));
}

EListRowLook CCustomFieldsListCtrl::RowLook(int32_t row) const {
    const CNBFieldDefinitionEditObj* definition = GetDefinitionAt(row);
    return definition != nullptr && !definition->IsActive() ? EListRowLook::kDisabled
                                                            : EListRowLook::kNormal;
}
