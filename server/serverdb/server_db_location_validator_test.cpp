/*
 * Checks the verdicts on a proposed server database location, both for switching to it and for
 * converting into it. The helpers ChangeTo and ConvDest point a validator at a PostgreSQL test
 * database and return its code and message, while the tests alter that database step by step with
 * SQL. The two checks number their outcomes differently, so a code has meaning only together with
 * the check that gave it. The native cases and the directory resolution need no RDBMS.
 */
#include "serverbase/serverdb/server_db_location_validator.h"

#include <gtest/gtest.h>

#include <string>

#include "server/serverdb/server_db_test_support.h"
#include "serverbase/tables/connection_types.h"

namespace {

using nb_server_db_test::NBFakeServerDbHost;
using nb_server_db_test::NBPgServerDb;

// Written into SERVERID to make the database look as if another server holds it.
constexpr char kOtherServer[] = "{0B0B0B0B-0000-4000-8000-00000000000B}";

void SetLocationOf(const NBPgServerDb& db, CServerDbLocation& location,
                   const char* userName = nullptr) {
    location.m_nType = kConnectionTypeODBC;
    location.m_strDataSource.Assign(db.Pg().DataSource().c_str());
    location.m_strUserName.Assign(userName != nullptr ? userName : db.Pg().User().c_str());
    location.m_strPassword.Assign(db.Pg().Password().c_str());
}

// Holds the message as a copy, because the validator that produced it is gone when the helper
// returns.
struct Outcome {
    int16_t code;
    std::string message;
};

// Makes a new validator on every call, so no message carries over and two calls in a row check the
// database twice.
Outcome ChangeTo(const NBPgServerDb& db, bool checkOther, const char* userName = nullptr) {
    CServerDbLocation location;
    SetLocationOf(db, location, userName);
    CServerDbLocationValidator validator(location);
    const int16_t code = validator.ValidateForChangeTo(checkOther);
    return {code, validator.GetMessage().GetText()};
}

// The current location is native, so the RDBMS destination is a real change of type; native to
// native is refused, as the native test shows.
Outcome ConvDest(const NBPgServerDb& db, const char* userName = nullptr) {
    CServerDbLocation destination;
    SetLocationOf(db, destination, userName);
    CServerDbLocation current;
    current.m_nType = kConnectionTypeNative;
    CServerDbLocationValidator validator(destination);
    const int16_t code = validator.ValidateForConvDest(current);
    return {code, validator.GetMessage().GetText()};
}

// Uses the fixed record ID 1, so a test calls it once for each database.
bool AddServerUser(const NBPgServerDb& db) {
    return db.Pg().Exec("INSERT INTO SERVUSER (IDRECORD, UserName, Password) VALUES (1, 'a', '')");
}

// Both checks give this text, with code 4 for a change and code 3 for a conversion.
const char kProjectsMessage[] =
    "The specfied RDBMS already contains the Nimbra Pro projects database. The Nimbra Pro server "
    "database, the Keyholm database, and the Nimbra Pro projects cannot be stored in the same "
    "RDBMS location.";

// The steps build on each other in one database. The user has to be added before the server ID is
// changed, because a database without users is already refused with code 1.
TEST(CServerDbLocationValidatorChange, EachOutcomeHasItsCode) {
    {
        NBPgServerDb db;
        ASSERT_TRUE(db.Ok()) << db.Error();
        EXPECT_EQ(ChangeTo(db, true).code, 1);
        EXPECT_EQ(ChangeTo(db, true).message, "The database specified contains no server users.");
        ASSERT_TRUE(AddServerUser(db));
        EXPECT_EQ(ChangeTo(db, true).code, 0) << ChangeTo(db, true).message;
        ASSERT_TRUE(
            db.Pg().Exec("UPDATE SERVERID SET ServUUID = '" + std::string(kOtherServer) + "'"));
        const Outcome held = ChangeTo(db, true);
        EXPECT_EQ(held.code, 3);
        EXPECT_EQ(held.message,
                  "Another Nimbra Pro server is using the selected server database. You must stop "
                  "the other\r\nNimbra Pro server to use this server database.");
        // The other server's ID is still in place; with checkOther false it is not held against
        // the location.
        EXPECT_EQ(ChangeTo(db, false).code, 0);
        // The check writes nothing.
        EXPECT_EQ(db.Pg().Query("SELECT ServUUID FROM SERVERID"), kOtherServer);

        const Outcome refused = ChangeTo(db, true, "no_such_user");
        EXPECT_EQ(refused.code, 5);
        EXPECT_EQ(refused.message.rfind(
                      "There was a problem initializing the database connection object.\r\n"
                      "Opening the database connection failed. ",
                      0),
                  0u)
            << refused.message;

        // Comes last because it breaks the database for further steps. The foreign ID is still
        // set, yet the result is 4 and not 3: missing tables outrank another server's hold. The
        // message does not follow the order of the drops.
        ASSERT_TRUE(db.Pg().Exec("DROP TABLE MAILRECP") && db.Pg().Exec("DROP TABLE MAILMSG"));
        const Outcome missing = ChangeTo(db, true);
        EXPECT_EQ(missing.code, 4);
        EXPECT_EQ(missing.message,
                  "The Nimbra Pro server database is not valid. The following tables are missing: "
                  "\r\n{MAILMSG, MAILRECP}");
    }
    {
        // The user is added so that code 1 can come only from the old version and not from an
        // empty user table.
        NBPgServerDb old("6.0");
        ASSERT_TRUE(old.Ok()) << old.Error();
        ASSERT_TRUE(AddServerUser(old));
        const Outcome outcome = ChangeTo(old, true);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_FALSE(outcome.message.empty());
    }
    {
        // Passing false leaves the tables out. No required table at all gives code 2, while a
        // partly present set gives 4.
        NBPgServerDb empty(CHalvornServerDB::kServerDatabaseVersion, false);
        ASSERT_TRUE(empty.Ok()) << empty.Error();
        const Outcome outcome = ChangeTo(empty, true);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.message, "The required tables were not found.");
    }
}

