// The server database's remaining promises, each shown on a real database:
// the native limit read from the settings through the loader, relational
// project creation, the conversion opens and the release before a move, and
// the names its relational connections carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "common/log_test_support.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/serverdb/server_db_location_validator.h"
#include "tests/support/temp_folder.h"

namespace nb_server_db_audit_test {
namespace {

using nb_server_db_test::NBFakeServerDbHost;
using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBPgServerDb;
using nb_server_db_test::NBTestServerDB;

// The match is a case-sensitive substring search within single lines, so a text split over two log
// lines is not found, and an empty log gives false.
bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// The account server answers a user list, so projects load; the native
// limit comes from the server's settings as the real server reads it.
class NBSettingsHost : public NBFakeServerDbHost {
public:
    // The qualified call skips whatever NBFakeServerDbHost answers and runs the base class's own
    // reading, which the test of the native limit depends on.
    uint16_t ReadMaxCodeBaseProjects() override { return CServerDbHost::ReadMaxCodeBaseProjects(); }
    // The time stamp is optional and is set only when the caller passes one. The list is a new,
    // empty object on each call, never null.
    CHVUserList* CloneUserList(CHVDateTime* timeStamp) override {
        if (timeStamp != nullptr) {
            *timeStamp = CHVDateTime(CHVBaseDateTime::kKindNow);
        }
        return new CHVUserList;
    }
};

// The using-declaration lifts the table manager into the public section, so the tests can write
// and seek definition records directly instead of going through the administration's calls.
class NBAuditServerDB : public CNimbraServerDB {
public:
    using CHalvornServerDB::m_NBDatabaseTblMgr;
};

// A native server database with the settings host; definitions are written
// as the administration saves them.
class NativeServerDbTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, but TearDown still runs, so
    // CloseAllDatabases can meet a database that was never initialized.
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        // The fixture's host takes over the folder of the location's own host, so both work on the
        // same server directory. This has to be set before Initialize.
        m_host.m_strAppDir = m_location.Host().m_strAppDir;
        ASSERT_TRUE(m_db->Initialize(kConnectionTypeNative));
    }
    void TearDown() override { m_db->CloseAllDatabases(); }

    // Writes one definition record in its own committed transaction and returns the record's id.
    // The project's files are not created here: a test that needs them calls CreateNewProject with
    // the same directory first. The defaults describe a native project with no connection.
    int32_t AddDefinition(const char* description, const char* directory, int16_t order,
                          int16_t type = CNBDbProject::kNativeProject, int32_t connectionId = 0) {
        CNBDbProject definition;
        definition.m_strDescription.Assign(description);
        definition.SetDbPath(directory);
        definition.m_nListOrder = order;
        definition.m_strProjectVersion.Assign("7.0");
        definition.m_nProjectType = type;
        definition.m_nConnectionId = connectionId;
        // Every definition gets the same project UUID, so tests have to tell projects apart by the
        // returned record id.
        definition.m_strProjectUUID.Assign(nb_nimbra_test::kTestProjectUUID);
        // The lock is declared before the scope, so the scope is destroyed first and the server
        // database lock is the last thing to go.
        CNBMutexMgr lock(&m_db->GetServerDbLock());
        CDBConnectionSmartPtr scope;
        int32_t id = -1;
        // The short-circuit fixes the order: lock, then connection, then transaction. EXPECT is
        // used because gtest's ASSERT macros cannot return from a function that has a result.
        // After a failure the code therefore runs on, and the id may still be -1.
        EXPECT_TRUE(lock.GetLock(-1) && m_db->GetDBConnection(scope) && scope.StartTransaction());
        EXPECT_TRUE(m_db->m_NBDatabaseTblMgr.WriteRecordToDatabase(&definition, id, 0));
        EXPECT_TRUE(m_db->CommitTransaction(scope));
        return id;
    }
    // Returns -100 both when the list has no such project and when the item is of another type,
    // since dynamic_cast gives null for either. A test comparing with a load status then fails
    // instead of crashing.
    int32_t Status(int32_t id) {
        CHVDbListItem* item = m_db->GetDbList()->FindItemByProjectId(id);
        auto* project = dynamic_cast<CNBDbListItem*>(item);
        return project != nullptr ? project->m_nLoadStatus : -100;
    }
    void LoadAll() {
        // Each call handles a further project until the answer is false. The bound of 50 calls
        // keeps a loader that never answers false from hanging the test.
        for (int i = 0; i < 50 && m_db->LoadNextProjectIntoCache(); ++i) {
        }
    }

