// The users' issue statistics of a project cache: counted at load, adjusted
// by issues added, edited and deleted, and announced to the sessions.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/items/change_notification.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/user.h"
#include "server/cache/nimbra_cache_stats_test_support.h"
#include "server/cache/nimbra_db_cache.h"

namespace {

using nb_stats_test::CountStats;
using nb_stats_test::Found;
using nb_stats_test::NBStatsCache;
using nb_stats_test::Recount;

using CNoted = std::set<std::tuple<int32_t, int32_t, int16_t>>;

// Drives the users' issue counters through a cache filled by hand and checks both the counts and
// the notifications. Each scenario first changes the issue list with Add, Replace or Remove, which
// leave the statistics alone, and then passes the affected versions to the matching
// ApplyUserStatsFor method or recounts everything with GenerateUserStatsForAllUsers. Old and
// removed issues stay alive in the unique_ptr handed back, because the apply step still gets a
// pointer to them. Expected announcements are compared as sets of id, kind and change type, and a
// seeded script at the end checks the adjustments against a full recount.
CNoted Noted(const CChangeNotificationList& list) {
    CNoted noted;
    // Entries are numbered from 1, so the last one is GetEntryCount() itself.
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        const CChangeNotification* n = list.GetAt(i);
        // The set swallows repeats: two equal entries for user 1 look like one. A test that cares
        // about repeats must check GetEntryCount() as well.
        noted.emplace(n->GetRecordId(), n->GetRecordKind(), n->GetChangeType());
    }
    return noted;
}

// The caller names the kind, since a customer is announced under a different one than other users.
std::tuple<int32_t, int32_t, int16_t> StatsOf(int32_t id, int32_t kind) {
    return {id, kind, kChangeUserStatistics};
}

// GoogleTest builds a new fixture for each test, so neither counts nor notifications carry over
// between tests.
class UserStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cache.AddUser(1, false);
        m_cache.AddUser(2, false);
        m_cache.AddUser(3, true);  // a customer
        m_cache.AddUser(4, false);
    }
    // Returns a reference into the cached user, so a call after an apply step sees the new counts.
    // The id must belong to an added user, because the lookup result is dereferenced unchecked.
    const CUserStats& Stats(int32_t id) { return m_cache.User(id)->GetStats(); }

    NBStatsCache m_cache;
    // Gathers entries over all calls in one test. A test that needs the entries of a single step
    // uses a list of its own.
    CChangeNotificationList m_notes;
};

TEST_F(UserStatsTest, AnIssueFoundTwiceByOneUserCountsOnceWithTheLaterDate) {
    // User 1 reports the issue on 9 and 12 March, which must give a count of 1 and the date of the
    // 12th.
    CDefect* issue = m_cache.Add(
        m_cache.MakeIssue(10, {2}, 0,
                          {Found(1, CHVDate(2026, 3, 9)), Found(1, CHVDate(2026, 3, 12)),
                           Found(3, CHVDate(2026, 3, 1))}));
    m_cache.ApplyUserStatsForAddedDefect(issue, m_notes);

    EXPECT_EQ(Stats(1).m_nReported, 1);
    EXPECT_TRUE(Stats(1).m_lastReported.IsSameDay(CHVDate(2026, 3, 12)));
    EXPECT_EQ(Stats(3).m_nReported, 1);
    EXPECT_EQ(Stats(2).m_nAssigned, 1);
    // The total is the number of issues in the project, so it rises for user 4 too, who has no
    // part in this one.
    for (int32_t id = 1; id <= 4; ++id) {
        EXPECT_EQ(Stats(id).m_nTotal, 1) << id;
    }
    // Each touched user once, a customer as 'cust'; user 4 was not touched.
    EXPECT_EQ(Noted(m_notes), (CNoted{StatsOf(1, kItemKindUser), StatsOf(2, kItemKindUser),
                                      StatsOf(3, kItemKindCustomer)}));
    // The set above would hide a second entry for user 1, who has two reports; the plain count
    // would show it as 4.
    EXPECT_EQ(m_notes.GetEntryCount(), 3);
}

