// The project upgrade and conversion requests of the administration session
// on a real native server database and the real session manager: the one
// server-wide run at a time and the flag every refusal gives back, the web
// wizard's selection, its destinations with their numbered directories and
// the connection test, and the conflict pages' refusals.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/hv_user.h"
#include "model/users/user_conflict.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/db_project_upgrade.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/app/session_test_support.h"
#include "tests/fixtures/legacy/test_reader.h"
#include "tests/support/pg_test_database.h"

namespace nb_admin_session_upgrade_test {

using nb_server_db_test::NBFakeServerDbHost;
using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBTestServerDB;
using nb_session_test::FakeSession;

class CUpgradeLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation&) override { return false; }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return m_pWorker; }
    CNBUpgradeConvertWorkerThread* GetUpgradeWorker() override { return m_pWorker; }
    bool SetProjectUpgradeInProgress(bool inProgress) override {
        bool expected = !inProgress;
        return m_bUpgrading.compare_exchange_strong(expected, inProgress);
    }

    CNBUpgradeConvertWorkerThread m_worker;
    CNBUpgradeConvertWorkerThread* m_pWorker = &m_worker;
    std::atomic<bool> m_bUpgrading{false};
};

class AdminSessionUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session = MakeSession(true);
    }
    void TearDown() override {
        m_session.reset();
        m_serverDb.CloseAllDatabases();
    }
    std::unique_ptr<CNBAdminSession> MakeSession(bool web) {
        auto session = std::make_unique<CNBAdminSession>(&m_link);
        session->SetServerDB(&m_serverDb);
        session->SetUserSessionMgr(&m_manager);
        session->SetSessionID(m_manager.GenerateSessionCookie(1));
        session->SetFlag(CNBSession::kFlagWeb, web);
        return session;
    }
    std::unique_ptr<CNBRequestResponse> Ask(CNBAdminSession& session, CNBRequest& request) {
        request.SetSessionId(session.GetSessionID());
        auto answer = session.HandleRequest(request);
        EXPECT_NE(answer, nullptr);
        return answer;
    }
    uint8_t StatusOf(CNBAdminSession& session, CNBRequest& request) {
        return Ask(session, request)->GetStatus();
    }
    int32_t SaveProject(const char* directory, bool active, const char* version = "7.0") {
        CNBDbProject project;
        project.SetDbPath(directory);
        project.m_strDescription = directory;
        project.m_strProjectVersion = version;
        project.m_bActive = active;
        project.m_nConnectionId = -1;
        CNBString full;
        EXPECT_NE(m_serverDb.SaveDbProjectRecord(&project, full), -1);
        return project.GetRecordID();
    }
    int32_t SaveConnection(const char* dataSource) {
        CNBDbRDBMSConnectionList connections;
        auto* connection = new CNBDbRDBMSConnection;
        connection->m_strDataSource = dataSource;
        connection->m_strUserName = "nb";
        connections.AddItem(connection);
        EXPECT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
        return connections.GetConnectionAt(1)->GetRecordID();
    }
    std::unique_ptr<CNBRequestResponse> BeginWeb(CNBAdminSession& session,
                                                 const std::vector<int32_t>& ids, bool conversion) {
        CNBWebAdminBeginUpgradeNBProjectRequest begin;
        for (int32_t id : ids) {
            begin.m_projectIds.AddUnique(id);
        }
        begin.m_bConvert = conversion;
        return Ask(session, begin);
    }

    NBNativeServerDb m_location;
    NBTestServerDB m_serverDb;
    CUpgradeLink m_link;
    CNBUserSessionMgr m_manager;
    std::unique_ptr<CNBAdminSession> m_session;
};

