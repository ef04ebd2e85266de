// The upgrade and conversion worker on a real native server database: the
// one-job-at-a-time acceptance, the guards of a project run, what a refused
// user batch and a finished run leave, the version that decides between
// conversion and upgrade, and the server-database jobs' codes and flags.
#include "server/upgrade/upgrade_convert_worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/protocol/keyholm_test_server.h"
#include "common/log_test_support.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "server/app/maint_threads.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/legacy/pro_db_reader_factory.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/app/error_logging.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/serverdb/configurable_server_db.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/legacy/test_reader.h"
#include "tests/support/temp_folder.h"

namespace nb_upgrade_convert_worker_thread_test {
namespace {

using nb_server_db_test::NBFakeServerDbHost;
using nb_server_db_test::NBNativeServerDb;

// Repeated word for word from the worker, whose own constants are local to its source file.
// Replies are compared with EXPECT_STREQ, so a change of wording there must be made here too.
constexpr char kAnother[] = "Another conversion in process has been detected. Try again later.";
constexpr char kInvalid[] =
    "The conversion process could not be started because of an invalid parameter.";

// A substring is enough, so a log line may carry more than the text looked for.
bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The server around the worker: what a run writes back to it is recorded.
class NBWorkerHost : public NBFakeServerDbHost {
public:
    // Called on the worker's thread while the test may read the list, hence the lock. Keeping
    // every value lets a test tell a run that wrote nothing from one that wrote "0" once.
    bool SetAutoProjectUpgrade(const char* value) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_autoUpgradeWrites.emplace_back(value);
        return true;
    }
    bool SetProjectUpgradeInProgress(bool inProgress) override {
        m_bUpgradeInProgress.store(inProgress);
        return true;
    }
    // The caller owns the copy: GetUserConflicts puts it in a unique_ptr, so m_globalUsers itself
    // must not be handed out.
    CHVUserList* CloneUserList(CHVDateTime* /*timeStamp*/) override {
        return m_globalUsers.CreateCopy().release();
    }
    // One project's maintenance thread. It ends only once its step under
    // way has ended; the step, if set, runs on a thread of its own.
    void ShutdownSingleMaintThread(int32_t /*projectId*/) override {
        // The exchange lets the step run once for each time the maintenance was running. A step on
        // the calling thread could pass through a re-entrant lock that this thread holds; on
        // another thread it would have to wait, which is what the test wants to see. The join also
        // makes the step's results visible before the shutdown returns.
        if (m_bMaintRunning.exchange(false) && m_maintStep) {
            std::thread step(m_maintStep);
            step.join();
        }
    }
    bool StartProjectMaintThread(int32_t /*projectId*/) override {
        ++m_nMaintStarts;
        m_bMaintRunning = true;
        return true;
    }

    std::vector<std::string> AutoUpgradeWrites() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_autoUpgradeWrites;
    }

    // Starts as true, so that false after a run proves that the run cleared it.
    std::atomic<bool> m_bUpgradeInProgress{true};
    // The account server's users a conflict search compares with.
    CHVUserList m_globalUsers;
    std::function<void()> m_maintStep;
    std::atomic<bool> m_bMaintRunning{false};
    std::atomic<int32_t> m_nMaintStarts{0};

private:
    std::mutex m_mutex;
    std::vector<std::string> m_autoUpgradeWrites;
};

// The server database's side of the log: what reaches the message log.
class NBMessageLogTargets : public CErrorLogTargets {
public:
    CNBSyncObject* GetServerDbMutex() override { return &m_serverDbMutex; }
    // Entries arrive from the test and from the worker's thread. The text alone is kept, as that
    // is all the tests look for.
    bool WriteLogMessage(int32_t, const char* text, int32_t, const char*, const char*) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_messages.emplace_back(text);
        return true;
    }
    bool ReadLogOptions(SNBLogOptions& options) override {
        options.m_nMessageLogLevel = 5;
        return true;
    }
    bool QueueMailMessage(CNBMailMessage&) override { return true; }

    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }

private:
    CNBMutex m_serverDbMutex;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

// The account server's answer to the user batch, held until the test lets
// the job go on.
class NBTestWorker : public CNBUpgradeConvertWorkerThread {
public:
    // The release comes first, since a job held in the batch would keep the wait from ending. The
    // wait belongs here and not just in the base destructor: the job uses this class's mutex and
    // condition, which are gone by the time the base destructor runs.
    ~NBTestWorker() override {
        Release(false);
        WaitForWorkerToFinish();
    }
    // Takes no lock, so it has to be called before the job starts.
    void HoldBatch() { m_bHold = true; }
    // Also used before a start, to set the answer in advance: with m_bHold false the batch does
    // not wait and returns m_bAccept at once. Without any call the answer is a refusal.
    void Release(bool accept) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bAccept = accept;
        m_bHold = false;
        m_condition.notify_all();
    }
    bool BatchReached() const { return m_bReached.load(); }
    int32_t BatchCalls() const { return m_nCalls.load(); }
    // A line of its own once a server-database conversion has begun.
    bool BeginServerDbConversion() override {
        // The base call switches the log first, so the line below must end up in the start-up log.
        // Logged before the call, it would prove nothing about the switch.
        const bool begun = CNBUpgradeConvertWorkerThread::BeginServerDbConversion();
        LogServerMessage(kLogInformation, "logged while converting");
        return begun;
    }

