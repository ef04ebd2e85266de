// The account tables on PostgreSQL: each twin written and read back, the
// stored form checked through psql; the statement files; the builder and
// the database object on a relational location.

#include "accountserver/database/qt_kh_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "model/users/user_oldv1.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"

namespace qt_kh_tables_test {

// The build supplies the folder, so the tests read the statement files from there and not from
// beside the program.
constexpr char kSqlDir[] = NB_KH_SQL_DIR;

std::string SchemaFile(const char* vendor) {
    return std::string(kSqlDir) + "/" + vendor + "/" + kKHServerDbStatementFile;
}

// Whole seconds only, so a stamp compares equal after a trip through the database. Tests give each
// column another day or hour, so that swapped columns show up.
CHVDateTime Stamp(int16_t day, int16_t hour = 9) {
    CHVDateTime when;
    when.SetDateTime(2026, 11, day, hour, 30, 15);
    return when;
}

// Looks for a part of a line, since a logged line may carry more than the message itself.
bool HasLineContaining(const nb_log_test::LogCapture& log, const std::string& text) {
    for (const std::string& line : log.Lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// googletest makes a new fixture object for each test, so m_db is set up anew from the PostgreSQL
// statement file, and the queries below can count on seeing only their own rows.
class QtKHTablesTest : public ::testing::Test {
protected:
    QtKHTablesTest() : m_db(SchemaFile("PostgreSQL").c_str()) {}
    void SetUp() override {
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
        CNBString error;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // connection whose options were not loaded.
        ASSERT_TRUE(m_db.Connection().LoadRDBMSOptions(error)) << error.GetText();
    }
    // Goes past the table classes and returns the text as psql prints it: fields joined by '|', a
    // boolean as t or f. This shows the stored form, which a read through the same class would
    // hide.
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // A failed ASSERT leaves only this helper; the test is marked as failed but goes on after the
    // call.
    void Open(CQtDbTblGeneric& table) {
        ASSERT_TRUE(table.Initialize(&m_db.Manager())) << table.GetLastErrorText().GetText();
        ASSERT_TRUE(table.OpenTable(false));
    }
    // Uses EXPECT because ASSERT needs a function that returns void. The record takes the new id,
    // so later reads can use its GetRecordID; a failed write normally leaves -1.
    template <class Record>
    int32_t Write(CQtDbTblGeneric& table, Record& record) {
        int32_t id = -1;
        EXPECT_TRUE(table.WriteRecordToDatabase(&record, id, 0))
            << table.GetLastErrorText().GetText();
        record.SetRecordID(id);
        return id;
    }
    template <class Record>
    void ReadBack(CQtDbTblGeneric& table, int32_t id, Record& record) {
        bool found = false;
        // The seek has two answers: its result says whether the search ran, found whether there
        // was such a row. Both must hold before the current row is read.
        ASSERT_TRUE(table.SeekByRecordID(id, found));
        ASSERT_TRUE(found);
        ASSERT_TRUE(table.ReadCurrentRecord(&record));
    }
    static void FillLocation(CServerDbLocation& location, const NBPgTestDatabase& pg) {
        location.m_nType = kConnectionTypeODBC;
        location.m_nVendor = kVendorPostgreSQL;
        location.m_strDataSource.Assign(pg.DataSource().c_str());
        location.m_strUserName.Assign(pg.User().c_str());
        location.m_strPassword.Assign(pg.Password().c_str());
    }

    NBQtTableDatabase m_db;
};

TEST_F(QtKHTablesTest, EachStatementFileCreatesEveryTableOnce) {
    // With the builder's eleven required names this makes twelve tables to look for in each of the
    // three files.
    std::vector<std::string> tables = {"RDBMSOPTNS"};
    for (int32_t i = 0; i < CKHServerDbBuilder::kRequiredTableCount; ++i) {
        tables.emplace_back(CKHServerDbBuilder::kRequiredTableNames[i]);
    }
    for (const char* vendor : {"PostgreSQL", "Oracle", "SQLServer"}) {
        std::ifstream in(SchemaFile(vendor));
        ASSERT_TRUE(in) << vendor;
        std::stringstream text;
        text << in.rdbuf();
        const std::string statements = text.str();
        for (const std::string& table : tables) {
            // The blank and parenthesis at the end keep a longer name with the same beginning from
            // counting. They also fix the layout the files must keep: name in this spelling, one
            // blank, then the parenthesis on the same line.
            const std::string create = "CREATE TABLE " + table + " (";
            size_t count = 0;
            // Each search starts one character after the last hit, so a table created twice counts
            // 2 and a missing one 0; both fail the check for 1.
            for (size_t at = statements.find(create); at != std::string::npos;
                 at = statements.find(create, at + 1)) {
                ++count;
            }
            EXPECT_EQ(count, 1u) << vendor << " " << table;
        }
        // A rough check for a cut or badly edited statement. It matters most for Oracle and SQL
        // Server, since these tests run only the PostgreSQL file.
        EXPECT_EQ(std::count(statements.begin(), statements.end(), '('),
                  std::count(statements.begin(), statements.end(), ')'))
            << vendor;
    }
}

// KHUSER

TEST_F(QtKHTablesTest, AUserRoundTripsWithItsStoredForms) {
    CQtDbTblKHUser table;
    Open(table);
    CHVUser user;
    user.SetFirstName("Ada");
    user.SetLastName("Lovelace");
    user.SetLoginName("ada");
    user.SetPassword("Engine1843");
    user.SetCompany("Analytical");
    user.SetAddress("12 St James's Square");
    user.SetCommandsDenied("2010 2011");
    user.SetNotes("");
    user.SetCustomer(true);
    user.SetEnabled(false);
    user.SetMustChangePassword(true);
    user.SetCanChangePassword(true);
    user.SetLdapServerId(-1);
    user.SetPasswordChanged(Stamp(3));
    user.SetModifiedDate(Stamp(4));
    // Set so that its absence can be checked: the insert has no given id, so WriteColumns skips
    // dateLogout and the query below expects NULL.
    user.SetLastLogout(Stamp(5));
    const int32_t id = Write(table, user);
    ASSERT_GE(id, 0);

    // Ids zero-extended, empty notes one blank, secrets never in clear, and
    // the logout left to its own operation outside a conversion.
    EXPECT_EQ(Query("SELECT LDAPSrvID, '[' || Notes || ']', IsDisabled, IsCustomer, "
                    "dateLogout IS NULL FROM KHUSER"),
              "4294967295|[ ]|1|1|t");
    const std::string secrets = Query("SELECT LoginName || Password FROM KHUSER");
    EXPECT_EQ(secrets.find("ada"), std::string::npos);
    EXPECT_EQ(secrets.find("Engine1843"), std::string::npos);

    CHVUser back;
    ReadBack(table, id, back);
    // The stored 4294967295 must come back as -1, so reading has to undo the widening.
    EXPECT_EQ(back.GetLdapServerId(), -1);
    EXPECT_STREQ(back.GetNotes().GetText(), "");
    EXPECT_STREQ(back.GetLoginName().GetText(), "ada");
    EXPECT_STREQ(back.GetPassword().GetText(), "Engine1843");
    EXPECT_STREQ(back.GetCommandsDenied().GetText(), "2010 2011");
    EXPECT_TRUE(back.HasSameData(user));
    EXPECT_FALSE(back.IsEnabled());
    EXPECT_TRUE(back.MustChangePassword());
    EXPECT_TRUE(back.CanChangePassword());
    EXPECT_EQ(back.GetModifiedDate().Compare(Stamp(4), true), 0);
    EXPECT_EQ(back.GetPasswordChanged().Compare(Stamp(3), true), 0);

    // The first call differs from the stored texts only in case and must match. In the second the
    // login matches and one digit of the password does not, so the password alone decides.
    EXPECT_TRUE(table.FindLoginAndPassword("ADA", "engine1843"));
    EXPECT_FALSE(table.FindLoginAndPassword("ada", "Engine1842"));
}

TEST_F(QtKHTablesTest, AConversionWritesTheLogoutAndTheSingleColumnsChangeTheCurrentRow) {
    CQtDbTblKHUser table;
    Open(table);
    // Does two things at once: the row takes the record's own id, 41, and WriteColumns adds the
    // logout that a normal insert leaves out.
    table.SetInsertWithGivenID(true);
    CHVUser user;
    user.SetLoginName("kept");
    user.SetRecordID(41);
    user.SetLastLogout(Stamp(6));
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&user, id, 0));
    EXPECT_EQ(Query("SELECT IDRECORD, to_char(dateLogout, 'DD HH24:MI:SS') FROM KHUSER"),
              "41|06 09:30:15");
    table.SetInsertWithGivenID(false);

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(41, found));
    ASSERT_TRUE(found);
    EXPECT_FALSE(table.GetIsUserDeleted());
    EXPECT_TRUE(table.SetIsUserDeleted(true));
    // Another day and hour for each date, so the query's "07 10" and "08 11" prove that neither
    // operation wrote the other's column.
    EXPECT_TRUE(table.SetLastLogoutDateTime(Stamp(7, 10)));
    EXPECT_TRUE(table.SetLastModifyDateTime(Stamp(8, 11)));
    // Sought again, so that the flag is read from the row as it is now and not from what the
    // cursor held before the updates.
    ASSERT_TRUE(table.SeekByRecordID(41, found));
    EXPECT_TRUE(table.GetIsUserDeleted());
    EXPECT_EQ(Query("SELECT IsDeleted, to_char(dateLogout, 'DD HH24'), "
                    "to_char(dateModify, 'DD HH24') FROM KHUSER"),
              "1|07 10|08 11");
}

