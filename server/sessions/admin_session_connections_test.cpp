// The RDBMS connection pages of the options sheet in process, on a native
// server database built for the test: the working list's new, stored,
// modified and deleted definitions, the password mask and the connection
// it may stand for, the refusals of 290, 289's use check and the data
// source and option texts refused before anything opens.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/message_bytes_test_support.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"

namespace nb_admin_session_connections_test {

constexpr const char kSecret[] = "rdbms-secret";
constexpr const char kMask[] = "************";

// The application's side: the registry as a map, the server database's
// own location as the test sets it.
class CConnectionsLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        location.Clear();
        location.m_nType = m_nLocationType;
        location.m_strDataSource = m_strLocationSource.c_str();
        location.m_strUserName = "nb";
        location.m_strPassword = m_strLocationPassword.c_str();
        return true;
    }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    bool ReadSetting(const char* name, CNBString& value) override {
        const auto found = m_settings.find(name);
        if (found == m_settings.end()) {
            return false;
        }
        value = found->second.c_str();
        return true;
    }

    int16_t m_nLocationType = CServerDbLocation::kNative;
    std::string m_strLocationSource;
    std::string m_strLocationPassword;
    std::map<std::string, std::string> m_settings;
};

class AdminConnectionsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        // One stored definition, and a native project that names none.
        CNBDbRDBMSConnectionList connections;
        auto* connection = new CNBDbRDBMSConnection;
        connection->m_strDataSource = "projects";
        connection->m_strUserName = "nb";
        connection->m_strPassword = kSecret;
        connections.AddItem(connection);
        ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
        m_nStoredId = connections.GetConnectionAt(1)->GetRecordID();
        CNBDbProject native;
        native.SetDbPath("native");
        native.m_strProjectName = "Native";
        native.m_strDescription = "Native";
        native.m_nConnectionId = -1;
        CNBString full;
        ASSERT_NE(m_serverDb.SaveDbProjectRecord(&native, full), -1);
        m_session = std::make_unique<CNBAdminSession>(&m_link);
        m_session->SetServerDB(&m_serverDb);
        m_session->SetClientAddress("127.0.0.1");
    }
    void TearDown() override {
        m_session.reset();
        m_serverDb.CloseAllDatabases();
    }

    // Every answer, kept for the walk over their bytes.
    CNBRequestResponse& Ask(CNBRequest& request) {
        m_answers.push_back(m_session->HandleRequest(request));
        return *m_answers.back();
    }
    // The options edit begun; the working list as 144 shows it.
    CNBDbRDBMSConnectionList& Load() {
        CNBRequestAdminLoadEditServerDbOptions load;
        CNBRequestResponse& answer = Ask(load);
        EXPECT_EQ(answer.GetStatus(), 0) << answer.GetMessageText().GetText();
        return dynamic_cast<CNBRequestAdminLoadEditServerDbOptionsResp&>(answer).m_connections;
    }
    CNBRequestAdminAddEditRDBMSConnectionResp& Open(int32_t index) {
        CNBRequestAdminAddEditRDBMSConnection open;
        open.m_nValue = index;
        return dynamic_cast<CNBRequestAdminAddEditRDBMSConnectionResp&>(Ask(open));
    }
    template <class Request>
    uint8_t AskIndex(int32_t index) {
        Request request;
        request.m_nValue = index;
        return Ask(request).GetStatus();
    }
    CNBRequestResponse& Update(int32_t index, const CNBDbRDBMSConnection& connection) {
        CNBRequestAdminUpdateRDBMSConnection update;
        update.m_nConnectionId = index;
        update.m_connection.CopyFrom(connection);
        return Ask(update);
    }
    static std::unique_ptr<CNBDbRDBMSConnection> Definition(const char* dataSource,
                                                            const char* password,
                                                            const char* options = "") {
        auto connection = std::make_unique<CNBDbRDBMSConnection>();
        connection->m_strDataSource = dataSource;
        connection->m_strUserName = "nb";
        connection->m_strPassword = password;
        connection->m_strOptions = options;
        return connection;
    }
    // A text as the wire carries it, its length first.
    static bool CarriesText(CNBRequestResponse& answer, const std::string& text) {
        const NBBytes expected = NBWireBuilder().Text(text).Bytes();
        const NBBytes bytes = WireBytes(answer);
        return std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()) !=
               bytes.end();
    }
    void SaveProjectOn(int32_t connectionId, bool active) {
        CNBDbProject project;
        project.SetDbPath(active ? "on-rdbms" : "resting");
        project.m_strProjectName = active ? "On RDBMS" : "Resting";
        project.m_strDescription = project.m_strProjectName;
        project.m_nProjectType = CNBDbProject::kRDBMSProject;
        project.m_nConnectionId = connectionId;
        project.m_bActive = active;
        CNBString full;
        ASSERT_NE(m_serverDb.SaveDbProjectRecord(&project, full), -1);
    }

    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
    CConnectionsLink m_link;
    std::unique_ptr<CNBAdminSession> m_session;
    std::vector<std::unique_ptr<CNBRequestResponse>> m_answers;
    int32_t m_nStoredId = -1;
};

