#pragma once
// A record copied through its own wire form, so a copy never differs from
// what a peer would receive. Members the wire leaves out are the caller's to
// copy. Null when the copy cannot be made or read.
//
//     std::unique_ptr<CAuditEvent> copy = NBCopyThroughWire(event);

#include <memory>
#include <new>

#include "common/req_buffer.h"

// The other record reads what this one writes; false when it refuses.
template <class T>
bool NBCopyIntoThroughWire(const T& item, T& into) {
    CNBReqBuffer buffer;
    // Qualified, so a derived record's extra members never reach T's reader.
    item.T::WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    return into.T::ReadMembersFromReqBuffer(buffer);
}

template <class T>
std::unique_ptr<T> NBCopyThroughWire(const T& item) {
    std::unique_ptr<T> copy(new (std::nothrow) T);
    if (!copy || !NBCopyIntoThroughWire(item, *copy)) {
        return nullptr;
    }
    return copy;
}
