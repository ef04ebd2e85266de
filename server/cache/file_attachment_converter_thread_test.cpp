/*
 * Plays the converter's races out in a fixed order: a recording step holds the thread inside an
 * attachment, and the step points hold it just before it ends, while the test queues, spawns or
 * stops from outside. Most tests build a converter of their own on a cache that is not loaded,
 * since queueing and starting need little more than its pointer. The last two load a project and
 * work through the converter its cache owns. Results are read back from what the step recorded,
 * from captured log lines or from the project's database.
 */
#include "server/cache/file_attachment_converter_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/locks/lock_step_harness.h"
#include "tests/support/temp_folder.h"

namespace nb_converter_thread_test {
namespace {

// The number in front belongs to the captured line; the text the converter logs starts after it.
constexpr char kNoCache[] =
    "2 The database cache was not defined for the file attachment converter thread for the "
    "Nimbra Pro server.  File attachments will not be stored in the database.";

// Compares whole lines, so an expected text that is only part of a longer line does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Makes the record only, with no archive on disk. That is enough for steps that just note what
// they were handed.
CFileAttachment Attachment(int32_t recordId, const char* archive) {
    CFileAttachment attachment;
    attachment.SetRecordID(recordId);
    attachment.SetArchiveFile(archive);
    attachment.SetFileName("crash.log");
    return attachment;
}

// The step the cache would bind: records what it was handed and, while
// blocked, holds the thread inside the step. Every wait is bounded.
class RecordingStep {
public:
    // Bounds the blocked step as well as the test's waits: a step that is not unblocked goes on by
    // itself after ten seconds.
    static constexpr int kWaitMs = 10000;

    // The step captures this object, so the recorder must outlive every thread that runs a copy of
    // the step.
    CFileAttachmentConverterThread::ConvertStep Step() {
        return [this](CFileAttachment& attachment) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_inStep = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, which lets the test call Unblock or read the state while
            // the thread is held here.
            m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                               [this] { return !m_blocked; });
            m_inStep = false;
            // Recorded after the wait, so an archive appears in the list once its step is nearly
            // through, not when it was handed over.
            m_archives.push_back(attachment.GetArchiveFile().GetText());
            m_changed.notify_all();
            return true;
        };
    }
    void Block() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocked = true;
    }
    void Unblock() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocked = false;
        m_changed.notify_all();
    }
    // The answer stays true only while the step is blocked. Without Block a step can come and go
    // before the waiter wakes, so tests call Block before they spawn.
    bool WaitUntilInStep() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [this] { return m_inStep; });
    }
    // Counts from the recorder's construction, not from the last call: after two conversions,
    // waiting for one more means passing 3.
    bool WaitForCount(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return m_archives.size() >= count; });
    }
    std::vector<std::string> Archives() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_archives;
    }

private:
    std::mutex m_mutex;
    // One condition serves the step and both waits, each with its own predicate, hence notify_all:
    // waking a single waiter might pick one whose predicate is still false.
    std::condition_variable m_changed;
    bool m_blocked = false;
    bool m_inStep = false;
    std::vector<std::string> m_archives;
};

class ConverterThreadTest : public ::testing::Test {
protected:
    // Bound before any spawn, because a thread runs with the copy of the step it was started with.
    void SetUp() override { m_converter.SetConvertStep(m_step.Step()); }
    void TearDown() override {
        // Comes before the wait, so that a test that left early on a failed assertion does not
        // leave the thread held in its step.
        m_step.Unblock();
        EXPECT_TRUE(m_converter.WaitWhileRunning(RecordingStep::kWaitMs));
    }

    // The thread converts one attachment and stops at the point.
    bool ConvertOneAndHoldAt(NBLockStepHarness& steps, const char* point) {
        // The hold is set before the spawn, since a thread already running could pass the point
        // first.
        steps.HoldAt(point);
        m_converter.QueueAttachment(Attachment(1, "00000001.dat"));
        return m_converter.SpawnThread() && steps.WaitUntilHeld(point);
    }

    // The order of the members matters: the converter is declared last and so destroyed first,
    // while the recorder and the cache its thread uses still exist.
    CNimbraDbCache m_cache;
    RecordingStep m_step;
    CFileAttachmentConverterThread m_converter{&m_cache};
};

