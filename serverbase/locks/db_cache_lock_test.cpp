#include "serverbase/locks/db_cache_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/log_hook.h"
#include "serverbase/locks/halvorn_db_cache_core.h"
#include "serverbase/locks/lock_step_harness.h"
#include "tests/support/thread_state.h"

namespace {

// The core with its two pure virtuals answered trivially: the lock needs
// only its mutexes, reader list and time-outs.
class TestCache : public CHalvornDbCacheCore {
public:
    explicit TestCache(int32_t boundMs = 5000) {
        CHVCacheLockTimeouts t;
        t.readRegistrationMs = boundMs;
        t.writeMutexMs = boundMs;
        t.drainMs = boundMs;
        t.drainAfterCleanUpMs = boundMs;
        t.databaseMutexMs = boundMs;
        SetLockTimeouts(t);
    }
    bool IsValidRecordLockType(int32_t&, int32_t&) override { return true; }
    void LookupUserNameByID(int32_t, CNBString& nameOut) override { nameOut.Reset(); }
};

// Bounds short enough that a failure path ends at once.
constexpr int32_t kShortMs = 30;
// Longer than any correct interleaving waits, far below the watchdog.
constexpr int32_t kLongMs = 5000;
constexpr int kWatchdogMs = 60000;

struct LogEntry {
    int32_t kind;
    std::string text;
    int32_t errorNumber;
};

// Records log entries with their error numbers, and the status reports.
class LogAndReports {
public:
    LogAndReports() {
        Current() = this;
        m_previousLog = SetLogServerMessageHook(&LogAndReports::OnLog);
        SetStatusReportHook(&LogAndReports::OnReport);
    }
    ~LogAndReports() {
        SetStatusReportHook(nullptr);
        SetLogServerMessageHook(m_previousLog);
        Current() = nullptr;
    }
    std::vector<LogEntry> Entries() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    static std::atomic<LogAndReports*>& Current() {
        static std::atomic<LogAndReports*> current{nullptr};
        return current;
    }
    static void OnLog(int32_t kind, const char* text, int32_t errorNumber, const char*,
                      const char*) {
        LogAndReports* self = Current().load();
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_entries.push_back({kind, text ? text : "", errorNumber});
    }
    static void OnReport(const char* part) {
        LogAndReports* self = Current().load();
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_reports.push_back(part ? part : "");
    }

    std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    std::vector<std::string> m_reports;
    NBLogHook m_previousLog = nullptr;
};

std::string LockFailureText(const char* mode, uint32_t threadId) {
    return std::string("Unable to obtain a CHVDbCacheLock ") + mode + " cache lock [" +
           std::to_string(threadId) + "].";
}

// One way of asking a guard for a mode, named as its failure text names it.
struct ModeRequest {
    const char* mode;
    bool (*ask)(CHVDbCacheLock&);
};
const ModeRequest kAskRead{"read", [](CHVDbCacheLock& l) { return l.ReadLock(); }};
const ModeRequest kAskIntention{"intention to write",
                                [](CHVDbCacheLock& l) { return l.IntentionToWriteLock(); }};
const ModeRequest kAskWrite{"write", [](CHVDbCacheLock& l) { return l.WriteLock(); }};

// The only entry logged is the mode's failure with this thread's id.
void ExpectOnlyLockFailure(LogAndReports& log, const char* mode) {
    const uint32_t self = NBCurrentThreadId();
    const std::vector<LogEntry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(kLogError, entries[0].kind);
    EXPECT_EQ(LockFailureText(mode, self), entries[0].text);
    EXPECT_EQ(static_cast<int32_t>(self), entries[0].errorNumber);
}

// A one-shot gate one thread opens and others wait at (bounded).
class Gate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bOpen = true;
        }
        m_cv.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(NBLockStepHarness::kWaitMs),
                             [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bOpen = false;
};

