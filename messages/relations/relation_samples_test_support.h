#pragma once
// Small, valid samples of the relationship list and the label list, for the
// populator of the whole-catalogue tests. Each appends to the list given.

#include <memory>

#include "common/archive_test_support.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"

// One relationship of two custom fields with one rule and one without rules.
inline void NBSampleFill(CRelationalFieldRecordList& relationships, CNBArchivePopulator&) {
    auto custom = std::make_unique<CRelationalFieldRecord>(0x00050012, 0x00050013);
    custom->SetRecordID(4);
    auto rule = std::make_unique<CParentChildRule>(7);
    rule->AddChild(2);
    rule->AddChild(-1);
    custom->AddRule(std::move(rule));
    relationships.Append(std::move(custom));
    relationships.Append(std::make_unique<CRelationalFieldRecord>(5, 9));
}

inline void NBSampleFill(CFieldDisplayNameList& labels, CNBArchivePopulator&) {
    labels.AddLabel(1, "Issue");
    labels.AddLabel(3, "");
}
