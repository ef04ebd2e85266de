// The project directory rules of the administration session, on a real
// native server database: what a directory text may hold, where it lands,
// and which texts are refused before anything touches the disk.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/sync/mutex_mgr.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"

namespace nb_admin_session_projects_test {

// Exercises the administration session against a real server database, with a stub in place of the
// server link. The first fixture calls the directory check directly and compares its status, path
// or message. The second saves project records, builds the loaded list from them, puts load
// statuses on its items and sends requests through HandleRequest, then reads the stored records
// back. The third builds on the second and compares project list answers byte for byte with ones
// made from lists read afresh. Statuses can be set only once the list is built, because they live
// on its items.
constexpr const char kNameText[] =
    "A directory name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;"
    "\\ / : * ? \" < > |";
// Leaves out the slash and the colon that the name text forbids, since a full path may hold both.
// The test tells by this text which of the two rule sets refused an input.
constexpr const char kPathText[] =
    "A path name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;"
    "\\ * ? \" < > |";

// Stands in for the server around the session: the database counts as initialized, there is no
// location to load or save and no conversion worker. Only the settings vary, through the map
// below.
class CProjectsLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation&) override { return false; }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    bool ReadSetting(const char* name, CNBString& value) override {
        auto found = m_settings.find(name);
        // A name the test did not set answers false and leaves value as it was, so the session
        // sees a missing setting and not an empty one.
        if (found == m_settings.end()) {
            return false;
        }
        value = found->second.c_str();
        return true;
    }

    std::map<std::string, std::string> m_settings;
};

// Member order matters in this fixture. The session holds pointers to the link and the database,
// so both are declared before it and outlive it; m_location comes first because the database is
// opened on the connection type it gives.
class AdminSessionProjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session.SetServerDB(&m_serverDb);
        m_strServerDir = m_serverDb.GetServerDirectory().GetText();
        ASSERT_FALSE(m_strServerDir.empty());
        // The expected paths are made by plain concatenation, so the directory has to end in
        // exactly one slash whether or not the server reports one.
        if (m_strServerDir.back() != '/') {
            m_strServerDir += '/';
        }
    }
    // Closes the databases while m_location still exists; it is destroyed only after this,
    // together with the other members.
    void TearDown() override { m_serverDb.CloseAllDatabases(); }

    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
    CProjectsLink m_link;
    CNBAdminSession m_session{&m_link};
    std::string m_strServerDir;
};