TEST_F(AdminSessionUpgradeTest, OneRunAtATimeAndEveryRefusalGivesTheFlagBack) {
    const int32_t id = SaveProject("Alpha", false, "5.2");
    CNBDbProjectList listed;
    ASSERT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&listed));
    auto program = MakeSession(false);

    CNBUpgradeNBProjectRequest upgrade;
    upgrade.m_sources.CopyFrom(listed);
    auto answer = Ask(*program, upgrade);
    ASSERT_EQ(answer->GetStatus(), 0);
    EXPECT_TRUE(dynamic_cast<CNBUpgradeNBProjectResponse*>(answer.get())->m_bOlderThanVersion6);
    EXPECT_TRUE(m_link.m_bUpgrading);
    // A second run, from the program or the web, while one is prepared.
    auto other = MakeSession(false);
    EXPECT_EQ(StatusOf(*other, upgrade), 203);
    EXPECT_EQ(BeginWeb(*m_session, {id}, true)->GetStatus(), 203);
    EXPECT_EQ(m_session->GetProjectUpgrade(), nullptr);
    CNBCancelUpgradeNBProjectRequest cancel;
    // Only the session that holds the flag gives it back.
    EXPECT_EQ(StatusOf(*other, cancel), 0);
    EXPECT_TRUE(m_link.m_bUpgrading);
    EXPECT_EQ(StatusOf(*program, cancel), 0);
    EXPECT_FALSE(m_link.m_bUpgrading);

    // A conversion of a project that has users logged on.
    FakeSession user(CNBSession::kFlagUserSession, id, m_manager.GenerateSessionCookie(2));
    ASSERT_TRUE(m_manager.Add(&user));
    upgrade.m_bRefuseProjectsInUse = true;
    EXPECT_EQ(StatusOf(*program, upgrade), 212);
    EXPECT_FALSE(m_link.m_bUpgrading);
    EXPECT_EQ(BeginWeb(*m_session, {id}, true)->GetStatus(), 212);
    EXPECT_FALSE(m_link.m_bUpgrading);
    EXPECT_EQ(m_session->GetProjectUpgrade(), nullptr);
    m_manager.Remove(&user);

    // The end of a session gives back the flag it holds.
    ASSERT_EQ(StatusOf(*other, upgrade), 0);
    EXPECT_TRUE(m_link.m_bUpgrading);
    other.reset();
    EXPECT_FALSE(m_link.m_bUpgrading);
}

TEST_F(AdminSessionUpgradeTest, AWebSelectionThatCannotBeConvertedLeavesNoState) {
    const int32_t active = SaveProject("Active", true);
    const int32_t idle = SaveProject("Idle", false);
    struct Case {
        const char* label;
        std::vector<int32_t> ids;
        bool withConnection;
        bool activeChosen;
        bool noConnections;
        int32_t count;
    };
    const Case cases[] = {
        {"no connection to convert to", {idle}, false, false, true, 1},
        {"an active project", {idle, active}, true, true, false, 1},
        {"nothing that needs an upgrade", {idle}, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.withConnection) {
            SaveConnection("projects");
        }
        const bool conversion = c.count != 0;
        auto answer = BeginWeb(*m_session, c.ids, conversion);
        auto* begun = dynamic_cast<CNBWebAdminBeginUpgradeNBProjectResponse*>(answer.get());
        ASSERT_NE(begun, nullptr);
        EXPECT_EQ(begun->GetStatus(), 0);
        EXPECT_EQ(begun->m_bActiveProjectChosen, c.activeChosen);
        EXPECT_EQ(begun->m_bNoRDBMSConnection, c.noConnections);
        EXPECT_EQ(begun->m_nProjectCount, c.count);
        EXPECT_EQ(m_session->GetProjectUpgrade(), nullptr);
        EXPECT_FALSE(m_link.m_bUpgrading);
    }
}