    // The declaration order matters. The environment variable is set from this folder's path, so
    // the folder must exist first. Destruction runs in reverse, so the database goes before the
    // host, the location and the registry folder.
    NBTempFolder m_hive;
    NBScopedEnv m_machine{"NIMBRA_REGISTRY_MACHINE", m_hive.Root()};
    NBNativeServerDb m_location;
    NBSettingsHost m_host;
    std::unique_ptr<NBAuditServerDB> m_db = std::make_unique<NBAuditServerDB>();
};

// ---- The native limit from the settings ------------------------------------

TEST_F(NativeServerDbTest, TheNativeLimitComesFromTheSettingsAndIsWrittenWhenMissing) {
    // Each case restarts the server database with a different stored setting and loads two
    // projects. The value read back afterwards shows whether the setting was left alone or filled
    // in.
    struct Case {
        const char* stored;  // nullptr: no setting
        const char* after;
        int32_t secondStatus;
    };
    // With no setting, 250 is written and both projects load. With "1" the first project uses up
    // the limit, the second fails to load and the stored value stays "1". The second case
    // overwrites what the first one left behind.
    const Case cases[] = {
        {nullptr, "250", kLoadStatusLoaded},
        {"1", "1", kLoadStatusLoadFailed},
    };
    // The projects are created on disk once, before the loop, and their definitions follow with
    // list orders 1 and 2. That order decides which of them reaches the limit.
    ASSERT_EQ(m_db->CreateNewProject("P1", false, 0, "admin"), 0);
    ASSERT_EQ(m_db->CreateNewProject("P2", false, 0, "admin"), 0);
    const int32_t first = AddDefinition("P1", "P1", 1);
    const int32_t second = AddDefinition("P2", "P2", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        {
            // The inner block ends this registry object before the database is opened again, so
            // the settings are not held by two objects during the start.
            CNBRegistry settings(NBProgram::kIssueServer);
            settings.Load();
            if (c.stored != nullptr) {
                ASSERT_TRUE(settings.SetValue("MaxNumberOfCodeBaseDBsToLoad", c.stored, 0));
            } else {
                settings.DeleteValueText("MaxNumberOfCodeBaseDBsToLoad", false);
            }
        }
        // A fresh start reads the setting.
        m_db->CloseAllDatabases();
        // The assignment builds the new object before it destroys the old one, so both exist for a
        // moment. The old one has already been closed by then.
        m_db = std::make_unique<NBAuditServerDB>();
        ASSERT_TRUE(m_db->Initialize(kConnectionTypeNative));
        ASSERT_TRUE(m_db->InitializeHVDatabaseList());
        // Capturing starts after the initialization, so the search below looks at the messages of
        // the loading only.
        nb_log_test::LogCapture log;
        LoadAll();
        EXPECT_EQ(Status(first), kLoadStatusLoaded);
        EXPECT_EQ(Status(second), c.secondStatus);
        // Comparing the two truth values checks both directions: the message must appear in the
        // case with limit 1 and must be absent when both projects load.
        EXPECT_EQ(HasLineWith(log.Lines(), "server limit of 1 CodeBase databases"),
                  c.secondStatus == kLoadStatusLoadFailed);
        // A second registry object loads the settings afresh, so the check does not rely on values
        // cached in the object that wrote them.
        CNBRegistry reread(NBProgram::kIssueServer);
        reread.Load();
        CNBString value;
        ASSERT_TRUE(reread.GetValue("MaxNumberOfCodeBaseDBsToLoad", value, 0));
        EXPECT_STREQ(value.GetText(), c.after);
    }
}

// ---- Start-up problems -------------------------------------------------------

TEST_F(NativeServerDbTest, TheStartUpStatusIsZeroUntilAProjectHadAProblem) {
    // A database that was never initialized must also answer 0, which callers could not tell from
    // a start without problems.
    NBAuditServerDB closed;
    EXPECT_EQ(closed.GetDatabaseStartupStatus(), 0);
    ASSERT_TRUE(m_db->InitializeHVDatabaseList());
    EXPECT_EQ(m_db->GetDatabaseStartupStatus(), 0);
    // No connection with the id 4242 is ever defined here, so this relational project cannot be
    // reached. The list is initialized again below because the status is expected to change only
    // with that second start.
    AddDefinition("Remote", "Remote", 1, CNBDbProject::kRDBMSProject, 4242);
    ASSERT_TRUE(m_db->InitializeHVDatabaseList());
    EXPECT_EQ(m_db->GetDatabaseStartupStatus(), 1);
}

