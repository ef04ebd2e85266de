#pragma once
// Samples of the carriers the to-do response holds that have no member list
// of their own, for the whole-catalogue tests' populator.

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "model/fields/field_definition.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager_test_support.h"

inline void NBSampleFill(CNBListboxData& data, CNBArchivePopulator&) {
    data.InsertItem(-1, 4, 1, "Ann Smith");
    data.InsertItem(-1, 9, 0, "");
}

inline void NBSampleFill(CNBFieldDefinitionList& definitions, CNBArchivePopulator&) {
    definitions.CreateDefinition(0x64666374, 0, 2, "SUMM", 0, "Summary", "Summary", "summary", 1, 0,
                                 false, true, false, 0, 255, 1, true);
    definitions.CreateDefinition(0x64666374, 0, 301, "CUST", 0, "Box", "Check box", "", 4, 0, false,
                                 false, true, 0, 1, 2, false);
}

inline void NBSampleFill(CLinkDefinitionList& definitions, CNBArchivePopulator&) {
    nb_link_test::AddDefinition(definitions, 2001, "Duplicates", true, {{1, 2}});
    nb_link_test::AddDefinition(definitions, 2002, "Related", false, {});
}
