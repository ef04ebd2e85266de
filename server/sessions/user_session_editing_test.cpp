#include <gtest/gtest.h>

#include <string>

#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/links/link.h"
#include "model/options/db_options.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/app/base/user_session_mgr.h"
#include "server/sessions/seeded_session_test_support.h"
#include "server/sessions/user_session.h"

namespace nb_user_session_editing_test {

using nb_session_test::kProjectId;

class UserSessionEditingTest : public nb_session_test::NBSeededSessionTest {
protected:
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userIndex, int32_t cookie,
                                             uint32_t flags = 0) {
        auto session = std::make_unique<CNBUserSession>();
        session->SetFlag(flags, true);
        session->SetSessionID((kProjectId << 16) | cookie);
        session->SetServerDB(&m_db);
        session->SetLoggedOnUser(kProjectId, m_project.Users()[userIndex], "login", "name");
        session->SetUpSecurity();
        session->UnlockDbCache();
        return session;
    }
    bool LockedBy(int32_t recordId, int32_t kind, const CNBUserSession& session) {
        return Cache().IsRecordLockedBy(recordId, kind, session.GetSessionID());
    }
};

TEST_F(UserSessionEditingTest, ARecordIsLoadedForEditingWithItsLockWhenToBeHad) {
    auto first = LoggedOn(0, 0x11);
    auto second = LoggedOn(1, 0x22);
    const int32_t issueId = m_project.Issues()[0];
    struct Case {
        const char* label;
        int32_t recordId;
        uint8_t status;
    };
    const Case missing[] = {{"a new record", -1, 6}, {"no such record", 999999, 6}};
    for (const Case& c : missing) {
        SCOPED_TRACE(c.label);
        uint8_t status = 0;
        EXPECT_EQ(first->SetEditingRecord(kItemKindDefect, c.recordId, true, &status), nullptr);
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(first->IsEditing());
        EXPECT_FALSE(LockedBy(c.recordId, kItemKindDefect, *first));
    }
    uint8_t status = 99;
    CItemToZaziz* copy = first->SetEditingRecord(kItemKindDefect, issueId, true, &status);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_NE(copy, Cache().GetDefectList().FindItemByRecordID(issueId))
        << "a copy, not the record";
    EXPECT_TRUE(first->HoldsEditRecordLock());
    EXPECT_TRUE(LockedBy(issueId, kItemKindDefect, *first));
    // Asked again the same way: the same copy.
    EXPECT_EQ(first->SetEditingRecord(kItemKindDefect, issueId, true, &status), copy);
    first->UnlockDbCache();  // as the dispatcher does after each request

    // Another session gets a copy without the lock and learns who holds it.
    ASSERT_NE(second->SetEditingRecord(kItemKindDefect, issueId, true, &status), nullptr);
    EXPECT_FALSE(second->HoldsEditRecordLock());
    CNBString holder;
    CHVDateTime when;
    EXPECT_TRUE(second->GetEditRecordLockInfo(holder, when));
    CNBString adminName;
    User(0)->GetDisplayName(adminName);
    EXPECT_STREQ(holder.GetText(), adminName.GetText());
    EXPECT_FALSE(first->GetEditRecordLockInfo(holder, when));
    second->UnlockDbCache();

    first->SetEditingRecord(0, nullptr);
    EXPECT_FALSE(first->IsEditing());
    EXPECT_FALSE(LockedBy(issueId, kItemKindDefect, *first));
    second->UnlockDbCache();
    first->UnlockDbCache();
}

TEST_F(UserSessionEditingTest, AnInactiveUserIsLoadedWithoutItsLock) {
    auto session = LoggedOn(0, 0x11);
    User(2)->SetActive(false);
    uint8_t status = 99;
    CItemToZaziz* copy =
        session->SetEditingRecord(kItemKindUser, m_project.Users()[2], true, &status);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(session->HoldsEditRecordLock());
    EXPECT_FALSE(LockedBy(m_project.Users()[2], kItemKindUser, *session));
    session->UnlockDbCache();
}

