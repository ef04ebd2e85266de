// The account server as a program on a PostgreSQL location: its database
// built on a fresh database of the fixture's cluster, the location in its
// settings, and users saved and logged on over loopback, checked through psql.

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/database/qt_kh_tables.h"
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/crypto/scramble.h"
#include "common/registry/program_keys.h"
#include "model/serverdb/server_db_location.h"
#include "platform/registry/key_store.h"
#include "serverbase/app/server_app_ind.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_rdbms_test {

// Runs the server program in a temporary home against a PostgreSQL database and talks to it over
// loopback. SetUp builds the account database first, then writes port, location and scrambled
// credentials to a machine registry inside that home, and last points the process-wide link at the
// port. The test may send requests once WaitForLog has seen the initialized line in the startup
// log. Each request goes through Exchange on its own connection, and its effect is read from the
// answer's status or from the database itself.
constexpr auto kStartBound = std::chrono::seconds(90);
constexpr char kInitializedLine[] = "Keyholm initialized. Accepting connection requests.";
constexpr char kSchemaFile[] = KEYHOLM_SQL_DIR "/PostgreSQL/KHServerDB.sql";

class KeyholmRdbmsTest : public ::testing::Test {
protected:
    KeyholmRdbmsTest() : m_db("UTF8", kSchemaFile) {}

    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
        // The builder gets the credentials as plain text and runs before the server starts, so the
        // server finds a finished schema when it opens the location.
        CServerDbLocation location;
        location.m_nType = kConnectionTypeODBC;
        location.m_nVendor = kVendorPostgreSQL;
        location.m_strDataSource.Assign(m_db.DataSource().c_str());
        location.m_strUserName.Assign(m_db.User().c_str());
        location.m_strPassword.Assign(m_db.Password().c_str());
        CKHServerDbBuilder builder(false, "");
        builder.SetLocation(location);
        ASSERT_TRUE(builder.BuildServerDb());

        m_env.emplace(kNBRegistryMachineEnv, m_home.Path("registry"));
        m_nPort = NBFreeLoopbackPort();
        ASSERT_NE(m_nPort, 0);
        const int32_t discoveryPort = NBFreeLoopbackPort(SOCK_DGRAM);
        using Ind = CHVConfigurableServerDbServerAppInd;
        // The settings hold the credentials scrambled, unlike the builder's location. Padding and
        // strength come from the constants of the server's own settings class, and user name and
        // password each have a separate padding constant.
        CNBString user;
        CNBString password;
        ASSERT_TRUE(ScrambleText(m_db.User().c_str(), user, Ind::kUserNamePadding,
                                 Ind::kCredentialStrength));
        ASSERT_TRUE(ScrambleText(m_db.Password().c_str(), password, Ind::kPasswordPadding,
                                 Ind::kCredentialStrength));
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", std::to_string(m_nPort)},
            {"DiscoveryPort", std::to_string(discoveryPort)},
            {"ServerListenAddress", "127.0.0.1"},
            {"FailedLogonDelayMs", "0"},
            {"ServerDbType", std::to_string(kConnectionTypeODBC)},
            {"DBName", m_db.DataSource()},
            {"DBUsername", user.GetText()},
            {"DBPassword", password.GetText()},
        };
        for (const auto& [name, value] : values) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                                       CNBRegValue::Text(value)));
        }
        // The link is registered as a raw pointer, so m_link has to live until TearDown has
        // cleared it.
        m_link = std::make_unique<CNBLoopbackKeyholmLink>(m_nPort);
        SetKeyholmLink(m_link.get());
    }
    void TearDown() override { SetKeyholmLink(nullptr); }

    std::string Log() const { return ReadWholeFile(m_home.Path("log/KHStartup.log")); }
    // Rereads the whole log about every 50 ms and gives up with false after kStartBound.
    bool WaitForLog(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kStartBound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The answer's status, or 1000 and the connection's when none came.
    int Exchange(CNBRequest& request) {
        CNBKeyholmConnection connection;
        const CNBString password;
        std::unique_ptr<CNBRequest> answer;
        connection.HandleSendRequest(&request, &answer, {}, false, false, &password);
        // A missing answer and one of another type both fail the cast. Adding 1000 keeps
        // connection statuses apart from the server's: connection status 12 gives 1012, while an
        // answered refusal stays 3 or 4.
        if (auto* response = dynamic_cast<CNBRequestResponse*>(answer.get())) {
            return response->GetStatus();
        }
        return 1000 + connection.GetLastStatus();
    }

    NBTempFolder m_home;
    NBPgTestDatabase m_db;
    std::optional<NBScopedEnv> m_env;
    std::unique_ptr<CNBLoopbackKeyholmLink> m_link;
    int32_t m_nPort = 0;
};

TEST_F(KeyholmRdbmsTest, TheServerOnAPostgreSQLLocationSavesAndLogsOnUsers) {
    // As a local, the server object is destroyed before TearDown and the fixture's members, even
    // when an ASSERT leaves the test early.
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    ASSERT_TRUE(server.Start(m_home.Root()));
    ASSERT_TRUE(WaitForLog(kInitializedLine)) << Log();
    // The location is the database's: nothing was built in the home.
    EXPECT_FALSE(std::filesystem::exists(m_home.Path("KeyholmServDb")));
    EXPECT_EQ(m_db.Query("SELECT COUNT(*) FROM SERVERID WHERE ServUUID IS NOT NULL"), "1");

    auto user = std::make_unique<CHVUser>();
    user->SetLoginName("pgrace");
    user->SetFirstName("Grace");
    user->SetLastName("Hopper");
    user->SetPassword("Harbour7");
    user->SetEnabled(true);
    CKHRequestSaveUser save;
    save.m_user.Own(std::move(user));
    save.m_bNewUser = true;
    ASSERT_EQ(Exchange(save), 0);
    // The brackets make the single space in Notes visible; a NULL would turn the whole
    // concatenation into NULL. 4294967295 is the largest unsigned 32-bit value, too big for a
    // signed 32-bit column.
    EXPECT_EQ(m_db.Query("SELECT FirstName, LDAPSrvID, '[' || Notes || ']' FROM KHUSER WHERE "
                         "LastName = 'Hopper'"),
              "Grace|4294967295|[ ]");

    // The password was saved as "Harbour7" and "harbour7" logs on, so letter case does not count.
    // A wrong password gives 4, an unknown login name 3.
    const struct {
        const char* login;
        const char* password;
        int status;
    } logons[] = {{"pgrace", "harbour7", 0}, {"pgrace", "wrong", 4}, {"nobody", "x", 3}};
    for (const auto& logon : logons) {
        CKHRequestUserLogon request;
        request.m_strLoginName = logon.login;
        request.m_strPassword = logon.password;
        EXPECT_EQ(Exchange(request), logon.status) << logon.login << " " << logon.password;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(std::chrono::seconds(90)), 0);
}

}  // namespace nb_keyholm_rdbms_test