TEST_F(QtKHTablesTest, AnUpdateThatChangesNoRowFailsAndIsLoggedExceptOnTheMessageLog) {
    CQtDbTblKHUser users;
    CQtDbTblKHMessageLog log;
    Open(users);
    Open(log);
    CHVUser user;
    user.SetLoginName("gone");
    const int32_t userId = Write(users, user);
    CKHLogMessage entry;
    entry.SetText("first");
    const int32_t entryId = Write(log, entry);

    bool found = false;
    ASSERT_TRUE(users.SeekByRecordID(userId, found));
    ASSERT_TRUE(log.SeekByRecordID(entryId, found));
    // Deletes the rows behind the tables' backs. Both still stand on a row that is gone, so the
    // updates below reach the database and change nothing.
    ASSERT_TRUE(m_db.Pg().Exec("DELETE FROM KHUSER; DELETE FROM MSGLOG"));

    nb_log_test::LogCapture capture;
    user.SetFirstName("changed");
    EXPECT_FALSE(users.WriteEachField(&user, 0));
    EXPECT_TRUE(HasLineContaining(capture, "Table KHUSER encountered error: "));
    // The count is taken after the KHUSER failure has logged its line. The same failure on MSGLOG
    // must add none, because its constructor turns the logging of failed writes off.
    const size_t logged = capture.Lines().size();
    entry.SetText("changed");
    EXPECT_FALSE(log.WriteEachField(&entry, 0));
    EXPECT_EQ(capture.Lines().size(), logged);
}

