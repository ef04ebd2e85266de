// The application's one request road against the real servers.
#include <gtest/gtest.h>

#include "common/wire/connect_messages.h"
#include "tests/serveradmin/admin_app_suite.h"

namespace {

// Each case logs on through the suite's helpers, then reads the application's flags, its backend
// and the recorded message boxes to see what the request left behind.
class AdminAppTest : public NBAdminAppSuite {};

TEST_F(AdminAppTest, TheLocalAdministratorLogsOnInTheRestrictedModeAndOffAgain) {
    ASSERT_TRUE(LogOnAsLocalAdministrator()) << m_boxes.Texts().size();
    EXPECT_TRUE(App().m_bLocalAdministrator.load());
    EXPECT_TRUE(App().m_bKeyholm.load()) << "the account server runs";
    EXPECT_TRUE(App().m_bRequestSent.load());
    EXPECT_GT(App().GetBackend().GetSessionId(), 0);
    // make run's local password is random, never the default.
    EXPECT_FALSE(App().IsLocalAdminPasswordDefault());

    // The logon has already set this flag, so it is cleared first; true afterwards can then come
    // only from the handshake.
    App().m_bRequestSent.store(false);
    CNBRequestHandshake handshake;
    std::unique_ptr<CNBRequest> answer;
    EXPECT_TRUE(App().Transact(&handshake, answer));
    EXPECT_TRUE(App().m_bRequestSent.load()) << "every request marks the period";
    EXPECT_EQ(handshake.GetSessionId(), App().GetBackend().GetSessionId());

    App().LogoffAndDisconnect();
    EXPECT_FALSE(App().m_bLoggedOn.load());
    EXPECT_FALSE(App().GetBackend().IsConnected());
    EXPECT_FALSE(App().VerifyAccountServerConnection()) << "no connection";
    // The streamed front() is evaluated only when the check fails, so an empty list is never read.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

TEST_F(AdminAppTest, AFailedRequestShowsTheServersTextElseTheStatusText) {
    EXPECT_NE(LogOnAs("", "not the password"), 0);
    // With no answer to take a text from, the box has to fall back on the status text.
    App().ShowRequestFailure(nullptr);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_FALSE(m_boxes.Texts()[0].empty());
}

}  // namespace
