#pragma once
// Small valid samples of what the link messages carry without a member list
// of their own, for the populator (common/archive_test_support.h).

#include "common/archive_test_support.h"
#include "model/items/record_identifier.h"

inline void NBSampleFill(CHalvornRecordIdentifierList& identifiers, CNBArchivePopulator& fill) {
    int32_t kind = 0;
    int32_t id = 0;
    for (int i = 0; i < 2; ++i) {
        fill.Long(kind);
        identifiers.AddIdentifier(new CHalvornRecordIdentifier(kind, fill.Long(id)));
    }
}