TEST_F(AdminConnectionsSessionTest, NewDefinitionIsAnsweredAgainAndCancelDropsItUntilKept) {
    EXPECT_EQ(AskIndex<CNBRequestAdminAddEditRDBMSConnection>(0), 7);  // no options edit
    ASSERT_EQ(Load().GetCount(), 1u);

    auto& first = Open(0);
    ASSERT_EQ(first.GetStatus(), 0);
    EXPECT_EQ(first.m_nConnectionId, 2);
    EXPECT_TRUE(first.m_connection.IsNew());
    EXPECT_FALSE(first.m_bUsedByActiveProject || first.m_bUsedByInactiveProjectInUse);
    EXPECT_EQ(first.m_nUnused, 1);
    EXPECT_EQ(Open(0).m_nConnectionId, 2);
    EXPECT_EQ(Load().GetCount(), 2u);

    // Unmodified: dropped.
    EXPECT_EQ(AskIndex<CNBRequestAdminCancelRDBMSConnection>(2), 0);
    EXPECT_EQ(Load().GetCount(), 1u);

    // Kept once 290 took it; the native project (connection -1) does not
    // count as a user of a new definition.
    ASSERT_EQ(Open(0).m_nConnectionId, 2);
    CNBRequestResponse& kept = Update(2, *Definition("fresh", "fresh-pw"));
    ASSERT_EQ(kept.GetStatus(), 0) << kept.GetMessageText().GetText();
    EXPECT_EQ(AskIndex<CNBRequestAdminCancelRDBMSConnection>(2), 0);
    CNBDbRDBMSConnectionList& list = Load();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetConnectionAt(2)->m_strDataSource, "fresh");
    EXPECT_EQ(list.GetConnectionAt(2)->m_strPassword, "fresh-pw");
    EXPECT_TRUE(list.GetConnectionAt(2)->IsModified());
    // The next 288 with 0 opens another new one.
    EXPECT_EQ(Open(0).m_nConnectionId, 3);
}

