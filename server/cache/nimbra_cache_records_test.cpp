// Users, security groups, test configurations, filters and tasks saved,
// duplicated and deleted through a loaded native project: the record lock,
// the validation, the notifications, the cross-references, and what a fresh
// load of the project shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/cache_saves_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_cache_records_test {
namespace {

// Puts a newline after each captured line and returns one text, so a test can look for a message,
// or for its absence, with a single find over the whole log.
std::string Joined(const nb_log_test::LogCapture& log) {
    std::string text;
    for (const std::string& line : log.Lines()) {
        text += line + "\n";
    }
    return text;
}

class CacheRecordsTest : public nb_cache_test::NBCacheSavesTest {
protected:
    // Hands back a copy made while the read lock is held. The guard goes at return, so a test can
    // edit the copy freely and the cached user changes only through a save. Null when the list
    // holds no user of that ID.
    std::unique_ptr<CUser> User(CNimbraDbCache& from, int32_t id) {
        CHVDbCacheLock lock(&from);
        EXPECT_TRUE(lock.ReadLock());
        auto* user = static_cast<CUser*>(from.GetUserList().FindItemByRecordID(id));
        return user ? user->CreateCopy() : nullptr;
    }
    // The array reference takes exactly four characters and the terminator, so a kind such as
    // "usr" does not compile. It hides the base class's Has and forwards to it with the literal
    // turned into a kind code.
    static bool Has(const std::vector<Notice>& notices, int32_t id, const char (&kind)[5],
                    int16_t change) {
        return NBCacheSavesTest::Has(notices, id, NBKindCode(kind), change);
    }
    // Saves a new group by name and returns its record ID. The ID starts at -1, so a save that
    // fails to set it leaves a value no test could mistake for a group.
    int32_t AddGroup(const char* name) {
        CUserGroup group;
        group.SetName(name);
        int32_t id = -1;
        EXPECT_EQ(cache.SaveUserGroupRecord(group, kSession, &id), 0);
        return id;
    }
};

TEST_F(CacheRecordsTest, AUserSaveNeedsItsLockAndAnnouncesAMoveToTheCustomers) {
    std::unique_ptr<CUser> ann = User(cache, Ann());
    const int32_t assigned = ann->GetStats().m_nAssigned;
    // Has to be above zero: the copy's statistics are wiped next, and with a zero here the
    // comparison after the save could not tell kept statistics from overwritten ones.
    ASSERT_GT(assigned, 0);
    ann->GetStats().Reset();
    ann->SetCustomer(true);
    // Ann is already in the project, so this is an edit, and without a record lock held by the
    // session it is refused with 4.
    EXPECT_EQ(cache.SaveUserRecord(*ann, kSession, nullptr, false), 4);

    ASSERT_TRUE(Lock(Ann(), kItemKindUser));
    // Drops the notices gathered so far, so that the next Take holds just what the save announced.
    Take();
    int32_t id = -1;
    EXPECT_EQ(cache.SaveUserRecord(*ann, kSession, &id, false), 0);
    // An edit answers the ID the record already had; -1 would mean the output was left unset.
    EXPECT_EQ(id, Ann());
    const std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, Ann(), "user", kChangeChanged));
    EXPECT_TRUE(Has(notices, Ann(), "user", kChangeMovedToKind));
    // Looks at the notices of every record, not only Ann's: a user moved to the customers must not
    // appear as a "usrb" notice of any change type.
    EXPECT_FALSE(std::any_of(notices.begin(), notices.end(),
                             [](const Notice& n) { return n.recordKind == NBKindCode("usrb"); }));
    // The lock went with the save, and the statistics stayed.
    EXPECT_TRUE(cache.IsRecordNotLocked(Ann(), kItemKindUser));
    EXPECT_EQ(User(cache, Ann())->GetStats().m_nAssigned, assigned);
    // The checks so far read the cache that did the save; a second cache loaded from the project
    // shows that the change reached the database as well.
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    EXPECT_TRUE(User(*fresh, Ann())->IsCustomer());
}

