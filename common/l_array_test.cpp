/*
 * Exercises the array, its comparators, its cursors and the pointer-sized list through their
 * public calls, mostly by comparing the whole contents after a change. The fixture routes debug
 * signals into a vector of its own, so a refused operation leaves text that a test can compare.
 * The hook is a plain function pointer and carries no context, so that vector is reached through a
 * namespace-level pointer, set before each test body and cleared after it. The list tests at the
 * end run without the fixture and check return values and contents only.
 */
#include "common/l_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/log_hook.h"

namespace {

std::vector<std::string>* g_signals = nullptr;

void RecordSignal(const char* text) {
    if (g_signals) {
        g_signals->push_back(text);
    }
}

class LArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_signals = &signals;
        previous = SetDebugSignalHook(&RecordSignal);
    }
    void TearDown() override {
        // The old hook goes back first, so the recorder is no longer installed when its vector
        // pointer is cleared.
        SetDebugSignalHook(previous);
        g_signals = nullptr;
    }

    // The caller owns the result. Values are inserted one at a time with the end as the requested
    // place; a keep-sorted array chooses the place itself, so the order of the list matters only
    // for the others.
    static LArray* MakeInts(std::initializer_list<int32_t> values, bool keepSorted = false) {
        auto* a = new LArray(4, nullptr, keepSorted);
        for (int32_t v : values) {
            a->InsertItems(1, kArrayLastIndex, &v);
        }
        return a;
    }

    // Reads 1 to count through the checked getter, so comparing the result also checks the count.
    static std::vector<int32_t> Items(const LArray& a) {
        std::vector<int32_t> out;
        for (ArrayIndexT i = 1; i <= a.GetCount(); ++i) {
            int32_t v = 0;
            a.GetItem(i, &v);
            out.push_back(v);
        }
        return out;
    }

    std::vector<std::string> signals;
    NBDebugSignalHook previous = nullptr;
};

TEST_F(LArrayTest, InsertIndexesFrontEndAndAboveCount) {
    std::unique_ptr<LArray> a(MakeInts({1, 2}));
    int32_t v = 9;
    EXPECT_EQ(a->InsertItems(1, 0, &v), 1u);
    v = 8;
    EXPECT_EQ(a->InsertItems(1, kArrayLastIndex, &v), 4u);
    v = 7;
    // The array holds four items here, so index 100 means the end and the new item gets index 5.
    EXPECT_EQ(a->InsertItems(1, 100, &v), 5u);
    v = 6;
    // One source item fills both new slots: {9, 1, 2, 8, 7} becomes {9, 6, 6, 1, 2, 8, 7}, and the
    // index of the first copy is returned.
    EXPECT_EQ(a->InsertItems(2, 2, &v), 2u);
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{9, 6, 6, 1, 2, 8, 7}));
    // Inserting nothing returns 0, the same answer as a refused insertion.
    EXPECT_EQ(a->InsertItems(0, 1, &v), 0u);
}

TEST_F(LArrayTest, InvalidIndexesAreRefused) {
    std::unique_ptr<LArray> a(MakeInts({1, 2, 3}));
    int32_t v = 0;
    EXPECT_FALSE(a->GetItem(0, &v));
    EXPECT_FALSE(a->GetItem(4, &v));
    // Negative indexes are huge unsigned ones.
    EXPECT_FALSE(a->GetItem(static_cast<ArrayIndexT>(-1), &v));
    EXPECT_TRUE(a->GetItem(kArrayLastIndex, &v));
    EXPECT_EQ(v, 3);
    // Neither 0 nor 7 names one of the three items, so both calls must leave the contents alone.
    a->RemoveItems(1, 0);
    a->SetItems(1, 7, &v);
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(LArrayTest, LockedArrayRefusesChangesAndSignals) {
    std::unique_ptr<LArray> a(MakeInts({1, 2}));
    a->Lock();
    int32_t v = 5;
    EXPECT_EQ(a->InsertItems(1, 1, &v), 0u);
    a->RemoveItems(1, 1);
    a->Unlock();
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(signals, (std::vector<std::string>{"Can't insert into a locked Array",
                                                 "Can't remove from a locked Array"}));
}

TEST_F(LArrayTest, RemoveClipsToTheEnd) {
    std::unique_ptr<LArray> a(MakeInts({1, 2, 3, 4, 5, 6}));
    // The start is 6 - 2 = 4 and ten items are asked for, but only items 4 to 6 exist, so three
    // go.
    a->RemoveItems(10, a->GetCount() - 2);
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(LArrayTest, KeepSortedInsertsBeforeTheEqualItemBisectionMeets) {
    std::unique_ptr<LArray> a(MakeInts({1, 3, 3, 5}, true));
    int32_t three = 3;
    // The requested end position gives way to the sorted place. The answer is 2, the index of an
    // equal item, so the new 3 goes in front of the existing ones and not after them.
    EXPECT_EQ(a->InsertItems(1, kArrayLastIndex, &three), 2u);
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{1, 3, 3, 3, 5}));
    EXPECT_EQ(a->IndexOf(&three) != 0, true);
    // Overwriting moves the new value to its sorted place.
    int32_t nine = 9;
    a->SetItems(1, 1, &nine);
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{3, 3, 3, 5, 9}));
}

