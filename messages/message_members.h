#pragma once
// Member forms that several message classes share, built on the archive
// vocabulary (common/archive.h):
//
//     NBHeldList(ar, m_webSessions);      // a held list, -1 when none
//     if (NBGuardedBy(ar, m_nKind)) ...   // members that follow a non-zero kind
//     NBRecordForClient(ar, m_location);  // stored passwords as placeholders
//     NBListForClient(ar, m_connections);

#include <type_traits>

#include "common/archive.h"
#include "common/held_object.h"
#include "common/req_buffer.h"

// A list the message owns or borrows, in its own list form, the count -1
// when none is held. The reader makes one and drops it again when the count
// is -1, so an absent list reads as absent.
template <class Ar, class T>
void NBHeldList(Ar& ar, NBHeld<T>& held) {
    if constexpr (Ar::kReading) {
        const bool absent = ar.Buffer().IsAbsentListNext();
        ar.List(held.Own(NBObjectMaker<T>::Make()));
        if (absent) {
            held.Reset();
        }
    } else {
        // Writers only read the list; List takes it unqualified.
        ar.List(const_cast<T*>(held.Get()));
    }
}

// Whether the members that a kind or code guards follow (not 0). The
// signature names them whatever the value, as it names a flag's branch.
template <class Ar>
bool NBGuardedBy(Ar&, int32_t value) {
    if constexpr (std::is_same_v<Ar, CNBArchiveSignature>) {
        return true;
    } else {
        return value != 0;
    }
}

// An embedded record that the writer writes in its client form (stored
// passwords as placeholders); every other archive sees Record.
template <class Ar, class T>
void NBRecordForClient(Ar& ar, T& record) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        record.WriteMembersForClient(ar.Buffer());
    } else {
        ar.Record(record);
    }
}

// The same for an embedded list in its list form (WriteForClient).
template <class Ar, class T>
void NBListForClient(Ar& ar, T& list) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        list.WriteForClient(ar.Buffer());
    } else {
        ar.List(&list);
    }
}
