// The submission page's requests as its web gateway sends them, over
// loopback to both servers as make run starts them. The gateway opens one
// connection per page request, asking in its connect for the page's session
// (0xFEFEFEFE): such a session ends with its connection after the round of
// requests that came at once.
// It sends the request by SendRequest, as nothing logs on: the desktop back
// end's exchange refuses anything but connect and logon before a logon,
// answering 17 itself without sending.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/registry/program_keys.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/message_registry.h"
#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect.h"
#include "model/users/user.h"
#include "platform/registry/key_store.h"
#include "tests/server/mail_queue_reader.h"
#include "tests/server/option_table_rows.h"
#include "tests/server/session_suite.h"

namespace nb_bug_report_requests_test {

using namespace nb_record_road_client;

constexpr int16_t kWebGateway = 3;
constexpr int32_t kPageSessionId = static_cast<int32_t>(0xFEFEFEFE);
constexpr int32_t kPageEnabledOption = 35;
constexpr char kSupportAddress[] = "support@example.org";

// The page's gateway on one connection of its own.
class CPageGateway {
public:
    CPageGateway() : m_backend(&GetClientMessageFactory()) { m_backend.Init(true); }

    // Connects asking for the page's session; the connect's status, or the
    // back end's code when no answer came. firstProject gets the first
    // project offered (0: none).
    int32_t Open(int32_t port, int32_t* firstProject = nullptr) {
        if (!m_backend.Connect("127.0.0.1", port)) {
            return m_backend.GetStatus();
        }
        CNBRequestConnect connect;
        connect.SetClientKind(kWebGateway);
        connect.SetSessionId(kPageSessionId);
        std::unique_ptr<CNBRequest> answer;
        m_backend.TransactDefault(&connect, answer);
        auto* welcome = dynamic_cast<CNBRequestConnectResp*>(answer.get());
        if (welcome == nullptr) {
            return m_backend.GetStatus() != 0 ? m_backend.GetStatus() : -1;
        }
        if (welcome->GetStatus() == 0 && welcome->GetSessionId() != kPageSessionId) {
            return -1;
        }
        if (firstProject != nullptr && !welcome->GetList().GetItem(1, firstProject, nullptr)) {
            *firstProject = 0;
        }
        m_backend.SetSessionId(kPageSessionId);
        return welcome->GetStatus();
    }
    // The server's status, or the back end's code when no response came.
    int32_t Ask(CNBRequest& request, std::unique_ptr<CNBRequest>& answer) {
        answer.reset();
        if (m_backend.SendRequest(&request)) {
            m_backend.ReceiveResponseDefault(&request, answer);
        }
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        return response != nullptr ? response->GetStatus() : m_backend.GetStatus();
    }

private:
    CNBBackendServer m_backend;
};

class BugReportRequestsTest : public NBSessionSuite {
protected:
    // The default project offers the page, and the summary mail has an
    // address: both are read from what the servers find when they start.
    static void SetUpTestSuite() {
        NBSessionSuite::SetUpTestSuite();
        s_bSetUp = ChangeFilesOfStoppedServers([] {
            const std::string home = Servers().Home().Root();
            return NBSetOptionRow(home + "/NBServDb/NBDbs/Default/NBDBOPTN.NBT", kPageEnabledOption,
                                  "Y") &&
                   CNBKeyStore(NBRegHive::kMachine, home + "/registry")
                       .SetValue(GetProgramKeyPath(NBProgram::kIssueServer), "SpecialPostrillEmail",
                                 CNBRegValue::Text(kSupportAddress));
        });
    }
    void SetUp() override {
        NBSessionSuite::SetUp();
        ASSERT_TRUE(s_bSetUp) << "the page could not be enabled in the stopped servers' files";
    }

    static inline bool s_bSetUp = false;
};

TEST_F(BugReportRequestsTest, ThePageSessionAnswersItsScreen) {
    CNBRequestReportBugScreen screen;
    screen.SetProjectId(kDefaultProjectId);
    CPageGateway page;
    int32_t listed = 0;
    ASSERT_EQ(page.Open(Servers().GetIssueServerPort(), &listed), 0);
    // A second customer's page at the same time has a session of its own.
    CPageGateway other;
    ASSERT_EQ(other.Open(Servers().GetIssueServerPort()), 0);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(page.Ask(screen, answer), 0);
    EXPECT_EQ(listed, kDefaultProjectId) << "the connect offers the projects with the page";
    auto* shown = dynamic_cast<CNBRequestReportBugScreenResp*>(answer.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->GetMessageText().GetText(), "postrill.htm");
    for (const auto& list : shown->m_fieldLists) {
        EXPECT_TRUE(list);
    }
    ASSERT_TRUE(shown->m_fieldDefinitions);
    EXPECT_GT(shown->m_fieldDefinitions->GetCount(), 0u);

    // Anything else is no page request: the gate answers it 16.
    CNBRequestGetRecordList list;
    list.m_nListKind = kItemKindDefect;
    EXPECT_EQ(other.Ask(list, answer), 16);
}

TEST_F(BugReportRequestsTest, ASubmissionMakesAnIssueACustomerAndAMail) {
    const std::string summary = Unique("page report ");
    const std::string last = Unique("Reporter");
    const std::string email = last + "@example.org";
    CNBRequestReportBug report;
    report.m_nProjectId = kDefaultProjectId;
    report.AddFieldValue(kSummaryField, summary.c_str());
    report.AddFieldValue(54, "It stops.");
    report.AddContactDatum(NBKindCode("FNAM"), "Page");
    report.AddContactDatum(NBKindCode("LNAM"), last.c_str());
    report.AddContactDatum(NBKindCode("EMAL"), email.c_str());
    CPageGateway page;
    ASSERT_EQ(page.Open(Servers().GetIssueServerPort()), 0);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(page.Ask(report, answer), 0);

    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<int32_t> ids;
    ASSERT_TRUE(admin->ListIssues(ids)) << admin->Failure();
    const CDefect* issue = nullptr;
    std::unique_ptr<CNBRequest> record;
    for (auto id = ids.rbegin(); id != ids.rend() && issue == nullptr; ++id) {
        const auto* seen =
            dynamic_cast<const CDefect*>(admin->GetRecord(kItemKindDefect, *id, record));
        if (seen != nullptr && summary == seen->GetSummary().GetText()) {
            issue = seen;
        }
    }
    ASSERT_NE(issue, nullptr) << admin->Failure();
    EXPECT_EQ(issue->GetCreationMethod(), 2);
    const int32_t foundBy = issue->GetFoundByUserID();
    std::unique_ptr<CNBRequest> person;
    const auto* customer =
        dynamic_cast<const CUser*>(admin->GetRecord(kItemKindCustomer, foundBy, person));
    ASSERT_NE(customer, nullptr) << "found by " << foundBy << ": " << admin->Failure();
    EXPECT_TRUE(customer->IsCustomer());
    EXPECT_EQ(last, customer->GetLastName().GetText());
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    // Without a mail server configured the summary mail stays queued.
    Servers().Stop();
    EXPECT_EQ(NBFindQueuedMail(Servers().Home().Path("NBServDb"), summary).sender, email);
    Servers().Restart();
}

}  // namespace nb_bug_report_requests_test