// A thread that takes something with its own guard, reports it, and holds
// it until told to let go.
class Holder {
public:
    Holder(TestCache& cache, std::function<bool(CHVDbCacheLock&)> take) {
        m_thread = std::thread([this, &cache, take] {
            CHVDbCacheLock lock(&cache);
            m_bTook = take(lock);
            m_nThreadId = NBCurrentThreadId();
            m_taken.Open();
            m_letGo.Wait();
        });
        m_taken.Wait();
    }
    ~Holder() { LetGo(); }
    void LetGo() {
        m_letGo.Open();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool Took() const { return m_bTook; }
    uint32_t ThreadId() const { return m_nThreadId; }

private:
    Gate m_taken;
    Gate m_letGo;
    bool m_bTook = false;
    uint32_t m_nThreadId = 0;
    std::thread m_thread;
};

bool HoldsWriteMutex(TestCache& cache) {
    return cache.GetWriteMutex().IsHeldByCurrentThread();
}
bool HoldsDatabaseMutex(TestCache& cache) {
    return cache.GetDatabaseMutex().IsHeldByCurrentThread();
}

// True when another thread could take the write mutex within the short bound.
bool OtherThreadGetsIntention(TestCache& cache) {
    bool got = false;
    std::thread([&] {
        CHVDbCacheLock lock(&cache);
        got = lock.IntentionToWriteLock();
    }).join();
    return got;
}

bool OtherThreadGetsDatabaseLock(TestCache& cache) {
    bool got = false;
    std::thread([&] {
        CHVDbCacheLock lock(&cache);
        got = lock.ObtainDatabaseLock();
    }).join();
    return got;
}

TEST(CacheLockTable, NullCacheRefusesEverythingQuietly) {
    LogAndReports log;
    CHVDbCacheLock lock(nullptr);
    EXPECT_FALSE(lock.ReadLock());
    EXPECT_FALSE(lock.IntentionToWriteLock());
    EXPECT_FALSE(lock.WriteLock());
    EXPECT_FALSE(lock.ObtainDatabaseLock());
    EXPECT_FALSE(lock.ConvertWriteLockToReadLock(true));
    lock.ReleaseLock();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(log.Reports().empty());
    EXPECT_EQ(0, NBCacheGuardsHeldByCurrentThread());
}

TEST(CacheLockTable, ReadRegistersOnceAndNotUnderTheWriteMutex) {
    TestCache cache;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(1, cache.GetReaderList().GetCount());
        EXPECT_FALSE(HoldsWriteMutex(cache));
    }
    EXPECT_EQ(0, cache.GetReaderList().GetCount());
    for (const bool write : {false, true}) {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(write ? lock.WriteLock() : lock.IntentionToWriteLock());
        EXPECT_TRUE(lock.ReadLock());
        EXPECT_FALSE(lock.IsReader());
        EXPECT_EQ(0, cache.GetReaderList().GetCount());
    }
}

TEST(CacheLockTable, AReaderIsRefusedIntentionAndWriteWithNothingLogged) {
    TestCache cache;
    LogAndReports log;
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.ReadLock());
    EXPECT_FALSE(lock.IntentionToWriteLock());
    EXPECT_FALSE(lock.WriteLock());
    EXPECT_TRUE(lock.IsReader());
    EXPECT_EQ(0, lock.GetWriteState());
    EXPECT_FALSE(HoldsWriteMutex(cache));
    EXPECT_TRUE(log.Entries().empty());
}

// A live reader keeps its entry however long it reads: the writer answers
// busy after its bounds, writes one status report naming the reader, and
// leaves the mutex as it found it.
TEST(CacheLockTable, ALiveReaderMakesAWriterAnswerBusy) {
    NBCallWatchdog dog("busy writer", kWatchdogMs);
    TestCache cache(kShortMs);
    Holder reader(cache, [](CHVDbCacheLock& l) { return l.ReadLock(); });
    ASSERT_TRUE(reader.Took());
    const std::string readerId = std::to_string(reader.ThreadId());
    for (const bool fromIntention : {false, true}) {
        SCOPED_TRACE(fromIntention ? "from intention" : "from none");
        LogAndReports log;
        CHVDbCacheLock lock(&cache);
        if (fromIntention) {
            ASSERT_TRUE(lock.IntentionToWriteLock());
        }
        EXPECT_FALSE(lock.WriteLock());
        EXPECT_EQ(fromIntention ? 1 : 0, lock.GetWriteState());
        EXPECT_EQ(fromIntention, HoldsWriteMutex(cache));
        EXPECT_EQ(fromIntention ? 1 : 0, NBCacheGuardsHeldByCurrentThread());
        EXPECT_EQ(1, cache.GetReaderList().GetCount());

        const std::vector<std::string> reports = log.Reports();
        ASSERT_EQ(1u, reports.size());
        EXPECT_NE(std::string::npos, reports[0].find(readerId)) << reports[0];
        ExpectOnlyLockFailure(log, "write");
    }
}

