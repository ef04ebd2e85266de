#pragma once
// CLinkDefinitionListCtrl: the project's link definitions as rows of name and
// description. A row's data is its definition's 1-based index in the list,
// so the rows stay right while definitions are added and moved; definitions
// marked deleted get no row. Inactive definitions are drawn dimmed.
//
//     definitions->SetDefinitionList(&list);
//     definitions->InitColumns();
//     definitions->FillList(-2);              // the last row selected
//     CLinkDefinition* chosen = definitions->GetSelectedDefinition();

#include <cstdint>

#include "client/widgets/lists/custom_list_ctrl.h"

class CLinkDefinition;
class CLinkDefinitionList;

class CLinkDefinitionListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CLinkDefinitionListCtrl(QWidget* parent = nullptr);
    ~CLinkDefinitionListCtrl() override;

    void SetDefinitionList(CLinkDefinitionList* list) { m_pList = list; }
    CLinkDefinitionList* GetDefinitionList() const { return m_pList; }
    // "Name" over 30 % of the width, "Description" over 70 %.
    void InitColumns();
    // Every live definition in list order, then the row selected as
    // SelectItem takes it (-1 none, -2 or past the end the last).
    void FillList(int32_t selectRow);
    // Null outside the rows.
    CLinkDefinition* GetDefinitionAt(int32_t row) const;
    CLinkDefinition* GetSelectedDefinition() const;
    EListRowLook RowLook(int32_t row) const override;

private:
    CLinkDefinitionList* m_pList = nullptr;
};
