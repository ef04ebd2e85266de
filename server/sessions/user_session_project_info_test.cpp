/*
 * Checks what a session hands out about the project beside plain records: to-do entries, SOAP
 * session data, parent field values, event drop-down lists and an issue's links. Requests go
 * through HandleRequest as a client's would, and the replies are compared with the project's
 * cached records. Several tests log on more than one session, each with its own id, so that locks
 * and rights of one can be seen from another. Group limits are set before the session they concern
 * logs on.
 */
#include <gtest/gtest.h>

#include "common/nb_string.h"
#include "common/wire/message_test_support.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/items/item_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/reported_by.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/tasks/task.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class ProjectInfoTest : public UserSessionTest {
protected:
    // The issue joins the admin's to-do list.
    void AssignToAdmin(int32_t issueId) {
        // The array holds four-byte elements, the size of a record id.
        CAdvDynamicArray assignee(4);
        assignee.AppendItem(static_cast<uint32_t>(m_project.Users()[0]));
        Issue(issueId)->SetAssignedUsers(assignee);
    }
};

// One id covers both kinds of entry: a negative id names an issue, so -issue opens that issue,
// while 0 with the add mode starts a new task.
std::unique_ptr<CNBRequestLoadEditToDoResp> OpenToDo(CNBUserSession& session, int32_t id,
                                                     uint8_t mode) {
    CNBRequestLoadEditToDo request;
    request.m_nRecordId = id;
    request.m_nMode = mode;
    return Typed<CNBRequestLoadEditToDoResp>(session.HandleRequest(request));
}

TEST_F(ProjectInfoTest, ATodoEntryOpensItsIssueOrTaskWithTheRightsOfWhatItIs) {
    const int32_t issue = m_project.Issues()[0];
    AssignToAdmin(issue);
    // One user is put on the notify list, so that the list and its candidates can be told apart
    // below.
    auto notify = std::make_unique<CAdvDynamicArray>(4);
    notify->AppendItem(static_cast<uint32_t>(m_project.Users()[1]));
    Issue(issue)->SetNotifyList(std::move(notify));
    auto session = LoggedOn(0);
    auto added = OpenToDo(*session, 0, kToDoModeAdd);
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    ASSERT_TRUE(added->m_task);
    // A new task starts out assigned to the user who adds it.
    EXPECT_EQ(added->m_task->GetAssignedToUserID(), m_project.Users()[0]);
    EXPECT_EQ(added->m_nUserId, m_project.Users()[0]);
    EXPECT_EQ(session->GetEditingKind(), kItemKindTask);
    EXPECT_TRUE(added->m_popups[CNBRequestLoadEditToDoResp::kTaskPopup]) << "the priorities";

    auto edited = OpenToDo(*session, -issue, kToDoModeEdit);
    ASSERT_EQ(edited->GetStatus(), 0) << edited->GetMessageText().GetText();
    ASSERT_TRUE(edited->m_defect);
    EXPECT_EQ(edited->m_defect->GetRecordID(), issue);
    EXPECT_TRUE(edited->HasPreparedBuffer()) << "lent records are written under the lock";
    ASSERT_TRUE(edited->m_eventHistory);
    EXPECT_EQ(edited->m_eventHistory->GetCount(), Issue(issue)->GetEventCount());
    EXPECT_TRUE(edited->m_popups[CNBRequestLoadEditDefectResp::kPopupField28Users]);
    ASSERT_TRUE(edited->m_notifyList);
    ASSERT_EQ(edited->m_notifyList->GetCount(), 1);
    int32_t notified = 0;
    edited->m_notifyList->GetItem(1, &notified, nullptr, nullptr);
    EXPECT_EQ(notified, m_project.Users()[1]);
    ASSERT_TRUE(edited->m_notifyCandidates);
    // The record lists count from 1. The user already notified must be missing from the
    // candidates, and the count check after the loop keeps an empty list from passing.
    for (int32_t i = 1; i <= edited->m_notifyCandidates->GetCount(); ++i) {
        int32_t candidate = 0;
        edited->m_notifyCandidates->GetItem(i, &candidate, nullptr, nullptr);
        EXPECT_NE(candidate, m_project.Users()[1]) << "a user is in one of the two lists";
    }
    EXPECT_GT(edited->m_notifyCandidates->GetCount(), 0);
    // Edit mode leaves the record lock with this session, and the next part relies on it.
    EXPECT_TRUE(m_db.m_cache.IsRecordLockedBy(issue, kItemKindDefect, session->GetSessionID()));

    auto other = LoggedOn(0, 0, 0x2222);
    // Viewing does not need the lock, so another session's lock is reported with its holder's name
    // and the status stays 0.
    auto shown = OpenToDo(*other, -issue, kToDoModeView);
    ASSERT_EQ(shown->GetStatus(), 0);
    EXPECT_EQ(shown->m_nLockState, kRecordLockedByOther);
    EXPECT_FALSE(shown->m_strLockHolder.IsEmpty());

    // The two limited sessions each lack a different right: {44, 2} is without 3 and {2, 3} is
    // without 44. Both get status 5, so editing an issue entry takes both rights.
    auto noIssueEdit = LoggedOn(0, 0, 0x3333);
    GrantOnly(*noIssueEdit, {44, 2});
    EXPECT_EQ(OpenToDo(*noIssueEdit, -issue, kToDoModeEdit)->GetStatus(), 5)
        << "an issue entry needs the issue's edit right";
    auto noTasks = LoggedOn(0, 0, 0x4444);
    GrantOnly(*noTasks, {2, 3});
    EXPECT_EQ(OpenToDo(*noTasks, -issue, kToDoModeEdit)->GetStatus(), 5);
    // An id with no issue behind it gives 6, the same status as an issue hidden by the group, so
    // the client can't tell the two apart.
    EXPECT_EQ(OpenToDo(*session, -999999, kToDoModeView)->GetStatus(), 6);

    // Being assigned the issue is not enough under this limit, which is why the entry disappears
    // although the admin is still on it.
    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x5555);
    EXPECT_EQ(OpenToDo(*limited, -issue, kToDoModeView)->GetStatus(), 6)
        << "an issue the group hides is not in the to-do list";
    session->UnlockDbCache();
    other->UnlockDbCache();
}