TEST(ConverterWithoutCacheTest, LogsAtConstructionAndNeitherQueuesNorStarts) {
    // Stands before the converter because the line is logged by the constructor.
    nb_log_test::LogCapture log;
    CFileAttachmentConverterThread converter(nullptr);
    EXPECT_TRUE(HasLine(log.Lines(), kNoCache));
    converter.QueueAttachment(Attachment(1, "00000001.dat"));
    EXPECT_EQ(converter.GetQueuedCount(), 0);
    EXPECT_FALSE(converter.SpawnThread());
    EXPECT_FALSE(converter.IsRunning());
}

TEST_F(ConverterThreadTest, QueuedCopiesAreRemovedByRecordIdFirstMatchOnly) {
    CFileAttachment original = Attachment(4, "00000004.dat");
    m_converter.QueueAttachment(original);
    m_converter.QueueAttachment(Attachment(5, "00000005.dat"));
    m_converter.QueueAttachment(Attachment(4, "00000006.dat"));
    // A copy was queued: the caller's record may change or go.
    original.SetArchiveFile("changed.dat");
    // The queue holds ids 4, 5, 4. This call takes out the first 4 and stops looking, and 99
    // matches nothing, so 5 and the second 4 remain.
    m_converter.RemoveQueuedAttachment(4);
    m_converter.RemoveQueuedAttachment(99);
    EXPECT_EQ(m_converter.GetQueuedCount(), 2);

    ASSERT_TRUE(m_converter.SpawnThread());
    // The running flag is cleared only after the queue was found empty, so the list of archives is
    // complete once this returns.
    ASSERT_TRUE(m_converter.WaitWhileRunning(RecordingStep::kWaitMs));
    EXPECT_EQ(m_step.Archives(), (std::vector<std::string>{"00000005.dat", "00000006.dat"}));
    EXPECT_EQ(m_converter.GetQueuedCount(), 0);
}

TEST_F(ConverterThreadTest, ARunningThreadTakesWhatIsQueuedMeanwhileAndASecondSpawnStartsNothing) {
    m_step.Block();
    m_converter.QueueAttachment(Attachment(1, "00000001.dat"));
    ASSERT_TRUE(m_converter.SpawnThread());
    ASSERT_TRUE(m_step.WaitUntilInStep());
    m_converter.QueueAttachment(Attachment(2, "00000002.dat"));
    // True here means that a thread runs, not that one was started: the call finds the flag set
    // and returns before it would create another.
    EXPECT_TRUE(m_converter.SpawnThread());
    EXPECT_TRUE(m_converter.IsRunning());
    // Taken out of the queue before it is worked.
    m_converter.RemoveQueuedAttachment(1);
    m_step.Unblock();
    ASSERT_TRUE(m_converter.WaitWhileRunning(RecordingStep::kWaitMs));
    EXPECT_FALSE(m_converter.IsRunning());
    EXPECT_EQ(m_step.Archives(), (std::vector<std::string>{"00000001.dat", "00000002.dat"}));

    // A stopped converter starts again for the next save.
    m_converter.QueueAttachment(Attachment(3, "00000003.dat"));
    // The first thread has ended but was not joined yet; SpawnThread joins it before it starts the
    // next one.
    ASSERT_TRUE(m_converter.SpawnThread());
    ASSERT_TRUE(m_step.WaitForCount(3));
}

// The thread found the queue empty and has not yet cleared its flag: a save
// that queues now sees it running, starts nothing, and must not lose its
// attachment.
TEST_F(ConverterThreadTest, AnAttachmentQueuedAsTheThreadFindsTheQueueEmptyIsStillConverted) {
    NBLockStepHarness steps;
    ASSERT_TRUE(ConvertOneAndHoldAt(steps, kStepConverterQueueEmpty));

    m_converter.QueueAttachment(Attachment(2, "00000002.dat"));
    // The held thread has not taken the running mutex yet, so this call gets it, sees the flag
    // still set and starts nothing. Attachment 2 then depends on the second look at the queue,
    // which sends the thread back to its loop.
    EXPECT_TRUE(m_converter.SpawnThread());
    steps.Release(kStepConverterQueueEmpty);

    ASSERT_TRUE(m_step.WaitForCount(2));
    ASSERT_TRUE(m_converter.WaitWhileRunning(RecordingStep::kWaitMs));
    EXPECT_EQ(m_step.Archives(), (std::vector<std::string>{"00000001.dat", "00000002.dat"}));
    EXPECT_EQ(m_converter.GetQueuedCount(), 0);
}

