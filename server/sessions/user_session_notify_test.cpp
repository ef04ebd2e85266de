/*
 * Drives the small requests of an edit window through HandleRequest and compares the session's
 * working copy with the record in the cache, which must stay unchanged. A test starts an edit by
 * loading an issue or setting an edited group, changes the copy directly where a special state is
 * needed, narrows the rights and then sends requests. Rights are narrowed after the edit has
 * begun, so the load itself is not affected. The cached issues are shared by the sessions of a
 * test, and an edit holds a lock on its issue until it is ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class NotifyTest : public UserSessionTest {
protected:
    // A session editing the issue with its lock.
    std::unique_ptr<CNBUserSession> Editing(int32_t issueId, int32_t low16 = 0x1234) {
        auto session = LoggedOn(0, 0, low16);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. After a failed load the session still comes back, but without
        // an edited issue.
        EXPECT_EQ(LoadIssue(*session, issueId, kItemWindowEdit)->GetStatus(), 0);
        return session;
    }
    // Gives the working copy itself, so tests can change it in place. There is no null check: call
    // it only while an issue is edited, and do not use the reference after a cancel.
    static CDefect& Edited(CNBUserSession& session) {
        return *static_cast<CDefect*>(session.GetEditingRecord());
    }
    // The text is copied out because the response is destroyed when the helper returns.
    static uint8_t Notify(CNBUserSession& session, bool remove, const char* ids,
                          std::string* text = nullptr) {
        CNBRequestAddRemoveNotifyUser request;
        request.m_bRemove = remove;
        request.m_strUserIds = ids;
        auto response = session.HandleRequest(request);
        if (text != nullptr) {
            *text = response->GetMessageText().GetText();
        }
        return response->GetStatus();
    }
    static uint8_t DeleteEvent(CNBUserSession& session, int32_t issueId, int32_t position) {
        CNBRequestDeleteDefectAction request;
        request.SetRecordId(issueId);
        request.SetEventNumber(position);
        return session.HandleRequest(request)->GetStatus();
    }
    // A missing list and an empty one both give an empty vector, so a comparison does not depend
    // on whether the issue has a list yet.
    static std::vector<int32_t> Ids(const CAdvDynamicArray* list) {
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; list != nullptr && i <= list->GetCount(); ++i) {
            ids.push_back(list->GetValue(i));
        }
        return ids;
    }
};

// The notify list changes in the working copy only; zero and empty pieces
// are skipped, present ids are not added twice and absent ones not removed.
TEST_F(NotifyTest, TheNotifyListOfTheEditedIssueTakesAndLosesIdsInItsWorkingCopy) {
    const int32_t id = m_project.Issues()[0];
    const std::vector<int32_t> stored = Ids(Issue(id)->GetNotifyList());
    ASSERT_TRUE(stored.empty());
    // The working copy's list as the issue's load made it.
    auto session = Editing(id);
    // The steps build on each other and must stay in this order; after is the whole list once the
    // step is done. Adding "15,12" to {12, 15} changes neither content nor order, and 7 goes to
    // the end behind 15.
    struct Step {
        bool remove;
        const char* ids;
        std::vector<int32_t> after;
    };
    const Step steps[] = {
        {false, "12,0,,15", {12, 15}}, {false, "15,12", {12, 15}},
        {true, "99", {12, 15}},        {true, "12", {15}},
        {false, "7", {15, 7}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ids);
        EXPECT_EQ(Notify(*session, s.remove, s.ids), 0);
        EXPECT_EQ(Ids(Edited(*session).GetNotifyList()), s.after);
    }
    EXPECT_EQ(Ids(Issue(id)->GetNotifyList()), stored) << "the cached issue is not touched";
}

TEST_F(NotifyTest, The363rdNotifyEntryIsAcceptedAndThe364thStopsTheRest) {
    auto session = Editing(m_project.Issues()[0]);
    auto list = std::make_unique<CAdvDynamicArray>(4);
    // Fills the list with 1001 to 1362, which leaves room for exactly one more entry.
    for (int32_t n = 1; n <= 362; ++n) {
        list->AppendItem(static_cast<uint32_t>(1000 + n));
    }
    Edited(*session).SetNotifyList(std::move(list));
    std::string text;
    // 7000 becomes entry 363, 7001 meets the full list, and 7002 is not tried. The answer is 16
    // although the first id was taken.
    EXPECT_EQ(Notify(*session, false, "7000,7001,7002", &text), 16);
    EXPECT_EQ(text, "The maximum number of notify entries has been reached for this defect.");
    const CAdvDynamicArray& notify = *Edited(*session).GetNotifyList();
    EXPECT_EQ(notify.GetCount(), 363u);
    EXPECT_NE(notify.FindValue(7000), 0u);
    EXPECT_EQ(notify.FindValue(7001), 0u);
    EXPECT_EQ(notify.FindValue(7002), 0u);
    // The list is still full here; 1001 is already in it, so no room is needed and the answer is
    // 0.
    EXPECT_EQ(Notify(*session, false, "1001"), 0) << "a present id is no addition";
}

TEST_F(NotifyTest, NotifyChangesNeedAnEditedIssueAndTheirRight) {
    auto idle = LoggedOn(0);
    EXPECT_EQ(Notify(*idle, false, "12"), 7);
    uint8_t status = 0;
    // Edits a group in the same session, so the 7 that follows comes from the kind of the record
    // and not from a missing edit.
    ASSERT_NE(idle->SetEditingRecord(kItemKindUserGroup, User(0)->GetGroupId(), false, &status),
              nullptr);
    EXPECT_EQ(Notify(*idle, false, "12"), 7) << "a group is no issue";

    auto session = Editing(m_project.Issues()[0]);
    auto list = std::make_unique<CAdvDynamicArray>(4);
    // The list holds 12 so that a removal let through by mistake would show in the last check.
    list->AppendItem(12);
    Edited(*session).SetNotifyList(std::move(list));
    // Each session state holds the right for the opposite action: 98 while adding, then 97 while
    // removing.
    GrantOnly(*session, {3, 98});
    EXPECT_EQ(Notify(*session, false, "15"), 5);
    GrantOnly(*session, {3, 97});
    EXPECT_EQ(Notify(*session, true, "12"), 5);
    EXPECT_EQ(Ids(Edited(*session).GetNotifyList()), std::vector<int32_t>{12});
}

TEST_F(NotifyTest, AnEditedGroupTakesAndLosesMembers) {
    auto session = LoggedOn(0);
    CNBRequestAddRemoveUsers request;
    request.m_strUserIds = "12";
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 7) << "nothing edited";
    ASSERT_EQ(LoadIssue(*session, m_project.Issues()[0], kItemWindowEdit)->GetStatus(), 0);
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 7) << "an issue is no group";

    uint8_t status = 0;
    // The pointer is the session's working copy. It is used after each request below, which works
    // because the edit is not ended in between.
    auto* group = static_cast<CUserGroup*>(
        session->SetEditingRecord(kItemKindUserGroup, User(0)->GetGroupId(), true, &status));
    ASSERT_NE(group, nullptr);
    request.m_strUserIds = "9012,0,,9015";
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 0);
    EXPECT_TRUE(group->HasUserID(9012));
    EXPECT_TRUE(group->HasUserID(9015));
    EXPECT_FALSE(group->HasUserID(0));
    request.m_bRemove = true;
    // 4242 was never a member; it is passed over, and 9015, which is not named, stays.
    request.m_strUserIds = "9012,4242";
    EXPECT_EQ(session->HandleRequest(request)->GetStatus(), 0);
    EXPECT_FALSE(group->HasUserID(9012));
    EXPECT_TRUE(group->HasUserID(9015));
    const auto* cached = static_cast<const CUserGroup*>(
        Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
    EXPECT_FALSE(cached->HasUserID(9015)) << "the cached group is not touched";
}

// The seeded closed issue has a stored assign and a stored closing event.
// Deleting the closing event reopens the working copy; stored events need
// right 78, on a closed issue right 39 too, and an event not stored yet
// needs nothing.
TEST_F(NotifyTest, DeletingAnEventFollowsTheClientsRuleAndReplaysTheWorkflow) {
    // The last seeded issue is the closed one. The two checks stop the test if the seed changes,
    // since the positions and counts below rest on two events.
    const int32_t closedId = m_project.Issues().back();
    ASSERT_TRUE(Issue(closedId)->IsClosed());
    ASSERT_EQ(Issue(closedId)->GetEventCount(), 2);
    struct Case {
        const char* name;
        std::initializer_list<int32_t> rights;
        uint8_t status;
    };
    const Case cases[] = {
        {"without right 39", {78}, 5},
        {"without right 78", {39}, 5},
        {"with both", {78, 39}, 0},
    };
    int32_t low16 = 0x2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each session gets its own value, from 0x2001 on.
        auto session = Editing(closedId, ++low16);
        GrantOnly(*session, c.rights);
        // Position 2 is the closing event. Where the delete is refused, both events stay and the
        // copy remains closed; where it succeeds, one event is left and the copy is open.
        EXPECT_EQ(DeleteEvent(*session, closedId, 2), c.status);
        const CDefect& edited = Edited(*session);
        EXPECT_EQ(edited.GetEventCount(), c.status == 0 ? 1 : 2);
        EXPECT_EQ(edited.IsClosed(), c.status != 0);
        EXPECT_EQ(Issue(closedId)->GetEventCount(), 2) << "the cached issue keeps its events";
        // Ends the edit and gives up the lock, so that the next session can edit the same issue.
        session->SetEditingRecord(0, nullptr);
    }

    auto session = Editing(closedId, ++low16);
    CDefect& edited = Edited(*session);
    auto added = std::make_unique<CDefectEvent>();
    // -1 makes the event count as not stored yet, which is what the delete rule looks at.
    added->SetRecordID(-1);
    added->SetEventDefinitionID(nb_cache_test::EventIdByName(Cache().GetWorkflow(), "Comment"));
    edited.AddEvent(std::move(added), true, &Cache().GetWorkflow());
    ASSERT_EQ(edited.GetEventCount(), 3);
    int32_t unstored = 0;
    for (int32_t p = 1; p <= 3; ++p) {
        // The position is searched and not assumed to be 3, so the test does not depend on where
        // AddEvent places the event.
        unstored = edited.GetEvent(static_cast<int16_t>(p))->GetRecordID() == -1 ? p : unstored;
    }
    ASSERT_NE(unstored, 0);
    GrantOnly(*session, {});
    EXPECT_EQ(DeleteEvent(*session, closedId, unstored), 0) << "an event not stored yet";
    EXPECT_EQ(edited.GetEventCount(), 2);
    // The closing event is still there, so working out the state again leaves the issue closed.
    EXPECT_TRUE(edited.IsClosed());
    // Two events are left by now, so 3 is the first number past the end, and 0 lies below the
    // first.
    EXPECT_EQ(DeleteEvent(*session, closedId, 3), 6) << "past the end";
    EXPECT_EQ(DeleteEvent(*session, closedId, 0), 6);
    // Event number 1 is in range for the edited issue, so the 7 comes from the issue id alone.
    EXPECT_EQ(DeleteEvent(*session, m_project.Issues()[0], 1), 7) << "another issue";
    EXPECT_EQ(edited.GetEventCount(), 2);
}

TEST_F(NotifyTest, CancelsDropTheEventInEntryAndTheIssueEditWithItsLock) {
    const int32_t id = m_project.Issues()[0];
    auto session = Editing(id);
    auto event = std::make_unique<CDefectEvent>();
    event->SetRecordID(-1);
    session->SetEditingEvent(std::move(event));
    CNBRequestCancelAddEditDefectAction cancelEvent;
    EXPECT_EQ(session->HandleRequest(cancelEvent)->GetStatus(), 0);
    EXPECT_EQ(session->GetEditingEvent(), nullptr);
    EXPECT_NE(session->GetEditingRecord(), nullptr) << "the issue edit goes on";
    EXPECT_EQ(session->HandleRequest(cancelEvent)->GetStatus(), 0) << "nothing to drop";

    CNBRequestCancelEditDefect cancelEdit;
    EXPECT_EQ(session->HandleRequest(cancelEdit)->GetStatus(), 0);
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    EXPECT_FALSE(Cache().IsRecordLockedBy(id, kItemKindDefect, session->GetSessionID()));
    // A second session can now edit the issue and hold its lock, which shows from outside that the
    // cancel released it.
    auto other = Editing(id, 0x4321);
    EXPECT_TRUE(other->HoldsEditRecordLock());
    // The first session edits nothing any more, so this cancel has no record to drop.
    EXPECT_EQ(session->HandleRequest(cancelEdit)->GetStatus(), 0) << "nothing edited";
}

}  // namespace nb_user_session_test