TEST_F(AdminSessionProjectsTest, DirectoryTextsLandOrAreRefusedByTheirRules) {
    // The slash is cut off again because parent_path of "/a/b/" is "/a/b", not "/a"; with it, the
    // parent case below would only repeat the server directory.
    const std::string server = m_strServerDir.substr(0, m_strServerDir.size() - 1);
    const std::string parent = std::filesystem::path(server).parent_path().string();
    struct Case {
        bool pathsAllowed;
        std::string text;
        uint8_t status;
        // The full path for 0, the message for 11.
        std::string expected;
    };
    // The cases run in three groups: bare names, texts that stay names although paths are allowed,
    // and absolute paths. "Alpha. ." shows that trailing dots and spaces are trimmed before the
    // path is built. The control character is put together from two strings because "\x01b" would
    // be read as the single escape 0x1b. The last cases refuse the root, the server directory
    // itself and its parent.
    const Case cases[] = {
        {false, "Alpha", 0, m_strServerDir + "NBDbs/Alpha/"},
        {false, "Alpha. .", 0, m_strServerDir + "NBDbs/Alpha/"},
        {false, "..", 11, kNameText},
        {false, ".hidden", 11, kNameText},
        {false, "a/b", 11, kNameText},
        {false, "a\\b", 11, kNameText},
        {false, "a:b", 11, kNameText},
        {false, "a*b", 11, kNameText},
        {false, "a\"b", 11, kNameText},
        {false, "a|b", 11, kNameText},
        {false, std::string("a\x01") + "b", 11, kNameText},
        {false, "/tmp/full", 11, kNameText},
        // With paths allowed a relative text is still a bare name.
        {true, "a:b", 11, kNameText},
        {true, "../up", 11, kNameText},
        {true, "Beta", 0, m_strServerDir + "NBDbs/Beta/"},
        {true, server + "/NBDbs/Gamma", 0, server + "/NBDbs/Gamma/"},
        {true, server + "/NBDbs/../../x", 11, kPathText},
        {true, server + "/NBDbs/.hidden", 11, kPathText},
        {true, server + "/NBDbs/a\\b", 11, kPathText},
        {true, server + "/NBDbs/a?b", 11, kPathText},
        {true, "/", 11, kPathText},
        {true, "//", 11, kPathText},
        {true, server, 11, kPathText},
        {true, server + "//", 11, kPathText},
        {true, parent, 11, kPathText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pathsAllowed ? "paths " : "names ") + c.text);
        // Set anew for each case, so a case does not depend on the one before it. The session
        // reads it through ReadSetting of the link.
        m_link.m_settings["AllowPathForDB"] = c.pathsAllowed ? "1" : "0";
        CNBString fullPath;
        CNBString message;
        EXPECT_EQ(m_session.BuildAndCheckProjectDirectory(c.text.c_str(), fullPath, message),
                  c.status);
        // Status 0 is judged by the path and any other status by the message, so one expected text
        // serves both kinds of case.
        EXPECT_EQ(std::string(c.status == 0 ? fullPath.GetText() : message.GetText()), c.expected);
        // Only the project folder itself may have been made.
        if (c.status != 0) {
            // A refused text must not leave a half-built path that a caller could go on to use.
            EXPECT_TRUE(fullPath.IsEmpty());
        }
    }
    // Alpha was accepted twice above, so its absence shows that the check works out the path
    // without making the project folder.
    EXPECT_FALSE(std::filesystem::exists(m_strServerDir + "NBDbs/Alpha"));
}

TEST_F(AdminSessionProjectsTest, ExistingDirectoryAndLongStyleSheetPathAreRefused) {
    CNBString fullPath;
    CNBString message;
    // The folder is made on disk only, with no project record, so 28 comes from the directory's
    // existence and not from the project list.
    std::filesystem::create_directories(m_strServerDir + "NBDbs/Taken");
    EXPECT_EQ(m_session.BuildAndCheckProjectDirectory("Taken", fullPath, message), 28);
    // <server>NBDbs/<name>/StyleSheets/Distribution: 248 characters is too long.
    const size_t fixed = (m_strServerDir + "NBDbs//StyleSheets/Distribution").size();
    // The subtractions below are unsigned and would wrap round to a huge length if the fixed part
    // were longer than 247. Staying strictly below also leaves at least one character for the
    // name.
    ASSERT_LT(fixed, 247u);
    // With a fixed part of 60 characters this gives a name of 187 and a whole path of 247, the
    // longest that passes. One more character makes 248 and is answered with 220.
    const std::string longest(247 - fixed, 'n');
    EXPECT_EQ(m_session.BuildAndCheckProjectDirectory(longest.c_str(), fullPath, message), 0);
    const std::string tooLong(248 - fixed, 'n');
    EXPECT_EQ(m_session.BuildAndCheckProjectDirectory(tooLong.c_str(), fullPath, message), 220);
}

