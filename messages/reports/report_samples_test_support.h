#pragma once
// Small valid samples of what the report, numbering and bug-report messages
// carry without a member list of their own, for the populator
// (common/archive_test_support.h).

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "model/fields/field_definition.h"

inline void NBSampleFill(CNBListboxData& data, CNBArchivePopulator&) {
    data.InsertItem(-1, 1000, 0, "Report Header");
    data.InsertItem(-1, 1005, 1, "&nbsp;&nbsp;&nbsp;&nbsp;Priority");
}

inline void NBSampleFill(CNBStringList& list, CNBArchivePopulator&) {
    list.AddText("/var/nimbra/tmp/r1.htm");
    list.AddText("");
}

// Two issue fields, one of them a pop-up.
inline void NBSampleFill(CNBFieldDefinitionList& list, CNBArchivePopulator&) {
    CNBFieldDefinition* type =
        list.CreateDefinition(kRecordKindDefect, 0, 4, "TYPE", 15, "Type", "Type", "", 3, 0, true,
                              false, true, 0, -1, 1, true);
    type->SetRecordID(4);
    CNBFieldDefinition* summary =
        list.CreateDefinition(kRecordKindDefect, 0, 2, "SUMM", 15, "Summary", "Summary", "", 1, 0,
                              false, true, false, 0, 255, 2, true);
    summary->SetRecordID(2);
}