// Runs three refused users and one accepted one through the same save. Each refusal has its own
// result code and must leave no notice behind; the accepted user must show up in both user
// notices, in the statistics and in the group's member list.
TEST_F(CacheRecordsTest, ANewUserIsValidatedCountedAndPutInItsGroup) {
    const int32_t group = AddGroup("Testers");
    struct Case {
        const char* login;
        const char* first;
        const char* last;
        int32_t result;
    } cases[] = {
        {"", "", "  ", 7},            // no name
        {"ann", "New", "Person", 5},  // login in use
        {"", "Seeded", "ann", 11},    // same names
        {"nina", "Nina", "New", 0},
    };
    for (const Case& c : cases) {
        CUser user;
        // A last name of two blanks counts as no name, hence 7 for the first case. The third case
        // leaves the login empty, so that it gets past the login check and fails with 11 on the
        // first and last name of the seeded user.
        user.SetLoginName(c.login);
        user.SetFirstName(c.first);
        user.SetLastName(c.last);
        user.SetGroupId(group);
        int32_t id = -1;
        // Clears the notices of the previous round; otherwise AddGroup's own notice would make the
        // first refused case look as if it had announced something.
        Take();
        EXPECT_EQ(cache.SaveUserRecord(user, kSession, &id, false), c.result) << c.last;
        if (c.result != 0) {
            EXPECT_TRUE(Take().empty());
            continue;
        }
        const std::vector<Notice> notices = Take();
        EXPECT_TRUE(Has(notices, id, "user", kChangeAdded));
        EXPECT_TRUE(Has(notices, id, "usrb", kChangeAdded));
        // The new user's statistics are filled in by the save itself: the total already equals the
        // number of seeded issues, though the saved record carried none.
        EXPECT_EQ(User(cache, id)->GetStats().m_nTotal, nb_cache_test::kSeededIssueCount);
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        auto* held = static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(group));
        // The test set the group on the user only. The save has to add the user to the cached
        // group's member list too, so that both sides agree.
        EXPECT_TRUE(held->HasUserID(id));
    }
}

TEST_F(CacheRecordsTest, APasswordPlaceholderKeepsTheCachedPassword) {
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        // Writes straight into the cached user, hence the write lock. The inner scope frees it
        // before User and the save take locks of their own.
        static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(Bob()))->SetPassword("s3cret");
    }
    std::unique_ptr<CUser> bob = User(cache, Bob());
    // The placeholder stands where the password would be in a record sent back for saving. The
    // save has to recognise it and keep "s3cret" rather than store the placeholder text.
    bob->SetPassword(PasswordPlaceholder.GetText());
    bob->SetCompany("Stone & Co");
    ASSERT_TRUE(Lock(Bob(), kItemKindUser));
    nb_log_test::LogCapture log;
    EXPECT_EQ(cache.SaveUserRecord(*bob, kSession, nullptr, false), 0);
    EXPECT_EQ(std::string(User(cache, Bob())->GetPassword().GetText()), "s3cret");
    // The log capture began just before the save, so this covers whatever the save logged,
    // including any text about the changed company.
    EXPECT_EQ(Joined(log).find("s3cret"), std::string::npos);
}

