// The project upgrade and conversion requests of the administration session
// on a real native server database and the real session manager: the one
// server-wide run at a time and the flag every refusal gives back, the web
// wizard's selection, its destinations with their numbered directories and
// the connection test, and the conflict pages' refusals.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/app/base/session_test_support.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/db_project_upgrade.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"

namespace nb_admin_session_upgrade_test {

using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBTestServerDB;
using nb_session_test::FakeSession;

class CUpgradeLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation&) override { return false; }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_worker; }
    CNBUpgradeConvertWorkerThread* GetUpgradeWorker() override { return &m_worker; }
    bool SetProjectUpgradeInProgress(bool inProgress) override {
        bool expected = !inProgress;
        return m_bUpgrading.compare_exchange_strong(expected, inProgress);
    }

    CNBUpgradeConvertWorkerThread m_worker;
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

}  // namespace nb_admin_session_upgrade_test