TEST(CServerDbLocationValidatorChange, NativeAndUnknownTypes) {
    NBFakeServerDbHost host;
    CServerDbLocation native;
    native.m_nType = kConnectionTypeNative;
    // A native location passes with no directory set.
    EXPECT_EQ(CServerDbLocationValidator(native).ValidateForChangeTo(true), 0);
    CServerDbLocation unknown;
    unknown.m_nType = 7;
    CServerDbLocationValidator validator(unknown);
    // Code 1 is shared with other refusals, such as the missing users above, so the message is
    // what identifies this one.
    EXPECT_EQ(validator.ValidateForChangeTo(true), 1);
    EXPECT_STREQ(validator.GetMessage().GetText(),
                 "An invalid server db type parameter was encountered.");
}

// Project tables where the server database is offered: the analyzer names them.
TEST(CServerDbLocationValidatorChange, ProjectTablesAreNamedByTheAnalyzer) {
    NBPgServerDb db(CHalvornServerDB::kServerDatabaseVersion, false);
    ASSERT_TRUE(db.Ok()) << db.Error();
    // OWNERLCK belongs to the server database's own tables as well, so the location does not count
    // as empty, which would give code 2 in both checks. DEFECTS is what marks it as a projects
    // database.
    ASSERT_TRUE(db.Pg().Exec("CREATE TABLE OWNERLCK (IDRECORD BIGINT PRIMARY KEY, DbVersion "
                             "VARCHAR(10))") &&
                db.Pg().Exec("CREATE TABLE DEFECTS (IDRECORD BIGINT PRIMARY KEY)"));
    EXPECT_EQ(ChangeTo(db, true).code, 4);
    EXPECT_EQ(ChangeTo(db, true).message, kProjectsMessage);
    EXPECT_EQ(ConvDest(db).code, 3);
    EXPECT_EQ(ConvDest(db).message, kProjectsMessage);
}

