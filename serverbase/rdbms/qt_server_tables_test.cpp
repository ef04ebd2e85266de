/*
 * Runs the relational tables against a PostgreSQL database built from the server schema file. The
 * tests write through a table object, check the stored columns with plain SQL, and then read the
 * row back through the table, so that a fault in writing is not hidden by a matching one in
 * reading. The base fixture supplies the database and the helpers for opening and reading back;
 * the log and server id fixtures build on it and prepare their own table or row. Many steps depend
 * on the cursor position or the ids left by the steps before them, so their order matters.
 */
#include "serverbase/rdbms/qt_server_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/tables/secret_columns.h"

namespace qt_server_test {

// The directory macro must expand to a string literal, since the path is joined by the compiler
// from adjacent literals.
constexpr char kServerSchema[] = NB_RDBMS_SQL_DIR "/PostgreSQL/NBServerDB.sql";

// Only the day varies in most calls: Stamp(15) is 2026-12-15 13:45:30, the text that the SQL
// checks expect.
CHVDateTime Stamp(int16_t day, int16_t hour = 13, int16_t minute = 45, int16_t second = 30) {
    CHVDateTime when;
    when.SetDateTime(2026, 12, day, hour, minute, second);
    return when;
}

// GoogleTest builds a new fixture object for each test, so each one loads the schema into its own
// m_db and can count on ids starting at 1.
class QtServerTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
        ASSERT_TRUE(m_db.RunStatementFile(kServerSchema)) << m_db.Error();
    }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // A failed ASSERT returns from this helper only, and the calling test goes on. The macro also
    // requires the helper to return void, which is why the table is passed in rather than
    // returned.
    template <class Table>
    void Open(Table& table) {
        ASSERT_TRUE(table.Initialize(&m_db.Manager())) << table.GetLastErrorText().GetText();
        ASSERT_TRUE(table.OpenTable(false));
    }
    // The record stored under id, read back through the table.
    template <class Table, class Record>
    void ReadBack(Table& table, int32_t id, Record& record) {
        // The seek leaves the table on the row found, and the single-column calls that follow a
        // ReadBack rely on that position.
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(id, found));
        ASSERT_TRUE(found);
        ASSERT_TRUE(table.ReadCurrentRecord(&record)) << table.GetLastErrorText().GetText();
    }

    NBQtTableDatabase m_db;
};

TEST_F(QtServerTablesTest, TheSchemaFileHoldsTheNineTablesAndOpensTheConnection) {
    const char* const names[] = {"OWNERLCK", "SERVERID", "SERVOPTN", "NBDBS",   "RDBMSCNCTS",
                                 "MSGLOG",   "SERVUSER", "MAILMSG",  "MAILRECP"};
    int32_t present = 0;
    CNBStringList missing;
    ASSERT_TRUE(m_db.Connection().FindMissingTables(names, 9, present, &missing));
    EXPECT_EQ(present, 9);
    EXPECT_EQ(missing.GetCount(), 0u);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NBDBS"), "0");

    ASSERT_TRUE(m_db.Pg().Exec("DROP TABLE MAILRECP; DROP TABLE MSGLOG"));
    ASSERT_TRUE(m_db.Connection().FindMissingTables(names, 9, present, &missing));
    EXPECT_EQ(present, 7);
    ASSERT_EQ(missing.GetCount(), 2u);
    // GetAt counts from 1, and the missing names come in the order of the names array, not in the
    // order the tables were dropped. MSGLOG therefore precedes MAILRECP.
    EXPECT_STREQ(missing.GetAt(1)->GetText(), "MSGLOG");
    EXPECT_STREQ(missing.GetAt(2)->GetText(), "MAILRECP");

    // Two tables are gone by now, so this also shows that a connection initializes without a
    // complete schema.
    CQtDbConnection connection;
    connection.SetDriverName("QODBC");
    connection.SetDataSource(m_db.Pg().DataSource().c_str());
    connection.SetUserName(m_db.Pg().User().c_str());
    connection.SetPassword(m_db.Pg().Password().c_str());
    connection.SetConnectionName("QtServerSchemaTest", 0);
    ASSERT_TRUE(connection.Initialize()) << connection.GetErrorText().GetText();
    // The driver name is the same for every ODBC source, so the vendor cannot have been taken from
    // it.
    EXPECT_EQ(connection.GetOptions().m_nVendor, kVendorPostgreSQL);
}

// NBDBS

void FillProject(CNBDbProject& p, const char* description, int16_t order, int16_t type) {
    p.m_strDescription.Assign(description);
    // The trailing dots are there on purpose: reading the path back must give it without them.
    p.m_strDirectory.Assign("/srv/nimbra/NBDbs/Alpha..");
    p.m_nListOrder = order;
    p.m_bActive = true;
    p.m_bWebLogin = false;
    p.m_bOtherLogins = true;
    p.m_bCompactAlways = false;
    p.m_bCompactOnce = true;
    p.m_nProjectType = type;
    // Type 2 is the relational one and gets connection 4; the other types start out with -1.
    p.m_nConnectionId = type == 2 ? 4 : -1;
    p.m_strProjectName.Assign("Alpha");
    p.m_strProjectUUID.Assign("{11111111-2222-3333-4444-555555555555}");
    p.m_strProjectVersion.Assign("7.0");
    p.m_strNotes.Assign("");
}