TEST_F(UserStatsTest, DeletingAUsersOnlyFoundIssueClearsTheLastFoundDate) {
    CDefect* kept = m_cache.Add(m_cache.MakeIssue(10, {}, 0, {Found(2, CHVDate(2026, 1, 5))}));
    CDefect* only = m_cache.Add(m_cache.MakeIssue(11, {1}, 4, {Found(1, CHVDate(2026, 2, 1))}));
    // Sets the starting counts from both issues, so that the deletion below has something to
    // lower.
    m_cache.GenerateUserStatsForAllUsers();
    ASSERT_EQ(Stats(1).m_nReported, 1);
    ASSERT_EQ(Stats(4).m_nClosed, 1);

    // The issue leaves the list before the statistics are adjusted, and the unique_ptr keeps it
    // readable for that step.
    std::unique_ptr<CDefect> removed = m_cache.Remove(only);
    m_cache.ApplyUserStatsForDeletedDefect(removed.get(), m_notes);

    EXPECT_EQ(Stats(1).m_nReported, 0);
    // With no report left the date must become unset, not stay at 1 February.
    EXPECT_FALSE(Stats(1).m_lastReported.IsSet());
    EXPECT_EQ(Stats(4).m_nClosed, 0);
    EXPECT_EQ(Stats(2).m_nReported, 1);
    EXPECT_TRUE(Stats(2).m_lastReported.IsSameDay(CHVDate(2026, 1, 5)));
    // Falls from 2 to 1 for a user unrelated to the issue, and a change of the total alone
    // announces nobody: users 2 and 3 are missing from the set below.
    EXPECT_EQ(Stats(3).m_nTotal, 1);
    EXPECT_EQ(Noted(m_notes), (CNoted{StatsOf(1, kItemKindUser), StatsOf(4, kItemKindUser)}));
    (void)kept;
}

// The issue that held the latest date goes: the others decide it, as a load
// would.
TEST_F(UserStatsTest, DeletingTheLatestFoundIssueTakesTheLastFoundDateFromTheOthers) {
    m_cache.Add(m_cache.MakeIssue(10, {}, 0, {Found(1, CHVDate(2026, 1, 5))}));
    m_cache.Add(m_cache.MakeIssue(11, {}, 0, {Found(1, CHVDate(2026, 1, 20))}));
    CDefect* latest = m_cache.Add(m_cache.MakeIssue(12, {}, 0, {Found(1, CHVDate(2026, 2, 1))}));
    m_cache.GenerateUserStatsForAllUsers();
    ASSERT_TRUE(Stats(1).m_lastReported.IsSameDay(CHVDate(2026, 2, 1)));

    // RecountLastFound scans the list, so with this issue still in it the answer would be 1
    // February instead of 20 January.
    std::unique_ptr<CDefect> removed = m_cache.Remove(latest);
    m_cache.ApplyUserStatsForDeletedDefect(removed.get(), m_notes);

    EXPECT_EQ(Stats(1).m_nReported, 2);
    EXPECT_TRUE(Stats(1).m_lastReported.IsSameDay(CHVDate(2026, 1, 20)));
    EXPECT_TRUE(Stats(1).m_lastReported.IsSameDay(nb_stats_test::RecountLastFound(m_cache, 1)));
}

TEST_F(UserStatsTest, AReassignmentMovesTheCountAndACountAtZeroStaysZero) {
    CDefect* issue = m_cache.Add(m_cache.MakeIssue(10, {1}, 0, {}));
    m_cache.GenerateUserStatsForAllUsers();
    // User 1's count was already lowered elsewhere.
    m_cache.User(1)->GetStats().m_nAssigned = 0;

    // From here the old object belongs to the unique_ptr and the list holds a new object with the
    // same id, which is why the new version is fetched with Find(10).
    std::unique_ptr<CDefect> old = m_cache.Replace(issue, m_cache.MakeIssue(10, {2}, 0, {}));
    m_cache.ApplyUserStatsForEditedDefect(old.get(), m_cache.Find(10), m_notes);

    // Lowering 0 by one would give -1; the count has to stop at 0.
    EXPECT_EQ(Stats(1).m_nAssigned, 0);
    EXPECT_EQ(Stats(2).m_nAssigned, 1);
    EXPECT_EQ(Stats(2).m_nTotal, 1);  // an edit leaves the total alone
    // User 1 is announced although the count was 0 before and after.
    EXPECT_EQ(Noted(m_notes), (CNoted{StatsOf(1, kItemKindUser), StatsOf(2, kItemKindUser)}));
}

TEST_F(UserStatsTest, ClosingRaisesTheClosersCountAndReopeningLowersIt) {
    CDefect* issue = m_cache.Add(m_cache.MakeIssue(10, {2}, 0, {}));
    m_cache.GenerateUserStatsForAllUsers();

    // MakeIssue builds a whole event history, so this version is closed by user 4 and has no
    // assignment to user 2.
    std::unique_ptr<CDefect> open = m_cache.Replace(issue, m_cache.MakeIssue(10, {}, 4, {}));
    m_cache.ApplyUserStatsForEditedDefect(open.get(), m_cache.Find(10), m_notes);
    EXPECT_EQ(Stats(4).m_nClosed, 1);
    EXPECT_EQ(Stats(2).m_nAssigned, 0);

    // The third version has no closing event, which makes it open again. The version to compare it
    // with is now the closed one, so user 4 goes from 1 back to 0.
    std::unique_ptr<CDefect> closed =
        m_cache.Replace(m_cache.Find(10), m_cache.MakeIssue(10, {1}, 0, {}));
    m_cache.ApplyUserStatsForEditedDefect(closed.get(), m_cache.Find(10), m_notes);
    EXPECT_EQ(Stats(4).m_nClosed, 0);
    EXPECT_EQ(Stats(1).m_nAssigned, 1);
    EXPECT_EQ(CountStats(m_cache), Recount(m_cache));
}

