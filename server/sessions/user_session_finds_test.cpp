/*
 * Checks how a session finds tasks, issues and the global user list, by preparing records in the
 * cache and sending requests through HandleRequest. Each request helper gives up the session's
 * cache lock once it has the typed response, so a test can change the cache and ask again, or
 * bring in another session. The issue tests turn on which issues the administrator's group may
 * see, which they steer through found-by records and the group's settings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/wire/message_test_support.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/defects/defect.h"
#include "model/items/reported_by.h"
#include "model/tasks/task.h"
#include "model/users/hv_user.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class FindsTest : public UserSessionTest {
protected:
    // The link code is left as a new task has it, which is the one the find accepts. The task is
    // handed to the cache's list and not freed here.
    int32_t AddTask(int32_t id, const char* summary, int32_t assignee, int16_t type) {
        auto* task = new CTask();
        task->SetRecordID(id);
        task->SetSummary(summary);
        task->SetAssignedToUserID(assignee);
        task->SetType(type);
        Cache().GetTaskList().AddItem(task);
        return id;
    }
    // The seeded issues in the cache's list order.
    std::vector<int32_t> IssuesInListOrder() {
        std::vector<int32_t> ids;
        CDefectList& issues = Cache().GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            ids.push_back(issues.GetDefectAt(i)->GetRecordID());
        }
        return ids;
    }
    // The found-by entry is what makes an issue one of the administrator's own once
    // LimitAdminToOwnIssues() has been called.
    void AdminFound(int32_t issueId) {
        auto reportedBy = std::make_unique<CReportedByRecord>();
        reportedBy->SetFoundByID(m_project.Users()[0]);
        Issue(issueId)->AddReportedByRecord(std::move(reportedBy), true);
    }
    // Gives the group in the cache itself, so a change to it counts from the next request on. The
    // group must exist, as the result is dereferenced unchecked.
    CUserGroup& AdminGroup() {
        return *static_cast<CUserGroup*>(
            Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
    }
};

std::unique_ptr<CNBRequestFindTaskBySummaryResp> FindTask(CNBUserSession& session,
                                                          const char* summary) {
    CNBRequestFindTaskBySummary request;
    request.GetSummary() = summary;
    auto response = Typed<CNBRequestFindTaskBySummaryResp>(session.HandleRequest(request));
    session.UnlockDbCache();
    return response;
}

TEST_F(FindsTest, ATaskIsFoundByItsExactSummaryAmongTheUsersOwn) {
    const int32_t admin = m_project.Users()[0];
    const int32_t ann = m_project.Users()[1];
    const int32_t mine = AddTask(9001, "Call back", admin, CTask::kTypeNone);
    AddTask(9002, "Write notes", admin, CTask::kTypeNone);
    // Same summary as the task before it but another type. Reminders count as matches too, so the
    // two together make the "Write notes" case ambiguous.
    AddTask(9003, "Write notes", admin, CTask::kTypeReminder);
    AddTask(9004, "Ann's", ann, CTask::kTypeNone);
    AddTask(9005, "Issue made", admin, CTask::kTypeIssue);
    auto session = LoggedOn(0);
    struct Case {
        const char* summary;
        int32_t found;
        bool several;
    };
    // Covers a unique match, different case, a mere beginning of the summary, two matches, another
    // user's task, a task of the issue type and an empty text. Each of them answers with status 0,
    // found or not.
    const Case cases[] = {
        {"Call back", mine, false},
        {"call back", 0, false},
        {"Call bac", 0, false},
        {"Write notes", 0, true},
        {"Ann's", 0, false},
        {"Issue made", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        auto response = FindTask(*session, c.summary);
        EXPECT_EQ(response->GetStatus(), 0);
        EXPECT_EQ(response->GetSeveralMatch(), c.several);
        // No task is turned into 0, which is not among the ids used here, so one comparison covers
        // both outcomes.
        EXPECT_EQ(response->GetTask() != nullptr ? response->GetTask()->GetRecordID() : 0, c.found);
    }
}

std::unique_ptr<CNBRequestFindDefectBySummaryOrIDResp> FindIssue(CNBUserSession& session,
                                                                 int32_t number,
                                                                 const char* summary,
                                                                 bool forEditing = false) {
    // Number 0 makes this a search by summary. With any other number the summary is ignored.
    CNBRequestFindDefectBySummaryOrID request;
    request.SetNumber(number);
    request.GetSummary() = summary;
    request.SetForEditing(forEditing);
    auto response = Typed<CNBRequestFindDefectBySummaryOrIDResp>(session.HandleRequest(request));
    session.UnlockDbCache();
    return response;
}

int32_t FoundId(const CNBRequestFindDefectBySummaryOrIDResp& response) {
    return response.GetDefect() != nullptr ? response.GetDefect()->GetRecordID() : 0;
}

TEST_F(FindsTest, ASummaryFindAnswersTheVisibleMatchAndTellsOfAHiddenEarlierOne) {
    const std::vector<int32_t> order = IssuesInListOrder();
    // Guards the indexing below; fewer than four issues would mean reading past the end of the
    // vector.
    ASSERT_GE(order.size(), 4u);
    // Two pairs of equal summaries; the admin sees only what the admin found.
    Issue(order[0])->SetSummary("Same crash");
    Issue(order[1])->SetSummary("Same crash");
    Issue(order[2])->SetSummary("Other crash");
    Issue(order[3])->SetSummary("Other crash");
    // One issue of each pair becomes visible, and on different sides: the second "Same crash" and
    // the first "Other crash". That gives one pair of hidden then visible and one of visible then
    // hidden.
    AdminFound(order[1]);
    AdminFound(order[2]);
    auto session = LoggedOn(0);
    // Sent before the group is limited, so both issues are visible and the answer is ambiguous:
    // the flag is set and no issue comes back.
    auto several = FindIssue(*session, 0, "Same crash");
    EXPECT_EQ(several->GetStatus(), 0);
    EXPECT_TRUE(several->GetSeveralMatch());
    EXPECT_EQ(FoundId(*several), 0);

    // The session is already logged on. The restriction is prepared anew for each find, so the
    // change still counts for the cases below.
    LimitAdminToOwnIssues();
    struct Case {
        const char* summary;
        uint8_t status;
        int32_t found;
    };
    const Case cases[] = {
        {"Same crash", 5, order[1]},   // hidden, then visible
        {"Other crash", 0, order[2]},  // visible, then hidden
        {"same crash", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        auto response = FindIssue(*session, 0, c.summary);
        EXPECT_EQ(response->GetStatus(), c.status);
        EXPECT_EQ(FoundId(*response), c.found);
        // One match of each pair is hidden, and hidden ones do not count towards several matches.
        EXPECT_FALSE(response->GetSeveralMatch());
        EXPECT_EQ(response->GetLock(), nullptr);
    }
}

TEST_F(FindsTest, ANumberFindAppliesTheGroupsRestrictionAndAnUnknownGroupFilterHidesAll) {
    const std::vector<int32_t>& issues = m_project.Issues();
    Issue(issues[0])->SetDefectNum(41);
    Issue(issues[1])->SetDefectNum(42);
    AdminFound(issues[1]);
    auto session = LoggedOn(0);
    EXPECT_EQ(FoundId(*FindIssue(*session, 41, "")), issues[0]);

    LimitAdminToOwnIssues();
    struct Case {
        int32_t number;
        uint8_t status;
        int32_t found;
    };
    // Issue 41 exists but is hidden (5), 42 is the administrator's own (0 and the issue), and 77
    // does not exist (0 and nothing). The summary "ignored" matches none of them, so a result for
    // 42 shows that the number decides.
    for (const Case& c : {Case{41, 5, 0}, Case{42, 0, issues[1]}, Case{77, 0, 0}}) {
        SCOPED_TRACE(c.number);
        auto response = FindIssue(*session, c.number, "ignored");
        EXPECT_EQ(response->GetStatus(), c.status);
        EXPECT_EQ(FoundId(*response), c.found);
    }

    // With this limit off, the default filter is what restricts the group. It cannot be found, so
    // even issue 42, visible a moment ago, is answered as hidden.
    AdminGroup().SetOnlyMyAdded(false);
    AdminGroup().SetDefaultFilterId(999999);
    EXPECT_EQ(FindIssue(*session, 42, "")->GetStatus(), 5) << "a filter the project lacks";

    // Right 3 without right 2 is refused before any issue is looked at.
    auto noView = LoggedOn(0, 0, 0x2222);
    GrantOnly(*noView, {3});
    EXPECT_EQ(FindIssue(*noView, 42, "")->GetStatus(), 5);
}

TEST_F(FindsTest, AFindForEditingLocksTheIssueOrAnswersTheOtherSessionsLock) {
    const int32_t id = m_project.Issues()[0];
    Issue(id)->SetDefectNum(51);
    auto first = LoggedOn(0);
    auto taken = FindIssue(*first, 51, "", true);
    ASSERT_EQ(taken->GetStatus(), 0);
    EXPECT_EQ(FoundId(*taken), id);
    EXPECT_EQ(taken->GetLock(), nullptr);
    EXPECT_TRUE(Cache().IsRecordLockedBy(id, kItemKindDefect, first->GetSessionID()));

    // The same user under another session id. The lock belongs to the session, so a user's second
    // session is held off like anybody else's.
    auto second = LoggedOn(0, 0, 0x2222);
    auto refused = FindIssue(*second, 51, "", true);
    EXPECT_EQ(refused->GetStatus(), 0);
    EXPECT_EQ(FoundId(*refused), id) << "the copy comes with the lock";
    ASSERT_NE(refused->GetLock(), nullptr);
    EXPECT_EQ(refused->GetLock()->GetSessionId(), first->GetSessionID());

    // Right 2 lets this session see the issue but not edit it. The find for editing is refused
    // without the copy, and the check on the cache shows that no lock was taken for it.
    auto viewer = LoggedOn(0, 0, 0x3333);
    GrantOnly(*viewer, {2});
    auto notEditable = FindIssue(*viewer, 51, "", true);
    EXPECT_EQ(notEditable->GetStatus(), 5);
    EXPECT_EQ(FoundId(*notEditable), 0);
    EXPECT_FALSE(Cache().IsRecordLockedBy(id, kItemKindDefect, viewer->GetSessionID()));
    EXPECT_EQ(FoundId(*FindIssue(*viewer, 51, "", false)), id) << "viewing needs no edit right";
}

std::unique_ptr<CNBRequestKHUserListResp> GlobalUsers(CNBUserSession& session) {
    CNBRequestKHUserList request;
    auto response = Typed<CNBRequestKHUserListResp>(session.HandleRequest(request));
    session.UnlockDbCache();
    return response;
}

TEST_F(FindsTest, TheGlobalUserListIsLentToThoseWhoManageGlobalUsers) {
    auto session = LoggedOn(0);
    // An empty list of denied rights is what lets this session manage global users. The plain
    // session at the end is set up without it and is refused.
    CAdvDynamicArray none(4);
    session->GetSecurity().SetDeniedGlobalUserRights(&none);
    auto before = GlobalUsers(*session);
    EXPECT_EQ(before->GetStatus(), 0);
    EXPECT_FALSE(before->m_users) << "none before the first full update";
    // Having no list is no error: the status stays 0 and the response ends in a byte that says so.
    EXPECT_EQ(WireBytes(*before).back(), 0) << "the byte that says no list follows";

    auto list = new CHVUserList();
    auto* global = new CHVUser();
    global->SetRecordID(7);
    global->SetLoginName("kim");
    list->AddItem(global);
    // The new list is handed to the cache, which must accept it before the next request can lend
    // it.
    ASSERT_TRUE(Cache().UpdateGlobalUserList(list));
    auto lent = GlobalUsers(*session);
    EXPECT_EQ(lent->GetStatus(), 0);
    // Compares addresses: the response points at the cache's own list and not at a copy, which is
    // why it must already have been written when the lock is released.
    EXPECT_EQ(lent->m_users.Get(), Cache().GetGlobalUsers());
    EXPECT_TRUE(lent->HasPreparedBuffer()) << "written while the cache was locked";

    auto plain = LoggedOn(0, 0, 0x2222);
    auto refused = GlobalUsers(*plain);
    EXPECT_EQ(refused->GetStatus(), 5) << "no global-user right";
    EXPECT_FALSE(refused->m_users);
}

}  // namespace nb_user_session_test