TEST_F(QtServerTablesTest, AProjectDefinitionRoundTripsAndAnswersOnItsRow) {
    CQtDbTblNBDatabase table;
    Open(table);
    CNBDbProject p;
    FillProject(p, "An alpha project whose description is long", 3, 2);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&p, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 1);
    // The description is cut to 32 characters, ending at "descripti". The empty Notes text is
    // stored as a single blank, seen after the last bar, and reads back as empty.
    EXPECT_EQ(Query("SELECT DbDesc, RDBMSConn, Notes FROM NBDBS"),
              "An alpha project whose descripti|4| ");

    CNBDbProject back;
    ReadBack(table, id, back);
    EXPECT_STREQ(back.m_strDescription.GetText(), "An alpha project whose descripti");
    EXPECT_STREQ(back.m_strDirectory.GetText(), "/srv/nimbra/NBDbs/Alpha");
    EXPECT_EQ(back.m_nListOrder, 3);
    EXPECT_TRUE(back.m_bActive);
    EXPECT_FALSE(back.m_bWebLogin);
    EXPECT_TRUE(back.m_bOtherLogins);
    EXPECT_FALSE(back.m_bCompactAlways);
    EXPECT_TRUE(back.m_bCompactOnce);
    EXPECT_EQ(back.m_nProjectType, 2);
    EXPECT_EQ(back.m_nConnectionId, 4);
    EXPECT_STREQ(back.m_strProjectUUID.GetText(), p.m_strProjectUUID.GetText());
    EXPECT_STREQ(back.m_strNotes.GetText(), "");

    // The single-column interface works on the current row.
    CNBString text("stale");
    // The target starts out as "stale", so a getter that failed to fill it would show at once.
    EXPECT_STREQ(table.GetStrProjectName(text), "Alpha");
    EXPECT_STREQ(table.GetDbPath(text), "/srv/nimbra/NBDbs/Alpha");
    EXPECT_STREQ(table.GetProjectUUID(text), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(table.GetProjectType(), 2);
    EXPECT_EQ(table.GetRDMSConnectionID(), 4);
    EXPECT_EQ(table.GetListOrder(), 3);
    EXPECT_TRUE(table.GetCompactOnce());
    EXPECT_TRUE(table.SetListOrder(-1));
    EXPECT_TRUE(table.SetCompactOnce(false));
    EXPECT_EQ(Query("SELECT ListOrder, CompOnce FROM NBDBS"), "-1|0");
    // The cursor stays on the row for the next column.
    EXPECT_TRUE(table.SetListOrder(5));
    EXPECT_EQ(Query("SELECT ListOrder FROM NBDBS"), "5");

    // Only a relational project refers to a connection.
    CNBDbProject native;
    // The helper gives type 1 the connection -1, so 9 is set afterwards to prove that even a
    // plausible number is dropped.
    FillProject(native, "Native", 4, 1);
    native.m_nConnectionId = 9;
    // The id variable still holds 1 from the first write, yet a second row is made: the record
    // decides whether it is new, and the variable only receives the result, 2.
    ASSERT_TRUE(table.WriteRecordToDatabase(&native, id, 0));
    EXPECT_EQ(Query("SELECT RDBMSConn IS NULL FROM NBDBS WHERE IDRECORD = 2"), "t");
    CNBDbProject nativeBack;
    ReadBack(table, id, nativeBack);
    // NULL comes back as 0, neither the 9 that was set nor the -1 that other projects start with.
    EXPECT_EQ(nativeBack.m_nConnectionId, 0);
    EXPECT_EQ(table.GetRDMSConnectionID(), 0);

    // Off a row every getter answers its absent value.
    CQtDbTblNBDatabase unpositioned;
    // Opened but never sought, so the table has no current row.
    Open(unpositioned);
    text.Assign("stale");
    EXPECT_STREQ(unpositioned.GetStrProjectName(text), "");
    EXPECT_EQ(unpositioned.GetProjectType(), 0);
    EXPECT_EQ(unpositioned.GetListOrder(), 0);
    // A setter has no row to change here, so it reports failure, while the getters simply answer
    // their defaults.
    EXPECT_FALSE(unpositioned.SetListOrder(1));
}

TEST_F(QtServerTablesTest, ProjectIdsStopAtTheTablesMaximum) {
    ASSERT_TRUE(
        m_db.Pg().Exec("INSERT INTO NBDBS (IDRECORD, DbDesc, ListOrder) SELECT g, 'p' || g, g FROM "
                       "generate_series(1, 32767) g"));
    // With the ids 1 to 32767 all used, this frees exactly one. The first write has to find it,
    // and the second finds none left and must fail.
    ASSERT_TRUE(m_db.Pg().Exec("DELETE FROM NBDBS WHERE IDRECORD = 17"));
    CQtDbTblNBDatabase table;
    Open(table);
    CNBDbProject p;
    FillProject(p, "Free slot", 30000, 1);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&p, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 17);  // the lowest free id once the counter passed the maximum
    CNBDbProject full;
    FillProject(full, "No slot", 1, 1);
    EXPECT_FALSE(table.WriteRecordToDatabase(&full, id, 0));
    // 32766 rows remained after the delete and one was added, so the refused write left nothing
    // behind.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NBDBS"), "32767");
}