TEST(CacheLockTable, AWriterCountsAWaitOnlyWhenTheMutexIsTakenOrReadersAreIn) {
    NBCallWatchdog dog("writer waits", kWatchdogMs);
    TestCache cache(kShortMs);
    LogAndReports log;
    const int64_t before = NBCacheWriterWaits();
    {
        CHVDbCacheLock alone(&cache);
        ASSERT_TRUE(alone.WriteLock());
    }
    EXPECT_EQ(before, NBCacheWriterWaits()) << "nothing stood in its way";
    {
        CHVDbCacheLock holder(&cache);
        ASSERT_TRUE(holder.IntentionToWriteLock());
        EXPECT_FALSE(OtherThreadGetsIntention(cache));
    }
    EXPECT_EQ(before + 1, NBCacheWriterWaits()) << "the mutex was taken";
    Holder reader(cache, [](CHVDbCacheLock& l) { return l.ReadLock(); });
    ASSERT_TRUE(reader.Took());
    CHVDbCacheLock writer(&cache);
    EXPECT_FALSE(writer.WriteLock());
    EXPECT_EQ(before + 2, NBCacheWriterWaits()) << "a reader was in";
}

TEST(CacheLockTable, ReadAndIntentionFailuresLogTheirThreadAndReport) {
    NBCallWatchdog dog("refused read", kWatchdogMs);
    TestCache cache(kShortMs);
    Holder writer(cache, [](CHVDbCacheLock& l) { return l.IntentionToWriteLock(); });
    ASSERT_TRUE(writer.Took());
    for (const ModeRequest& c : {kAskRead, kAskIntention}) {
        SCOPED_TRACE(c.mode);
        LogAndReports log;
        CHVDbCacheLock lock(&cache);
        EXPECT_FALSE(c.ask(lock));
        EXPECT_FALSE(lock.IsReader());
        EXPECT_EQ(0, lock.GetWriteState());
        ExpectOnlyLockFailure(log, c.mode);
        EXPECT_EQ(1u, log.Reports().size());
    }
}

TEST(CacheLockTable, ConversionFromWriteLeavesAReaderWithTheMutexesAsAsked) {
    TestCache cache;
    for (const bool releaseDatabase : {true, false}) {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        ASSERT_TRUE(lock.ObtainDatabaseLock());
        ASSERT_TRUE(lock.ConvertWriteLockToReadLock(releaseDatabase));
        EXPECT_TRUE(lock.IsReader());
        EXPECT_EQ(0, lock.GetWriteState());
        EXPECT_FALSE(HoldsWriteMutex(cache));
        EXPECT_EQ(!releaseDatabase, HoldsDatabaseMutex(cache));
        EXPECT_EQ(1, cache.GetReaderList().GetCount());
    }
    EXPECT_EQ(0, cache.GetReaderList().GetCount());
    EXPECT_FALSE(HoldsDatabaseMutex(cache));
}

TEST(CacheLockTable, ConversionFromNoneLogsAWarning) {
    TestCache cache;
    LogAndReports log;
    CHVDbCacheLock lock(&cache);
    EXPECT_FALSE(lock.ConvertWriteLockToReadLock(true));
    EXPECT_FALSE(lock.IsReader());
    const std::vector<LogEntry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(kLogWarning, entries[0].kind);
    EXPECT_EQ("Unable to convert a CHVDbCacheLock write cache lock to a read lock.",
              entries[0].text);
}

