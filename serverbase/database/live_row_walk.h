#pragma once
// The walk over a table's live rows from the top, for the operations that
// visit every row of a table once.

#include <string>
#include <utility>

#include "common/nb_string.h"
#include "serverbase/tables/tbl_mgr.h"

// Calls fn on every live row from the current one on; stops when fn answers
// false.
template <class Fn>
bool ForEachLiveRowFromHere(CTblMgr& table, Fn&& fn) {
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

// Calls fn on every live row from the first; stops when fn answers false.
template <class Fn>
bool ForEachLiveRow(CTblMgr& table, Fn&& fn) {
    table.Top();
    return ForEachLiveRowFromHere(table, std::forward<Fn>(fn));
}

// The same from the first row whose id is above recordId; from the top when
// the table cannot seek there.
template <class Fn>
bool ForEachLiveRowAfter(CTblMgr& table, int32_t recordId, Fn&& fn) {
    if (!table.SeekToFirstAfterRecordID(recordId)) {
        table.Top();
    }
    return ForEachLiveRowFromHere(table, std::forward<Fn>(fn));
}

// Every live custom value of the field that holds the removed item's id
// takes the replacement's id (issue values and event values alike). The
// field is named as the table names it: an issue's by its number, an
// event's by the definition's record id.
template <class ValueTblMgr>
bool ReplaceStoredItemValue(ValueTblMgr& values, int32_t fieldKey, int32_t removedItemId,
                            int32_t replacementId) {
    const std::string removed = std::to_string(removedItemId);
    const std::string replacement = std::to_string(replacementId);
    return ForEachLiveRow(values, [&] {
        if (values.GetCustomFieldDefinitionRecID() != fieldKey) {
            return true;
        }
        CNBString value;
        values.GetStrValue(value);
        return removed != value.GetText() || values.SetStrValue(replacement.c_str());
    });
}