protected:
    bool SaveConvertedUsersOnKeyholm(const CNBUserConflictList* conflicts) override {
        // The call is counted and reported before the wait, so a test can see that the batch was
        // reached while it is still held.
        ++m_nCalls;
        m_bReached.store(true);
        std::unique_lock<std::mutex> guard(m_mutex);
        // The predicate is tested before the first sleep, so a Release that came earlier is not
        // missed.
        m_condition.wait(guard, [&] { return !m_bHold; });
        return conflicts != nullptr && m_bAccept;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_bHold = false;
    bool m_bAccept = false;
    std::atomic<bool> m_bReached{false};
    std::atomic<int32_t> m_nCalls{0};
};

class UpgradeConvertWorkerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixture that could not be set up ends the test here, before the worker is given a
        // database that is not open.
        ASSERT_TRUE(m_location.Ok());
        m_host.m_strAppDir = m_location.Host().m_strAppDir;
        ASSERT_TRUE(m_db.Initialize(kConnectionTypeNative));
        m_worker.SetServerDb(&m_db);
    }
    void TearDown() override {
        // Let go first, then wait, then close. A job still held would block the wait, and a job
        // still running would find its tables closed.
        m_worker.Release(false);
        m_worker.WaitForWorkerToFinish();
        m_db.CloseAllDatabases();
    }

    // A definition saved and listed; its folder is made under NBDbs.
    CNBDbProject* AddProject(const char* name, const char* version) {
        // m_projects takes over the project at the end, so the returned pointer is borrowed and
        // lasts as long as that list keeps the project. The record is saved before that, because
        // Status later finds the project by its record id.
        auto project = std::make_unique<CNBDbProject>();
        project->m_strDescription.Assign(name);
        project->SetDbPath(name);
        project->m_strProjectName.Assign(name);
        project->m_strProjectVersion.Assign(version);
        std::filesystem::create_directories(m_location.ServerDir() + "NBDbs/" + name);
        CNBString directory;
        EXPECT_GT(m_db.SaveDbProjectRecord(project.get(), directory), 0) << name;
        CNBDbProject* added = project.get();
        m_projects.AddInListOrder(project.release());
        return added;
    }
    // Reads the saved definitions into the server's list. The tests call it after their last
    // AddProject and before the start, as Status looks in that list.
    void ListProjects() { ASSERT_TRUE(m_db.InitializeHVDatabaseList()); }
    int32_t Status(const CNBDbProject* project) {
        auto* item = m_db.GetDbList()->FindItemByProjectId(project->GetRecordID());
        // No run sets -100, so a project that is missing from the list cannot pass for one with a
        // status a test expects.
        return item != nullptr ? item->m_nLoadStatus : -100;
    }
    void WaitIdle() { ASSERT_TRUE(m_worker.WaitUntilIdle(10, 60000)); }

    NBNativeServerDb m_location;
    NBWorkerHost m_host;
    CNimbraServerDB m_db;
    CNBDbProjectList m_projects;
    // Declared last and so destroyed first: its destructor waits for the job while the database
    // and the host that the job uses still exist.
    NBTestWorker m_worker;
};

