/*
 * Sends maintenance requests (delete, duplicate, change activation, turn into a customer, delete
 * the history log) through a session's HandleRequest and checks the answer's status and text
 * together with what is left in the cache. The cache and the seeded project come from the base
 * fixture, and records are changed there directly to set up a case. Cache changes can outlast a
 * test, so a test must not count on seeded issues still being there. GrantOnly narrows the rights
 * of one session, which lets a test put a privileged and a restricted session side by side.
 */
#include <gtest/gtest.h>

#include <set>

#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session_test {

class MaintenanceTest : public UserSessionTest {
protected:
    // The lookup is made anew on each call and the pointer belongs to the cache. It is null once
    // the user has left the list, so a test that deletes users must check it before use.
    CUser* CachedUser(int32_t id) {
        return static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(id));
    }
    int32_t SaveFilter(int32_t owner, int16_t access, const char* name) {
        return SaveTestFilter(m_db.m_cache, owner, access, name);
    }
};

// Ids go in as given, in order and with duplicates; the progress test depends on this when it
// selects one issue six times.
template <class Request>
void AddIds(Request& request, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        request.GetIds().AppendItem(static_cast<uint32_t>(id));
    }
}

std::unique_ptr<CNBRequestResponse> Delete(CNBUserSession& session, int32_t kind,
                                           std::initializer_list<int32_t> ids) {
    CNBRequestDeleteRecords request;
    request.SetKind(kind);
    AddIds(request, ids);
    return session.HandleRequest(request);
}

// Ann is selected before bob, so bob's deletion shows that the work goes on after a refused user.
// The answer is 22 although one of the two was deleted.
TEST_F(MaintenanceTest, AUserLoggedOnIsNotDeletedAndTheOthersAre) {
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    // Declared before both sessions, the manager is destroyed after them, and the address handed
    // to admin stays valid as long as admin lives.
    CNBUserSessionMgr manager;
    auto annSession = LoggedOn(0, 1, 0x5555);
    ASSERT_TRUE(manager.Add(annSession.get()));
    auto admin = LoggedOn(0);
    admin->SetUserSessionMgr(&manager);
    auto response = Delete(*admin, kItemKindUser, {ann, bob});
    EXPECT_EQ(response->GetStatus(), 22);
    EXPECT_STREQ(response->GetMessageText().GetText(),
                 "Not all the selected items could be deleted because one or more of the "
                 "selected users are currently logged into the system.");
    EXPECT_NE(CachedUser(ann), nullptr);
    // A deleted record may have left the list or still stand in it marked as deleted; both count
    // as gone. The null test has to come first.
    EXPECT_TRUE(CachedUser(bob) == nullptr || CachedUser(bob)->IsDeleted());
    // Ann's session is destroyed before the manager, so it is taken out first and the manager is
    // not left with a pointer to a dead session.
    manager.Remove(annSession.get());
}

TEST_F(MaintenanceTest, ALockedIssueIsNotDeletedAndTwoSelectedAnswer18) {
    const int32_t a = m_project.Issues()[0];
    const int32_t b = m_project.Issues()[1];
    // The lock is taken under this session's id, so it stands against the second session that
    // tries the delete.
    auto holder = LoggedOn(0, 0, 0x2222);
    ASSERT_TRUE(m_db.m_cache.GetRecordLockForUserSession(a, kItemKindDefect, m_project.Users()[0],
                                                         holder->GetSessionID(), nullptr));
    auto session = LoggedOn(0);
    auto single = Delete(*session, kItemKindDefect, {a});
    EXPECT_EQ(single->GetStatus(), 22);
    EXPECT_STREQ(single->GetMessageText().GetText(),
                 "Not all the selected items could be deleted because one or more records were "
                 "locked by another user.");
    // Here a is still locked and b is free: b goes, a stays, and the answer changes from 22 for
    // the single issue to 18.
    auto both = Delete(*session, kItemKindDefect, {a, b});
    EXPECT_EQ(both->GetStatus(), 18);
    const auto* deleted = static_cast<CDefect*>(m_db.m_cache.GetDefectList().FindItemByRecordID(b));
    EXPECT_TRUE(deleted == nullptr || deleted->IsDeleted());

    auto noRight = LoggedOn(0, 0, 0x3333);
    GrantOnly(*noRight, {2, 3});
    // Issue a is still locked at this point, yet the answer is 5 and not 22: a missing right is
    // reported ahead of the lock.
    EXPECT_EQ(Delete(*noRight, kItemKindDefect, {a})->GetStatus(), 5);
    // This session could delete b above, so the 6 comes from the kind and not from its rights.
    EXPECT_EQ(Delete(*session, NBKindCode("zzzz"), {a})->GetStatus(), 6);
}

