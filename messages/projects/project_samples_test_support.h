#pragma once
// Small valid samples of what the project messages carry without a member
// list of their own, for the populator (common/archive_test_support.h).

#include "common/archive_test_support.h"
#include "model/fields/relational_field_record.h"
#include "model/workflow/web_workflow_edit.h"

// Only the two kinds the list's reader accepts.
inline void NBSampleFill(CWebDropdownFieldDefEditInfoList& fields, CNBArchivePopulator& fill) {
    int32_t id = 0;
    fields.AddEntry("Severity", kWebDropdownKindIssueField, 0, 0, fill.Long(id));
    fields.AddEntry("Cause", kWebDropdownKindEventField, 3, 2, 301);
}

inline void NBSampleFill(CParentFieldValuesList& values, CNBArchivePopulator& fill) {
    int32_t value = 0;
    values.Append(std::make_unique<CParentFieldValue>(304, fill.Long(value)));
    values.Append(std::make_unique<CParentFieldValue>(305, -2));
}
