#include "serverbase/codebase/cb_server_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_cbserver_test {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

TEST(CbServerTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblNBDatabase>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblRDBMSConnections>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblMessageLog>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblServerUsers>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblMailMessage>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblMailRecipient>();
}

TEST(CbServerTablesLayoutTest, MemberListsMatchTheirDescriptions) {
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblNBDatabase>("NBDBS");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblRDBMSConnections>("RDBMSCNCTS");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblMessageLog>("MSGLOG");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblServerUsers>("SERVUSER");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblMailMessage>("MAILMSG");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblMailRecipient>("MAILRECP");
}

void ExpectOnlyLogged(const nb_log_test::LogCapture& capture, int32_t kind,
                      const std::string& text) {
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{std::to_string(kind) + " " + text}));
}

TEST(CbServerTablesRowTest, RowsAreStoredInTheFileForm) {
    NativeDatabase db;
    {
        CCbDbTblMessageLog log;
        CreateIn(db, log);
        const CHVDateTime when = Stamp(15, 13, 45, 30);
        int32_t id = 0;
        ASSERT_TRUE(log.AddLogMessage(id, 3, "Disk full", -64, "/srv/db", "ann", &when, nullptr));
        EXPECT_EQ(id, 1);
        log.Flush();
        log.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("MSGLOG.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], " " + Right("1", 10) + kStampBytes + "3" + Pad("Disk full", 255) +
                               Right("-64", 10) + Pad("/srv/db", 255) + Pad("ann", 65));
    }
    {
        CCbDbTblNBDatabase projects;
        CreateIn(db, projects);
        CNBDbProject p;
        p.m_strDescription.Assign("Main");
        p.m_strDirectory.Assign("/srv/main. .");
        p.m_nListOrder = 2;
        p.m_bWebLogin = false;
        p.m_bCompactOnce = true;
        p.m_nProjectType = CNBDbProject::kRDBMSProject;
        p.m_nConnectionId = 12;
        p.m_strProjectName.Assign("Main");
        p.m_strProjectUUID.Assign("{0C2F6E8A-1B3D-4E5F-8A9B-0C1D2E3F4A5B}");
        p.m_strProjectVersion.Assign("7.0");
        int32_t id = 0;
        ASSERT_TRUE(projects.WriteRecordToDatabase(&p, id, 0));
        projects.Flush();
        // A directory stored with trailing dots and blanks reads without them.
        ASSERT_TRUE(projects.Top());
        CNBDbProject back;
        ASSERT_TRUE(projects.ReadCurrentRecord(&back));
        EXPECT_STREQ(back.m_strDirectory.GetText(), "/srv/main");
        CNBString path;
        EXPECT_STREQ(projects.GetDbPath(path), "/srv/main");
        EXPECT_EQ(back.m_nListOrder, 2);
        EXPECT_FALSE(back.m_bWebLogin);
        EXPECT_TRUE(back.m_bCompactOnce);
        EXPECT_EQ(back.m_nConnectionId, 12);
        projects.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("NBDBS.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], " " + Right("1", 10) + Pad("Main", 32) + Pad("/srv/main. .", 255) +
                               Right("2", 5) + "YNYNY" + Right("2", 5) + Right("12", 10) +
                               Pad("Main", 32) + "{0C2F6E8A-1B3D-4E5F-8A9B-0C1D2E3F4A5B}" +
                               Pad("7.0", 10) + std::string(10, ' '));
    }
    {
        CCbDbTblMailRecipient recipients;
        CreateIn(db, recipients);
        CNBMailRecipient r;
        r.SetName("Bo");
        r.SetAddress("bo@example.com");
        r.SetAddrType(kMailAddressInternet);
        r.SetRecipType(2);
        r.SetCouldNotSend(true);
        int32_t id = 0;
        ASSERT_TRUE(recipients.WriteRecordToDatabase(&r, id, 7));  // the owning message
        recipients.Flush();
        recipients.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("MAILRECP.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], " " + Right("1", 10) + Right("7", 10) + Pad("Bo", 63) +
                               Pad("bo@example.com", 63) + Right("1", 2) + "2" + "Y");
    }
    {
        CCbDbTblMailMessage messages;
        CreateIn(db, messages);
        messages.SetInsertWithGivenID(true);  // a copied message keeps its date
        CNBMailMessage m;
        m.SetRecordID(5);
        m.SetSent(Stamp(15, 13, 45, 30));
        m.SetSenderAddr("srv@example.com");
        m.SetSenderName("Server");
        m.SetSubject("Hi");
        m.SetMsgPerRecp(true);
        m.SetNumOfTries(3);
        m.SetHTML(false);
        int32_t id = 0;
        ASSERT_TRUE(messages.WriteRecordToDatabase(&m, id, 0));
        EXPECT_EQ(id, 5);
        messages.Flush();
        messages.CloseTable();
        const std::vector<std::string> rows = StoredRecords(db.Path("MAILMSG.NBT"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], " " + Right("5", 10) + kStampBytes + Pad("srv@example.com", 63) +
                               Pad("Server", 63) + Pad("Hi", 255) + std::string(10, ' ') + "Y" +
                               std::string(8, ' ') /* no try yet */ + Right("3", 5) + "N");
    }
}