TEST_F(AdminSessionUpgradeTest, SeveralProjectsGetTheFirstFreeNumberedDirectory) {
    SaveConnection("projects");
    // The first number taken on disk, the second by another selected project.
    const std::vector<int32_t> ids = {SaveProject("Tracker", false),
                                      SaveProject("Tracker_2", false), SaveProject("Notes", false)};
    std::string serverDir = m_serverDb.GetServerDirectory().GetText();
    if (serverDir.back() != '/') {
        serverDir += '/';
    }
    std::filesystem::create_directories(serverDir + "NBDbs/Tracker_1");
    auto begun = BeginWeb(*m_session, ids, true);
    ASSERT_EQ(begun->GetStatus(), 0);
    ASSERT_NE(m_session->GetProjectUpgrade(), nullptr);
    EXPECT_TRUE(m_session->GetProjectUpgrade()->HasMultipleProjects());

    CNBWebAdminSaveProjectDestinationRequest save;
    save.m_nStorageKind = kDestinationNative;
    auto answer = Ask(*m_session, save);
    auto* saved = dynamic_cast<CNBWebAdminSaveProjectDestinationResponse*>(answer.get());
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_TRUE(saved->m_bConversion);
    EXPECT_EQ(saved->m_nProjectCount, 3);
    EXPECT_FALSE(saved->m_bNativeToRDBMS);
    const CNBDbProjectList& destinations = m_session->GetProjectUpgrade()->m_destinations;
    const char* expected[] = {"Tracker_3", "Tracker_2_1", "Notes_1"};
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        EXPECT_EQ(std::string(destinations.GetProjectAt(i)->m_strDirectory.GetText()),
                  expected[i - 1]);
    }
    // Nothing was made on disk for them.
    EXPECT_FALSE(std::filesystem::exists(serverDir + "NBDbs/Tracker_3"));
}

TEST_F(AdminSessionUpgradeTest, OneDestinationIsCheckedBeforeAnythingChanges) {
    const int32_t connection = SaveConnection("nimbra-no-such-source");
    const int32_t id = SaveProject("Single", false);
    ASSERT_EQ(BeginWeb(*m_session, {id}, true)->GetStatus(), 0);
    CNBWebAdminSaveProjectDestinationRequest save;
    save.m_nStorageKind = kDestinationNative;
    save.m_strName = "Moved";
    // No current project before the destination page.
    EXPECT_EQ(StatusOf(*m_session, save), 16);

    CNBWebAdminGetProjectInfoForDestinationRequest info;
    auto page = Ask(*m_session, info);
    auto* shown = dynamic_cast<CNBWebAdminGetProjectInfoForDestinationResponse*>(page.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown->m_strProjectName.GetText()), "Single");
    EXPECT_TRUE(shown->m_bNativeDestination);
    EXPECT_FALSE(shown->m_bSeveralProjects);
    EXPECT_EQ(shown->m_connections.GetCount(), 1u);

    save.m_strName = "bad|name";
    EXPECT_EQ(StatusOf(*m_session, save), 11);
    save.m_strName = "Moved";
    save.m_nStorageKind = kDestinationRDBMS;
    save.m_nConnectionId = connection;
    auto failed = Ask(*m_session, save);
    EXPECT_EQ(failed->GetStatus(), 209);
    const std::string text = failed->GetMessageText().GetText();
    const std::string tail = "<BR>Test connection failed.";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The destination is unchanged and the state stays for another try.
    ASSERT_NE(m_session->GetProjectUpgrade(), nullptr);
    EXPECT_EQ(m_session->GetProjectUpgrade()->m_destinations.GetProjectAt(1)->m_nProjectType,
              CNBDbProject::kNativeProject);

    save.m_nStorageKind = kDestinationNative;
    auto moved = Ask(*m_session, save);
    ASSERT_EQ(moved->GetStatus(), 0);
    EXPECT_EQ(std::string(m_session->GetProjectUpgrade()
                              ->m_destinations.GetProjectAt(1)
                              ->m_strDirectory.GetText()),
              "Moved");
}