// The four list tables

TEST_F(QtKHTablesTest, TheListTablesStoreTheirUserAndTextAndAnswerGetUserID) {
    CQtDbTblKHPhoneNumber phones;
    CQtDbTblKHEmail emails;
    CQtDbTblKHOldPassword passwords;
    CQtDbTblKHOldUsername names;
    for (CQtDbTblGeneric* table :
         std::vector<CQtDbTblGeneric*>{&phones, &emails, &passwords, &names}) {
        Open(*table);
    }
    CPhoneNumber phone;
    // A user id of -1 also sends the user column through the unsigned form: stored as 4294967295,
    // answered by GetUserID as -1.
    phone.SetUserId(-1);
    phone.SetType(2);
    phone.SetText("+44 20 7946 0000");
    CEmail email;
    email.SetUserId(7);
    email.SetType(1);
    email.SetText("ada@example.org");
    COldPassword password;
    password.SetUserId(7);
    password.SetPassword("Former1");
    password.SetLastUsed(Stamp(9));
    CHVOldUsername name;
    name.SetUserId(8);
    name.SetUserName("Byron");
    Write(phones, phone);
    Write(emails, email);
    Write(passwords, password);
    Write(names, name);

    // The query uses the relational name Num; the description calls the same column Number.
    EXPECT_EQ(Query("SELECT UserID, TypeID, Num FROM PHONENUM"), "4294967295|2|+44 20 7946 0000");
    EXPECT_EQ(Query("SELECT UserID, TypeID, Address FROM EMAIL"), "7|1|ada@example.org");
    // position gives 0 when the text does not occur, so this shows that the password is not stored
    // in clear.
    EXPECT_EQ(Query("SELECT position('Former1' in Password) FROM OLDPASSWORD"), "0");
    EXPECT_EQ(Query("SELECT position('Byron' in Username) FROM OLDUSERNAME"), "0");

    // Holds the same object twice, since the table and the GetUserID interface are separate base
    // classes: one pointer moves the cursor, the other asks for the user.
    struct Case {
        CQtDbTblGeneric* table;
        CTblWUserIDTblGeneric* rows;
        int32_t user;
    };
    for (const Case& c : {Case{&phones, &phones, -1}, Case{&emails, &emails, 7},
                          Case{&passwords, &passwords, 7}, Case{&names, &names, 8}}) {
        ASSERT_TRUE(c.table->Top());
        EXPECT_EQ(c.rows->GetUserID(), c.user) << c.table->GetLastErrorText().GetText();
        // Each table holds one row, so a single step goes past the end, where GetUserID must fall
        // back to -1. For the phone table that equals the stored id, so the other three are what
        // tell the two cases apart.
        c.table->Skip(1);
        ASSERT_TRUE(c.table->Eof());
        EXPECT_EQ(c.rows->GetUserID(), -1);
    }

    CPhoneNumber phoneBack;
    ReadBack(phones, phone.GetRecordID(), phoneBack);
    EXPECT_STREQ(phoneBack.GetText().GetText(), "+44 20 7946 0000");
    EXPECT_EQ(phoneBack.GetUserId(), -1);
    COldPassword passwordBack;
    ReadBack(passwords, password.GetRecordID(), passwordBack);
    EXPECT_STREQ(passwordBack.GetPassword().GetText(), "Former1");
    EXPECT_EQ(passwordBack.GetLastUsed().Compare(Stamp(9), true), 0);

    int32_t found = -1;
    // Found although the case differs. The cursor stays on the matching row, which is why
    // GetOldUsername can read the name right after.
    EXPECT_TRUE(names.FindOldUsername("BYRON", found));
    EXPECT_EQ(found, name.GetRecordID());
    CNBString text;
    EXPECT_STREQ(names.GetOldUsername(text), "Byron");
    // The failed search has to replace the id found before with -1. It also leaves the cursor past
    // the last row, so GetOldUsername must clear the "Byron" still in text.
    EXPECT_FALSE(names.FindOldUsername("Shelley", found));
    EXPECT_EQ(found, -1);
    EXPECT_STREQ(names.GetOldUsername(text), "");
}