TEST(CacheLockTable, TheDestructorReleasesInEveryState) {
    TestCache cache;
    struct Case {
        const char* name;
        std::function<bool(CHVDbCacheLock&)> take;
    };
    const std::vector<Case> cases = {
        {"reader", [](CHVDbCacheLock& l) { return l.ReadLock(); }},
        {"intention", [](CHVDbCacheLock& l) { return l.IntentionToWriteLock(); }},
        {"write", [](CHVDbCacheLock& l) { return l.WriteLock(); }},
        {"database only", [](CHVDbCacheLock& l) { return l.ObtainDatabaseLock(); }},
        {"write and database",
         [](CHVDbCacheLock& l) { return l.WriteLock() && l.ObtainDatabaseLock(); }},
        {"reader and database",
         [](CHVDbCacheLock& l) { return l.ReadLock() && l.ObtainDatabaseLock(); }},
        {"converted, database kept",
         [](CHVDbCacheLock& l) {
             return l.WriteLock() && l.ObtainDatabaseLock() && l.ConvertWriteLockToReadLock(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CHVDbCacheLock lock(&cache);
            ASSERT_TRUE(c.take(lock));
            EXPECT_EQ(1, NBCacheGuardsHeldByCurrentThread());
        }
        EXPECT_EQ(0, NBCacheGuardsHeldByCurrentThread());
        EXPECT_EQ(0, cache.GetReaderList().GetCount());
        EXPECT_FALSE(HoldsWriteMutex(cache));
        EXPECT_FALSE(HoldsDatabaseMutex(cache));
        EXPECT_TRUE(OtherThreadGetsIntention(cache));
        EXPECT_TRUE(OtherThreadGetsDatabaseLock(cache));
    }
}

// One thread nests guards on one cache: reads under write and intention,
// a write inside a write, the database mutex twice. Each inner guard
// succeeds and, released, leaves the outer one holding what it held.
TEST(CacheLockTable, NestedGuardsOnOneThread) {
    NBCallWatchdog dog("nested guards", kWatchdogMs);
    TestCache cache(kShortMs);
    struct Case {
        const char* name;
        std::function<bool(CHVDbCacheLock&)> outer;
        std::function<bool(CHVDbCacheLock&)> inner;
    };
    auto write = [](CHVDbCacheLock& l) { return l.WriteLock() && l.ObtainDatabaseLock(); };
    auto read = [](CHVDbCacheLock& l) { return l.ReadLock(); };
    const std::vector<Case> cases = {
        {"read under write", write, read},
        {"read under intention", [](CHVDbCacheLock& l) { return l.IntentionToWriteLock(); }, read},
        {"write inside a write", write, write},
        {"database mutex again", [](CHVDbCacheLock& l) { return l.ObtainDatabaseLock(); },
         [](CHVDbCacheLock& l) { return l.ObtainDatabaseLock(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHVDbCacheLock outer(&cache);
        ASSERT_TRUE(c.outer(outer));
        const int16_t state = outer.GetWriteState();
        const bool database = outer.HoldsDatabaseLock();
        {
            CHVDbCacheLock inner(&cache);
            EXPECT_TRUE(c.inner(inner));
            EXPECT_EQ(2, NBCacheGuardsHeldByCurrentThread());
        }
        EXPECT_EQ(0, cache.GetReaderList().GetCount());
        EXPECT_EQ(state != 0, HoldsWriteMutex(cache));
        EXPECT_EQ(database, HoldsDatabaseMutex(cache));
        EXPECT_EQ(state == 0, OtherThreadGetsIntention(cache));
        EXPECT_EQ(!database, OtherThreadGetsDatabaseLock(cache));
        // The outer guard goes on: an intention writes once the inner
        // read has gone.
        if (state == 1) {
            EXPECT_TRUE(outer.WriteLock());
        }
    }
}

// The database mutex is held or not whatever the three modes do.
TEST(CacheLockTable, TheDatabaseMutexIsIndependentOfTheModes) {
    NBCallWatchdog dog("database mutex", kWatchdogMs);
    TestCache cache(kShortMs);
    LogAndReports log;
    {
        Holder database(cache, [](CHVDbCacheLock& l) { return l.ObtainDatabaseLock(); });
        ASSERT_TRUE(database.Took());
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        lock.ReleaseReadLock();
        EXPECT_TRUE(lock.IntentionToWriteLock());
        EXPECT_TRUE(lock.WriteLock());
        EXPECT_FALSE(lock.ObtainDatabaseLock());
        EXPECT_EQ(2, lock.GetWriteState());
        const std::vector<LogEntry> entries = log.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(kLogError, entries[0].kind);
        EXPECT_EQ("Unable to obtain a CHVDbCacheLock database lock.", entries[0].text);
    }
    Holder writer(cache, [](CHVDbCacheLock& l) { return l.WriteLock(); });
    ASSERT_TRUE(writer.Took());
    CHVDbCacheLock lock(&cache);
    EXPECT_TRUE(lock.ObtainDatabaseLock());
}

// With the reader list busy a registration fails: a read answers false,
// and a conversion gives up the write mutex but answers false, for its
// guard then holds nothing to read under.
TEST(CacheLockTable, ABusyReaderListRefusesRegistration) {
    NBCallWatchdog dog("busy reader list", kWatchdogMs);
    TestCache cache(kShortMs);
    cache.GetReaderList().SetMutexTimeout(kShortMs);
    Gate held;
    Gate letGo;
    std::thread busy([&] {
        CNBSyncObject& listMutex = cache.GetReaderList().GetMutexForTest();
        EXPECT_TRUE(listMutex.Lock(-1));
        held.Open();
        letGo.Wait();
        listMutex.Unlock();
    });
    ASSERT_TRUE(held.Wait());
    auto count = [](LogAndReports& log, const std::string& text) {
        int n = 0;
        for (const LogEntry& e : log.Entries()) {
            n += e.kind == kLogError && e.text == text;
        }
        return n;
    };
    const std::string addFailed = "Error adding lock to the list of cache read locks.";
    {
        LogAndReports log;
        CHVDbCacheLock lock(&cache);
        EXPECT_FALSE(lock.ReadLock());
        EXPECT_FALSE(lock.IsReader());
        EXPECT_EQ(1, count(log, addFailed));
        EXPECT_EQ(1, count(log, LockFailureText("read", NBCurrentThreadId())));
        EXPECT_FALSE(HoldsWriteMutex(cache));
    }
    {
        LogAndReports log;
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.IntentionToWriteLock());
        EXPECT_FALSE(lock.ConvertWriteLockToReadLock(true));
        EXPECT_FALSE(lock.IsReader());
        EXPECT_EQ(0, lock.GetWriteState());
        EXPECT_FALSE(HoldsWriteMutex(cache));
        EXPECT_EQ(0, NBCacheGuardsHeldByCurrentThread());
        EXPECT_EQ(1, count(log, addFailed));
    }
    letGo.Open();
    busy.join();
}

// R1 reads and W intends: a new reader R2 waits while R1 reads on; after
// R1 lets go, W writes, and only then R2 enters.
TEST(CacheLockInterleaving, IntentionStopsNewReadersWhileCurrentOnesFinish) {
    NBCallWatchdog dog("intention", kWatchdogMs);
    TestCache cache(kLongMs);
    NBLockStepHarness steps;
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const char* what) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(what);
    };

    Gate r1Release;
    Gate r1Registered;
    std::thread r1([&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        r1Registered.Open();
        r1Release.Wait();
        note("R1 done");
    });
    ASSERT_TRUE(r1Registered.Wait());

    Gate wWrite;
    std::thread w([&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.IntentionToWriteLock());
        wWrite.Wait();
        EXPECT_TRUE(lock.WriteLock());
        note("W writes");
    });
    ASSERT_TRUE(steps.WaitUntilPassed(kStepWriterIntention));

    std::atomic<bool> r2In{false};
    std::thread r2([&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        r2In = true;
        note("R2 reads");
    });
    ASSERT_TRUE(steps.WaitUntilPassed(kStepReaderWaiting));
    EXPECT_FALSE(r2In.load());
    EXPECT_EQ(1, cache.GetReaderList().GetCount());

    wWrite.Open();
    ASSERT_TRUE(steps.WaitUntilPassed(kStepWriterDraining));
    EXPECT_FALSE(r2In.load());
    r1Release.Open();
    r1.join();
    w.join();
    r2.join();
    EXPECT_EQ((std::vector<std::string>{"R1 done", "W writes", "R2 reads"}), order);
}

// A reader that waits to register gets in as soon as the holder of the
// write mutex lets go, ahead of a writer queued for it earlier: it waits for
// one save, not for every save queued before it.
TEST(CacheLockInterleaving, AWaitingReaderGoesBeforeAWriterQueuedEarlier) {
    NBCallWatchdog dog("reader ahead", kWatchdogMs);
    TestCache cache(kLongMs);
    NBLockStepHarness steps;
    auto first = std::make_unique<Holder>(
        cache, [](CHVDbCacheLock& lock) { return lock.IntentionToWriteLock(); });
    ASSERT_TRUE(first->Took());

    std::atomic<pid_t> writerTid{0};
    std::atomic<bool> writerIn{false};
    Gate writerLetGo;
    std::thread writer([&] {
        writerTid = gettid();
        CHVDbCacheLock lock(&cache);
        writerIn = lock.IntentionToWriteLock();
        writerLetGo.Wait();
    });
    while (writerTid == 0) {
        std::this_thread::yield();
    }
    NBWaitUntilAsleep(writerTid);

    std::atomic<pid_t> readerTid{0};
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        readerTid = gettid();
        CHVDbCacheLock lock(&cache);
        readerIn = lock.ReadLock();
    });
    ASSERT_TRUE(steps.WaitUntilPassed(kStepReaderWaiting));
    NBWaitUntilAsleep(readerTid);

    first->LetGo();
    for (int i = 0; i < 5000 && !readerIn; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(readerIn.load()) << "the reader waits behind the queued writer";
    writerLetGo.Open();
    reader.join();
    writer.join();
    EXPECT_TRUE(writerIn.load());
}

