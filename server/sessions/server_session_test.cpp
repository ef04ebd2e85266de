#include "server/sessions/server_session.h"

#include <gtest/gtest.h>

#include <string>

#include "common/log_test_support.h"
#include "messages/peer/peer_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/cache/cache_read_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/seeded_session_test_support.h"

namespace nb_server_session_test {

using nb_session_test::kProjectId;
constexpr int32_t kSessionId = (kProjectId << 16) | 0x0042;
constexpr int32_t kOtherSessionId = (kProjectId << 16) | 0x0077;

using CNBRequestUnknownPeerType = CNBRequestWithoutMembers<9998>;

class ServerSessionTest : public nb_session_test::NBSeededSessionTest {
protected:
    void SetUp() override {
        NBSeededSessionTest::SetUp();
        // The seeded users have no passwords; ann shares the administrator's group.
        CUser* admin = User(0);
        admin->SetPassword("Secret");
        User(1)->SetPassword("annpw");
        User(1)->SetGroupId(admin->GetGroupId());
    }
    int16_t SourceFileCount(int32_t issueId) {
        CNBCacheReadLockInd lock(&m_db.m_cache);
        const auto* issue = lock.ReadLock()
                                ? static_cast<const CDefect*>(
                                      m_db.m_cache.GetDefectList().FindItemByRecordID(issueId))
                                : nullptr;
        return issue != nullptr ? issue->GetSCCFileCount() : -1;
    }
    std::unique_ptr<CNBServerSession> NewSession() {
        auto session = std::make_unique<CNBServerSession>();
        session->SetSessionID(kSessionId);
        session->SetServerDB(&m_db);
        session->SetClientAddress("10.1.2.3");
        return session;
    }
    std::unique_ptr<CNBRequestResponse> Logon(CNBServerSession& session, const char* login,
                                              const char* password, int32_t project = kProjectId) {
        CNBRequestServerLogon logon;
        logon.SetSequence(5);
        logon.m_nProjectId = project;
        logon.m_strUserName = login;
        logon.m_strPassword = password;
        return session.HandleRequest(logon);
    }
    std::unique_ptr<CNBServerSession> LoggedOn(const char* login = "padmin",
                                               const char* password = "Secret") {
        auto session = NewSession();
        auto answer = Logon(*session, login, password);
        EXPECT_EQ(answer->GetStatus(), 0);
        return session;
    }
};

TEST_F(ServerSessionTest, TheLogonChecksProjectUserAndPassword) {
    struct Case {
        const char* label;
        int32_t project;
        const char* login;
        const char* password;
        bool deleted;
        bool active;
        uint8_t status;
        const char* logged;
    };
    const Case cases[] = {
        {"both in other letter cases", kProjectId, "PADMIN", "sECRET", false, true, 0, nullptr},
        {"no such project", 99, "padmin", "Secret", false, true, 1, "an invalid database"},
        {"unknown user", kProjectId, "zed", "Secret", false, true, 3, "invalid/unknown username"},
        {"empty password", kProjectId, "bob", "", false, true, 3, "invalid/unknown username"},
        {"wrong password", kProjectId, "padmin", "Secrets", false, true, 4, "invalid password"},
        {"deleted, active", kProjectId, "padmin", "Secret", true, true, 3,
         "invalid/unknown username"},
        {"deleted, inactive", kProjectId, "padmin", "Secret", true, false, 108,
         "inactive username"},
        {"inactive", kProjectId, "padmin", "Secret", false, false, 108, "inactive username"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        User(0)->SetDeleted(c.deleted);
        User(0)->SetActive(c.active);
        nb_log_test::LogCapture log;
        auto session = NewSession();
        auto answer = Logon(*session, c.login, c.password, c.project);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_EQ(answer->HasFlag(kMsgFlagError), c.status != 0);
        EXPECT_EQ(answer->GetSequence(), 5);
        EXPECT_EQ(session->GetUserRecordID() != 0, c.status == 0);
        EXPECT_EQ(session->GetDatabaseID(), c.status == 0 ? kProjectId : 0);
        EXPECT_EQ(session->GetCacheReadLock(), nullptr);
        if (c.logged != nullptr) {
            const std::vector<std::string> lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("4 ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("[10.1.2.3]"), std::string::npos);
            EXPECT_EQ(lines[0].find("Secret"), std::string::npos);
        } else {
            EXPECT_TRUE(session->HasSecurityRight(3));
            EXPECT_STRNE(session->GetLoginText().GetText(), "Server Session Not Logged In");
        }
    }
}

TEST_F(ServerSessionTest, TheDispatcherAnswersEveryTypeAndGivesTheLockUp) {
    auto session = LoggedOn();
    struct Case {
        std::unique_ptr<CNBRequest> request;
        uint8_t status;
        const char* text;
    };
    Case cases[] = {
        {std::make_unique<CNBRequestUnknownPeerType>(), 15, "Unhandled Request!."},
        {std::make_unique<CNBRequestWithoutMembers<3>>(), 0, ""},
        {std::make_unique<CNBRequestServerFetchDefectFilterList>(), 0, ""},
        {std::make_unique<CNBRequestServerFetchDefectEventForNBProIntegration>(), 0, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.request->GetType());
        c.request->SetSequence(9);
        c.request->SetFlag(kMsgFlagCompressionAllowed, true);
        auto answer = session->HandleRequest(*c.request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        EXPECT_EQ(answer->GetSequence(), 9);
        EXPECT_TRUE(answer->HasFlag(kMsgFlagCompressionAllowed));
        EXPECT_EQ(session->GetCacheReadLock(), nullptr);
    }
}

TEST_F(ServerSessionTest, TheIssueListFollowsThePeersFilterId) {
    // ann is assigned every seeded issue; the administrator none.
    auto admin = LoggedOn();
    auto ann = LoggedOn("ann", "annpw");
    const size_t all = IssueCount();
    int32_t annsOpen = 0;
    {
        CNBCacheReadLockInd lock(&m_db.m_cache);
        ASSERT_TRUE(lock.ReadLock());
        const CDefectList& issues = m_db.m_cache.GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            annsOpen += issues.GetDefectAt(i)->IsAssignedToUser(m_project.Users()[1]) ? 1 : 0;
        }
    }
    ASSERT_GT(annsOpen, 0);
    struct Case {
        const char* label;
        CNBServerSession* session;
        const char* named;
        int32_t filterId;
        uint8_t status;
        int32_t rows;  // -1: no list
    };
    const Case cases[] = {
        {"-1: every issue", admin.get(), "bob", -1, 0, static_cast<int32_t>(all)},
        {"0: the administrator's own", admin.get(), "bob", 0, 0, 0},
        {"0: ann's own", ann.get(), "padmin", 0, 0, annsOpen},
        {"an unknown filter", admin.get(), "bob", 424242, 0, 0},
        {"an unknown user name", admin.get(), "nobody", -1, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNBRequestServerFetchDefectListByFilterID request;
        request.m_strUserName = c.named;
        request.m_nFilterId = c.filterId;
        auto answer = c.session->HandleRequest(request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        auto* list = dynamic_cast<CNBRequestServerFetchDefectListByFilterIDResp*>(answer.get());
        if (c.rows < 0) {
            EXPECT_STREQ(answer->GetMessageText().GetText(), "Unknown Nimbra username.");
            continue;
        }
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->m_rows);
        EXPECT_EQ(static_cast<int32_t>(list->m_rows->GetCount()), c.rows);
    }
}

TEST_F(ServerSessionTest, AUserWithoutAGroupGetsNoIssueList) {
    User(2)->SetPassword("bobpw");
    User(2)->SetGroupId(987654);
    auto bob = LoggedOn("bob", "bobpw");
    EXPECT_FALSE(bob->HasSecurityRight(3));
    CNBRequestServerFetchFullDefectDataForNBProIntegration request;
    request.m_strText = "bob";
    auto answer = bob->HandleRequest(request);
    auto* full =
        dynamic_cast<CNBRequestServerFetchFullDefectDataForNBProIntegrationResp*>(answer.get());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetStatus(), 0);
    EXPECT_FALSE(full->m_rows);
    EXPECT_TRUE(full->m_filters);
}

TEST_F(ServerSessionTest, AFixEventIsRefusedForAMissingIssueOrEvent) {
    auto session = LoggedOn();
    struct Case {
        const char* label;
        int32_t issueId;
        bool withEvent;
        uint8_t status;
        const char* text;
    };
    const Case cases[] = {
        {"no event", m_project.Issues()[0], false, 11, ""},
        {"no issue id", 0, true, 11, ""},
        {"an issue that is not there", 999999, true, 12, "Record not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNBRequestServerSaveDefectEvent request;
        request.m_nDefectRecordId = c.issueId;
        if (c.withEvent) {
            request.m_event.Make().SetEventDefinitionID(1);
        }
        auto answer = session->HandleRequest(request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_STREQ(answer->GetMessageText().GetText(), c.text);
        EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(c.issueId, NBKindCode("dfct"), kSessionId));
    }
}

TEST_F(ServerSessionTest, AFixEventOnAnIssueAClientHoldsAnswers44) {
    auto session = LoggedOn();
    const int32_t held = m_project.Issues()[0];
    ASSERT_TRUE(m_db.m_cache.GetRecordLockForUserSession(
        held, NBKindCode("dfct"), m_project.Users()[1], kOtherSessionId, nullptr));
    CNBRequestServerSaveDefectEvent request;
    request.m_nDefectRecordId = held;
    request.m_event.Make().SetEventDefinitionID(1);
    auto answer = session->HandleRequest(request);
    EXPECT_EQ(answer->GetStatus(), 44);
    EXPECT_TRUE(m_db.m_cache.IsRecordLockedBy(held, NBKindCode("dfct"), kOtherSessionId));
}

TEST_F(ServerSessionTest, CheckedInFilesSkipTheIssueAClientHolds) {
    auto session = LoggedOn();
    const int32_t held = m_project.Issues()[0];
    const int32_t free = m_project.Issues()[1];
    ASSERT_TRUE(m_db.m_cache.GetRecordLockForUserSession(
        held, NBKindCode("dfct"), m_project.Users()[1], kOtherSessionId, nullptr));
    CNBRequestServerAttachSCMFileToDefectActions request;
    auto add = [&](const char* file, int32_t revision, std::initializer_list<int32_t> issues) {
        auto entry = std::make_unique<CAttachSCMFileToDefect>();
        entry->SetFileName(file);
        entry->SetRevision(revision);
        CHVDateTime when;
        when.SetDateTime(2026, 3, 4, 5, 6, 7);
        entry->SetDate(when);
        for (int32_t id : issues) {
            entry->AddIssueID(id);
        }
        request.m_files.Append(std::move(entry));
    };
    add("src/a.cpp", 11, {held, free});
    add("src/a.cpp", 12, {free});
    add("src/b.cpp", 13, {held});
    auto answer = session->HandleRequest(request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 44);
    auto* resp = dynamic_cast<CNBRequestServerAttachSCMFileToDefectActionsResp*>(answer.get());
    ASSERT_NE(resp, nullptr);
    ASSERT_TRUE(resp->m_lockedFiles);
    ASSERT_EQ(resp->m_lockedFiles->GetCount(), 2u);
    EXPECT_STREQ(resp->m_lockedFiles->GetAt(1)->GetText(), "src/a.cpp");
    EXPECT_STREQ(resp->m_lockedFiles->GetAt(2)->GetText(), "src/b.cpp");
    CNBCacheReadLockInd lock(&m_db.m_cache);
    ASSERT_TRUE(lock.ReadLock());
    const auto* updated =
        static_cast<const CDefect*>(m_db.m_cache.GetDefectList().FindItemByRecordID(free));
    ASSERT_NE(updated, nullptr);
    const SCCFileRecord* record = updated->GetSCCFileList().FindFileByName("src/a.cpp");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetRevisionFixed().GetText(), "11, 12");
    const auto* untouched =
        static_cast<const CDefect*>(m_db.m_cache.GetDefectList().FindItemByRecordID(held));
    EXPECT_EQ(untouched->GetSCCFileList().FindFileByName("src/b.cpp"), nullptr);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(free, NBKindCode("dfct"), kSessionId));
}

TEST(ServerSessionSummary, AHelpDeskIssueTakesItsSummaryFromTheDescription) {
    const std::string longLine(300, 'x');
    struct Case {
        const char* label;
        std::string description;
        std::string summary;
    };
    const Case cases[] = {
        {"none", "", "---No summary or description provided---"},
        {"two lines", "first line\r\nsecond line", "first line..."},
        {"one short line", "just this", "just this"},
        {"300 characters", longLine, std::string(125, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNBString summary;
        NBSummaryFromDescription(c.description.c_str(), summary);
        EXPECT_EQ(std::string(summary.GetText()), c.summary);
    }
}

TEST_F(ServerSessionTest, AHelpDeskTicketBecomesAnIssue) {
    auto session = LoggedOn();
    CNBRequestServerDefectAdd request;
    request.m_nTicketId = 5150;
    const auto code = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(2)));
    const CNBString summary("Printer on fire");
    request.m_fieldValues.AppendItemString(code, &summary);
    const size_t before = IssueCount();
    auto answer = session->HandleRequest(request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    CNBCacheReadLockInd lock(&m_db.m_cache);
    ASSERT_TRUE(lock.ReadLock());
    const CDefectList& issues = m_db.m_cache.GetDefectList();
    ASSERT_EQ(issues.GetCount(), before + 1);
    const CDefect* added = nullptr;
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        if (issues.GetDefectAt(i)->GetTicketID() == 5150) {
            added = issues.GetDefectAt(i);
        }
    }
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->GetSummary().GetText(), "Printer on fire");
    EXPECT_EQ(added->GetCreationMethod(), kDefectAddedByIntegration);
}

}  // namespace nb_server_session_test

