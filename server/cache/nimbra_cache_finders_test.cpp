// Finders and name checks on a hand-filled cache (rules_test_support.h).

#include <gtest/gtest.h>

#include <string>

#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/users/system.h"
#include "server/cache/rules_test_support.h"

namespace {

using namespace nb_rules_test;

// Calls the finders and name checks on a cache whose lists are filled by hand, without storing
// anything in a database. The fixture adds users and filters straight to the cached lists, past
// the name checks, which lets a test set up any combination it needs beside the people and the
// group already provided. The tests then run tables of inputs and compare the returned ID or code.
// Output variables start with a value the call must overwrite, such as -1 for an ID, so an
// expected 0 proves that it was written.
class FindersCacheTest : public RulesCacheTest {
protected:
    CUser* AddUser(int32_t id, const char* first, const char* last, const char* login,
                   const char* address, bool customer = false) {
        CUser* user =
            nb_lookup_test::AddTestUser(cache.GetUserList(), id, first, last, login, 1, customer);
        user->SetEmailType(1);
        user->SetEmailAddress(address);
        return user;
    }
    void AddFilter(int32_t id, const char* name, int16_t scope, int32_t owner) {
        auto* filter = new CDefectFilter;
        filter->SetRecordID(id);
        filter->SetName(name);
        filter->SetAccessStat(scope);
        filter->SetOwnerId(owner);
        cache.GetFilterList().AddItem(filter);
    }
};

TEST_F(FindersCacheTest, AUserIsFoundByNamesFirstThenByTheBestAddressMatch) {
    // Both users share one address, so the address alone cannot decide and the ranking by names is
    // put to the test. User 21 is met before 20 because the search walks backwards.
    AddUser(20, "Ann", "Lee", "annlee", "lee@example.com");
    AddUser(21, "Bob", "Lee", "boblee", "lee@example.com");
    struct Case {
        const char* first;
        const char* last;
        const char* email;
        int32_t expected;
    } cases[] = {
        {"Cy", "Smith", "lee@example.com", 21},        // equal scores: the later wins
        {"Ann", "Smith", "LEE@example.com", 20},       // first name: 2 against 1
        {"Zed", "Lee", "lee@example.com", 21},         // last name: 3
        {"ada", "LOVELACE", "lee@example.com", kAda},  // the names win over the address
        {"Cy", "Smith", "", 0},
        {"Cy", "Smith", "nobody@example.com", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.last);
        // A search without a match still answers true; the ID of 0 is what tells the caller that
        // nobody was found.
        int32_t id = -1;
        EXPECT_TRUE(cache.AttemptToFindUserIdByNameOrEmail(c.first, c.last, c.email, id));
        EXPECT_EQ(id, c.expected);
    }
}

TEST_F(FindersCacheTest, AUserNameCheckAnswersItsCode) {
    struct Case {
        const char* first;
        const char* last;
        const char* login;
        int32_t expected;
    } cases[] = {
        {"New", "Person", "ADA", 5},       // another user's login, case ignored
        {" Ada ", "lovelace", "new", 11},  // trimmed, case ignored
        {"", " ", "new", 7},
        {"New", "Person", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        CUser user;
        // No cached user has the ID -1, so the new user is compared with all of them.
        user.SetRecordID(-1);
        user.SetFirstName(c.first);
        user.SetLastName(c.last);
        user.SetLoginName(c.login);
        EXPECT_EQ(cache.ValidateUserRecordForSave(user), c.expected);
    }
    // Unchanged names pass without a check; the user's own login is no clash.
    CUser* ada = static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(kAda));
    CUser edited;
    // The copy keeps the record ID, by which the check recognises the cached original and skips
    // it.
    ada->CopyTo(edited);
    EXPECT_EQ(cache.ValidateUserNames(edited, ada), 0);
    edited.SetFirstName("Augusta");
    // The new first name gets past the shortcut for unchanged names, so this call does walk the
    // list. The login is left out of the comparison because it equals the stored one.
    EXPECT_EQ(cache.ValidateUserNames(edited, ada), 0);
}

TEST_F(FindersCacheTest, NamesOfFiltersGroupsAndTestConfigurationsAreCutAndChecked) {
    AddFilter(30, "Shared", kFilterSharedWithEveryone, 0);
    AddFilter(31, "Mine", kFilterPrivate, kAda);
    // Cut to 32 letters, this name equals that of filter 32 and gives code 6; at its full 40
    // letters it would be different.
    const std::string long40(40, 'x');
    AddFilter(32, std::string(32, 'x').c_str(), kFilterSharedWithEveryone, 0);

    CDefectFilter filter;
    filter.SetRecordID(-1);
    filter.SetName(long40.c_str());
    filter.SetAccessStat(kFilterSharedWithEveryone);
    EXPECT_EQ(cache.ValidateFilterName(filter, nullptr), 6);
    // The name is cut in the caller's filter although the check refused it.
    EXPECT_EQ(std::string(filter.GetName().GetText()), std::string(32, 'x'));
    filter.SetName("mine");
    filter.SetAccessStat(kFilterPrivate);
    filter.SetOwnerId(kBob);
    // "mine" equals Ada's "Mine" apart from case, yet passes because both filters are private and
    // Bob is another owner. With Ada as the owner the same name is refused.
    EXPECT_EQ(cache.ValidateFilterName(filter, nullptr), 0);
    filter.SetOwnerId(kAda);
    EXPECT_EQ(cache.ValidateFilterName(filter, nullptr), 6);
    filter.SetName("   ");
    EXPECT_EQ(cache.ValidateFilterName(filter, nullptr), 7);

    CUserGroup group;
    group.SetRecordID(-1);
    // The blanks are trimmed and the case ignored, so this meets the existing group that is found
    // below under ID 2.
    group.SetName(" testers ");
    EXPECT_EQ(cache.ValidateUserGroupName(group, nullptr), 6);
    group.SetName("Reviewers");
    EXPECT_EQ(cache.ValidateUserGroupName(group, nullptr), 0);
    CSystem config;
    config.SetRecordID(-1);
    config.SetName("");
    EXPECT_EQ(cache.ValidateTestConfigName(config, nullptr), 7);

    int32_t id = -1;
    EXPECT_TRUE(cache.FindUserGroupIdByName("TESTERS", id));
    EXPECT_EQ(id, 2);
    // The ID still holds 2 from the group search, so the 0 expected next shows that the finder
    // resets it.
    EXPECT_TRUE(cache.FindTestConfigIdByName("none", id));
    EXPECT_EQ(id, 0);
}

TEST_F(FindersCacheTest, AFilterIsFoundByNameAsItsScopeAllows) {
    // One filter for each scope, all with different names, so the answer depends on the scope
    // rules and not on the order of the list.
    AddFilter(40, "Scoped", kFilterSharedWithEveryone, 0);
    AddFilter(41, "Private", kFilterPrivate, kAda);
    AddFilter(42, "Users", kFilterSharedWithUsers, 0);
    AddFilter(43, "Customers", kFilterSharedWithCustomers, 0);
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        bool flag;
        int32_t expected;
    } cases[] = {
        {" scoped ", "", "", false, 40},
        {"Private", "Ada", "Lovelace", false, 41},
        {"Private", "Bob", "Stone", false, 0},
        {"Users", "", "", false, 42},
        {"Users", "", "", true, 0},
        {"Customers", "", "", true, 43},
        {"Customers", "", "", false, 0},
        {"", "", "", false, 0},
    };
    // For "Private" the first and last name are resolved to an owner: Ada owns filter 41, while
    // Bob is found but is not its owner. For the two shared groups the flag decides, and an empty
    // name finds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.flag ? " flag" : ""));
        int32_t id = -1;
        EXPECT_TRUE(cache.FindFilterIdByName(c.name, c.first, c.last, c.flag, id));
        EXPECT_EQ(id, c.expected);
    }
}

