/*
 * Fills a list control with one row for each rule that is not deleted and answers questions about
 * those rows. FillRules records each row's check result in m_valid, by row position, and the
 * validity test and the row look read it back, so the two must stay in step.
 */
#include "client/config/rules/rule_list_ctrl.h"

#include <utility>

#include "model/rules/filter_rule.h"

CRuleListCtrl::CRuleListCtrl(QWidget* parent) : CCustomListCtrl(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CRuleListCtrl::~CRuleListCtrl() = default;

int32_t CRuleListCtrl::FillRules(int32_t select, const Describe& describe) {
    std::vector<CNBListRowModel::Row> rows;
    m_valid.clear();
    int32_t failed = 0;
    const int32_t columns = GetColumnCount();
    for (ArrayIndexT i = 1; m_pList != nullptr && i <= m_pList->GetCount(); ++i) {
        const CFilterRule* rule = m_pList->GetRuleAt(i);
        if (rule == nullptr || rule->IsDeleted()) {
            continue;
        }
        CNBListRowModel::Row row;
        // With rule 2 of 3 deleted, rows 0 and 1 carry 1 and 3.
        row.data = static_cast<ListValue>(i);
        const bool valid = describe(*rule, row.cells);
        // Pads or trims whatever the callback supplied to one text per column.
        row.cells.resize(static_cast<size_t>(columns));
        m_valid.push_back(valid);
        failed += valid ? 0 : 1;
        rows.push_back(std::move(row));
    }
    Model().AssignRows(std::move(rows));
    clearSelection();
    if (GetItemCount() > 0) {
        SelectItem(select);
    }
    return failed;
}

CFilterRule* CRuleListCtrl::GetRuleAt(int32_t row) const {
    if (m_pList == nullptr || row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    const auto index = static_cast<ArrayIndexT>(GetItemData(row));
    // The list may have shrunk since the fill, so the stored index is checked again.
    return index >= 1 && index <= m_pList->GetCount() ? m_pList->GetRuleAt(index) : nullptr;
}

bool CRuleListCtrl::IsRowValid(int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(m_valid.size()) && m_valid[row];
}

EListRowLook CRuleListCtrl::RowLook(int32_t row) const {
    // Tested first, so a disabled rule that failed its check still shows as a warning.
    if (row >= 0 && row < static_cast<int32_t>(m_valid.size()) && !m_valid[row]) {
        return EListRowLook::kWarning;
    }
    const CFilterRule* rule = GetRuleAt(row);
    return rule != nullptr && rule->IsDisabled() ? EListRowLook::kDisabled : EListRowLook::kNormal;
}