TEST_F(UserStatsTest, AnEditCountsOnlyTheReportsTheOldVersionDidNotHave) {
    CDefect* issue = m_cache.Add(m_cache.MakeIssue(
        10, {}, 0, {Found(1, CHVDate(2026, 3, 5)), Found(2, CHVDate(2026, 3, 6))}));
    m_cache.GenerateUserStatsForAllUsers();

    // User 1 keeps the report, user 2 is gone, user 3 reports it twice and
    // user 1 once more, later.
    std::unique_ptr<CDefect> old = m_cache.Replace(
        issue, m_cache.MakeIssue(10, {}, 0,
                                 {Found(1, CHVDate(2026, 3, 5)), Found(3, CHVDate(2026, 3, 7)),
                                  Found(3, CHVDate(2026, 3, 8)), Found(1, CHVDate(2026, 3, 20))}));
    m_cache.ApplyUserStatsForEditedDefect(old.get(), m_cache.Find(10), m_notes);

    // User 1 is a reporter in both versions, so the count stays 1 while the date moves from 5 to
    // 20 March.
    EXPECT_EQ(Stats(1).m_nReported, 1);
    EXPECT_TRUE(Stats(1).m_lastReported.IsSameDay(CHVDate(2026, 3, 20)));
    EXPECT_EQ(Stats(2).m_nReported, 0);
    EXPECT_FALSE(Stats(2).m_lastReported.IsSet());
    EXPECT_EQ(Stats(3).m_nReported, 1);
    EXPECT_TRUE(Stats(3).m_lastReported.IsSameDay(CHVDate(2026, 3, 8)));
    EXPECT_EQ(Noted(m_notes), (CNoted{StatsOf(1, kItemKindUser), StatsOf(2, kItemKindUser),
                                      StatsOf(3, kItemKindCustomer)}));

    // The same edit once more changes nothing and announces no one.
    CChangeNotificationList again;
    // Both arguments are evaluated before Replace takes anything out of the list, so the copy is
    // made from the issue still listed.
    std::unique_ptr<CDefect> same =
        m_cache.Replace(m_cache.Find(10), m_cache.Find(10)->CreateCopy());
    m_cache.ApplyUserStatsForEditedDefect(same.get(), m_cache.Find(10), again);
    EXPECT_EQ(again.GetEntryCount(), 0);
    EXPECT_EQ(Stats(3).m_nReported, 1);
}

TEST_F(UserStatsTest, UnknownNoAndMissingUsersAreLeftOut) {
    CUser* user = nullptr;
    for (int32_t id : {0, -1, -2, 99}) {
        // A failed lookup must leave the pointer null and add no notification.
        EXPECT_FALSE(m_cache.GetUserForStats(id, user, m_notes)) << id;
        EXPECT_EQ(user, nullptr);
    }
    EXPECT_EQ(m_notes.GetEntryCount(), 0);
    // A successful call does two things: it hands out the user and adds the notification for that
    // user.
    ASSERT_TRUE(m_cache.GetUserForStats(3, user, m_notes));
    EXPECT_EQ(user, m_cache.User(3));
    EXPECT_EQ(Noted(m_notes), (CNoted{StatsOf(3, kItemKindCustomer)}));

    CChangeNotificationList notes;
    CDefect* issue =
        m_cache.Add(m_cache.MakeIssue(10, {99, -1}, 0, {Found(99, CHVDate(2026, 1, 1))}));
    m_cache.ApplyUserStatsForAddedDefect(issue, notes);
    // A null issue on either side must turn the call into a no-op. The total of 1 at the end comes
    // from the first add alone; a null deletion that counted would bring it to 0.
    m_cache.ApplyUserStatsForAddedDefect(nullptr, notes);
    m_cache.ApplyUserStatsForEditedDefect(issue, nullptr, notes);
    m_cache.ApplyUserStatsForEditedDefect(nullptr, issue, notes);
    m_cache.ApplyUserStatsForDeletedDefect(nullptr, notes);
    EXPECT_EQ(notes.GetEntryCount(), 0);
    EXPECT_EQ(Stats(1).m_nTotal, 1);
}