TEST_F(AdminSessionUpgradeTest, ConflictsFirstKeepsTheStateUntilTheSessionEnds) {
    SaveConnection("projects");
    const int32_t id = SaveProject("Legacy", false);
    ASSERT_EQ(BeginWeb(*m_session, {id}, true)->GetStatus(), 0);
    CNBWebAdminConfirmUpgradeNBProjectRequest confirm;
    confirm.m_nConflictMode = kUserConflictModeListFirst;
    auto answer = Ask(*m_session, confirm);
    auto* confirmed = dynamic_cast<CNBWebAdminConfirmUpgradeNBProjectResponse*>(answer.get());
    ASSERT_NE(confirmed, nullptr);
    EXPECT_EQ(confirmed->GetStatus(), 0);
    EXPECT_TRUE(confirmed->m_bResolveConflictsFirst);
    ASSERT_NE(m_session->GetProjectUpgrade(), nullptr);
    EXPECT_TRUE(m_link.m_bUpgrading);

    // The conflict pages before any list, past its end, without a current one.
    CNBWebAdminGetUserConflictRequest pick;
    pick.m_nValue = 1;
    EXPECT_EQ(StatusOf(*m_session, pick), 16);
    CNBWebAdminSaveUserConflictRequest resolve;
    EXPECT_EQ(StatusOf(*m_session, resolve), 16);
    CNBWebAdminCancelUserConflictRequest drop;
    EXPECT_EQ(StatusOf(*m_session, drop), 0);

    m_session.reset();
    EXPECT_FALSE(m_link.m_bUpgrading);
    // Without a state every wizard request answers 16.
    auto fresh = MakeSession(true);
    CNBWebAdminGetProjectInfoForDestinationRequest info;
    CNBWebAdminGetUserConflictListRequest list;
    CNBWebAdminContinueUpgradeNBProjectRequest run;
    for (CNBRequest* request :
         std::vector<CNBRequest*>{&info, &list, &pick, &resolve, &drop, &confirm, &run}) {
        SCOPED_TRACE(request->GetType());
        EXPECT_EQ(StatusOf(*fresh, *request), 16);
    }
}

