#include "server/serverdb/nimbra_server_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/log_test_support.h"
#include "model/items/file_attachment.h"
#include "model/serverdb/db_project.h"
#include "model/users/hv_user.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"

namespace {

namespace fs = std::filesystem;
using nb_server_db_test::NBFakeServerDbHost;
using nb_server_db_test::NBNativeServerDb;

// The server around the list: the account server answers a user list, and
// sessions leave after a given number of logout rounds.
class NBListHost : public NBFakeServerDbHost {
public:
    bool HasAccountServerLink() override { return m_bLink; }
    CHVUserList* CloneUserList(CHVDateTime* timeStamp) override {
        if (timeStamp != nullptr) {
            *timeStamp = CHVDateTime(CHVBaseDateTime::kKindNow);
        }
        return m_bUsers ? new CHVUserList : nullptr;
    }
    int32_t LogoutSessionsUsingDB(int32_t /*projectId*/) override {
        ++m_nLogoutCalls;
        if (m_nRoundsWithSessions < 0) {
            return 1;
        }
        return m_nRoundsWithSessions-- > 0 ? 1 : 0;
    }
    bool StartProjectMaintThread(int32_t projectId) override {
        m_started.push_back(projectId);
        return true;
    }
    void ShutdownSingleMaintThread(int32_t projectId) override { m_stopped.push_back(projectId); }
    bool SetProjectUpgradeInProgress(bool inProgress) override {
        if (m_bUpgradeInProgress == inProgress) {
            return false;
        }
        m_bUpgradeInProgress = inProgress;
        return true;
    }
    bool StartProjectUpgrades(const CNBDbProjectList& projects) override {
        for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
            m_upgraded.push_back(projects.GetProjectAt(i)->GetRecordID());
        }
        return m_bAcceptUpgrades;
    }

    bool m_bLink = true;
    bool m_bUsers = true;
    // -1: the sessions never leave.
    int32_t m_nRoundsWithSessions = 0;
    int32_t m_nLogoutCalls = 0;
    std::vector<int32_t> m_started;
    std::vector<int32_t> m_stopped;
    bool m_bUpgradeInProgress = false;
    bool m_bAcceptUpgrades = true;
    std::vector<int32_t> m_upgraded;
};

class NBTestNimbraServerDB : public CNimbraServerDB {
public:
    using CHalvornServerDB::m_NBDatabaseTblMgr;
    using CHalvornServerDB::m_RDBMSConnectionsTblMgr;
};

bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

class ProjectListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        m_host.m_strAppDir = m_location.Host().m_strAppDir;
        ASSERT_TRUE(m_db.Initialize(kConnectionTypeNative));
        m_db.SetSessionLogoutBoundMs(400);
    }
    void TearDown() override { m_db.CloseAllDatabases(); }

    std::string ProjectsDir() const { return m_location.ServerDir() + "NBDbs/"; }

    // A project built with the default content under the projects folder.
    void BuildProject(const char* name) {
        ASSERT_EQ(m_db.CreateNewProject(name, false, 0, "admin"), 0) << name;
    }

    // A definition row written as the administration would save it.
    int32_t AddDefinition(const char* description, const char* directory, int16_t order,
                          bool active = true, const char* version = "7.0",
                          int16_t type = CNBDbProject::kNativeProject, int32_t connectionId = 0) {
        CNBDbProject definition;
        definition.m_strDescription.Assign(description);
        definition.SetDbPath(directory);
        definition.m_nListOrder = order;
        definition.m_bActive = active;
        definition.m_strProjectVersion.Assign(version);
        definition.m_nProjectType = type;
        definition.m_nConnectionId = connectionId;
        definition.m_strProjectUUID.Assign(nb_nimbra_test::kTestProjectUUID);
        CNBMutexMgr lock(&m_db.GetServerDbLock());
        CDBConnectionSmartPtr scope;
        int32_t id = -1;
        EXPECT_TRUE(lock.GetLock(-1) && m_db.GetDBConnection(scope) && scope.StartTransaction());
        EXPECT_TRUE(m_db.m_NBDatabaseTblMgr.WriteRecordToDatabase(&definition, id, 0));
        EXPECT_TRUE(m_db.CommitTransaction(scope));
        return id;
    }

    CNBDbListItem* Item(int32_t id) {
        return dynamic_cast<CNBDbListItem*>(m_db.GetDbList()->FindItemByProjectId(id));
    }
    int32_t Status(int32_t id) {
        CNBDbListItem* item = Item(id);
        return item != nullptr ? item->m_nLoadStatus : -100;
    }
    void LoadAll() {
        for (int i = 0; i < 50 && m_db.LoadNextProjectIntoCache(); ++i) {
        }
    }
    bool RowExists(int32_t id) {
        CNBMutexMgr lock(&m_db.GetServerDbLock());
        CDBConnectionSmartPtr scope;
        bool found = false;
        return lock.GetLock(-1) && m_db.GetDBConnection(scope) &&
               m_db.m_NBDatabaseTblMgr.SeekByRecordID(id, found) && found &&
               !m_db.m_NBDatabaseTblMgr.IsDeleted();
    }
    std::unique_ptr<CNBDbProject> ReadRow(int32_t id) {
        CNBMutexMgr lock(&m_db.GetServerDbLock());
        CDBConnectionSmartPtr scope;
        bool found = false;
        auto definition = std::make_unique<CNBDbProject>();
        EXPECT_TRUE(lock.GetLock(-1) && m_db.GetDBConnection(scope) &&
                    m_db.m_NBDatabaseTblMgr.SeekByRecordID(id, found) && found &&
                    m_db.m_NBDatabaseTblMgr.ReadCurrentRecord(definition.get()));
        return definition;
    }

    NBNativeServerDb m_location;
    NBListHost m_host;
    NBTestNimbraServerDB m_db;
};