TEST(CbServerTablesRowTest, AConnectionRowHoldsItsPasswordSealedAmongClearColumns) {
    NativeDatabase db;
    CCbDbTblRDBMSConnections connections;
    CreateIn(db, connections);
    CNBDbRDBMSConnection c;
    c.m_nType = CNBDbRDBMSConnection::kStoredOracle;
    c.m_strHostName.Assign("dbhost");
    c.m_strDataSource.Assign("ORCL");
    c.m_strUserName.Assign("tracker");
    c.m_strPassword.Assign("pw");
    c.m_nMinConnections = 2;
    c.m_nMaxConnections = 40;
    c.m_strPort.Assign("1521");
    c.m_strOptions.Assign("ssl=1");
    int32_t id = 0;
    ASSERT_TRUE(connections.WriteRecordToDatabase(&c, id, 0));
    connections.Flush();
    connections.CloseTable();
    const std::vector<std::string> rows = StoredRecords(db.Path("RDBMSCNCTS.NBT"));
    ASSERT_EQ(rows.size(), 1u);
    // The sealed form differs at every write: it stands between the user
    // name (ending at byte 781) and the pool sizes.
    const std::string sealed = rows[0].substr(781, 255);
    EXPECT_NE(sealed.substr(0, 2), "pw");
    EXPECT_EQ(rows[0], " " + Right("1", 10) + Right("1", 5) + Pad("dbhost", 255) +
                           Pad("ORCL", 255) + Pad("tracker", 255) + sealed + Right("2", 5) +
                           Right("40", 5) + Pad("1521", 32) + Pad("ssl=1", 255));
}

// NBDBS keeps descriptions and list positions unique at once, on append
// and on update alike.
class CbProjectDefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateIn(m_db, m_table);
        Add("Main", 1, m_main);
        Add("Side", 2, m_side);
    }
    void Add(const char* description, int16_t order, int32_t& id) {
        CNBDbProject p;
        p.m_strDescription.Assign(description);
        p.m_nListOrder = order;
        ASSERT_TRUE(m_table.WriteRecordToDatabase(&p, id, 0))
            << m_table.GetLastErrorText().GetText();
    }
    // Rewrites one project's list order.
    bool SetOrder(int32_t id, int16_t order) {
        bool found = false;
        EXPECT_TRUE(m_table.SeekByRecordID(id, found));
        EXPECT_TRUE(found);
        CNBDbProject p;
        m_table.ReadCurrentRecord(&p);
        p.SetRecordID(id);
        p.m_nListOrder = order;
        int32_t written = 0;
        return m_table.WriteRecordToDatabase(&p, written, 0);
    }
    int16_t OrderOf(int32_t id) {
        bool found = false;
        m_table.SeekByRecordID(id, found);
        return m_table.GetListOrder();
    }

    NativeDatabase m_db;
    CCbDbTblNBDatabase m_table;
    int32_t m_main = 0;
    int32_t m_side = 0;
};

