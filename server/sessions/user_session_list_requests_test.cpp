#include <gtest/gtest.h>

#include "common/wire/message_test_support.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class ListsTest : public UserSessionTest {
protected:
    CDefect& CachedIssue(size_t index) {
        return *static_cast<CDefect*>(
            m_db.m_cache.GetDefectList().FindItemByRecordID(m_project.Issues()[index]));
    }
    // The administrator's group then shows only the issues the user found.
    void LimitAdminToOwnIssues() {
        auto* admin = static_cast<CUser*>(
            m_db.m_cache.GetUserList().FindItemByRecordID(m_project.Users()[0]));
        auto* group = static_cast<CUserGroup*>(
            m_db.m_cache.GetUserGroupList().FindItemByRecordID(admin->GetGroupId()));
        ASSERT_NE(group, nullptr);
        group->SetOnlyMyAdded(true);
    }
};

template <class Response>
std::unique_ptr<Response> Typed(std::unique_ptr<CNBRequestResponse> response) {
    auto* typed = dynamic_cast<Response*>(response.get());
    EXPECT_NE(typed, nullptr) << "status " << int(response->GetStatus());
    if (typed == nullptr) {
        return nullptr;
    }
    response.release();
    return std::unique_ptr<Response>(typed);
}

std::unique_ptr<CNBReqGetGotoDefectInfoResp> GoTo(CNBUserSession& session, int32_t number) {
    CNBReqGetGotoDefectInfo request;
    request.m_nDefectNumber = number;
    request.m_bByNumber = true;
    return Typed<CNBReqGetGotoDefectInfoResp>(session.HandleRequest(request));
}

TEST_F(ListsTest, GoingToAnIssueNumberFindsOnlyWhatTheUserMaySee) {
    CachedIssue(0).SetDefectNum(15);
    CachedIssue(1).SetDefectNum(16);
    CachedIssue(1).SetDeleted(true);
    auto session = LoggedOn(0);
    auto found = GoTo(*session, 15);
    EXPECT_EQ(found->GetStatus(), 0);
    EXPECT_EQ(found->m_nRecordId, m_project.Issues()[0]);
    EXPECT_NE(found->m_nCommandFlags & kGotoMayEdit, 0);

    auto deleted = GoTo(*session, 16);
    EXPECT_EQ(deleted->GetStatus(), 5);
    EXPECT_STREQ(deleted->GetMessageText().GetText(),
                 "You do not have security access to view the specified record.");
    EXPECT_EQ(GoTo(*session, 77)->GetStatus(), 6);

    auto viewer = LoggedOn(0, 0, 0x2222);
    GrantOnly(*viewer, {2});
    auto viewed = GoTo(*viewer, 15);
    EXPECT_EQ(viewed->GetStatus(), 0);
    EXPECT_EQ(viewed->m_nCommandFlags & kGotoMayEdit, 0) << "no edit bit without right 3";

    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x3333);
    EXPECT_EQ(GoTo(*limited, 15)->GetStatus(), 5) << "the admin found none of the seeded issues";
}

std::unique_ptr<CNBRequestGetExportRecordListResp> Export(CNBUserSession& session, int32_t kind,
                                                          std::initializer_list<int32_t> fields,
                                                          std::initializer_list<int32_t> ids) {
    CNBRequestGetExportRecordList request;
    request.SetKind(kind);
    for (int32_t field : fields) {
        request.GetFieldIds().AppendItem(static_cast<uint32_t>(field));
    }
    for (int32_t id : ids) {
        request.GetIds().AppendItem(static_cast<uint32_t>(id));
    }
    return Typed<CNBRequestGetExportRecordListResp>(session.HandleRequest(request));
}