// The thread holds the running mutex and is about to clear the flag: the
// save's SpawnThread waits for it and then starts a new thread.
TEST_F(ConverterThreadTest, ASpawnWhileTheThreadEndsStartsAnotherThatConverts) {
    NBLockStepHarness steps;
    ASSERT_TRUE(ConvertOneAndHoldAt(steps, kStepConverterEnding));

    bool spawned = false;
    // Saves on a thread of its own because SpawnThread has to wait for the running mutex the held
    // thread owns. Called from the test's thread it would block until its 15 second timeout and
    // answer false, as the release comes later.
    std::thread saver([&] {
        m_converter.QueueAttachment(Attachment(2, "00000002.dat"));
        spawned = m_converter.SpawnThread();
    });
    // The queue is free while the flag is being cleared.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reaching 1 shows that the ending thread has already let go of the queue mutex, though it
    // still holds the running mutex.
    while (m_converter.GetQueuedCount() != 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m_converter.GetQueuedCount(), 1);
    steps.Release(kStepConverterEnding);
    saver.join();

    // Safe to read without a lock after the join. The spawn got the mutex once the flag was clear,
    // so it started a second thread.
    EXPECT_TRUE(spawned);
    ASSERT_TRUE(m_step.WaitForCount(2));
    EXPECT_EQ(m_step.Archives(), (std::vector<std::string>{"00000001.dat", "00000002.dat"}));
}

TEST_F(ConverterThreadTest, AStopEndsAfterTheAttachmentInHandAndDropsTheRest) {
    m_step.Block();
    for (int32_t id = 1; id <= 3; ++id) {
        // All three share one archive name, as this test looks at how many were converted and not
        // at which.
        m_converter.QueueAttachment(Attachment(id, "0000000X.dat"));
    }
    ASSERT_TRUE(m_converter.SpawnThread());
    ASSERT_TRUE(m_step.WaitUntilInStep());

    // StopAndWait blocks until the step returns, so it needs a thread of its own while the test
    // still holds the step.
    std::thread stopper([&] { EXPECT_TRUE(m_converter.StopAndWait()); });
    // Stopping: no new start until the stop is through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // SpawnThread answers true while the thread runs and false once the stop is asked. The step
    // must stay blocked until then, or the thread could finish attachment 1 and take 2 before it
    // sees the stop.
    while (m_converter.SpawnThread() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_step.Unblock();
    stopper.join();
    EXPECT_FALSE(m_converter.IsRunning());
    EXPECT_EQ(m_step.Archives().size(), 1u);
    // Attachments 2 and 3 were still queued when the thread ended; the successful stop swapped
    // them out.
    EXPECT_EQ(m_converter.GetQueuedCount(), 0);
    // After the stop it starts again.
    m_converter.QueueAttachment(Attachment(4, "00000004.dat"));
    EXPECT_TRUE(m_converter.SpawnThread());
    ASSERT_TRUE(m_step.WaitForCount(2));
}

TEST_F(ConverterThreadTest, AThreadThatDoesNotStopWithinTheBoundStopsAfterItsStep) {
    EXPECT_EQ(m_converter.GetStopWaitTimeout(), 60000);
    m_converter.SetStopWaitTimeout(50);
    m_step.Block();
    m_converter.QueueAttachment(Attachment(1, "00000001.dat"));
    m_converter.QueueAttachment(Attachment(2, "00000002.dat"));
    ASSERT_TRUE(m_converter.SpawnThread());
    ASSERT_TRUE(m_step.WaitUntilInStep());

    // A stop that times out leaves the request set and the queue as it is. The thread therefore
    // ends after attachment 1, although 2 is still waiting.
    EXPECT_FALSE(m_converter.StopAndWait());
    EXPECT_TRUE(m_converter.IsRunning());

    m_step.Unblock();
    ASSERT_TRUE(m_converter.WaitWhileRunning(RecordingStep::kWaitMs));
    // The thread is gone by now, so this call joins it, empties the queue and clears the stop
    // request.
    EXPECT_TRUE(m_converter.StopAndWait());
    EXPECT_EQ(m_step.Archives(), std::vector<std::string>{"00000001.dat"});
}

TEST_F(ConverterThreadTest, AStepThatThrowsIsLoggedAndTheQueueGoesOn) {
    nb_log_test::LogCapture log;
    CFileAttachmentConverterThread converter(&m_cache);
    std::vector<int32_t> seen;
    converter.SetConvertStep([&](CFileAttachment& attachment) -> bool {
        seen.push_back(attachment.GetRecordID());
        if (attachment.GetRecordID() == 1) {
            // The exception leaves the step and is caught inside the thread's loop, which goes on.
            // Attachment 1 was already out of the queue, so it is dropped and not tried again.
            throw std::runtime_error("lost connection");
        }
        return true;
    });
    converter.QueueAttachment(Attachment(1, "00000001.dat"));
    converter.QueueAttachment(Attachment(2, "00000002.dat"));
    ASSERT_TRUE(converter.SpawnThread());
    ASSERT_TRUE(converter.WaitWhileRunning(RecordingStep::kWaitMs));
    // Read without a lock of its own: the thread clears its flag and the wait reads it under the
    // same mutex, so the thread's writes are visible here.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 An unexpected error occurred in "
                        "CFileAttachmentConverterThread::ConverterThreadProc"));
}