TEST_F(CbProjectDefinitionsTest, ASecondProjectWithATakenDescriptionOrOrderIsRefused) {
    const struct {
        const char* description;
        int16_t order;
    } cases[] = {{"Main", 3}, {"Other", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        CNBDbProject p;
        p.m_strDescription.Assign(c.description);
        p.m_nListOrder = c.order;
        int32_t id = 0;
        EXPECT_FALSE(m_table.WriteRecordToDatabase(&p, id, 0));
        EXPECT_EQ(id, -1);
        EXPECT_EQ(m_table.GetLastErrorCode(), nbcb::kErrUnique);
    }
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 2);
}

TEST_F(CbProjectDefinitionsTest, OrdersSwapOnlyThroughATemporaryOrder) {
    EXPECT_FALSE(SetOrder(m_main, 2));  // refused at this write, not later
    EXPECT_EQ(m_table.GetLastErrorCode(), nbcb::kErrUnique);
    EXPECT_EQ(OrderOf(m_main), 1);

    ASSERT_TRUE(SetOrder(m_main, -1));
    ASSERT_TRUE(SetOrder(m_side, 1));
    ASSERT_TRUE(SetOrder(m_main, 2));
    EXPECT_EQ(OrderOf(m_main), 2);
    EXPECT_EQ(OrderOf(m_side), 1);
}

TEST_F(CbProjectDefinitionsTest, SetListOrderRefusesATakenOrderAtOnce) {
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(m_main, found));
    EXPECT_FALSE(m_table.SetListOrder(2));
    EXPECT_EQ(m_table.GetLastErrorCode(), nbcb::kErrUnique);
    EXPECT_EQ(OrderOf(m_main), 1);
    ASSERT_TRUE(m_table.SeekByRecordID(m_main, found));
    EXPECT_TRUE(m_table.SetListOrder(5));
    EXPECT_EQ(OrderOf(m_main), 5);
}

TEST_F(CbProjectDefinitionsTest, IdsStopAtTheTablesMaximum) {
    m_table.SetInsertWithGivenID(true);
    CNBDbProject last;
    last.SetRecordID(32767);
    last.m_strDescription.Assign("Last");
    last.m_nListOrder = 3;
    int32_t id = 0;
    ASSERT_TRUE(m_table.WriteRecordToDatabase(&last, id, 0));
    m_table.SetInsertWithGivenID(false);
    // The next id wraps to the lowest free one.
    int32_t next = 0;
    bool reused = false;
    ASSERT_TRUE(m_table.GetNextAvailableRecID(next, reused));
    EXPECT_EQ(next, 3);
    EXPECT_TRUE(m_table.IsIdsWrapped());
}

// Three entries on the 15th (08:00, 12:00:00, 18:00), then one with no date.
void FillLog(CCbDbTblMessageLog& log) {
    for (int16_t hour : {8, 12, 18}) {
        const CHVDateTime when = Stamp(15, hour, 0, 0);
        int32_t id = 0;
        ASSERT_TRUE(log.AddLogMessage(id, 5, "entry", 0, "", "", &when, nullptr));
    }
    CNBLogMessage undated;
    int32_t id = 0;
    ASSERT_TRUE(log.WriteRecordToDatabase(&undated, id, 0));
}

// The ids of the rows not marked deleted.
std::vector<int32_t> LiveIds(CCbDbTblGeneric& table) {
    std::vector<int32_t> ids;
    table.Top();
    while (!table.Eof()) {
        if (!table.IsDeleted()) {
            ids.push_back(table.GetRecordID());
        }
        if (!table.Skip(1)) {
            break;
        }
    }
    return ids;
}

class CbMessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateIn(m_db, m_log);
        FillLog(m_log);
    }

    NativeDatabase m_db;
    CCbDbTblMessageLog m_log;
};

