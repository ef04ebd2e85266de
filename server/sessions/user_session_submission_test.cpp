#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files/nb_file.h"
#include "common/registry/program_keys.h"
#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "platform/registry/key_store.h"
#include "server/cache/server_road_test_support.h"
#include "server/sessions/user_session_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {

namespace fs = std::filesystem;

class SubmissionTest : public UserSessionTest {
protected:
    SubmissionTest() : m_registry(kNBRegistryMachineEnv, m_folder.Root()) {}

    void SetUp() override {
        UserSessionTest::SetUp();
        Cache().GetProjectOptions().SetFlag(kOptPostrillEnabled, true);
        Cache().GetProjectOptions().SetFlag(kOptPostrillRequiredFields, false);
    }
    // A connection of the submission page: no user logs on.
    std::unique_ptr<CNBUserSession> Page() {
        auto session = std::make_unique<CNBUserSession>();
        session->SetFlag(CNBSession::kFlagReportBug, true);
        session->SetSessionID(static_cast<int32_t>(0xFEFEFEFE));
        session->SetServerDB(&m_db);
        return session;
    }
    void SetMailSetting(const char* address) {
        CNBKeyStore store(NBRegHive::kMachine);
        ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kIssueServer),
                                   "SpecialPostrillEmail", CNBRegValue::Text(address)));
    }
    std::unique_ptr<CNBRequestResponse> Submit(
        CNBUserSession& session, const std::vector<std::pair<int32_t, std::string>>& fields,
        const std::vector<std::pair<const char*, std::string>>& contact) {
        CNBRequestReportBug report;
        report.m_nProjectId = kProjectId;
        for (const auto& [field, text] : fields) {
            report.AddFieldValue(field, text.c_str());
        }
        for (const auto& [code, text] : contact) {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                value = (value << 8) | static_cast<uint8_t>(code[i]);
            }
            report.AddContactDatum(static_cast<int32_t>(value), text.c_str());
        }
        return session.HandleRequest(report);
    }
    const CDefect* IssueWithSummary(const std::string& summary) {
        CDefectList& issues = Cache().GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const auto* issue = static_cast<const CDefect*>(issues.GetItemAt(i));
            if (issue != nullptr && summary == issue->GetSummary().GetText()) {
                return issue;
            }
        }
        return nullptr;
    }
    const CUser* PersonNamed(const char* first, const char* last) {
        CItemToZazizList& users = Cache().GetUserList();
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            const auto* user = dynamic_cast<const CUser*>(users.GetItemAt(i));
            if (user != nullptr && user->GetFirstName() == first && user->GetLastName() == last) {
                return user;
            }
        }
        return nullptr;
    }

    NBTempFolder m_folder;
    NBScopedEnv m_registry;
};

TEST_F(SubmissionTest, TheScreenNeedsAnUnlockedProjectAndAnEnabledPage) {
    auto session = Page();
    CNBRequestReportBugScreen screen;
    screen.SetProjectId(kProjectId);
    Cache().SetProjectAdminLock(0x7777, m_project.Users()[1]);
    auto locked = session->HandleRequest(screen);
    Cache().ClearProjectAdminLock();
    EXPECT_EQ(locked->GetStatus(), 22);
    EXPECT_STREQ(locked->GetMessageText().GetText(),
                 "The selected project is currently locked by an administrator.");

    Cache().GetProjectOptions().SetText(kOptPostrillPage, "page.htm");
    auto shown = Typed<CNBRequestReportBugScreenResp>(session->HandleRequest(screen));
    ASSERT_EQ(shown->GetStatus(), 0);
    EXPECT_STREQ(shown->GetMessageText().GetText(), "page.htm");
    for (const auto& list : shown->m_fieldLists) {
        EXPECT_TRUE(list);
    }
    ASSERT_TRUE(shown->m_fieldRelations);
    EXPECT_STREQ(shown->m_fieldRelations->GetItemTextPtr(1)->GetText(), "0");
    ASSERT_TRUE(shown->m_fieldDefinitions);
    EXPECT_GT(shown->m_fieldDefinitions->GetCount(), 0u);

    Cache().GetProjectOptions().SetFlag(kOptPostrillEnabled, false);
    auto off = Typed<CNBRequestReportBugScreenResp>(session->HandleRequest(screen));
    EXPECT_EQ(off->GetStatus(), 12);
    EXPECT_STREQ(off->GetMessageText().GetText(), "Postrill not enabled.");
    EXPECT_TRUE(off->m_fieldLists[0]) << "the lists are still filled";
}

TEST_F(SubmissionTest, ANewReporterBecomesACustomerOfTheNewIssue) {
    auto session = Page();
    const size_t before = IssueCount();
    const std::string description(200, 'd');
    auto answer = Submit(*session, {{54, description}, {9, "1"}},
                         {{"FNAM", "Quinn"},
                          {"LNAM", "Vale"},
                          {"EMAL", "quinn@example.org"},
                          {"CMPY", "Vale Ltd"},
                          {"MODL", "T-1"},
                          {"OTYP", "Plan 9"},
                          {"MMON", "x"},
                          {"ZZZZ", "ignored"}});
    ASSERT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    EXPECT_EQ(IssueCount(), before + 1);
    const CDefect* issue = IssueWithSummary(std::string(125, 'd') + "...");
    ASSERT_NE(issue, nullptr) << "the summary is the first 125 characters and \"...\"";
    EXPECT_EQ(issue->GetCreationMethod(), 2);
    const CUser* customer = PersonNamed("Quinn", "Vale");
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->IsCustomer());
    EXPECT_STREQ(customer->GetCompany().GetText(), "Vale Ltd");
    ASSERT_NE(customer->GetSystem(), nullptr);
    EXPECT_STREQ(customer->GetSystem()->GetFieldText(3)->GetText(), "T-1");
    EXPECT_STREQ(customer->GetSystem()->GetFieldText(6)->GetText(), "Plan 9");
    EXPECT_TRUE(customer->GetSystem()->HasMultipleMonitors());
    EXPECT_EQ(issue->GetFoundByUserID(), customer->GetRecordID()) << "field 9 is not the page's";
    const CReportedByRecord* record = issue->GetReportedByRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetOtherHwSw().GetText(),
                 "Computer Model: T-1\r\nOperating System: Plan 9\r\nHas Multiple Monitors\r\n");

    // The same reporter again is found, not made twice.
    ASSERT_EQ(Submit(*session, {{2, "again"}}, {{"EMAL", "quinn@example.org"}})->GetStatus(), 0);
    EXPECT_EQ(IssueWithSummary("again")->GetFoundByUserID(), customer->GetRecordID());
    // Nobody named: found by 0, no customer.
    ASSERT_EQ(Submit(*session, {{2, "anonymous"}}, {})->GetStatus(), 0);
    EXPECT_EQ(IssueWithSummary("anonymous")->GetFoundByUserID(), 0);
}

