// The location family's shared operations: the system ODBC data sources the
// driver manager reports, and the validation of an entered location.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/string_list.h"
#include "model/serverdb/server_db_location.h"
#include "server/sessions/admin_session.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_session_location_test {

// unixODBC reads its ini files once per process, so the listing runs in a
// process of its own with a system file and a user file written for it.
void ListSourcesInThisProcess(const std::string& folder) {
    std::ofstream(folder + "/odbc.ini") << "[NimbraSystemSource]\nDriver=PostgreSQL Unicode\n\n"
                                        << "[AnotherSystemSource]\nDriver=PostgreSQL Unicode\n";
    std::ofstream(folder + "/odbcinst.ini") << "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n";
    std::ofstream(folder + "/user.ini") << "[UserOnlySource]\nDriver=PostgreSQL Unicode\n";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder + "/user.ini").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    CNBStringList names;
    if (!CNBAdminSession::ListODBCDataSources(names)) {
        std::exit(2);
    }
    bool system = false;
    bool another = false;
    bool user = false;
    for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
        const std::string name = names.GetAt(i)->GetText();
        system = system || name == "NimbraSystemSource";
        another = another || name == "AnotherSystemSource";
        user = user || name == "UserOnlySource";
    }
    std::exit(system && another && !user ? 0 : 1);
}

TEST(AdminSessionLocation, OnlySystemDataSourcesAreListed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    EXPECT_EXIT(ListSourcesInThisProcess(folder.Root()), ::testing::ExitedWithCode(0), "");
}

TEST(AdminSessionLocation, EntriesTheLocationRefusesAnswerOneWithTheirReason) {
    CNBAdminSession session;
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    CNBString message;
    EXPECT_EQ(session.ValidateServerDbLocationChange(location, true, message), 1);
    EXPECT_FALSE(message.IsEmpty());
}

}  // namespace nb_admin_session_location_test