// Its destructor cannot kill a thread stuck in its step: it abandons it, and
// the thread ends on its own state once the step returns.
TEST(ConverterDestructionTest, AThreadStuckInItsStepIsAbandonedAndEndsAlone) {
    struct Ended {
        std::promise<void> promise;
        // Runs when the last copy of the step lets go of it, which turns the end of the thread's
        // state into something the test can wait for.
        ~Ended() { promise.set_value(); }
    };
    auto ended = std::make_shared<Ended>();
    std::future<void> threadGone = ended->promise.get_future();
    RecordingStep step;
    CNimbraDbCache cache;
    auto converter = std::make_unique<CFileAttachmentConverterThread>(&cache);
    converter->SetConvertStep(
        [inner = step.Step(), ended](CFileAttachment& attachment) { return inner(attachment); });
    // Drops the test's own reference. What is left are the copies in the converter's shared state
    // and in its thread, so the future is not ready before both are gone.
    ended.reset();
    converter->SetStopWaitTimeout(50);
    step.Block();
    converter->QueueAttachment(Attachment(1, "00000001.dat"));
    converter->QueueAttachment(Attachment(2, "00000002.dat"));
    ASSERT_TRUE(converter->SpawnThread());
    ASSERT_TRUE(step.WaitUntilInStep());
    {
        nb_log_test::LogCapture log;
        // The destructor asks for the stop, waits its 50 ms, logs and detaches. The cache must
        // still exist here, because the line is logged through it.
        converter.reset();
        EXPECT_TRUE(HasLine(log.Lines(),
                            "2 The file attachment converter thread did not stop when its "
                            "project cache was destroyed.  It was abandoned."));
    }
    step.Unblock();
    // The thread's copies of its step go when it ends; the second
    // attachment is never taken.
    ASSERT_EQ(threadGone.wait_for(std::chrono::milliseconds(RecordingStep::kWaitMs)),
              std::future_status::ready);
    // The stop request is not cleared after a failed wait, so the thread leaves attachment 2 in
    // the queue and ends.
    EXPECT_EQ(step.Archives(), std::vector<std::string>{"00000001.dat"});
}

// The converter a loaded project's cache owns.

bool InitializeOn(CNimbraDbCache& cache, const nb_nimbra_test::NBTestProject& project) {
    int32_t lockStatus = 0;
    return cache.Initialize(1, project.Dir().c_str(), false, &lockStatus,
                            project.IsNative() ? 1 : 2, project.ConnectionId(),
                            nb_nimbra_test::kTestProjectUUID);
}