TEST_F(ProjectInfoTest, SoapInformationCarriesTheOptionsWithoutTheirSecrets) {
    // A readable secret is stored first, so the placeholder seen at the end can only come from
    // building the reply.
    Cache().GetProjectOptions().SetText(kOptMailImportPassword, "mail-secret");
    auto soap = LoggedOn(CNBSession::kFlagSoap);
    CNBRequestSoapInfo request;
    auto info = Typed<CNBRequestSoapInfoResp>(soap->HandleRequest(request));
    ASSERT_EQ(info->GetStatus(), 0) << info->GetMessageText().GetText();
    EXPECT_EQ(info->m_nUserId, m_project.Users()[0]);
    EXPECT_TRUE(info->m_lookup);
    EXPECT_TRUE(info->m_fieldSecurity);
    ASSERT_TRUE(info->HasPreparedBuffer()) << "the lent workflow is written under the lock";

    // The reply is read back from its wire bytes, because what counts is what the client receives
    // and not what the response object holds.
    CNBRequestSoapInfoResp read;
    const NBBytes bytes = WireBytes(*info);
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    ASSERT_EQ(read.ReadFromBuffer(buffer), 0);
    ASSERT_TRUE(read.m_options);
    EXPECT_STREQ(read.m_options->GetText(kOptMailImportPassword).GetText(), PasswordPlaceholder);
}

TEST_F(ProjectInfoTest, ParentValuesComeFromTheVisibleIssuesAndTheEditedCopy) {
    const int32_t first = m_project.Issues()[0];
    CNBFieldValue stored;
    int32_t kind = 0;
    // The expected value is read straight from the cached issue, past the session and its group
    // limits.
    ASSERT_TRUE(Issue(first)->GetFieldValue(4, stored, kind, &Cache().GetLookup()));
    auto ask = [&](CNBUserSession& session, int32_t recordKind) {
        CNBRequestRelationalParentFieldValues request;
        request.m_issueIds.AppendItem(static_cast<uint32_t>(first));
        // The entry for field 4 starts at -1, which is what remains if no visible issue supplies a
        // value.
        request.m_parentFields.Append(std::make_unique<CParentFieldValue>(4, -1));
        request.m_nRecordType = recordKind;
        return Typed<CNBRequestRelationalParentFieldValuesResp>(session.HandleRequest(request));
    };
    auto session = LoggedOn(0);
    auto values = ask(*session, kItemKindDefect);
    ASSERT_EQ(values->GetStatus(), 0);
    EXPECT_EQ(values->m_parentFields.GetValueForField(4), stored.m_nValue);
    // Parent values are not collected for the user kind, and the request is refused with 11.
    EXPECT_EQ(ask(*session, kItemKindUser)->GetStatus(), 11);

    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x2222);
    EXPECT_EQ(ask(*limited, kItemKindDefect)->m_parentFields.GetValueForField(4), -1)
        << "an issue the group hides gives nothing away";
}