TEST_F(ProjectListTest, TheListFollowsListOrderAndARepeatedBuildAddsNoItem) {
    BuildProject("A");
    const int32_t second = AddDefinition("Second", "A", 2);
    const int32_t first = AddDefinition("First", "A", 1);
    const int32_t third = AddDefinition("Third", "A", 3);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    CHVDbList* list = m_db.GetDbList();
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetItemAt(1)->m_nProjectRecordId, first);
    EXPECT_EQ(list->GetItemAt(2)->m_nProjectRecordId, second);
    EXPECT_EQ(list->GetItemAt(3)->m_nProjectRecordId, third);
    EXPECT_EQ(m_db.GetDatabaseStartupStatus(), 0);
}

TEST_F(ProjectListTest, BeyondTheNativeLimitProjectsFailWithTheLimitNamed) {
    m_host.m_nMaxCodeBaseProjects = 2;
    std::vector<int32_t> ids;
    for (const char* name : {"P1", "P2", "P3"}) {
        BuildProject(name);
        ids.push_back(AddDefinition(name, name, static_cast<int16_t>(ids.size() + 1)));
    }
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    nb_log_test::LogCapture log;
    LoadAll();
    EXPECT_EQ(Status(ids[0]), kLoadStatusLoaded);
    EXPECT_EQ(Status(ids[1]), kLoadStatusLoaded);
    EXPECT_EQ(Status(ids[2]), kLoadStatusLoadFailed);
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 2);
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "Project: \"P3\" failed to load because the server limit "
                            "of 2 CodeBase databases has been reached."));
    EXPECT_EQ(m_host.m_started, (std::vector<int32_t>{ids[0], ids[1]}));
    ASSERT_NE(m_db.GetDbCache(ids[0]), nullptr);
    EXPECT_TRUE(m_db.GetDbCache(ids[0])->IsInitialized());
    EXPECT_GT(m_db.GetDbCache(ids[0])->GetUserCount(), 0);

    // Deleting a loaded project frees its place for the next one.
    CNBString directory;
    ASSERT_TRUE(m_db.DeleteDbProjectRecord(ids[0], directory, false, nullptr));
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 1);
    EXPECT_TRUE(fs::exists(ProjectsDir() + "P1/DEFECTS.NBT"));
    CNBDbProject again;
    again.SetRecordID(ids[2]);
    again.m_strDescription.Assign("P3");
    again.SetDbPath("P3");
    again.m_strProjectVersion.Assign("7.0");
    bool placed = false;
    int32_t value = 0;
    m_db.UpdateDbProjectInList(&again, placed, value);
    EXPECT_TRUE(placed);
    EXPECT_EQ(Status(ids[2]), kLoadStatusWaiting);
    LoadAll();
    EXPECT_EQ(Status(ids[2]), kLoadStatusLoaded);
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 2);
}