TEST_F(AdminConnectionsSessionTest, MaskStandsForTheStoredPasswordOnlyForItsOwnConnection) {
    Load();
    auto& opened = Open(1);
    ASSERT_EQ(opened.GetStatus(), 0);
    EXPECT_EQ(opened.m_nConnectionId, 1);
    EXPECT_TRUE(CarriesText(opened, kMask));

    struct Case {
        const char* name;
        const char* dataSource;
        const char* host;
        const char* user;
        const char* password;
        const char* kept;
    };
    const Case cases[] = {
        {"mask back", "projects", "", "nb", kMask, kSecret},
        {"placeholder back", "projects", "", "nb", "********", kSecret},
        {"new text", "projects", "", "nb", "typed", "typed"},
        {"mask, other user", "projects", "", "other", kMask, kMask},
        {"mask, other host", "projects", "elsewhere", "nb", kMask, kMask},
        {"mask, other data source", "moved", "", "nb", kMask, kMask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the stored one before each case.
        CNBRequestResponse& reset = Update(1, *Definition("projects", kSecret));
        ASSERT_EQ(reset.GetStatus(), 0);
        auto sent = Definition(c.dataSource, c.password);
        sent->m_strHostName = c.host;
        sent->m_strUserName = c.user;
        CNBRequestResponse& answer = Update(1, *sent);
        ASSERT_EQ(answer.GetStatus(), 0) << answer.GetMessageText().GetText();
        EXPECT_EQ(Load().GetConnectionAt(1)->m_strPassword, c.kept);
    }
}

TEST_F(AdminConnectionsSessionTest, UpdateRefusesTheServerDatabaseAndAnotherDefinition) {
    m_link.m_nLocationType = CServerDbLocation::kODBC;
    m_link.m_strLocationSource = "ServerDb";
    Load();
    ASSERT_EQ(Open(0).m_nConnectionId, 2);
    struct Case {
        const char* dataSource;
        const char* text;
    };
    const Case cases[] = {
        {"serverdb",
         "The server database is already configured to use the specified connection "
         "information.  You cannot create an RDBMS connection to the same RDBMS as the server "
         "database."},
        {"PROJECTS",
         "An RDMBS connection already exists with the specified connection information.  RDBMS "
         "connections must be unique."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSource);
        CNBRequestResponse& answer = Update(2, *Definition(c.dataSource, "pw"));
        EXPECT_EQ(answer.GetStatus(), 16);
        EXPECT_EQ(answer.GetMessageText(), c.text);
    }
    // Neither took anything.
    EXPECT_TRUE(Load().GetConnectionAt(2)->m_strDataSource.IsEmpty());
    EXPECT_EQ(Update(9, *Definition("other", "pw")).GetStatus(), 7);
}

TEST_F(AdminConnectionsSessionTest, DefinitionProjectsUseKeepsItsIdentityAndCannotBeDeleted) {
    SaveProjectOn(m_nStoredId, false);
    Load();
    auto& opened = Open(1);
    EXPECT_FALSE(opened.m_bUsedByActiveProject);
    EXPECT_TRUE(opened.m_bUsedByInactiveProjectInUse);

    auto sent = Definition("moved", "other-pw");
    sent->m_nMinConnections = 3;
    sent->m_nMaxConnections = 7;
    ASSERT_EQ(Update(1, *sent).GetStatus(), 0);
    const CNBDbRDBMSConnection* kept = Load().GetConnectionAt(1);
    EXPECT_EQ(kept->m_strDataSource, "projects");
    EXPECT_EQ(kept->m_strPassword, kSecret);
    EXPECT_EQ(kept->m_nMinConnections, 3);
    EXPECT_EQ(kept->m_nMaxConnections, 7);

    EXPECT_EQ(AskIndex<CNBRequestAdminDeleteRDBMSConnection>(1), 201);
    EXPECT_FALSE(Load().GetConnectionAt(1)->IsDeleted());
    EXPECT_EQ(AskIndex<CNBRequestAdminDeleteRDBMSConnection>(5), 7);
    // A new one goes at once.
    ASSERT_EQ(Open(0).m_nConnectionId, 2);
    EXPECT_EQ(AskIndex<CNBRequestAdminDeleteRDBMSConnection>(2), 0);
    EXPECT_EQ(Load().GetCount(), 1u);
}

TEST_F(AdminConnectionsSessionTest, ActiveUseIsShownAndAnUnusedStoredOneIsMarkedDeleted) {
    Load();
    EXPECT_EQ(AskIndex<CNBRequestAdminDeleteRDBMSConnection>(1), 0);
    EXPECT_TRUE(Load().GetConnectionAt(1)->IsDeleted());
    // Deleted: no longer there to open, delete or update.
    EXPECT_EQ(Open(1).GetStatus(), 7);
    EXPECT_EQ(AskIndex<CNBRequestAdminDeleteRDBMSConnection>(1), 7);

    CNBRequestAdminCancelEditServerDbOptions cancel;
    Ask(cancel);
    SaveProjectOn(m_nStoredId, true);
    Load();
    auto& opened = Open(1);
    EXPECT_TRUE(opened.m_bUsedByActiveProject);
    EXPECT_FALSE(opened.m_bUsedByInactiveProjectInUse);
}

TEST_F(AdminConnectionsSessionTest, ConnectionTextsAreRefusedBeforeAnythingOpens) {
    Load();
    struct Case {
        const char* dataSource;
        const char* options;
        bool allowStrings;
        const char* refusal;  // null: accepted
    };
    const Case cases[] = {
        {"DRIVER={PostgreSQL};Server=127.0.0.1;Port=1", "", false,
         "The data source name is not valid."},
        {"x;PWD=y", "", false, "The data source name is not valid."},
        {"file.DSN", "", false, "The data source name is not valid."},
        {"FILEDSN=/tmp/a", "", false, "The data source name is not valid."},
        {"DRIVER={PostgreSQL};Server=127.0.0.1;Port=1", "", true, nullptr},
        {"plain", "SQL_ATTR_TRACEFILE=/tmp/trace;SQL_ATTR_TRACE=1", false,
         "The connection options are not valid."},
        {"plain", "SQL_ATTR_LOGIN_TIMEOUT=0", false, "The connection options are not valid."},
        {"plain", "SQL_ATTR_ACCESS_MODE", false, "The connection options are not valid."},
        {"plain", "sql_attr_access_mode=1", false, "The connection options are not valid."},
        {"plain",
         " SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY; SQL_ATTR_CURRENT_CATALOG=x;"
         "SQL_ATTR_PACKET_SIZE=4096;SQL_ATTR_ODBC_VERSION=3;",
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource) + " / " + c.options);
        if (c.allowStrings) {
            m_link.m_settings["AllowRDBMSConnectionStrings"] = "1";
        } else {
            m_link.m_settings.erase("AllowRDBMSConnectionStrings");
        }
        ASSERT_EQ(Open(0).m_nConnectionId, 2);
        auto sent = Definition(c.dataSource, "pw", c.options);
        CNBRequestUpdateOnRDBMSConnectionChange change;
        change.m_nConnectionId = 2;
        change.m_connection.CopyFrom(*sent);
        CNBRequestTestConnection test;
        test.m_nConnectionId = 2;
        test.m_connection.CopyFrom(*sent);
        for (CNBRequest* request : std::vector<CNBRequest*>{&change, &test}) {
            CNBRequestResponse& answer = Ask(*request);
            EXPECT_EQ(answer.GetStatus(), c.refusal != nullptr ? 16 : 0) << request->GetType();
            if (c.refusal != nullptr) {
                EXPECT_EQ(answer.GetMessageText(), c.refusal);
            }
        }
        CNBRequestResponse& update = Update(2, *sent);
        EXPECT_EQ(update.GetStatus(), c.refusal != nullptr ? 16 : 0);
        EXPECT_EQ(AskIndex<CNBRequestAdminDeleteRDBMSConnection>(2), 0);
    }
    // Options already stored are used as stored.
    CNBRequestAdminCancelEditServerDbOptions cancel;
    Ask(cancel);
    CNBDbRDBMSConnectionList stored;
    ASSERT_TRUE(m_serverDb.ReadAllRDBMSConnectionsIntoList(&stored));
    stored.GetConnectionAt(1)->m_strOptions = "SQL_ATTR_METADATA_ID=1";
    ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&stored));
    Load();
    auto same = Definition("projects", kMask, "SQL_ATTR_METADATA_ID=1");
    same->m_nMaxConnections = 5;
    EXPECT_EQ(Update(1, *same).GetStatus(), 0);
}

