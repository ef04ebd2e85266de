// The account server run as a program, converted over loopback by a
// kind-22 client: its live native database into PostgreSQL and back with
// the converted location taken into use and the server restarted on it,
// a destination's earlier database kept in "old", and a changed location
// saved from the options edit object and taken at the next start.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/kh_location_test_support.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/crypto/scramble.h"
#include "common/registry/program_keys.h"
#include "model/serverdb/server_db_location.h"
#include "platform/registry/key_store.h"
#include "serverbase/app/server_app_ind.h"
#include "serverbase/tables/connection_types.h"
#include "tests/accountserver/keyholm_admin_client.h"
#include "tests/support/keyholm_home.h"
#include "tests/support/kh_db_dump.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_conversion_round_trip_test {

namespace fs = std::filesystem;
using nb_keyholm_admin_client::AdminClient;
using nb_keyholm_admin_client::As;
using nb_keyholm_admin_client::ProductExchange;
using nb_keyholm_admin_client::StatusOf;
using nb_keyholm_admin_client::TextOf;

constexpr char kAdministrator[] = "Administrator";
constexpr char kPlaceholder[] = "********";
constexpr char kKey[] = "the key of this installation";
constexpr char kSchemaFile[] = KEYHOLM_SQL_DIR "/PostgreSQL/KHServerDB.sql";

// The status polls of one conversion.
struct Polled {
    int32_t code = 12;
    std::string lines;
    bool quietPollEmpty = false;
};

// A dump split into the log rows and everything else.
struct Content {
    std::string rest;
    std::set<std::string> log;
};

Content Split(const std::string& dump) {
    Content content;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("log ", 0) == 0) {
            content.log.insert(line);
        } else {
            content.rest += line + '\n';
        }
    }
    return content;
}