TEST_F(ProjectListTest, BeyondTheNativeLimitARelationalProjectStillLoads) {
    nb_nimbra_test::NBPgProject remote;
    ASSERT_TRUE(remote.Ok()) << remote.Error();
    m_host.m_nMaxCodeBaseProjects = 0;
    BuildProject("Local");
    const int32_t local = AddDefinition("Local", "Local", 1);
    const int32_t id = AddDefinition("Remote", remote.Dir().c_str(), 2, true, "7.0",
                                     CNBDbProject::kRDBMSProject, remote.ConnectionId());
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    EXPECT_EQ(Status(local), kLoadStatusLoadFailed);
    EXPECT_EQ(Status(id), kLoadStatusLoaded);
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 0);
    ASSERT_NE(m_db.GetDbCache(id), nullptr);
    EXPECT_EQ(m_db.GetDbCache(id)->GetConnectionType(), kConnectionTypeODBC);
}

TEST_F(ProjectListTest, AProjectToUpgradeWaitsAndLoadsOnceUpgradedWithTheVersionStored) {
    BuildProject("Old");
    const int32_t id = AddDefinition("Old", "Old", 1, true, "6.1");
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    EXPECT_EQ(Status(id), kLoadStatusNone);
    EXPECT_FALSE(m_db.LoadNextProjectIntoCache());

    std::unique_ptr<CNBDbProject> definition = ReadRow(id);
    definition->SetRecordID(id);
    ASSERT_TRUE(m_db.SetProjectLoadStatus(definition.get(), kLoadStatusUpgrading));
    ASSERT_TRUE(m_db.SetProjectLoadStatus(id, "DEFECTS"));
    CNBString text;
    Item(id)->GetLoadStatusText(text);
    EXPECT_STREQ(text.GetText(), "Upgrade in progress: DEFECTS");
    const int32_t wakes = m_host.m_nLoaderWakes.load();
    ASSERT_TRUE(m_db.SetProjectLoadStatus(definition.get(), kLoadStatusUpgraded));
    EXPECT_EQ(m_host.m_nLoaderWakes.load(), wakes + 1);
    EXPECT_STREQ(ReadRow(id)->m_strProjectVersion.GetText(), "7.0");
    LoadAll();
    EXPECT_EQ(Status(id), kLoadStatusLoaded);
}

TEST_F(ProjectListTest, AMissingRDBMSConnectionIsPlacedButReportedAtStartUp) {
    const int32_t id =
        AddDefinition("Remote", "Remote", 1, true, "7.0", CNBDbProject::kRDBMSProject, 4242);
    nb_log_test::LogCapture log;
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    EXPECT_NE(Item(id), nullptr);
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "Database Remote cannot be loaded because it is "
                            "configured to use a missing RDBMS connection."));
    EXPECT_EQ(m_db.GetDatabaseStartupStatus(), 1);
}

TEST_F(ProjectListTest, AProjectThatCannotOpenFailsAndIsMarkedForRepair) {
    const int32_t id = AddDefinition("Gone", "Gone", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    nb_log_test::LogCapture log;
    LoadAll();
    EXPECT_EQ(Status(id), kLoadStatusLoadFailed);
    EXPECT_EQ(m_db.GetDatabaseStartupStatus(), 1);
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 0);
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "Project Gone was not loaded because it could not be "
                            "properly initialized."));
    EXPECT_TRUE(ReadRow(id)->m_bCompactOnce);
}

TEST_F(ProjectListTest, WithoutTheGlobalUsersAProjectDoesNotLoad) {
    BuildProject("NoUsers");
    const int32_t id = AddDefinition("NoUsers", "NoUsers", 1);
    m_host.m_bUsers = false;
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    nb_log_test::LogCapture log;
    LoadAll();
    EXPECT_EQ(Status(id), kLoadStatusLoadFailed);
    EXPECT_TRUE(HasLineWith(log.Lines(), "Global user list could not be retrieved"));
    // The cache was let go again, so a later load can open the project.
    EXPECT_FALSE(m_db.GetDbCache(id)->IsInitialized());
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 0);
}

TEST_F(ProjectListTest, WithoutAnAccountServerLinkAProjectLoadsWithoutTheMerge) {
    BuildProject("NoLink");
    const int32_t id = AddDefinition("NoLink", "NoLink", 1);
    m_host.m_bLink = false;
    m_host.m_bUsers = false;
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    EXPECT_EQ(Status(id), kLoadStatusLoaded);
    EXPECT_TRUE(m_db.GetDbCache(id)->IsInitialized());
}