// Three projects with one directory text converted into one PostgreSQL
// database: numbered in order as long as its tables are to come (329 makes
// them and answers the summary), then past the names the database holds.
TEST_F(AdminSessionUpgradeTest, ProjectsOfOneNameAreNumberedInOrderIntoOneDatabase) {
    NBPgTestDatabase pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    CNBDbRDBMSConnectionList connections;
    auto* reach = new CNBDbRDBMSConnection;
    reach->m_strDataSource = pg.DataSource().c_str();
    reach->m_strUserName = pg.User().c_str();
    reach->m_strPassword = pg.Password().c_str();
    connections.AddItem(reach);
    ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
    const int32_t connection = connections.GetConnectionAt(1)->GetRecordID();
    // One directory text under three descriptions (which are unique).
    std::vector<int32_t> ids;
    for (const char* description : {"Tracker A", "Tracker B", "Tracker C"}) {
        CNBDbProject project;
        project.SetDbPath("Tracker");
        project.m_strDescription = description;
        project.m_bActive = false;
        project.m_nConnectionId = -1;
        CNBString full;
        ASSERT_NE(m_serverDb.SaveDbProjectRecord(&project, full), -1) << description;
        ids.push_back(project.GetRecordID());
    }
    ASSERT_EQ(BeginWeb(*m_session, ids, true)->GetStatus(), 0);
    const CNBDbProjectUpgrade* state = m_session->GetProjectUpgrade();
    ASSERT_NE(state, nullptr);
    auto numbered = [&] {
        std::vector<std::string> names;
        for (ArrayIndexT i = 1; i <= state->m_destinations.GetCount(); ++i) {
            const CNBDbProject* project = state->m_destinations.GetProjectAt(i);
            EXPECT_EQ(project->m_strProjectName.Compare(project->m_strDirectory.GetText()), 0);
            EXPECT_EQ(project->m_nConnectionId, connection);
            names.emplace_back(project->m_strDirectory.GetText());
        }
        return names;
    };

    CNBWebAdminSaveProjectDestinationRequest save;
    save.m_nStorageKind = kDestinationRDBMS;
    save.m_nConnectionId = connection;
    auto answer = Ask(*m_session, save);
    auto* saved = dynamic_cast<CNBWebAdminSaveProjectDestinationResponse*>(answer.get());
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_FALSE(saved->m_bTablesExist);
    EXPECT_EQ(numbered(), (std::vector<std::string>{"Tracker_1", "Tracker_2", "Tracker_3"}));
    // The tables are made next, for the first project.
    ASSERT_EQ(state->m_pCurrentProject, state->m_destinations.GetProjectAt(1));

    CNBAdminCreateTablesForProjectDBRequest tables;
    tables.m_nVendor = 3;
    auto made = Ask(*m_session, tables);
    auto* summary = dynamic_cast<CNBAdminCreateTablesForProjectDBResponse*>(made.get());
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->GetStatus(), 0) << summary->GetMessageText().GetText();
    EXPECT_TRUE(summary->m_bConversion);
    EXPECT_FALSE(summary->m_bOlderThanVersion6);
    EXPECT_EQ(summary->m_nProjectCount, 3);
    EXPECT_TRUE(summary->m_bNativeToRDBMS);
    EXPECT_EQ(state->m_pCurrentProject, nullptr);

    // Saved again, the numbering starts afresh and steps over a taken name.
    ASSERT_TRUE(pg.Exec("INSERT INTO NBPROJECTS (PROJECTID, NBProjName) VALUES (1, 'Tracker_2')"));
    answer = Ask(*m_session, save);
    saved = dynamic_cast<CNBWebAdminSaveProjectDestinationResponse*>(answer.get());
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_TRUE(saved->m_bTablesExist);
    EXPECT_EQ(saved->m_nProjectCount, 3);
    EXPECT_TRUE(saved->m_bNativeToRDBMS);
    EXPECT_EQ(numbered(), (std::vector<std::string>{"Tracker_1", "Tracker_3", "Tracker_4"}));
}

// The worker's user batch taken instead of sent to the account server, and
// the run stopped there.
class CBatchWorker : public CNBUpgradeConvertWorkerThread {
public:
    ~CBatchWorker() override { WaitForWorkerToFinish(); }
    std::vector<std::string> Batch() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_batch;
    }

protected:
    bool SaveConvertedUsersOnKeyholm(const CNBUserConflictList* conflicts) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (int32_t i = 1; conflicts != nullptr && i <= conflicts->GetEntryCount(); ++i) {
            const CHVUser& global = conflicts->GetAt(i)->GetGlobalUser();
            m_batch.push_back(std::string(global.GetLoginName().GetText()) + " " +
                              global.GetFirstName().GetText());
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_batch;
};

// The global users the old project's users meet.
class CGlobalUsersHost : public NBFakeServerDbHost {
public:
    CHVUserList* CloneUserList(CHVDateTime*) override {
        auto* users = new CHVUserList;
        auto* jdoe = new CHVUser;
        jdoe->SetRecordID(40);
        jdoe->SetLoginName("jdoe");
        jdoe->SetFirstName("John");
        jdoe->SetLastName("Doe");
        users->AddItem(jdoe);
        return users;
    }
};

class AdminSessionUpgradeConflictTest : public AdminSessionUpgradeTest {
protected:
    AdminSessionUpgradeConflictTest() {
        m_host.m_strAppDir = m_location.Host().m_strAppDir;
        m_link.m_pWorker = &m_batchWorker;
    }

    CGlobalUsersHost m_host;
    CBatchWorker m_batchWorker;
};

