// The help-desk detail report of a project without the integration,
// answered over loopback by the issue server as make run starts it.

#include <gtest/gtest.h>

#include <memory>

#include "messages/peer/peer_messages.h"
#include "tests/server/session_suite.h"

namespace nb_helpdesk_report_request_test {

using namespace nb_record_road_client;

class HelpDeskReportRequestTest : public NBSessionSuite {};

TEST_F(HelpDeskReportRequestTest, TheHelpDeskReportNeedsTheIntegration) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    CNBRequestServerDetailReport detail;
    detail.m_nRecordKind = NBKindCode("dfct");
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(admin->Send(detail, answer), 15);
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    ASSERT_NE(response, nullptr);
    EXPECT_STREQ(response->GetMessageText().GetText(), "Integration not enabled.")
        << "15 here is the integration's, not an unserved request's";
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

}  // namespace nb_helpdesk_report_request_test