class KeyholmConversionRoundTripTest : public ::testing::Test {
protected:
    KeyholmConversionRoundTripTest() : m_db("UTF8", kSchemaFile) {}

    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
        // The installation's key, in the settings before the first start,
        // seals what this process writes and reads as the server does.
        // Held for the fixture's life: the server stops and starts again on it.
        m_nPort = m_portHold.GetPort();
        ASSERT_NE(m_nPort, 0);
        ASSERT_TRUE(
            WriteLoopbackKeyholmSettings(m_home, m_nPort, {{kPasswordStoreKeySetting, kKey}}));
        m_strShippedKey = GetPasswordStoreKey();
        SetPasswordStoreKey(CNBString(kKey));
        CKHServerDbBuilder builder(false, "");
        builder.SetLocation(*NBKHPgLocation(m_db));
        ASSERT_TRUE(builder.BuildServerDb());
        m_strRoot = fs::canonical(m_home.Root()).string();
        m_host.m_bConverting = true;
        m_link = std::make_unique<CNBLoopbackKeyholmLink>(m_nPort);
        SetKeyholmLink(m_link.get());
    }
    void TearDown() override {
        m_server.reset();
        SetKeyholmLink(nullptr);
        SetPasswordStoreKey(m_strShippedKey);
    }

    // A native database under base/KeyholmServDb/ with a deleted user, a
    // deleted log row, options and LDAP servers; its dump.
    std::string SeedNative(const std::string& base) {
        CKeyholmDB db(m_host);
        EXPECT_TRUE(db.OpenServerDatabase(kConnectionTypeNative, CNBString(base.c_str()), true));
        auto kept = nb_kh_db_dump::NewUser("alee", 2);
        kept->SetEnabled(true);
        EXPECT_GT(db.SaveUserRecord(kept.get(), true), 0);
        auto gone = nb_kh_db_dump::NewUser("blee", 1);
        const int32_t goneId = db.SaveUserRecord(gone.get(), true);
        EXPECT_GT(goneId, 0);
        EXPECT_TRUE(db.DeleteUserRecord(goneId, CHVDateTime(CHVBaseDateTime::kKindNow)));
        auto third = nb_kh_db_dump::NewUser("clee", 0);
        EXPECT_GT(db.SaveUserRecord(third.get(), true), 0);
        CKHDbOptions options;
        EXPECT_TRUE(db.ReadKHDbOptions(options));
        options.GetPasswordOptions().m_nMinLength = 6;
        EXPECT_TRUE(db.SaveNBDbOptions(options, true));
        EXPECT_TRUE(nb_kh_db_dump::SeedLogAndLdapServers(db));
        std::string text = nb_kh_db_dump::Dump(db);
        db.Close();
        db.CleanupForConversionUpgradeMove();
        return text;
    }
    std::string DumpOf(const std::string& directory) {
        CKeyholmDB copy(m_host);
        EXPECT_TRUE(copy.Initialize(*NBKHNativeLocation(directory), true, true)) << directory;
        std::string text = nb_kh_db_dump::Dump(copy);
        copy.Close();
        copy.CleanupForConversionUpgradeMove();
        return text;
    }
    std::string LiveDir() const { return m_strRoot + "/KeyholmServDb/"; }

    // Each start is awaited in a fresh start-up log.
    void StartServer() {
        fs::remove(m_home.Path("log/KHStartup.log"));
        m_server = std::make_unique<NBServerProcess>(KEYHOLM_SERVER_PROGRAM);
        ASSERT_TRUE(m_server->Start(m_home.Root()));
        ASSERT_TRUE(WaitForKeyholmStart(m_home)) << ReadWholeFile(m_home.Path("log/KHStartup.log"));
    }
    void StopServer() {
        m_server->Signal(SIGTERM);
        EXPECT_EQ(m_server->Wait(std::chrono::seconds(90)), 0);
        m_server.reset();
    }

    std::string StoredSetting(const char* name) { return StoredKeyholmSetting(m_home, name); }
    std::string StoredSecret(const char* name) {
        CNBString clear;
        const std::string sealed = StoredSetting(name);
        if (!sealed.empty() &&
            !UnscrambleText(sealed.c_str(), clear,
                            CHVConfigurableServerDbServerAppInd::kCredentialStrength)) {
            return "<unreadable>";
        }
        clear.TrimRight();
        return clear.GetText();
    }

    int UserLogon(const char* login, const char* password) {
        CKHRequestUserLogon logon;
        logon.m_strLoginName = login;
        logon.m_strPassword = password;
        return ProductExchange(logon);
    }
    bool ProductServerLogon() {
        CNBKeyholmConnection connection;
        const CNBString password;
        return connection.HandleSendRequestToServer("127.0.0.1", m_nPort, &password);
    }

    // 2108 from its own administrator session, then 2109 until the worker
    // ends and once more without progress.
    Polled Convert(const CServerDbLocation& destination, bool useConverted, AdminClient& admin) {
        Polled polled;
        CKHAdminRequestStartServerDBConversion start;
        destination.CopyTo(start.m_location);
        start.m_bFlag = useConverted;
        auto started = admin.Send(start);
        EXPECT_EQ(StatusOf(started), 0) << TextOf(started);
        if (StatusOf(started) != 0) {
            polled.code = -1;
            return polled;
        }
        CKHAdminRequestGetServerDBConvertStatus poll;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (polled.code == 12 && std::chrono::steady_clock::now() < deadline) {
            auto status = admin.Send(poll);
            EXPECT_EQ(StatusOf(status), 0);
            const auto& answer = As<CKHAdminRequestGetServerDBConvertStatusResp>(status);
            polled.code = answer.m_nStatus;
            polled.lines += answer.m_strNotes.GetText();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        auto quiet = admin.Send(poll);
        polled.quietPollEmpty =
            As<CKHAdminRequestGetServerDBConvertStatusResp>(quiet).m_strNotes.IsEmpty();
        return polled;
    }
    static void ExpectStampedLines(const Polled& polled) {
        ASSERT_FALSE(polled.lines.empty());
        std::istringstream in(polled.lines);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line == "\r") {
                continue;
            }
            EXPECT_EQ(line.front(), '[') << line;
            EXPECT_NE(line.find("] "), std::string::npos) << line;
        }
        EXPECT_TRUE(polled.quietPollEmpty);
    }

    CServerDbLocation& Postgres(CServerDbLocation& location, const char* password) {
        location.m_nType = CServerDbLocation::kODBC;
        location.m_nVendor = kVendorPostgreSQL;
        location.m_strDataSource = m_db.DataSource().c_str();
        location.m_strUserName = m_db.User().c_str();
        location.m_strPassword = password;
        return location;
    }
    bool FolderHoldsFiles(const std::string& folder) {
        return fs::is_directory(folder) && !fs::is_empty(folder);
    }
    // 2100's edit object, copied into edit as the administration program
    // keeps it for 2101.
    void EditObject(AdminClient& admin, CKHOptionsEditObj& edit) {
        CKHReqAdminGetKHOptionsEditObj get;
        auto answer = admin.Send(get);
        EXPECT_EQ(StatusOf(answer), 0) << TextOf(answer);
        const auto& shown = As<CKHReqAdminGetKHOptionsEditObjResp>(answer).m_editObj;
        shown.m_configuredLocation.CopyTo(edit.m_configuredLocation);
        shown.m_currentLocation.CopyTo(edit.m_currentLocation);
        edit.m_options = shown.m_options;
        edit.m_nNTSystem = shown.m_nNTSystem;
        edit.m_supportOptions = shown.m_supportOptions;
        edit.m_strValidatePooledConnectionMinutes = shown.m_strValidatePooledConnectionMinutes;
    }

    NBTempFolder m_home;
    NBPgTestDatabase m_db;
    NBScopedEnv m_env{kNBRegistryMachineEnv, m_home.Path("registry")};
    NBKHTestDbHost m_host;
    CNBString m_strShippedKey;
    std::string m_strRoot;
    NBLoopbackPortHold m_portHold;
    int32_t m_nPort = 0;
    std::unique_ptr<CNBLoopbackKeyholmLink> m_link;
    std::unique_ptr<NBServerProcess> m_server;
};

