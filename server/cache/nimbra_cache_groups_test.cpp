// Security groups' member lists rebuilt from the users' group ids.

#include <gtest/gtest.h>

#include <set>

#include "common/adv_dynamic_array.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_cache_stats_test_support.h"

namespace {

using nb_stats_test::NBStatsCache;

// The member ids; an id listed twice shows twice.
std::multiset<int32_t> Members(const CUserGroup& group) {
    std::multiset<int32_t> ids;
    const CAdvDynamicArray& members = group.GetMemberIds();
    for (ArrayIndexT i = 1; i <= members.GetCount(); ++i) {
        ids.insert(members.GetValue(i));
    }
    return ids;
}

TEST(UserGroupMembershipTest, EveryUserIsAMemberOfItsOwnGroupOnly) {
    NBStatsCache cache;
    CUserGroup* developers = cache.AddGroup(1, "Developers");
    CUserGroup* testers = cache.AddGroup(2, "Testers");
    CUserGroup* empty = cache.AddGroup(3, "Empty");
    cache.AddUser(10, false, 1);
    cache.AddUser(11, false, 1);
    cache.AddUser(12, true, 2);
    cache.AddUser(13, false, 0);   // no group
    cache.AddUser(14, false, 99);  // a group that is not cached
    cache.AddUser(15, false, 2)->SetActive(false);

    cache.RebuildUserGroupMemberships();
    EXPECT_EQ(Members(*developers), (std::multiset<int32_t>{10, 11}));
    EXPECT_EQ(Members(*testers), (std::multiset<int32_t>{12, 15}));
    EXPECT_TRUE(Members(*empty).empty());

    // Users move, a user and a group come, a user goes; a rebuild follows
    // the users and names each member once however often it runs.
    cache.User(10)->SetGroupId(3);
    cache.User(12)->SetGroupId(1);
    cache.AddUser(16, false, 4);
    CUserGroup* managers = cache.AddGroup(4, "Managers");
    CUser* gone = cache.User(11);
    cache.GetUserList().DeleteItem(gone, false);
    delete gone;
    testers->AddUserID(77);  // a stale member no user names

    cache.RebuildUserGroupMemberships();
    cache.RebuildUserGroupMemberships();
    EXPECT_EQ(Members(*developers), (std::multiset<int32_t>{12}));
    EXPECT_EQ(Members(*testers), (std::multiset<int32_t>{15}));
    EXPECT_EQ(Members(*empty), (std::multiset<int32_t>{10}));
    EXPECT_EQ(Members(*managers), (std::multiset<int32_t>{16}));
}

}  // namespace