TEST(CacheAttachmentConverterTest, UninitializeKeepsTheTablesOpenWhileTheConverterWillNotStop) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    CNimbraDbCache cache;
    ASSERT_TRUE(InitializeOn(cache, project));
    CFileAttachmentConverterThread& converter = cache.GetAttachmentConverter();
    RecordingStep step;
    converter.SetConvertStep(step.Step());
    converter.SetStopWaitTimeout(50);
    step.Block();
    converter.QueueAttachment(Attachment(1, "00000001.dat"));
    ASSERT_TRUE(converter.SpawnThread());
    ASSERT_TRUE(step.WaitUntilInStep());

    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(cache.Uninitialize());
        // The message divides the bound by 1000 in whole numbers, so 50 ms is reported as 0
        // seconds.
        EXPECT_TRUE(HasLine(log.Lines(),
                            "2 The file attachment converter thread did not stop within 0 "
                            "seconds.  The project's tables are left open."));
    }
    // A refused Uninitialize leaves the cache loaded and its database open for the step still in
    // hand, and can be called again.
    EXPECT_TRUE(cache.IsInitialized());
    EXPECT_TRUE(cache.GetDatabase()->IsInitialized());

    step.Unblock();
    ASSERT_TRUE(converter.WaitWhileRunning(RecordingStep::kWaitMs));
    // Succeeds now because the earlier stop request made the thread end by itself after its step.
    EXPECT_TRUE(cache.Uninitialize());
    EXPECT_FALSE(cache.IsInitialized());
    EXPECT_FALSE(cache.GetDatabase()->IsInitialized());
    // Loaded again, the converter starts again.
    ASSERT_TRUE(InitializeOn(cache, project));
    converter.QueueAttachment(Attachment(2, "00000002.dat"));
    // Works only because the successful stop cleared its request; with it still set SpawnThread
    // would answer false.
    ASSERT_TRUE(converter.SpawnThread());
    // The recorder is still bound after the second load, so the count runs over both: one archive
    // before and one now.
    ASSERT_TRUE(step.WaitForCount(2));
    // Stops the converter while the recorder still exists, as it was declared after the cache and
    // is destroyed before it.
    cache.Uninitialize();
}

// An RDBMS project that keeps attachments in the database: the attachment
// operations queue what they flag, and the thread moves each archive in.
TEST(CacheAttachmentConverterTest, AnRdbmsProjectsQueuedArchivesMoveIntoItsDatabase) {
    nb_nimbra_test::NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    CNimbraDbCache cache;
    ASSERT_TRUE(InitializeOn(cache, project));
    CNimbraDatabase& db = cache.GetNimbraDatabase();
    CFileAttachmentConverterThread& converter = cache.GetAttachmentConverter();
    converter.SetConvertStep([&db](CFileAttachment& attachment) {
        // The database call answers 0 on success, while a step answers true.
        return db.ConvertFileAttachmentArchiveToDatabase(attachment.GetRecordID(), true) == 0;
    });

    // The length is given because the data holds a zero byte, where a plain C string would end
    // after the first character. The four bytes match the file size set below.
    const std::string data("a\0b\xff", 4);
    CReportedByRecord report;
    for (const char* archive : {"00000001.dat", "00000002.dat"}) {
        WriteWholeFile(project.Path(std::string("Attach/") + archive), data);
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetFileName("crash.log");
        attachment->SetArchiveFile(archive);
        attachment->SetFileSize(4);
        report.AddFileAttachment(std::move(attachment));
    }
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder) && holder.StartTransaction());
        ASSERT_TRUE(db.SaveReportedByAttachments(&report, 7, &converter, 25));
        // Committed before the thread starts, since the step hands over just a record id and the
        // row has to be found by it.
        ASSERT_TRUE(db.CommitTransactionWithFileFlushing(holder));
    }
    // Saving queues both attachments but starts no thread, so the count holds until SpawnThread.
    EXPECT_EQ(converter.GetQueuedCount(), 2);

    ASSERT_TRUE(converter.SpawnThread());
    ASSERT_TRUE(converter.WaitWhileRunning(RecordingStep::kWaitMs));
    EXPECT_EQ(project.Pg().Query("SELECT ArchvFile, AttachInDB FROM ATTACHMT ORDER BY IDRECORD"),
              "00000001.dat|1\n00000002.dat|1");
    for (const char* archive : {"00000001.dat", "00000002.dat"}) {
        // The archive was moved and not copied: its file is gone, and the content has to come from
        // the database below.
        EXPECT_FALSE(std::filesystem::exists(project.Path(std::string("Attach/") + archive)));
        CNBString path;
        ASSERT_TRUE(db.GetFileAttachmentTempFileFromDatabase(archive, path));
        // Compares all four bytes, including those after the zero.
        EXPECT_EQ(ReadWholeFile(path.GetText()), data);
        // The call above left a temporary file that the test has to remove itself.
        std::filesystem::remove(path.GetText());
    }
    cache.Uninitialize();
    EXPECT_FALSE(cache.IsInitialized());
}

}  // namespace
}  // namespace nb_converter_thread_test
