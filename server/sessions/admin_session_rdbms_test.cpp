// The administration session's project databases in an RDBMS, in process on
// a native server database and real PostgreSQL databases: the table check,
// creating the tables with its rollback, the projects a database offers,
// the back end another definition already uses, and free names and
// directories.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/pool_test_support.h"
#include "tests/support/pg_test_database.h"

namespace nb_admin_session_rdbms_test {

// The path is joined from adjacent string literals at compile time, so NB_RDBMS_SQL_DIR must
// itself be a string literal. The file is used in two ways: read as text to compare its table
// names, and passed to NBPgTestDatabase to start a test with the project tables in place.
constexpr const char kSchemaFile[] = NB_RDBMS_SQL_DIR "/PostgreSQL/NBProjDB.sql";
constexpr const char kRollbackFile[] = NB_RDBMS_SQL_DIR "/PostgreSQL/NBProjDBRollback.sql";
// Ends with the colon and a blank because the table check compares it as a prefix; the names of
// the missing tables follow it in the real message.
constexpr const char kMissingText[] =
    "The specified connection is not valid, the following tables are missing: ";
// Must differ from kTestServerUUID, since it marks a project row as belonging to another server.
constexpr const char kOtherServerUUID[] = "{0C0FFEE0-0000-4000-8000-0000000000EE}";

// A file that cannot be opened yields an empty string rather than an error. The table list test
// then fails on its set comparison, not here.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the first capture group of each match, in text order and with duplicates kept, so the
// pattern needs at least one group. With "CREATE TABLE (\w+)", the text "CREATE TABLE USERS (A
// INT)" gives "USERS".
std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

// The statements of a file as the runner splits them, without blanks.
std::vector<std::string> Statements(const std::string& text) {
    // The split is purely textual: a ";" inside a comment or a quoted string also ends a
    // statement. Leading blanks go, trailing ones stay, and a piece of nothing but blanks is
    // dropped, so the newline after the last ";" adds no entry.
    std::vector<std::string> statements;
    std::stringstream in(text);
    for (std::string statement; std::getline(in, statement, ';');) {
        // Newlines must become blanks first, because the search below skips blanks alone;
        // otherwise a statement on a new line would keep its leading newline and a final newline
        // would count as a statement.
        std::replace(statement.begin(), statement.end(), '\n', ' ');
        const size_t first = statement.find_first_not_of(' ');
        if (first != std::string::npos) {
            statements.push_back(statement.substr(first));
        }
    }
    return statements;
}

// The session's view of the server around it, fixed for these tests: the server database is
// initialized and the first loading pass is over. There is no conversion worker, and location and
// setting calls report false.
class CRdbmsLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation&) override { return false; }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    bool ReadSetting(const char*, CNBString&) override { return false; }
};