TEST_F(UpgradeConvertWorkerThreadTest, AStartWhileAJobRunsIsRefusedAndTheRunningJobGoesOn) {
    CNBDbProject* first = AddProject("First", "6.0");
    CNBDbProject* second = AddProject("Second", "6.0");
    ListProjects();
    m_worker.HoldBatch();
    CNBString reply;
    // Mode 2 with an empty resolved list: the batch is sent, and held.
    ASSERT_TRUE(m_worker.StartProjectUpgradeConvert(reply, true, m_projects, m_projects, 2, 3,
                                                    std::make_unique<CNBUserConflictList>(), false,
                                                    0));
    // Waits at most 6000 times 5 ms, about 30 seconds, so a run that does not reach the batch
    // fails the test and does not hang it.
    for (int i = 0; i < 6000 && !m_worker.BatchReached(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(m_worker.BatchReached());
    // The run marked both sources with the upgrade's waiting code before it turned to the
    // conflicts, and no project has been started while the batch is held.
    EXPECT_EQ(Status(first), 5);
    EXPECT_EQ(Status(second), 5);

    // Every kind of start is refused, with the text where it has a reply.
    CNBDbProjectList one;
    // The list takes ownership of what it is given, so it gets a clone; first still belongs to
    // m_projects.
    one.AddInListOrder(first->Clone().release());
    reply.Empty();
    // This start differs from the running one in kind, list, mode and attachment settings. Had any
    // of it reached the running job, the final codes below would show a conversion's 12 in place
    // of 8.
    EXPECT_FALSE(
        m_worker.StartProjectUpgradeConvert(reply, false, one, one, 0, 0, nullptr, true, 5));
    EXPECT_STREQ(reply.GetText(), kAnother);
    CServerDbLocation from;
    CServerDbLocation to;
    reply.Empty();
    EXPECT_FALSE(m_worker.StartManualServerDbConversion(from, to, reply));
    EXPECT_STREQ(reply.GetText(), kAnother);
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(m_worker.StartAutomaticServerDbUpgrade("/nowhere"));
        EXPECT_TRUE(HasLineWith(log.Lines(), kAnother));
    }
    // The refusal itself stored this 1. The field starts at 0 and no automatic upgrade has run.
    EXPECT_EQ(m_worker.GetResult(), 1);

    // The account server refuses the batch: the first run's sources fail as
    // an upgrade (not as the refused conversion), the setting is kept.
    {
        nb_log_test::LogCapture log;
        // Released inside the capture's scope, because the job logs the failure only after the
        // batch has been answered.
        m_worker.Release(false);
        WaitIdle();
        EXPECT_TRUE(HasLineWith(log.Lines(),
                                "An error occurred when trying to save one or more "
                                "users on the keyholm."));
    }
    // One call in all: none of the refused starts sent a batch of its own.
    EXPECT_EQ(m_worker.BatchCalls(), 1);
    EXPECT_EQ(Status(first), 8);
    EXPECT_EQ(Status(second), 8);
    // The run returned before the line that writes "0", while the flag below is cleared by the end
    // closure, which runs on that return too.
    EXPECT_TRUE(m_host.AutoUpgradeWrites().empty());
    EXPECT_FALSE(m_host.m_bUpgradeInProgress.load());
}

TEST_F(UpgradeConvertWorkerThreadTest, ARefusedBatchFailsEverySourceOfAConversionRunToo) {
    CNBDbProject* first = AddProject("First", "7.0");
    CNBDbProject* second = AddProject("Second", "6.0");
    ListProjects();
    // Sets the refusal in advance; nothing is held in this test, so the batch is answered as soon
    // as the run reaches it.
    m_worker.Release(false);
    CNBString reply;
    ASSERT_TRUE(m_worker.StartProjectUpgradeConvert(reply, false, m_projects, m_projects, 2, 1,
                                                    std::make_unique<CNBUserConflictList>(), false,
                                                    0));
    WaitIdle();
    // The versions differ, yet both sources get the same code: the batch is refused before the
    // loop looks at a version, and 12 is the failed code of a conversion run.
    EXPECT_EQ(Status(first), 12);
    EXPECT_EQ(Status(second), 12);
    EXPECT_TRUE(m_host.AutoUpgradeWrites().empty());
}

TEST_F(UpgradeConvertWorkerThreadTest, UnequalOrEmptyListsChangeNoStatus) {
    CNBDbProject* project = AddProject("Only", "6.0");
    ListProjects();
    CNBDbProjectList empty;
    CNBDbProjectList two;
    two.CopyFrom(m_projects);
    // A clone of the same project is enough, since the check looks at the counts and not at the
    // entries.
    two.AddInListOrder(project->Clone().release());
    struct Case {
        const char* name;
        const CNBDbProjectList& destinations;
        const CNBDbProjectList& sources;
    } cases[] = {
        {"both empty", empty, empty},
        {"no destinations", empty, m_projects},
        {"one destination for two sources", m_projects, two},
    };
    // In the first case the counts agree at 0 and the demand for at least one source fails. The
    // other two fail on unequal counts, 0 against 1 and 1 against 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBString reply;
        EXPECT_FALSE(m_worker.StartProjectUpgradeConvert(reply, true, c.destinations, c.sources, 0,
                                                         0, nullptr, false, 0));
        EXPECT_STREQ(reply.GetText(), kInvalid);
        // The refusal comes before a thread is started, so there is nothing to wait for and the
        // status can be read at once.
        EXPECT_TRUE(m_worker.IsFinished());
        EXPECT_EQ(Status(project), 0);
    }
    EXPECT_TRUE(m_host.AutoUpgradeWrites().empty());
}

TEST_F(UpgradeConvertWorkerThreadTest, TheCurrentVersionIsConvertedAnyOtherUpgraded) {
    // Makes a real database for the first project, whose conversion has to succeed. The second
    // gets just an empty folder from AddProject.
    ASSERT_EQ(m_db.CreateNewProject("Current", false, 0, "admin"), 0);
    CNBDbProject* current = AddProject("Current", "7.0");
    // Not an old database at all: its upgrade fails at detection.
    CNBDbProject* old = AddProject("Older", "6.0 ");
    ListProjects();
    CNBDbProjectList sources;
    sources.AddInListOrder(current->Clone().release());
    sources.AddInListOrder(old->Clone().release());
    CNBDbProjectList destinations;
    destinations.CopyFrom(sources);
    // The first pair gets a path and names of its own, so the conversion makes a copy beside the
    // source. The second destination stays equal to its source, which is an upgrade in place.
    destinations.GetProjectAt(1)->SetDbPath("CurrentCopy");
    destinations.GetProjectAt(1)->m_strDescription.Assign("Current copy");
    destinations.GetProjectAt(1)->m_strProjectName.Assign("Current copy");

    nb_log_test::LogCapture log;
    CNBString reply;
    ASSERT_TRUE(m_worker.StartProjectUpgradeConvert(reply, false, destinations, sources, 0, 0,
                                                    nullptr, false, 0))
        << reply.GetText();
    WaitIdle();
    // The run was started as a conversion, so the codes are 11 and 12 even for the project that
    // took the upgrade path. The flag picks the codes, the version picks the path.
    EXPECT_EQ(Status(current), 11);
    EXPECT_EQ(Status(old), 12);
    // Its failure is the old-format detection's, not a conversion's.
    EXPECT_TRUE(HasLineWith(log.Lines(), "Unable to open the ownership database table"));
    // Conflict mode 0 skips the conflicts and the batch with them.
    EXPECT_EQ(m_worker.BatchCalls(), 0);
    // The converted copy is a second project beside the source.
    CNBDbProjectList after;
    ASSERT_TRUE(m_db.ReadAllDbProjectsIntoList(&after));
    // The three are Current, Older and the new copy. The failed upgrade added no project.
    EXPECT_EQ(after.GetCount(), 3u);
    EXPECT_TRUE(std::filesystem::exists(m_location.ServerDir() + "NBDbs/CurrentCopy/DEFECTS.NBT"));
    // A finished run clears the setting and the flag.
    EXPECT_EQ(m_host.AutoUpgradeWrites(), (std::vector<std::string>{"0"}));
    EXPECT_FALSE(m_host.m_bUpgradeInProgress.load());
}

