/*
 * Checks how server database settings pass through the registry, which both tests redirect to a
 * temporary folder. The first writes a location through CServerDbHost, reads it back, then spoils
 * the stored password to see it rejected. The second stores an initial administrator password and
 * then creates a native server database that must take it over.
 */
#include "serverbase/database/server_db_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/log_test_support.h"
#include "common/registry/nb_registry.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_server_db_host_test {
namespace {

using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBTestServerDB;

// Loads the settings anew on each call, so a test sees what was stored and not what a host object
// holds.
CNBString ReadSetting(const char* name) {
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    CNBString value;
    settings.GetValue(name, value, 0);
    return value;
}

TEST(ServerDbHostTest, TheServerDatabasePasswordIsKeptSealedAndAForeignValueReadsEmpty) {
    NBTempFolder hive;
    // Must come before any registry use in the test. The folder is declared first and so outlives
    // the redirection.
    NBScopedEnv machine("NIMBRA_REGISTRY_MACHINE", hive.Root());
    CServerDbHost host;
    CServerDbLocation location;
    location.m_nType = kConnectionTypeODBC;
    location.m_strDataSource.Assign("NimbraServer");
    location.m_strUserName.Assign("nimbra");
    location.m_strPassword.Assign("pg-secret");
    ASSERT_TRUE(host.WriteDBOptionsToRegistry(location));
    const std::string stored = ReadSetting("ServerDbPassword").GetText();
    EXPECT_EQ(stored.find("pg-secret"), std::string::npos);
    // An empty value would also pass the search above, so both checks are needed to show that
    // something sealed was stored.
    EXPECT_FALSE(stored.empty());

    CServerDbLocation back;
    ASSERT_TRUE(host.LoadServerDbLocation(back));
    EXPECT_EQ(back.m_nType, kConnectionTypeODBC);
    EXPECT_STREQ(back.m_strDataSource.GetText(), "NimbraServer");
    EXPECT_STREQ(back.m_strUserName.GetText(), "nimbra");
    EXPECT_STREQ(back.m_strPassword.GetText(), "pg-secret");

    // A password left in clear (or altered) fails its check: empty, logged.
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    ASSERT_TRUE(settings.SetValue("ServerDbPassword", "pg-secret", 0));
    nb_log_test::LogCapture log;
    CServerDbLocation clear;
    // The read as a whole still succeeds; only the password is lost. The log line must name the
    // password without showing its value.
    ASSERT_TRUE(host.ReadDBOptionsFromRegistry(kConnectionTypeODBC, clear));
    EXPECT_TRUE(clear.m_strPassword.IsEmpty());
    const auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("server database password") != std::string::npos &&
               line.find("pg-secret") == std::string::npos;
    }));
}

TEST(ServerDbHostTest, TheInitialLocalAdminPasswordIsTheStoredOneOfANewServerDatabase) {
    NBTempFolder hive;
    NBScopedEnv machine("NIMBRA_REGISTRY_MACHINE", hive.Root());
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    // Has to be stored before Initialize below, since the password is picked up when the new
    // database is made.
    ASSERT_TRUE(settings.SetValue("InitialLocalAdminPassword", "first-pass", 0));
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeNative));
    EXPECT_TRUE(db.ValidateSuperUserPassword("first-pass"));
    EXPECT_FALSE(db.ValidateSuperUserPassword(""));
    // Still the initial one: the administrator is asked to change it.
    EXPECT_TRUE(db.GetSuperUserChangePassword());
    db.CloseAllDatabases();
}

}  // namespace
}  // namespace nb_server_db_host_test
