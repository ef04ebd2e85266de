// The account server started on an old ("1.0b") native account database:
// it upgrades the database in place before it opens it, keeps the old files
// in "old", and serves the upgraded users; a database it cannot upgrade
// leaves it running without one, still listening.

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/crypto/scramble.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/fixtures/keyholm10b/keyholm10b_db.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_upgrade_test {

using nb_keyholm10b_fixture::Keyholm10bDb;
using nb_keyholm10b_fixture::User10b;
using nb_keyholm10b_fixture::UserRow;

constexpr auto kStartBound = std::chrono::seconds(90);
// The installation's own key, under which the old database was sealed.
constexpr char kInstallationKey[] = "dGVzdCBpbnN0YWxsYXRpb24ga2V5IGZvciB1cGdyYWRl";
constexpr char kInitializedLine[] = "Keyholm initialized. Accepting connection requests.";
constexpr char kAttemptWarning[] = "Keyholm will attempt to auto-upgrade its database.";
constexpr char kUpgradedWarning[] =
    "Keyholm auto-upgraded its database to current version. Old database was backed-up to a "
    "sub-directory.";

class KeyholmUpgradeStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        m_env.emplace(kNBRegistryMachineEnv, m_home.Path("registry"));
        m_nPort = NBFreeLoopbackPort();
        ASSERT_NE(m_nPort, 0);
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", std::to_string(m_nPort)},
            {"DiscoveryPort", std::to_string(NBFreeLoopbackPort(SOCK_DGRAM))},
            {"ServerListenAddress", "127.0.0.1"},
            {"FailedLogonDelayMs", "0"},
            {kPasswordStoreKeySetting, kInstallationKey},
        };
        for (const auto& [name, value] : values) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                                       CNBRegValue::Text(value)));
        }
        m_link = std::make_unique<CNBLoopbackKeyholmLink>(m_nPort);
        SetKeyholmLink(m_link.get());
        m_strDbDir = m_home.Path("KeyholmServDb/");
        std::filesystem::create_directories(m_strDbDir);
    }
    void TearDown() override { SetKeyholmLink(nullptr); }

    std::string Log() const { return ReadWholeFile(m_home.Path("log/KHStartup.log")); }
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
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

    // A user logon through 2094 on a connection of its own: the answer's
    // status, or 1000 plus the connection's when none came.
    int Logon(const char* login, const char* password) {
        CKHRequestUserLogon logon;
        logon.m_strLoginName = login;
        logon.m_strPassword = password;
        CNBKeyholmConnection connection;
        const CNBString connectionPassword;
        std::unique_ptr<CNBRequest> answer;
        connection.HandleSendRequest(&logon, &answer, {}, false, false, &connectionPassword);
        if (auto* response = dynamic_cast<CNBRequestResponse*>(answer.get())) {
            return response->GetStatus();
        }
        return 1000 + connection.GetLastStatus();
    }

    std::map<std::string, std::string> DbFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_strDbDir)) {
            if (entry.is_regular_file()) {
                files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
            }
        }
        return files;
    }
    // Writes the old database and starts the server on it, which tries to
    // upgrade it and then accepts connections; the files as written.
    std::map<std::string, std::string> StartOn(const Keyholm10bDb& db, NBServerProcess& server) {
        nb_keyholm10b_fixture::WriteKeyholm10bDb(m_strDbDir, db);
        std::map<std::string, std::string> before = DbFiles();
        EXPECT_TRUE(server.Start(m_home.Root()));
        EXPECT_TRUE(WaitForLog(kInitializedLine)) << Log();
        EXPECT_TRUE(Logged(kAttemptWarning)) << Log();
        return before;
    }
    // Every file of the old database is in the folder, its data as it was;
    // the fixture's foreign indexes are rebuilt by the first open for writing.
    static void ExpectOldFiles(const std::map<std::string, std::string>& before,
                               const std::string& folder) {
        for (const auto& [name, bytes] : before) {
            EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
            if (!name.ends_with(".NBI")) {
                EXPECT_TRUE(ReadWholeFile(folder + name) == bytes) << name;
            }
        }
    }

    NBTempFolder m_home;
    std::optional<NBScopedEnv> m_env;
    std::unique_ptr<CNBLoopbackKeyholmLink> m_link;
    int32_t m_nPort = 0;
    std::string m_strDbDir;
};

// Rows sealed under the installation's key while it lives.
struct InstallationKeyScope {
    InstallationKeyScope() : previous(GetPasswordStoreKey()) {
        SetPasswordStoreKey(CNBString(kInstallationKey));
    }
    ~InstallationKeyScope() { SetPasswordStoreKey(previous); }
    CNBString previous;
};

