#pragma once
// Small, valid samples of the field lists the custom field and field default
// messages carry without a member list of their own, for the populator of
// the whole-catalogue tests (found by argument lookup).

#include "common/archive_test_support.h"
#include "messages/edit/edit_samples_test_support.h"
#include "model/fields/field_definition.h"

// The editing copies of the plain sample, one of them marked in use.
inline void NBSampleFill(CNBFieldDefinitionListEditObj& definitions, CNBArchivePopulator& fill) {
    CNBFieldDefinitionList sample;
    NBSampleFill(sample, fill);
    definitions.CopyAllDefinitions(sample);
    if (CNBFieldDefinitionEditObj* first = definitions.GetEditObjAt(1)) {
        first->SetUsedInFilters(true);
        first->SetExisting(false);
    }
}