TEST_F(ListsTest, AnExportListsTheVisibleRecordsOfItsKindOnly) {
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(bob))->SetCustomer(true);
    auto session = LoggedOn(0);
    auto users = Export(*session, kItemKindUser, {1, 2}, {ann, bob, 999999});
    ASSERT_EQ(users->GetStatus(), 0);
    ASSERT_NE(users->GetRecordList(), nullptr);
    EXPECT_EQ(users->GetRecordList()->GetRowCount(), 1) << "the customer and the unknown id go";
    EXPECT_EQ(users->GetRecordList()->GetColumnCount(), 2);
    int32_t id = 0;
    users->GetRecordList()->GetRowInfo(1, &id, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(id, ann);
    EXPECT_TRUE(users->HasPreparedBuffer());

    auto issues = Export(*session, kItemKindDefect, {7}, {});
    EXPECT_EQ(issues->GetRecordList()->GetRowCount(),
              static_cast<int32_t>(m_project.Issues().size()));

    auto noExport = LoggedOn(0, 0, 0x2222);
    GrantOnly(*noExport, {2, 6});
    EXPECT_EQ(Export(*noExport, kItemKindDefect, {7}, {})->GetStatus(), 5);
    auto noView = LoggedOn(0, 0, 0x3333);
    GrantOnly(*noView, {72, 6});
    EXPECT_EQ(Export(*noView, kItemKindDefect, {7}, {})->GetStatus(), 5);

    LimitAdminToOwnIssues();
    auto limited = LoggedOn(0, 0, 0x4444);
    EXPECT_EQ(Export(*limited, kItemKindDefect, {7}, {})->GetRecordList()->GetRowCount(), 0);
}

TEST_F(ListsTest, TheListFlagsCarryTheLabelsAndTheGlobalUserRights) {
    auto session = LoggedOn(0);
    CNBRequestGetListAvailFlagsAndFieldLookupList request;
    auto response =
        Typed<CNBRequestGetListAvailFlagsAndFieldLookupListResp>(session->HandleRequest(request));
    EXPECT_EQ(response->GetStatus(), 0);
    ASSERT_TRUE(response->m_displayNames);
    EXPECT_GT(response->m_displayNames->GetCount(), 0);
    EXPECT_EQ(response->m_nCommandMask, session->GetWebNavigationFlags());
    EXPECT_EQ(response->m_nGlobalUserRights, session->GetGlobalUserRightsMask());
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

std::unique_ptr<CNBRequestGetRecordListResp> ListOf(CNBUserSession& session, int32_t kind,
                                                    int32_t first) {
    CNBRequestGetRecordList request;
    request.m_nListKind = kind;
    request.m_nFirstPosition = first;
    return Typed<CNBRequestGetRecordListResp>(session.HandleRequest(request));
}

// What the client reads from the streamed answer.
std::unique_ptr<CNBRequestGetRecordListResp> ReadBack(CNBRequestGetRecordListResp& sent) {
    auto back = std::make_unique<CNBRequestGetRecordListResp>();
    const NBBytes bytes = WireBytes(sent);
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    EXPECT_EQ(back->ReadFromBuffer(buffer), 0);
    return back;
}

TEST_F(ListsTest, AnIssueListStreamsEveryVisibleIssueAndTheWebResumesItsPage) {
    auto session = LoggedOn(0);
    // What the logon reads for a user with no settings of its own.
    session->GetDisplaySettings().SetDefaultColumns();
    auto issues = ListOf(*session, kItemKindDefect, 0);
    ASSERT_EQ(issues->GetStatus(), 0) << issues->GetMessageText().GetText();
    auto read = ReadBack(*issues);
    ASSERT_NE(read->GetRecordList(), nullptr);
    EXPECT_EQ(read->GetRecordList()->GetRowCount(), static_cast<int32_t>(IssueCount()));
    EXPECT_EQ(read->m_nRowsSent, static_cast<int32_t>(IssueCount()));
    EXPECT_GT(read->m_nColumnCount, 0);
    EXPECT_EQ(session->GetShownList(kItemKindDefect), nullptr) << "a non-web list is dropped";

    auto web = LoggedOn(CNBSession::kFlagWeb, 0, 0x2222);
    ASSERT_EQ(ListOf(*web, kItemKindDefect, 2)->GetStatus(), 0);
    auto resumed = ListOf(*web, kItemKindDefect, 0);
    EXPECT_EQ(resumed->m_nFirstPosition, 2) << "a first index of 0 resumes where the page was";

    EXPECT_EQ(ListOf(*session, NBKindCode("zzzz"), 1)->GetStatus(), 11);
    auto blind = LoggedOn(0, 0, 0x3333);
    GrantOnly(*blind, {3});
    EXPECT_EQ(ListOf(*blind, kItemKindDefect, 1)->GetStatus(), 5);
}

}  // namespace nb_user_session_test