// MSGLOG

TEST_F(QtKHTablesTest, TheMessageLogCutsTheUserNameKeepsTheErrorSignAndClearsAtOnce) {
    CQtDbTblKHMessageLog log;
    Open(log);
    // One character more than kUserNameWidth, so exactly one is cut and the stored length is 63.
    const std::string user(64, 'u');
    const CHVDateTime when = Stamp(10, 14);
    int32_t id = -1;
    // No connection is given and no transaction is open, so the entry is written on the table's
    // own connection.
    ASSERT_TRUE(log.AddLogMessage(&id, 3, "disk full", -5, user.c_str(), &when, nullptr));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Query("SELECT LogLevel, Message, ErrorNum, length(UserName) FROM MSGLOG"),
              "3|disk full|-5|63");

    bool found = false;
    ASSERT_TRUE(log.SeekByRecordID(id, found));
    EXPECT_EQ(log.GetLevel(), 3);
    CHVDateTime logged;
    EXPECT_EQ(log.GetLogDateTime(logged).Compare(when, true), 0);
    CKHLogMessage back;
    ASSERT_TRUE(log.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetErrorNumber(), -5);
    EXPECT_EQ(back.GetUserName().GetLength(), 63);

    log.ClearLog();
    // The count is 0 without a pack, since the rows are deleted and not just marked.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM MSGLOG"), "0");
}