TEST_F(LArrayTest, SwapAndMoveDoNothingOnKeepSortedArrays) {
    std::unique_ptr<LArray> a(MakeInts({1, 2, 3}, true));
    a->Swap(1, 3);
    a->Move(1, 3);
    EXPECT_EQ(Items(*a), (std::vector<int32_t>{1, 2, 3}));
    std::unique_ptr<LArray> b(MakeInts({1, 2, 3, 4}));
    // The target is the item's index after the move: taking 1 out leaves {2, 3, 4}, and putting it
    // at index 3 gives {2, 3, 1, 4}.
    b->Move(1, 3);
    EXPECT_EQ(Items(*b), (std::vector<int32_t>{2, 3, 1, 4}));
    b->Move(4, 1);
    EXPECT_EQ(Items(*b), (std::vector<int32_t>{4, 2, 3, 1}));
    b->Swap(1, kArrayLastIndex);
    EXPECT_EQ(Items(*b), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(LArrayTest, FindInsertIndexOnUnsortedArrayIsLast) {
    std::unique_ptr<LArray> a(MakeInts({3, 1}));
    int32_t v = 2;
    EXPECT_FALSE(a->IsSorted());
    // Without an order there is no sorted place, so the answer is the end marker, which can be
    // passed on to an insertion as it is. An empty array counts as sorted and answers 1.
    EXPECT_EQ(a->FindInsertIndex(&v), kArrayLastIndex);
    LArray empty(4);
    EXPECT_EQ(empty.FindInsertIndex(&v), 1u);
}

TEST_F(LArrayTest, ShellSortOrdersRandomItemsAndSearchesByBisection) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    LArray a(4);
    std::vector<int32_t> expected;
    for (int i = 0; i < 1000; ++i) {
        int32_t v = static_cast<int32_t>(rng());  // full range: a difference would overflow
        expected.push_back(v);
        a.InsertItems(1, kArrayLastIndex, &v);
    }
    a.Sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(a.IsSorted());
    EXPECT_EQ(Items(a), expected);
    // The vector counts from 0 and the array from 1, so element 500 is item 501. This relies on
    // the value occurring once, since bisection may stop at any of several equal items.
    EXPECT_EQ(a.IndexOf(&expected[500]), 501u);
    int32_t absent = 12345;
    // Steps past values that happen to be in the data, so that the 0 below really stands for a
    // missing item.
    while (std::binary_search(expected.begin(), expected.end(), absent)) {
        ++absent;
    }
    EXPECT_EQ(a.IndexOf(&absent), 0u);
}

TEST_F(LArrayTest, LongComparatorHasNoOverflow) {
    // Comparing by subtraction would fail here: INT32_MIN - INT32_MAX is -4294967295, which wraps
    // to 1 in 32 bits and reverses the order.
    LLongComparator c;
    int32_t lo = INT32_MIN;
    int32_t hi = INT32_MAX;
    EXPECT_LT(c.Compare(&lo, &hi, 4, 4), 0);
    EXPECT_GT(c.Compare(&hi, &lo, 4, 4), 0);
    EXPECT_EQ(c.Compare(&hi, &hi, 4, 4), 0);
}

TEST_F(LArrayTest, ByteComparatorAndKeyDefaults) {
    LComparator c;
    // The first two bytes are equal, so the sizes 2 and 3 decide.
    EXPECT_LT(c.Compare("ab", "abc", 2, 3), 0);
    EXPECT_GT(c.Compare("\xff", "\x01", 1, 1), 0);  // bytes are unsigned
    // The answer is 1 even for equal text, because the base class does not look at the key.
    EXPECT_EQ(c.CompareToKey("a", 1, "a"), 1);
    EXPECT_EQ(signals, (std::vector<std::string>{"CompareToKey not implemented"}));
    LArray a(4);
    a.SetComparator(nullptr);
    EXPECT_EQ(signals.back(), "nil Comparator not allowed");
}

TEST_F(LArrayTest, CursorWalkRemovingEveryItemVisitsEachOnce) {
    std::unique_ptr<LArray> a(MakeInts({10, 20, 30, 40}));
    LArrayCursor cursor(*a);
    std::vector<int32_t> seen;
    int32_t v = 0;
    // The current item is at index 1 in each round. Removing 10 moves 20 into its slot, and the
    // next step must hand out that slot again; stepping on to index 2 would skip 20 and return 30.
    while (cursor.Next(&v)) {
        seen.push_back(v);
        a->RemoveItems(1, static_cast<ArrayIndexT>(cursor.GetCurrentIndex()));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(a->GetCount(), 0u);
}

TEST_F(LArrayTest, CursorFollowsInsertionsAndWalksBackward) {
    std::unique_ptr<LArray> a(MakeInts({1, 2, 3}));
    LArrayCursor cursor(*a);
    int32_t v = 0;
    ASSERT_TRUE(cursor.Next(&v));
    ASSERT_TRUE(cursor.Next(&v));
    EXPECT_EQ(v, 2);
    int32_t front = 0;
    a->InsertItems(1, 1, &front);  // before the cursor: it moves up
    EXPECT_TRUE(cursor.GetCurrent(&v));
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(cursor.Next(&v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(cursor.Next(&v));

    // A second cursor on the same array, starting past the end. It also meets the 0 that was
    // inserted at the front during the first walk.
    LArrayCursor back(*a, -1);
    std::vector<int32_t> seen;
    while (back.Previous(&v)) {
        seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST_F(LArrayTest, CursorOutlivingItsArrayAnswersFalse) {
    auto* a = MakeInts({1, 2});
    LArrayCursor cursor(*a);
    // The array ends before the cursor does. The cursor has to be told, or its next step and its
    // own destructor would reach into freed memory.
    delete a;
    int32_t v = 0;
    EXPECT_FALSE(cursor.Next(&v));
    EXPECT_FALSE(cursor.Previous(&v));
    EXPECT_EQ(cursor.GetCurrentIndex(), LArrayCursor::kArrayGone);
}

TEST_F(LArrayTest, StorageGrowsByOneItemWhileSmallAndGeometricallyWhenLarge) {
    LArray a(4);
    int32_t v = 1;
    a.InsertItems(1, kArrayLastIndex, &v);
    // Eight bytes are room for two items, so the second insertion fits. The third needs 12 bytes
    // and gets 16, again one item to spare.
    EXPECT_EQ(a.GetStorageSize(), 8u);
    a.InsertItems(1, kArrayLastIndex, &v);
    EXPECT_EQ(a.GetStorageSize(), 8u);
    a.InsertItems(1, kArrayLastIndex, &v);
    EXPECT_EQ(a.GetStorageSize(), 16u);
    a.RemoveItems(1, 1);
    EXPECT_EQ(a.GetStorageSize(), 12u);  // the removed bytes go, the slack stays

    LArray big(4);
    uint32_t reallocations = 0;
    uint32_t storage = 0;
    for (int i = 0; i < 100000; ++i) {
        big.InsertItems(1, kArrayLastIndex, &v);
        if (big.GetStorageSize() != storage) {
            storage = big.GetStorageSize();
            ++reallocations;
        }
    }
    // With one spare item per growth, every second insertion would reallocate, about 50000 times
    // in all. The bound holds only if the step grows with the array.
    EXPECT_LT(reallocations, 1100u);
}

TEST(LListTest, ValuesOfEachItemSize) {
    LList pointers;
    int x = 0;
    pointers.AppendItem(reinterpret_cast<ListValue>(&x));
    EXPECT_EQ(pointers.PtrAt<int>(1), &x);
    LList ints(4, 0);
    // The cast to 32 bits comes first, so the value fits the item size. It is read back
    // zero-extended, and the cast to int32_t restores the sign.
    ints.AppendItem(static_cast<uint32_t>(-1));
    EXPECT_EQ(static_cast<int32_t>(ints.ValueAt(1)), -1);
    LList shorts(2, 4);
    // Two-byte items keep the low 16 bits, so 0x12345 is stored as 0x2345.
    shorts.AppendItem(0x12345);
    EXPECT_EQ(shorts.ValueAt(1), 0x2345u);
    // The reserved room for four items does not count as items: index 2 is invalid and reads as 0.
    EXPECT_EQ(shorts.ValueAt(2), 0u);
}

TEST(LListTest, AssignValuesReplacesEveryItemAndMovesTheChangeCount) {
    for (const uint32_t itemSize : {static_cast<uint32_t>(sizeof(ListValue)), 2u}) {
        SCOPED_TRACE(itemSize);
        LList list(itemSize, 0);
        for (ListValue v : {7, 8, 9, 10, 11}) {
            list.AppendItem(v);
        }
        const uint64_t changes = list.GetChangeCount();
        // Three values replace five, so the list must shrink as well. In two-byte items 0x10004 is
        // cut to 4.
        const ListValue fewer[] = {3, 0x10004, 5};
        ASSERT_TRUE(list.AssignValues(fewer, 3));
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(list.ValueAt(1), 3u);
        EXPECT_EQ(list.ValueAt(2), itemSize == 2 ? 4u : 0x10004u);
        EXPECT_EQ(list.ValueAt(3), 5u);
        EXPECT_NE(list.GetChangeCount(), changes);
        ASSERT_TRUE(list.AssignValues(nullptr, 0));
        EXPECT_EQ(list.GetCount(), 0u);
    }
    LList locked;
    locked.AppendItem(1);
    const ListValue one[] = {2};
    // Declared after the list, so the lock is released while the list still exists.
    LArrayLock lock(locked);
    EXPECT_FALSE(locked.AssignValues(one, 1));
    EXPECT_EQ(locked.ValueAt(1), 1u);
}

}  // namespace