TEST_F(ProjectInfoTest, AnEventDropdownsItemsAreEditedUnderOneSessionsLock) {
    // An issue field with id 301 is placed on event definition 1, matching what the requests below
    // ask for; release() passes it on to the cache's list.
    auto field = std::make_unique<CNBFieldDefinition>();
    field->SetEntityType(kItemKindDefect);
    field->SetEntityRID(1);
    field->SetFieldID(301);
    field->SetFieldType(kFieldControlPopup);
    Cache().GetFieldDefinitions().AddItem(field.release());
    auto load = [](CNBUserSession& session, int16_t fieldId) {
        CNBReqGetEventDropdownFieldDefForItemListEdit request;
        request.m_nEventDefinitionId = 1;
        request.m_nFieldId = fieldId;
        return Typed<CNBReqGetEventDropdownFieldDefForItemListEditResp>(
            session.HandleRequest(request));
    };
    auto first = LoggedOn(0);
    auto second = LoggedOn(0, 0, 0x2222);
    auto editing = load(*first, 301);
    ASSERT_EQ(editing->GetStatus(), 0);
    EXPECT_TRUE(editing->m_field);
    EXPECT_FALSE(editing->m_lock);
    auto refused = load(*second, 301);
    // Another session's lock is a normal answer and not an error, so the status is 0 and the lock
    // record names the holder.
    EXPECT_EQ(refused->GetStatus(), 0);
    EXPECT_FALSE(refused->m_field) << "no edit object beside another session's lock";
    ASSERT_TRUE(refused->m_lock);
    EXPECT_EQ(refused->m_lock->GetSessionId(), first->GetSessionID());
    // Field 302 was never added. The field is looked up before the lock, so even the session that
    // holds the lock gets 6.
    EXPECT_EQ(load(*first, 302)->GetStatus(), 6);

    CNBReqSaveEventDropdownFieldDefItemList save;
    // The save accepts only a field that its message owns, so a new edit object is made from the
    // loaded one, which stays with the first reply.
    save.m_field.Own(std::make_unique<CNBFieldDefinitionEditObj>(
        static_cast<const CNBFieldDefinition&>(*editing->m_field.Get())));
    auto notLocked = second->HandleRequest(save);
    EXPECT_NE(notLocked->GetStatus(), 0) << "the save needs the session's own lock";
    // The refused save must leave the first session's lock where it was.
    EXPECT_TRUE(m_db.m_cache.IsRecordLockedBy(1, NBKindCode("eddi"), first->GetSessionID()));
}

TEST_F(ProjectInfoTest, AFetchedIssuesLinksHideWhatTheGroupMayNotSee) {
    const int32_t parent = m_project.Issues()[0];
    // The admin found the parent, not its child.
    auto reportedBy = std::make_unique<CReportedByRecord>();
    reportedBy->SetFoundByID(m_project.Users()[0]);
    Issue(parent)->AddReportedByRecord(std::move(reportedBy), true);
    // This guards the setup: if the parent did not count as found by the admin, the fetch would
    // fail for a reason other than the one tested.
    ASSERT_TRUE(Issue(parent)->IsFoundByUser(m_project.Users()[0]));
    LimitAdminToOwnIssues();
    auto session = LoggedOn(0);
    CNBRequestGetItemToZaziz request;
    request.SetRecordKind(kItemKindDefect);
    request.SetRecordId(parent);
    auto fetched = Typed<CNBRequestGetItemToZazizResp>(session->HandleRequest(request));
    ASSERT_EQ(fetched->GetStatus(), 0) << fetched->GetMessageText().GetText();
    ASSERT_TRUE(fetched->m_linkManager);
    const CLinkedItemInfoList& index = fetched->m_linkManager->GetIndex();
    bool childHidden = false;
    // Hiding does not remove the link. Its entry stays in the index with the item id -1, so the
    // loop looks for the child's id being gone and for at least one -1 in its place.
    for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
        const CLinkedItemInfo* entry = index.GetEntryAt(i);
        EXPECT_NE(entry->GetItemID(), m_project.Issues()[1]) << "the child is not the admin's";
        childHidden = childHidden || entry->GetItemID() == -1;
    }
    EXPECT_TRUE(childHidden);
}

}  // namespace nb_user_session_test