// The session's answers over a whole conversation: the stored password is
// in none of their bytes, while a test of the connection under edit used it.
TEST_F(AdminConnectionsSessionTest, NoAnswerCarriesTheStoredPassword) {
    Load();
    Open(1);
    CNBRequestUpdateOnRDBMSConnectionChange change;
    change.m_nConnectionId = 1;
    change.m_connection.CopyFrom(*Definition("projects", kMask));
    auto& changed = dynamic_cast<CNBRequestAdminAddEditRDBMSConnectionResp&>(Ask(change));
    EXPECT_EQ(changed.GetStatus(), 0);
    EXPECT_EQ(changed.m_connection.m_strPassword, kSecret);  // resolved, shown as its mask
    EXPECT_TRUE(CarriesText(changed, kMask));
    CNBRequestTestConnection test;
    test.m_nConnectionId = 1;
    test.m_connection.CopyFrom(*Definition("projects", kMask));
    auto& tested = dynamic_cast<CNBRequestTestConnectionResp&>(Ask(test));
    EXPECT_EQ(tested.GetStatus(), 0);
    EXPECT_EQ(tested.m_nResult, kConnectionTestFailed);  // no such data source here
    EXPECT_TRUE(m_session->HasConnectionUnderEdit());
    // 288 after a test describes the connection under edit.
    EXPECT_EQ(Open(0).m_nConnectionId, 1);
    Update(1, *Definition("projects", kMask));
    EXPECT_FALSE(m_session->HasConnectionUnderEdit());
    Open(1);
    Load();
    ASSERT_GT(m_answers.size(), 6u);
    for (const auto& answer : m_answers) {
        SCOPED_TRACE(answer->GetType());
        EXPECT_FALSE(NBHasBytes(WireBytes(*answer), kSecret));
    }
}

// The desktop program tests what 82, 87 and 315 gave it, the password as the
// placeholder: the stored secret stands in only for the same connection.
TEST_F(AdminConnectionsSessionTest, TestedPlaceholderTakesTheStoredSecretOfTheSameConnection) {
    m_link.m_nLocationType = CServerDbLocation::kODBC;
    m_link.m_strLocationSource = "serverdb";
    m_link.m_strLocationPassword = "location-secret";
    struct Case {
        const char* name;
        int32_t recordId;
        const char* dataSource;
        const char* user;
        int32_t kind;
        const char* tested;
    };
    const Case cases[] = {
        {"stored definition", 0, "projects", "nb", kTestedConnection, kSecret},
        {"stored definition, other user", 0, "projects", "other", kTestedConnection, ""},
        {"no record id", -1, "projects", "nb", kTestedConnection, ""},
        {"server database", -1, "serverdb", "nb", kTestedServerDbLocation, "location-secret"},
        {"server database, other source", -1, "moved", "nb", kTestedServerDbLocation, "********"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestTestConnection test;
        test.m_nLocationKind = c.kind;
        test.m_connection.CopyFrom(*Definition(c.dataSource, "********"));
        test.m_connection.m_strUserName = c.user;
        test.m_connection.SetRecordID(c.recordId == 0 ? m_nStoredId : c.recordId);
        auto& tested = dynamic_cast<CNBRequestTestConnectionResp&>(Ask(test));
        ASSERT_EQ(tested.GetStatus(), 0) << tested.GetMessageText().GetText();
        EXPECT_EQ(tested.m_connection.m_strPassword, c.tested);
    }
}

}  // namespace nb_admin_session_connections_test