TEST_F(ProjectListTest, AMoveRebuildsTheProjectListOnTheNextStart) {
    BuildProject("Moved");
    const int32_t id = AddDefinition("Moved", "Moved", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    m_db.CleanupForConversionUpgradeMove();
    ASSERT_EQ(m_db.GetDbList(), nullptr);
    ASSERT_TRUE(m_db.Initialize(kConnectionTypeNative));
    ASSERT_NE(m_db.GetDbList(), nullptr);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    EXPECT_EQ(Status(id), kLoadStatusLoaded);
}

TEST_F(ProjectListTest, UnloadingForAConversionFreesTheNativeSlotUnlessSessionsUseIt) {
    BuildProject("Conv");
    const int32_t id = AddDefinition("Conv", "Conv", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    ASSERT_EQ(m_db.GetNativeProjectsLoaded(), 1);
    std::unique_ptr<CNBDbProject> definition = ReadRow(id);
    definition->SetRecordID(id);
    definition->m_bActive = false;
    bool placed = false;
    int32_t value = 0;
    m_db.UpdateDbProjectInList(definition.get(), placed, value);
    EXPECT_EQ(Status(id), kLoadStatusLoaded);

    m_host.m_nSessions = 1;
    nb_log_test::LogCapture log;
    EXPECT_FALSE(Item(id)->UninitializeDbCache());
    EXPECT_TRUE(HasLineWith(log.Lines(), "Unable to UnintializeDbCache."));
    EXPECT_TRUE(m_db.GetDbCache(id)->IsInitialized());

    m_host.m_nSessions = 0;
    {
        // A converter that does not stop keeps the tables open, and so the
        // cache: it is neither replaced nor freed.
        CNimbraDbCache* cache = m_db.GetDbCache(id);
        CFileAttachmentConverterThread& converter = cache->GetAttachmentConverter();
        std::promise<void> entered;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        converter.SetStopWaitTimeout(50);
        converter.SetConvertStep([&entered, released](CFileAttachment&) {
            entered.set_value();
            released.wait_for(std::chrono::seconds(10));
            return true;
        });
        CFileAttachment attachment;
        attachment.SetRecordID(1);
        converter.QueueAttachment(attachment);
        ASSERT_TRUE(converter.SpawnThread());
        entered.get_future().wait();
        EXPECT_FALSE(Item(id)->UninitializeDbCache());
        EXPECT_EQ(m_db.GetDbCache(id), cache);
        EXPECT_TRUE(cache->IsInitialized());
        release.set_value();
        ASSERT_TRUE(converter.WaitWhileRunning(10000));
    }
    ASSERT_TRUE(m_db.SetProjectLoadStatus(definition.get(), kLoadStatusWaitingConversion));
    EXPECT_EQ(Status(id), kLoadStatusWaitingConversion);
    EXPECT_FALSE(m_db.GetDbCache(id)->IsInitialized());
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 0);
    // Once gone, the project is not counted off a second time.
    CNBString directory;
    EXPECT_TRUE(m_db.DeleteDbProjectRecord(id, directory, false, nullptr));
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 0);
}

TEST_F(ProjectListTest, DeletionIsRefusedWhileBusyAndTakesAWaitingUpgradeAway) {
    BuildProject("Busy");
    const int32_t busy = AddDefinition("Busy", "Busy", 1);
    const int32_t waiting = AddDefinition("Waiting", "Busy", 2, true, "6.1");
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    Item(busy)->SetLoadStatus(kLoadStatusLoading);
    nb_log_test::LogCapture log;
    CNBString directory;
    EXPECT_FALSE(m_db.DeleteDbProjectRecord(busy, directory, false, nullptr));
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "Unable to delete database project record because the "
                            "project status was Loading in progress."));
    EXPECT_TRUE(RowExists(busy));

    Item(waiting)->SetLoadStatus(kLoadStatusWaitingUpgrade);
    EXPECT_TRUE(m_db.DeleteDbProjectRecord(waiting, directory, false, nullptr));
    EXPECT_FALSE(RowExists(waiting));
    EXPECT_EQ(Item(waiting), nullptr);
    EXPECT_EQ(std::string(directory.GetText()), ProjectsDir() + "Busy/");
    EXPECT_EQ(m_host.m_stopped, (std::vector<int32_t>{waiting}));
}

