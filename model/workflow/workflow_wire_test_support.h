#pragma once
// Helpers of the workflow record and workflow tests: id lists in (out and
// pop-up entries come from common/test_support.h), and the id-list wire form
// for expected bytes.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

inline constexpr int32_t kTestDfct = 0x64666374;

inline void Ids(CAdvDynamicArray& list, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        list.AppendItem(static_cast<uint32_t>(id));
    }
}

// Item size 4, count, the ids.
inline NBWireBuilder& IdList(NBWireBuilder& b, std::initializer_list<int32_t> ids) {
    b.Long(4).Long(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) {
        b.Long(id);
    }
    return b;
}

// A state of attribute Open, all users, rule 1.
inline void StateBytes(NBWireBuilder& b, int32_t id, int32_t order, const char* name,
                       const char* description, bool active) {
    b.RecordPart(id).Long(order).Long(kTestDfct).Text(name).Text(description);
    b.Byte(active ? 1 : 0).Short(1).Byte(0).Short(1);
}