TEST_F(UserStatsTest, TheLoadRecountKeepsTheLastLoginAndDropsStaleCounts) {
    m_cache.Add(m_cache.MakeIssue(10, {1, 2, 1}, 0, {Found(3, CHVDate(2026, 3, 1))}));
    m_cache.Add(m_cache.MakeIssue(11, {}, 1, {Found(3, CHVDate(2026, 5, 2))}));
    // A reference to the live statistics, so the values set here are what the recount finds.
    CUserStats& stale = m_cache.User(1)->GetStats();
    stale.m_nAssigned = 40;
    stale.m_nFixed = 7;
    stale.m_lastLogin.SetDateTime(2026, 2, 28, 17, 30, 0);
    // Copied before the recount, since comparing through the reference would compare the field
    // with itself.
    const CHVDateTime login = stale.m_lastLogin;

    m_cache.GenerateUserStatsForAllUsers();

    // The recount starts from zero: adding to the stale value would give 41.
    EXPECT_EQ(Stats(1).m_nAssigned, 1);  // listed twice, one issue
    EXPECT_EQ(Stats(1).m_nFixed, 0);
    EXPECT_EQ(Stats(1).m_nClosed, 1);
    EXPECT_EQ(Stats(1).m_lastLogin.Compare(login, true), 0);
    EXPECT_TRUE(Stats(3).m_lastReported.IsSameDay(CHVDate(2026, 5, 2)));
    EXPECT_EQ(CountStats(m_cache), Recount(m_cache));
}

// A seeded script of adds, edits and deletes keeps every count equal to a
// recount from the issues; the last-found date is never earlier than the
// recount's and set exactly while the user has found issues.
TEST_F(UserStatsTest, ASeededScriptOfSavesAndDeletesKeepsTheCountsOfARecount) {
    m_cache.AddUser(5, true);
    m_cache.AddUser(6, false);
    // The fixed seed makes a failing step number repeatable with the same build.
    std::mt19937 random(20261216);
    // Yields 0 to n - 1; n must be above 0, or the remainder divides by zero.
    auto pick = [&](int32_t n) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    };
    // Id 99 is nobody's.
    auto someUser = [&] { return 1 + pick(7) == 7 ? 99 : 1 + pick(6); };
    // Up to two assignees and three reports are drawn independently, so the same user can occur
    // twice and id 99 can turn up in any role. About one issue in three gets a closer.
    auto randomIssue = [&](int32_t id) {
        std::vector<int32_t> assigned;
        for (int32_t n = pick(3); n > 0; --n) {
            assigned.push_back(someUser());
        }
        std::vector<std::pair<int32_t, CHVDate>> found;
        for (int32_t n = pick(4); n > 0; --n) {
            // Days stop at 28, so the date is valid in every month.
            found.push_back(Found(someUser(), CHVDate(2026, static_cast<int16_t>(1 + pick(12)),
                                                      static_cast<int16_t>(1 + pick(28)))));
        }
        return m_cache.MakeIssue(id, assigned, pick(3) == 0 ? someUser() : 0, found);
    };

    int32_t nextId = 1;
    std::vector<int32_t> ids;
    for (int32_t step = 0; step < 300; ++step) {
        CChangeNotificationList notes;
        // With no issues left the step must be an add, because picking from an empty list would
        // call pick(0).
        const int32_t action = ids.empty() ? 0 : pick(3);
        if (action == 0) {
            ids.push_back(nextId);
            m_cache.ApplyUserStatsForAddedDefect(m_cache.Add(randomIssue(nextId++)), notes);
        } else if (action == 1) {
            const int32_t id = ids[static_cast<size_t>(pick(static_cast<int32_t>(ids.size())))];
            // The new version shares only the id with the old one, so a single edit can move
            // assignments, reports and closer at once.
            std::unique_ptr<CDefect> old = m_cache.Replace(m_cache.Find(id), randomIssue(id));
            m_cache.ApplyUserStatsForEditedDefect(old.get(), m_cache.Find(id), notes);
        } else {
            const size_t at = static_cast<size_t>(pick(static_cast<int32_t>(ids.size())));
            // The id is read from ids before the erase, which shifts the later entries down.
            std::unique_ptr<CDefect> gone = m_cache.Remove(m_cache.Find(ids[at]));
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
            m_cache.ApplyUserStatsForDeletedDefect(gone.get(), notes);
        }
        // Checked after each step and fatal, so the step reported is the first one that went
        // wrong.
        ASSERT_EQ(CountStats(m_cache), Recount(m_cache)) << "after step " << step;
        for (int32_t user = 1; user <= 6; ++user) {
            const CUserStats& stats = Stats(user);
            const CHVDate latest = nb_stats_test::RecountLastFound(m_cache, user);
            ASSERT_EQ(stats.m_lastReported.IsSet(), stats.m_nReported > 0) << step;
            // A stored date later than the recount's passes, for example 20 March against 5 March;
            // the reverse fails.
            ASSERT_GE(stats.m_lastReported.Compare(latest, false), 0) << step << " user " << user;
        }
    }
}

}  // namespace