// RDBMSCNCTS and SERVUSER: secrets are sealed, the rest stored in clear.

TEST_F(QtServerTablesTest, ConnectionAndUserSecretsAreStoredSealed) {
    CQtDbTblRDBMSConnections connections;
    Open(connections);
    CNBDbRDBMSConnection c;
    c.m_nType = 3;
    c.m_strHostName.Assign("db.example.com");
    c.m_strDataSource.Assign("ORCL");
    c.m_strUserName.Assign("nimbra");
    c.m_strPassword.Assign("s3cret-pass");
    c.m_nMinConnections = 2;
    c.m_nMaxConnections = 12;
    c.m_strPort.Assign("1521");
    c.m_strOptions.Assign("opt=1");
    int32_t id = 0;
    ASSERT_TRUE(connections.WriteRecordToDatabase(&c, id, 0))
        << connections.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT ConnType, HostName, DataSource, Username, MinCncts, MaxCncts, Port, "
                    "ConnOptns FROM RDBMSCNCTS"),
              "3|db.example.com|ORCL|nimbra|2|12|1521|opt=1");
    // The sealed text is not compared with a fixed value. It is enough that the password cannot be
    // found in it, that something was stored, and that reading it back gives the password again.
    const std::string storedPassword = Query("SELECT Password FROM RDBMSCNCTS");
    EXPECT_EQ(storedPassword.find("s3cret"), std::string::npos);
    EXPECT_FALSE(storedPassword.empty());
    CNBDbRDBMSConnection back;
    ReadBack(connections, id, back);
    EXPECT_STREQ(back.m_strPassword.GetText(), "s3cret-pass");
    EXPECT_EQ(back.m_nType, 3);
    EXPECT_EQ(back.m_nMaxConnections, 12);

    CQtDbTblServerUsers users;
    Open(users);
    CNBServerUser u;
    u.m_strUserName.Assign("Administrator");
    u.m_strPassword.Assign("copy-of-pass");
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0)) << users.GetLastErrorText().GetText();
    const std::string row = Query("SELECT UserName, Password FROM SERVUSER");
    // Unlike the connection's user name above, the login name of a server user is sealed along
    // with the password.
    EXPECT_EQ(row.find("Administrator"), std::string::npos);
    EXPECT_EQ(row.find("copy-of-pass"), std::string::npos);
    CNBServerUser user;
    ReadBack(users, id, user);
    EXPECT_STREQ(user.m_strUserName.GetText(), "Administrator");
    EXPECT_STREQ(user.m_strPassword.GetText(), "copy-of-pass");

    // A changed user keeps its row.
    user.m_strPassword.Assign("");
    // The record came from ReadBack and carries its row's id, so this write updates the row
    // instead of adding one. The count at the end confirms it.
    ASSERT_TRUE(users.WriteRecordToDatabase(&user, id, 0));
    CNBServerUser again;
    ReadBack(users, id, again);
    EXPECT_STREQ(again.m_strPassword.GetText(), "");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM SERVUSER"), "1");
}

// MSGLOG

class QtMessageLogTest : public QtServerTablesTest {
protected:
    void SetUp() override {
        // The base fixture has to create the database first, because opening the log needs its
        // manager and its tables.
        QtServerTablesTest::SetUp();
        Open(m_log);
    }
    // Entries on the 7th to the 9th of December, one a day at noon, and one
    // at midnight starting the 8th.
    void Fill() {
        // Listed in date order so that the ids 1 to 4 follow the dates. The cases that clear by
        // date name the surviving entries by these ids.
        const CHVDateTime dates[] = {Stamp(7, 12, 0, 0), Stamp(8, 0, 0, 0), Stamp(8, 12, 0, 0),
                                     Stamp(9, 12, 0, 0)};
        for (const CHVDateTime& when : dates) {
            int32_t id = 0;
            ASSERT_TRUE(
                m_log.AddLogMessage(id, 2, "entry", 0, "Server Database", "", &when, nullptr));
        }
    }
    // Every entry's id, by walking the table as the paged read does.
    std::vector<int32_t> Walk() {
        std::vector<int32_t> ids;
        // When there is no first row to go to, the walk answers an empty list, which is what a
        // fully cleared log is compared with.
        if (!m_log.Top()) {
            return ids;
        }
        while (!m_log.Eof()) {
            CNBLogMessage entry;
            EXPECT_TRUE(m_log.ReadCurrentLogMessageRecord(&entry));
            ids.push_back(entry.GetRecordID());
            // Reading does not move the cursor, so without this step the loop would stay on the
            // first entry.
            m_log.Skip(1);
        }
        return ids;
    }

