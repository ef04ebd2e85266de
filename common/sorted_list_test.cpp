/*
 * Checks how the lists order, find and store values, with plain numbers as items. The subclasses
 * replace the virtual comparison, and because AddSorted, Sort and IndexOfValue all go through it,
 * one override changes the three together. The storage tests expect exact byte sizes, so a
 * different grow step fails them.
 */
#include "common/sorted_list.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

std::vector<ListValue> Values(const USortedList& list) {
    std::vector<ListValue> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.push_back(list.GetValueAt(i));
    }
    return out;
}

// Orders pairs packed as key * 100 + tag by key only, so the tag shows the
// order in which equal keys were added.
class KeyList : public USortedList {
public:
    int32_t CompareValues(ListValue a, ListValue b) const override {
        ListValue x = a / 100;
        ListValue y = b / 100;
        return (x > y) - (x < y);
    }
};

// Answers -5 for "before": AddSorted treats that as "not before".
class SloppyList : public KeyList {
public:
    // Only the "before" answer changes; 0 and 1 pass through, so a value that belongs on the right
    // is still placed there.
    int32_t CompareValues(ListValue a, ListValue b) const override {
        int32_t r = KeyList::CompareValues(a, b);
        return r < 0 ? -5 : r;
    }
};

TEST(USortedListTest, AddSortedPutsEqualValuesAfterTheirEquals) {
    KeyList list;
    EXPECT_EQ(list.AddSorted(501), 1u);
    list.AddSorted(301);
    list.AddSorted(502);
    list.AddSorted(302);
    // Key 5 equals the last key, so the single comparison with the end places 503 at 5 without a
    // search.
    EXPECT_EQ(list.AddSorted(503), 5u);
    EXPECT_EQ(Values(list), (std::vector<ListValue>{301, 302, 501, 502, 503}));
}

TEST(USortedListTest, CompareValuesMustAnswerExactlyMinusOne) {
    SloppyList list;
    list.AddSorted(500);
    list.AddSorted(100);  // -5 is not -1: goes to the right of 500
    EXPECT_EQ(Values(list), (std::vector<ListValue>{500, 100}));
}

TEST(USortedListTest, SortByUsesGapsFourAndOneForTenValues) {
    USortedList list;
    for (ListValue v = 1; v <= 10; ++v) {
        // AppendItem does no ordering; the values are already ascending, so SortBy moves none of
        // them.
        list.AppendItem(v);
    }
    std::set<ListValue> gaps;
    list.SortBy(
        [](ListValue a, ListValue b, void* gapsOut) -> int32_t {
            // With nothing moved, b - a is the gap itself: 3 * 1 + 1 = 4 fits in ten values, 13
            // does not, and 4 / 3 gives the last gap, 1.
            static_cast<std::set<ListValue>*>(gapsOut)->insert(b - a);
            return a > b ? 1 : 0;
        },
        &gaps);
    EXPECT_EQ(gaps, (std::set<ListValue>{4, 1}));
}

TEST(USortedListTest, SortKeepsEqualsInOrderForSmallLists) {
    KeyList list;
    for (ListValue v : {302, 101, 301, 102, 303}) {
        list.AppendItem(v);
    }
    list.Sort();
    // The gap-4 pass compares only 302 with 303, which have equal keys; the gap-1 pass then moves
    // 101 and 102 forward, leaving 302 ahead of 301 as they were added.
    EXPECT_EQ(Values(list), (std::vector<ListValue>{101, 102, 302, 301, 303}));
    EXPECT_EQ(list.IndexOfValue(399), 3u);  // the first 3xx
    // 300 matches by key, so the first 3xx goes, which is 302.
    list.RemoveValue(300);
    EXPECT_EQ(Values(list), (std::vector<ListValue>{101, 102, 301, 303}));
    EXPECT_EQ(list.GetValueAt(0), 0u);
    EXPECT_EQ(list.GetValueAt(9), 0u);
}

class GrowList : public CHVGrowList {
public:
    using CHVGrowList::CHVGrowList;
};

TEST(CHVGrowListTest, GrowsTenItemsAtATimeAndFreesWhenEmptied) {
    GrowList list;
    list.AppendItem(1);
    EXPECT_EQ(list.GetStorageSize(), 11 * sizeof(ListValue));
    list.RemoveItems(1, 1);
    EXPECT_EQ(list.GetStorageSize(), 0u);
    for (ListValue v = 0; v < 30; ++v) {
        list.AppendItem(v);
    }
    // The first argument is the count: 15 of 30 items go, 15 stay, and 15 + 5 gives the 20 slots
    // expected below.
    list.RemoveItems(15, 1);  // 15 items of slack: cut back to used + 5
    EXPECT_EQ(list.GetStorageSize(), 20 * sizeof(ListValue));
}

TEST(USortedListTest, RecordListsGrowOneItemAtATime) {
    USortedList list;
    list.AppendItem(1);
    list.AppendItem(2);
    EXPECT_EQ(list.GetStorageSize(), 2 * sizeof(ListValue));
    // The two slots are full, so the third item makes room for itself and one more: 3 + 1 = 4.
    list.AppendItem(3);
    EXPECT_EQ(list.GetStorageSize(), 4 * sizeof(ListValue));
}

}  // namespace
