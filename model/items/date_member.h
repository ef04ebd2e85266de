#pragma once
// A date-time inside a Members() list: set byte and double on the wire. The
// reader goes through CHVBaseDateTime::ReadFromReqBuffer so that a peer's
// value out of range arrives unset; its answer is not passed on, because a
// short message still reads as zeros for the whole record.

#include "common/time/date_time.h"

template <class Ar>
void NBDateMember(Ar& ar, CHVBaseDateTime& value) {
    if constexpr (Ar::kReading) {
        value.ReadFromReqBuffer(ar.Buffer());
    } else {
        value.Members(ar);
    }
}
