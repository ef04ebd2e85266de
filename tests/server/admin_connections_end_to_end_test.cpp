// The RDBMS connection pages of the options sheet against the running
// issue server: a stored definition on the PostgreSQL fixture tested with
// its mask and with a wrong password, and the mask or placeholder sent
// for another data source, whose fake PostgreSQL listener asks for the
// clear password and must get the text as sent, never the stored one.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "tests/server/admin_client.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_connections_end_to_end_test {

using nb_admin_client::AnswerAs;
using nb_admin_client::CAdminClient;

// A loopback port that speaks just enough of PostgreSQL's protocol to be
// handed a password: it answers SSL and GSS requests with "N", asks for
// the clear password and keeps what the next message carries.
class CFakePgListener {
public:
    CFakePgListener() {
        m_nSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_nSocket < 0 ||
            ::bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_nSocket, 4) != 0 ||
            ::getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_nPort = ntohs(address.sin_port);
    }
    ~CFakePgListener() {
        if (m_nSocket >= 0) {
            ::close(m_nSocket);
        }
    }
    int32_t Port() const { return m_nPort; }

    // Serves connections until one sends a password or the bound passes.
    std::optional<std::string> CatchPassword(std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!Ready(m_nSocket, deadline)) {
                continue;
            }
            const int peer = ::accept4(m_nSocket, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) {
                continue;
            }
            std::optional<std::string> password = Serve(peer, deadline);
            ::close(peer);
            if (password) {
                return password;
            }
        }
        return std::nullopt;
    }

private:
    using Clock = std::chrono::steady_clock;

    static bool Ready(int fd, Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{fd, POLLIN, 0};
        return left.count() > 0 && ::poll(&wait, 1, static_cast<int>(left.count())) == 1;
    }
    static bool ReadExactly(int fd, void* into, size_t n, Clock::time_point deadline) {
        auto* bytes = static_cast<uint8_t*>(into);
        while (n > 0) {
            if (!Ready(fd, deadline)) {
                return false;
            }
            const ssize_t got = ::read(fd, bytes, n);
            if (got <= 0) {
                return false;
            }
            bytes += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    static uint32_t BigEndian(const uint8_t* bytes) {
        return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
               bytes[3];
    }
    static std::optional<std::string> Serve(int peer, Clock::time_point deadline) {
        constexpr uint32_t kSslRequest = 80877103;
        constexpr uint32_t kGssRequest = 80877104;
        for (;;) {
            uint8_t head[8];
            if (!ReadExactly(peer, head, sizeof(head), deadline)) {
                return std::nullopt;
            }
            const uint32_t length = BigEndian(head);
            const uint32_t code = BigEndian(head + 4);
            if (length == 8 && (code == kSslRequest || code == kGssRequest)) {
                if (::write(peer, "N", 1) != 1) {
                    return std::nullopt;
                }
                continue;
            }
            if (length < 8 || length > 10000) {
                return std::nullopt;
            }
            std::string startup(length - 8, '\0');
            if (!ReadExactly(peer, startup.data(), startup.size(), deadline)) {
                return std::nullopt;
            }
            break;
        }
        // AuthenticationCleartextPassword.
        const uint8_t ask[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
        if (::write(peer, ask, sizeof(ask)) != static_cast<ssize_t>(sizeof(ask))) {
            return std::nullopt;
        }
        uint8_t head[5];
        if (!ReadExactly(peer, head, sizeof(head), deadline) || head[0] != 'p') {
            return std::nullopt;
        }
        const uint32_t length = BigEndian(head + 1);
        if (length < 5 || length > 10000) {
            return std::nullopt;
        }
        std::string password(length - 4, '\0');
        if (!ReadExactly(peer, password.data(), password.size(), deadline)) {
            return std::nullopt;
        }
        if (!password.empty() && password.back() == '\0') {
            password.pop_back();
        }
        return password;
    }

    int m_nSocket = -1;
    int32_t m_nPort = 0;
};

// The fixture's database and the fake listener are data sources of the
// servers' own odbc.ini, written before they start: the driver manager
// reads it once per process.
class AdminConnectionsEndToEndTest : public nb_admin_client::AdminSessionSuite {
protected:
    static constexpr const char kFakeSource[] = "FakeListener";

    static void SetUpTestSuite() {
        s_pDatabase = new NBPgTestDatabase();
        s_pListener = new CFakePgListener();
        s_pFolder = new NBTempFolder();
        if (s_pDatabase->Ok() && s_pFolder->Ok()) {
            const NBPgCluster* cluster = NBPgCluster::Get();
            const std::string ini = s_pFolder->Path("odbc.ini");
            WriteWholeFile(ini, "[" + s_pDatabase->DataSource() +
                                    "]\nDriver=PostgreSQL Unicode\nServername=" +
                                    cluster->m_strHost + "\nPort=" + cluster->m_strPort +
                                    "\nDatabase=" + s_pDatabase->Name() + "\n[" + kFakeSource +
                                    "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" +
                                    std::to_string(s_pListener->Port()) +
                                    "\nDatabase=" + s_pDatabase->Name() + "\n");
            s_pIni = new NBScopedEnv("ODBCINI", ini.c_str());
        }
        AdminSessionSuite::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        AdminSessionSuite::TearDownTestSuite();
        delete s_pIni;
        delete s_pFolder;
        delete s_pListener;
        delete s_pDatabase;
        s_pIni = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_pDatabase->Ok()) << s_pDatabase->Error();
        ASSERT_NE(s_pIni, nullptr);
        ASSERT_GT(s_pListener->Port(), 0);
        AdminSessionSuite::SetUp();
    }

    // The options sheet open with the fixture's definition stored at index
    // 1, stored through 288, 290 and 147 the first time.
    static void OpenSheetWithStoredDefinition(CAdminClient& admin) {
        auto sheet = AnswerAs<CNBRequestAdminLoadEditServerDbOptionsResp>(
            admin.AskType(kMsgTypeAdminLoadEditServerDbOptions));
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->GetStatus(), 0) << sheet->GetMessageText().GetText();
        if (sheet->m_connections.GetCount() > 0) {
            ASSERT_EQ(sheet->m_connections.GetConnectionAt(1)->m_strDataSource,
                      s_pDatabase->DataSource().c_str());
            return;
        }
        CNBRequestAdminAddEditRDBMSConnection open;
        auto opened = AnswerAs<CNBRequestAdminAddEditRDBMSConnectionResp>(admin.Ask(open));
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->m_nConnectionId, 1);
        CNBRequestAdminUpdateRDBMSConnection update;
        update.m_nConnectionId = 1;
        update.m_connection.m_strDataSource = s_pDatabase->DataSource().c_str();
        update.m_connection.m_strUserName = s_pDatabase->User().c_str();
        update.m_connection.m_strPassword = s_pDatabase->Password().c_str();
        std::unique_ptr<CNBRequest> updated = admin.Ask(update);
        ASSERT_EQ(CAdminClient::Status(updated), 0) << CAdminClient::Text(updated);
        std::unique_ptr<CNBRequest> saved = admin.AskType(kMsgTypeAdminSaveEditServerDbOptions);
        ASSERT_EQ(CAdminClient::Status(saved), 0) << CAdminClient::Text(saved);
        OpenSheetWithStoredDefinition(admin);
    }
    static std::string Mask() { return std::string(s_pDatabase->Password().size(), '*'); }
    // 287 for index 1 with the fixture's user.
    static std::unique_ptr<CNBRequestTestConnectionResp> Test(CAdminClient& admin,
                                                              const std::string& dataSource,
                                                              const std::string& password,
                                                              const char* host = "") {
        CNBRequestTestConnection test;
        test.m_nConnectionId = 1;
        test.m_connection.m_strDataSource = dataSource.c_str();
        test.m_connection.m_strUserName = s_pDatabase->User().c_str();
        test.m_connection.m_strPassword = password.c_str();
        test.m_connection.m_strHostName = host;
        return AnswerAs<CNBRequestTestConnectionResp>(admin.Ask(test));
    }

    static inline NBPgTestDatabase* s_pDatabase = nullptr;
    static inline CFakePgListener* s_pListener = nullptr;
    static inline NBTempFolder* s_pFolder = nullptr;
    static inline NBScopedEnv* s_pIni = nullptr;
};

