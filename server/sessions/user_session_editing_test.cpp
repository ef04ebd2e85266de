/*
 * Exercises CNBUserSession against a seeded project: records and configuration objects loaded for
 * editing, the locks this takes and gives back, the lists a user sees, and the stepping through a
 * selection. Most tests log one or more sessions on through the fixture, call a session method,
 * then check the result on the session and the lock state in the cache. Sessions of one test share
 * that cache, so they meet each other's locks, and a change to a user, group or option there
 * reaches them all. A bare session is enough for the selection test. UnlockDbCache is called by
 * hand where a request would otherwise end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/log_test_support.h"
#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/sessions/seeded_session_test_support.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session_editing_test {

using nb_session_test::kProjectId;

// Adds logged-on sessions and a lock query to the seeded project. Lock ownership is compared by
// session ID, so two sessions in one test need different cookies.
class UserSessionEditingTest : public nb_session_test::NBSeededSessionTest {
protected:
    // The index counts from 0 in the seeded user list, and the caller owns the session. Flags are
    // set first, so that the logon and the security setup already run with them.
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userIndex, int32_t cookie,
                                             uint32_t flags = 0) {
        auto session = std::make_unique<CNBUserSession>();
        session->SetFlag(flags, true);
        // The project ID fills the upper 16 bits and the cookie the lower 16: with project 1,
        // cookies 0x11 and 0x22 would give 0x10011 and 0x10022. A cookie above 0xFFFF would spill
        // into the project bits.
        session->SetSessionID((kProjectId << 16) | cookie);
        session->SetServerDB(&m_db);
        session->SetLoggedOnUser(kProjectId, m_project.Users()[userIndex], "login", "name");
        session->SetUpSecurity();
        // Ends the setup with the cache unlocked, as several tests create a second session right
        // after the first.
        session->UnlockDbCache();
        return session;
    }
    // Asks the cache and not the session, so it shows what other sessions would meet,
    // independently of HoldsEditRecordLock.
    bool LockedBy(int32_t recordId, int32_t kind, const CNBUserSession& session) {
        return Cache().IsRecordLockedBy(recordId, kind, session.GetSessionID());
    }
};

// Follows one issue through two sessions: the first gets the copy and the lock, the second gets a
// copy and the holder's name, and at the end the first gives the lock back.
TEST_F(UserSessionEditingTest, ARecordIsLoadedForEditingWithItsLockWhenToBeHad) {
    auto first = LoggedOn(0, 0x11);
    auto second = LoggedOn(1, 0x22);
    const int32_t issueId = m_project.Issues()[0];
    struct Case {
        const char* label;
        int32_t recordId;
        uint8_t status;
    };
    // Neither ID leads to a stored issue. Both must end with a null copy, status 6, no editing
    // under way and no lock left behind in the cache.
    const Case missing[] = {{"a new record", -1, 6}, {"no such record", 999999, 6}};
    for (const Case& c : missing) {
        SCOPED_TRACE(c.label);
        uint8_t status = 0;
        EXPECT_EQ(first->SetEditingRecord(kItemKindDefect, c.recordId, true, &status), nullptr);
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(first->IsEditing());
        EXPECT_FALSE(LockedBy(c.recordId, kItemKindDefect, *first));
    }
    // Starts at 99 so that the 0 expected below must have been written by the call.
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
    // The holder is reported by the display name of user 0, whom the first session was logged on
    // as, and not by the texts passed at logon.
    CNBString adminName;
    User(0)->GetDisplayName(adminName);
    EXPECT_STREQ(holder.GetText(), adminName.GetText());
    // The holder itself gets false: this call tells a session about someone else's lock on the
    // record it has open.
    EXPECT_FALSE(first->GetEditRecordLockInfo(holder, when));
    second->UnlockDbCache();
    // Any record's lock, by record and kind, whoever holds it.
    CNBString named;
    CHVDateTime at;
    EXPECT_TRUE(second->GetRecordLockInfo(issueId, kItemKindDefect, &named, &at));
    EXPECT_STREQ(named.GetText(), adminName.GetText());
    // Both times describe the one lock the first session took, so they must be equal. The failed
    // call on the first session was handed the same variable, so this also relies on that call not
    // putting another time into it.
    EXPECT_EQ(at.Compare(when, true), 0);
    // Here the holder does get an answer about its own lock, unlike with GetEditRecordLockInfo.
    // The name and time outputs can be left out.
    EXPECT_TRUE(first->GetRecordLockInfo(issueId, kItemKindDefect));
    // A lock is found by record ID and kind together: the issue's number asked for as a user finds
    // nothing, and neither does an ID without a lock.
    EXPECT_FALSE(second->GetRecordLockInfo(issueId, kItemKindUser, &named));
    EXPECT_FALSE(second->GetRecordLockInfo(999999, kItemKindDefect, &named));
    second->UnlockDbCache();

    // Kind 0 with a null second argument ends the editing, which also gives the record lock back.
    first->SetEditingRecord(0, nullptr);
    EXPECT_FALSE(first->IsEditing());
    EXPECT_FALSE(LockedBy(issueId, kItemKindDefect, *first));
    second->UnlockDbCache();
    first->UnlockDbCache();
}

// A loaded project gives its options as a copy; a project without a cache gives false and one log
// line.
TEST_F(UserSessionEditingTest, TheOptionsAreCopiedUnderALockOfTheirOwn) {
    auto session = LoggedOn(0, 0x11);
    // Written after the logon, so the copy must reflect the cache as it is now and not something
    // the session took earlier.
    Cache().GetProjectOptions().SetNumber(kOptHyperlinkValidFor, 17);
    CNBDbOptions copy;
    ASSERT_TRUE(session->GetNBDbOptionsCopyFromCache(copy));
    EXPECT_EQ(copy.GetNumber(kOptHyperlinkValidFor), 17);

    // A project that is not loaded: no cache to read.
    auto elsewhere = std::make_unique<CNBUserSession>();
    elsewhere->SetServerDB(&m_db);
    elsewhere->SetLoggedOnUser(kProjectId + 1, m_project.Users()[0], "login", "name");
    // Capturing starts only after both sessions are set up, so Lines() holds just what the failing
    // call logs. The comparison is exact: one extra line would fail it.
    nb_log_test::LogCapture log;
    EXPECT_FALSE(elsewhere->GetNBDbOptionsCopyFromCache(copy));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"2 Unable to get a read lock on the database "
                                       "cache in method GetNBDbOptionsCopyFromCache."});
}

// Status 0 does not mean that the lock was obtained. An inactive user still opens with status 0,
// and only HoldsEditRecordLock or the cache tells that there is no lock, even though it was asked
// for.
TEST_F(UserSessionEditingTest, AnInactiveUserIsLoadedWithoutItsLock) {
    auto session = LoggedOn(0, 0x11);
    // User 2 is the one being edited; the session belongs to user 0, so the logon itself is not
    // affected.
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

// The answer is true whenever the session holds no edit lock, and under the lock only once the
// copy really differs. A caller that gets true therefore cannot tell a change from a missing lock.
TEST_F(UserSessionEditingTest, Request355TellsWhetherTheEditedIssueChanged) {
    auto session = LoggedOn(0, 0x11);
    const int32_t issueId = m_project.Issues()[1];
    // Sends the request through HandleRequest, as one from a client would go. The lambda returns a
    // bool, and ASSERT macros return without a value, so it uses EXPECT and reads m_bChanged only
    // when the cast succeeded.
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
    // The same issue with the lock wish changed from false to true, so the copy loaded above does
    // not do. The cast is valid because a defect is the kind asked for.
    auto* copy =
        static_cast<CDefect*>(session->SetEditingRecord(kItemKindDefect, issueId, true, &status));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(session->HoldsEditRecordLock());
    EXPECT_FALSE(ask());
    copy->SetEditFlag(true);
    EXPECT_FALSE(ask()) << "the transient edit flag is no change";
    // Goes into the session's copy only; the cached issue keeps its summary, and that difference
    // turns the answer to true.
    copy->SetSummary("changed on the client");
    EXPECT_TRUE(ask());
}

// The record lock on the object is taken in both cases. The administrator lock comes on top only
// while the manager knows no other session.
TEST_F(UserSessionEditingTest, ConfigurationEditingTakesTheAdministratorLockOnlyWhenAlone) {
    CNBUserSessionMgr manager;
    auto session = LoggedOn(0, 0x11);
    auto other = LoggedOn(1, 0x22);
    // Through the manager the session learns whether others are there. The other session only
    // needs to be registered, as it edits nothing itself.
    session->SetUserSessionMgr(&manager);
    ASSERT_TRUE(manager.Add(session.get()));
    struct Case {
        const char* label;
        bool secondSession;
        bool admin;
    };
    const Case cases[] = {{"alone", false, true}, {"with another session", true, false}};
    // The order of the cases matters: the second registers the other session, and it stays
    // registered until after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.secondSession) {
            ASSERT_TRUE(manager.Add(other.get()));
        }
        uint8_t status = 99;
        // Starts as the opposite of the expected value, so the check fails if the call leaves it
        // unwritten.
        bool admin = !c.admin;
        EXPECT_NE(session->SetEditingObject(NBKindCode("ldfn"), 0, true, &status, &admin), nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(admin, c.admin);
        // Compares the outcome of the comparison with the expected flag, so the second case also
        // proves that the session did not get the administrator lock.
        EXPECT_EQ(Cache().GetProjectAdminLockSessionID() == session->GetSessionID(), c.admin);
        // The object was asked for with 0, but its lock stands under record ID 1. The
        // configuration objects share that number, and the kind keeps their locks apart.
        EXPECT_TRUE(LockedBy(1, NBKindCode("ldfn"), *session));
        session->SetEditingObject(0, 0, false);
        EXPECT_FALSE(LockedBy(1, NBKindCode("ldfn"), *session));
        EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
    }
    // The manager was given plain pointers and is declared before the sessions, so they are
    // destroyed first. Removing them keeps it from holding pointers to destroyed sessions.
    manager.Remove(other.get());
    manager.Remove(session.get());
}

// Runs one edit with the record lock and one without, and checks after each end that neither lock
// stays behind.
TEST_F(UserSessionEditingTest, EndingAConfigurationEditGivesBackItsLockAndTheAdministratorLock) {
    CNBUserSessionMgr manager;
    auto session = LoggedOn(0, 0x11);
    auto other = LoggedOn(1, 0x22);
    session->SetUserSessionMgr(&manager);
    ASSERT_TRUE(manager.Add(session.get()));
    struct Case {
        const char* label;
        bool takeLock;
        bool admin;  // held while editing
    };
    // The other session is never added to the manager here, so the editing session is alone in
    // both cases. The administrator lock is missing in the second only because no record lock was
    // asked for.
    const Case cases[] = {{"with the record lock", true, true}, {"view only", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        uint8_t status = 99;
        bool admin = !c.admin;
        ASSERT_NE(session->SetEditingObject(NBKindCode("prio"), 0, c.takeLock, &status, &admin),
                  nullptr);
        EXPECT_EQ(admin, c.admin);
        EXPECT_EQ(Cache().GetProjectAdminLockSessionID() == session->GetSessionID(), c.admin);
        EXPECT_EQ(LockedBy(1, NBKindCode("prio"), *session), c.takeLock);
        session->SetEditingObject(0, 0, false);
        EXPECT_FALSE(LockedBy(1, NBKindCode("prio"), *session));
        EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
        // Another session can take the list now.
        std::unique_ptr<CRecordLock> holder;
        // Really requests the lock for the other session, since the check above only shows that
        // the first no longer holds it, not that it is free.
        EXPECT_TRUE(Cache().GetRecordLockForUserSession(1, NBKindCode("prio"), 2,
                                                        other->GetSessionID(), &holder));
        // Given back at once, so that the lock is free again for whatever edits this kind next.
        Cache().ReleaseRecordLock(1, NBKindCode("prio"), other->GetSessionID());
    }
    // An administrator lock taken beside the editing goes back at its end too.
    ASSERT_NE(session->SetEditingObject(NBKindCode("dbop"), 0, true), nullptr);
    // Set straight in the cache and not through the session, so the end of the edit has to release
    // it without having been told of it.
    Cache().SetProjectAdminLock(session->GetSessionID(), 1);
    session->SetEditingObject(0, 0, false);
    EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
    manager.Remove(session.get());
}

// While kind and lock wish stay the same, the session returns the object it already has. A change
// from view only to locked goes through a new build, which must end with the lock held.
TEST_F(UserSessionEditingTest, TheSameKindWithAnotherLockWishIsBuiltAgain) {
    auto session = LoggedOn(0, 0x11);
    uint8_t status = 99;
    void* unlocked = session->SetEditingObject(NBKindCode("dbop"), 0, false, &status);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(session->SetEditingObject(NBKindCode("dbop"), 0, false, &status), unlocked);
    EXPECT_EQ(session->GetCachedListFor(NBKindCode("dbop"), 0), unlocked);
    // The second argument is part of the match: the object was built with 0, so asking with 5
    // finds nothing.
    EXPECT_EQ(session->GetCachedListFor(NBKindCode("dbop"), 5), nullptr);
    // Deliberately not compared with the earlier pointer: a rebuilt object may be given the
    // address of the one it replaced.
    void* locked = session->SetEditingObject(NBKindCode("dbop"), 0, true, &status);
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(LockedBy(1, NBKindCode("dbop"), *session));
    // Shows that the new object was filled from the cache and not just allocated.
    EXPECT_EQ(static_cast<CNBDbOptions*>(locked)->GetNumber(kOptNextDefectNumber),
              Cache().GetProjectOptions().GetNumber(kOptNextDefectNumber));
    // Ending the session's work ends the editing and gives the lock back.
    session->ReleaseAllLocks();
    EXPECT_FALSE(session->IsEditing());
    EXPECT_FALSE(LockedBy(1, NBKindCode("dbop"), *session));
}

// Runs through a table of kinds, comparing the number of entries in each edit object with the
// number in the cached list it comes from, and then tries two kinds that cannot be built.
TEST_F(UserSessionEditingTest, EachConfigurationKindIsBuiltFromTheCache) {
    auto session = LoggedOn(0, 0x11);
    auto count = [](const auto& list) { return static_cast<int64_t>(list.GetCount()); };
    int64_t issueFields = 0;
    for (ArrayIndexT i = 1; i <= Cache().GetFieldDefinitions().GetCount(); ++i) {
        // Adds the comparison's result, 1 for an issue field and 0 for others. The field objects
        // below hold the issue fields only, so the full count of definitions would be too high.
        issueFields +=
            Cache().GetFieldDefinitions().GetDefinitionAt(i)->GetEntityType() == kRecordKindDefect;
    }
    // SetEditingObject returns an untyped pointer, so each row has to cast to the type that its
    // kind is built as. A wrong type in a new row would be undefined behaviour and not a failed
    // check.
    struct Case {
        int32_t kind;
        std::function<int64_t(void*)> built;  // the object's entries
        int64_t expected;
    };
    const Case cases[] = {
        {NBKindCode("prio"),
         [&](void* o) { return count(*static_cast<CFieldItemNameEditObjList*>(o)); },
         count(*Cache().GetDropdownList(NBKindCode("prio")))},
        {NBKindCode("sevr"),
         [&](void* o) { return count(*static_cast<CFieldItemNameEditObjList*>(o)); },
         count(*Cache().GetDropdownList(NBKindCode("sevr")))},
        {NBKindCode("cudf"),
         [&](void* o) { return count(*static_cast<CNBFieldDefinitionListEditObj*>(o)); },
         issueFields},
        {NBKindCode("fldd"),
         [&](void* o) { return count(*static_cast<CNBFieldDefinitionListEditObj*>(o)); },
         issueFields},
        {NBKindCode("etmp"), [&](void* o) { return count(*static_cast<CEmailTemplateList*>(o)); },
         count(Cache().GetEmailTemplates())},
        {NBKindCode("fldn"),
         [&](void* o) { return count(*static_cast<CFieldDisplayNameList*>(o)); },
         count(Cache().GetFieldDisplayNames())},
        {NBKindCode("fldr"),
         [&](void* o) { return count(*static_cast<CRelationalFieldRecordList*>(o)); },
         count(Cache().GetFieldRelationships())},
        {NBKindCode("wflw"),
         [&](void* o) {
             // The workflow object is no list itself, so its states are counted in its place.
             return count(*static_cast<CWebDefectWorkflowEditObj*>(o)->GetStateList());
         },
         count(*Cache().GetWorkflow().GetStateList())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        uint8_t status = 99;
        // The edit of the previous row is not ended first; asking for another kind replaces it.
        void* object = session->SetEditingObject(c.kind, 0, true, &status);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(c.built(object), c.expected);
        EXPECT_TRUE(LockedBy(1, c.kind, *session));
        session->UnlockDbCache();
    }
    // No list of that kind, and a field that is not a drop-down: nothing,
    // and the lock given back.
    for (int32_t kind : {NBKindCode("fres"), NBKindCode("eddi")}) {
        SCOPED_TRACE(kind);
        uint8_t status = 99;
        EXPECT_EQ(session->SetEditingObject(kind, 0, true, &status, nullptr, 2), nullptr);
        EXPECT_EQ(status, 12);
        EXPECT_FALSE(LockedBy(1, kind, *session));
        // The table loop finished with the workflow still being edited, so this also shows that a
        // failed request does not leave the earlier edit in place.
        EXPECT_FALSE(session->IsEditing());
    }
    session->UnlockDbCache();
}

// Compares the usage marks with and without the administrator lock. What the objects show without
// it differs by kind: priorities are all marked, a link definition is not, and the workflow has no
// field definitions.
TEST_F(UserSessionEditingTest, UsageIsMarkedOnlyUnderTheAdministratorLock) {
    CNBUserSessionMgr manager;
    auto session = LoggedOn(0, 0x11);
    auto other = LoggedOn(1, 0x22);
    session->SetUserSessionMgr(&manager);
    ASSERT_TRUE(manager.Add(session.get()));
    // Taken from the first seeded link, so at least one link is known to use this definition.
    const int32_t usedDefinition =
        Cache().GetProjectLinkManager().GetLinks().GetLinkAt(1)->GetDefinitionID();
    // Alone has to come first, as the other session stays registered once it has been added.
    for (bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "alone" : "with another session");
        if (!alone) {
            ASSERT_TRUE(manager.Add(other.get()));
        }
        // The seeded issues use priorities 1 and 2 only.
        auto* values = static_cast<CFieldItemNameEditObjList*>(
            session->SetEditingObject(NBKindCode("prio"), 0, true));
        ASSERT_NE(values, nullptr);
        for (ArrayIndexT i = 1; i <= values->GetCount(); ++i) {
            const CFieldItemNameEditObj* value = values->GetEditObjAt(i);
            // Alone, priority 3 must be unmarked (false || false). With another session present it
            // must be marked (false || true), so no value looks unused when usage was not
            // determined.
            const bool used = value->GetRecordID() == 1 || value->GetRecordID() == 2;
            EXPECT_EQ(value->IsInUse(), used || !alone) << value->GetName().GetText();
        }
        auto* definitions = static_cast<CLinkDefinitionList*>(
            session->SetEditingObject(NBKindCode("ldfn"), 0, true));
        ASSERT_NE(definitions, nullptr);
        // The opposite outcome to the priorities: without the administrator lock, even a
        // definition that a link uses is not marked.
        EXPECT_EQ(definitions->FindDefinition(usedDefinition)->IsInUse(), alone);
        auto* workflow = static_cast<CWebDefectWorkflowEditObj*>(
            session->SetEditingObject(NBKindCode("wflw"), 0, true));
        ASSERT_NE(workflow, nullptr);
        // A workflow object can thus come without field definitions, and whoever reads them has to
        // allow for null.
        EXPECT_EQ(workflow->GetFieldDefinitions() != nullptr, alone);
        // Ends the edit and with it the locks, so the next pass decides about the administrator
        // lock afresh.
        session->SetEditingObject(0, 0, false);
        session->UnlockDbCache();
    }
    manager.Remove(other.get());
    manager.Remove(session.get());
}

// Two conditions guard the object: an edit of the workflow must be under way, or the status is 12
// with a message, and the user needs the right, or the status is 5.
TEST_F(UserSessionEditingTest, TheWorkflowBeingEditedIsHandedOutWithRight125) {
    auto session = LoggedOn(0, 0x11);
    CNBRequestResponse response;
    EXPECT_EQ(session->GetWorkflowEditObj(&response), nullptr);
    EXPECT_EQ(response.GetStatus(), 12);
    EXPECT_STREQ(response.GetMessageText().GetText(),
                 "The workflow editing object was unable to be retrieved");
    void* workflow = session->SetEditingObject(NBKindCode("wflw"), 0, false);
    ASSERT_NE(workflow, nullptr);
    // The very object that SetEditingObject returned, not a copy, so changes made through it go
    // into the running edit. The response can be left out.
    EXPECT_EQ(session->GetWorkflowEditObj(), workflow);
    // Another user's session without the right.
    auto bob = LoggedOn(2, 0x33);
    // Checks the premise: if this user had the right, the refusal below would prove nothing.
    ASSERT_FALSE(bob->HasSecurityRight(125));
    // Starting the edit works without the right; it is GetWorkflowEditObj that refuses.
    ASSERT_NE(bob->SetEditingObject(NBKindCode("wflw"), 0, false), nullptr);
    CNBRequestResponse refused;
    EXPECT_EQ(bob->GetWorkflowEditObj(&refused), nullptr);
    EXPECT_EQ(refused.GetStatus(), 5);
    bob->UnlockDbCache();
    session->UnlockDbCache();
}

// Runs the same column change on a plain and on a web session, then checks that the other list
// settings are found again under their list ID and that an unknown ID gives defaults.
TEST_F(UserSessionEditingTest, ListSettingsAreKeptByListIdAndWebColumnsMerge) {
    struct Case {
        uint32_t flags;
        int16_t secondWidth;  // of column 4 after the change
    };
    for (const Case& c : {Case{0, 20}, Case{CNBSession::kFlagWeb, 99}}) {
        SCOPED_TRACE(c.flags);
        auto session = LoggedOn(0, 0x11, c.flags);
        // The pointer is read again after SetColumnAttributes, so the change has to be made in
        // this list and not by replacing it.
        CColumnAttributeList* columns = session->GetColumnAttributeList(kItemKindDefect);
        ASSERT_NE(columns, nullptr);
        // Clears the columns the session starts with, so that the counts and widths below depend
        // on this test alone.
        columns->EmptyListAndDeleteContents();
        columns->AddColumn(4, 99);
        columns->AddColumn(7, 5);
        // Adds column 1, keeps column 4 with a new width and leaves out column 7. Both sessions
        // end with columns 1 and 4 in this order, but the plain one takes the new width 20 for
        // column 4 while the web session keeps its old 99.
        CColumnAttributeList chosen;
        chosen.AddColumn(1, 10);
        chosen.AddColumn(4, 20);
        ASSERT_TRUE(session->SetColumnAttributes(kItemKindDefect, chosen));
        ASSERT_EQ(columns->GetCount(), 2u);
        int32_t field = 0;
        int16_t width = 0;
        ASSERT_TRUE(columns->GetColumnAt(1, field, width));
        EXPECT_EQ(field, 1);
        ASSERT_TRUE(columns->GetColumnAt(2, field, width));
        EXPECT_EQ(field, 4);
        EXPECT_EQ(width, c.secondWidth);

        session->SetSortOrder(kItemKindUser, kSortDescending);
        // The settings get different values, so a getter that read another setting would be
        // caught.
        session->SetPrimarySortField(kItemKindUser, 5);
        session->SetSecondarySortField(kItemKindUser, 6);
        session->SetQuickLinks(kItemKindUser, 3);
        EXPECT_EQ(session->GetSortOrder(kItemKindUser), kSortDescending);
        EXPECT_EQ(session->GetPrimarySortField(kItemKindUser), 5);
        EXPECT_EQ(session->GetSecondarySortField(kItemKindUser), 6);
        EXPECT_EQ(session->GetQuickLinks(kItemKindUser), 3);
        // A list id without settings.
        const int32_t none = NBKindCode("zzzz");
        EXPECT_EQ(session->GetColumnAttributeList(none), nullptr);
        EXPECT_FALSE(session->SetColumnAttributes(none, chosen));
        // An unknown ID is reported only by the column calls, with null and false. Sort order and
        // quick links answer with a default, so a caller cannot tell from them that the settings
        // are missing.
        EXPECT_EQ(session->GetSortOrder(none), kSortAscending);
        EXPECT_EQ(session->GetQuickLinks(none), 0);
    }
    auto session = LoggedOn(0, 0x11);
    Cache().GetProjectOptions().SetNumber(kOptColumnTextLimit, 40);
    EXPECT_EQ(session->GetProjectOptionValue(), 40);
    // This is the cache's own object, unlike the copy from GetNBDbOptionsCopyFromCache: writing
    // through it would change the options of the project itself.
    EXPECT_EQ(session->GetProjectOptions(), &Cache().GetProjectOptions());
    session->UnlockDbCache();
}

// Covers which list each kind gives, that a list is kept between calls, how an ID array narrows
// it, and how assigned issues turn into to-do entries.
TEST_F(UserSessionEditingTest, CurrentListsFollowTheKindAndTheUser) {
    // Ann's to-do list shows her issues only with the rights to see issues.
    User(1)->SetGroupId(User(0)->GetGroupId());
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
    // Null means that there is no list for the kind. A known kind without records, like the
    // customers above, gives an empty list instead.
    EXPECT_EQ(admin->GetCurrentList(NBKindCode("zzzz")), nullptr);

    CAdvDynamicArray two(4);
    two.AddUnique(m_project.Issues()[0]);
    two.AddUnique(m_project.Issues()[1]);
    // The array limits the list to the two issues in it. The list is fetched anew afterwards, as
    // the earlier pointer may belong to the list that was replaced.
    ASSERT_TRUE(admin->RebuildCurrentList(kItemKindDefect, &two));
    EXPECT_EQ(admin->GetCurrentList(kItemKindDefect)->GetCount(), 2u);

    // ann's to-do list: one entry per open issue assigned to her.
    int32_t assigned = 0;
    for (int32_t id : m_project.Issues()) {
        // Counted from the issues themselves, so the expected number does not depend on the code
        // that builds the list.
        assigned += Issue(id)->IsAssignedToUser(m_project.Users()[1]) ? 1 : 0;
    }
    CItemToZazizList* todo = ann->GetCurrentList(kItemKindTask);
    ASSERT_NE(todo, nullptr);
    ASSERT_EQ(static_cast<int32_t>(todo->GetCount()), assigned);
    for (ArrayIndexT i = 1; i <= todo->GetCount(); ++i) {
        const auto* task = static_cast<const CTask*>(todo->GetItemAt(i));
        // An entry made from an issue carries the negated issue ID: issue 7 is listed as task -7.
        // The sign keeps it apart from stored tasks with positive IDs, and negating it again gives
        // the ID that HasIssueTask expects.
        EXPECT_LT(task->GetRecordID(), 0);
        EXPECT_EQ(task->GetSummary().GetText()[0], '#');
        EXPECT_TRUE(ann->HasIssueTask(-task->GetRecordID()));
    }
    EXPECT_FALSE(ann->HasIssueTask(999999));
    admin->UnlockDbCache();
    ann->UnlockDbCache();
}

// The user's own tasks are listed whatever their type; tasks of another
// user are not.
TEST_F(UserSessionEditingTest, TheToDoListHoldsTheUsersTasksOfEveryType) {
    const int16_t types[] = {CTask::kTypeNone, CTask::kTypeIssue, CTask::kTypeReminder,
                             CTask::kTypeNotification};
    // Incremented before use, so four types times two users give the IDs 9201 to 9208. The closed
    // range lets the test recognise its tasks in the list and remove them at the end.
    int32_t id = 9200;
    for (const int16_t type : types) {
        for (const int32_t user : {0, 1}) {
            auto* task = new CTask();
            task->SetRecordID(++id);
            task->SetType(type);
            task->SetSummary("own task");
            task->SetAssignedToUserID(User(user)->GetRecordID());
            Cache().GetTaskList().AddItem(task);
        }
    }
    auto admin = LoggedOn(0, 0x33);
    ASSERT_TRUE(admin->RebuildCurrentList(kItemKindTask, nullptr));
    CItemToZazizList* todo = admin->GetCurrentList(kItemKindTask);
    ASSERT_NE(todo, nullptr);
    int32_t own = 0;
    for (ArrayIndexT i = 1; i <= todo->GetCount(); ++i) {
        const auto* task = static_cast<const CTask*>(todo->GetItemAt(i));
        // The list may hold other entries too, such as issues under negative IDs, so only tasks
        // from this test's range are counted.
        if (task->GetRecordID() > 9200 && task->GetRecordID() <= id) {
            EXPECT_EQ(task->GetAssignedToUserID(), User(0)->GetRecordID());
            ++own;
        }
    }
    // One task of each of the four types belongs to user 0; the other four belong to user 1 and
    // must be missing.
    EXPECT_EQ(own, 4);
    admin->UnlockDbCache();
    // The suite shares the cache: the others find no tasks of these.
    for (int32_t gone = 9201; gone <= id; ++gone) {
        Cache().GetTaskList().FindItemByRecordID(gone)->SetDeleted(true);
    }
}

// Builds the same two entries twice, an issue and a user, and compares what is hidden without and
// with a group limit.
TEST_F(UserSessionEditingTest, LinkedIssuesTheGroupMayNotSeeAreHidden) {
    const int32_t issueId = m_project.Issues()[0];
    // Fills the index anew each time, because HideRestrictedLinkedItems rewrites entries in place.
    // Entries count from 1: the issue comes first, the user second.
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
    // Checks the premise: an issue that this user had found would not fall under the limit, and
    // nothing would be hidden.
    ASSERT_FALSE(Issue(issueId)->IsFoundByUser(m_project.Users()[0]));
    build(index);
    session->HideRestrictedLinkedItems(index);
    // A hidden entry is blanked and not removed: it keeps its place with ID -1, a fixed title and
    // no status, so the positions of the entries after it do not shift.
    ASSERT_EQ(index.GetEntryCount(), 2);
    EXPECT_EQ(index.GetEntryAt(1)->GetItemID(), -1);
    EXPECT_STREQ(index.GetEntryAt(1)->GetTitle().GetText(), "Hidden because of group security");
    EXPECT_TRUE(index.GetEntryAt(1)->GetStatusText().IsEmpty());
    EXPECT_EQ(index.GetEntryAt(2)->GetItemID(), m_project.Users()[1]) << "other kinds stay";
    EXPECT_STREQ(index.GetEntryAt(2)->GetTitle().GetText(), "ann");
    session->UnlockDbCache();
}

}  // namespace nb_user_session_editing_test

namespace nb_user_session_editing_test {

// Each kind has its own selection and cursor. Stepping past either end stays on the last ID
// reached.
TEST(UserSessionSelection, SteppingStaysWithinTheSelection) {
    CNBUserSession session;
    bool next = true;
    bool previous = true;
    EXPECT_EQ(session.StepSelection(kItemKindDefect, true), 0) << "nothing selected";
    auto one = std::make_unique<CAdvDynamicArray>(4);
    one->AddUnique(7);
    // The session takes over the array, so the local pointer is null from here on.
    session.SetSelection(kItemKindDefect, std::move(one));
    session.SelectId(kItemKindDefect, 7);
    ASSERT_NE(session.GetSelection(kItemKindDefect, next, previous), nullptr);
    EXPECT_FALSE(next);
    EXPECT_FALSE(previous) << "one id has neither";

    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t id : {11, 12, 13}) {
        ids->AddUnique(id);
    }
    session.SetSelection(kItemKindUser, std::move(ids));
    EXPECT_EQ(session.GetSelectedId(kItemKindUser), 0) << "the cursor starts before the first";
    struct Step {
        bool forward;
        int32_t id;
        bool next;
        bool previous;
    };
    // Traces the cursor over 11, 12, 13: forward to 11, back stays at 11, forward to 12 and 13,
    // forward again stays at 13, back to 12. At an end the step returns the current ID and not 0,
    // so only the next and previous flags tell that there is nothing further.
    const Step steps[] = {{true, 11, true, false}, {false, 11, true, false},
                          {true, 12, true, true},  {true, 13, false, true},
                          {true, 13, false, true}, {false, 12, true, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(session.StepSelection(kItemKindUser, s.forward), s.id);
        EXPECT_EQ(session.GetSelectedId(kItemKindUser), s.id);
        // Called for the two flags, which it writes through its reference arguments.
        session.GetSelection(kItemKindUser, next, previous);
        EXPECT_EQ(next, s.next) << s.id;
        EXPECT_EQ(previous, s.previous) << s.id;
    }
    // The count is kept apart from the selection: it returns 42 although three IDs are selected. A
    // kind without a count gives 0.
    session.SetKindCount(kItemKindUser, 42);
    EXPECT_EQ(session.GetKindCount(kItemKindUser), 42);
    EXPECT_EQ(session.GetKindCount(NBKindCode("zzzz")), 0);
}

// Keeping the IDs replaces the shown list: afterwards the list is null, and the IDs carry the same
// number of entries.
TEST_F(UserSessionEditingTest, AShownListCanBeKeptAsIds) {
    auto admin = LoggedOn(0, 0x11);
    ASSERT_NE(admin->GetCurrentList(kItemKindDefect), nullptr);
    admin->KeepShownListAsIds(kItemKindDefect);
    EXPECT_EQ(admin->GetShownList(kItemKindDefect), nullptr);
    ASSERT_NE(admin->GetShownIds(kItemKindDefect), nullptr);
    EXPECT_EQ(admin->GetShownIds(kItemKindDefect)->GetCount(), IssueCount());
    admin->UnlockDbCache();
}

}  // namespace nb_user_session_editing_test
