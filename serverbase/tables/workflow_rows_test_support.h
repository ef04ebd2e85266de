#pragma once
// Test helper: the state, event and transition rows a workflow stores, each
// as its row image (row_image.h), so that two workflows compare as the
// tables would hold them.

#include <cstdint>
#include <map>
#include <string>

#include "model/workflow/workflow.h"
#include "serverbase/tables/row_image.h"
#include "serverbase/tables/workflow_columns.h"

namespace nb_workflow_rows_test {

// Each live row of a list as its image, by key.
template <class Columns, class T, class List, class Key>
std::map<int32_t, std::string> RowImages(const List& list, Key&& key) {
    std::map<int32_t, std::string> rows;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        T* row = dynamic_cast<T*>(list.GetItemAt(i));
        if (row != nullptr && !row->IsDeleted()) {
            CNBRowImage image;
            Columns::Columns(image, *row);
            rows[key(*row)] = image.Bytes();
        }
    }
    return rows;
}

// States and events by record id, transitions by their state (a new
// transition's id is not handed back to the copy that saved it).
struct SWorkflowRows {
    std::map<int32_t, std::string> states;
    std::map<int32_t, std::string> events;
    std::map<int32_t, std::string> transitions;
    bool operator==(const SWorkflowRows&) const = default;
};

inline SWorkflowRows RowsOf(const CWorkflow& workflow) {
    const auto id = [](const CItemWithDBRecordId& r) { return r.GetRecordID(); };
    return {
        RowImages<CStateDefinitionsColumns, CStateDefinition>(*workflow.GetStateList(), id),
        RowImages<CEventDefinitionsColumns, CEventDefinition>(*workflow.GetEventList(), id),
        RowImages<CTransitionsColumns, CTransition>(
            *workflow.GetTransitionList(), [](const CTransition& t) { return t.GetStateId(); })};
}

}  // namespace nb_workflow_rows_test