TEST_F(AdminConnectionsEndToEndTest, StoredDefinitionTestsWithItsMaskAndFailsWithAWrongPassword) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    ASSERT_NO_FATAL_FAILURE(OpenSheetWithStoredDefinition(admin));
    CNBRequestAdminAddEditRDBMSConnection open;
    open.m_nValue = 1;
    auto opened = AnswerAs<CNBRequestAdminAddEditRDBMSConnectionResp>(admin.Ask(open));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->GetStatus(), 0);
    EXPECT_EQ(opened->m_connection.m_strPassword, Mask().c_str());

    auto passed = Test(admin, s_pDatabase->DataSource(), Mask());
    ASSERT_NE(passed, nullptr);
    EXPECT_EQ(passed->GetStatus(), 0);
    EXPECT_EQ(passed->m_nResult, kConnectionTestPassed) << passed->m_strReport.GetText();
    EXPECT_EQ(passed->m_strReport, "The RDBMS connection was successful.\r\n");
    EXPECT_EQ(passed->m_connection.m_strPassword, Mask().c_str());

    auto failed = Test(admin, s_pDatabase->DataSource(), "not-" + s_pDatabase->Password());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetStatus(), 0);
    EXPECT_EQ(failed->m_nResult, kConnectionTestFailed);
    EXPECT_NE(std::string(failed->m_strReport.GetText()).find("The RDBMS connection failed."),
              std::string::npos)
        << failed->m_strReport.GetText();
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminCancelEditServerDbOptions)), 0);
    EXPECT_EQ(admin.LogOff(), 0);
}

TEST_F(AdminConnectionsEndToEndTest, MaskOrPlaceholderForAnotherConnectionGoesAsSent) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    ASSERT_NO_FATAL_FAILURE(OpenSheetWithStoredDefinition(admin));
    for (const std::string& sent : {Mask(), std::string("********")}) {
        SCOPED_TRACE(sent);
        std::optional<std::string> caught;
        std::thread listen([&] { caught = s_pListener->CatchPassword(std::chrono::seconds(30)); });
        auto answer = Test(admin, kFakeSource, sent);
        listen.join();
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->m_nResult, kConnectionTestFailed);
        ASSERT_TRUE(caught.has_value()) << answer->m_strReport.GetText();
        EXPECT_EQ(*caught, sent);
        EXPECT_NE(*caught, s_pDatabase->Password());

        // Its own data source under another host: the stored password is
        // not used either, so the real server refuses the text.
        auto elsewhere = Test(admin, s_pDatabase->DataSource(), sent, "elsewhere");
        ASSERT_NE(elsewhere, nullptr);
        EXPECT_EQ(elsewhere->m_nResult, kConnectionTestFailed) << elsewhere->m_strReport.GetText();
    }
    EXPECT_EQ(CAdminClient::Status(admin.AskType(kMsgTypeAdminCancelEditServerDbOptions)), 0);
    EXPECT_EQ(admin.LogOff(), 0);
}

}  // namespace nb_admin_connections_end_to_end_test