// An inactive loaded project is unloaded for its conversion; its maintenance
// step under way reads the list (a cache look-up, the administrator's
// project list) and must not wait for the list lock meanwhile.
TEST_F(UpgradeConvertWorkerThreadTest, AnUnloadForAConversionLeavesTheListToTheMaintenanceStep) {
    ASSERT_EQ(m_db.CreateNewProject("Idle", false, 0, "admin"), 0);
    CNBDbProject* idle = AddProject("Idle", "7.0");
    // Set on the definition and saved again before the list is read, so that the list item is
    // inactive from the start.
    idle->m_bActive = false;
    CNBString directory;
    ASSERT_GT(m_db.SaveDbProjectRecord(idle, directory), 0);
    ListProjects();
    // Short waits: the faulty order fails the step instead of holding the test.
    m_db.GetDbList()->SetLockTimeoutMs(5000);
    auto* item =
        dynamic_cast<CNBDbListItem*>(m_db.GetDbList()->FindItemByProjectId(idle->GetRecordID()));
    ASSERT_NE(item, nullptr);
    ASSERT_FALSE(item->m_bActive);
    int32_t value = 0;
    // Loads the project for real, which also starts its maintenance through the host; the
    // assertion on m_bMaintRunning below relies on that.
    ASSERT_TRUE(item->InitializeDbCache(&value));
    item->SetLoadStatus(kLoadStatusLoaded);
    ASSERT_TRUE(m_host.m_bMaintRunning.load());
    // Forgets the start made by the loading, so that a count above 0 at the end could come from
    // the conversion alone.
    m_host.m_nMaintStarts = 0;
    // These starting values fail the checks at the end, so a step that never ran cannot pass
    // unnoticed.
    bool cacheFound = false;
    bool listRead = false;
    int32_t statusSeen = -1;
    const int32_t projectId = idle->GetRecordID();
    // The closure writes to locals of this test by reference. They outlast it because the step is
    // joined inside the run and WaitIdle returns after the run.
    m_host.m_maintStep = [&] {
        cacheFound = m_db.GetDbCache(projectId) != nullptr;
        CNBDbProjectList projects;
        CNBDbRDBMSConnectionList connections;
        bool connectionsRead = false;
        m_db.ReadListedProjects(projects, connections, listRead, connectionsRead);
        // Both halves of the list must have been read; a lock timeout in either one makes the
        // check below fail.
        listRead = listRead && connectionsRead;
        if (const CNBDbProject* listed = projects.FindProject(projectId)) {
            statusSeen = listed->m_nLoadStatus;
        }
    };
    CNBDbProjectList sources;
    sources.AddInListOrder(idle->Clone().release());
    CNBDbProjectList destinations;
    destinations.CopyFrom(sources);
    destinations.GetProjectAt(1)->SetDbPath("IdleCopy");
    destinations.GetProjectAt(1)->m_strDescription.Assign("Idle copy");
    CNBString reply;
    ASSERT_TRUE(m_worker.StartProjectUpgradeConvert(reply, false, destinations, sources, 0, 0,
                                                    nullptr, false, 0))
        << reply.GetText();
    WaitIdle();
    // False shows that the run asked for the shutdown, the one place in the host that clears this
    // flag and runs the step.
    EXPECT_FALSE(m_host.m_bMaintRunning.load());
    EXPECT_TRUE(cacheFound);
    EXPECT_TRUE(listRead);
    // The step ran before the unload: the project was still loaded.
    EXPECT_EQ(statusSeen, kLoadStatusLoaded);
    EXPECT_EQ(Status(idle), kLoadStatusConverted);
    EXPECT_FALSE(item->GetDbCache()->IsInitialized());
    // Unloaded as asked: its maintenance is not started again.
    EXPECT_EQ(m_host.m_nMaintStarts.load(), 0);
}