TEST_F(UserSessionEditingTest, Request355TellsWhetherTheEditedIssueChanged) {
    auto session = LoggedOn(0, 0x11);
    const int32_t issueId = m_project.Issues()[1];
    auto ask = [&]() {
        CNBRequestHasDefectEditRecordChanged request;
        request.SetSequence(3);
        auto answer = session->HandleRequest(request);
        auto* changed = dynamic_cast<CNBRequestHasDefectEditRecordChangedResp*>(answer.get());
        EXPECT_NE(changed, nullptr);
        EXPECT_EQ(answer->GetStatus(), 0);
        return changed != nullptr && changed->m_bChanged;
    };
    EXPECT_TRUE(ask()) << "nothing edited, no lock";
    uint8_t status = 0;
    ASSERT_NE(session->SetEditingRecord(kItemKindDefect, issueId, false, &status), nullptr);
    EXPECT_TRUE(ask()) << "no lock";
    auto* copy =
        static_cast<CDefect*>(session->SetEditingRecord(kItemKindDefect, issueId, true, &status));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(session->HoldsEditRecordLock());
    EXPECT_FALSE(ask());
    copy->SetEditFlag(true);
    EXPECT_FALSE(ask()) << "the transient edit flag is no change";
    copy->SetSummary("changed on the client");
    EXPECT_TRUE(ask());
}

TEST_F(UserSessionEditingTest, ConfigurationEditingTakesTheAdministratorLockOnlyWhenAlone) {
    CNBUserSessionMgr manager;
    auto session = LoggedOn(0, 0x11);
    auto other = LoggedOn(1, 0x22);
    session->SetUserSessionMgr(&manager);
    ASSERT_TRUE(manager.Add(session.get()));
    struct Case {
        const char* label;
        bool secondSession;
        bool admin;
    };
    const Case cases[] = {{"alone", false, true}, {"with another session", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.secondSession) {
            ASSERT_TRUE(manager.Add(other.get()));
        }
        uint8_t status = 99;
        bool admin = !c.admin;
        EXPECT_NE(session->SetEditingObject(NBKindCode("ldfn"), 0, true, &status, &admin), nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(admin, c.admin);
        EXPECT_EQ(Cache().GetProjectAdminLockSessionID() == session->GetSessionID(), c.admin);
        EXPECT_TRUE(LockedBy(1, NBKindCode("ldfn"), *session));
        session->SetEditingObject(0, 0, false);
        EXPECT_FALSE(LockedBy(1, NBKindCode("ldfn"), *session));
        EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
    }
    manager.Remove(other.get());
    manager.Remove(session.get());
}

TEST_F(UserSessionEditingTest, TheSameKindWithAnotherLockWishIsBuiltAgain) {
    auto session = LoggedOn(0, 0x11);
    uint8_t status = 99;
    void* unlocked = session->SetEditingObject(NBKindCode("dbop"), 0, false, &status);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(session->SetEditingObject(NBKindCode("dbop"), 0, false, &status), unlocked);
    EXPECT_EQ(session->GetCachedListFor(NBKindCode("dbop"), 0), unlocked);
    EXPECT_EQ(session->GetCachedListFor(NBKindCode("dbop"), 5), nullptr);
    void* locked = session->SetEditingObject(NBKindCode("dbop"), 0, true, &status);
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(LockedBy(1, NBKindCode("dbop"), *session));
    EXPECT_EQ(static_cast<CNBDbOptions*>(locked)->GetNumber(kOptNextDefectNumber),
              Cache().GetProjectOptions().GetNumber(kOptNextDefectNumber));
    // Ending the session's work ends the editing and gives the lock back.
    session->ReleaseAllLocks();
    EXPECT_FALSE(session->IsEditing());
    EXPECT_FALSE(LockedBy(1, NBKindCode("dbop"), *session));
}

TEST_F(UserSessionEditingTest, CurrentListsFollowTheKindAndTheUser) {
    auto admin = LoggedOn(0, 0x11);
    auto ann = LoggedOn(1, 0x22);
    CItemToZazizList* issues = admin->GetCurrentList(kItemKindDefect);
    ASSERT_NE(issues, nullptr);
    EXPECT_EQ(issues->GetCount(), IssueCount());
    EXPECT_EQ(admin->GetCurrentList(kItemKindDefect), issues) << "kept until dropped";
    CItemToZazizList* users = admin->GetCurrentList(kItemKindUser);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->GetCount(), 3u);
    ASSERT_NE(admin->GetCurrentList(kItemKindCustomer), nullptr);
    EXPECT_EQ(admin->GetCurrentList(kItemKindCustomer)->GetCount(), 0u);
    EXPECT_EQ(admin->GetCurrentList(NBKindCode("zzzz")), nullptr);

    CAdvDynamicArray two(4);
    two.AddUnique(m_project.Issues()[0]);
    two.AddUnique(m_project.Issues()[1]);
    ASSERT_TRUE(admin->RebuildCurrentList(kItemKindDefect, &two));
    EXPECT_EQ(admin->GetCurrentList(kItemKindDefect)->GetCount(), 2u);

    // ann's to-do list: one entry per open issue assigned to her.
    int32_t assigned = 0;
    for (int32_t id : m_project.Issues()) {
        assigned += Issue(id)->IsAssignedToUser(m_project.Users()[1]) ? 1 : 0;
    }
    CItemToZazizList* todo = ann->GetCurrentList(kItemKindTask);
    ASSERT_NE(todo, nullptr);
    ASSERT_EQ(static_cast<int32_t>(todo->GetCount()), assigned);
    for (ArrayIndexT i = 1; i <= todo->GetCount(); ++i) {
        const auto* task = static_cast<const CTask*>(todo->GetItemAt(i));
        EXPECT_LT(task->GetRecordID(), 0);
        EXPECT_EQ(task->GetSummary().GetText()[0], '#');
    }
    admin->UnlockDbCache();
    ann->UnlockDbCache();
}

