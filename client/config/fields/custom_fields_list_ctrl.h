#pragma once
// CCustomFieldsListCtrl: the custom fields of one record type and owner as
// rows of name, format and code. A row's data is its definition's position,
// so a row finds its definition among the live ones however the list holds
// them; inactive definitions are drawn grey.
//
//     fields->SetFieldList(&list, kRecordKindDefect, 0);
//     CNBFieldDefinitionEditObj* chosen = fields->GetDefinitionAt(fields->GetSelectedIndex());

#include <cstdint>

#include "client/widgets/lists/custom_list_ctrl.h"

class CNBFieldDefinitionEditObj;
class CNBFieldDefinitionListEditObj;

class CCustomFieldsListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CCustomFieldsListCtrl(QWidget* parent = nullptr);
    ~CCustomFieldsListCtrl() override;

    void SetFieldList(CNBFieldDefinitionListEditObj* list, int32_t recordType, int32_t owner);
    CNBFieldDefinitionListEditObj* GetFieldList() const { return m_pList; }
    // The live definition at the row's position; null outside the rows.
    CNBFieldDefinitionEditObj* GetDefinitionAt(int32_t row) const;
    EListRowLook RowLook(int32_t row) const override;

private:
    CNBFieldDefinitionListEditObj* m_pList = nullptr;
    int32_t m_nRecordType = 0;
    int32_t m_nOwner = 0;
};
