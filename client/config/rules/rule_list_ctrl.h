#pragma once
// The rules of one trigger as rows: a row's data is its rule's 1-based index
// in the rule list, so a row finds its rule however many deleted rules the
// list still holds. A rule that failed its check is drawn in the error
// colour, an inactive one grey. The notification and the auto-assignment
// lists are this one control under their own names.
//
//     list->SetRuleList(&rules);
//     const int32_t failed = list->FillRules(0, [&](const CFilterRule& rule, Cells& cells) {
//         cells = {Name(rule), FilterName(rule)};
//         return Validate(rule);
//     });
//     CFilterRule* chosen = list->GetSelectedRule();

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "client/widgets/lists/custom_list_ctrl.h"

class CFilterRule;
class CFilterRuleList;

class CRuleListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    using Cells = std::vector<QString>;
    // The row's texts into cells; true when the rule passed its check.
    using Describe = std::function<bool(const CFilterRule&, Cells&)>;

    explicit CRuleListCtrl(QWidget* parent = nullptr);
    ~CRuleListCtrl() override;

    void SetRuleList(CFilterRuleList* list) { m_pList = list; }
    CFilterRuleList* GetRuleList() const { return m_pList; }

    // One row per live rule in list order, all in one model reset, then the
    // row selected (an index past the end selects the last row, a negative
    // one none). The number of rules that failed their check.
    int32_t FillRules(int32_t select, const Describe& describe);
    // The rule of a row; null outside the rows.
    CFilterRule* GetRuleAt(int32_t row) const;
    CFilterRule* GetSelectedRule() const { return GetRuleAt(GetSelectedIndex()); }
    bool IsRowValid(int32_t row) const;

    EListRowLook RowLook(int32_t row) const override;

private:
    CFilterRuleList* m_pList = nullptr;
    std::vector<bool> m_valid;
};

class CNotifyRuleListCtrl : public CRuleListCtrl {
    Q_OBJECT

public:
    using CRuleListCtrl::CRuleListCtrl;
};

class CAutoAssignRuleListCtrl : public CRuleListCtrl {
    Q_OBJECT

public:
    using CRuleListCtrl::CRuleListCtrl;
};