TEST_F(QtKHTablesTest, AnEntryOnAnotherConnectionSurvivesTheRollbackAndAFailedOneComesBack) {
    CQtDbTblKHMessageLog log;
    Open(log);
    CQtDbConnection* own = log.GetQtDbConnection();

    // A connection that never opened: the write fails, the table is back on
    // its own connection.
    CQtDbConnection broken;
    broken.SetDriverName("QODBC");
    broken.SetDataSource("no_such_source");
    // Starts at 0, so that the -1 checked below can only come from AddLogMessage.
    int32_t id = 0;
    EXPECT_FALSE(log.AddLogMessage(&id, 1, "lost", 0, "", nullptr, &broken));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(log.GetQtDbConnection(), own);
    // Proves that the table is usable after the failure, not merely that it points at its own
    // connection again.
    ASSERT_TRUE(log.AddLogMessage(&id, 1, "own", 0, "", nullptr, nullptr));

    // Handed one by the database: the entry of an open transaction is kept
    // when it rolls back; without one it joins the transaction.
    CServerDbLocation location;
    FillLocation(location, m_db.Pg());
    int32_t opened = 0;
    // Captures the location and the counter by reference, so the factory may be called only while
    // these locals live. It is taken out again further down.
    log.SetLogConnectionFactory([&]() -> std::unique_ptr<CQtDbConnection> {
        ++opened;
        auto connection = std::make_unique<CQtDbConnection>();
        connection->SetDriverName("QODBC");
        connection->SetDataSource(location.m_strDataSource.GetText());
        connection->SetUserName(location.m_strUserName.GetText());
        connection->SetPassword(location.m_strPassword.GetText());
        // Qt registers connections by name, and adding one under a name in use replaces the older,
        // so this one gets a name of its own.
        connection->SetConnectionName("KHLogTest", 0);
        // Null when the connection does not open; AddLogMessage then writes the entry inside the
        // open transaction.
        return connection->Initialize(false, false) ? std::move(connection) : nullptr;
    });
    ASSERT_TRUE(m_db.Manager().StartTransaction());
    ASSERT_TRUE(log.AddLogMessage(&id, 2, "kept", 0, "", nullptr, nullptr));
    ASSERT_TRUE(log.AddLogMessage(&id, 2, "kept too", 0, "", nullptr, nullptr));
    ASSERT_TRUE(m_db.Manager().RollbackTransaction());
    // Both entries went through one connection: the first opened it and, as its write succeeded,
    // the second found it kept. The rollback on the table's own connection does not reach it.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(log.GetQtDbConnection(), own);

    // An empty factory also drops the kept connection, so the next entry has nowhere else to go
    // and is undone with the transaction.
    log.SetLogConnectionFactory(nullptr);
    ASSERT_TRUE(m_db.Manager().StartTransaction());
    ASSERT_TRUE(log.AddLogMessage(&id, 2, "rolled back", 0, "", nullptr, nullptr));
    ASSERT_TRUE(m_db.Manager().RollbackTransaction());
    // Traces the whole test by id: "lost" was never written, "own" was written outside a
    // transaction, the two kept entries went through the second connection, and "rolled back" is
    // gone.
    EXPECT_EQ(Query("SELECT string_agg(Message, ',' ORDER BY IDRECORD) FROM MSGLOG"),
              "own,kept,kept too");
}

// KHLDAPSERVER