// A thread that reads already reads again while a writer waits for it:
// the nested guard registers without the write mutex the writer holds.
TEST(CacheLockInterleaving, ANestedReadPassesAWaitingWriter) {
    NBCallWatchdog dog("nested read", kWatchdogMs);
    TestCache cache(kLongMs);
    NBLockStepHarness steps;
    CHVDbCacheLock outer(&cache);
    ASSERT_TRUE(outer.ReadLock());

    std::atomic<bool> wrote{false};
    std::thread w([&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.WriteLock());
        wrote = true;
    });
    ASSERT_TRUE(steps.WaitUntilPassed(kStepWriterDraining));
    {
        CHVDbCacheLock nested(&cache);
        EXPECT_TRUE(nested.ReadLock());
        EXPECT_EQ(0, steps.Passed(kStepReaderWaiting));
        EXPECT_EQ(2, cache.GetReaderList().GetCount());
    }
    EXPECT_FALSE(wrote.load());
    outer.ReleaseLock();
    w.join();
    EXPECT_TRUE(wrote.load());
}

// A conversion registers its reader entry before it gives up the write
// mutex: a second writer waiting for the mutex then waits for that reader.
TEST(CacheLockInterleaving, NoWriterSlipsIntoAConversion) {
    NBCallWatchdog dog("conversion", kWatchdogMs);
    TestCache cache(kLongMs);
    NBLockStepHarness steps;
    steps.HoldAt(kStepConversionRegistered);

    Gate readDone;
    Gate converted;
    std::atomic<bool> w1Reads{false};
    std::thread w1([&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.WriteLock());
        EXPECT_TRUE(lock.ConvertWriteLockToReadLock(true));
        w1Reads = true;
        converted.Open();
        readDone.Wait();
    });
    ASSERT_TRUE(steps.WaitUntilHeld(kStepConversionRegistered));
    // Between its registration and its release the converter still has
    // the write mutex.
    EXPECT_EQ(1, cache.GetReaderList().GetCount());
    std::thread([&] {
        const bool free = cache.GetWriteMutex().Lock(0);
        EXPECT_FALSE(free);
        if (free) {
            cache.GetWriteMutex().Unlock();
        }
    }).join();

    std::atomic<bool> w2Wrote{false};
    std::thread w2([&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.WriteLock());
        EXPECT_EQ(0, cache.GetReaderList().GetCount());
        w2Wrote = true;
    });
    steps.Release(kStepConversionRegistered);
    // W1 drained once before it converted. W2 may reach its drain before
    // W1 is back from the conversion, so wait for W1 to say it reads.
    ASSERT_TRUE(steps.WaitUntilPassed(kStepWriterDraining, 2));
    EXPECT_TRUE(converted.Wait());
    EXPECT_TRUE(w1Reads.load());
    EXPECT_FALSE(w2Wrote.load());
    readDone.Open();
    w1.join();
    w2.join();
    EXPECT_TRUE(w2Wrote.load());
}