TEST_F(CacheRecordsTest, AGroupSaveMovesItsMembersAndADeletionLeavesThemWithout) {
    const int32_t first = AddGroup("Developers");
    const int32_t second = AddGroup("Testers");
    std::unique_ptr<CUser> ann = User(cache, Ann());
    // Ann starts in the first group, so the later save of the second group has to take her out of
    // one list as well as put her in the other.
    ann->SetGroupId(first);
    ASSERT_TRUE(Lock(Ann(), kItemKindUser));
    ASSERT_EQ(cache.SaveUserRecord(*ann, kSession, nullptr, false), 0);

    std::unique_ptr<CUserGroup> testers;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        // Copies the group while the lock is held; the edit that follows then works on the copy,
        // not on the cached group.
        testers = static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(second))
                      ->CreateCopy();
    }
    testers->AddUserID(Ann());
    ASSERT_TRUE(Lock(second, kItemKindUserGroup));
    Take();
    EXPECT_EQ(cache.SaveUserGroupRecord(*testers, kSession, nullptr), 0);
    const std::vector<Notice> notices = Take();
    // Ann's own record was not saved here. Her notices come from the group save, which changes the
    // group ID held in her cached user.
    EXPECT_TRUE(Has(notices, Ann(), "user", kChangeChanged));
    EXPECT_TRUE(Has(notices, Ann(), "usrb", kChangeChanged));
    EXPECT_TRUE(Has(notices, second, "ugrp", kChangeChanged));
    EXPECT_FALSE(Has(notices, second, "ugrb", kChangeChanged));  // name and flags alike
    EXPECT_EQ(User(cache, Ann())->GetGroupId(), second);
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        auto& groups = cache.GetUserGroupList();
        EXPECT_FALSE(static_cast<CUserGroup*>(groups.FindItemByRecordID(first))->HasUserID(Ann()));
    }

    // A lock of another session blocks the deletion with 2, and the group stays. Once that lock is
    // released, the same call goes through without the caller taking a lock first.
    ASSERT_TRUE(Lock(second, kItemKindUserGroup, kOther));
    EXPECT_EQ(cache.DeleteUserGroupRecord(second, Admin()), 2);
    ASSERT_TRUE(cache.ReleaseRecordLock(second, kItemKindUserGroup, kOther));
    nb_log_test::LogCapture log;
    EXPECT_EQ(cache.DeleteUserGroupRecord(second, Admin()), 0);
    // Group ID 0 means no group: the deletion keeps the member and clears the reference, here and
    // in the freshly loaded project below.
    EXPECT_EQ(User(cache, Ann())->GetGroupId(), 0);
    EXPECT_NE(Joined(log).find("A security group was deleted from the project.  The user group's "
                               "internal record ID was " +
                               std::to_string(second) + " and the group name was Testers."),
              std::string::npos);
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    EXPECT_EQ(User(*fresh, Ann())->GetGroupId(), 0);
    EXPECT_EQ(fresh->GetUserGroupList().FindItemByRecordID(second), nullptr);
}

