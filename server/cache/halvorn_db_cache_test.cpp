/*
 * Loads and unloads a CNimbraDbCache on real temporary projects, native and PostgreSQL, and checks
 * what its calls answer while another thread holds one of its locks. The lock tests share a
 * pattern: load the cache, shorten its lock bounds, let HeldOnOtherThread occupy one lock, expect
 * the call to fail within the watchdog, then expect the same call to succeed once the holder is
 * gone. The last step shows that the refusal came from the lock and not from the call itself. The
 * remaining tests cover the folder length limit, the refusal of a second load, and the recovery of
 * a damaged table, mostly by comparing captured log lines.
 */
#include "server/cache/halvorn_db_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "model/users/hv_user.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/lock_step_harness.h"
#include "tests/support/temp_folder.h"

namespace nb_halvorn_db_cache_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBTestProject;

// Compared as a whole line, leading digit and space included, so any change in the logged wording
// makes the folder test fail.
constexpr char kTooLong[] =
    "2 Unable to initialize the database cache object because the specified directory is too "
    "long.";

// Looks for a line equal to the text; a line that merely contains it does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The type has to agree with the connection id passed beside it in InitializeOn: 1 for a native
// project, 2 for one in the relational database.
int16_t ProjectType(const NBTestProject& project) {
    return project.IsNative() ? 1 : 2;
}

// Loads the project under record id 1, which the reload test reads back through
// GetProjectRecordId. The lock status is dropped here, so callers learn only whether the load
// succeeded.
bool InitializeOn(CNimbraDbCache& cache, const NBTestProject& project, bool compact = false) {
    int32_t lockStatus = 0;
    return cache.Initialize(1, project.Dir().c_str(), compact, &lockStatus, ProjectType(project),
                            project.ConnectionId(), nb_nimbra_test::kTestProjectUUID);
}

// A call that waits on a busy lock answers within its bound; one that hangs
// aborts the run.
template <class Call>
auto WithinWatchdog(Call call) {
    // Lives until the call's result has been formed, so the whole call is watched. Without it a
    // deadlock would stall the test run instead of failing it.
    NBCallWatchdog watchdog("a busy cache call", 30000);
    return call();
}

// Another thread that takes the cache in one mode and holds it until the
// object goes.
class HeldOnOtherThread {
public:
    // One mode for each way of taking CHVDbCacheLock that the tests need to block against.
    enum Mode { kRead, kIntention, kDatabase };

    // The lock is taken, held and released on the new thread, because a lock held by the test's
    // own thread would not show what a second thread meets. The constructor returns at once; call
    // Held() before relying on the lock.
    HeldOnOtherThread(CHalvornDbCacheCore* cache, Mode mode)
        : m_thread([this, cache, mode] {
              CHVDbCacheLock lock(cache);
              const bool held = mode == kRead        ? lock.ReadLock()
                                : mode == kIntention ? lock.IntentionToWriteLock()
                                                     : lock.ObtainDatabaseLock();
              // Taken only after the attempt on the cache lock, so Held() can wait on the
              // condition while that attempt is still running.
              std::unique_lock<std::mutex> guard(m_mutex);
              m_bHeld = held;
              m_bReady = true;
              m_changed.notify_all();
              // Sleeps with m_mutex released and the cache lock still held. The predicate covers a
              // release that was set before the wait began, and a failed attempt parks here too,
              // so the destructor works the same in both cases.
              m_changed.wait(guard, [this] { return m_bRelease; });
          }) {}
    ~HeldOnOtherThread() {
        {
            // The flag changes under the mutex; otherwise the thread could test it, miss the
            // change and then sleep through the notification.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bRelease = true;
        }
        m_changed.notify_all();
        // After the join the thread's CHVDbCacheLock has been destroyed, so the statement after
        // the holder's scope finds the cache free again.
        m_thread.join();
    }
    // False means either that the lock was refused or that the thread gave no answer in 30
    // seconds, since m_bHeld starts out false. Tests assert on it before they try the busy call.
    bool Held() {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_changed.wait_for(guard, std::chrono::seconds(30), [this] { return m_bReady; });
        return m_bHeld;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bReady = false;
    bool m_bHeld = false;
    bool m_bRelease = false;
    // Must stay the last member: members are initialized in declaration order, and the thread uses
    // the mutex, the condition and the flags as soon as it starts.
    std::thread m_thread;
};

// Brings each bound down to 20 ms so that a busy answer comes quickly. Most tests call it after
// the load, which then runs under the normal bounds.
void ShortenLockBounds(CHalvornDbCacheCore& cache) {
    cache.SetLockTimeouts({.readRegistrationMs = 20,
                           .writeMutexMs = 20,
                           .drainMs = 20,
                           .drainAfterCleanUpMs = 20,
                           .databaseMutexMs = 20});
}

TEST(HalvornDbCacheTest, AFolderOfMoreThan240CharactersIsRefusedBeforeTheDatabase) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The two lengths on either side of the limit: 240 is the last one accepted, 241 the first one
    // refused.
    const struct {
        size_t length;
        bool refused;
    } cases[] = {{240, false}, {241, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // A folder that does not exist: the one of 240 characters gets as far
        // as the database, which cannot open it.
        std::string directory = folder.Root() + "/";
        // Pads the last path component up to the exact length: a root of 19 characters plus the
        // slash leaves 220 to fill for 240. The temporary root must be shorter than the target, as
        // the unsigned subtraction would wrap.
        directory.append(c.length - directory.size(), 'd');
        ASSERT_EQ(directory.size(), c.length);
        CNimbraDbCache cache;
        nb_log_test::LogCapture log;
        int32_t lockStatus = 0;
        // Both lengths fail here, so the result cannot tell them apart; the log lines below do.
        EXPECT_FALSE(cache.Initialize(1, directory.c_str(), false, &lockStatus, 1, -1, "{uuid}"));
        EXPECT_FALSE(cache.IsInitialized());
        const auto lines = log.Lines();
        EXPECT_EQ(HasLine(lines, kTooLong), c.refused);
        // Only the accepted folder reaches the database, which logs its own
        // failure.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [](const std::string& line) { return line != kTooLong; }),
                  !c.refused);
        EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
    }
}