TEST_F(QtKHTablesTest, AnLDAPServerRoundTripsWithOrWithoutTheSecureColumn) {
    CHVLDAPServer server;
    server.SetOrder(-1);
    server.SetName("corp");
    server.SetBase("dc=example,dc=org");
    server.SetHost("ldap.example.org");
    server.SetPort(636);
    server.SetBackupPort(389);
    server.SetUserName("binder");
    server.SetUserDN("cn=binder,dc=example,dc=org");
    server.SetPassword("Bind!pw");
    server.SetActiveDirectory(true);
    server.SetUserNameAttribute("uid");
    server.SetEmailAttribute("mail");
    // True on purpose: when the column is gone further down, reading false can come only from its
    // absence and not from the record.
    server.SetSecure(true);
    {
        // In a block of its own, so this table is gone before its column is dropped.
        CQtDbTblKHLDAPServer table;
        Open(table);
        const int32_t id = Write(table, server);
        // The last field shows that UserDN is sealed too: the clear text would contain "binder"
        // and give a position above 0.
        EXPECT_EQ(Query("SELECT UOrder, Port, IsAD, Secure, position('binder' in UserDN) FROM "
                        "KHLDAPSERVER"),
                  "4294967295|636|1|1|0");
        CHVLDAPServer back;
        ReadBack(table, id, back);
        EXPECT_TRUE(back.IsSecure());
        EXPECT_EQ(back.GetOrder(), -1);
        EXPECT_STREQ(back.GetUserDN().GetText(), "cn=binder,dc=example,dc=org");
        EXPECT_STREQ(back.GetPassword().GetText(), "Bind!pw");
        EXPECT_STREQ(back.GetEmailAttribute().GetText(), "mail");
    }
    ASSERT_TRUE(
        m_db.Pg().Exec("DELETE FROM KHLDAPSERVER; ALTER TABLE KHLDAPSERVER DROP COLUMN "
                       "Secure"));
    // Has to come after the column is dropped and before the new table opens; otherwise the table
    // could be given the old column list and name Secure in its insert.
    m_db.Connection().ForgetSchema();
    CQtDbTblKHLDAPServer table;
    Open(table);
    // The record still has the id of the deleted row; -1 makes it a new one again.
    server.SetRecordID(-1);
    const int32_t id = Write(table, server);
    CHVLDAPServer back;
    ReadBack(table, id, back);
    EXPECT_FALSE(back.IsSecure());
    EXPECT_STREQ(back.GetName().GetText(), "corp");
}

// SERVOPTN and the type table

TEST_F(QtKHTablesTest, TheOptionsReadTheirDefaultsAndKeepWhatIsSaved) {
    CQtDbTblKHDbOptions table;
    Open(table);
    CKHDbOptions options;
    ASSERT_TRUE(table.ReadDbOptions(options));
    // Nothing has been saved yet, so the port comes from the option's default.
    EXPECT_EQ(options.GetPort(), 9999);
    options.SetPort(7001);
    options.SetCommPassword("wire secret");
    ASSERT_TRUE(table.SaveDbOptions(options));
    // Each option is a row with a fixed id: row 6 holds the port as text, row 7 the communication
    // password, sealed.
    EXPECT_EQ(Query("SELECT OptValue FROM SERVOPTN WHERE IDRECORD = 6"), "7001");
    EXPECT_EQ(Query("SELECT position('wire' in OptValue) FROM SERVOPTN WHERE IDRECORD = 7"), "0");
    // A fresh object, so the values compared below must come from the table and not from the
    // options just saved.
    CKHDbOptions back;
    ASSERT_TRUE(table.ReadDbOptions(back));
    EXPECT_EQ(back.GetPort(), 7001);
    EXPECT_STREQ(back.GetCommPassword().GetText(), "wire secret");

    CQtDbTblKHPhoneEmailType types;
    Open(types);
    CHVUser any;
    // The write reports success but stores nothing, as the count of 0 shows, while reading reports
    // failure. The kind of record passed does not matter.
    EXPECT_TRUE(types.WriteEachField(&any, 0));
    EXPECT_FALSE(types.ReadEachField(&any));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM PHONEEMAILTYPE"), "0");
}