TEST_F(CacheRecordsTest, DeletingAUserClearsWhatNamesIt) {
    // A public and a private filter of Ann, a task of hers, rules naming her.
    int32_t publicFilter = -1;
    int32_t privateFilter = -1;
    // Saves the two filters with the same owner and different access values, 1 for the public and
    // 3 for the private one, because the deletion treats them differently. Each ID goes out
    // through the pointer in the tuple.
    for (auto [name, access, out] : {std::tuple{"Ann's public", int16_t{1}, &publicFilter},
                                     std::tuple{"Ann's own", int16_t{3}, &privateFilter}}) {
        CDefectFilter filter;
        filter.SetName(name);
        filter.SetOwnerId(Ann());
        filter.SetAccessStat(access);
        ASSERT_EQ(cache.SaveFilterRecord(filter, kSession, out), 0);
    }
    CTask task;
    task.SetSummary("Ann's task");
    task.SetAssignedToUserID(Ann());
    int32_t taskId = -1;
    ASSERT_EQ(cache.SaveTask(task, kSession, &taskId), 0);

    ASSERT_TRUE(Lock(Ann(), kItemKindUser, kOther));
    // Answers 2 while another session holds the record, and 1 below for an ID that no user has.
    // Neither may remove anything, since the real deletion afterwards still has to find Ann.
    EXPECT_EQ(cache.DeleteUserRecord(Ann(), Admin()), 2);
    ASSERT_TRUE(cache.ReleaseRecordLock(Ann(), kItemKindUser, kOther));
    EXPECT_EQ(cache.DeleteUserRecord(-1, Admin()), 1);

    Take();
    nb_log_test::LogCapture log;
    EXPECT_EQ(cache.DeleteUserRecord(Ann(), Admin()), 0);
    const std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, Ann(), "user", kChangeDeleted));
    EXPECT_TRUE(Has(notices, Ann(), "usrb", kChangeDeleted));
    EXPECT_NE(Joined(log).find("A user was deleted from the project.  The user's internal record "
                               "ID was " +
                               std::to_string(Ann()) + " and the first/last name was Seeded ann."),
              std::string::npos);

    // Run on the live cache and then on a reloaded one, so both must agree. A failed ASSERT inside
    // leaves just the lambda, so the second run still takes place, and the read lock is released
    // each time the lambda ends.
    auto check = [&](CNimbraDbCache& c) {
        CHVDbCacheLock lock(&c);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(c.GetUserList().FindItemByRecordID(Ann()), nullptr);
        auto* kept = static_cast<CFilter*>(c.GetFilterList().FindItemByRecordID(publicFilter));
        ASSERT_NE(kept, nullptr);
        // The public filter outlives its owner with owner ID 0, while the private filter and the
        // task assigned to her are gone altogether.
        EXPECT_EQ(kept->GetOwnerId(), 0);
        EXPECT_EQ(c.GetFilterList().FindItemByRecordID(privateFilter), nullptr);
        EXPECT_EQ(c.GetTaskList().FindItemByRecordID(taskId), nullptr);
        // Issues and their events are both counted from 1. No event of any issue may still carry
        // the deleted user's ID.
        for (ArrayIndexT i = 1; i <= c.GetDefectList().GetCount(); ++i) {
            const CDefect* issue = c.GetDefectList().GetDefectAt(i);
            for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
                EXPECT_NE(issue->GetEvent(e)->GetUserID(), Ann());
            }
        }
    };
    check(cache);
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    check(*fresh);
}

// Puts Bob in a group first, so that the inactivation has a membership to remove, then repeats the
// call to show that the second one is silent.
TEST_F(CacheRecordsTest, InactivatingAUserTakesItOutOfItsGroupOnce) {
    const int32_t group = AddGroup("Developers");
    std::unique_ptr<CUser> bob = User(cache, Bob());
    bob->SetGroupId(group);
    ASSERT_TRUE(Lock(Bob(), kItemKindUser));
    ASSERT_EQ(cache.SaveUserRecord(*bob, kSession, nullptr, false), 0);

    nb_log_test::LogCapture log;
    Take();
    EXPECT_EQ(cache.ChangeUserActivation(Bob(), false, Admin()), 0);
    EXPECT_NE(Joined(log).find("A user, with a first/last name of Seeded bob, was inactivated.  "
                               "They will no longer be able to login or receive email."),
              std::string::npos);
    const std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, Bob(), "user", kChangeChanged));
    EXPECT_TRUE(Has(notices, Bob(), "usrb", kChangeChanged));
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_FALSE(static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(group))
                         ->HasUserID(Bob()));
    }
    // Already inactive: nothing changes, nothing is announced.
    EXPECT_EQ(cache.ChangeUserActivation(Bob(), false, Admin()), 0);
    EXPECT_TRUE(Take().empty());
    // An ID that is not in the project answers 1 and leaves a message in the log, unlike the
    // repeated inactivation, which answers 0.
    EXPECT_EQ(cache.ChangeUserActivation(9999, true, Admin()), 1);
    EXPECT_NE(
        Joined(log).find("Unable to change user activation because the record did not exist."),
        std::string::npos);
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    EXPECT_FALSE(User(*fresh, Bob())->IsActive());
}