TEST_F(UpgradeConvertWorkerThreadTest, ConflictsComeFromOldNativeProjectsOnly) {
    // ListProjects is not called here: GetUserConflicts works from the list it is given and not
    // from the server's own.
    CNBDbProject* sixZero = AddProject("SixZero", "6.0");
    CNBDbProject* relational = AddProject("Relational", "4.0");
    // Changed on the object in memory after it was saved. The clones made below are expected to
    // carry the type along.
    relational->m_nProjectType = CNBDbProject::kRDBMSProject;
    // An old version text on a folder without tables: its users cannot be read.
    CNBDbProject* unreadable = AddProject("Unreadable", "4.0");
    struct Case {
        const char* name;
        std::vector<const CNBDbProject*> projects;
        bool result;
        const char* line;
    } cases[] = {
        {"a 6.0 project is skipped", {sixZero}, true, nullptr},
        {"a relational project fails",
         {sixZero, relational},
         false,
         "Failed to get users for a project because the project is not a native format "
         "database."},
        {"unreadable users fail", {unreadable}, false, nullptr},
    };
    // The second case puts the 6.0 project first, to show that a skipped project lets the search
    // go on to the relational one, which then fails it. The relational project's type is tested
    // before its version, so its old version text does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBDbProjectList sources;
        for (const CNBDbProject* project : c.projects) {
            sources.AddInListOrder(project->Clone().release());
        }
        nb_log_test::LogCapture log;
        CNBUserConflictList conflicts;
        // Runs on the test's own thread, so the result and the log lines are complete when it
        // returns.
        EXPECT_EQ(m_worker.GetUserConflicts(sources, conflicts), c.result);
        EXPECT_EQ(conflicts.GetEntryCount(), 0);
        // Cases without a line of their own are judged by the result alone.
        if (c.line != nullptr) {
            EXPECT_TRUE(HasLineWith(log.Lines(), c.line));
        }
    }
}

TEST_F(UpgradeConvertWorkerThreadTest, AnAutomaticRunSendsTheBatchThenUpgrades) {
    CNBDbProject* project = AddProject("SixZero", "6.0");
    ListProjects();
    // Accepts in advance. With the default refusal the run would end at the batch, give the same
    // code 8 and not show that the upgrade was tried.
    m_worker.Release(true);
    CNBString reply;
    // Mode 1 demands a null conflict list, as the run makes its own.
    ASSERT_TRUE(m_worker.StartProjectUpgradeConvert(reply, true, m_projects, m_projects, 1, 3,
                                                    nullptr, false, 0));
    WaitIdle();
    // No conflicts from a 6.0 project; the empty batch goes out, the upgrade
    // then runs (and fails here on a folder without tables).
    EXPECT_EQ(m_worker.BatchCalls(), 1);
    EXPECT_EQ(Status(project), 8);
    // This write sets the run apart from one with a refused batch, which also ends with 8 but
    // leaves the setting untouched.
    EXPECT_EQ(m_host.AutoUpgradeWrites(), (std::vector<std::string>{"0"}));
}

// One old user of a test reader's project: id, login, first and last name.
struct OldUser {
    int32_t id;
    const char* login;
    const char* first;
    const char* last;
};

std::unique_ptr<CHVUser> GlobalUser(int32_t id, const char* login, const char* first,
                                    const char* last, const char* company) {
    // The ids given here are the global ones, 101 and 102 in the test below. They differ from the
    // project ids on purpose, so a project user that took over the global id would show up under
    // the wrong key.
    auto user = std::make_unique<CHVUser>();
    user->SetRecordID(id);
    user->SetLoginName(login);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetCompany(company);
    user->SetEnabled(true);
    return user;
}

// The users of an upgraded project, by id.
std::map<int32_t, std::vector<std::string>> ProjectUsers(const std::string& directory) {
    CNimbraDatabase db;
    int32_t lock = 0;
    std::map<int32_t, std::vector<std::string>> byId;
    CUserList users;
    // The steps are chained so that a failed one keeps the next from running on a database that is
    // not open. The directory in the message tells which project failed.
    EXPECT_TRUE(
        db.Initialize(kConnectionTypeNative, -1, directory.c_str(), &lock, true, nullptr, 0) &&
        db.OpenDatabaseTables() && db.ReadAllUsersIntoUserList(&users))
        << directory;
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const CUser* user = users.GetUserAt(i);
        // The order is login, first name, last name, company, and the expected values in the test
        // follow it.
        byId[user->GetRecordID()] = {user->GetLoginName().GetText(), user->GetFirstName().GetText(),
                                     user->GetLastName().GetText(), user->GetCompany().GetText()};
    }
    db.CloseAllTables();
    db.Uninitialize(true);
    return byId;
}