// The live native database into PostgreSQL and back, each time taken into
// use and the server restarted on it; meanwhile a destination holding a
// database keeps it in "old", then "old1".
TEST_F(KeyholmConversionRoundTripTest, TheLiveDatabaseGoesToPostgresAndBackIntoUse) {
    // A conversion destination holds the tables without rows.
    for (const char* table : {"KHUSER", "SERVOPTN", "PHONEEMAILTYPE", "PHONENUM", "EMAIL",
                              "OLDPASSWORD", "MSGLOG", "KHLDAPSERVER", "OLDUSERNAME"}) {
        m_db.Exec(std::string("DELETE FROM ") + table);
    }
    const std::string seeded = SeedNative(m_strRoot);
    StartServer();
    ASSERT_EQ(UserLogon("alee", "secret"), 0);
    ASSERT_TRUE(ProductServerLogon());
    {
        AdminClient admin(m_nPort);
        ASSERT_TRUE(admin.Connected());
        ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
        CServerDbLocation destination;
        const Polled polled = Convert(Postgres(destination, m_db.Password().c_str()), true, admin);
        ASSERT_EQ(polled.code, 13) << polled.lines;
        ExpectStampedLines(polled);
        EXPECT_EQ(StoredSetting("ServerDbType"), "2");
        EXPECT_EQ(StoredSetting("DBName"), m_db.DataSource());

        // Until the restart the old database is closed to everyone but the
        // converting administrator in a location session.
        EXPECT_NE(UserLogon("alee", "secret"), 0);
        EXPECT_FALSE(ProductServerLogon());
        // Any other session of the administrator is refused its requests.
        const struct {
            bool locationSession;
            const char* refusal;
        } sessions[] = {
            {false, "Users cannot login to this server until it is restarted."},
            {true,
             "This command is not supported while logged in to edit the server database "
             "location."},
        };
        for (const auto& session : sessions) {
            AdminClient again(m_nPort);
            ASSERT_TRUE(again.Connected());
            ASSERT_EQ(again.Logon(kAdministrator, "", true, session.locationSession), 0);
            CKHReqAdminGetKHOptionsEditObj edit;
            auto refused = again.Send(edit);
            EXPECT_EQ(StatusOf(refused), 15) << session.locationSession;
            EXPECT_EQ(TextOf(refused), session.refusal);
        }
        // The location session is served its own requests.
        AdminClient location(m_nPort);
        ASSERT_TRUE(location.Connected());
        ASSERT_EQ(location.Logon(kAdministrator, "", true, true), 0);
        CKHReqAdminGetServerDbLocation shown;
        EXPECT_EQ(StatusOf(location.Send(shown)), 0);
    }
    StopServer();

    // On PostgreSQL now; the native directory is set aside so the way back
    // lands in a fresh one.
    fs::rename(m_strRoot + "/KeyholmServDb", m_strRoot + "/first");
    StartServer();
    EXPECT_FALSE(fs::exists(LiveDir()));
    EXPECT_EQ(UserLogon("alee", "secret"), 0);
    {
        AdminClient admin(m_nPort);
        ASSERT_TRUE(admin.Connected());
        ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
        CKHOptionsEditObj edit;
        EditObject(admin, edit);
        EXPECT_EQ(edit.m_currentLocation.m_nType, CServerDbLocation::kODBC);
        EXPECT_FALSE(edit.m_configuredLocation.DiffersFrom(edit.m_currentLocation, true));

        // A destination that holds a database: its files go to "old", then
        // to "old1".
        const std::string spare = m_strRoot + "/spare/KeyholmServDb/";
        fs::create_directory(m_strRoot + "/spare");
        SeedNative(m_strRoot + "/spare");
        for (const char* kept : {"old/", "old1/"}) {
            const Polled polled = Convert(*NBKHNativeLocation(spare), false, admin);
            EXPECT_EQ(polled.code, 13) << polled.lines;
            EXPECT_TRUE(FolderHoldsFiles(spare + kept)) << kept;
        }
        EXPECT_EQ(Split(DumpOf(spare)).rest, Split(seeded).rest);
        EXPECT_EQ(StoredSetting("ServerDbType"), "2");

        const Polled polled = Convert(*NBKHNativeLocation(LiveDir()), true, admin);
        ASSERT_EQ(polled.code, 13) << polled.lines;
        ExpectStampedLines(polled);
        EXPECT_EQ(StoredSetting("ServerDbType"), "1");
    }
    StopServer();

    StartServer();
    EXPECT_EQ(UserLogon("alee", "secret"), 0);
    {
        AdminClient admin(m_nPort);
        ASSERT_TRUE(admin.Connected());
        ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
        CKHOptionsEditObj edit;
        EditObject(admin, edit);
        EXPECT_EQ(edit.m_currentLocation.m_nType, CServerDbLocation::kNative);
    }
    StopServer();

    // Everything arrived; the servers only added log rows of their own.
    const Content before = Split(seeded);
    const Content after = Split(DumpOf(LiveDir()));
    EXPECT_EQ(after.rest, before.rest);
    for (const std::string& row : before.log) {
        EXPECT_EQ(after.log.count(row), 1u) << row;
    }
}