TEST_F(MaintenanceTest, AnotherUsersPrivateFilterIsNeitherDeletedNorDuplicated) {
    const int32_t admin = m_project.Users()[0];
    const int32_t ann = m_project.Users()[1];
    const int32_t own = SaveFilter(admin, 3, "mine");
    const int32_t hidden = SaveFilter(ann, 3, "ann's own");
    auto session = LoggedOn(0);
    // Right 82 is left out on purpose, because the access of the copy is checked below.
    GrantOnly(*session, {85, 21, 86, 53, 2});

    CNBRequestDuplicateRecords duplicate;
    duplicate.SetKind(kItemKindDefectFilter);
    AddIds(duplicate, {own, hidden});
    auto copied = session->HandleRequest(duplicate);
    EXPECT_EQ(copied->GetStatus(), 18);
    EXPECT_STREQ(copied->GetMessageText().GetText(),
                 "Not all of the selected items could be duplicated due to security restrictions.");
    int32_t copies = 0;
    CDefectFilterList& filters = m_db.m_cache.GetFilterList();
    // List positions run from 1 up to and including GetCount().
    for (ArrayIndexT i = 1; i <= filters.GetCount(); ++i) {
        const auto* filter = static_cast<const CFilterBase*>(filters.GetItemAt(i));
        // Counts the live filters of admin other than the source. Exactly one is expected, the
        // copy of own; a copy of hidden made for admin would raise the count to 2.
        if (filter->GetRecordID() != own && filter->GetOwnerId() == admin && !filter->IsDeleted()) {
            ++copies;
            EXPECT_EQ(filter->GetAccessStat(), 3) << "without right 82 a copy is private";
        }
    }
    EXPECT_EQ(copies, 1);

    // The same mixed pair again: own may go and hidden may not, which gives 18 as for the
    // duplication but with the text for deleting.
    auto removed = Delete(*session, kItemKindDefectFilter, {own, hidden});
    EXPECT_EQ(removed->GetStatus(), 18);
    EXPECT_STREQ(removed->GetMessageText().GetText(),
                 "Not all of the selected items could be deleted due to security restrictions.");
    const auto* kept = static_cast<const CFilterBase*>(filters.FindItemByRecordID(hidden));
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsDeleted());
    const auto* gone = static_cast<const CFilterBase*>(filters.FindItemByRecordID(own));
    EXPECT_TRUE(gone == nullptr || gone->IsDeleted());
}