TEST_F(ProjectListTest, SessionsAreLoggedOutBeforeTheItemGoes) {
    BuildProject("Used");
    const int32_t id = AddDefinition("Used", "Used", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    m_host.m_nRoundsWithSessions = 2;
    CNBString directory;
    EXPECT_TRUE(m_db.DeleteDbProjectRecord(id, directory, false, nullptr));
    EXPECT_EQ(m_host.m_nLogoutCalls, 3);
    EXPECT_EQ(Item(id), nullptr);
    EXPECT_EQ(m_db.GetNativeProjectsLoaded(), 0);
}

TEST_F(ProjectListTest, SessionsThatStayKeepTheItemInactiveWhileTheRowGoes) {
    BuildProject("Stuck");
    const int32_t id = AddDefinition("Stuck", "Stuck", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    m_host.m_nRoundsWithSessions = -1;
    CNBString directory;
    EXPECT_TRUE(m_db.DeleteDbProjectRecord(id, directory, true, nullptr));
    EXPECT_GE(m_host.m_nLogoutCalls, 2);
    ASSERT_NE(Item(id), nullptr);
    EXPECT_FALSE(Item(id)->m_bActive);
    EXPECT_FALSE(RowExists(id));
    EXPECT_TRUE(fs::exists(ProjectsDir() + "Stuck/DEFECTS.NBT"));
}

TEST_F(ProjectListTest, DestroyingRemovesOnlyAProjectFolder) {
    BuildProject("Doomed");
    const int32_t doomed = AddDefinition("Doomed", "Doomed", 1);
    // Definitions that name the server's own folder or one without an owner
    // lock must not take those folders with them.
    const int32_t server = AddDefinition("Server", m_location.ServerDir().c_str(), 2);
    fs::create_directories(ProjectsDir() + "Plain/keep");
    const int32_t plain = AddDefinition("Plain", "Plain", 3);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    CNBString directory;
    for (int32_t id : {doomed, server, plain}) {
        EXPECT_TRUE(m_db.DeleteDbProjectRecord(id, directory, true, nullptr)) << id;
        EXPECT_FALSE(RowExists(id));
    }
    EXPECT_FALSE(fs::exists(ProjectsDir() + "Doomed"));
    EXPECT_TRUE(fs::exists(m_location.ServerDir() + "NBDBS.NBT"));
    EXPECT_TRUE(fs::exists(ProjectsDir() + "Plain/keep"));
}

TEST_F(ProjectListTest, FoldersMayBecomeProjectsOnlyWithTheirFilesAndNoDefinition) {
    BuildProject("Named");
    BuildProject("Free");
    AddDefinition("Named", "Named", 1);
    fs::create_directories(ProjectsDir() + "Empty");
    fs::copy(ProjectsDir() + "Free", ProjectsDir() + ".Hidden", fs::copy_options::recursive);
    fs::create_directory_symlink(ProjectsDir() + "Named", ProjectsDir() + "Alias");
    const struct {
        const char* name;
        uint8_t expected;
    } cases[] = {
        {".Hidden", 1}, {".", 1},      {"..", 1},     {"", 1},     {"Empty", 1},
        {"Missing", 1}, {"Named", 28}, {"Alias", 28}, {"Free", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_db.CanDatabaseDirectoryBeAdded(c.name), c.expected) << c.name;
    }
    CNBDropdownData dropdown;
    EXPECT_TRUE(m_db.GetAvailableProjectDirectories(&dropdown));
    ASSERT_EQ(dropdown.GetCount(), 1u);
}

TEST_F(ProjectListTest, AFolderDiffersFromOneThatDiffersOnlyInLetterCase) {
    BuildProject("Case");
    BuildProject("case");
    AddDefinition("Case", "Case", 1);
    EXPECT_EQ(m_db.CanDatabaseDirectoryBeAdded("Case"), 28);
    EXPECT_EQ(m_db.CanDatabaseDirectoryBeAdded("case"), 0);
}

TEST_F(ProjectListTest, CreationRefusesBadNamesAndTemplatesOfTheWrongKind) {
    nb_log_test::LogCapture log;
    EXPECT_EQ(m_db.CreateNewProject("", false, 0, "admin"), 27);
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "Unable to create Nimbra project because the specified "
                            "directory name was blank."));
    for (const char* hostile : {".", "..", ".hidden", "../Escape", "a/../../Escape"}) {
        EXPECT_EQ(m_db.CreateNewProject(hostile, false, 0, "admin"), 27) << hostile;
    }
    EXPECT_FALSE(fs::exists(m_location.ServerDir() + "Escape"));
    EXPECT_FALSE(fs::exists(m_location.Path("Escape")));

    const int32_t remote =
        AddDefinition("Remote", "Remote", 1, true, "7.0", CNBDbProject::kRDBMSProject, 5);
    EXPECT_EQ(m_db.CreateNewProject("New", true, remote, "admin"), 11);
    EXPECT_EQ(m_db.CreateNewProject("New", true, 9999, "admin"), 255);
    EXPECT_TRUE(HasLineWith(log.Lines(), "the specified database template record was not found."));
}

