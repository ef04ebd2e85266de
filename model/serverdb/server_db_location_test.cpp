#include "model/serverdb/server_db_location.h"

#include <gtest/gtest.h>

#include <string>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location_texts.h"

namespace {

void SetOracle(CServerDbLocation& location) {
    location.m_nType = CServerDbLocation::kOracle;
    location.m_strDataSource.Assign("ORCL");
    location.m_strUserName.Assign("nimbra");
    location.m_strPassword.Assign("secret");
    location.m_strHostName.Assign("db1");
    location.m_strPort.Assign("1521");
}

std::string Check(const CServerDbLocation& location, bool& ok) {
    CNBString message;
    ok = location.ValidateEntries(message);
    return message.GetText();
}

TEST(CServerDbLocationEntries, EachTypeChecksItsOwnEntries) {
    const std::string longName(33, 'd');
    struct Case {
        const char* name;
        int16_t type;
        CNBString CServerDbLocation::*member;
        std::string value;
        bool ok;
        std::string message;
    } cases[] = {
        {"oracle complete", CServerDbLocation::kOracle, nullptr, "", true, ""},
        {"oracle empty port", CServerDbLocation::kOracle, &CServerDbLocation::m_strPort, "", false,
         "The port must be between 1 and 5 character(s). Please enter a valid port."},
        {"oracle long service", CServerDbLocation::kOracle, &CServerDbLocation::m_strDataSource,
         longName, false,
         "The service name must be between 1 and 32 character(s). Please enter a valid service "
         "name."},
        {"oracle no user", CServerDbLocation::kOracle, &CServerDbLocation::m_strUserName, "", false,
         "The username must be between 1 and 128 character(s). Please enter a valid username."},
        {"oracle no host", CServerDbLocation::kOracle, &CServerDbLocation::m_strHostName, "", false,
         "The hostname must be between 1 and 128 character(s). Please enter a valid hostname."},
        {"long password", CServerDbLocation::kODBC, &CServerDbLocation::m_strPassword,
         std::string(65, 'p'), false,
         "The password cannot be larger than 64 character(s). Please enter a valid password."},
        {"odbc without user", CServerDbLocation::kODBC, &CServerDbLocation::m_strUserName, "", true,
         ""},
        {"odbc long user", CServerDbLocation::kODBC, &CServerDbLocation::m_strUserName,
         std::string(129, 'u'), false,
         "The username cannot be larger than 128 character(s). Please enter a valid username."},
        {"odbc empty source", CServerDbLocation::kODBC, &CServerDbLocation::m_strDataSource, "",
         false,
         "The data source name must be between 1 and 32 character(s). Please enter a valid data "
         "source name."},
        {"native without directory", CServerDbLocation::kNative, &CServerDbLocation::m_strDirectory,
         "", false, "You must enter a database directory."},
        {"native", CServerDbLocation::kNative, &CServerDbLocation::m_strDirectory, "ServerDB", true,
         ""},
        {"no type", 0, nullptr, "", false,
         "The selected database type is invalid. Please select a valid database type."},
        {"unknown type", 9, nullptr, "", false,
         "The selected database type is invalid. Please select a valid database type."},
    };
    for (const Case& c : cases) {
        CServerDbLocation location;
        SetOracle(location);
        location.m_nType = c.type;
        if (c.member != nullptr) {
            (location.*c.member).Assign(c.value.c_str());
        }
        bool ok = false;
        EXPECT_EQ(Check(location, ok), c.message) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
    }
}

TEST(CServerDbLocationCompare, NativeDirectoriesCountOnlyWhenAsked) {
    CServerDbLocation a;
    CServerDbLocation b;
    a.m_nType = b.m_nType = CServerDbLocation::kNative;
    a.m_strDirectory.Assign("/srv/a/");
    b.m_strDirectory.Assign("/srv/b/");
    EXPECT_FALSE(a.DiffersFrom(b, false));
    EXPECT_TRUE(a.DiffersFrom(b, true));
    b.m_strDirectory.Assign("/srv/A/");
    a.m_strDirectory.Assign("/srv/a/");
    EXPECT_TRUE(a.DiffersFrom(b, true));

    CServerDbLocation oracle;
    SetOracle(oracle);
    EXPECT_TRUE(oracle.DiffersFrom(a, false));
    CNBReqBuffer buffer;
    ASSERT_TRUE(oracle.WriteMembersToReqBuffer(buffer));
    buffer.RewindToBody();
    EXPECT_FALSE(oracle.ReadAndCompare(buffer, true));
    for (CNBString CServerDbLocation::*member :
         {&CServerDbLocation::m_strUserName, &CServerDbLocation::m_strPassword,
          &CServerDbLocation::m_strDataSource, &CServerDbLocation::m_strHostName,
          &CServerDbLocation::m_strPort}) {
        CServerDbLocation other;
        SetOracle(other);
        (other.*member).Append("x");
        EXPECT_TRUE(oracle.DiffersFrom(other, false));
    }
    CServerDbLocation options;
    SetOracle(options);
    options.m_strOptions.Assign("other");
    options.m_strDirectory.Assign("/elsewhere/");
    EXPECT_FALSE(oracle.DiffersFrom(options, true));
}

TEST(CServerDbLocationCopy, IntoAConnectionDefinition) {
    CServerDbLocation oracle;
    SetOracle(oracle);
    CNBDbRDBMSConnection connection;
    oracle.CopyToRDBMSConnection(connection);
    EXPECT_EQ(connection.m_nType, CNBDbRDBMSConnection::kStoredOracle);
    EXPECT_STREQ(connection.m_strUserName.GetText(), "nimbra");
    EXPECT_STREQ(connection.m_strPassword.GetText(), "secret");
    EXPECT_STREQ(connection.m_strDataSource.GetText(), "ORCL");
    EXPECT_STREQ(connection.m_strHostName.GetText(), "db1");
    EXPECT_STREQ(connection.m_strPort.GetText(), "1521");

    oracle.m_nType = CServerDbLocation::kODBC;
    oracle.CopyToRDBMSConnection(connection);
    EXPECT_EQ(connection.m_nType, CNBDbRDBMSConnection::kStoredODBC);
    CNBDbRDBMSConnection untouched;
    CServerDbLocation native;
    native.m_nType = CServerDbLocation::kNative;
    native.m_strUserName.Assign("ignored");
    native.CopyToRDBMSConnection(untouched);
    EXPECT_TRUE(untouched.m_strUserName.IsEmpty());
}

TEST(CServerDbLocationWeb, FieldsAreTakenAndTheMaskKeepsThePassword) {
    CServerDbLocation location;
    location.m_strPassword.Assign("secret");
    CNBDropdownData fields;
    fields.InsertItem(-1, NBWireOrderCode("DBTP"), "3");
    fields.InsertItem(-1, NBWireOrderCode("HNME"), "db2");
    fields.InsertItem(-1, NBWireOrderCode("PORT"), "1522");
    fields.InsertItem(-1, NBWireOrderCode("UNME"), "admin");
    fields.InsertItem(-1, NBWireOrderCode("xdst"), "SVC");
    fields.InsertItem(-1, NBWireOrderCode("PSWD"), "******");
    fields.InsertItem(-1, NBWireOrderCode("XXXX"), "ignored");
    location.SetFromWebFields(fields);
    EXPECT_EQ(location.m_nType, CServerDbLocation::kOracle);
    EXPECT_STREQ(location.m_strHostName.GetText(), "db2");
    EXPECT_STREQ(location.m_strPort.GetText(), "1522");
    EXPECT_STREQ(location.m_strUserName.GetText(), "admin");
    EXPECT_STREQ(location.m_strDataSource.GetText(), "SVC");
    EXPECT_STREQ(location.m_strPassword.GetText(), "secret");
    EXPECT_TRUE(location.m_strOptions.IsEmpty());

    for (const char* kept : {"********", "******"}) {
        CNBDropdownData again;
        again.InsertItem(-1, NBWireOrderCode("PSWD"), kept);
        location.SetFromWebFields(again);
        EXPECT_STREQ(location.m_strPassword.GetText(), "secret") << kept;
    }
    CNBDropdownData changed;
    changed.InsertItem(-1, NBWireOrderCode("PSWD"), "*****");
    location.SetFromWebFields(changed);
    EXPECT_STREQ(location.m_strPassword.GetText(), "*****");
}

}  // namespace

TEST(CServerDbLocationNames, RDBMSKindsNameOnlyTheRelationalTypes) {
    const struct {
        int16_t type;
        const char* kind;
        const char* typeName;
    } cases[] = {
        {0, "Unknown", "Unknown"}, {1, "Unknown", "Keyholm Native"},
        {2, "ODBC", "ODBC"},       {3, "Oracle Native", "Oracle Native"},
        {4, "Unknown", "Unknown"}, {-1, "Unknown", "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetRDBMSKindName(c.type), c.kind) << c.type;
        EXPECT_STREQ(GetServerDbTypeName(c.type, NBServerDbProduct::kAccountServer), c.typeName)
            << c.type;
    }
}
