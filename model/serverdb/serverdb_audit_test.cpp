// The entry limits of a server database location at their edges: the
// longest accepted entry and one character more.
#include <gtest/gtest.h>

#include <string>

#include "model/serverdb/server_db_location.h"

namespace nb_serverdb_audit_test {
namespace {

// Clear comes first because it also resets the type to 0; the type and entries set after it are
// within the limits. The password is left empty, which both types accept, so when a test then
// spoils one entry, a refusal can only come from that entry.
void FillForType(CServerDbLocation& location, int16_t type) {
    location.Clear();
    location.m_nType = type;
    location.m_strDataSource.Assign("SVC");
    location.m_strUserName.Assign("nimbra");
    location.m_strHostName.Assign("db1");
    location.m_strPort.Assign("1521");
    location.m_strDirectory.Assign("ServerDB");
}

TEST(ServerDbLocationLimits, EachEntryIsAcceptedUpToItsLimitAndRefusedBeyond) {
    using Member = CNBString CServerDbLocation::*;
    // The member pointer lets one loop overwrite whichever entry a row names with a text of the
    // given length. Edges come in pairs where both are tested, such as 5 and 6 for the Oracle
    // port; length 0 tests the lower edge of a required entry.
    struct Case {
        const char* name;
        int16_t type;
        Member member;
        size_t length;
        const char* message;  // "" when accepted
    } cases[] = {
        {"odbc source", CServerDbLocation::kODBC, &CServerDbLocation::m_strDataSource, 32, ""},
        {"odbc source", CServerDbLocation::kODBC, &CServerDbLocation::m_strDataSource, 33,
         "The data source name must be between 1 and 32 character(s). Please enter a valid data "
         "source name."},
        {"oracle service", CServerDbLocation::kOracle, &CServerDbLocation::m_strDataSource, 1, ""},
        {"oracle service", CServerDbLocation::kOracle, &CServerDbLocation::m_strDataSource, 32, ""},
        {"oracle service", CServerDbLocation::kOracle, &CServerDbLocation::m_strDataSource, 0,
         "The service name must be between 1 and 32 character(s). Please enter a valid service "
         "name."},
        {"password", CServerDbLocation::kODBC, &CServerDbLocation::m_strPassword, 64, ""},
        {"password", CServerDbLocation::kOracle, &CServerDbLocation::m_strPassword, 65,
         "The password cannot be larger than 64 character(s). Please enter a valid password."},
        {"oracle host", CServerDbLocation::kOracle, &CServerDbLocation::m_strHostName, 128, ""},
        {"oracle host", CServerDbLocation::kOracle, &CServerDbLocation::m_strHostName, 129,
         "The hostname must be between 1 and 128 character(s). Please enter a valid hostname."},
        {"oracle port", CServerDbLocation::kOracle, &CServerDbLocation::m_strPort, 5, ""},
        {"oracle port", CServerDbLocation::kOracle, &CServerDbLocation::m_strPort, 6,
         "The port must be between 1 and 5 character(s). Please enter a valid port."},
        {"oracle user", CServerDbLocation::kOracle, &CServerDbLocation::m_strUserName, 128, ""},
        {"oracle user", CServerDbLocation::kOracle, &CServerDbLocation::m_strUserName, 129,
         "The username must be between 1 and 128 character(s). Please enter a valid username."},
        {"odbc user", CServerDbLocation::kODBC, &CServerDbLocation::m_strUserName, 128, ""},
        // ODBC has no host or port: any length passes.
        {"odbc host", CServerDbLocation::kODBC, &CServerDbLocation::m_strHostName, 500, ""},
        {"odbc port", CServerDbLocation::kODBC, &CServerDbLocation::m_strPort, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.length));
        CServerDbLocation location;
        // The fill has to come before the overwrite: it clears the whole location and would wipe
        // the entry under test.
        FillForType(location, c.type);
        (location.*c.member).Assign(std::string(c.length, 'x').c_str());
        CNBString message;
        // The expected text decides the expected result too: an empty one means that
        // ValidateEntries returns true and leaves the message empty. The 33 character ODBC source,
        // for example, expects false and the full sentence.
        EXPECT_EQ(location.ValidateEntries(message), *c.message == '\0');
        EXPECT_STREQ(message.GetText(), c.message);
    }
}

TEST(ServerDbLocationLimits, OnlyTheFirstRefusedEntryIsNamedAndTheMessageIsAppendedTo) {
    CServerDbLocation location;
    FillForType(location, CServerDbLocation::kOracle);
    // Oracle requires both entries, so either one alone would be refused. The expected text names
    // just the service name: the check stops at the first failure and looks at the data source
    // before the port.
    location.m_strDataSource.Empty();
    location.m_strPort.Empty();
    CNBString message("Before. ");
    EXPECT_FALSE(location.ValidateEntries(message));
    EXPECT_STREQ(message.GetText(),
                 "Before. The service name must be between 1 and 32 character(s). Please enter a "
                 "valid service name.");

    // 0 is the type that Clear leaves, and 4 lies one above kOracle, which is 3. FillForType makes
    // the two entries emptied above valid again, so the type alone causes the refusal.
    for (const int16_t type : {int16_t{0}, int16_t{4}, int16_t{-1}}) {
        SCOPED_TRACE(type);
        FillForType(location, type);
        CNBString refused;
        EXPECT_FALSE(location.ValidateEntries(refused));
        EXPECT_STREQ(refused.GetText(),
                     "The selected database type is invalid. Please select a valid database "
                     "type.");
    }
}

}  // namespace
}  // namespace nb_serverdb_audit_test
