#pragma once
// Whether a message only points at objects someone else keeps alive, for
// the BorrowsObjects of responses that lend cache records.

#include "common/held_object.h"

template <class... T>
bool NBAnyLent(const NBHeld<T>&... held) {
    return ((held && !held.IsOwned()) || ...);
}