// gtest builds a new fixture object for each test, so the tests share neither a session nor a
// server database object. The connection pool is reached through a global function instead, so a
// test that adds to it has to remove its entry.
class AdminSessionRdbmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT returns from SetUp at once, and gtest then skips the test body, so no
        // test runs with a session that lacks its database.
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session.SetServerDB(&m_serverDb);
        // The same root that PlaceStatementFiles writes under. The session appends the vendor
        // folder and file name, as the expected "SQLServer/NBProjDB.sql" message shows.
        m_session.SetStatementFolder(m_location.Path("").c_str());
    }
    void TearDown() override { m_serverDb.CloseAllDatabases(); }

    std::unique_ptr<CNBRequestResponse> Ask(CNBRequest& request) {
        return m_session.HandleRequest(request);
    }
    // The project tables the database holds, by name.
    static std::string TableCount(const NBPgTestDatabase& db) {
        // The result is text, so callers compare it with "57" or "0". The BASE TABLE filter leaves
        // views out, which the test with a dependent view relies on.
        return db.Query(
            "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public' AND "
            "table_type = 'BASE TABLE'");
    }
    std::unique_ptr<CNBRequestResponse> Verify(const NBPgTestDatabase& db) {
        CNBAdminVerifyTablesExistForRDBMSConnRequest verify;
        // The definition is a temporary that is destroyed at the end of this statement, so
        // CopyFrom must have taken what it needs by then. ID 0 is used here, while the tests about
        // stored or pooled definitions pass those definitions' own IDs.
        verify.m_connection.CopyFrom(*PoolDefinition(db, 0, 1, 1));
        return Ask(verify);
    }
    std::unique_ptr<CNBRequestResponse> CreateTables(const NBPgTestDatabase& db,
                                                     int16_t kind = kVendorPostgreSQL) {
        CNBAdminCreateTablesForProjectDBRequest create;
        create.m_connection.CopyFrom(*PoolDefinition(db, 0, 1, 1));
        create.m_nVendor = kind;
        return Ask(create);
    }
    // The statement files where the session looks for them; script replaces
    // the shipped creation file.
    void PlaceStatementFiles(const std::string& script) {
        // Can be called again within a test: existing directories are accepted, the script is
        // truncated and rewritten, and the rollback file is overwritten.
        std::filesystem::create_directories(m_location.Path("PostgreSQL"));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the session can read it.
        std::ofstream(m_location.Path("PostgreSQL/NBProjDB.sql")) << script;
        std::filesystem::copy_file(kRollbackFile,
                                   m_location.Path("PostgreSQL/NBProjDBRollback.sql"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::unique_ptr<CNBDbProject> Destination(const char* directory,
                                              const NBPgTestDatabase* db = nullptr,
                                              int32_t connectionId = 0) {
        // Without a database only the directory is set and the project name stays untouched. With
        // one, the project name repeats the directory, so a test can see both being adjusted
        // together.
        auto project = std::make_unique<CNBDbProject>();
        project->m_strDirectory.Assign(directory);
        if (db != nullptr) {
            project->m_nProjectType = CNBDbProject::kRDBMSProject;
            project->m_strProjectName.Assign(directory);
            project->m_nConnectionId = connectionId;
            project->m_connection.CopyFrom(*PoolDefinition(*db, connectionId, 1, 1));
        }
        return project;
    }
    // 351 on the destinations; the adjusted directories, or the status.
    std::pair<uint8_t, std::vector<std::string>> MakeUnique(
        std::vector<std::unique_ptr<CNBDbProject>> projects, bool makeUnique = true) {
        CNBAdminVerifyProjectNameAndDirAreUniqueRequest verify;
        verify.m_bMakeUnique = makeUnique;
        for (auto& project : projects) {
            // release() gives the raw pointer to the request's list, and the unique_ptr no longer
            // owns the project.
            verify.m_destinations.AddInListOrder(project.release());
        }
        std::unique_ptr<CNBRequestResponse> answer = Ask(verify);
        // An answer of another type makes this null. The loop below then does not run, and the
        // caller gets the status with an empty list.
        auto* result =
            dynamic_cast<CNBAdminVerifyProjectNameAndDirAreUniqueResponse*>(answer.get());
        std::vector<std::string> names;
        // Project lists are counted from 1, so the last valid index equals GetCount().
        for (ArrayIndexT i = 1; result != nullptr && i <= result->m_projects.GetCount(); ++i) {
            const CNBDbProject* project = result->m_projects.GetProjectAt(i);
            // Each entry reads "directory|project name", for example "R_2|R_2".
            names.push_back(std::string(project->m_strDirectory.GetText()) + "|" +
                            project->m_strProjectName.GetText());
        }
        return {answer->GetStatus(), names};
    }
    // "NBDbs/" is appended directly, so the server directory text must end with a separator. Tests
    // create folders here to make a directory name count as taken.
    std::string ProjectFolder(const std::string& name) const {
        return m_serverDb.GetServerDirectory().GetText() + std::string("NBDbs/") + name;
    }

    // The order of these members matters: they are constructed top down and destroyed bottom up.
    // The session holds pointers to the link and the server database, so it is declared last and
    // goes first.
    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
    CRdbmsLink m_link;
    CNBAdminSession m_session{&m_link};
};

TEST_F(AdminSessionRdbmsTest, TheTableListIsWhatTheStatementFilesMakeAndDrop) {
    int32_t count = 0;
    const char* const* names = CNBAdminSession::GetProjectTableNames(count);
    const std::set<std::string> listed(names, names + count);
    // Counting the set rather than the array means a name listed twice would lower the number and
    // fail here.
    EXPECT_EQ(listed.size(), 57u);

    const std::vector<std::string> created =
        Matches(ReadText(kSchemaFile), std::regex(R"(CREATE TABLE (\w+))"));
    // Comparing as sets catches a difference in either direction: a table created but not listed,
    // or listed but not created. The order in the file does not matter.
    EXPECT_EQ(std::set<std::string>(created.begin(), created.end()), listed);

    // One drop per table and nothing else: the runner splits at ";".
    const std::string rollback = ReadText(kRollbackFile);
    // A comment would not end a statement, so it would run into the piece that reaches to the next
    // ";".
    EXPECT_EQ(rollback.find("--"), std::string::npos);
    std::set<std::string> dropped;
    for (const std::string& statement : Statements(rollback)) {
        std::smatch match;
        // regex_match must cover the whole statement, so a CASCADE, a second table name or a blank
        // before the ";" fails as well as any other kind of statement.
        ASSERT_TRUE(std::regex_match(statement, match, std::regex(R"(DROP TABLE IF EXISTS (\w+))")))
            << statement;
        dropped.insert(match[1]);
    }
    EXPECT_EQ(dropped, listed);
}

TEST_F(AdminSessionRdbmsTest, TheTableCheckAnswersByWhatTheDatabaseHolds) {
    int32_t count = 0;
    const char* const* names = CNBAdminSession::GetProjectTableNames(count);
    std::string dropAllButTen;
    // Starts at index 10 so that names[0] to names[9] stay. With 57 names, 47 tables are dropped
    // and must be reported missing.
    for (int32_t i = 10; i < count; ++i) {
        dropAllButTen += std::string("DROP TABLE ") + names[i] + ";";
    }
    // schema decides whether the database starts with the project tables, and setup then changes
    // it. textStart is compared as a prefix of the message, not as the whole text.
    struct Case {
        const char* name;
        bool schema;
        std::string setup;
        uint8_t status;
        bool tablesExist;
        const char* textStart;
    };
    // Status and tablesExist are independent answers: an empty database is status 0 with no
    // tables, which a caller can tell from a usable one only by the flag. The last two cases hold
    // the same tables and differ in DbVersion alone, so that row decides between accepted and
    // refused.
    const Case cases[] = {
        {"empty database", false, "", 0, false, ""},
        {"ten tables", true, dropAllButTen, 16, false, kMissingText},
        {"all tables", true, "INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '7.0')", 0,
         true, ""},
        {"older version", true, "INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '6.0')", 16,
         false,
         "The specified connection contains invalid database tables for this version of Nimbra "
         "Pro."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case keeps dropped tables and version rows from carrying over to
        // the next.
        NBPgTestDatabase db("UTF8", c.schema ? kSchemaFile : nullptr);
        ASSERT_TRUE(db.Ok()) << db.Error();
        if (!c.setup.empty()) {
            ASSERT_TRUE(db.Exec(c.setup));
        }
        std::unique_ptr<CNBRequestResponse> answer = Verify(db);
        auto* verified = dynamic_cast<CNBAdminVerifyTablesExistForRDBMSConnResponse*>(answer.get());
        ASSERT_NE(verified, nullptr);
        EXPECT_EQ(verified->GetStatus(), c.status) << verified->GetMessageText().GetText();
        EXPECT_EQ(verified->m_bTablesExist, c.tablesExist);
        const std::string text = verified->GetMessageText().GetText();
        // rfind with position 0 can match only at the start, so this is a "starts with" test.
        EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << text;
        if (std::string(c.name) == "ten tables") {
            // The ten present are not named; the others are, as a sentence.
            EXPECT_EQ(text.find(names[0]), std::string::npos) << text;
            // names[10] is the first missing table and names[count - 1] the last, so the list
            // reads like "A, B and C": commas between, and " and " before the final name.
            EXPECT_NE(text.find(std::string(names[10]) + ", "), std::string::npos) << text;
            EXPECT_NE(text.find(std::string(" and ") + names[count - 1]), std::string::npos)
                << text;
        }
    }

    // A database the server cannot reach.
    NBPgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    CNBAdminVerifyTablesExistForRDBMSConnRequest verify;
    verify.m_connection.CopyFrom(*PoolDefinition(db, 0, 1, 1));
    // The rest of the definition is valid, so the wrong password is what makes the connection
    // fail.
    verify.m_connection.m_strPassword.Assign("not the password");
    std::unique_ptr<CNBRequestResponse> refused = Ask(verify);
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_STREQ(refused->GetMessageText().GetText(),
                 "The Nimbra Pro server was unable to establish a connection with the specified "
                 "RDBMS database.");
}

TEST_F(AdminSessionRdbmsTest, ThePlaceholderReachesTheStoredPasswordOnlyForTheSameDatabase) {
    NBPgTestDatabase stored;
    ASSERT_TRUE(stored.Ok()) << stored.Error();
    CNBDbRDBMSConnectionList connections;
    // The pointer is kept after release() because saving the list writes the new record ID into
    // this same object. It starts at -1 and must be above 0 afterwards.
    CNBDbRDBMSConnection* definition = PoolDefinition(stored, -1, 1, 1).release();
    connections.AddItem(definition);
    ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
    const int32_t id = definition->GetRecordID();
    ASSERT_GT(id, 0);
    // The ODBC driver ignores the host, so only the withheld password can
    // make the second one fail.
    for (const char* host : {"", "db.elsewhere.test"}) {
        SCOPED_TRACE(host);
        CNBAdminVerifyTablesExistForRDBMSConnRequest verify;
        // The saved ID is what lets the server find the stored definition. ID, database and
        // placeholder are the same in both rounds; the host is the one difference.
        verify.m_connection.CopyFrom(*PoolDefinition(stored, id, 1, 1));
        verify.m_connection.m_strHostName.Assign(host);
        // The request carries the placeholder instead of the password, so connecting works only if
        // the server puts the stored password in its place.
        verify.m_connection.m_strPassword.AssignString(PasswordPlaceholder);
        EXPECT_EQ(Ask(verify)->GetStatus(), *host == '\0' ? 0 : 16);
    }
    // Deleting takes two steps: the item is marked, then the whole list is saved again.
    definition->SetDeleted(true);
    EXPECT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
}

TEST_F(AdminSessionRdbmsTest, CreatingTheTablesMakesTheSchemaOrLeavesWhatTheRollbackCouldNot) {
    const std::string script = ReadText(kSchemaFile);
    // The files must be in place before CreateTables, because the session reads them from its
    // statement folder. This first round uses the shipped script unchanged.
    PlaceStatementFiles(script);
    {
        NBPgTestDatabase db;
        ASSERT_TRUE(db.Ok()) << db.Error();
        std::unique_ptr<CNBRequestResponse> created = CreateTables(db);
        EXPECT_EQ(created->GetStatus(), 0) << created->GetMessageText().GetText();
        EXPECT_EQ(TableCount(db), "57");
        // The options were loaded, which gives the database its UUID.
        EXPECT_EQ(db.Query("SELECT length(OptValue) FROM RDBMSOPTNS WHERE OptDesc = 'ConnUUID'"),
                  "38");
        // With their version row the new tables pass the table check.
        EXPECT_EQ(db.Query("SELECT IDRECORD, DbVersion FROM OWNERLCK"), "1|7.0");
        std::unique_ptr<CNBRequestResponse> verified = Verify(db);
        EXPECT_EQ(verified->GetStatus(), 0) << verified->GetMessageText().GetText();
    }
    {
        // A table the rollback cannot drop, because a view of the DBA's
        // depends on it, stops the file at its own statement.
        NBPgTestDatabase db;
        ASSERT_TRUE(db.Ok()) << db.Error();
        // USERS already exists, so the script's own CREATE TABLE USERS fails. The rollback's plain
        // DROP TABLE IF EXISTS has no CASCADE, so PostgreSQL refuses it while the view depends on
        // the table, and USERS is left to be reported.
        ASSERT_TRUE(db.Exec("CREATE TABLE USERS (A INT); CREATE VIEW KEPT AS SELECT A FROM USERS"));
        std::unique_ptr<CNBRequestResponse> created = CreateTables(db);
        EXPECT_EQ(created->GetStatus(), 12);
        const std::string text = created->GetMessageText().GetText();
        const std::string named =
            "\r\nThe Nimbra Pro server failed to create new tables.  Please contact your DBA for "
            "assistance removing the following tables:\r\nUSERS";
        // Named last, and alone.
        ASSERT_GE(text.size(), named.size()) << text;
        EXPECT_EQ(text.substr(text.size() - named.size()), named) << text;
        // The one remaining table is the USERS made above; the view is not counted.
        EXPECT_EQ(TableCount(db), "1");
    }

    // A file that fails halfway: the transaction and the rollback file leave
    // nothing of it.
    std::vector<std::string> statements = Statements(script);
    std::string broken;
    for (size_t i = 0; i < statements.size(); ++i) {
        broken += statements[i] + ";\n";
        // The bad statement goes in after the one at the middle index. With 100 statements, i ==
        // 50 is the 51st, so 51 valid statements come before it and 49 follow. Tables have been
        // created by then, and there is something to undo.
        if (i == statements.size() / 2) {
            broken += "CREATE TABLE BROKEN (;\n";
        }
    }
    PlaceStatementFiles(broken);
    {
        NBPgTestDatabase db;
        ASSERT_TRUE(db.Ok()) << db.Error();
        std::unique_ptr<CNBRequestResponse> created = CreateTables(db);
        EXPECT_EQ(created->GetStatus(), 12);
        // That sentence appears when tables are left for the DBA to remove, as with USERS above.
        // Here the clean-up succeeds, so the answer reports the failure without it.
        EXPECT_EQ(std::string(created->GetMessageText().GetText()).find("failed to create"),
                  std::string::npos)
            << created->GetMessageText().GetText();
        EXPECT_EQ(TableCount(db), "0");
    }

    // No SQL Server files are shipped; a LATIN1 database does not suit.
    NBPgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    // The vendor selects the folder. PlaceStatementFiles fills only "PostgreSQL", so the load
    // fails and the message gives the full path that was tried.
    std::unique_ptr<CNBRequestResponse> sqlServer = CreateTables(db, kVendorSQLServer);
    EXPECT_EQ(sqlServer->GetStatus(), 12);
    EXPECT_EQ(
        std::string(sqlServer->GetMessageText().GetText()),
        "Unable to load the sql statement file: " + m_location.Path("SQLServer/NBProjDB.sql"));
    NBPgTestDatabase latin("LATIN1");
    ASSERT_TRUE(latin.Ok()) << latin.Error();
    std::unique_ptr<CNBRequestResponse> wrongCharset = CreateTables(latin);
    EXPECT_EQ(wrongCharset->GetStatus(), 12);
    EXPECT_NE(std::string(wrongCharset->GetMessageText().GetText()).find("LATIN1"),
              std::string::npos);
    // The refusal must leave the database as it was, without a partial set of tables.
    EXPECT_EQ(TableCount(latin), "0");
}

TEST_F(AdminSessionRdbmsTest, AvailableProjectsAreTheOnesThisServerMayAdd) {
    NBPgTestDatabase db("UTF8", kSchemaFile);
    ASSERT_TRUE(db.Ok()) << db.Error();
    const std::string ours = nb_server_db_test::kTestServerUUID;
    const std::string listedUUID = "{0C0FFEE0-0000-4000-8000-0000000000A1}";
    // The four rows cover who holds a project: another server, this server with a matching record
    // in its server database, nobody, and this server without such a record.
    ASSERT_TRUE(db.Exec(
        "INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID, NBProjVers, NBServUUID, "
        "NBServDBID) VALUES "
        "(1, 'Elsewhere', '{0C0FFEE0-0000-4000-8000-0000000000B1}', '7.0', '" +
        std::string(kOtherServerUUID) +
        "', 4), "
        "(2, 'Listed', '" +
        listedUUID + "', '7.0', '" + ours +
        "', 1), "
        "(3, 'Unclaimed', '{0C0FFEE0-0000-4000-8000-0000000000B3}', '7.0', '', 0), "
        "(4, 'Dropped', '{0C0FFEE0-0000-4000-8000-0000000000B4}', '7.0', '" +
        ours + "', 9)"));
    // Carries the same UUID as row 2, which makes that project one this server already has.
    CNBDbProject listed;
    listed.m_strDescription.Assign("Listed");
    listed.m_strDirectory.Assign("Listed");
    listed.m_nProjectType = CNBDbProject::kRDBMSProject;
    listed.m_strProjectName.Assign("Listed");
    listed.m_strProjectUUID.Assign(listedUUID.c_str());
    CNBString directory;
    // -1 means that the record was not saved; directory is filled by the call and not used
    // further.
    ASSERT_NE(m_serverDb.SaveDbProjectRecord(&listed, directory), -1);

    CNBRequestGetAvailProjectsForRDBMS available;
    available.m_connection.CopyFrom(*PoolDefinition(db, 0, 1, 1));
    std::unique_ptr<CNBRequestResponse> answer = Ask(available);
    auto* projects = dynamic_cast<CNBRequestGetAvailProjectsForRDBMSResp*>(answer.get());
    ASSERT_NE(projects, nullptr);
    ASSERT_EQ(projects->GetStatus(), 0) << projects->GetMessageText().GetText();
    std::vector<std::string> shown;
    for (int32_t i = 1; i <= projects->m_projects.GetCount(); ++i) {
        shown.push_back(std::string(projects->m_projects.GetItemTextPtr(i)->GetText()) + "=" +
                        std::to_string(projects->m_projects.GetItemId(i)));
    }
    // "Listed" is left out because the server database already has it. "Dropped" carries this
    // server's UUID but has no record here, so it is offered again. The number after "=" is the
    // item ID: 1 for the project held by another server, 0 for the two that no other server holds.
    // The comparison also fixes the order, which follows PROJECTID.
    EXPECT_EQ(shown, (std::vector<std::string>{"Elsewhere=1", "Unclaimed=0", "Dropped=0"}));
}

TEST_F(AdminSessionRdbmsTest, ASecondDefinitionOnTheSameDatabaseIsRefused) {
    NBPgTestDatabase db("UTF8", kSchemaFile);
    ASSERT_TRUE(db.Ok()) << db.Error();
    ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*PoolDefinition(db, 1201, 1, 2)));
    uint8_t status = 0;
    // Fetching a connection shows that definition 1201 works before the session is asked about it.
    // It is returned at once so that the test does not hold it during the requests.
    CDbConnection* pooled = GetDBConnectionPool().GetDBConnection(1201, status);
    ASSERT_NE(pooled, nullptr) << int(status);
    GetDBConnectionPool().ReturnDBConnection(pooled);

    // Both IDs describe the same database. 1201 is the definition already in the pool and may use
    // it; 1202 would be a second definition for the same back end and gets 223.
    for (const int32_t id : {1201, 1202}) {
        SCOPED_TRACE(id);
        CNBRequestGetAvailProjectsForRDBMS available;
        available.m_connection.CopyFrom(*PoolDefinition(db, id, 1, 1));
        EXPECT_EQ(Ask(available)->GetStatus(), id == 1201 ? 0 : 223);
    }
    std::vector<std::unique_ptr<CNBDbProject>> second;
    second.push_back(Destination("Second", &db, 1202));
    // Checking a destination applies the same rule as listing the projects, so an RDBMS
    // destination under ID 1202 gets the same status.
    EXPECT_EQ(MakeUnique(std::move(second), false).first, 223);
    // The pool outlives this fixture, so the definition is taken out again to keep later tests
    // from meeting it.
    GetDBConnectionPool().RemoveRDBMSConnection(1201);
}

TEST_F(AdminSessionRdbmsTest, MakeUniqueSuffixesNamesAndDirectoriesUpToTheBound) {
    std::vector<std::unique_ptr<CNBDbProject>> twins;
    twins.push_back(Destination("M"));
    twins.push_back(Destination("M"));
    // Both twins get a suffix, counted from 1. The first takes M_1; the second finds that taken
    // within the same request and moves on to M_2. Nothing follows the "|" because Destination
    // sets no project name without a database.
    EXPECT_EQ(MakeUnique(std::move(twins)),
              std::make_pair(uint8_t{0}, std::vector<std::string>{"M_1|", "M_2|"}));

    // An RDBMS destination also skips the names its database holds.
    NBPgTestDatabase db("UTF8", kSchemaFile);
    ASSERT_TRUE(db.Ok()) << db.Error();
    // R_1 is taken in the database but not as a folder, so the first free suffix for the twins
    // below is 2. Directory and project name get the same suffix.
    ASSERT_TRUE(db.Exec(
        "INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID, NBProjVers, NBServUUID, "
        "NBServDBID) VALUES (1, 'R_1', '{0C0FFEE0-0000-4000-8000-0000000000C1}', '7.0', '', 0)"));
    std::vector<std::unique_ptr<CNBDbProject>> remote;
    remote.push_back(Destination("R", &db));
    remote.push_back(Destination("R", &db));
    EXPECT_EQ(MakeUnique(std::move(remote)),
              std::make_pair(uint8_t{0}, std::vector<std::string>{"R_2|R_2", "R_3|R_3"}));

    // Every suffix to "_999" taken: the loop ends.
    for (int i = 1; i <= 999; ++i) {
        std::filesystem::create_directories(ProjectFolder("Full_" + std::to_string(i)));
    }
    std::vector<std::unique_ptr<CNBDbProject>> full;
    full.push_back(Destination("Full"));
    EXPECT_EQ(MakeUnique(std::move(full)).first, 219);
}

TEST_F(AdminSessionRdbmsTest, WithoutMakeUniqueTheFirstDestinationIsChecked) {
    NBPgTestDatabase db("UTF8", kSchemaFile);
    ASSERT_TRUE(db.Ok()) << db.Error();
    ASSERT_TRUE(db.Exec(
        "INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID, NBProjVers, NBServUUID, "
        "NBServDBID) VALUES (1, 'Taken', '{0C0FFEE0-0000-4000-8000-0000000000D1}', '7.0', '', 0)"));
    // Takes the directory name on disk, while 'Taken' above is a project name held in the
    // database. The two conflicts are found in different places and give different statuses.
    std::filesystem::create_directories(ProjectFolder("Existing"));
    struct Case {
        const char* directory;
        bool rdbms;
        uint8_t status;
    };
    // "Fresh" passes both with and without a database, so the failures come from the names.
    // "Existing" collides with the folder, ".." is refused as a directory name, and "Taken"
    // collides with the row in NBPROJECTS.
    const Case cases[] = {
        {"Fresh", false, 0}, {"Existing", false, 28}, {"..", false, 11},
        {"Fresh", true, 0},  {"Taken", true, 219},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::vector<std::unique_ptr<CNBDbProject>> one;
        one.push_back(Destination(c.directory, c.rdbms ? &db : nullptr));
        // The destinations come back only when they were adjusted.
        EXPECT_EQ(MakeUnique(std::move(one), false),
                  std::make_pair(c.status, std::vector<std::string>{}));
    }
    // An empty list of destinations is an error, not a check that passes for lack of anything to
    // compare.
    EXPECT_EQ(MakeUnique({}, false).first, 16);
}

}  // namespace nb_admin_session_rdbms_test