TEST_F(ProjectListTest, ACopyOfALoadedTemplateSeesItsFlushedTables) {
    BuildProject("Template");
    const int32_t id = AddDefinition("Template", "Template", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    ASSERT_EQ(Status(id), kLoadStatusLoaded);
    EXPECT_EQ(m_db.CreateNewProject("Copy", true, id, "admin"), 0);
    EXPECT_TRUE(fs::exists(ProjectsDir() + "Copy/DEFECTS.NBT"));
    // The copy is a project of its own that the server may take up.
    EXPECT_EQ(m_db.CanDatabaseDirectoryBeAdded("Copy"), 0);
}

TEST_F(ProjectListTest, ALoadedProjectsFolderIsInUseByAnyPathToIt) {
    BuildProject("InUse");
    const int32_t id = AddDefinition("InUse", "InUse", 1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    LoadAll();
    ASSERT_EQ(Status(id), kLoadStatusLoaded);
    fs::create_directory_symlink(ProjectsDir() + "InUse", m_location.Path("Link"));
    EXPECT_TRUE(m_db.IsHVDbDirInUse((ProjectsDir() + "InUse/").c_str()));
    EXPECT_TRUE(m_db.IsHVDbDirInUse(m_location.Path("Link").c_str()));
    EXPECT_FALSE(m_db.IsHVDbDirInUse((ProjectsDir() + "inuse/").c_str()));
    // The builder asks the list before it builds into a folder.
    EXPECT_EQ(m_db.CreateNewProject(m_location.Path("Link").c_str(), false, 0, "admin"), 28);
}

TEST_F(ProjectListTest, ProjectTypeIsAnsweredFromTheDefinitionRow) {
    const int32_t id =
        AddDefinition("Remote", "Remote", 1, true, "7.0", CNBDbProject::kRDBMSProject, 5);
    bool found = false;
    EXPECT_EQ(m_db.GetProjectDefinitionValue(id, found), CNBDbProject::kRDBMSProject);
    EXPECT_TRUE(found);
    EXPECT_EQ(m_db.GetProjectDefinitionValue(id + 100, found), 0);
    EXPECT_FALSE(found);
}

TEST_F(ProjectListTest, SwappingTwoDefinitionsSwapsTheRowsAndTheItems) {
    BuildProject("S");
    const int32_t a = AddDefinition("A", "S", 1);
    const int32_t b = AddDefinition("B", "S", 2);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    ASSERT_TRUE(m_db.SwapDbProjectOrder(a, b));
    EXPECT_EQ(ReadRow(a)->m_nListOrder, 2);
    EXPECT_EQ(ReadRow(b)->m_nListOrder, 1);
    EXPECT_EQ(m_db.GetDbList()->GetItemAt(1)->m_nProjectRecordId, b);
}

TEST_F(ProjectListTest, AutomaticUpgradesStartForTheProjectsThatNeedThemWhenAsked) {
    BuildProject("U");
    AddDefinition("Current", "U", 1);
    const int32_t old = AddDefinition("Old", "U", 2, true, "6.1");
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    m_db.AutomaticProjectUpgrades();
    EXPECT_TRUE(m_host.m_upgraded.empty());

    m_host.m_bAutoUpgrade = true;
    m_host.m_bAcceptUpgrades = false;
    m_db.AutomaticProjectUpgrades();
    EXPECT_FALSE(m_host.m_bUpgradeInProgress);

    m_host.m_bAcceptUpgrades = true;
    m_db.AutomaticProjectUpgrades();
    EXPECT_EQ(m_host.m_upgraded, (std::vector<int32_t>{old, old}));
    EXPECT_TRUE(m_host.m_bUpgradeInProgress);
    nb_log_test::LogCapture log;
    m_db.AutomaticProjectUpgrades();
    EXPECT_TRUE(HasLineWith(log.Lines(),
                            "The server was unable to perform an automatic project "
                            "upgrade.  Another upgrade was already in progress."));
}

}  // namespace