// Removal and the list lock on a real native server database with its
// project list: busy projects, what a destroy refuses, and a list lock that
// cannot be had.
class AdminSessionProjectRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        CNBDbRDBMSConnectionList connections;
        auto* connection = new CNBDbRDBMSConnection;
        // Saved with the id -1 and then read back, because the projects have to name the id under
        // which the database stored the connection.
        connection->SetRecordID(-1);
        connection->m_strDataSource = "elsewhere";
        connection->m_strUserName = "nobody";
        connections.AddItem(connection);
        ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
        CNBDbRDBMSConnectionList stored;
        ASSERT_TRUE(m_serverDb.ReadAllRDBMSConnectionsIntoList(&stored));
        ASSERT_EQ(stored.GetCount(), 1);
        // Records are counted from 1, so this is the single connection saved above.
        m_nConnectionId = stored.GetRecordAt<CNBDbRDBMSConnection>(1)->GetRecordID();
        m_session.SetServerDB(&m_serverDb);
    }
    void TearDown() override { m_serverDb.CloseAllDatabases(); }

    // A definition saved, not loaded (the list is built after all are saved).
    int32_t Save(const char* directory, int16_t type, bool active) {
        CNBDbProject project;
        project.SetDbPath(directory);
        project.m_strDescription = directory;
        project.m_nProjectType = type;
        project.m_bActive = active;
        // Only an RDBMS project names a connection and a project inside that database; a native
        // one keeps the defaults.
        if (type == CNBDbProject::kRDBMSProject) {
            project.m_nConnectionId = m_nConnectionId;
            project.m_strProjectName = directory;
        }
        CNBString full;
        return m_serverDb.SaveDbProjectRecord(&project, full);
    }
    void SetStatus(int32_t id, int32_t status) {
        // The item is found and changed under the list mutex, so no other thread can alter the
        // list between the two steps. The ASSERTs below leave only this helper, not the test that
        // called it.
        CNBMutexMgr guard(&m_serverDb.GetDbList()->GetListMutex());
        ASSERT_TRUE(guard.GetLock(CHVDbList::kListLockMs));
        CHVDbListItem* item = m_serverDb.GetDbList()->FindItemByProjectId(id);
        ASSERT_NE(item, nullptr);
        item->SetLoadStatus(status);
    }
    bool Listed(int32_t id) {
        // Reads the stored records and not the loaded list, so a project counts as removed only
        // when its definition is gone from the database.
        CNBDbProjectList projects;
        EXPECT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&projects));
        return projects.FindProject(id) != nullptr;
    }
    template <class Request>
    int32_t Send(std::initializer_list<int32_t> ids) {
        Request request;
        for (int32_t id : ids) {
            request.m_recordIds.AppendItem(static_cast<uint32_t>(id));
        }
        auto answer = m_session.HandleRequest(request);
        // No status byte can be -1, so a request the session gave no answer to cannot pass for a
        // real status.
        return answer != nullptr ? answer->GetStatus() : -1;
    }

    nb_server_db_test::NBNativeServerDb m_location;
    CNimbraServerDB m_serverDb;
    CProjectsLink m_link;
    CNBAdminSession m_session{&m_link};
    int32_t m_nConnectionId = 0;
};

TEST_F(AdminSessionProjectRemovalTest, ABusyProjectIsSkippedWhileTheOthersAreDeleted) {
    const int32_t busy = Save("Busy", CNBDbProject::kNativeProject, true);
    const int32_t free = Save("Free", CNBDbProject::kNativeProject, false);
    ASSERT_TRUE(m_serverDb.InitializeHVDatabaseList());
    // Busy is marked as being upgraded, which must keep it from being deleted.
    SetStatus(busy, kLoadStatusUpgrading);
    // The ids are a busy project, a free one and one that does not exist. The single status 204
    // covers the whole request, even though Free has been deleted by then.
    EXPECT_EQ(Send<CNBRequestDeleteDataBase>({busy, free, 9999}), 204);
    EXPECT_TRUE(Listed(busy));
    EXPECT_FALSE(Listed(free));
}

TEST_F(AdminSessionProjectRemovalTest, ADestroyRefusesNativeActiveAndInUseProjects) {
    const int32_t native = Save("Native", CNBDbProject::kNativeProject, false);
    const int32_t active = Save("Active", CNBDbProject::kRDBMSProject, true);
    const int32_t used = Save("Used", CNBDbProject::kRDBMSProject, false);
    ASSERT_TRUE(m_serverDb.InitializeHVDatabaseList());
    // As the loader leaves it; waiting to be loaded would be busy.
    SetStatus(active, kLoadStatusLoaded);
    // The host now reports a session on the RDBMS projects, which is what makes Used answer 212.
    // Active still answers 222.
    m_location.Host().m_nSessions = 1;
    const std::pair<int32_t, int32_t> cases[] = {{native, 6}, {active, 222}, {used, 212}};
    for (const auto& [id, status] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Send<CNBRequestDestroyRDBMSProject>({id}), status);
        EXPECT_TRUE(Listed(id));
    }
    // The loop goes on after a refusal; the last one is the status.
    EXPECT_EQ(Send<CNBRequestDestroyRDBMSProject>({used, native}), 6);
}