    // A member of the derived fixture is destroyed before those of the base, so the table goes
    // before the database it is connected to.
    CQtDbTblMessageLog m_log;
};

TEST_F(QtMessageLogTest, AnEntryIsStoredWithItsColumnsCut) {
    const CHVDateTime when = Stamp(15);
    const std::string longText(300, 'm');
    const std::string longUser(80, 'u');
    int32_t id = 0;
    ASSERT_TRUE(m_log.AddLogMessage(id, 3, longText.c_str(), -64, "/srv/db", longUser.c_str(),
                                    &when, nullptr));
    EXPECT_EQ(id, 1);
    // The message is cut from 300 to 255 characters and the user name from 80 to 65. The error
    // number is stored unsigned: -64 becomes 4294967296 - 64 = 4294967232, and reading turns it
    // back into -64.
    EXPECT_EQ(Query("SELECT LogDate, LogLevel, length(Message), ErrorNum, DBName, length(UserName) "
                    "FROM MSGLOG"),
              "2026-12-15 13:45:30|3|255|4294967232|/srv/db|65");
    ASSERT_TRUE(m_log.Top());
    CNBLogMessage entry;
    ASSERT_TRUE(m_log.ReadCurrentLogMessageRecord(&entry));
    EXPECT_EQ(entry.GetRecordID(), 1);
    EXPECT_EQ(entry.m_nLogLevel, 3);
    EXPECT_EQ(entry.m_nErrorNumber, -64);
    EXPECT_EQ(entry.m_logDate.Compare(when, true), 0);
    EXPECT_EQ(m_log.GetLogLevel(), 3);
    CHVDateTime date;
    ASSERT_TRUE(m_log.GetLogDate(date));
    EXPECT_EQ(date.Compare(when, true), 0);

    // Off a row nothing is read and the record's id is -1.
    CQtDbTblMessageLog unpositioned;
    Open(unpositioned);
    CNBLogMessage none;
    // A value other than -1 is set first, so that the -1 expected below can only come from the
    // failed read.
    none.SetRecordID(7);
    EXPECT_FALSE(unpositioned.ReadCurrentLogMessageRecord(&none));
    EXPECT_EQ(none.GetRecordID(), -1);
}

TEST_F(QtMessageLogTest, AnUndatedEntryIsStampedNowAndCommitsOnItsOwn) {
    // Taken before the write, so the entry's own stamp can be equal or later but not earlier.
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    int32_t id = 0;
    ASSERT_TRUE(m_log.AddLogMessage(id, 5, "Started", 0, "", "", nullptr, nullptr));
    // No transaction was open before the call, so the entry had to start one, and none left open
    // means that it was also ended.
    EXPECT_FALSE(m_db.Manager().IsTransactionOpen());
    EXPECT_EQ(Query("SELECT Message FROM MSGLOG"), "Started");
    ASSERT_TRUE(m_log.Top());
    CHVDateTime date;
    ASSERT_TRUE(m_log.GetLogDate(date));
    EXPECT_GE(date.Compare(before, false), 0);
}

TEST_F(QtMessageLogTest, AnEntryOnItsOwnConnectionSurvivesTheRollbackOfTheTablesConnection) {
    NBQtTableDatabase* db = &m_db;
    CQtDbConnection logConnection;
    logConnection.SetDriverName("QODBC");
    logConnection.SetDataSource(db->Pg().DataSource().c_str());
    logConnection.SetUserName(db->Pg().User().c_str());
    logConnection.SetPassword(db->Pg().Password().c_str());
    logConnection.SetConnectionName("LogMessageConnection", 0);
    ASSERT_TRUE(logConnection.Initialize()) << logConnection.GetErrorText().GetText();

    // The project below is written inside this transaction, and its later rollback shows what
    // would have happened to the log entry on the same connection.
    ASSERT_TRUE(m_db.Manager().StartTransaction());
    CNBDbProject p;
    FillProject(p, "Rolled back", 1, 1);
    CQtDbTblNBDatabase projects;
    Open(projects);
    int32_t id = 0;
    ASSERT_TRUE(projects.WriteRecordToDatabase(&p, id, 0));
    // The entry has no date and its connection has no open transaction, so it commits there at
    // once, although the manager's transaction is still open.
    ASSERT_TRUE(m_log.AddLogMessage(id, 2, "Unable to save because of it", 0, "Server Database", "",
                                    nullptr, &logConnection));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(m_db.Manager().RollbackTransaction());
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NBDBS"), "0");
    EXPECT_EQ(Query("SELECT Message FROM MSGLOG"), "Unable to save because of it");

    // The table is back on its own connection afterwards.
    ASSERT_TRUE(m_log.AddLogMessage(id, 5, "next", 0, "", "", nullptr, nullptr));
    // The id follows the entry written over the other connection, so both writes reached the same
    // table.
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM MSGLOG"), "2");
}