TEST_F(UpgradeConvertWorkerThreadTest, TwoOldProjectsOfOneRunEachKeepTheirOwnResolvedUsers) {
    // Both projects hold a user 7 whose login is a different global user's.
    m_host.m_globalUsers.AddItem(GlobalUser(101, "ann", "Ann", "Archer", "North").release());
    // Neither the id 7 nor the name "Old Name" matches a global user; the logins ann and bob are
    // what the project users have in common with these two.
    m_host.m_globalUsers.AddItem(GlobalUser(102, "bob", "Bob", "Baker", "South").release());
    const std::map<std::string, std::vector<OldUser>> oldUsers = {
        {"3.0e", {{7, "ann", "Old", "Name"}, {8, "carl", "Carl", "Cole"}}},
        {"4.0", {{7, "bob", "Old", "Name"}, {9, "dora", "Dora", "Dunn"}}}};
    CNBDbProject* alpha = AddProject("Alpha", "3.0e");
    CNBDbProject* beta = AddProject("Beta", "4.0");
    const std::string alphaDir = m_location.ServerDir() + "NBDbs/Alpha/";
    const std::string betaDir = m_location.ServerDir() + "NBDbs/Beta/";
    // The folders must look like databases of the old versions before the run starts, because both
    // the conflict search and the upgrade work on them.
    nb_legacy_fixture::WriteTestReaderDirectory(alphaDir, "3.0e", {{1, "Alpha"}});
    nb_legacy_fixture::WriteTestReaderDirectory(betaDir, "4.0", {{1, "Beta"}});
    // An old project's folders, which an upgrade in place keeps.
    for (const std::string& dir : {alphaDir, betaDir}) {
        for (const char* folder : {"Attach", "Fenlark_In", "Fenlark_Out", "Archive"}) {
            std::filesystem::create_directories(dir + folder);
        }
    }
    ListProjects();
    // Each reader made holds the users of its version's project.
    const NBProDbReaderMaker previous = SetNimbraProDbReaderMaker(
        [&oldUsers](const char* version) -> std::unique_ptr<CVerIndependentNimbraProDB> {
            // The version may arrive padded with blanks, while the map is keyed by the bare text.
            // A version that is not in the map gets no reader.
            CNBString trimmed(version);
            trimmed.TrimRight();
            const auto found = oldUsers.find(trimmed.GetText());
            if (found == oldUsers.end()) {
                return nullptr;
            }
            // A new reader is made on each call, since the run can ask more than once for the same
            // version. The major version follows from the key: 3 for "3.0e", 4 for "4.0".
            auto reader = std::make_unique<nb_legacy_fixture::CTestProDbReader>(
                found->first == "3.0e" ? 3 : 4, found->first);
            for (const OldUser& old : found->second) {
                // Each closure keeps a copy of its user, so filling a row does not depend on the
                // loop variable.
                reader->Table(nb_legacy_fixture::kTestUsers)
                    .AddRow(old.id, [old](CItemWithDBRecordId& record) {
                        auto& user = static_cast<CUser&>(record);
                        user.SetLoginName(old.login);
                        user.SetFirstName(old.first);
                        user.SetLastName(old.last);
                    });
            }
            return reader;
        });
    m_worker.Release(true);
    CNBString reply;
    // Conflicts found and resolved by the run, the account server's fields
    // taken into the project's users.
    const bool started = m_worker.StartProjectUpgradeConvert(reply, true, m_projects, m_projects, 1,
                                                             1, nullptr, false, 0);
    // The outcome is kept in a variable and not asserted at once: a failed assertion would leave
    // the test with the reader maker still installed.
    if (started) {
        WaitIdle();
    }
    // The maker is global and refers to the local oldUsers, so the previous one goes back as soon
    // as the run has ended.
    SetNimbraProDbReaderMaker(previous);
    ASSERT_TRUE(started) << reply.GetText();
    // One batch carries the users of both projects.
    EXPECT_EQ(m_worker.BatchCalls(), 1);
    EXPECT_EQ(Status(alpha), 7);
    EXPECT_EQ(Status(beta), 7);

    using Users = std::map<int32_t, std::vector<std::string>>;
    // User 7 keeps his project id and takes login, names and company from the global ann. Carl has
    // no global counterpart and stays as he was, without a company.
    EXPECT_EQ(ProjectUsers(alphaDir),
              (Users{{7, {"ann", "Ann", "Archer", "North"}}, {8, {"carl", "Carl", "Cole", ""}}}));
    EXPECT_EQ(ProjectUsers(betaDir),
              (Users{{7, {"bob", "Bob", "Baker", "South"}}, {9, {"dora", "Dora", "Dunn", ""}}}));
}

TEST_F(UpgradeConvertWorkerThreadTest, TheAutomaticServerDbUpgradeReportsItsResult) {
    struct Case {
        const char* name;
        std::string directory;
        int32_t result;
        const char* line;
    } cases[] = {
        {"no directory", "", 1,
         "Nimbra Pro server database automatic upgrade failed because: the location was not "
         "CodeBase format."},
        {"current format", m_location.ServerDir(), 8,
         "The Server DB appears to have already been upgraded!"},
    };
    // The server lets its tables go before the upgrade, as at start-up.
    m_db.CleanupForConversionUpgradeMove();
    // The first case ends at the worker's own check and keeps the preset 1. In the second the
    // worker stores the converter's code, here 8, unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nb_log_test::LogCapture log;
        ASSERT_TRUE(m_worker.StartAutomaticServerDbUpgrade(c.directory.c_str()));
        // The result has to be read after the wait, since the start has already set it to 1 and
        // the job replaces it later.
        WaitIdle();
        EXPECT_EQ(m_worker.GetResult(), c.result);
        EXPECT_TRUE(HasLineWith(log.Lines(), c.line));
    }
}

