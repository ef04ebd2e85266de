/*
 * Deletes the items before the list is emptied, and passes the base each item's key instead of its
 * pointer, so order follows the key.
 */
#include "serverbase/codebase/cb_db_list_sorter.h"

CCbDbListSorter::~CCbDbListSorter() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetItemAt(i);
    }
    RemoveAllItems();
}

int32_t CCbDbListSorter::CompareValues(ListValue a, ListValue b) const {
    // The base orders values as unsigned 32-bit numbers.
    return USortedList::CompareValues(reinterpret_cast<const CCbDbListSortItem*>(a)->m_nSortKey,
                                      reinterpret_cast<const CCbDbListSortItem*>(b)->m_nSortKey);
}