TEST_F(CacheRecordsTest, DuplicatesTakeTheFirstFreeNumberedName) {
    CSystem win;
    win.SetName("Win98");
    int32_t id = -1;
    ASSERT_EQ(cache.SaveTestConfigRecord(win, kSession, &id), 0);
    win.SetName("Win98.1");
    ASSERT_EQ(cache.SaveTestConfigRecord(win, kSession, nullptr), 0);
    // Back to the base name: "Win98" and "Win98.1" are both held by now, so the copy has to move
    // on to "Win98.2".
    win.SetName("Win98");
    int32_t copyId = -1;
    EXPECT_EQ(cache.DuplicateTestConfigRecord(win, kSession, &copyId), 0);
    // With ".1" added, 31 characters would become 33. The expected copy keeps 30 of them, which
    // makes 32 with the suffix, so the name is shortened to make room for the number.
    const std::string longName(31, 'w');
    win.SetName(longName.c_str());
    int32_t longId = -1;
    EXPECT_EQ(cache.DuplicateTestConfigRecord(win, kSession, &longId), 0);

    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.ReadLock());
    auto name = [&](int32_t recordId) {
        auto* config = static_cast<CSystem*>(cache.GetSystemList().FindItemByRecordID(recordId));
        return config ? std::string(config->GetName().GetText()) : std::string();
    };
    EXPECT_EQ(name(copyId), "Win98.2");
    EXPECT_EQ(name(longId), std::string(30, 'w') + ".1");
}

TEST_F(CacheRecordsTest, DeletionsAnswerTheLockAndAnnounceBothLists) {
    CSystem config;
    config.SetName("Linux");
    int32_t configId = -1;
    ASSERT_EQ(cache.SaveTestConfigRecord(config, kSession, &configId), 0);
    ASSERT_TRUE(Lock(configId, kItemKindSystem, kOther));
    EXPECT_EQ(cache.DeleteTestConfig(configId), 2);
    ASSERT_TRUE(cache.ReleaseRecordLock(configId, kItemKindSystem, kOther));
    Take();
    EXPECT_EQ(cache.DeleteTestConfig(configId), 0);
    std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, configId, "scfg", kChangeDeleted));
    EXPECT_TRUE(Has(notices, configId, "scfb", kChangeDeleted));
    EXPECT_EQ(cache.DeleteTestConfig(configId), 1);  // no longer held
    EXPECT_EQ(cache.DeleteTask(-1), 1);

    // Every rule that named the filter names none from then on.
    CDefectFilter filter;
    filter.SetName("High");
    int32_t filterId = -1;
    ASSERT_EQ(cache.SaveFilterRecord(filter, kSession, &filterId), 0);
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        // Gives the project's notify rules, its auto-assign rules and Bob's own notify rules a
        // list of two rules that name the filter. They are put directly into the cached managers,
        // which is why the write lock is held.
        for (CFilterRulesManager* rules :
             {static_cast<CFilterRulesManager*>(&cache.GetNotifyRulesManager()),
              static_cast<CFilterRulesManager*>(&cache.GetAutoAssignRulesManager()),
              static_cast<CFilterRulesManager*>(
                  &static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(Bob()))
                       ->GetNotifyRules())}) {
            std::unique_ptr<CFilterRuleList> list = rules->CreateRuleList();
            for (int i = 0; i < 2; ++i) {
                auto* rule = static_cast<CFilterRule*>(list->CreateItem());
                rule->SetFilterId(filterId);
                rule->SetOrder(i + 1);
                list->AddItem(rule);
            }
            // The manager takes over the list; list is empty after the move and must not be used
            // again.
            rules->AddRuleList(std::move(list));
        }
    }
    Take();
    EXPECT_EQ(cache.DeleteFilter(filterId), 0);
    notices = Take();
    EXPECT_TRUE(Has(notices, filterId, "dflt", kChangeDeleted));
    EXPECT_TRUE(Has(notices, filterId, "fltb", kChangeDeleted));
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.ReadLock());
    for (CFilterRulesManager* rules :
         {static_cast<CFilterRulesManager*>(&cache.GetNotifyRulesManager()),
          static_cast<CFilterRulesManager*>(&cache.GetAutoAssignRulesManager())}) {
        // Replacing an ID by itself changes nothing, so the answer serves as a count. 0 rules
        // still name the deleted filter, and 2 rules hold -1, which shows that the rules were kept
        // and merely lost their filter.
        EXPECT_EQ(rules->ReplaceFilterID(filterId, filterId), 0);
        EXPECT_EQ(rules->ReplaceFilterID(-1, -1), 2);
    }
}