// ---- Deletion without the list lock ---------------------------------------------

// Waits out the list lock's (shortened) bound: without the lock the status cannot
// be checked, so the project stays.
TEST_F(NativeServerDbTest, ADeletionThatCannotTakeTheListLockIsRefused) {
    ASSERT_EQ(m_db->CreateNewProject("Kept", false, 0, "admin"), 0);
    const int32_t id = AddDefinition("Kept", "Kept", 1);
    ASSERT_TRUE(m_db->InitializeHVDatabaseList());
    // With the bound at 300 ms, the holder below keeps the mutex for up to 1300 ms. The deletion
    // must give up at 300 ms, while the holder is still sitting on the lock.
    m_db->GetDbList()->SetLockTimeoutMs(300);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        CNBMutexMgr guard(&m_db->GetDbList()->GetListMutex());
        guard.GetLock(-1);
        held = true;
        // Let go soon after the bound: a deletion that went on without the
        // status check would then get the lock at its later step.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(m_db->GetDbList()->GetLockTimeoutMs() + 1000);
        // The loop ends on the release flag or at the deadline, so the holder finishes by itself
        // even if the main thread is stuck waiting for the mutex.
        while (!release && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Without this wait the deletion could take the mutex before the holder does, and the refusal
    // would not be tested.
    while (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    nb_log_test::LogCapture log;
    CNBString directory;
    // The answer is kept and checked only after the join. Leaving the test while the thread is
    // still joinable would end the whole program through std::terminate.
    const bool deleted = m_db->DeleteDbProjectRecord(id, directory, true, nullptr);
    release = true;
    holder.join();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "Unable to delete database project record because error "
                            "getting database list mutex locked."));
    // The refusal must leave all three traces of the project untouched: the list item, the owner
    // lock file in its directory and, checked last, its database record.
    EXPECT_NE(m_db->GetDbList()->FindItemByProjectId(id), nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_location.ServerDir() + "NBDbs/Kept/OWNERLCK.NBT"));
    CNBMutexMgr lock(&m_db->GetServerDbLock());
    CDBConnectionSmartPtr scope;
    bool found = false;
    // A failed seek and a missing record are different results: the call's answer covers the
    // first, and found covers the second.
    ASSERT_TRUE(lock.GetLock(-1) && m_db->GetDBConnection(scope) &&
                m_db->m_NBDatabaseTblMgr.SeekByRecordID(id, found));
    EXPECT_TRUE(found && !m_db->m_NBDatabaseTblMgr.IsDeleted());
}

// ---- Relational project creation ----------------------------------------------

