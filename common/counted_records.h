#pragma once
// A list form of an int32 count (-1 for none) and that many records, read
// aside first so that a refused count or record leaves the list as it was.
//
//     return NBReadCountedRecords<CKHLogMessage>(buffer, [this](auto message) {
//         AddMessage(message.release());
//     });

#include <cstdint>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "common/sorted_list.h"

// False, with the buffer back where it was, for -1, for a count the rest of
// the message cannot hold and for a record that refuses; else every record
// goes to append in the order read.
template <class T, class Append>
bool NBReadCountedRecords(CNBReqBuffer& buffer, Append append,
                          int32_t minWireBytes = T::kMinWireBytes) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    if (count < 0 || !buffer.CanHold(count, minWireBytes)) {
        buffer.SetPosition(start);
        return false;
    }
    std::vector<std::unique_ptr<T>> records;
    records.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<T>();
        if (!record->ReadMembersFromReqBuffer(buffer)) {
            buffer.SetPosition(start);
            return false;
        }
        records.push_back(std::move(record));
    }
    for (std::unique_ptr<T>& record : records) {
        append(std::move(record));
    }
    return true;
}

// The count, then each record of a list that holds T pointers.
template <class T>
bool NBWriteCountedRecords(const USortedList& list, CNBReqBuffer& buffer) {
    buffer.WriteLong(static_cast<int32_t>(list.GetCount()));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ok = list.GetPtrAt<T>(i)->WriteMembersToReqBuffer(buffer) && ok;
    }
    return ok;
}