namespace nb_server_session_test {

TEST(ServerSessionSaveCodes, AHelpDeskAddAnswersTheShorterTable) {
    struct Case {
        int32_t code;
        uint8_t status;
        const char* text;
    };
    const Case cases[] = {
        {2, 22, "Record was locked."},
        {5, 23, "The specified username is already in use by another user or customer."},
        {7, 23, "The Name field is a required field."},
        {11, 23,
         "A user or customer already exists with the same first and last name.  Please enter a "
         "unique name."},
        {12, 12, "Save error [12] occurred."},
        {15, 23, "A digital signature is required to save the record."},
        {99, 12, "Save error [99] occurred."},
    };
    CNBServerSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CNBString text;
        EXPECT_EQ(session.GetDefectAddErrorText(c.code, text), c.status);
        EXPECT_STREQ(text.GetText(), c.text);
    }
}

}  // namespace nb_server_session_test

namespace nb_server_session_test {

TEST_F(ServerSessionTest, RequestsTheUsersRightsRefuseAnswer5AndAreLogged) {
    User(2)->SetPassword("bobpw");
    User(2)->SetGroupId(987654);
    auto bob = LoggedOn("bob", "bobpw");
    const size_t issuesBefore = IssueCount();
    const int16_t filesBefore = SourceFileCount(m_project.Issues()[1]);
    CNBRequestServerDefectAdd add;
    CNBRequestServerDetailReport report;
    report.m_nRecordKind = NBKindCode("dfct");
    report.m_fieldIds.AddUnique(m_project.Issues()[0]);
    CNBRequestServerAttachSCMFileToDefectActions attach;
    auto entry = std::make_unique<CAttachSCMFileToDefect>();
    entry->SetFileName("src/c.cpp");
    entry->AddIssueID(m_project.Issues()[1]);
    attach.m_files.Append(std::move(entry));
    for (CNBRequest* request : std::initializer_list<CNBRequest*>{&add, &report, &attach}) {
        SCOPED_TRACE(request->GetType());
        nb_log_test::LogCapture log;
        auto answer = bob->HandleRequest(*request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), 5);
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("was refused"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(IssueCount(), issuesBefore);
    EXPECT_EQ(SourceFileCount(m_project.Issues()[1]), filesBefore);
}

TEST_F(ServerSessionTest, ADetailReportAnswersByKindAndItems) {
    auto session = LoggedOn();
    struct Case {
        const char* label;
        int32_t kind;
        int32_t id;
        uint8_t status;
        const char* text;
    };
    const Case cases[] = {
        {"an issue", NBKindCode("dfct"), m_project.Issues()[0], 0, ""},
        {"a user", NBKindCode("user"), m_project.Users()[1], 0, ""},
        {"an unknown kind", NBKindCode("zzzz"), m_project.Issues()[0], 11, ""},
        {"no such issue", NBKindCode("dfct"), 999999, 16, "Report contained no pages to print."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNBRequestServerDetailReport request;
        request.m_nRecordKind = c.kind;
        request.m_fieldIds.AddUnique(c.id);
        auto answer = session->HandleRequest(request);
        auto* report = dynamic_cast<CNBRequestServerDetailReportResp*>(answer.get());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->GetStatus(), c.status);
        EXPECT_STREQ(report->GetMessageText().GetText(), c.text);
        EXPECT_EQ(!report->GetReportText().IsEmpty(), c.status == 0);
    }
}

TEST_F(ServerSessionTest, TheFixEventFormAndWhetherThePeerMayAddIt) {
    auto session = LoggedOn();
    struct Case {
        const char* label;
        bool offered;
        int32_t number;
        bool allowed;
    };
    const Case cases[] = {
        {"an open issue", true, 1, true},
        {"no such issue", true, 987, false},
        {"the project offers none", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_db.m_cache.GetProjectOptions().SetFlag(kOptIncludeFixEvent, c.offered);
        CNBRequestServerFetchDefectEventForNBProIntegration form;
        auto answer = session->HandleRequest(form);
        auto* formAnswer =
            dynamic_cast<CNBRequestServerFetchDefectEventForNBProIntegrationResp*>(answer.get());
        ASSERT_NE(formAnswer, nullptr);
        EXPECT_EQ(formAnswer->GetStatus(), 0);
        EXPECT_EQ(static_cast<bool>(formAnswer->m_fixEvent), c.offered);
        CNBRequestServerFetchDefectSpecificDataForNBProIntegration specific;
        specific.m_nValue = c.number;
        auto reply = session->HandleRequest(specific);
        auto* data = dynamic_cast<CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp*>(
            reply.get());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetStatus(), 0);
        EXPECT_EQ(data->m_bEventAllowed, c.allowed);
        EXPECT_EQ(data->m_lastEventDate.IsSet(), c.allowed);
    }
}

}  // namespace nb_server_session_test