TEST_F(AdminSessionUpgradeConflictTest, ResolvedConflictsReachTheRunThatConflictsFirstStarts) {
    const std::string directory = m_location.Path("Legacy");
    std::filesystem::create_directories(directory);
    nb_legacy_fixture::WriteTestReaderDirectory(directory + "/", "3.0e", {{1, "Legacy"}});
    nb_legacy_fixture::CTestReaderInstall install([] {
        auto reader = std::make_unique<nb_legacy_fixture::CTestProDbReader>(3, "3.0e");
        reader->Table(nb_legacy_fixture::kTestUsers).AddRow(7, [](CItemWithDBRecordId& record) {
            auto& user = static_cast<CUser&>(record);
            user.SetLoginName("jdoe");
            user.SetFirstName("Jane");
            user.SetLastName("Roe");
        });
        return reader;
    });
    SaveConnection("projects");
    const int32_t id = SaveProject(directory.c_str(), false, "3.0e");
    auto begun = BeginWeb(*m_session, {id}, true);
    ASSERT_EQ(begun->GetStatus(), 0);
    EXPECT_TRUE(
        dynamic_cast<CNBWebAdminBeginUpgradeNBProjectResponse*>(begun.get())->m_bOlderThanVersion6);
    CNBWebAdminConfirmUpgradeNBProjectRequest confirm;
    confirm.m_nConflictMode = kUserConflictModeListFirst;
    confirm.m_nUserDataRule = 3;
    auto first = Ask(*m_session, confirm);
    ASSERT_TRUE(dynamic_cast<CNBWebAdminConfirmUpgradeNBProjectResponse*>(first.get())
                    ->m_bResolveConflictsFirst);

    CNBWebAdminGetUserConflictListRequest list;
    auto listed = Ask(*m_session, list);
    auto* conflicts = dynamic_cast<CNBWebAdminGetUserConflictListResponse*>(listed.get());
    ASSERT_NE(conflicts, nullptr);
    ASSERT_EQ(conflicts->GetStatus(), 0);
    ASSERT_EQ(conflicts->m_conflicts.GetEntryCount(), 1);
    EXPECT_EQ(conflicts->m_conflicts.GetAt(1)->GetKind(), kUserConflictSameLogin);
    // Asked again, the kept list.
    ASSERT_EQ(StatusOf(*m_session, list), 0);
    ASSERT_EQ(m_session->GetProjectUpgrade()->m_pConflicts->GetEntryCount(), 1);

    CNBWebAdminGetUserConflictRequest pick;
    pick.m_nValue = 2;
    EXPECT_EQ(StatusOf(*m_session, pick), 16);
    pick.m_nValue = 1;
    auto picked = Ask(*m_session, pick);
    auto* shown = dynamic_cast<CNBWebAdminGetUserConflictResponse*>(picked.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->m_conflict.GetProjectUser().GetFirstName().GetText(), "Jane");
    EXPECT_STREQ(shown->m_conflict.GetGlobalUser().GetFirstName().GetText(), "John");
    CNBWebAdminSaveUserConflictRequest resolve;
    resolve.m_resolution.SetKind(kUserResolutionNewNames);
    resolve.m_resolution.SetLoginName("jroe");
    resolve.m_resolution.SetFirstName("Jane");
    resolve.m_resolution.SetLastName("Roe");
    ASSERT_EQ(StatusOf(*m_session, resolve), 0);
    // The resolution cleared the current conflict.
    EXPECT_EQ(StatusOf(*m_session, resolve), 16);

    CNBWebAdminContinueUpgradeNBProjectRequest run;
    ASSERT_EQ(StatusOf(*m_session, run), 0);
    EXPECT_EQ(m_session->GetProjectUpgrade(), nullptr);
    ASSERT_TRUE(m_batchWorker.WaitUntilIdle(10, 60000));
    EXPECT_EQ(m_batchWorker.Batch(), (std::vector<std::string>{"jroe Jane"}));
}

}  // namespace nb_admin_session_upgrade_test