// A thread reading through one guard that asks another for intention or
// write would wait for itself: it is refused at once and logged.
TEST(CacheLockInterleaving, ASelfWaitIsRefusedAtOnce) {
    NBCallWatchdog dog("self-wait", kWatchdogMs);
    TestCache cache(kLongMs);
    const bool asserts = SetCacheLockMisuseAsserts(false);
    CHVDbCacheLock reader(&cache);
    ASSERT_TRUE(reader.ReadLock());
    for (const ModeRequest& c : {kAskIntention, kAskWrite}) {
        SCOPED_TRACE(c.mode);
        LogAndReports log;
        CHVDbCacheLock lock(&cache);
        EXPECT_FALSE(c.ask(lock));
        EXPECT_EQ(0, lock.GetWriteState());
        EXPECT_FALSE(HoldsWriteMutex(cache));
        ExpectOnlyLockFailure(log, c.mode);
    }
    SetCacheLockMisuseAsserts(asserts);
}

TEST(CacheLockDeathTest, ASelfWaitAssertsInDebugBuilds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestCache cache(kLongMs);
    CHVDbCacheLock reader(&cache);
    ASSERT_TRUE(reader.ReadLock());
    CHVDbCacheLock writer(&cache);
    EXPECT_DEBUG_DEATH(writer.WriteLock(), "wait for itself");
}

