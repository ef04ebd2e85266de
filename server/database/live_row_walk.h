#pragma once
// The walk over a table's live rows from the top, for the operations that
// visit every row of a table once.

#include "server/tables/tbl_mgr.h"

// Calls fn on every live row from the first; stops when fn answers false.
template <class Fn>
bool ForEachLiveRow(CTblMgr& table, Fn&& fn) {
    table.Top();
    while (!table.Eof()) {
        if (!table.IsDeleted() && !fn()) {
            return false;
        }
        if (!table.Skip(1)) {
            break;
        }
    }
    return true;
}