TEST_F(KeyholmUpgradeStartTest, AnOldDatabaseIsUpgradedBeforeItIsOpened) {
    InstallationKeyScope key;
    Keyholm10bDb db;
    db.users.push_back(UserRow({1, "System", "Administrator", "Administrator", ""}));
    db.users.push_back(UserRow({2, "Ann", "Lee", "alee", "Harbour7"}));
    User10b directory(3, "Dir", "User", "dirk", "Harbour7");
    directory.ldap = true;
    db.users.push_back(UserRow(directory));
    User10b gone(4, "Gone", "User", "gone", "Harbour7");
    gone.deleted = true;
    db.users.push_back(UserRow(gone));
    User10b foreign(5, "Bo", "Kim", "bkim", "");
    foreign.storedPassword = nb_keyholm10b_fixture::SealUnderOtherKey("Harbour7", 7);
    db.users.push_back(UserRow(foreign));
    db.phones.push_back({{"1", "4", "1", "555-0104"}});
    db.log.push_back({{"9", "2020010208:00:00", "2", "an old entry", "0", ""}});
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    const std::map<std::string, std::string> before = StartOn(db, server);
    EXPECT_TRUE(Logged(kUpgradedWarning)) << Log();
    EXPECT_TRUE(Logged("The password of user record 5 (Bo Kim, login name bkim) could not be read"))
        << Log();

    ExpectOldFiles(before, m_strDbDir + "old/");
    // Upgraded users log on; the IsLDAP one by its own password, since it
    // has no directory association; the deleted one is gone.
    EXPECT_EQ(Logon("alee", "Harbour7"), 0);
    EXPECT_EQ(Logon("dirk", "Harbour7"), 0);
    EXPECT_EQ(Logon("gone", "Harbour7"), 3);
    // The unreadable password was not taken as one, and the user is disabled.
    EXPECT_EQ(Logon("bkim", ""), 108);
    EXPECT_EQ(Logon("bkim", "Harbour7"), 108);
}

// The database stays as it was, the server runs without it and listens.
TEST_F(KeyholmUpgradeStartTest, AFailedUpgradeLeavesTheServerListeningWithoutADatabase) {
    Keyholm10bDb db;
    db.version = "0.9z";
    db.users.push_back(UserRow({2, "Ann", "Lee", "alee", "Harbour7"}));
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    const std::map<std::string, std::string> before = StartOn(db, server);
    EXPECT_FALSE(Logged(kUpgradedWarning)) << Log();
    EXPECT_TRUE(Logged("The Server DB conversion process has encountered an unknown version!"))
        << Log();
    ExpectOldFiles(before, m_strDbDir);
    EXPECT_FALSE(std::filesystem::exists(m_strDbDir + "old"));
    // Listening, but the server logon is refused for the missing database.
    EXPECT_EQ(Logon("alee", "Harbour7"), 1012);
}

// An install without a password store key of its own in the settings: an
// old database copied in or being upgraded was sealed under the shipped key.
class KeyholmShippedKeyStartTest : public KeyholmUpgradeStartTest {
protected:
    void SetUp() override {
        KeyholmUpgradeStartTest::SetUp();
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        ASSERT_TRUE(store.DeleteValue(GetProgramKeyPath(NBProgram::kAccountServer),
                                      kPasswordStoreKeySetting));
    }
    std::string StoredKey() {
        CNBKeyStore store(NBRegHive::kMachine, m_home.Path("registry"));
        CNBRegValue value;
        return store.GetValue(GetProgramKeyPath(NBProgram::kAccountServer),
                              kPasswordStoreKeySetting, value)
                   ? value.m_strData
                   : "";
    }
};

constexpr char kOwnKeyLine[] =
    "A password store key of its own was made for this installation and stored in the machine "
    "settings.";

// The database's secrets stay readable: the shipped key is kept.
TEST_F(KeyholmShippedKeyStartTest, AnExistingDatabaseKeepsTheShippedKeyAndItsSecrets) {
    Keyholm10bDb db;
    db.users.push_back(UserRow({1, "System", "Administrator", "Administrator", ""}));
    db.users.push_back(UserRow({2, "Ann", "Lee", "alee", "Harbour7"}));
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    StartOn(db, server);
    EXPECT_TRUE(Logged(kUpgradedWarning)) << Log();
    EXPECT_FALSE(Logged("could not be read")) << Log();
    EXPECT_FALSE(Logged(kOwnKeyLine)) << Log();
    EXPECT_TRUE(StoredKey().empty() || StoredKey() == kDefaultPasswordStoreKey) << StoredKey();
    EXPECT_EQ(Logon("alee", "Harbour7"), 0);
}

// A truly fresh home (its database folder made but empty) gets a key of its own.
TEST_F(KeyholmShippedKeyStartTest, AFreshHomeGetsAKeyOfItsOwn) {
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    ASSERT_TRUE(server.Start(m_home.Root()));
    ASSERT_TRUE(WaitForLog(kInitializedLine)) << Log();
    EXPECT_TRUE(Logged(kOwnKeyLine)) << Log();
    EXPECT_FALSE(StoredKey().empty());
    EXPECT_NE(StoredKey(), kDefaultPasswordStoreKey);
}

}  // namespace nb_keyholm_upgrade_test