// A reader whose thread ended without letting go is swept, so the writer
// gets the cache after its first drain instead of answering busy.
TEST(CacheLockInterleaving, AnEndedReadersEntryIsSwept) {
    NBCallWatchdog dog("ended reader", kWatchdogMs);
    TestCache cache(kLongMs);
    CHVCacheLockTimeouts timeouts = cache.GetLockTimeouts();
    timeouts.drainMs = kShortMs;
    cache.SetLockTimeouts(timeouts);
    LogAndReports log;

    std::unique_ptr<CHVDbCacheLock> abandoned;
    uint32_t endedId = 0;
    std::thread([&] {
        abandoned = std::make_unique<CHVDbCacheLock>(&cache);
        EXPECT_TRUE(abandoned->ReadLock());
        endedId = NBCurrentThreadId();
    }).join();
    ASSERT_EQ(1, cache.GetReaderList().GetCount());

    CHVDbCacheLock lock(&cache);
    EXPECT_TRUE(lock.WriteLock());
    EXPECT_EQ(0, cache.GetReaderList().GetCount());
    EXPECT_EQ(1u, log.Reports().size());
    const std::string swept = "Thread " + std::to_string(NBCurrentThreadId()) +
                              " deleted read lock from unused thread " + std::to_string(endedId) +
                              ".";
    bool logged = false;
    for (const LogEntry& e : log.Entries()) {
        logged = logged || (e.kind == kLogUnusualActivity && e.text == swept);
    }
    EXPECT_TRUE(logged) << swept;
    lock.ReleaseLock();
    // Its late release finds nothing to remove; done on a thread of its own,
    // as a guard belongs to one thread.
    std::thread([&] { abandoned.reset(); }).join();
    EXPECT_TRUE(lock.WriteLock());
}

// Readers check a structure's checksum while writers change it through
// intention, write and the database mutex, some turning their write into a
// read to check their own change. Built with ThreadSanitizer too.
TEST(CacheLockStress, CheckedReadersAndWriters) {
    NBCallWatchdog dog("stress", 5 * kWatchdogMs);
    TestCache cache(30000);
    constexpr int kReaders = 16;
    constexpr int kWriters = 4;
    constexpr int kReaderRounds = 400;
    constexpr int kWriterRounds = 100;
    constexpr int kSlots = 64;
    std::vector<uint64_t> slots(kSlots, 1);
    uint64_t checksum = kSlots;
    uint64_t writes = 0;
    auto consistent = [&] {
        uint64_t sum = 0;
        for (uint64_t v : slots) {
            sum += v;
        }
        return sum == checksum;
    };

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&] {
            for (int i = 0; i < kReaderRounds; ++i) {
                CHVDbCacheLock lock(&cache);
                if (!lock.ReadLock() || !consistent()) {
                    ++failures;
                }
            }
        });
    }
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < kWriterRounds; ++i) {
                CHVDbCacheLock lock(&cache);
                if (!lock.IntentionToWriteLock() || !lock.WriteLock() ||
                    !lock.ObtainDatabaseLock()) {
                    ++failures;
                    continue;
                }
                const uint64_t add = static_cast<uint64_t>(w + i + 1);
                slots[static_cast<size_t>((w * 7 + i) % kSlots)] += add;
                checksum += add;
                ++writes;
                if (i % 2 == 0 && (!lock.ConvertWriteLockToReadLock(true) || !consistent())) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(static_cast<uint64_t>(kWriters * kWriterRounds), writes);
    EXPECT_TRUE(consistent());
    EXPECT_EQ(0, cache.GetReaderList().GetCount());
}

}  // namespace