TEST_F(NativeServerDbTest, RelationalCreationRefusesWhatItCannotBuild) {
    // These two records serve as templates below: one has the wrong format, the other is
    // relational but names connection 4242, which does not exist.
    const int32_t native = AddDefinition("Native", "Native", 1);
    const int32_t orphan = AddDefinition("Orphan", "Orphan", 2, CNBDbProject::kRDBMSProject, 4242);
    // Each row breaks one condition and keeps the rest usable, so the answer points to a single
    // check. Bad directory names answer 27, a native template answers 11, and the closed database
    // and unusable template records answer 255.
    struct Case {
        const char* name;
        bool initialized;
        const char* directory;
        bool fromTemplate;
        int32_t templateId;
        uint8_t answer;
        const char* reason;  // nullptr: nothing logged to look for
    } cases[] = {
        {"closed", false, "New", false, 0, 255, "CNimbraServerDB is not initialized."},
        {"blank", true, "", false, 0, 27, "the specified directory name was blank."},
        {"dot", true, ".", false, 0, 27, nullptr},
        {"hidden", true, ".hidden", false, 0, 27, nullptr},
        {"no template", true, "New", true, 9999, 255,
         "the specified database template record was not found."},
        {"native template", true, "New", true, native, 11,
         "the template selected was not a project in the RDBMS format."},
        {"template without connection", true, "New", true, orphan, 255, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBDbProject definition;
        definition.m_strProjectName.Assign("New");
        definition.m_connection.m_nType = CNBDbRDBMSConnection::kStoredODBC;
        // This object is never initialized and stands in for the fixture's database in the
        // "closed" row only.
        NBAuditServerDB closed;
        CNimbraServerDB& db = c.initialized ? static_cast<CNimbraServerDB&>(*m_db) : closed;
        nb_log_test::LogCapture log;
        EXPECT_EQ(db.CreateRDBMSProject(&definition, c.directory, c.fromTemplate, c.templateId,
                                        "admin", nullptr),
                  c.answer);
        if (c.reason != nullptr) {
            EXPECT_TRUE(HasLineWith(
                log.Lines(), std::string("Unable to create Nimbra project because ") + c.reason));
        }
    }
}

// The identity written into the new database must come from two places: name, UUID and record id
// from the definition, and the server UUID from the server database that builds it.
TEST_F(NativeServerDbTest, ARelationalProjectIsBuiltWithTheDefinitionsIdentity) {
    nb_builder_test::NBPgBuildTarget target;
    ASSERT_TRUE(target.Ok()) << target.Error();
    CNBDbRDBMSConnection& reach = *target.Definition();
    // The connection is registered in the pool first, and the definition below repeats its record
    // id, type and login data, so both describe the same target.
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(reach));
    CNBDbProject definition;
    // The record id is set by hand because this definition is never written to the server
    // database. It has to come back as NBServDBID, the 17 at the end of the expected text.
    definition.SetRecordID(17);
    definition.m_strProjectName.Assign("Remote");
    definition.m_strProjectUUID.Assign("{5A1C0E2B-0000-4000-8000-0000000000AA}");
    definition.m_strProjectVersion.Assign("7.0");
    definition.m_nProjectType = CNBDbProject::kRDBMSProject;
    definition.m_connection.SetRecordID(reach.GetRecordID());
    definition.m_connection.m_nType = reach.m_nType;
    definition.m_connection.m_strDataSource.AssignString(reach.m_strDataSource);
    definition.m_connection.m_strUserName.AssignString(reach.m_strUserName);
    definition.m_connection.m_strPassword.AssignString(reach.m_strPassword);
    const std::string directory = m_location.Path("Remote") + "/";
    EXPECT_EQ(m_db->CreateRDBMSProject(&definition, directory.c_str(), false, 0, "admin", nullptr),
              0);
    // The four columns are joined with '|' into one value, so a single comparison covers them and
    // their order.
    EXPECT_EQ(target.Value("SELECT NBProjName || '|' || NBProjUUID || '|' || NBServUUID || '|' || "
                           "NBServDBID FROM NBPROJECTS"),
              std::string("Remote|{5A1C0E2B-0000-4000-8000-0000000000AA}|") +
                  nb_server_db_test::kTestServerUUID + "|17");
    // The pool is reached through a global function and does not belong to the test, so the entry
    // is taken out again before the target goes away.
    GetDBConnectionPool().RemoveRDBMSConnection(reach.GetRecordID());
}

// ---- Conversion opens and the release before a move ---------------------------

void NativeLocation(CServerDbLocation& location, const std::string& directory) {
    location.Clear();
    location.m_nType = CServerDbLocation::kNative;
    location.m_strDirectory.Assign(directory.c_str());
}

// Opens the database for a conversion at the location, set as explicit.
bool OpenForConversion(NBTestServerDB& db, const CServerDbLocation& location, bool destination,
                       CDBConnectionSmartPtr& scope) {
    // The explicit setting has to come before the open, which is refused without it. Relational
    // locations pass through here too, although PgLocation never fills in a directory.
    db.SetExplicitLocation(true, location.m_strDirectory.GetText());
    return db.InitializeForConversion(location, destination, scope);
}