TEST(CServerDbLocationValidatorConv, EachOutcomeHasItsCode) {
    NBPgServerDb db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    // A new database without users is a good destination, although the same state is refused with
    // code 1 for a change.
    EXPECT_EQ(ConvDest(db).code, 0) << ConvDest(db).message;

    ASSERT_TRUE(
        db.Pg().Exec("INSERT INTO MSGLOG (IDRECORD, LogLevel, Message) VALUES (1, 5, 'x')"));
    const Outcome withData = ConvDest(db);
    EXPECT_EQ(withData.code, 6);
    EXPECT_EQ(withData.message,
              "The selected conversion destination contains non-empty tables suggesting it is in "
              "use.\r\nThe following tables contain data: \r\n{MSGLOG}");
    ASSERT_TRUE(AddServerUser(db));
    // Cuts the message down to its table list, from the last brace on. SERVUSER is named first
    // although MSGLOG was filled first, so the order is not that of the inserts.
    EXPECT_EQ(ConvDest(db).message.substr(ConvDest(db).message.rfind('{')), "{SERVUSER, MSGLOG}");

    ASSERT_TRUE(db.Pg().Exec("UPDATE SERVERID SET ServUUID = '" + std::string(kOtherServer) + "'"));
    const Outcome held = ConvDest(db);
    // Both tables still hold rows, so another server's hold is reported ahead of the data.
    EXPECT_EQ(held.code, 1);
    EXPECT_EQ(held.message,
              "The selected destination for conversion appears to be in use by another Nimbra Pro "
              "server.");

    EXPECT_EQ(ConvDest(db, "no_such_user").code, 4);
    // The foreign ID and the rows are still there, yet the result is 3: missing tables come before
    // both.
    ASSERT_TRUE(db.Pg().Exec("DROP TABLE RDBMSCNCTS"));
    const Outcome missing = ConvDest(db);
    EXPECT_EQ(missing.code, 3);
    EXPECT_EQ(missing.message,
              "The conversion destination is not valid. The follwing tables are missing: "
              "\r\n{RDBMSCNCTS}");

    NBPgServerDb empty(CHalvornServerDB::kServerDatabaseVersion, false);
    ASSERT_TRUE(empty.Ok()) << empty.Error();
    EXPECT_EQ(ConvDest(empty).code, 2);
}

TEST(CServerDbLocationValidatorConv, NativeDestinations) {
    NBFakeServerDbHost host;
    // The base for bare directory names: "ServerDB" becomes "/opt/nimbra/ServerDB/", while
    // "/srv/db" has a separator and stays as it is, without a closing slash.
    host.m_strAppDir = "/opt/nimbra";
    CServerDbLocation current;
    current.m_nType = kConnectionTypeODBC;
    // The resolved field is the directory expected after the check. In the last case it stays
    // "ServerDB", because the refusal of native to native leaves the name unresolved.
    struct Case {
        int16_t currentType;
        const char* directory;
        int16_t code;
        const char* resolved;
        const char* message;
    } cases[] = {
        {kConnectionTypeODBC, "ServerDB", 0, "/opt/nimbra/ServerDB/", ""},
        {kConnectionTypeODBC, "/srv/db", 0, "/srv/db", ""},
        {kConnectionTypeODBC, "", 1, "", "You must enter a database directory."},
        {kConnectionTypeNative, "ServerDB", 1, "ServerDB",
         "You cannot convert from one Nimbra Pro Native type to another."},
    };
    for (const Case& c : cases) {
        current.m_nType = c.currentType;
        CServerDbLocation destination;
        destination.m_nType = kConnectionTypeNative;
        destination.m_strDirectory.Assign(c.directory);
        CServerDbLocationValidator validator(destination);
        EXPECT_EQ(validator.ValidateForConvDest(current), c.code) << c.directory;
        EXPECT_STREQ(validator.GetLocation().m_strDirectory.GetText(), c.resolved);
        EXPECT_STREQ(validator.GetMessage().GetText(), c.message);
    }
    CServerDbLocation badEntry;
    // The current location still has the native type from the last loop pass, so the pair of types
    // is allowed and the refusal concerns the empty data source name.
    badEntry.m_nType = kConnectionTypeODBC;
    CServerDbLocationValidator validator(badEntry);
    EXPECT_EQ(validator.ValidateForConvDest(current), 1);
    EXPECT_EQ(std::string(validator.GetMessage().GetText()).rfind("The data source name", 0), 0u);
}

TEST(ResolveServerDbDirectory, BareNamesGoUnderTheBase) {
    // Each row holds the directory, the base and the expected result. A base with or without a
    // closing slash gives the same path. A slash, backslash or colon in the directory means it is
    // not bare, so even "ServerDB/" comes back unchanged.
    const char* cases[][3] = {
        {"ServerDB", "/opt/nimbra/", "/opt/nimbra/ServerDB/"},
        {"ServerDB/", "/opt/nimbra", "ServerDB/"},
        {"ServerDB", "/opt/nimbra", "/opt/nimbra/ServerDB/"},
        {"C:\\db", "/opt", "C:\\db"},
        {"a\\b", "/opt", "a\\b"},
    };
    for (const auto& c : cases) {
        CNBString result;
        ResolveServerDbDirectory(result, c[0], c[1]);
        EXPECT_STREQ(result.GetText(), c[2]) << c[0];
    }
    EXPECT_TRUE(IsBareName("ServerDB"));
    EXPECT_FALSE(IsBareName("a:b"));
}

}  // namespace
