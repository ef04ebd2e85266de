/*
 * Answers which command rights appear under each category and which appear under none, from two
 * constant tables. Callers walk a category by its count, because the rest of its numbers array is
 * zero.
 */
#include "client/views/groups/group_rights.h"

#include <iterator>

namespace {

// The count is written by hand and has to match its list: one too small hides the last right, one
// too large adds a row for right 0.
constexpr NBRightsCategory kCategories[kRightsCategoryCount] = {
    // General
    {12, {62, 63, 81, 132, 111, 112, 113, 114, 115, 116, 134, 135}},
    // Administration
    {20,
     {28, 29, 93, 105, 119, 118, 125, 123, 126, 120, 103, 136, 108, 30, 75, 71, 72, 106, 107, 121}},
    // Issues
    {26, {1,   2,   3,   4,  49, 39, 117, 47, 76, 77,  78,  79,  80,
          102, 142, 101, 94, 95, 96, 97,  98, 99, 100, 104, 130, 131}},
    // Issue events: the fixed rows; the events follow.
    {3, {127, 128, 129}},
    // Issue links
    {5, {138, 139, 140, 141, 137}},
    // Customers
    {7, {56, 57, 58, 59, 55, 66, 74}},
    // Users
    {9, {5, 6, 7, 8, 50, 38, 122, 65, 73}},
    // Security groups
    {6, {9, 10, 11, 12, 51, 13}},
    // Test configurations
    {5, {14, 15, 16, 17, 52}},
    // Filters
    {11, {18, 82, 124, 83, 19, 84, 20, 85, 21, 86, 53}},
    // Reports
    {12, {22, 87, 88, 23, 89, 24, 90, 25, 92, 54, 91, 26}},
    // Workbook
    {4, {42, 43, 44, 45}},
};

// A right moved into a category has to leave this list, so that 120 shown and 22 here still make
// 142.
constexpr int16_t kUnlisted[] = {27, 31, 32, 33, 34, 35, 36, 37, 40,  41,  46,
                                 48, 60, 61, 64, 67, 68, 69, 70, 109, 110, 133};

}  // namespace

const NBRightsCategory& NBRightsCategoryAt(int32_t category) {
    if (category < 1 || category > kRightsCategoryCount) {
        category = 1;
    }
    return kCategories[category - 1];
}

std::span<const int16_t> NBUnlistedRights() {
    return {std::begin(kUnlisted), std::end(kUnlisted)};
}