// The builder and the database object

TEST_F(QtKHTablesTest, TheBuilderCreatesTheTablesOnAnEmptyDatabaseAndTheDatabaseOpensThem) {
    // A second database without tables, because the one of the fixture already has them and the
    // builder is to create its own.
    NBPgTestDatabase empty;
    ASSERT_TRUE(empty.Ok()) << empty.Error();
    CServerDbLocation location;
    FillLocation(location, empty);
    {
        // The block ends the builder's life before CKeyholmDB opens the same database.
        CKHServerDbBuilder builder(false, "");
        builder.SetLocation(location);
        ASSERT_TRUE(builder.BuildServerDb());
    }
    // The value is the builder's kDatabaseVersion, so raising the version there means changing
    // this check as well.
    EXPECT_EQ(empty.Query("SELECT DbVersion FROM OWNERLCK"), "2.0a");
    EXPECT_EQ(empty.Query("SELECT FirstName, LastName, LDAPSrvID FROM KHUSER"),
              "System|Administrator|4294967295");

    // Declared before the database object that is given it, so it is destroyed after it.
    NBKHTestDbHost host;
    CKeyholmDB db(host);
    ASSERT_TRUE(db.Initialize(location, true, true));
    CHVUser user;
    user.SetLoginName("grace");
    user.SetPassword("Cobol59");
    user.SetNotes("");
    const int32_t id = db.SaveUserRecord(&user, true);
    ASSERT_GE(id, 0);
    CHVUserList users;
    ASSERT_TRUE(db.ReadAllUsersIntoUserList(&users));
    // The built-in administrator from the builder and the user just saved.
    ASSERT_EQ(users.GetCount(), 2u);
    EXPECT_EQ(empty.Query("SELECT '[' || Notes || ']' FROM KHUSER WHERE IDRECORD = " +
                          std::to_string(id)),
              "[ ]");
    db.Close();
    db.CleanupForConversionUpgradeMove();
}

TEST_F(QtKHTablesTest, MissingTablesAreNamedAndNoTablesRefuseTheDatabase) {
    NBKHTestDbHost host;
    {
        ASSERT_TRUE(m_db.Pg().Exec("DROP TABLE EMAIL"));
        nb_log_test::LogCapture capture;
        CServerDbLocation location;
        FillLocation(location, m_db.Pg());
        CKeyholmDB db(host);
        // The result is left aside; this case is judged by the log line, which must name EMAIL and
        // no other table, and by the failed flag.
        db.Initialize(location, true, false);
        EXPECT_TRUE(HasLineContaining(
            capture, "The server database is missing the following tables: {EMAIL}"));
        EXPECT_NE(db.GetStatusFlags(-1) & CKeyholmDB::kStatusFailed, 0);
        db.CleanupForConversionUpgradeMove();
    }
    NBPgTestDatabase bare;
    ASSERT_TRUE(bare.Ok()) << bare.Error();
    // Only the options table with its vendor row, so the vendor can be read and what is missing is
    // the account tables themselves.
    ASSERT_TRUE(bare.Exec(
        "CREATE TABLE RDBMSOPTNS (IDRECORD BIGINT PRIMARY KEY, OptDesc VARCHAR(63), "
        "OptValue VARCHAR(255)); INSERT INTO RDBMSOPTNS VALUES (1, 'Vendor', 'PostgreSQL')"));
    CServerDbLocation location;
    FillLocation(location, bare);
    nb_log_test::LogCapture capture;
    CKeyholmDB db(host);
    EXPECT_FALSE(db.Initialize(location, true, true));
    EXPECT_TRUE(HasLineContaining(
        capture, "The server database does not contain any Keyholm database tables."));
    // Compared as a whole, unlike the single bit tested above: with no account tables both flags
    // must be set and no other.
    EXPECT_EQ(db.GetStatusFlags(-1), CKeyholmDB::kStatusNoDatabase | CKeyholmDB::kStatusFailed);
    db.CleanupForConversionUpgradeMove();
}

}  // namespace qt_kh_tables_test
