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

void USortedList::SortBy(SortCompareFn compare, void* userData) {
    uint32_t count = GetCount();
    if (count < 2 || compare == nullptr) {
        return;
    }
    uint32_t h = 1;
    while (3 * h + 1 <= count) {
        h = 3 * h + 1;
    }
    LArrayLock lock(*this);
    for (; h > 0; h /= 3) {
        for (ArrayIndexT i = h + 1; i <= count; ++i) {
            ListValue held = ValueAt(i);
            ArrayIndexT j = i;
            while (j > h && compare(ValueAt(j - h), held, userData) >= 1) {
                EncodeValue(ValueAt(j - h), ItemAddress(j));
                j -= h;
            }
            EncodeValue(held, ItemAddress(j));
        }
    }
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
