/*
 * Checks the two right tables against the range CSecurity defines. One test counts where each
 * right number occurs, the other checks that each shown right has a default name. Both go through
 * the same calls the group window uses.
 */
#include "client/views/groups/group_rights.h"

#include <gtest/gtest.h>

#include "model/items/security.h"

namespace {

// A right lost from the table would be cleared by every group save; one
// listed twice would show two rows that fight over one flag.
TEST(GroupRightsTest, EveryRightIsInExactlyOnePlace) {
    // One slot more than there are rights, so a right number is its own index and slot 0 stays
    // unused.
    int places[CSecurity::kCommandCount + 1] = {};
    int shown = 0;
    for (int32_t category = 1; category <= kRightsCategoryCount; ++category) {
        const NBRightsCategory& c = NBRightsCategoryAt(category);
        ASSERT_LE(c.nCount, NBRightsCategory::kMaxRights);
        for (int16_t i = 0; i < NBRightsCategory::kMaxRights; ++i) {
            const int16_t number = c.numbers[i];
            // A number after the count means the count is too low and a right has dropped out of
            // its page.
            if (i >= c.nCount) {
                EXPECT_EQ(number, 0) << "category " << category << " past its count";
                continue;
            }
            // These stop the test, because the number is an index into places just below.
            ASSERT_GE(number, 1);
            ASSERT_LE(number, CSecurity::kCommandCount);
            ++places[number];
            ++shown;
        }
    }
    for (const int16_t number : NBUnlistedRights()) {
        ASSERT_GE(number, 1);
        ASSERT_LE(number, CSecurity::kCommandCount);
        ++places[number];
    }
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        EXPECT_EQ(places[number], 1) << "right " << number;
    }
    EXPECT_EQ(shown, 120);
    EXPECT_EQ(NBUnlistedRights().size(), 22u);
}

TEST(GroupRightsTest, EveryShownRightHasAName) {
    for (int32_t category = 1; category <= kRightsCategoryCount; ++category) {
        const NBRightsCategory& c = NBRightsCategoryAt(category);
        for (int16_t i = 0; i < c.nCount; ++i) {
            EXPECT_NE(CSecurity::GetDefaultCommandName(c.numbers[i]), nullptr)
                << "right " << c.numbers[i];
        }
    }
}

}  // namespace