TEST_F(UpgradeConvertWorkerThreadTest, AServerDbConversionEndsWithItsCodeTheFlagClearedTheLogBack) {
    std::atomic<int32_t> hookCalls{0};
    // Counts the calls; the counter is atomic because the hook is called at the end of the job, on
    // the worker's thread.
    m_worker.SetConversionDoneHook([&] { ++hookCalls; });
    // While it runs the log writes to the start-up log only.
    NBTempFolder logFolder;
    ASSERT_TRUE(logFolder.Ok());
    NBMessageLogTargets targets;
    CErrorLogging log("Startup.log", "Startup.old");
    log.SetLogFolder(logFolder.Root());
    ASSERT_TRUE(log.InitStartupLog(true));
    log.SetTargets(&targets);
    ASSERT_TRUE(log.Initialize(false));
    // Once the start-up phase is over, entries go to the message log. Without that the switch made
    // by the job could not be told from the normal state.
    log.EndStartupPhase();
    log.InstallAsLogHook();
    m_worker.SetLog(&log);
    CServerDbLocation live;
    nb_server_db_test::SetNativeLocation(live, m_location.ServerDir());
    CServerDbLocation target;
    nb_server_db_test::SetNativeLocation(target, m_location.Path("copy"));
    CServerDbLocation missing;
    // Nothing creates this folder, so opening the source has to fail.
    nb_server_db_test::SetNativeLocation(missing, m_location.Path("missing"));
    struct Case {
        const char* name;
        const CServerDbLocation& source;
        CNimbraServerDB* liveDb;
        int32_t code;
        const char* lastLine;
        // Logged on the way besides the worker's own line.
        const char* converterLine;
    } cases[] = {
        {"the live database", live, &m_db, 13,
         "Nimbra Pro server database was converted successfully.", nullptr},
        {"a source that cannot be opened", missing, nullptr, 14,
         "Nimbra Pro server database conversion failed.  Check the Startup.log in the Nimbra Pro "
         "server application directory for more detailed information.",
         "Unable to initialize the input server database for conversion."},
    };
    // The successful case passes the running database as the live source, the failing one passes
    // null and leaves the converter to open the folder by itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session that started the job is gone: the hook clears for it.
        ASSERT_TRUE(m_worker.SetPendingResult(1));
        // Taken anew in each round, so that each job is shown to call the hook exactly once.
        const int32_t hooksBefore = hookCalls.load();
        CNBString reply;
        ASSERT_TRUE(m_worker.StartManualServerDbConversion(c.source, target, reply, c.liveDb));
        WaitIdle();
        int32_t code = 0;
        CNBString text;
        ASSERT_TRUE(m_worker.GetStatus(code, text, true));
        EXPECT_EQ(code, c.code);
        const std::string lines(text.GetText());
        // The status text can hold several lines. What follows the last "] " is the message of the
        // newest one, which the end closure wrote.
        EXPECT_EQ(lines.substr(lines.rfind("] ") + 2), c.lastLine);
        EXPECT_EQ(m_db.GetStatusFlags(-1) & CConfigurableBackendServerDb::kStatusConverting, 0);
        EXPECT_EQ(hookCalls.load(), hooksBefore + 1);

        // The case name makes the line differ from round to round; otherwise the line of the first
        // round would satisfy the check of the second.
        const std::string afterLine = std::string("logged after ") + c.name;
        LogServerMessage(kLogInformation, afterLine.c_str());
        const std::string startup = ReadWholeFile(logFolder.Path("Startup.log"));
        const std::vector<std::string> messages = targets.Messages();
        // Each line has to be in the start-up log and missing from the message log, as being in
        // both would mean that the switch had no effect.
        for (const char* line : {"logged while converting", c.converterLine}) {
            if (line != nullptr) {
                EXPECT_NE(startup.find(line), std::string::npos) << line;
                EXPECT_FALSE(HasLineWith(messages, line)) << line;
            }
        }
        // The other direction: after the job the same call reaches the message log and no longer
        // the start-up log, so the switch was taken back.
        EXPECT_TRUE(HasLineWith(messages, afterLine));
        EXPECT_EQ(startup.find(afterLine), std::string::npos);
    }
    // The log is local to this test while the worker belongs to the fixture and outlives it, so
    // the worker and the global hook must let go of it first.
    m_worker.SetLog(nullptr);
    log.RemoveLogHook();
    // The running database still answers.
    CServerDbOptions options;
    // The first conversion read through this open database, and it must still be usable
    // afterwards.
    EXPECT_TRUE(m_db.ReadServerDbOptions(options));
}

// The worker with its user batch reached as the run sends it.
class NBSendingWorker : public CNBUpgradeConvertWorkerThread {
public:
    using CNBUpgradeConvertWorkerThread::SaveConvertedUsersOnKeyholm;
};

