#pragma once
// USortedList: a list of values ordered by its own virtual comparison, which
// inserts a value after its equals and sorts with a caller's function.
// CHVGrowList: a plain list that grows ten items at a time.

#include "common/l_array.h"

// Answers 1 or more when a sorts after b.
using SortCompareFn = int32_t (*)(ListValue a, ListValue b, void* userData);

class USortedList : public LList {
public:
    USortedList() = default;

    // Inserts after every value that does not sort after it; returns the index.
    // CompareValues must answer exactly -1 for "sorts before".
    virtual ArrayIndexT AddSorted(ListValue value);
    virtual void RemoveValue(ListValue value);
    // The base compares the values as unsigned numbers.
    virtual int32_t CompareValues(ListValue a, ListValue b) const;
    // Shell sort; equal values keep their order within a pass.
    virtual void SortBy(SortCompareFn compare, void* userData);
    // 0 for an invalid index.
    virtual ListValue GetValueAt(ArrayIndexT index) const;
    virtual void SetValueAt(ArrayIndexT index, ListValue value);
    virtual ArrayIndexT IndexOfValue(ListValue value) const;
    virtual uint32_t GetGrowCount() const { return 1; }
    // SortBy with the list's own CompareValues.
    void Sort() override;

    template <class T>
    T* GetPtrAt(ArrayIndexT index) const {
        return reinterpret_cast<T*>(GetValueAt(index));
    }

protected:
    void ResizeForCount(int64_t delta) override;
};

class CHVGrowList : public LList {
public:
    CHVGrowList() = default;

protected:
    void ResizeForCount(int64_t delta) override;

    uint16_t m_nGrowStep = 10;
};