TEST_F(AdminSessionProjectRemovalTest, AListLockThatCannotBeHadAnswers106) {
    const int32_t id = Save("Held", CNBDbProject::kNativeProject, true);
    ASSERT_TRUE(m_serverDb.InitializeHVDatabaseList());
    // Shortens the wait for the list lock, so that the request gives up after 200 ms while the
    // holder below keeps the mutex.
    m_serverDb.GetDbList()->SetLockTimeoutMs(200);
    CNBMutex& listMutex = m_serverDb.GetDbList()->GetListMutex();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The mutex is held by a second thread, so the session's own thread meets a lock that it does
    // not own.
    std::thread holder([&] {
        CNBMutexMgr guard(&listMutex);
        held = guard.GetLock(CHVDbList::kListLockMs);
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The request may go out only after the holder has the mutex, or it could get the lock itself
    // and not answer 106.
    while (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CNBWebAdminActivateProjectsRequest activate;
    activate.m_projectIds.AppendItem(static_cast<uint32_t>(id));
    auto answer = m_session.HandleRequest(activate);
    // The holder is released and joined before the first ASSERT. A failing ASSERT returns from the
    // test, and destroying a thread that is still joinable ends the whole program.
    release = true;
    holder.join();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 106);
}

// The project list (82) from the form the server keeps, against the same
// answer with both lists read again, through every kind of change.
class AdminSessionProjectListTest : public AdminSessionProjectRemovalTest {
protected:
    static std::vector<uint8_t> Bytes(CNBRequest& answer) {
        std::unique_ptr<CNBReqBuffer> bytes;
        answer.GetReqBuffer(&bytes);
        // Copies the bytes out, since the buffer is freed when this function returns.
        return {bytes->GetData(), bytes->GetData() + bytes->GetLength()};
    }
    // The answer as it is now, and whether it came from the kept form; the
    // expectation is the same answer with the lists read again.
    bool ExpectListAsRead(const char* step) {
        SCOPED_TRACE(step);
        CNBRequestDataBaseList request;
        request.SetSequence(7);
        auto answer = m_session.HandleRequest(request);
        auto* list = dynamic_cast<CNBRequestDataBaseListResp*>(answer.get());
        EXPECT_NE(list, nullptr);
        // ASSERT cannot be used in a function that returns a value, so the null case is left by
        // hand.
        if (list == nullptr) {
            return false;
        }
        EXPECT_EQ(list->GetStatus(), 0);
        // Both the kept flag and the sent bytes have to be taken before the resets below, which
        // remove the kept form from this same answer.
        const bool kept = list->m_pListed != nullptr;
        const std::vector<uint8_t> sent = Bytes(*list);
        // Without the kept form the answer is written from its own lists, which are now read
        // again. Everything else in the object stays as it was, so a difference in the bytes means
        // that the kept form was out of date.
        list->m_pListed.reset();
        list->m_pListedProjectBytes.reset();
        EXPECT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&list->m_projects.Make()));
        list->m_connections.RemoveAll();
        EXPECT_TRUE(m_serverDb.ReadAllRDBMSConnectionsIntoList(&list->m_connections));
        EXPECT_EQ(sent, Bytes(*list));
        return kept;
    }
    // Twice: the second answer comes from the kept form.
    void ExpectBothAsRead(const char* step) {
        // The first result is not checked, because a change may have made the kept form useless;
        // only the second answer has to come from it.
        ExpectListAsRead(step);
        EXPECT_TRUE(ExpectListAsRead(step)) << step;
    }
    uint8_t Rename(int32_t id, const char* description) {
        CNBDbProjectList projects;
        EXPECT_TRUE(m_serverDb.ReadAllDbProjectsIntoList(&projects));
        CNBRequestAddEditDataBase edit;
        CNBDbProject* project = projects.FindProject(id);
        EXPECT_NE(project, nullptr);
        if (project == nullptr) {
            return 255;
        }
        // The original belongs to the projects list and goes away with it, so the request is given
        // a copy of its own.
        auto copy = project->Clone();
        copy->m_strDescription = description;
        edit.m_projects.AddItem(copy.release());
        return m_session.HandleRequest(edit)->GetStatus();
    }
};