TEST_F(QtMessageLogTest, ClearLogByDateDeletesEntriesAtOrBeforeTheDate) {
    // The limit itself is included. Midnight starting the 8th removes entries 1 and 2 and leaves 3
    // and 4, while one second earlier removes only entry 1.
    const struct {
        const char* label;
        CHVDateTime when;
        std::vector<int32_t> left;
    } cases[] = {
        {"before every entry", Stamp(7, 11, 59, 59), {1, 2, 3, 4}},
        {"just before an entry", Stamp(7, 23, 59, 59), {2, 3, 4}},
        {"at an entry", Stamp(8, 0, 0, 0), {3, 4}},
        {"after every entry", Stamp(10, 0, 0, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(m_db.Pg().Exec("DELETE FROM MSGLOG"));
        CQtDbTblMessageLog log;
        Open(log);
        // The rows were deleted with plain SQL, behind the table's back. Opening it again on the
        // empty table lets Fill hand out the ids 1 to 4 in each round, as the expected lists
        // require.
        m_log.Uninitialize();
        Open(m_log);
        Fill();
        // The delete goes through a second table object while m_log does the walking, so the
        // result must be visible beyond the object that cleared it.
        EXPECT_TRUE(log.ClearLogByDate(c.when));
        EXPECT_EQ(Walk(), c.left);
    }
    EXPECT_TRUE(m_log.ClearLog());
    EXPECT_EQ(Query("SELECT COUNT(*) FROM MSGLOG"), "0");
    EXPECT_TRUE(m_log.ClearLog());  // an empty log clears too
}

TEST_F(QtMessageLogTest, AFailedClearRollsBackAndAnswersFalse) {
    Fill();
    // Renaming the table makes the delete statement fail while the connection still works and the
    // entries stay available for the count at the end.
    ASSERT_TRUE(m_db.Pg().Exec("ALTER TABLE MSGLOG RENAME TO MSGLOG_AWAY"));
    EXPECT_FALSE(m_log.ClearLog());
    EXPECT_FALSE(m_log.ClearLogByDate(Stamp(10)));
    // Each failed clear had started its own transaction and must have ended it, or the next
    // operation would join a leftover one.
    EXPECT_FALSE(m_db.Manager().IsTransactionOpen());
    EXPECT_GT(m_log.GetLastErrorText().GetLength(), 0);
    ASSERT_TRUE(m_db.Pg().Exec("ALTER TABLE MSGLOG_AWAY RENAME TO MSGLOG"));
    m_db.Connection().SetInvalid(false);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM MSGLOG"), "4");
}

// MAILMSG and MAILRECP

TEST_F(QtServerTablesTest, ANewMessageIsStampedNowAndARewriteKeepsItsDate) {
    CQtDbTblMailMessage messages;
    Open(messages);
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    CNBMailMessage m;
    m.SetSent(Stamp(1, 0, 0, 0));
    m.SetSubject(std::string(300, 's').c_str());
    m.SetSenderName(std::string(70, 'n').c_str());
    m.SetBody("");
    int32_t id = 0;
    ASSERT_TRUE(messages.WriteRecordToDatabase(&m, id, 0)) << messages.GetLastErrorText().GetText();
    // The subject is cut to 255 characters and the sender's name to 63. The empty body is stored
    // as one blank and reads back as empty.
    EXPECT_EQ(Query("SELECT length(Subject), length(SenderName), BodyText FROM MAILMSG"),
              "255|63| ");
    CNBMailMessage stored;
    ReadBack(messages, id, stored);
    EXPECT_GE(stored.GetSent().Compare(before, false), 0);
    EXPECT_STREQ(stored.GetBody().GetText(), "");
    // A message never tried has no date at all, which is how it differs from one tried long ago.
    EXPECT_FALSE(stored.GetLastTry().IsSet());

    // This record was read from the table and is therefore no longer new, so writing it again must
    // leave the date of sending as it was.
    stored.SetSubject("Retried");
    stored.SetNumOfTries(2);
    stored.SetLastTry(Stamp(20));
    ASSERT_TRUE(messages.WriteRecordToDatabase(&stored, id, 0));
    CNBMailMessage again;
    ReadBack(messages, id, again);
    EXPECT_EQ(again.GetSent().Compare(stored.GetSent(), true), 0);
    EXPECT_STREQ(again.GetSubject().GetText(), "Retried");
    EXPECT_EQ(again.GetNumOfTries(), 2);
    EXPECT_EQ(again.GetLastTry().Compare(Stamp(20), true), 0);

    // The row's own columns, on the current row.
    EXPECT_TRUE(messages.SetNumberOfTries(4));
    EXPECT_TRUE(messages.SetLastTryDate(Stamp(21)));
    EXPECT_EQ(Query("SELECT NumOfTries, dateLstTry FROM MAILMSG"), "4|2026-12-21 13:45:30");
}

TEST_F(QtServerTablesTest, TheQueueIsPickedMessageByMessageWithItsRecipients) {
    CQtDbTblMailMessage messages;
    CQtDbTblMailRecipient recipients;
    Open(messages);
    Open(recipients);
    // Two queued messages, the second with three recipients.
    int32_t first = 0;
    int32_t second = 0;
    CNBMailMessage m1;
    CNBMailMessage m2;
    ASSERT_TRUE(messages.WriteRecordToDatabase(&m1, first, 0));
    ASSERT_TRUE(messages.WriteRecordToDatabase(&m2, second, 0));
    std::vector<int32_t> recipientIds;
    for (const char* name : {"a", "b", "c", "d"}) {
        CNBMailRecipient r;
        r.SetName(name);
        r.SetAddress((std::string(name) + "@example.com").c_str());
        int32_t id = 0;
        // For this table the last argument is the id of the owning message, where the tables
        // without a parent are given 0. Recipient "a" goes to the first message, the others to the
        // second.
        ASSERT_TRUE(recipients.WriteRecordToDatabase(&r, id, name[0] == 'a' ? first : second))
            << recipients.GetLastErrorText().GetText();
        recipientIds.push_back(id);
    }
    // The id a write reports is the row's.
    EXPECT_EQ(recipientIds, (std::vector<int32_t>{1, 2, 3, 4}));
    // The two types are compared with those of a freshly made recipient, so the check holds
    // whatever the class's defaults are.
    EXPECT_EQ(Query("SELECT IDRECORD, Name, idMailMsg, AddrType, RecipType FROM MAILRECP WHERE "
                    "IDRECORD = 2"),
              "2|b|2|" + std::to_string(CNBMailRecipient().GetAddrType()) + "|" +
                  std::to_string(CNBMailRecipient().GetRecipType()));

    // The sender walks a message's recipients, marking the failed one.
    std::vector<std::string> names;
    bool found = false;
    // The first seek finds the message's first recipient. Each later one moves on from the current
    // row, and the end is reported by found turning false while the call itself still succeeds.
    ASSERT_TRUE(recipients.SeekByParentID(second, found));
    while (found) {
        CNBMailRecipient r;
        ASSERT_TRUE(recipients.ReadCurrentRecord(&r));
        names.push_back(r.GetName().GetText());
        if (names.back() == "c") {
            // The mark is set in the middle of the walk on purpose: if the update moved or
            // released the cursor, "d" would be missing from the names.
            EXPECT_TRUE(recipients.SetCouldNotSend(true));
        }
        ASSERT_TRUE(recipients.SeekToNextByParentID(second, found));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(Query("SELECT Name FROM MAILRECP WHERE CldNotSend = 1"), "c");
    // Past the last row there is nothing to mark.
    EXPECT_FALSE(recipients.SetCouldNotSend(true));

    // No message has the id -1; a message without recipients finds none.
    EXPECT_FALSE(recipients.SeekByParentID(-1, found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(recipients.SeekToNextByParentID(-1, found));
    // The answer says whether the search could be made, and found says whether it met a row. An
    // unknown id gives true and false, but -1 gives false for both.
    ASSERT_TRUE(recipients.SeekByParentID(99, found));
    EXPECT_FALSE(found);

    // A sent message goes with its recipients.
    ASSERT_TRUE(recipients.DeleteAllRecordsForParentID("idMailMsg", first));
    // The recipients were removed just before by their parent column, so none is left pointing to
    // a deleted message; "b", "c" and "d" of the second message remain.
    ASSERT_TRUE(messages.DeleteRecordFromDatabase(first));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM MAILRECP"), "3");
    EXPECT_EQ(Query("SELECT IDRECORD FROM MAILMSG"), std::to_string(second));
}

// SERVOPTN

TEST_F(QtServerTablesTest, ServerOptionsReadTheirDefaultsWithoutRows) {
    CQtDbTblServerOptions options("initial-admin");
    Open(options);
    CServerDbOptions record;
    ASSERT_TRUE(options.GetOptions(record));
    EXPECT_EQ(record.m_nWebTimeout, 15);
    EXPECT_EQ(record.m_nServerDbLogLevel, 4);
    EXPECT_EQ(record.m_nSystemLogLevel, 1);
    EXPECT_EQ(record.m_nEmailLogLevel, 0);
    EXPECT_FALSE(record.m_bSmtpEnabled);
    EXPECT_FALSE(record.m_bMapiEnabled);
    EXPECT_FALSE(record.m_bSmtpPaused);
    EXPECT_STREQ(record.m_strWebWelcome.GetText(), "Welcome to Nimbra Pro");
    // The default password is already hashed when read, so it can only be verified against the
    // hash, not compared with the text.
    EXPECT_TRUE(VerifyLoginPassword("initial-admin", record.m_strLocalAdminPassword.GetText()));
    EXPECT_TRUE(options.GetWarnAboutNoAdminPassword());
    EXPECT_TRUE(options.GetWarnAboutNoLocalAdminPassword());
    // Reading fell back on the defaults without writing them: the table is still empty until
    // InsertDefaultRecords is called.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM SERVOPTN"), "0");

    options.InsertDefaultRecords();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM SERVOPTN"),
              std::to_string(GetServerOptionTable().size()));
    EXPECT_EQ(Query("SELECT OptDesc, OptValue FROM SERVOPTN WHERE IDRECORD = 11"),
              "Web welcome text|Welcome to Nimbra Pro");
    CNBString stored;
    EXPECT_TRUE(VerifyLoginPassword("initial-admin", options.GetLocalAdminPassword(stored)));
}

TEST_F(QtServerTablesTest, ServerOptionsRoundTripWithTheirSecretsSealedOrHashed) {
    CQtDbTblServerOptions options("initial-admin");
    Open(options);
    options.InsertDefaultRecords();
    CServerDbOptions record;
    // All options are read first, so that the save below writes back the current values of those
    // that are not changed here.
    ASSERT_TRUE(options.GetOptions(record));
    record.m_nWebTimeout = 30;
    record.m_bSmtpEnabled = true;
    record.m_strSmtpHost.Assign("smtp.example.com");
    record.m_strSmtpPassword.Assign("smtp-secret");
    record.m_strMapiPassword.Assign("mapi-secret");
    record.m_strAccountServerPassword.Assign("account-secret");
    record.m_strLocalAdminPassword.Assign("new-admin");
    // This setting is stored directly rather than through the record, and the check after the save
    // shows that saving does not reset it.
    ASSERT_TRUE(options.SetWarnAboutNoLocalAdminPassword(false));
    ASSERT_TRUE(options.SaveOptions(record));

    const std::string values = Query("SELECT OptValue FROM SERVOPTN ORDER BY IDRECORD");
    // All stored values are searched together, so a secret written in clear under any option would
    // be found.
    for (const char* secret : {"smtp-secret", "mapi-secret", "account-secret", "new-admin"}) {
        EXPECT_EQ(values.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(Query("SELECT OptValue FROM SERVOPTN WHERE IDRECORD = 7"), "smtp.example.com");

    CServerDbOptions back;
    ASSERT_TRUE(options.GetOptions(back));
    EXPECT_EQ(back.m_nWebTimeout, 30);
    EXPECT_TRUE(back.m_bSmtpEnabled);
    EXPECT_STREQ(back.m_strSmtpPassword.GetText(), "smtp-secret");
    EXPECT_STREQ(back.m_strMapiPassword.GetText(), "mapi-secret");
    EXPECT_STREQ(back.m_strAccountServerPassword.GetText(), "account-secret");
    // The three sealed passwords come back as text, whereas the administrator's comes back as a
    // hash that can only be verified.
    EXPECT_TRUE(VerifyLoginPassword("new-admin", back.m_strLocalAdminPassword.GetText()));
    EXPECT_FALSE(options.GetWarnAboutNoLocalAdminPassword());

    // The stored hash handed back unchanged stays the same hash.
    const std::string hash = Query("SELECT OptValue FROM SERVOPTN WHERE IDRECORD = 30");
    // The record now holds the hash instead of a typed password. Hashing it a second time would
    // lock the administrator out, so the stored text must stay identical.
    ASSERT_TRUE(options.SaveOptions(back));
    EXPECT_EQ(Query("SELECT OptValue FROM SERVOPTN WHERE IDRECORD = 30"), hash);

    // A number option keeps its low 16 bits.
    ASSERT_TRUE(m_db.Pg().Exec("UPDATE SERVOPTN SET OptValue = '70000' WHERE IDRECORD = 1"));
    // 70000 does not fit into 16 bits: 70000 - 65536 = 4464 is what remains.
    ASSERT_TRUE(options.GetOptions(back));
    EXPECT_EQ(back.m_nWebTimeout, 4464);
}

// SERVERID

class QtServerIdTest : public QtServerTablesTest {
protected:
    void SetUp() override {
        QtServerTablesTest::SetUp();
        // The lock works on a row that must already exist, so the fixture inserts it once; the
        // schema alone leaves the table empty.
        CQtDbTblServerID builder;
        ASSERT_TRUE(builder.Initialize(&m_db.Manager()));
        ASSERT_TRUE(builder.InsertNewOwnerLockRecord());
    }
    // One server start: a new table object, as each start makes.
    bool Take(const char* uuid, int32_t reference, int32_t& status, std::string* error = nullptr) {
        CQtDbTblServerID table;
        // Cleared before each start, so a status from an earlier refusal cannot be mistaken for
        // this one's. A failure that sets no status reads as 0.
        status = 0;
        const bool taken = table.ObtainDatabaseLock(&m_db.Manager(), uuid, reference, &status);
        if (error != nullptr) {
            *error = table.GetLastErrorText().GetText();
        }
        return taken;
    }
    // The overload taking a bool only asks whether a different server holds the database. It
    // neither takes the lock nor changes the reference, so it can be called between starts.
    bool InUse(const char* uuid) {
        CQtDbTblServerID table;
        bool inUse = false;
        EXPECT_TRUE(table.ObtainDatabaseLock(&m_db.Manager(), uuid, inUse));
        return inUse;
    }
};

constexpr char kServerA[] = "{AAAAAAAA-0000-0000-0000-000000000001}";
constexpr char kServerB[] = "{BBBBBBBB-0000-0000-0000-000000000002}";

TEST_F(QtServerIdTest, AServerTakesTheDatabaseOnlyWithItsCurrentReference) {
    // A new row has an empty holder and the reference 0, but already a start time.
    EXPECT_EQ(Query("SELECT IDRECORD, ServUUID, RefID, ServStart IS NOT NULL FROM SERVERID"),
              "1||0|t");
    EXPECT_FALSE(InUse(kServerA));

    // The starts run in order on the same row, each building on the last. Taking with 41 stores
    // 42, the reference expected next, and 42 then stores 43. Using 42 again is refused, and
    // server B is refused although it brings the current 43, because the holder differs.
    const struct {
        const char* label;
        const char* uuid;
        int32_t reference;
        bool taken;
        int32_t status;
        const char* error;
        const char* row;  // ServUUID|RefID afterwards
    } starts[] = {
        {"nobody holds it", kServerA, 41, true, 0, "", "{AAAAAAAA-0000-0000-0000-000000000001}|42"},
        {"the holder with its new reference", kServerA, 42, true, 0, "",
         "{AAAAAAAA-0000-0000-0000-000000000001}|43"},
        {"the holder with a stale reference", kServerA, 42, false, kLockStatusReferenceMismatch,
         "Unable to obtain an exclusive lock on database because the server reference ID didn't "
         "match.",
         "{AAAAAAAA-0000-0000-0000-000000000001}|43"},
        {"another server", kServerB, 43, false, kLockStatusOtherServer,
         "Unable to obtain an exclusive lock on database due to mismatched UUID.",
         "{AAAAAAAA-0000-0000-0000-000000000001}|43"},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.label);
        int32_t status = 0;
        std::string error;
        EXPECT_EQ(Take(s.uuid, s.reference, status, &error), s.taken);
        EXPECT_EQ(status, s.status);
        if (!s.taken) {
            EXPECT_EQ(error, s.error);
        }
        // Checked after refused starts as well: a refusal must leave both the holder and the
        // reference untouched.
        EXPECT_EQ(Query("SELECT ServUUID, RefID FROM SERVERID"), s.row);
    }
    EXPECT_FALSE(InUse(kServerA));
    EXPECT_TRUE(InUse(kServerB));

    // Released, the database goes to any server; the reference stays.
    CQtDbTblServerID holder;
    ASSERT_TRUE(holder.Initialize(&m_db.Manager()));
    // Only the holder is cleared. The next row check still shows the reference 43.
    ASSERT_TRUE(holder.ClearServerUUID()) << holder.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT ServUUID, RefID FROM SERVERID"), "|43");
    EXPECT_FALSE(InUse(kServerB));
    int32_t status = 0;
    // With no holder the reference is not compared: 7 is accepted although 43 is stored, and the
    // row continues from it with 8.
    EXPECT_TRUE(Take(kServerB, 7, status));
    EXPECT_EQ(Query("SELECT ServUUID, RefID FROM SERVERID"),
              "{BBBBBBBB-0000-0000-0000-000000000002}|8");
}

TEST_F(QtServerIdTest, AFailedWriteOfTheHolderAnswers16) {
    // A start with 99 would store 100, which this constraint forbids. The failure thus happens at
    // the write itself, after the holder and reference were accepted.
    ASSERT_TRUE(m_db.Pg().Exec("ALTER TABLE SERVERID ADD CONSTRAINT small CHECK (RefID < 100)"));
    int32_t status = 0;
    std::string error;
    EXPECT_FALSE(Take(kServerA, 99, status, &error));
    EXPECT_EQ(status, kLockStatusWriteFailed);
    EXPECT_EQ(error,
              "Unable to obtain an exclusive lock on database because an error was encountered "
              "writing the server id.");
    // The row is as it was before the attempt, so the database can still be taken by any server.
    EXPECT_EQ(Query("SELECT ServUUID, RefID FROM SERVERID"), "|0");
}

TEST_F(QtServerIdTest, AMissingRowOrTableIsReported) {
    ASSERT_TRUE(m_db.Pg().Exec("DELETE FROM SERVERID"));
    int32_t status = 0;
    std::string error;
    EXPECT_FALSE(Take(kServerA, 1, status, &error));
    // A missing row is reported by the error text alone; the status stays 0, which a successful
    // start also gives, so the returned bool has to be checked first.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, "The SERVERID table is not valid.");
    CQtDbTblServerID table;
    ASSERT_TRUE(table.Initialize(&m_db.Manager()));
    // Initialize succeeds as long as the table exists; the missing row shows only when it is to be
    // changed.
    EXPECT_FALSE(table.ClearServerUUID());
    EXPECT_STREQ(table.GetLastErrorText().GetText(),
                 "There was an error in fetching the record for changes.");

    ASSERT_TRUE(m_db.Pg().Exec("DROP TABLE SERVERID"));
    // With the table itself gone the start fails earlier, at initialization, and gives a different
    // message than for a missing row.
    EXPECT_FALSE(Take(kServerA, 1, status, &error));
    EXPECT_EQ(error, "Error opening database due to CQtDbTblServerID initialization error");
}

}  // namespace qt_server_test