TEST_F(MaintenanceTest, ADuplicatedUserHasNoLoginNoPasswordAndIsNotGlobal) {
    const int32_t ann = m_project.Users()[1];
    // The source gets a password and the global flag first. Without that, an empty password and a
    // cleared flag on the copy would prove nothing.
    CachedUser(ann)->SetPassword("s3cret!");
    CachedUser(ann)->SetGlobal(true);
    // The answer is not asked for the new id; the copy is found later as the user whose id is not
    // in this set.
    std::set<int32_t> before;
    for (ArrayIndexT i = 1; i <= m_db.m_cache.GetUserList().GetCount(); ++i) {
        before.insert(m_db.m_cache.GetUserList().GetUserAt(i)->GetRecordID());
    }
    auto session = LoggedOn(0);
    CNBRequestDuplicateRecords duplicate;
    duplicate.SetKind(kItemKindUser);
    AddIds(duplicate, {ann});
    auto response = session->HandleRequest(duplicate);
    ASSERT_EQ(response->GetStatus(), 0) << response->GetMessageText().GetText();
    CUserList& users = m_db.m_cache.GetUserList();
    ASSERT_EQ(static_cast<size_t>(users.GetCount()), before.size() + 1);
    const CUser* copy = nullptr;
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        // Keeps the user found so far unless this one is new. With ids {1, 2} before and {1, 2, 3}
        // after, copy ends at user 3.
        copy = before.count(users.GetUserAt(i)->GetRecordID()) == 0 ? users.GetUserAt(i) : copy;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetLoginName().IsEmpty());
    EXPECT_TRUE(copy->GetPassword().IsEmpty());
    EXPECT_FALSE(copy->IsGlobal());
    EXPECT_TRUE(copy->IsEnabled());
}

// The id is that of a real user both times and only the kind changes between the two requests, so
// the kind alone decides between 11 and 0.
TEST_F(MaintenanceTest, ActivationOfAnotherKindChangesNothing) {
    const int32_t ann = m_project.Users()[1];
    auto session = LoggedOn(0);
    CNBRequestChangeActivation change;
    change.m_nKind = kItemKindTask;
    change.m_ids.AppendItem(static_cast<uint32_t>(ann));
    // 0 deactivates, as the second request shows.
    change.m_nActivation = 0;
    EXPECT_EQ(session->HandleRequest(change)->GetStatus(), 11);
    EXPECT_TRUE(CachedUser(ann)->IsActive());

    change.m_nKind = kItemKindUser;
    EXPECT_EQ(session->HandleRequest(change)->GetStatus(), 0);
    EXPECT_FALSE(CachedUser(ann)->IsActive());
}

TEST_F(MaintenanceTest, AnUnreadableHistoryDateIsRefusedBeforeAnythingGoes) {
    auto session = LoggedOn(0);
    CNBRequestDeleteDefectHistoryLog remove;
    remove.m_nScope = 3;
    remove.m_bLimitByDate = true;
    remove.m_strDate = "the 45th of Smarch";
    auto response = session->HandleRequest(remove);
    EXPECT_EQ(response->GetStatus(), 11);
    EXPECT_STREQ(response->GetMessageText().GetText(), "The specified date is invalid");

    // A session holding only right 2 gets 5, the answer for a missing right.
    auto noRight = LoggedOn(0, 0, 0x2222);
    GrantOnly(*noRight, {2});
    remove.m_strDate = "";
    EXPECT_EQ(noRight->HandleRequest(remove)->GetStatus(), 5);
}

TEST_F(MaintenanceTest, TogglingAUserMakesACustomerAndReleasesTheLock) {
    const int32_t ann = m_project.Users()[1];
    auto session = LoggedOn(0);
    CNBRequestToggleUserCustomer toggle;
    toggle.m_bToCustomers = true;
    toggle.m_recordIds.AppendItem(static_cast<uint32_t>(ann));
    auto response = session->HandleRequest(toggle);
    EXPECT_EQ(response->GetStatus(), 0) << response->GetMessageText().GetText();
    EXPECT_TRUE(CachedUser(ann)->IsCustomer());
    // The lock is asked for by session id: this session must not keep ann's record locked once the
    // answer is out.
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(ann, kItemKindUser, session->GetSessionID()));

    // A missing user answers nothing and leaves no lock behind.
    toggle.m_recordIds.RemoveAllItems();
    toggle.m_recordIds.AppendItem(999999u);
    EXPECT_EQ(session->HandleRequest(toggle)->GetStatus(), 0);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(999999, kItemKindUser, session->GetSessionID()));
}

