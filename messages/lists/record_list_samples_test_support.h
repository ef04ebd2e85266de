#pragma once
// Small valid samples of the objects the list messages carry that have no
// member list of their own, for the archive populator (found by argument
// lookup): a record list of a few typed columns and rows, and an issue
// workflow of two states and an event.

#include <cstdint>
#include <memory>

#include "common/archive_test_support.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/workflow/defect_workflow.h"

inline void NBSampleFill(CNBRecordList& list, CNBArchivePopulator& fill) {
    list.Empty();
    int32_t kind = 0;
    fill.Kind(kind, {kItemKindDefect, kItemKindUser, kItemKindTask});
    list.SetRecordType(kind);
    list.SetSortOrder(kSortDescending);
    int32_t primary = 0;
    list.SetPrimarySortField(fill.Long(primary));
    list.AddColumn(1, 1);
    list.AddColumn(7, kRecordListKindText);
    list.AddColumn(100, kRecordListKindStatus);
    list.AddColumn(60, kRecordListKindIdArray);
    const int32_t rows = fill.AllAbsent() ? 0 : 2;
    for (int32_t row = 1; row <= rows; ++row) {
        auto cells = std::make_unique<CNBRecordListCells>();
        int32_t value = 0;
        cells->push_back(CNBRecordListCell::FromValue(fill.Long(value)));
        CNBString text;
        fill.Text(text);
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(text)));
        auto status = std::make_unique<CNBDefectStatusColumn>();
        status->SetStateId(row);
        status->GetAssignedTo().AddUnique(row + 10);
        cells->push_back(CNBRecordListCell::Own(std::move(status)));
        // The last cell empty: byte 0 on the wire.
        cells->push_back(CNBRecordListCell());
        list.AddRow(row * 7, row, std::move(cells), true, 5, fill.Long(value));
    }
}

inline void NBSampleFill(CWorkflow& workflow, CNBArchivePopulator&) {
    const char* names[] = {"Open", "Closed"};
    for (int32_t id = 1; id <= 2; ++id) {
        auto state = std::make_unique<CDefectStateDefinition>();
        state->SetRecordID(id);
        state->SetName(names[id - 1]);
        state->SetStateAttribute(id == 1 ? kStateAttributeOpen : kStateAttributeClosed);
        state->SetActive(true);
        workflow.GetStateList()->AddDefinition(std::move(state), true, false);
    }
    auto event = std::make_unique<CDefectEventDefinition>();
    event->SetRecordID(1);
    event->SetName("Close");
    event->GetResultingStates().AppendItem(2u);
    workflow.GetEventList()->AddDefinition(std::move(event), true, false);
}
