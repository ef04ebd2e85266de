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
// Qualified, so a derived record's extra members never reach T's reader.
template <class T>
bool NBCopyIntoThroughWire(const T& item, T& into, CNBReqBuffer& scratch);

template <class T>
bool NBCopyIntoThroughWire(const T& item, T& into) {
    CNBReqBuffer buffer;
    return NBCopyIntoThroughWire(item, into, buffer);
}

// Through the caller's buffer, which it empties first: many copies in a row
// take one buffer instead of one each.
template <class T>
bool NBCopyIntoThroughWire(const T& item, T& into, CNBReqBuffer& scratch) {
    scratch.Reset();
    item.T::WriteMembersToReqBuffer(scratch);
    scratch.RewindToBody();
    return into.T::ReadMembersFromReqBuffer(scratch);
}

template <class T>
std::unique_ptr<T> NBCopyThroughWire(const T& item, CNBReqBuffer& scratch) {
    std::unique_ptr<T> copy(new (std::nothrow) T);
    if (!copy || !NBCopyIntoThroughWire(item, *copy, scratch)) {
        return nullptr;
    }
    return copy;
}

template <class T>
std::unique_ptr<T> NBCopyThroughWire(const T& item) {
    CNBReqBuffer buffer;
    return NBCopyThroughWire(item, buffer);
}
