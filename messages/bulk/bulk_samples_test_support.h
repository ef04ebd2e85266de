#pragma once
// A small valid bulk change for the populator (common/archive_test_support.h):
// its member list alone would fill dates the change's reader normalises.

#include <cstdint>
#include <memory>

#include "common/archive_test_support.h"
#include "common/nb_string.h"
#include "model/bulk/bulk_field_change.h"

inline void NBSampleFill(CBulkFieldChange& change, CNBArchivePopulator& fill) {
    int32_t value = 0;
    change.SetRecordID(fill.Long(value));
    change.SetFirstValue(fill.Long(value));
    change.GetSelectedIssues().AppendItem(42);
    change.GetSelectedIssues().AppendItem(static_cast<uint32_t>(fill.Long(value)));
    change.GetGeneralChange()->SetSummaryToAdd(CNBString("ab"));
    change.GetEventChanges().FindOrAddEventChange(2)->SetEventBy(fill.Long(value));
    auto custom = std::make_unique<CCustomFieldBulkChange>(301);
    custom->SetFieldType(kBulkCustomText);
    custom->SetTextValue(CNBString("x"));
    change.AddCustomFieldChange(std::move(custom));
}
