#pragma once
// Small, valid samples of the objects the editing and event messages carry
// that have no member list of their own, for the populator of the
// whole-catalogue tests (found by argument lookup).

#include <memory>

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "messages/session/logon_samples_test_support.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager_test_support.h"

// A full issue rather than its base members alone.
inline void NBSampleFill(CDefect& defect, CNBArchivePopulator& fill) {
    NBSampleFill(static_cast<CItemToZaziz&>(defect), fill);
}

inline void NBSampleFill(CNBFieldDefinitionList& definitions, CNBArchivePopulator&) {
    CNBFieldDefinitionList sample;
    sample.CreateDefinition(kRecordKindDefect, 0, 2, "SUMM", 15, "Summary", "Summary", "SUMM",
                            kFieldControlEdit, 0, true, false, true, 0, -1, -1, true);
    sample.CreateDefinition(kRecordKindDefect, 0, 301, "Z_ROOT", 15, "Root Cause", "Root Cause",
                            "Z_ROOT", kFieldControlPopup, 0, true, false, true, 0, -1, 1, true);
    NBFillThroughWire(definitions, sample);
}

inline void NBSampleFill(CLinkDefinitionList& definitions, CNBArchivePopulator&) {
    CLinkDefinitionList sample;
    nb_link_test::AddDefinition(sample, 2001, "Duplicates", true, {{1, 2}});
    NBFillThroughWire(definitions, sample);
}

inline void NBSampleFill(CFieldAllowedValuesList& values, CNBArchivePopulator&) {
    auto allowed = std::make_unique<CFieldAllowedValues>(0x00010005);
    allowed->GetValues().ParseCommaList("3,9");
    values.Append(std::move(allowed));
}