TEST_F(AdminSessionProjectListTest, EveryChangeShowsInTheNextAnswer) {
    ExpectBothAsRead("no project");
    const int32_t first = Save("First", CNBDbProject::kNativeProject, true);
    ExpectBothAsRead("one project");
    std::vector<int32_t> ids{first};
    // Makes 14 RDBMS and 26 native projects, every second one active. Because ids already holds
    // First, ids[k] is the project Many(k-1); ids[5], for example, is Many4.
    for (int i = 0; i < 40; ++i) {
        ids.push_back(Save(("Many" + std::to_string(i)).c_str(),
                           i % 3 == 0 ? CNBDbProject::kRDBMSProject : CNBDbProject::kNativeProject,
                           i % 2 == 0));
    }
    ExpectBothAsRead("many, some on a connection");

    CNBDbProject unusual;
    unusual.SetDbPath("Ünïcödé ÆØÅ 名前");
    unusual.m_strDescription = "Ünïcödé ÆØÅ 名前";
    unusual.m_strNotes = std::string(4000, 'n').c_str();
    unusual.m_nProjectType = CNBDbProject::kRDBMSProject;
    unusual.m_nConnectionId = m_nConnectionId;
    unusual.m_strProjectName = std::string(255, 'p').c_str();
    CNBString full;
    const int32_t wide = m_serverDb.SaveDbProjectRecord(&unusual, full);
    ASSERT_GT(wide, 0);
    ExpectBothAsRead("non-ASCII names and long texts");

    ASSERT_TRUE(m_serverDb.InitializeHVDatabaseList());
    SetStatus(first, kLoadStatusLoaded);
    // The first answer after a status change must already come from the kept form and still show
    // the new status. The same holds for the upgrade detail and the session count below.
    EXPECT_TRUE(ExpectListAsRead("a load status moved"));
    SetStatus(wide, kLoadStatusUpgrading);
    ASSERT_TRUE(m_serverDb.SetProjectLoadStatus(wide, "step 3 of 7"));
    EXPECT_TRUE(ExpectListAsRead("an upgrade's detail"));
    m_location.Host().m_nSessions = 3;
    EXPECT_TRUE(ExpectListAsRead("sessions on the RDBMS projects"));

    // Goes through the session's own edit request, while most other steps here change the server
    // database directly.
    ASSERT_EQ(Rename(ids[5], "Renamed through the session"), 0);
    ExpectBothAsRead("renamed");
    // Waiting to be loaded is busy for a removal.
    SetStatus(ids[6], kLoadStatusLoaded);
    SetStatus(ids[7], kLoadStatusLoadFailed);
    // Both statuses, loaded and load failed, allow a removal, so the whole request answers 0.
    ASSERT_EQ(Send<CNBRequestDeleteDataBase>({ids[6], ids[7]}), 0);
    ExpectBothAsRead("two deleted");
    ASSERT_TRUE(m_serverDb.SwapDbProjectOrder(ids[1], ids[2]));
    ExpectBothAsRead("two swapped");
    m_serverDb.SetCompactOnceFlag(first, true);
    ExpectBothAsRead("compact once set");

    CNBDbRDBMSConnectionList connections;
    ASSERT_TRUE(m_serverDb.ReadAllRDBMSConnectionsIntoList(&connections));
    // Changes the stored connection and adds a new one in the same save, so the kept form has to
    // follow the connections as well as the projects.
    connections.GetRecordAt<CNBDbRDBMSConnection>(1)->m_strDataSource = "moved elsewhere";
    auto* added = new CNBDbRDBMSConnection;
    added->SetRecordID(-1);
    added->m_strDataSource = "another";
    connections.AddItem(added);
    ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
    ExpectBothAsRead("a connection changed and one added");
}

}  // namespace nb_admin_session_projects_test
