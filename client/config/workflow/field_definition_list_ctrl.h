#pragma once
// CFieldDefinitionListCtrl: rows of field definitions of one record type
// and owner, each row's data its field id; a row whose definition is
// inactive is drawn grey.
//
//     fields->SetFieldList(&event->GetFieldDefinitions(), kRecordKindDefect, event->GetKey());

#include <cstdint>

#include "client/widgets/lists/custom_list_ctrl.h"

class CNBFieldDefinition;
class CNBFieldDefinitionList;

class CFieldDefinitionListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CFieldDefinitionListCtrl(QWidget* parent = nullptr);
    ~CFieldDefinitionListCtrl() override;

    // Not owned.
    void SetFieldList(const CNBFieldDefinitionList* list, int32_t recordType, int32_t owner);
    // The live definition of the row's field id; null outside the rows.
    CNBFieldDefinition* GetDefinitionAt(int32_t row) const;
    EListRowLook RowLook(int32_t row) const override;

private:
    const CNBFieldDefinitionList* m_pList = nullptr;
    int32_t m_nRecordType = 0;
    int32_t m_nOwner = 0;
};
