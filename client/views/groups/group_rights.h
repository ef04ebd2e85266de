#pragma once
// The command rights a security group's Command Security page offers: twelve
// categories in their order, each a list of right numbers in the order the
// rows show, and the rights that no category shows. Together they hold every
// right 1..142 once; the unshown ones keep the group's state on a save.
//
//     const NBRightsCategory& c = NBRightsCategoryAt(3);   // "%DFUP_L%"
//     for (int16_t i = 0; i < c.nCount; ++i) { ... c.numbers[i] ... }

#include <cstdint>
#include <span>

struct NBRightsCategory {
    static constexpr int32_t kMaxRights = 34;
    int16_t nCount;
    int16_t numbers[kMaxRights];
};

enum : int32_t {
    kRightsCategoryCount = 12,
    // Category 4 shows a row per active workflow event after its own rows.
    kRightsEventCategory = 4,
    // The category's name is string 23799 + its number.
    kRightsCategoryNameBase = 23799,
};

// 1-based; category 1 for a number outside 1..12.
const NBRightsCategory& NBRightsCategoryAt(int32_t category);
// The rights in no category.
std::span<const int16_t> NBUnlistedRights();