// No project is loaded, so the kinds must be in place from construction. The detail and trend
// lists share one kind, the other two have their own.
TEST(HalvornDbCacheTest, TheStyleSheetListsCarryTheirItemKinds) {
    CNimbraDbCache cache;
    EXPECT_EQ(cache.GetDetailStyleSheets().GetItemKind(), NBKindCode("styt"));
    EXPECT_EQ(cache.GetTrendStyleSheets().GetItemKind(), NBKindCode("styt"));
    EXPECT_EQ(cache.GetDistribStyleSheets().GetItemKind(), NBKindCode("styb"));
    EXPECT_EQ(cache.GetListStyleSheets().GetItemKind(), NBKindCode("styl"));
}

// Runs each of its tests once per back end, on a project made afresh in SetUp.
class HalvornDbCacheBackEndTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        m_pProject = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(m_pProject->Ok());
    }
    std::unique_ptr<NBTestProject> m_pProject;
};

TEST_P(HalvornDbCacheBackEndTest, AProjectLoadsUnloadsAndLoadsAgain) {
    CNimbraDbCache cache;
    // Both rounds use the same cache object, the first with a plain load and the second with a
    // compacting one, so state left over from the first unload would show in the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(InitializeOn(cache, *m_pProject, round == 1));
        EXPECT_TRUE(cache.IsInitialized());
        EXPECT_TRUE(cache.GetDatabase()->IsInitialized());
        EXPECT_EQ(cache.GetProjectRecordId(), 1);
        EXPECT_EQ(std::string(cache.GetDatabaseDirectory()), m_pProject->Dir());
        EXPECT_EQ(cache.GetConnectionType(), m_pProject->ConnectionType());

        // Starts after the successful load, so it holds the lines of the refused attempt alone and
        // can be compared with exactly one message.
        nb_log_test::LogCapture log;
        EXPECT_FALSE(InitializeOn(cache, *m_pProject));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{
                                   "2 Unable to initialize the database cache object because it "
                                   "was already initialized."});
        EXPECT_TRUE(cache.IsInitialized());

        cache.Uninitialize();
        EXPECT_FALSE(cache.IsInitialized());
        EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
        // An unloaded cache has no project record to mark.
        EXPECT_FALSE(cache.SetProjectRecordAsUnused(nb_nimbra_test::kTestProjectUUID));
        // Unloading twice must do no harm: in the first round the same object is loaded again
        // right after this.
        cache.Uninitialize();
    }
}

NB_BOTH_BACK_ENDS(HalvornDbCacheBackEndTest);