TEST_F(UserSessionEditingTest, LinkedIssuesTheGroupMayNotSeeAreHidden) {
    const int32_t issueId = m_project.Issues()[0];
    auto build = [&](CLinkedItemInfoList& index) {
        index.DeleteAll();
        auto issue = std::make_unique<CLinkedItemInfo>(kItemKindDefect, issueId);
        issue->SetTitle("seeded 1");
        issue->m_strStatusText = "Open";
        index.Append(std::move(issue));
        auto other = std::make_unique<CLinkedItemInfo>(kItemKindUser, m_project.Users()[1]);
        other->SetTitle("ann");
        index.Append(std::move(other));
    };
    auto session = LoggedOn(0, 0x11);
    CLinkedItemInfoList index;
    build(index);
    session->HideRestrictedLinkedItems(index);
    EXPECT_EQ(index.GetEntryAt(1)->GetItemID(), issueId) << "no group limit, nothing hidden";

    auto* group = static_cast<CUserGroup*>(
        Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
    ASSERT_NE(group, nullptr);
    group->SetOnlyMyAdded(true);
    ASSERT_FALSE(Issue(issueId)->IsFoundByUser(m_project.Users()[0]));
    build(index);
    session->HideRestrictedLinkedItems(index);
    ASSERT_EQ(index.GetEntryCount(), 2);
    EXPECT_EQ(index.GetEntryAt(1)->GetItemID(), -1);
    EXPECT_STREQ(index.GetEntryAt(1)->GetTitle().GetText(), "Hidden because of group security");
    EXPECT_TRUE(index.GetEntryAt(1)->GetStatusText().IsEmpty());
    EXPECT_EQ(index.GetEntryAt(2)->GetItemID(), m_project.Users()[1]) << "other kinds stay";
    EXPECT_STREQ(index.GetEntryAt(2)->GetTitle().GetText(), "ann");
    session->UnlockDbCache();
}

}  // namespace nb_user_session_editing_test