// The rows show that both conditions are needed, whichever side of the conversion is opened. The
// destination flag does not decide whether the open succeeds, only whether a transaction is left
// running for the caller.
TEST(ServerDbConversionTest, OnlyAnExplicitLocationWithItsOwnerLockOpensForAConversion) {
    NBNativeServerDb built;
    ASSERT_TRUE(built.Ok());
    NBNativeServerDb empty(false);
    struct Case {
        const char* name;
        bool explicitLocation;
        std::string directory;
        bool destination;
        bool opens;
    } cases[] = {
        {"no explicit location", false, built.ServerDir(), true, false},
        {"no owner lock", true, empty.ServerDir(), true, false},
        {"no owner lock, source", true, empty.ServerDir(), false, false},
        {"source", true, built.ServerDir(), false, true},
        {"destination", true, built.ServerDir(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBTestServerDB db;
        CServerDbLocation location;
        NativeLocation(location, c.directory);
        if (c.explicitLocation) {
            db.SetExplicitLocation(true, c.directory.c_str());
        }
        CDBConnectionSmartPtr scope;
        EXPECT_EQ(db.InitializeForConversion(location, c.destination, scope), c.opens);
        EXPECT_EQ(db.IsInitialized(), c.opens);
        // Only a destination that opened hands back a running transaction. A source or a refused
        // open must leave the scope without one.
        EXPECT_EQ(scope.HasStartedTransaction(), c.opens && c.destination);
        if (c.opens) {
            CServerDbOptions options;
            EXPECT_TRUE(db.ReadServerDbOptions(options));
            // A conversion database never flushes after its commits.
            EXPECT_FALSE(db.GetFlushAfterCommit());
        }
        // The transaction is rolled back before its connection is released, and the cleanup comes
        // last. The "source" and "destination" rows open the same directory, so each has to let go
        // of it before the next one starts.
        if (scope.HasStartedTransaction()) {
            EXPECT_TRUE(scope.RollbackTransaction());
        }
        scope.ReleaseDBConnection();
        db.CleanupForConversionUpgradeMove();
    }
}

// The claim must outlast the transaction and the scope that made it: a second server is refused
// after both are gone, and only the cleanup lets another one in.
TEST(ServerDbConversionTest, ANativeDestinationIsClaimedUntilItIsReleasedForTheMove) {
    NBNativeServerDb location;
    ASSERT_TRUE(location.Ok());
    NBTestServerDB destination;
    CServerDbLocation settings;
    NativeLocation(settings, location.ServerDir());
    {
        CDBConnectionSmartPtr scope;
        ASSERT_TRUE(OpenForConversion(destination, settings, true, scope));
        ASSERT_TRUE(scope.CommitTransaction());
    }
    {
        NBTestServerDB other;
        EXPECT_FALSE(other.Initialize(kConnectionTypeNative));
    }
    destination.CleanupForConversionUpgradeMove();
    EXPECT_FALSE(destination.IsInitialized());
    EXPECT_EQ(destination.GetDbList(), nullptr);
    EXPECT_EQ(destination.GetConnection(), nullptr);
    // Flushing is off while a database is open for a conversion, so the cleanup has to switch it
    // back on.
    EXPECT_TRUE(destination.GetFlushAfterCommit());
    CServerDbOptions options;
    EXPECT_FALSE(destination.ReadServerDbOptions(options));

    // The successful start of another object on the same location shows that the claim is really
    // gone, not just that the first object has forgotten it.
    NBTestServerDB next;
    EXPECT_TRUE(next.Initialize(kConnectionTypeNative));
    next.CloseAllDatabases();
}

void PgLocation(CServerDbLocation& location, const NBPgServerDb& pg) {
    location.Clear();
    location.m_nType = CServerDbLocation::kODBC;
    location.m_strDataSource.Assign(pg.Pg().DataSource().c_str());
    location.m_strUserName.Assign(pg.Pg().User().c_str());
    location.m_strPassword.Assign(pg.Pg().Password().c_str());
}

// Gives an empty name when there is no connection or when it is not a Qt connection, so a
// comparison fails cleanly instead of following a null pointer.
std::string ConnectionName(CHalvornServerDB& db) {
    auto* connection = dynamic_cast<CQtDbConnection*>(db.GetConnection());
    return connection != nullptr ? connection->GetConnectionName().GetText() : "";
}

// Both runs build their own database, so a claim from the destination run cannot show up in the
// source run.
TEST(ServerDbConversionPgTest, OnlyTheDestinationIsClaimedAndTheMoveGivesTheClaimUp) {
    for (const bool destination : {true, false}) {
        SCOPED_TRACE(destination);
        NBPgServerDb pg;
        ASSERT_TRUE(pg.Ok()) << pg.Error();
        NBTestServerDB db;
        CServerDbLocation location;
        PgLocation(location, pg);
        CDBConnectionSmartPtr scope;
        ASSERT_TRUE(OpenForConversion(db, location, destination, scope));
        EXPECT_EQ(ConnectionName(db), "ServerDbConversionConnection_0");
        EXPECT_EQ(scope.HasStartedTransaction(), destination);
        if (destination) {
            // The claim is part of the transaction handed back by the open, so it must be
            // committed before SERVERID is queried from outside.
            ASSERT_TRUE(scope.CommitTransaction());
        }
        scope.ReleaseDBConnection();
        EXPECT_EQ(pg.Pg().Query("SELECT ServUUID FROM SERVERID"),
                  destination ? nb_server_db_test::kTestServerUUID : "");
        db.CleanupForConversionUpgradeMove();
        EXPECT_FALSE(db.IsInitialized());
        EXPECT_EQ(db.GetConnection(), nullptr);
        // After the cleanup both runs expect the same reading, the one an unclaimed source gave
        // above.
        EXPECT_EQ(pg.Pg().Query("SELECT ServUUID FROM SERVERID"), "");
    }
}

TEST(ServerDbConversionPgTest, ADatabaseWithoutServerTablesIsNoConversionTarget) {
    NBPgServerDb pg(CHalvornServerDB::kServerDatabaseVersion, false);
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    NBTestServerDB db;
    CServerDbLocation location;
    PgLocation(location, pg);
    CDBConnectionSmartPtr scope;
    EXPECT_FALSE(OpenForConversion(db, location, true, scope));
    // A reachable database without the tables and a data source that cannot be reached, tried
    // below, end in the same status flag.
    EXPECT_EQ(db.GetStatusFlags(-1), CConfigurableBackendServerDb::kStatusNoDatabase);

    NBTestServerDB unreachable;
    location.m_strDataSource.Assign("NoSuchSource");
    EXPECT_FALSE(OpenForConversion(unreachable, location, true, scope));
    EXPECT_EQ(unreachable.GetStatusFlags(-1), CConfigurableBackendServerDb::kStatusNoDatabase);
}

// ---- Connection names -----------------------------------------------------------

TEST(ServerDbConnectionNamesPgTest, TheServersOwnConnectionIsNamedForIt) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    NBTestServerDB db;
    ASSERT_TRUE(db.Initialize(kConnectionTypeODBC));
    EXPECT_EQ(ConnectionName(db), "ServerConnection_0");
    db.CloseAllDatabases();
}

// The short-lived connections are seen while they wait: another session
// holds a table they need locked, and the test looks for the name among
// the open connections meanwhile.
TEST(ServerDbConnectionNamesPgTest, ShortLivedConnectionsAreNamedForWhatTheyDo) {
    NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    NBTestServerDB logging;
    ASSERT_TRUE(logging.Initialize(kConnectionTypeODBC));
    CDBConnectionSmartPtr open;
    // This transaction stays open on the server's own connection through all the cases, while the
    // log message is expected to travel over a connection of its own.
    ASSERT_TRUE(logging.GetDBConnection(open) && open.StartTransaction());
    CServerDbLocation location;
    PgLocation(location, pg);
    struct Case {
        const char* name;
        const char* lockedTable;
        std::function<void()> operation;
    } cases[] = {
        {"LogMessageConnection_0", "MSGLOG",
         [&] {
             logging.WriteLogMessage(kLogError, "named", 0, "Server Database", nullptr, nullptr);
         }},
        {"ServerDBCreationConnection_0", "SERVERID",
         [&] {
             NBTestServerDB db;
             CNBString error;
             db.SetServerIDForNewLocation(location, error);
         }},
        {"ServerDBCreationConnection_0", "OWNERLCK",
         [&] {
             CNBServerDbBuilder builder(false);
             builder.SetLocation(location);
             builder.BuildServerDb();
         }},
        {"ServerDbTestConnection_0", "OWNERLCK",
         [&] {
             CServerDbLocationValidator validator(location);
             validator.ValidateForChangeTo(false);
         }},
    };
    // Each round locks a table, starts the operation on a second thread, looks for the connection
    // name while the operation waits, then lets it finish and checks that the name is gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.lockedTable);
        // The locker has its own connection name, so it neither replaces Qt's default connection
        // nor matches a name the test looks for.
        QSqlDatabase locker = QSqlDatabase::addDatabase("QODBC", "AuditTableLocker");
        locker.setDatabaseName(QString::fromStdString(pg.Pg().DataSource()));
        locker.setUserName(QString::fromStdString(pg.Pg().User()));
        locker.setPassword(QString::fromStdString(pg.Pg().Password()));
        ASSERT_TRUE(locker.open());
        // PostgreSQL keeps a table lock until the transaction ends, so the lock needs an open
        // transaction to last beyond its own statement.
        ASSERT_TRUE(locker.transaction());
        QSqlQuery lock(locker);
        // ACCESS EXCLUSIVE conflicts with every other lock mode, so even a plain SELECT on the
        // table has to wait.
        ASSERT_TRUE(
            lock.exec(QString("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(c.lockedTable)));
        std::atomic<bool> done{false};
        std::thread worker([&] {
            c.operation();
            done = true;
        });
        const QString wanted = QString::fromLatin1(c.name);
        bool seen = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The search ends when the name is seen, when the operation has finished, or after 20
        // seconds. Watching done saves the full wait when an operation ends without ever showing
        // the name.
        while (!seen && !done && std::chrono::steady_clock::now() < until) {
            seen = QSqlDatabase::connectionNames().contains(wanted);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // This is an EXPECT on purpose of order: the rollback and the join below must run even
        // when the name was not seen.
        EXPECT_TRUE(seen);
        // The rollback has to come before the join, because the worker may be waiting for this
        // very lock and the join would then never return.
        locker.rollback();
        worker.join();
        // Qt wants no query or database object to refer to a connection when it is removed, so
        // both are replaced with empty ones first. The name is then free for the next round.
        lock = QSqlQuery();
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("AuditTableLocker");
        EXPECT_FALSE(QSqlDatabase::connectionNames().contains(wanted));
    }
    EXPECT_TRUE(open.RollbackTransaction());
    open.ReleaseDBConnection();
    logging.CloseAllDatabases();
}

// ---- Statement files ------------------------------------------------------------

// The statements of a file as the connection runs them: line breaks read as
// blanks, split at ';', blank statements skipped.
std::vector<std::string> Statements(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::vector<std::string> statements;
    size_t start = 0;
    // The condition includes text.size() so that a last statement without ';' is still taken. For
    // "A; B" the pieces are "A" and " B": the second search finds nothing, end becomes 4, start
    // becomes 5 and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        std::string statement = text.substr(start, end - start);
        start = end + 1;
        // Leading blanks are cut off and trailing ones stay. Only the blank itself counts here, so
        // a piece holding just a tab would be kept as a statement.
        const size_t first = statement.find_first_not_of(' ');
        if (first != std::string::npos) {
            statements.push_back(statement.substr(first));
        }
    }
    return statements;
}

TEST(ServerDbStatementFilesTest, EveryVendorsFileCreatesTheServerTablesOnceEach) {
    // The names must stay in sorted order, because the created tables are sorted before the
    // comparison. A missing table, an extra one or one created twice makes the lists differ.
    const std::vector<std::string> expected = {"MAILMSG",  "MAILRECP",   "MSGLOG",     "NBDBS",
                                               "OWNERLCK", "RDBMSCNCTS", "RDBMSOPTNS", "SERVERID",
                                               "SERVOPTN", "SERVUSER"};
    for (const char* vendor : {"PostgreSQL", "Oracle", "SQLServer"}) {
        SCOPED_TRACE(vendor);
        const std::vector<std::string> statements =
            Statements(std::string(NB_RDBMS_SQL_DIR) + "/" + vendor + "/NBServerDB.sql");
        // A file that cannot be opened reads as empty text and yields no statements, so this check
        // also catches a wrong path.
        ASSERT_FALSE(statements.empty());
        std::vector<std::string> created;
        for (const std::string& statement : statements) {
            // Nothing strips comments, so a comment would reach the server.
            EXPECT_EQ(statement.find("--"), std::string::npos) << statement;
            std::string upper = statement;
            // The character is taken as unsigned because std::toupper is undefined for negative
            // values other than EOF.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            const std::string head = "CREATE TABLE ";
            if (upper.rfind(head, 0) == 0) {
                // The name runs from the end of the head to the next blank or bracket. In "CREATE
                // TABLE MSGLOG (" the head is 13 characters long and end is 19, which leaves the
                // six characters of MSGLOG.
                const size_t end = upper.find_first_of(" (", head.size());
                created.push_back(upper.substr(head.size(), end - head.size()));
            }
        }
        std::sort(created.begin(), created.end());
        EXPECT_EQ(created, expected);
    }
}

}  // namespace
}  // namespace nb_server_db_audit_test