// The relational database's project rows are worked under the database
// mutex: while another thread holds it the call answers busy.
TEST(HalvornDbCacheTest, ALoadedProjectsRowsAreWorkedUnderTheDatabaseMutex) {
    nb_nimbra_test::NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    CNimbraDbCache cache;
    ASSERT_TRUE(InitializeOn(cache, project));
    ShortenLockBounds(cache);
    const char* uuid = nb_nimbra_test::kTestProjectUUID;
    const struct {
        const char* label;
        std::function<bool()> call;
    } cases[] = {
        {"marked unused", [&] { return cache.SetProjectRecordAsUnused(uuid); }},
        {"destroyed",
         [&] { return cache.DestroyRDBMSRecordsForProject(uuid, project.ConnectionId()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            HeldOnOtherThread holder(&cache, HeldOnOtherThread::kDatabase);
            ASSERT_TRUE(holder.Held());
            EXPECT_FALSE(WithinWatchdog(c.call));
        }
        // The same call, now without a holder, has to succeed; a call that always failed would
        // otherwise pass the busy check.
        EXPECT_TRUE(c.call());
    }
    cache.Uninitialize();
}

TEST(HalvornDbCacheTest, ALoadThatCannotHaveTheWriteLockFailsAndClosesTheDatabase) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    CNimbraDbCache cache;
    // Shortened before the load this time, because the load itself is the call that has to give up
    // on the lock.
    ShortenLockBounds(cache);
    {
        HeldOnOtherThread reader(&cache, HeldOnOtherThread::kRead);
        ASSERT_TRUE(reader.Held());
        // One reader on another thread is enough to keep the load from its write lock.
        EXPECT_FALSE(WithinWatchdog([&] { return InitializeOn(cache, project); }));
        EXPECT_FALSE(cache.IsInitialized());
        EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
    }
    // The failed attempt must leave the object fit for a normal load.
    EXPECT_TRUE(InitializeOn(cache, project));
    cache.Uninitialize();
}

TEST(HalvornDbCacheTest, WhatTheCacheGuardsAnswersBusyWhileAnotherThreadHoldsIt) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    CNimbraDbCache cache;
    ASSERT_TRUE(InitializeOn(cache, project));
    ShortenLockBounds(cache);
    // The cache takes over a list it accepts.
    auto updateGlobalUsers = [&] {
        auto users = std::make_unique<CHVUserList>();
        const bool taken = cache.UpdateGlobalUserList(users.get());
        // A refused list stays with the unique_ptr, which frees it. Releasing it then would leak
        // it, and keeping it after acceptance would free it twice.
        if (taken) {
            users.release();
        }
        return taken;
    };
    // Flushing appears twice because it needs both the write lock and the database mutex: holding
    // either one alone must make it answer busy.
    const struct {
        const char* label;
        HeldOnOtherThread::Mode mode;
        std::function<bool()> call;
    } cases[] = {
        {"global users under the write lock", HeldOnOtherThread::kIntention, updateGlobalUsers},
        {"flush under the write lock", HeldOnOtherThread::kIntention,
         [&] { return cache.FlushDatabase(); }},
        {"flush under the database mutex", HeldOnOtherThread::kDatabase,
         [&] { return cache.FlushDatabase(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            HeldOnOtherThread holder(&cache, c.mode);
            ASSERT_TRUE(holder.Held());
            EXPECT_FALSE(WithinWatchdog(c.call));
        }
        EXPECT_TRUE(c.call());
    }
    cache.Uninitialize();
}

// A damaged data file sends the load through the recovery from the
// transaction log and a second, compacting open. A header the log cannot
// mend fails that open too: the cache stays unloaded with its database
// closed, and loads once the file is whole again.
TEST(HalvornDbCacheTest, ADamagedNativeTableIsRecoveredFromTheLogAndOpenedOnceMore) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    const std::string data = project.Path("DEFLOG.NBT");
    const std::string whole = project.Path("DEFLOG.whole");
    // Copied before the damage is done, as the end of the test restores the table from it.
    fs::copy_file(data, whole);
    {
        // Opening for input as well as output keeps the existing content, so only the first 12
        // bytes are overwritten; output alone would empty the file. The scope closes the stream,
        // which puts the bytes on disk before the load.
        std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
        file.write("\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", 12);
    }
    CNimbraDbCache cache;
    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(InitializeOn(cache, project));
        const auto lines = log.Lines();
        // Gives the index of the first line with that beginning, or the number of lines if there
        // is none.
        const auto at = [&](const std::string& start) {
            return std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(start); }) -
                   lines.begin();
        };
        const auto opened = at("5 Unable to open the DEFLOG table");
        const auto recovered = at("3 Database file was successfully recovered.");
        const auto packed = at("3 Unable to pack the DEFLOG table");
        // The chain checks presence as well as order. With 5 lines and no recovery message,
        // recovered is 5, and no index can be greater, so the next comparison fails.
        EXPECT_LT(opened, recovered) << ::testing::PrintToString(lines);
        EXPECT_LT(recovered, packed) << ::testing::PrintToString(lines);
        EXPECT_LT(packed, static_cast<long>(lines.size())) << "the second open compacts";
        EXPECT_FALSE(cache.IsInitialized());
        EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
    }
    // Done while the database is closed after the failed load; the same cache object then has to
    // open the restored table.
    fs::copy_file(whole, data, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(InitializeOn(cache, project));
    cache.Uninitialize();
}

}  // namespace
}  // namespace nb_halvorn_db_cache_test