// A changed location saved from the options edit object waits for the next
// start; a placeholder keeps the stored password only for the same
// connection.
TEST_F(KeyholmConversionRoundTripTest, ASavedLocationIsPendingUntilTheNextStart) {
    StartServer();
    {
        AdminClient admin(m_nPort);
        ASSERT_TRUE(admin.Connected());
        ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
        CKHReqAdminSaveKHOptionsEditObj save;
        EditObject(admin, save.m_editObj);
        EXPECT_FALSE(save.m_editObj.m_configuredLocation.DiffersFrom(
            save.m_editObj.m_currentLocation, true));
        Postgres(save.m_editObj.m_configuredLocation, m_db.Password().c_str());
        auto saved = admin.Send(save);
        ASSERT_EQ(StatusOf(saved), 0) << TextOf(saved);
        EXPECT_EQ(StoredSetting("ServerDbType"), "2");
        EXPECT_EQ(StoredSecret("DBPassword"), m_db.Password());

        CKHOptionsEditObj shown;
        EditObject(admin, shown);
        EXPECT_EQ(shown.m_configuredLocation.m_nType, CServerDbLocation::kODBC);
        EXPECT_STREQ(shown.m_configuredLocation.m_strPassword.GetText(), kPlaceholder);
        EXPECT_EQ(shown.m_currentLocation.m_nType, CServerDbLocation::kNative);
        EXPECT_TRUE(shown.m_configuredLocation.DiffersFrom(shown.m_currentLocation, true));

        // The placeholder back for the same connection keeps the password;
        // for another user it carries nothing over.
        CKHReqAdminSaveKHOptionsEditObj again;
        EditObject(admin, again.m_editObj);
        Postgres(again.m_editObj.m_configuredLocation, kPlaceholder);
        ASSERT_EQ(StatusOf(admin.Send(again)), 0);
        EXPECT_EQ(StoredSecret("DBPassword"), m_db.Password());
        EXPECT_EQ(StoredSecret("DBUsername"), m_db.User());
        again.m_editObj.m_configuredLocation.m_strUserName = "someone_else";
        admin.Send(again);
        EXPECT_FALSE(StoredSecret("DBUsername") == "someone_else" &&
                     StoredSecret("DBPassword") == m_db.Password());
        Postgres(again.m_editObj.m_configuredLocation, m_db.Password().c_str());
        ASSERT_EQ(StatusOf(admin.Send(again)), 0);
    }
    StopServer();

    StartServer();
    AdminClient admin(m_nPort);
    ASSERT_TRUE(admin.Connected());
    ASSERT_EQ(admin.Logon(kAdministrator, ""), 0);
    CKHOptionsEditObj shown;
    EditObject(admin, shown);
    EXPECT_EQ(shown.m_currentLocation.m_nType, CServerDbLocation::kODBC);
    EXPECT_FALSE(shown.m_configuredLocation.DiffersFrom(shown.m_currentLocation, true));
    StopServer();
}

}  // namespace nb_keyholm_conversion_round_trip_test