TEST(CbMessageLogClearTest, ClearLogByDateDeletesEntriesAtOrBeforeTheDate) {
    const struct {
        const char* label;
        CHVDateTime when;
        std::vector<int32_t> left;  // the undated entry 4 counts as the earliest
    } cases[] = {
        {"before every entry", Stamp(15, 7, 59, 59), {1, 2, 3}},
        {"just before an entry", Stamp(15, 11, 59, 59), {2, 3}},
        {"at an entry", Stamp(15, 12, 0, 0), {3}},
        {"after every entry", Stamp(16, 0, 0, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeDatabase db;
        CCbDbTblMessageLog log;
        CreateIn(db, log);
        FillLog(log);
        EXPECT_TRUE(log.ClearLogByDate(c.when));
        EXPECT_EQ(LiveIds(log), c.left);
        EXPECT_EQ(log.RecordCount(), 4);  // marked, not removed
    }
    // With nothing dated at or before it, nothing is deleted either.
    NativeDatabase db;
    CCbDbTblMessageLog log;
    CreateIn(db, log);
    EXPECT_TRUE(log.ClearLogByDate(Stamp(16, 0, 0, 0)));
}

TEST(CbMessageLogClearTest, ClearLogThroughTheManagerMarksEveryEntryDeleted) {
    NativeDatabase db;
    CServerLogTblMgr manager;
    manager.SetTableObject(std::make_unique<CCbDbTblMessageLog>(), 0, false);
    ASSERT_TRUE(manager.Initialize(&db.Manager()));
    ASSERT_TRUE(manager.CreateTable());
    for (const char* text : {"one", "two", "three"}) {
        int32_t id = 0;
        ASSERT_TRUE(manager.AddLogMessage(id, 5, text, 0, "", "", nullptr, nullptr));
    }
    ASSERT_TRUE(manager.Top());
    EXPECT_EQ(manager.GetLogLevel(), 5);
    EXPECT_TRUE(manager.ClearLog());
    EXPECT_EQ(manager.GetUndeletedRecordCount(), 0);
    EXPECT_EQ(manager.RecordCount(), 3);
}

TEST_F(CbMessageLogTest, AnEntryAtTheMaximumIdReusesADeletedOnesRecord) {
    m_log.SetInsertWithGivenID(true);
    CNBLogMessage last;
    last.SetRecordID(2147483647);
    int32_t id = 0;
    ASSERT_TRUE(m_log.WriteRecordToDatabase(&last, id, 0));
    m_log.SetInsertWithGivenID(false);
    ASSERT_TRUE(m_log.DeleteRecordFromDatabase(2));

    const CHVDateTime when = Stamp(16, 9, 0, 0);
    ASSERT_TRUE(m_log.AddLogMessage(id, 2, "reused", 7, "db", "bo", &when, nullptr))
        << m_log.GetLastErrorText().GetText();
    EXPECT_EQ(id, 2);
    EXPECT_EQ(m_log.RecordCount(), 5);  // no second row with id 2
    bool found = false;
    ASSERT_TRUE(m_log.SeekByRecordID(2, found));
    ASSERT_TRUE(found);
    CNBLogMessage back;
    ASSERT_TRUE(m_log.ReadCurrentRecord(&back));
    EXPECT_STREQ(back.m_strMessage.GetText(), "reused");
    EXPECT_EQ(back.m_nLogLevel, 2);
    EXPECT_EQ(back.m_nErrorNumber, 7);
    EXPECT_EQ(back.m_logDate.Compare(when, true), 0);
    EXPECT_EQ(LiveIds(m_log), (std::vector<int32_t>{1, 2, 3, 4, 2147483647}));
}

TEST_F(CbMessageLogTest, AnEntrySurvivesTheRollbackOfItsConnectionsTransaction) {
    CCbDbTblNBDatabase projects;
    CreateIn(m_db, projects);
    ASSERT_TRUE(m_db.Manager().StartTransaction());
    CNBDbProject p;
    p.m_strDescription.Assign("Dropped");
    int32_t projectId = 0;
    ASSERT_TRUE(projects.WriteRecordToDatabase(&p, projectId, 0));
    int32_t id = 0;
    ASSERT_TRUE(m_log.AddLogMessage(id, 1, "why it failed", -340, "", "", nullptr, nullptr));
    ASSERT_TRUE(m_db.Manager().RollbackTransaction());

    EXPECT_EQ(projects.GetUndeletedRecordCount(), 0);
    bool found = false;
    ASSERT_TRUE(m_log.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    CNBLogMessage back;
    ASSERT_TRUE(m_log.ReadCurrentRecord(&back));
    EXPECT_STREQ(back.m_strMessage.GetText(), "why it failed");
    EXPECT_TRUE(back.m_logDate.IsSet());  // stamped now
}

TEST_F(CbMessageLogTest, AKindWiderThanItsDigitIsStoredAsAStarAndWarned) {
    nb_log_test::LogCapture capture;
    int32_t id = 0;
    EXPECT_TRUE(m_log.AddLogMessage(id, 12, "wide", 0, "", "", nullptr, nullptr));
    ExpectOnlyLogged(capture, kLogWarning,
                     "The value 12 did not fit column LogLevel of table MSGLOG and was stored "
                     "as '*'.");
}

// SERVUSER with one user, current.
void CreateWithAdministrator(NativeDatabase& db, CCbDbTblServerUsers& users) {
    CreateIn(db, users);
    CNBServerUser u;
    u.m_strUserName.Assign("administrator");
    u.m_strPassword.Assign("s3cret-pass");
    int32_t id = 0;
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0)) << users.GetLastErrorText().GetText();
    ASSERT_TRUE(users.Top());
}

// Secrets are sealed in the file and read back in clear; a stored form that
// fails its check reads as empty and is logged without its text.
TEST(CbSealedColumnsTest, SecretsAreNeverStoredInClear) {
    NativeDatabase db;
    {
        CCbDbTblServerUsers users;
        CreateWithAdministrator(db, users);
        CNBServerUser back;
        ASSERT_TRUE(users.ReadCurrentRecord(&back));
        EXPECT_STREQ(back.m_strUserName.GetText(), "administrator");
        EXPECT_STREQ(back.m_strPassword.GetText(), "s3cret-pass");
        users.Flush();
        users.CloseTable();
    }
    {
        CCbDbTblRDBMSConnections connections;
        CreateIn(db, connections);
        CNBDbRDBMSConnection c;
        c.m_strDataSource.Assign("tracker");
        c.m_strUserName.Assign("dbuser");
        c.m_strPassword.Assign("pg-password");
        int32_t id = 0;
        ASSERT_TRUE(connections.WriteRecordToDatabase(&c, id, 0));
        ASSERT_TRUE(connections.Top());
        CNBDbRDBMSConnection back;
        ASSERT_TRUE(connections.ReadCurrentRecord(&back));
        EXPECT_STREQ(back.m_strPassword.GetText(), "pg-password");
        EXPECT_STREQ(back.m_strUserName.GetText(), "dbuser");
        connections.Flush();
        connections.CloseTable();
    }
    for (const char* table : {"SERVUSER.NBT", "RDBMSCNCTS.NBT"}) {
        const std::string bytes = ReadWholeFile(db.Path(table));
        for (const char* secret : {"administrator", "s3cret-pass", "pg-password"}) {
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << table;
        }
    }
}

TEST(CbSealedColumnsTest, AnAlteredStoredFormReadsEmptyAndIsLogged) {
    NativeDatabase db;
    CCbDbTblServerUsers users;
    CreateWithAdministrator(db, users);
    CNBString stored;
    users.Column(CServerUsersDesc::Password).GetString(stored);
    std::string altered = stored.GetText();
    altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
    users.Column(CServerUsersDesc::Password).AssignString(altered.c_str());

    nb_log_test::LogCapture capture;
    CNBServerUser back;
    ASSERT_TRUE(users.ReadCurrentRecord(&back));
    EXPECT_STREQ(back.m_strUserName.GetText(), "administrator");
    EXPECT_STREQ(back.m_strPassword.GetText(), "");
    ExpectOnlyLogged(capture, kLogError,
                     "Unable to read the sealed column Password of table SERVUSER because its "
                     "stored value failed its check.");
}

TEST(CbMailTablesTest, ANewMessageIsStampedNowAndARewriteKeepsItsDate) {
    NativeDatabase db;
    CCbDbTblMailMessage messages;
    CreateIn(db, messages);
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    CNBMailMessage m;
    m.SetSent(Stamp(1, 0, 0, 0));
    m.SetSubject("Queued");
    int32_t id = 0;
    ASSERT_TRUE(messages.WriteRecordToDatabase(&m, id, 0));
    bool found = false;
    ASSERT_TRUE(messages.SeekByRecordID(id, found));
    CNBMailMessage stored;
    ASSERT_TRUE(messages.ReadCurrentRecord(&stored));
    EXPECT_GE(stored.GetSent().Compare(before, false), 0);
    EXPECT_NE(stored.GetSent().Compare(Stamp(1, 0, 0, 0), true), 0);

    stored.SetSubject("Retried");
    stored.SetNumOfTries(2);
    ASSERT_TRUE(messages.WriteRecordToDatabase(&stored, id, 0));
    ASSERT_TRUE(messages.SeekByRecordID(id, found));
    CNBMailMessage again;
    ASSERT_TRUE(messages.ReadCurrentRecord(&again));
    EXPECT_EQ(again.GetSent().Compare(stored.GetSent(), true), 0);
    EXPECT_STREQ(again.GetSubject().GetText(), "Retried");
    EXPECT_EQ(again.GetNumOfTries(), 2);
}

TEST(CbMailTablesTest, RecipientsAreFoundByTheirMessageSkippingDeletedOnes) {
    NativeDatabase db;
    CCbDbTblMailRecipient recipients;
    CreateIn(db, recipients);
    const struct {
        const char* name;
        int32_t message;
    } rows[] = {{"a", 7}, {"b", 8}, {"c", 7}, {"d", 7}};
    for (const auto& row : rows) {
        CNBMailRecipient r;
        r.SetName(row.name);
        int32_t id = 0;
        ASSERT_TRUE(recipients.WriteRecordToDatabase(&r, id, row.message));
    }
    ASSERT_TRUE(recipients.DeleteRecordFromDatabase(1));  // "a"

    std::vector<std::string> names;
    bool found = false;
    ASSERT_TRUE(recipients.SeekByParentID(7, found));
    while (found) {
        CNBMailRecipient r;
        ASSERT_TRUE(recipients.ReadCurrentRecord(&r));
        names.push_back(r.GetName().GetText());
        ASSERT_TRUE(recipients.SeekToNextByParentID(7, found));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "d"}));
    ASSERT_TRUE(recipients.SeekByParentID(9, found));
    EXPECT_FALSE(found);
}

// A record of another class writes nothing, neither a new row nor over the
// current one.
template <class Table>
void ExpectOtherRecordRefused() {
    NativeDatabase db;
    Table table;
    CreateIn(db, table);
    typename Table::Record own;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&own, id, 0));
    CNBServerUser other;
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, 0));
    EXPECT_STREQ(table.GetLastErrorText().GetText(), "Writing the record values failed");
    other.SetRecordID(1);
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, 0));
    typename Table::Record next;
    ASSERT_TRUE(table.WriteRecordToDatabase(&next, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(table.RecordCount(), 2);  // the refused write's id stays unused
    EXPECT_EQ(LiveIds(table), (std::vector<int32_t>{1, id}));
}

TEST(CbServerTablesRowTest, ARecordOfAnotherClassIsRefused) {
    ExpectOtherRecordRefused<CCbDbTblMessageLog>();
    ExpectOtherRecordRefused<CCbDbTblMailMessage>();
    ExpectOtherRecordRefused<CCbDbTblMailRecipient>();
}
}  // namespace nb_cbserver_test
