// The server-database conversion on real databases: a running native server
// database copied into a new native folder, that copy into PostgreSQL and
// back into native, each compared record by record with the source; the
// status lines of a conversion; a stop between two copy steps.
#include "server/upgrade/server_db_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"
#include "model/serverdb/server_user.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/upgrade/server_db_compare_test_support.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/tables/connection_types.h"

namespace nb_server_db_converter_test {
namespace {

using nb_server_db_compare::ExpectSameRecords;
using nb_server_db_compare::NBServerDbSnapshot;
using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBPgServerDb;
using nb_server_db_test::SetNativeLocation;
using nb_server_db_test::SetPgLocation;

// A server database at a location, opened as a conversion source to be read.
class NBOpenedCopy {
public:
    // A constructor cannot use the ASSERT macros, so the outcome is kept in a flag, and the tests
    // check Ok() before they touch Db().
    explicit NBOpenedCopy(const CServerDbLocation& location) {
        m_db.SetExplicitLocation(true, location.m_strDirectory.GetText());
        CDBConnectionSmartPtr scope;
        m_bOk = m_db.InitializeForConversion(location, false, scope);
    }
    // Runs after a failed opening too, and closes the copy at the end of its block.
    ~NBOpenedCopy() { m_db.CleanupForConversionUpgradeMove(); }
    bool Ok() const { return m_bOk; }
    CNimbraServerDB& Db() { return m_db; }

private:
    CNimbraServerDB m_db;
    bool m_bOk = false;
};

// Every kind of record, with gaps in the ids where rows were deleted.
void FillServerDb(CNimbraServerDB& db) {
    CServerDbOptions options;
    ASSERT_TRUE(db.ReadServerDbOptions(options));
    options.m_nWebTimeout = 42;
    options.m_strSmtpHost.Assign("mail.example.test");
    ASSERT_TRUE(db.SaveServerDbOptions(options, true));

    for (const char* name : {"ann", "bob", "cyd"}) {
        CNBServerUser user;
        user.m_strUserName.Assign(name);
        user.m_strPassword.Assign(("pw-" + std::string(name)).c_str());
        ASSERT_GT(db.SaveServerUserRecord(&user), 0) << name;
    }
    // Leaves a hole in the user ids. A copy that numbered its users afresh would close the hole,
    // and the wire forms, which hold the ids, would differ.
    ASSERT_TRUE(db.DeleteServerUserRecord(2));

    CHVDateTime when(CHVBaseDateTime::kKindNow);
    for (int i = 0; i < 5; ++i) {
        const std::string text = "entry " + std::to_string(i);
        // The step adds up over the loop: the first entry is dated one minute ago and the fifth
        // five minutes ago, so no two entries share a date.
        when.AddSeconds(-60.0, 1);
        // The levels run 2, 3, 4, 2, 3 and the error numbers 0 to 4, so swapped or lost fields
        // show in the comparison.
        ASSERT_GE(db.WriteLogMessage(2 + i % 3, text.c_str(), i, "Server Database", "ann", &when),
                  0);
    }

    // Three messages with two recipients each, so the copy has to keep six recipients with the
    // right messages. The bare carriage return in the body checks that line ends arrive unaltered.
    for (int m = 0; m < 3; ++m) {
        CNBMailMessage message;
        message.SetSenderName("Nimbra");
        message.SetSenderAddr("nimbra@example.test");
        message.SetSubject(("subject " + std::to_string(m)).c_str());
        message.SetBody("body\rline two");
        message.SetSent(when);
        message.AddRecipient("Ann", "ann@example.test", 1, 1);
        message.AddRecipient("Bob", "bob@example.test", 1, 2);
        ASSERT_GT(db.SaveMailMessageRecord(&message), 0);
    }

    for (const char* name : {"Alpha", "Beta"}) {
        CNBDbProject project;
        project.m_strDescription.Assign(name);
        project.SetDbPath(name);
        project.m_strProjectName.Assign(name);
        CNBString directory;
        ASSERT_GT(db.SaveDbProjectRecord(&project, directory), 0) << name;
    }

    CNBDbRDBMSConnectionList connections;
    auto* connection = new CNBDbRDBMSConnection;
    connection->m_strDataSource.Assign("Reporting");
    connection->m_strUserName.Assign("report");
    connection->m_strPassword.Assign("secret");
    connection->m_nMaxConnections = 7;
    connections.AddItem(connection);
    ASSERT_TRUE(db.SaveRDBMSConnectionList(&connections));
}

// Requests a stop once the first copy step has finished.
class NBStoppingConverter : public CServerDbConverter {
public:
    explicit NBStoppingConverter(CNBUpgradeConvertWorkerThread& worker) : m_worker(worker) {}
    void PostStatus(const char* text) override {
        // The base class posts the line first, so it is already in the worker's status when the
        // stop is requested. TransferData then finds the request before it starts the second step.
        CServerDbConverter::PostStatus(text);
        // Must match the text in TransferNBDatabase exactly; otherwise no stop is requested and
        // the conversion runs to its end.
        if (std::string(text) == "Finished transfer of project database information.") {
            m_worker.RequestCancel();
        }
    }

private:
    CNBUpgradeConvertWorkerThread& m_worker;
};

std::vector<std::string> StatusLines(CNBUpgradeConvertWorkerThread& worker) {
    int32_t code = 0;
    CNBString text;
    // An EXPECT, because a function that returns a value cannot use ASSERT. Reading takes the
    // lines away, so a later call returns only what was posted since.
    EXPECT_TRUE(worker.GetStatus(code, text, true));
    std::vector<std::string> lines;
    std::string all(text.GetText());
    size_t start = 0;
    // For "a\r\nb" the first pass finds the break at 1, takes "a" and goes on at 3; the second
    // finds none, takes "b" up to the end and leaves the loop. A break at the very end adds no
    // empty line.
    while (start < all.size()) {
        size_t end = all.find("\r\n", start);
        if (end == std::string::npos) {
            end = all.size();
        }
        lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Each line is "[" + time + "] " + text; the texts alone.
std::vector<std::string> Texts(const std::vector<std::string>& lines) {
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        const size_t close = line.find("] ");
        EXPECT_EQ(line.front(), '[') << line;
        EXPECT_NE(close, std::string::npos) << line;
        // In "[12:00] Done" the marker is at index 6, so the text starts at 8. A line without the
        // marker is kept whole, which makes it visible in the failure output.
        texts.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return texts;
}

// The running database, with its options table in reach to write a value
// as an older native database stored it.
class NBOptionsManager : public CServerOptionsTblMgr {
public:
    using CServerOptionsTblMgr::GetTypedTable;
};

class NBLiveServerDB : public CNimbraServerDB {
public:
    bool WriteRawOption(int32_t number, const char* value) {
        // The using declaration makes the member nameable through the derived class, but the
        // pointer's type still belongs to CServerOptionsTblMgr. It can therefore be applied to the
        // database's own manager without a cast of that object.
        auto* table = dynamic_cast<CCbDbTblServerOptions*>(
            (m_ServerOptionsTblMgr.*(&NBOptionsManager::GetTypedTable))());
        // The lock is declared before the scope, so the scope is destroyed first and its
        // connection ends while the lock is still held.
        CNBMutexMgr lock(&GetServerDbLock());
        CDBConnectionSmartPtr scope;
        // The chain stops at the first failure, so the table is checked before use, the write
        // happens only inside a started transaction, and the commit only after a successful write.
        return table != nullptr && lock.GetLock(-1) && GetDBConnection(scope) &&
               scope.StartTransaction() && table->SetOptionValue(number, value, "MAPI Password") &&
               CommitTransaction(scope);
    }
};

class ServerDbConverterTest : public ::testing::Test {
protected:
    // A fatal failure here, also one inside FillServerDb, makes GoogleTest skip the test body, so
    // no test runs on a half-filled source.
    void SetUp() override {
        ASSERT_TRUE(m_source.Ok());
        ASSERT_TRUE(m_live.Initialize(kConnectionTypeNative));
        FillServerDb(m_live);
    }
    void TearDown() override { m_live.CloseAllDatabases(); }

    // The running database converted into the destination. A PostgreSQL
    // database installs a host of its own: the program folder's comes back.
    int32_t ConvertLive(CServerDbConverter& converter, const CServerDbLocation& destination) {
        SetServerDbHost(&m_source.Host());
        CServerDbLocation live;
        SetNativeLocation(live, m_source.ServerDir());
        // With the live source set, the location above is not opened by the converter; it only
        // completes the call.
        converter.SetLiveSource(&m_live);
        return converter.ConvertServerDb(live, destination, &m_worker);
    }

    // The members are destroyed in reverse order, so the source, whose folder and host the live
    // database uses, must stay declared first.
    NBNativeServerDb m_source;
    NBLiveServerDB m_live;
    CNBUpgradeConvertWorkerThread m_worker;
};

TEST_F(ServerDbConverterTest, TheLiveDatabaseGoesToNativeToPostgresAndBackUnchanged) {
    // Taken before the first conversion and used for each later comparison, so a loss in one
    // direction cannot be hidden by comparing a copy with its own predecessor.
    const NBServerDbSnapshot original(m_live);

    // Live source -> a native folder that does not exist yet.
    const std::string firstDir = m_source.Path("first") + "/";
    CServerDbLocation first;
    SetNativeLocation(first, firstDir);
    {
        CServerDbConverter converter;
        ASSERT_EQ(ConvertLive(converter, first), 0);
    }
    EXPECT_EQ(Texts(StatusLines(m_worker)),
              (std::vector<std::string>{
                  "Starting Nimbra Pro server database conversion.",
                  "Starting to create native database directories and files",
                  "Finished creating native database directories and files",
                  "Conversion databases open, beginning data transfer.",
                  "Starting transfer of project database information.",
                  "Finished transfer of project database information.",
                  "Starting transfer of server user information.",
                  "Finished transfer of server user information.",
                  "Starting transfer of server options.",
                  "Finished transfer of server options.",
                  "Starting transfer of message log.",
                  "Finished transfer of message log.",
                  "Starting transfer of mail messages and recipients.",
                  "Finished transfer of mail messages and recipients.",
                  "Starting transfer of RDBMS connection information.",
                  "Finished transfer of RDBMS connection information.",
                  "Starting to move native database directories and files",
                  "Finished moving native database directories and files",
                  "Nimbra Pro server database upgrade nearly finished.",
              }));
    // Each line is delivered once.
    EXPECT_TRUE(StatusLines(m_worker).empty());
    // The files moved up out of the temporary folder; the empty backup stays.
    EXPECT_TRUE(std::filesystem::exists(firstDir + "SERVOPTN.NBT"));
    EXPECT_TRUE(std::filesystem::is_directory(firstDir + "old"));
    EXPECT_FALSE(std::filesystem::exists(firstDir + "temp"));
    {
        NBOpenedCopy copy(first);
        ASSERT_TRUE(copy.Ok());
        ExpectSameRecords(original, NBServerDbSnapshot(copy.Db()));
    }
    // The running database still serves.
    EXPECT_TRUE(NBServerDbSnapshot(m_live).ok);

    // Native -> PostgreSQL: nothing to create natively, no files moved.
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // This leg calls ConvertServerDb directly, with no live source, so it has to put the host back
    // itself after the PostgreSQL database was set up.
    SetServerDbHost(&m_source.Host());
    CServerDbLocation relational;
    SetPgLocation(relational, pg);
    {
        CServerDbConverter converter;
        ASSERT_EQ(converter.ConvertServerDb(first, relational, &m_worker), 0);
    }
    const std::vector<std::string> texts = Texts(StatusLines(m_worker));
    // Stops the test before texts[1] is read from a list that is too short.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Finished creating native database directories and files");
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Starting to move native database directories and files"),
              0);
    {
        NBOpenedCopy copy(relational);
        ASSERT_TRUE(copy.Ok());
        ExpectSameRecords(original, NBServerDbSnapshot(copy.Db()));
    }

    // PostgreSQL -> native again.
    CServerDbLocation back;
    SetNativeLocation(back, m_source.Path("back") + "/");
    {
        CServerDbConverter converter;
        ASSERT_EQ(converter.ConvertServerDb(relational, back, &m_worker), 0);
    }
    NBOpenedCopy copy(back);
    ASSERT_TRUE(copy.Ok());
    // By now the records have been through three conversions, and they must still equal the first
    // snapshot, ids included.
    ExpectSameRecords(original, NBServerDbSnapshot(copy.Db()));
}

TEST_F(ServerDbConverterTest, AStopBetweenTwoCopyStepsRollsTheDestinationBack) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    CServerDbLocation relational;
    SetPgLocation(relational, pg);
    NBStoppingConverter converter(m_worker);
    EXPECT_NE(ConvertLive(converter, relational), 0);
    const std::vector<std::string> texts = Texts(StatusLines(m_worker));
    // A stop posts no line of its own and a successful rollback is silent, so the first step's
    // finished line stays the last one.
    EXPECT_EQ(texts.back(), "Finished transfer of project database information.");
    // The projects were written inside the transaction, and are gone.
    EXPECT_EQ(pg.Pg().Query("SELECT COUNT(*) FROM NBDBS"), "0");
}

TEST_F(ServerDbConverterTest, AnUnopenableSourceFailsWithCodeFour) {
    CServerDbLocation missing;
    SetNativeLocation(missing, m_source.Path("nowhere") + "/");
    CServerDbLocation target;
    SetNativeLocation(target, m_source.Path("target") + "/");
    CServerDbConverter converter;
    // The destination is built before the source is opened, so its files already exist when the
    // source fails with 4. The move is then skipped, which is why they are still in the temp
    // folder.
    EXPECT_EQ(converter.ConvertServerDb(missing, target, &m_worker), 4);
    // The destination's files stay in its temporary folder.
    EXPECT_TRUE(std::filesystem::exists(m_source.Path("target") + "/temp/SERVOPTN.NBT"));
}

TEST_F(ServerDbConverterTest, AClearMapiPasswordOfAnOlderNativeDatabaseArrivesSealed) {
    // Written directly into the options table, past the normal save, to get the clear form that
    // TakeLegacyClearOption looks for.
    ASSERT_TRUE(m_live.WriteRawOption(9, "mapi-clear"));
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    CServerDbLocation relational;
    SetPgLocation(relational, pg);
    CServerDbConverter converter;
    ASSERT_EQ(ConvertLive(converter, relational), 0);
    const std::string stored = pg.Pg().Query("SELECT OptValue FROM SERVOPTN WHERE IDRECORD = 9");
    EXPECT_FALSE(stored.empty());
    // Together with the check at the end this covers both sides: the stored text no longer
    // contains the password, yet reading the options gives it back unchanged.
    EXPECT_EQ(stored.find("mapi-clear"), std::string::npos);
    NBOpenedCopy copy(relational);
    ASSERT_TRUE(copy.Ok());
    CServerDbOptions options;
    ASSERT_TRUE(copy.Db().ReadServerDbOptions(options));
    EXPECT_STREQ(options.m_strMapiPassword.GetText(), "mapi-clear");
}

}  // namespace
}  // namespace nb_server_db_converter_test