// Progress goes out after the first issue and every fifth; a client that
// cannot hear it stops the work and ends with its connection.
TEST_F(MaintenanceTest, DuplicatingIssuesReportsProgressAndStopsForALostClient) {
    // Earlier tests of the suite may have deleted seeded issues.
    int32_t issue = 0;
    CDefectList& list = m_db.m_cache.GetDefectList();
    // Runs from the end to the front and overwrites issue at each live entry, so the first live
    // issue of the list wins. Deleted entries leave the value as it was, and 0 means that none is
    // left.
    for (ArrayIndexT i = list.GetCount(); i >= 1; --i) {
        issue = list.GetItemAt(i)->IsDeleted() ? issue : list.GetItemAt(i)->GetRecordID();
    }
    ASSERT_NE(issue, 0);
    for (const bool heard : {true, false}) {
        SCOPED_TRACE(heard);
        auto session = LoggedOn(0);
        std::vector<std::string> progress;
        // The return value plays the client: true means the text arrived, false that nobody is
        // there any more.
        session->SetProgressObserver([&](const char* text) {
            progress.push_back(text);
            return heard;
        });
        CNBRequestDuplicateRecords duplicate;
        duplicate.SetKind(kItemKindDefect);
        // One issue selected six times yields six copies, which gives a fixed total for the
        // percentages without needing six live issues.
        AddIds(duplicate, {issue, issue, issue, issue, issue, issue});
        const size_t before = IssueCount();
        auto copied = session->HandleRequest(duplicate);
        if (heard) {
            EXPECT_EQ(copied->GetStatus(), 0) << copied->GetMessageText().GetText();
            EXPECT_EQ(IssueCount(), before + 6);
            ASSERT_EQ(progress.size(), 2u);
            EXPECT_EQ(progress[0].rfind("Duplicating ", 0), 0u) << progress[0];
            // One issue of six is 16.7 percent, shown as 17.
            EXPECT_NE(progress[0].find("...  17% complete."), std::string::npos) << progress[0];
            EXPECT_NE(progress[1].find("...  33% complete."), std::string::npos) << progress[1];
            // The first and the last percent sign are the same one, the sign behind the 17, so no
            // label token with such a sign is left in the text.
            EXPECT_EQ(progress[0].find('%', 0), progress[0].rfind('%')) << "labels replaced";
        } else {
            EXPECT_EQ(copied->GetStatus(), 18);
            // The first copy is made before its progress goes out, so it stays when the report
            // fails; the other five are not made.
            EXPECT_EQ(IssueCount(), before + 1);
            EXPECT_EQ(progress.size(), 1u);
            EXPECT_TRUE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
        }
    }
}

// Tasks are duplicated only with right 42, "Add Tasks".
TEST_F(MaintenanceTest, DuplicatingATaskNeedsTheAddTasksRight) {
    const int32_t admin = m_project.Users()[0];
    auto* task = new CTask();
    task->SetRecordID(9101);
    task->SetSummary("Call back");
    task->SetAssignedToUserID(admin);
    m_db.m_cache.GetTaskList().AddItem(task);
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        auto session = LoggedOn(0);
        // Both sets hold 43 and 44; the refused one has 45 in place of 42. Other task rights
        // therefore do not stand in for 42.
        GrantOnly(*session,
                  granted ? std::vector<int32_t>{42, 43, 44} : std::vector<int32_t>{43, 44, 45});
        CNBRequestDuplicateRecords duplicate;
        duplicate.SetKind(kItemKindTask);
        AddIds(duplicate, {9101});
        // Read again in each pass, since the list may have grown by a copy in the meantime.
        const ArrayIndexT before = m_db.m_cache.GetTaskList().GetCount();
        auto copied = session->HandleRequest(duplicate);
        EXPECT_EQ(copied->GetStatus(), granted ? 0 : 5) << copied->GetMessageText().GetText();
        EXPECT_EQ(m_db.m_cache.GetTaskList().GetCount(), before + (granted ? 1 : 0));
    }
}

}  // namespace nb_user_session_test