TEST_F(CacheRecordsTest, ATaskOfBlanksIsRefusedAndAnEditNeedsItsLock) {
    CTask task;
    // Blanks and a tab count as an empty summary, which a save refuses with 19.
    task.SetSummary(" \t ");
    EXPECT_EQ(cache.SaveTask(task, kSession, nullptr), 19);
    task.SetSummary("Write notes");
    int32_t id = -1;
    ASSERT_EQ(cache.SaveTask(task, kSession, &id), 0);
    // The record ID turns the next save from an addition into an edit, and an edit needs the
    // record lock: 4 without it, 0 with it, after which the lock is gone.
    task.SetRecordID(id);
    task.SetSummary("Write the notes");
    EXPECT_EQ(cache.SaveTask(task, kSession, nullptr), 4);
    ASSERT_TRUE(Lock(id, kItemKindTask));
    Take();
    EXPECT_EQ(cache.SaveTask(task, kSession, nullptr), 0);
    EXPECT_TRUE(Has(Take(), id, "task", kChangeChanged));
    EXPECT_TRUE(cache.IsRecordNotLocked(id, kItemKindTask));
}

TEST_F(CacheRecordsTest, SettingsLogoutAndWordsOfAUser) {
    const CHVDateTime when = [] {
        CHVDateTime t;
        t.SetDateAndSeconds(2026, 6, 1, 3600);
        return t;
    }();
    Take();
    // Setting the logout date needs no record lock, and it is announced as a statistics change
    // rather than as an edit of the user.
    EXPECT_EQ(cache.SetUserLastLogoutDate(Bob(), when), 0);
    EXPECT_TRUE(Has(Take(), Bob(), "user", kChangeUserStatistics));

    CUserDisplaySettings settings;
    // The copy returned by User lives until the end of this statement, so its settings are copied
    // out rather than kept by reference.
    User(cache, Bob())->GetDisplaySettings().CopyTo(settings);
    settings.SetRecordsPerPage(77);
    EXPECT_EQ(cache.SaveUserDisplaySettings(settings, kSession), 4);
    ASSERT_TRUE(Lock(Bob(), kItemKindUser));
    EXPECT_EQ(cache.SaveUserDisplaySettings(settings, kSession), 0);
    EXPECT_TRUE(cache.IsRecordNotLocked(Bob(), kItemKindUser));

    CListWindowAttribute window;
    window.SetFilterID(12);
    const int32_t kind = CUserDisplaySettings::kListKinds[0];
    // An unknown user answers 1 here but 3 from AddUserLexiconWords, where 1 means that no word
    // was new. The codes belong to each method and cannot be compared across them.
    EXPECT_EQ(cache.SaveListWindowAttributes(9999, kind, window), 1);
    EXPECT_EQ(cache.SaveListWindowAttributes(Bob(), kind, window), 0);

    CLexiconWordList words;
    words.AddWord("nimbra");
    EXPECT_EQ(cache.AddUserLexiconWords(words, 9999), 3);
    EXPECT_EQ(cache.AddUserLexiconWords(words, Bob()), 0);
    EXPECT_EQ(cache.AddUserLexiconWords(words, Bob()), 1);  // nothing new

    // One reload at the end checks the logout date, the page size, the window's filter and the
    // added word together, each saved by a different call above.
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    std::unique_ptr<CUser> bob = User(*fresh, Bob());
    EXPECT_EQ(bob->GetLastLogout().Compare(when, true), 0);
    EXPECT_EQ(bob->GetDisplaySettings().GetRecordsPerPage(), 77);
    EXPECT_EQ(bob->GetDisplaySettings().GetListWindowAttribute(kind)->GetFilterID(), 12);
    EXPECT_TRUE(bob->GetLexiconInfo().GetWords().DoesWordExistInDictionary("nimbra"));
}

}  // namespace
}  // namespace nb_cache_records_test