TEST_F(SubmissionTest, ARefusalSavesNothingAndDeletesTheUpload) {
    auto session = Page();
    const size_t before = IssueCount();
    auto missing = Submit(*session, {{4, "1"}}, {{"FNAM", "Nobody"}});
    EXPECT_EQ(missing->GetStatus(), 23);
    EXPECT_STREQ(missing->GetMessageText().GetText(), "Description of problem is required.");

    Cache().GetProjectOptions().SetFlag(kOptPostrillRequiredFields, true);
    auto enforced = Submit(*session, {{4, "1"}}, {{"FNAM", "Nobody"}});
    EXPECT_EQ(enforced->GetStatus(), 23);
    EXPECT_EQ(std::string(enforced->GetMessageText().GetText())
                  .rfind("The following field(s) are required: <BR> Description or Summary", 0),
              0u)
        << enforced->GetMessageText().GetText();
    Cache().GetProjectOptions().SetFlag(kOptPostrillRequiredFields, false);

    const std::string upload = m_folder.Path("NBfupload.tmp");
    std::ofstream(upload) << "data";
    CNBRequestReportBug report;
    report.m_nProjectId = kProjectId;
    report.GetTransfer().SetFile(std::make_unique<CNBFile>(upload.c_str()));
    report.GetTransfer().SetByteCount(4);
    EXPECT_EQ(session->HandleRequest(report)->GetStatus(), 23);
    EXPECT_FALSE(fs::exists(upload));

    Cache().GetProjectOptions().SetFlag(kOptPostrillEnabled, false);
    EXPECT_EQ(Submit(*session, {{2, "off"}}, {})->GetStatus(), 5);
    EXPECT_EQ(IssueCount(), before);
    EXPECT_EQ(PersonNamed("Nobody", ""), nullptr);
}

TEST_F(SubmissionTest, TheSummaryMailCarriesOnlyCleanHeaders) {
    nb_cache_test::NBFakeServerRoad server;
    // Other mail (a new customer's, say) may be queued beside it.
    const auto submissions = [&] {
        std::vector<const CNBMailMessage*> found;
        for (const CNBMailMessage* mail : server.Queued()) {
            if (mail->GetRecipientCount() == 1 &&
                mail->GetRecipients().GetRecipientAt(1)->GetName() == "Halvorn Support") {
                found.push_back(mail);
            }
        }
        return found;
    };
    auto session = Page();
    ASSERT_EQ(Submit(*session, {{2, "no setting"}}, {})->GetStatus(), 0);
    EXPECT_TRUE(submissions().empty()) << "without the setting nothing is mailed";

    SetMailSetting("support@example.org");
    ASSERT_EQ(Submit(*session, {{2, "Crash\r\nBcc: x@y"}, {54, "It broke."}},
                     {{"FNAM", "Ann\r\nBcc: evil@example.org"}, {"EMAL", "ann@example.org"}})
                  ->GetStatus(),
              0);
    ASSERT_EQ(submissions().size(), 1u);
    const CNBMailMessage& mail = *submissions()[0];
    EXPECT_STREQ(mail.GetSubject().GetText(), "CrashBcc: x@y");
    EXPECT_STREQ(mail.GetSenderName().GetText(), "AnnBcc: evil@example.org");
    EXPECT_STREQ(mail.GetSenderAddr().GetText(), "ann@example.org");
    ASSERT_EQ(mail.GetRecipientCount(), 1);
    EXPECT_STREQ(mail.GetRecipients().GetRecipientAt(1)->GetName().GetText(), "Halvorn Support");
    EXPECT_STREQ(mail.GetRecipients().GetRecipientAt(1)->GetAddress().GetText(),
                 "support@example.org");
    const std::string body = mail.GetBody().GetText();
    EXPECT_EQ(body.rfind("This defect was reported via the Postrill page on the Halvorn web "
                         "site.\n\nFirst Name: Ann\r\nBcc",
                         0),
              0u)
        << body;
    EXPECT_NE(body.find("\n\nDescription of problem:\nIt broke."), std::string::npos);

    // An address that is not plain is not used as the sender.
    for (const char* address : {"a@b@c", "a b@c", "<a@b>", "a@b,c@d"}) {
        ASSERT_EQ(Submit(*session, {{2, address}}, {{"EMAL", address}})->GetStatus(), 0);
        const CNBMailMessage& sent = *submissions().back();
        EXPECT_STREQ(sent.GetSenderName().GetText(), "Postrill") << address;
        EXPECT_STRNE(sent.GetSenderAddr().GetText(), address);
    }
}

}  // namespace nb_user_session_test
