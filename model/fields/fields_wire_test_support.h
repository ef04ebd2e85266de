#pragma once
// Wire helpers shared by the field-model tests, on top of NBWireBuilder.

#include <cstdint>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"

// The tracked-item list header as the pop-up value fixtures expect it: the
// count, primary direction 1 over field 0, no secondary field, the owner
// value, the item kind, the owns byte and secondary direction 0.
inline NBWireBuilder& AddItemListHeader(NBWireBuilder& w, int32_t count, int32_t itemKind = 0,
                                        int32_t ownerValue = 0, uint8_t owns = 1) {
    return w.Long(count)
        .Short(1)
        .Long(0)
        .Long(-1)
        .Long(ownerValue)
        .Long(itemKind)
        .Byte(owns)
        .Short(0);
}

// Hands every proper prefix of a message body, loaded as a message, to read.
template <class Read>
void ForEachCut(const std::vector<uint8_t>& body, Read read) {
    for (size_t n = 0; n < body.size(); ++n) {
        CNBReqBuffer cut;
        if (n) {
            cut.AppendBytes(body.data(), static_cast<int32_t>(n));
        }
        cut.RewindToBody();
        read(cut);
    }
}
