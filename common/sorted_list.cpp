#include "common/sorted_list.h"

namespace {

int32_t CallCompareValues(ListValue a, ListValue b, void* userData) {
    return static_cast<const USortedList*>(userData)->CompareValues(a, b);
}

}  // namespace

int32_t USortedList::CompareValues(ListValue a, ListValue b) const {
    uint32_t x = static_cast<uint32_t>(a);
    uint32_t y = static_cast<uint32_t>(b);
    return (x > y) - (x < y);
}

ArrayIndexT USortedList::AddSorted(ListValue value) {
    ArrayIndexT low = 0;
    ArrayIndexT high = GetCount() + 1;
    // Records mostly arrive in order (by id from a table or a message): one
    // comparison with the last value then places them without a search that
    // touches values all over memory.
    if (high > 1 && CompareValues(value, ValueAt(high - 1)) != -1) {
        low = high - 1;
    }
    while (low < high - 1) {
        ArrayIndexT middle = low + (high - low) / 2;
        if (CompareValues(value, ValueAt(middle)) == -1) {
            high = middle;
        } else {
            low = middle;
        }
    }
    ListValue item;
    EncodeValue(value, &item);
    return InsertItems(1, high, &item, m_nItemSize);
}

void USortedList::RemoveValue(ListValue value) {
    if (ArrayIndexT at = IndexOfValue(value)) {
        RemoveItems(1, at);
    }
}

ArrayIndexT USortedList::IndexOfValue(ListValue value) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (CompareValues(value, ValueAt(i)) == 0) {
            return i;
        }
    }
    return 0;
}

ListValue USortedList::GetValueAt(ArrayIndexT index) const {
    return ValueAt(index);
}

void USortedList::SetValueAt(ArrayIndexT index, ListValue value) {
    SetItem(index, value);
}

namespace {

// Shell sort over a plain array of values; gaps 1, 4, 13, ... from the largest
// not above the count, equal values never moved.
template <class Get, class Put>
void ShellSortValues(uint32_t count, Get get, Put put, SortCompareFn compare, void* userData) {
    uint32_t h = 1;
    while (3 * h + 1 <= count) {
        h = 3 * h + 1;
    }
    for (; h > 0; h /= 3) {
        for (ArrayIndexT i = h + 1; i <= count; ++i) {
            ListValue held = get(i);
            ArrayIndexT j = i;
            while (j > h && compare(get(j - h), held, userData) >= 1) {
                put(j, get(j - h));
                j -= h;
            }
            put(j, held);
        }
    }
}

}  // namespace

void USortedList::SortBy(SortCompareFn compare, void* userData) {
    uint32_t count = GetCount();
    if (count < 2 || compare == nullptr) {
        return;
    }
    LArrayLock lock(*this);
    NoteChange();
    if (m_nItemSize == sizeof(ListValue)) {
        // Pointer lists, the common case: work on the block directly.
        ListValue* a = reinterpret_cast<ListValue*>(m_pStorage);
        ShellSortValues(
            count, [a](ArrayIndexT i) { return a[i - 1]; },
            [a](ArrayIndexT i, ListValue v) { a[i - 1] = v; }, compare, userData);
        return;
    }
    ShellSortValues(
        count, [this](ArrayIndexT i) { return ValueAt(i); },
        [this](ArrayIndexT i, ListValue v) { EncodeValue(v, ItemAddress(i)); }, compare, userData);
}

void USortedList::Sort() {
    SortBy(&CallCompareValues, this);
}

void USortedList::ResizeForCount(int64_t delta) {
    ResizeWithGrowStep(delta, GetGrowCount());
}

void CHVGrowList::ResizeForCount(int64_t delta) {
    ResizeWithGrowStep(delta, m_nGrowStep);
}