TEST_F(FindersCacheTest, CustomersAreSearchedIntoAnEmptyListOnly) {
    CUserList result;
    int32_t status = -1;
    // Empty criteria let everybody through, so the flags alone choose, and the one customer is
    // left.
    EXPECT_TRUE(
        cache.FindCustomersBySearchCriteria(result, "", "", "", false, true, status, false));
    ASSERT_EQ(result.GetCount(), 1u);
    EXPECT_EQ(result.GetUserAt(1)->GetRecordID(), kCarla);
    // The list still holds the first result, so this search is refused with status 11 and leaves
    // the list as it was.
    EXPECT_FALSE(
        cache.FindCustomersBySearchCriteria(result, "", "", "", true, true, status, false));
    EXPECT_EQ(status, 11);
    EXPECT_EQ(result.GetCount(), 1u);

    CUserList matches;
    EXPECT_TRUE(
        cache.FindCustomersBySearchCriteria(matches, "", "to", "", true, false, status, false));
    ASSERT_EQ(matches.GetCount(), 1u);  // Bob Stone
    EXPECT_EQ(matches.GetUserAt(1)->GetRecordID(), kBob);
    CUserList starting;
    // The search matched "to" inside "Stone" before, but now the name would have to begin with it.
    // Finding nobody is still a success.
    EXPECT_TRUE(
        cache.FindCustomersBySearchCriteria(starting, "", "to", "", true, false, status, true));
    EXPECT_EQ(starting.GetCount(), 0u);
}

TEST_F(FindersCacheTest, IssueNumbersAndCopiesAreAnswered) {
    std::unique_ptr<CDefect> issue = MakeIssue(60, {});
    issue->SetDefectNum(12);
    // The issue goes into the list without telling the number index, so the first query for a real
    // number has to build the index to find it.
    cache.GetDefectList().AddItem(issue.release());
    // Starts as true, so the false expected for number 0 must have been written by the call.
    bool exists = true;
    EXPECT_TRUE(cache.DoesDefectNumberExist(0, exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(cache.DoesDefectNumberExist(12, exists));
    EXPECT_TRUE(exists);
    EXPECT_TRUE(cache.DoesDefectNumberExist(13, exists));
    EXPECT_FALSE(exists);
    // A copy that could not be written to or read back from the buffer would be null.
    EXPECT_NE(cache.GetSystemNotifyRulesCopy(), nullptr);
    EXPECT_NE(cache.GetSystemAutoAssignRulesCopy(), nullptr);
}

}  // namespace
