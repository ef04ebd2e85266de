// The account-server exchanges against a fake account server in a process
// of its own.

#include "accountserver/protocol/keyholm_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/log_hook.h"
#include "common/log_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_connection_test {

class CTestKeyholmLink : public CNBKeyholmLink {
public:
    void GetKeyholmAddress(CNBString& address, int32_t& port) override {
        address.Assign("127.0.0.1");
        port = m_nPort;
    }
    bool IsServerDbInitialized() override { return m_bServerDb; }
    bool GetKeyholmConnectionPassword(CNBString& password) override {
        password.Assign(m_strPassword.c_str());
        return true;
    }
    void SetKeyholmConnected(bool connected) override { m_connected.push_back(connected); }
    void WakeKeyholmCheck() override { ++m_nChecksAsked; }
    bool PerformUpdateFromKeyholm(const CHVDateTime& timeStamp) override {
        m_stamps.push_back(timeStamp);
        return true;
    }

    int32_t m_nPort = 0;
    bool m_bServerDb = true;
    std::string m_strPassword = "secret";
    std::vector<bool> m_connected;
    int32_t m_nChecksAsked = 0;
    std::vector<CHVDateTime> m_stamps;
};

int KeyholmLogCount(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

class KeyholmConnectionTest : public ::testing::Test {
protected:
    void StartFake(NBFakeKeyholmOptions options) {
        options.m_strRecordFile = m_folder.Path("record");
        ASSERT_TRUE(m_fake.Start(options));
        m_link.m_nPort = m_fake.GetPort();
        SetKeyholmLink(&m_link);
        CHVKeyholmConnection::ResetLogonFailureLatch();
    }
    void TearDown() override {
        SetKeyholmLink(nullptr);
        m_fake.Stop();
    }

    NBTempFolder m_folder;
    CNBFakeKeyholm m_fake;
    CTestKeyholmLink m_link;
};

}  // namespace nb_keyholm_connection_test

using namespace nb_keyholm_connection_test;

TEST_F(KeyholmConnectionTest, AnnouncementConnectsLogsOnAndChecksTheTimeStamp) {
    NBFakeKeyholmOptions options;
    options.m_strPassword = "secret";
    options.m_nStampDay = 9;
    StartFake(options);
    CNBKeyholmConnection connection;
    CKHRequestProductServerStartup startup;
    startup.m_nProductKind = kKHProductKindIssueServer;
    startup.m_nProductVersion = kKHIssueServerVersion;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(connection.HandleSendRequest(&startup, &answer, {}, false, true, nullptr));
    EXPECT_EQ(m_fake.ReadRecord(),
              (std::vector<std::string>{"1 23", "2092 secret", "2091 92 458752", "2093 92"}));
    ASSERT_EQ(m_link.m_stamps.size(), 1u);
    EXPECT_EQ(m_link.m_stamps[0].Compare(CNBFakeKeyholm::Stamp(9), true), 0);
    EXPECT_EQ(m_link.m_nChecksAsked, 0);
}

TEST_F(KeyholmConnectionTest, AWrongPasswordIsLoggedOnceUntilALogonSucceeds) {
    NBFakeKeyholmOptions options;
    options.m_strPassword = "right";
    StartFake(options);
    m_link.m_strPassword = "wrong";
    nb_log_test::LogCapture log;
    const char* kPasswordText = "the password to connect to the keyholm is incorrect.";
    for (int i = 0; i < 2; ++i) {
        CNBKeyholmConnection connection;
        EXPECT_FALSE(connection.VerifyConnection());
        EXPECT_EQ(connection.GetLastStatus(), 4);
    }
    EXPECT_EQ(KeyholmLogCount(log.Lines(), kPasswordText), 1);

    m_link.m_strPassword = "right";
    EXPECT_TRUE(CNBKeyholmConnection().VerifyConnection());
    m_link.m_strPassword = "wrong";
    EXPECT_FALSE(CNBKeyholmConnection().VerifyConnection());
    EXPECT_EQ(KeyholmLogCount(log.Lines(), kPasswordText), 2);
}

TEST_F(KeyholmConnectionTest, WithoutServerDatabaseOrPasswordNothingIsOpened) {
    StartFake({});
    m_link.m_bServerDb = false;
    CNBKeyholmConnection connection;
    EXPECT_FALSE(connection.VerifyConnection());
    EXPECT_TRUE(m_fake.ReadRecord().empty());
}

TEST_F(KeyholmConnectionTest, NotRegisteredMarksTheLinkDownAndAsksForACheck) {
    NBFakeKeyholmOptions options;
    options.m_strPassword = "secret";
    options.m_bRegisterAgain = true;
    StartFake(options);
    CNBKeyholmConnection connection;
    EXPECT_TRUE(connection.HandleSendRequest(nullptr, nullptr, {}, false, true, nullptr));
    EXPECT_EQ(m_link.m_connected, std::vector<bool>{false});
    EXPECT_EQ(m_link.m_nChecksAsked, 1);
}

TEST_F(KeyholmConnectionTest, AnUnreachableAccountServerMarksTheLinkDown) {
    StartFake({});
    m_fake.Stop();
    CNBKeyholmConnection connection;
    EXPECT_FALSE(connection.VerifyConnection());
    EXPECT_EQ(connection.GetLastStatus(), 127);
    EXPECT_EQ(m_link.m_connected, std::vector<bool>{false});
}
