#include "common/id_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(IdSet, AnswersAsTheIdsGivenWhetherBitsOrASearchHoldThem) {
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        std::vector<int32_t> ids;
        std::vector<int32_t> in;
        std::vector<int32_t> out;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, {0, 1, -1}},
        {"close together, named twice", {7, 3, 7, 64, 65}, {3, 7, 64, 65}, {2, 4, 63, 66, 0}},
        {"negative", {-5, -1, 2}, {-5, -1, 2}, {-6, 0, 1, 3}},
        {"far apart", {kLeast, 0, kMost}, {kLeast, 0, kMost}, {kLeast + 1, 1, kMost - 1}},
        {"one", {kMost}, {kMost}, {kMost - 1, kLeast}},
        {"few over a wide range",
         {1, 500001, 1000000},
         {1, 500001, 1000000},
         {0, 2, 500000, 500002, 999999, 1000001}},
        {"widest range still in bits",
         {0, (1 << 20) - 1},
         {0, (1 << 20) - 1},
         {-1, 1, (1 << 20) - 2, 1 << 20}},
        {"one wider than bits hold",
         {0, 1 << 20},
         {0, 1 << 20},
         {-1, 1, (1 << 20) - 1, (1 << 20) + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAdvDynamicArray ids(4);
        for (const int32_t id : c.ids) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        const CNBIdSet set(ids);
        EXPECT_EQ(set.IsEmpty(), c.in.empty());
        for (const int32_t id : c.in) {
            EXPECT_TRUE(set.Contains(id)) << id;
        }
        for (const int32_t id : c.out) {
            EXPECT_FALSE(set.Contains(id)) << id;
        }
    }
}

TEST(IdSet, ListedIdsAnswerAsTheListsOwnFindValue) {
    // 16-bit lists match the id cut to 16 bits; size 0 (and no list) holds nothing.
    const std::vector<int32_t> probes = {0,     1,     2,      7,
                                         -1,    65535, 65536,  65537,
                                         65543, 32768, -32768, std::numeric_limits<int32_t>::max()};
    struct Case {
        const char* name;
        uint32_t itemSize;
        std::vector<int32_t> ids;
    };
    const std::vector<Case> cases = {
        {"32-bit", 4, {1, 7, 65537, -1}},
        {"16-bit", 2, {1, 7, -1, -32768}},
        {"no item size", 0, {1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAdvDynamicArray ids(c.itemSize);
        for (const int32_t id : c.ids) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        const CNBListedIds listed(&ids);
        for (const int32_t id : probes) {
            EXPECT_EQ(listed.Contains(id), ids.FindValue(id) != 0) << id;
        }
    }
    const CNBListedIds none(nullptr);
    EXPECT_FALSE(none.Contains(0));
}

}  // namespace