TEST_F(UpgradeConvertWorkerThreadTest, ABatchTheAccountServerRefusesIsAFailure) {
    NBTempFolder folder;
    CNBFakeKeyholm peer;
    NBFakeKeyholmOptions options;
    options.m_strRecordFile = folder.Path("record");
    ASSERT_TRUE(peer.Start(options));
    CNBLoopbackKeyholmLink link(peer.GetPort());
    // The link is global and points to a local object; it is taken away again below, before that
    // object goes.
    SetKeyholmLink(&link);
    CNBUserConflictList conflicts;
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->GetGlobalUser().SetLoginName("ann");
    conflicts.AddConflict(std::move(conflict));
    // The method under test uses none of the worker's members, so neither a database nor a started
    // job is needed.
    NBSendingWorker worker;
    // A null list fails before a connection is opened, so the record checked at the end comes from
    // the second call alone.
    EXPECT_FALSE(worker.SaveConvertedUsersOnKeyholm(nullptr));
    // This peer answers the batch it does not know with status 15.
    EXPECT_FALSE(worker.SaveConvertedUsersOnKeyholm(&conflicts));
    SetKeyholmLink(nullptr);
    peer.Stop();
    // Shows that the refusal came from the peer. A batch that failed its validation would also
    // give false, but would leave nothing in the record.
    EXPECT_EQ(peer.ReadRecord(), (std::vector<std::string>{"1 23", "2092 "}));
}

// The server maintenance thread's view of the server, on a clock the test
// moves; only the stalled-conversion check is asked of it.
class NBWatchdogContext : public CNBMaintContext {
public:
    NBWatchdogContext(CNimbraServerDB& db, CHVUpgradeConvertWorkerThread& worker)
        : m_db(db), m_worker(worker) {}
    // The real time plus an offset, so minutes of silence can be tested without waiting for them.
    CHVDateTime Now() override {
        CHVDateTime now(CHVBaseDateTime::kKindNow);
        now.AddSeconds(m_nAheadSeconds, 1);
        return now;
    }
    bool IsShuttingDown() override { return false; }
    bool IsKeyholmConnected() override { return false; }
    void PerformKeyholmConnect() override {}
    bool CheckKeyholmForUpdates() override { return false; }
    void ProcessServerUserUpdates() override {}
    bool ReadServerDbOptions(CServerDbOptions& /*options*/) override { return false; }
    void KillInactiveThreads() override {}
    void TimeoutWebSessionsInactiveSince(const CHVDateTime& /*when*/) override {}
    void TimeoutSoapSessionsInactiveSince(const CHVDateTime& /*when*/) override {}
    CHalvornServerDB* GetMailQueue() override { return nullptr; }
    void ValidatePooledConnections(int32_t /*minutes*/) override {}
    // Reads the flags of the real database, so the check sees the 0x20 that
    // BeginServerDbConversion has set there.
    int32_t ReadServerDbStatusFlags(int32_t timeoutMs) override {
        return m_db.GetStatusFlags(timeoutMs);
    }
    // As the server does it.
    void EndFailedServerDbConversion() override {
        m_db.ClearStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_worker; }
    int32_t ReadValidatePoolMinutes() override { return 5; }
    CNimbraDbCache* GetDbCache(int32_t /*projectId*/) override { return nullptr; }
    bool ReadProjectOptions(int32_t /*projectId*/, CNBDbOptions& /*options*/) override {
        return false;
    }
    CNBKeyholmUpdate* GetKeyholmUpdate() override { return nullptr; }

    // Set by the test before the check runs; 0 means the present.
    double m_nAheadSeconds = 0;

private:
    CNimbraServerDB& m_db;
    CHVUpgradeConvertWorkerThread& m_worker;
};

TEST_F(UpgradeConvertWorkerThreadTest, AConversionSilentPastTheBoundEndsWithFourteen) {
    struct Case {
        const char* name;
        double silentSeconds;
        int32_t code;
        bool stopped;
    } cases[] = {
        {"within the bound", 5 * 60.0, 12, false},
        {"past the bound", 11 * 60.0, 14, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stamps the time and sets code 12 and the flag without starting a job, which looks to the
        // check like a conversion that has gone silent.
        ASSERT_TRUE(m_worker.BeginServerDbConversion());
        ASSERT_EQ(m_db.GetStatusFlags(-1), CConfigurableBackendServerDb::kStatusConverting);
        NBWatchdogContext context(m_db, m_worker);
        // The two cases, 300 and 660 seconds, lie on either side of the bound. They do not pin its
        // exact value.
        context.m_nAheadSeconds = c.silentSeconds;
        CMaintThreadServerInterface owner(context);
        CMaintThreadServerProcessing processing(owner);
        processing.PerformServerDbConversionCheck();
        int32_t code = 0;
        CNBString text;
        ASSERT_TRUE(m_worker.GetStatus(code, text, true));
        EXPECT_EQ(code, c.code);
        // Both sides are compared as truth values: in the first case the flag must still be set,
        // in the second it must be gone.
        EXPECT_EQ(m_db.GetStatusFlags(-1) == CConfigurableBackendServerDb::kStatusConverting,
                  !c.stopped);
        bool lockFailed = false;
        // A stopped conversion is also asked to cancel, so that a job which still runs can find
        // out that it was given up.
        EXPECT_EQ(m_worker.IsCancelRequested(lockFailed), c.stopped);
        // The first case leaves the flag set; cleared here, each round starts from the same state.
        m_db.ClearStatusFlags(CConfigurableBackendServerDb::kStatusConverting);
    }
}

}  // namespace
}  // namespace nb_upgrade_convert_worker_thread_test
