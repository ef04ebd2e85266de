#include "common/pointer_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace nb_pointer_index_test {

// Every key of a pattern inserted, some erased and put back, each step
// checked against std::map over every key the pattern names and some it
// does not.
struct KeyPattern {
    const char* name;
    std::vector<int64_t> keys;
};

std::vector<int64_t> Stride(int64_t first, int64_t step, int count) {
    std::vector<int64_t> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back(first + step * i);
    }
    return keys;
}

template <class Key>
void CheckAgainstMap(const std::vector<int64_t>& pattern) {
    CPointerIndex<Key, int> index;
    std::map<Key, int*> reference;
    std::vector<int> values(pattern.size());
    auto check = [&] {
        ASSERT_EQ(index.Size(), reference.size());
        for (int64_t raw : pattern) {
            for (int64_t probe : {raw, raw + 1, raw - 1}) {
                const auto key = static_cast<Key>(probe);
                const auto found = reference.find(key);
                ASSERT_EQ(index.Find(key), found == reference.end() ? nullptr : found->second)
                    << "key " << probe;
            }
        }
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        const auto key = static_cast<Key>(pattern[i]);
        EXPECT_EQ(index.Insert(key, &values[i]), reference.emplace(key, &values[i]).second);
    }
    check();
    // Erase every other key in a shuffled order, so runs lose slots in
    // their middles and across the block's end, then put half back.
    std::vector<size_t> order(pattern.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t n = 0; n < order.size(); n += 2) {
        const auto key = static_cast<Key>(pattern[order[n]]);
        EXPECT_EQ(index.Erase(key), reference.erase(key) == 1);
        EXPECT_FALSE(index.Erase(key));
    }
    check();
    for (size_t n = 0; n < order.size(); n += 4) {
        const auto key = static_cast<Key>(pattern[order[n]]);
        EXPECT_EQ(index.Insert(key, &values[order[n]]),
                  reference.emplace(key, &values[order[n]]).second);
    }
    check();
}

TEST(PointerIndex, AnswersAsAnOrderedMapForEveryKeyPattern) {
    const KeyPattern patterns[] = {
        {"empty", {}},
        {"one", {5}},
        {"key zero", {0, 1, 2}},
        {"sequential ids", Stride(1, 1, 3000)},
        {"negative ids", Stride(-1500, 1, 3000)},
        // Multiples of a block size land on one home slot and wrap around
        // the block's end.
        {"multiples of the block size", Stride(13, 13, 9)},
        {"multiples of a larger block", Stride(0, 4093, 2000)},
        {"powers of two apart", Stride(0, 1024, 2000)},
        {"duplicates", {4, 4, 9, 4, 9}},
    };
    for (const KeyPattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        CheckAgainstMap<int32_t>(pattern.keys);
        CheckAgainstMap<uint64_t>(pattern.keys);
    }
}

TEST(PointerIndex, ItemKeysOfOneKindFindTheirOwnEntries) {
    // A kind in the high half and an id in the low half, as the link index
    // keys its entries.
    std::vector<int64_t> keys;
    for (int64_t id = 0; id < 2000; ++id) {
        keys.push_back(static_cast<int64_t>((uint64_t{0x64666374} << 32) | uint64_t(id)));
        keys.push_back(static_cast<int64_t>((uint64_t{0x6c696e6b} << 32) | uint64_t(id)));
    }
    CheckAgainstMap<uint64_t>(keys);
}

TEST(PointerIndex, InsertKeepsTheHeldAssignReplacesAndNullIsNeverHeld) {
    int a = 0;
    int b = 0;
    CPointerIndex<int32_t, int> index;
    EXPECT_EQ(index.Find(1), nullptr);
    EXPECT_FALSE(index.Erase(1));
    EXPECT_FALSE(index.Insert(1, nullptr));
    EXPECT_EQ(index.Size(), 0u);

    EXPECT_TRUE(index.Insert(1, &a));
    EXPECT_FALSE(index.Insert(1, &b));
    EXPECT_EQ(index.Find(1), &a);
    index.Assign(1, &b);
    EXPECT_EQ(index.Find(1), &b);
    index.Assign(2, &a);
    EXPECT_EQ(index.Size(), 2u);
    index.Assign(2, nullptr);
    EXPECT_EQ(index.Find(2), nullptr);
    EXPECT_EQ(index.Size(), 1u);

    index.Reserve(10000);
    EXPECT_EQ(index.Find(1), &b);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(1), nullptr);
    EXPECT_TRUE(index.Insert(1, &a));
}

}  // namespace nb_pointer_index_test
