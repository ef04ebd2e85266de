/*
 * Exercises a list of read entries that are told apart by token and tied to the thread that added
 * them: adding, nesting, deleting, sweeping, waiting until empty, giving up on a busy mutex, and
 * reporting. Several tests need an entry whose thread is still running, or one whose thread has
 * already ended, and two helpers produce those states and hand back the token and thread id.
 * Latches, not sleeps, set the order between threads. Log lines are compared word for word, so
 * message wording is part of what is checked. The last test covers a status text that goes to a
 * hook when one is set and to the log otherwise.
 */
#include "common/sync/read_lock_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "common/sync/mutex_mgr.h"

namespace {

// Long enough never to pass in a healthy run; a test that reaches it has failed.
constexpr int32_t kReaderWaitMs = 60000;
// Captured lines carry a number and a blank before the message, so this has them too. The report
// in the busy-mutex test holds the same sentence without them.
const std::string kBusyLine = "2 Could not get lock on ZazizLocksByThreadIdList mutex.";

CHVDateTime SecondsAgo(double seconds) {
    CHVDateTime when(CHVBaseDateTime::kKindNow);
    when.AddSecondsCount(-seconds);
    return when;
}

// A thread that registers a read entry and keeps running until released.
class LiveReader {
public:
    // The wait in the body keeps the constructor from returning until the thread has stored its id
    // and token, so a test can read both fields without further locking.
    LiveReader(CHVZazizLocksByThreadIdList& list, const CHVDateTime& when)
        : m_thread([this, &list, when] {
              m_nThreadId = NBCurrentThreadId();
              m_nToken = list.AddLock(when);
              m_registered.count_down();
              m_release.wait();
          }) {
        m_registered.wait();
    }
    ~LiveReader() {
        // The release must come before the join, or the join would wait forever. The entry is not
        // deleted here: unless the test removes it, it stays in the list and belongs to an ended
        // thread.
        m_release.count_down();
        m_thread.join();
    }
    // Written once by the reader thread before it counts down m_registered, and only read after
    // that.
    uint64_t m_nToken = 0;
    uint32_t m_nThreadId = 0;

private:
    std::latch m_registered{1}, m_release{1};
    // Has to stay the last member. Members are initialised in declaration order, and the thread
    // uses both latches and writes both fields as soon as it starts; a field initialised after it
    // could be reset to 0.
    std::thread m_thread;
};

// Registers an entry on a thread that then ends; its thread id.
uint32_t AddFromEndedThread(CHVZazizLocksByThreadIdList& list, uint64_t& token) {
    uint32_t threadId = 0;
    // The join makes both results visible here and guarantees the thread is gone on return, so the
    // entry left behind is one a sweep has to remove.
    std::thread([&] {
        threadId = NBCurrentThreadId();
        token = list.AddLock(CHVDateTime(CHVBaseDateTime::kKindNow));
    }).join();
    return threadId;
}

TEST(CHVZazizLocksByThreadIdListTest, EntriesAreAddedAndDeletedByToken) {
    CHVZazizLocksByThreadIdList list;
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    // The same thread and time twice: two entries, told apart by their tokens.
    const uint64_t a = list.AddLock(now);
    const uint64_t b = list.AddLock(now);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.HasEntryOfCurrentThread());

    EXPECT_FALSE(list.DeleteLock(0));
    // Meant to match neither entry: tokens 1 and 2, for example, would give 4.
    EXPECT_FALSE(list.DeleteLock(a + b + 1));
    EXPECT_TRUE(list.DeleteLock(a));
    EXPECT_FALSE(list.DeleteLock(a));
    // Deleting one of the thread's two entries must not make the thread look like a non-reader.
    EXPECT_TRUE(list.HasEntryOfCurrentThread());
    EXPECT_TRUE(list.DeleteLock(b));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.HasEntryOfCurrentThread());
}

TEST(CHVZazizLocksByThreadIdListTest, NestedAddNeedsAnEntryOfTheSameThread) {
    CHVZazizLocksByThreadIdList list;
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    // 0 is the failure value, and the count below shows that a refused nested add leaves no entry
    // behind.
    EXPECT_EQ(list.AddNestedLock(now), 0u);
    EXPECT_EQ(list.GetCount(), 0);

    LiveReader other(list, now);
    ASSERT_NE(other.m_nToken, 0u);
    // Another thread's entry does not make this thread's read a nested one.
    EXPECT_FALSE(list.HasEntryOfCurrentThread());
    EXPECT_EQ(list.AddNestedLock(now), 0u);
    EXPECT_EQ(list.GetCount(), 1);

    const uint64_t outer = list.AddLock(now);
    const uint64_t nested = list.AddNestedLock(now);
    ASSERT_NE(nested, 0u);
    EXPECT_NE(nested, outer);
    // The three are the other reader's entry, the outer one and the nested one.
    EXPECT_EQ(list.GetCount(), 3);
    // With the outer entry gone the nested one still counts as this thread's.
    EXPECT_TRUE(list.DeleteLock(outer));
    EXPECT_NE(list.AddNestedLock(now), 0u);
}

TEST(CHVZazizLocksByThreadIdListTest, SweepRemovesEndedThreadsAndKeepsLiveOldOnes) {
    CHVZazizLocksByThreadIdList list;
    nb_log_test::LogCapture log;
    // A live reader an hour old is never expired.
    LiveReader old(list, SecondsAgo(3600));
    // This thread is alive as well, so its two-hour-old entry must also survive. What decides is
    // whether the thread still runs, not the entry's age.
    const uint64_t mine = list.AddLock(SecondsAgo(7200));
    uint64_t endedToken = 0;
    const uint32_t endedId = AddFromEndedThread(list, endedToken);
    ASSERT_NE(endedToken, 0u);
    EXPECT_EQ(list.GetCount(), 3);

    // The return value is the number of entries removed: one of the three, the ended thread's.
    EXPECT_EQ(list.CleanUpInvalidLocks(), 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.DeleteLock(endedToken));
    // The first id is the sweeping thread, here the test's own; the second is the thread whose
    // entry was removed.
    const std::vector<std::string> expected = {"4 Thread " + std::to_string(gettid()) +
                                               " deleted read lock from unused thread " +
                                               std::to_string(endedId) + "."};
    EXPECT_EQ(log.Lines(), expected);

    // Nothing more to sweep, nothing more logged.
    EXPECT_EQ(list.CleanUpInvalidLocks(), 0);
    // Lines() still includes the line from the first sweep, so a size of 1 means the second sweep
    // added none.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(list.DeleteLock(old.m_nToken));
    EXPECT_TRUE(list.DeleteLock(mine));
}

TEST(CHVZazizLocksByThreadIdListTest, LivenessExpiresWhenItsThreadEnds) {
    std::weak_ptr<const void> other;
    uint32_t otherId = 0;
    std::thread([&] {
        // A weak pointer keeps nothing alive, so holding it outside the thread does not delay the
        // expiry checked after the join.
        other = NBCurrentThreadLiveness();
        otherId = NBCurrentThreadId();
        EXPECT_FALSE(other.expired());
    }).join();
    EXPECT_TRUE(other.expired());
    EXPECT_NE(otherId, NBCurrentThreadId());
    EXPECT_EQ(NBCurrentThreadId(), static_cast<uint32_t>(gettid()));
    EXPECT_FALSE(NBCurrentThreadLiveness().expired());
}

TEST(CHVZazizLocksByThreadIdListTest, WaitUntilEmptyWakesOnTheLastRemoval) {
    // Each way of emptying the list, done by another thread while this one waits.
    const std::vector<
        std::pair<const char*, std::function<void(CHVZazizLocksByThreadIdList&, uint64_t)>>>
        removals = {
            {"DeleteLock", [](auto& list, uint64_t token) { list.DeleteLock(token); }},
            {"CleanUpInvalidLocks", [](auto& list, uint64_t) { list.CleanUpInvalidLocks(); }},
            {"EmptyListAndDeleteContents",
             [](auto& list, uint64_t) { list.EmptyListAndDeleteContents(); }},
        };
    for (const auto& [name, remove] : removals) {
        CHVZazizLocksByThreadIdList list;
        uint64_t token = 0;
        AddFromEndedThread(list, token);  // swept by CleanUpInvalidLocks
        ASSERT_NE(token, 0u);
        // A timeout of 0 only looks: the entry is still there, so the answer is false.
        EXPECT_FALSE(list.WaitUntilEmpty(0)) << name;
        std::latch waiting(1);
        // The init-capture gives the thread its own copy of the function that the structured
        // binding names.
        std::thread remover([&, remove = remove] {
            waiting.wait();
            remove(list, token);
        });
        // The latch only keeps the remover from starting earlier. The removal may land before the
        // wait begins or during it, and both must give true.
        waiting.count_down();
        EXPECT_TRUE(list.WaitUntilEmpty(kReaderWaitMs)) << name;
        remover.join();
        EXPECT_EQ(list.GetCount(), 0) << name;
    }
}

TEST(CHVZazizLocksByThreadIdListTest, WaitUntilEmptyTimesOutWhileAnEntryStays) {
    CHVZazizLocksByThreadIdList list;
    // An empty list answers true even when there is no time to wait, or a negative one.
    EXPECT_TRUE(list.WaitUntilEmpty(0));
    EXPECT_TRUE(list.WaitUntilEmpty(-1));
    const uint64_t first = list.AddLock(CHVDateTime(CHVBaseDateTime::kKindNow));
    const uint64_t second = list.AddLock(CHVDateTime(CHVBaseDateTime::kKindNow));
    EXPECT_FALSE(list.WaitUntilEmpty(20));
    EXPECT_TRUE(list.DeleteLock(first));
    EXPECT_FALSE(list.WaitUntilEmpty(20));  // one of two removed is not empty
    EXPECT_TRUE(list.DeleteLock(second));
    EXPECT_TRUE(list.WaitUntilEmpty(0));
}

TEST(CHVZazizLocksByThreadIdListTest, BusyMutexFailsEveryOperationWithItsText) {
    CHVZazizLocksByThreadIdList list;
    const uint64_t token = list.AddLock(CHVDateTime(CHVBaseDateTime::kKindNow));
    // Set after the first entry is in, so that the calls below give up quickly while the holder
    // keeps the mutex.
    list.SetMutexTimeout(10);
    std::latch held(1), done(1);
    // Another thread holds the mutex, so the calls would be refused even by a mutex that lets its
    // owner in again.
    std::thread holder([&] {
        CNBMutexMgr guard(&list.GetMutexForTest());
        EXPECT_TRUE(guard.GetLock(kReaderWaitMs));
        held.count_down();
        done.wait();
    });
    held.wait();
    nb_log_test::LogCapture log;
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    EXPECT_EQ(list.AddLock(now), 0u);
    EXPECT_EQ(list.AddNestedLock(now), 0u);
    EXPECT_FALSE(list.DeleteLock(token));
    EXPECT_EQ(list.CleanUpInvalidLocks(), 0);
    EXPECT_FALSE(list.HasEntryOfCurrentThread());
    // Returns nothing, so its log line and the entry that survives are the only evidence that it
    // gave up.
    list.EmptyListAndDeleteContents();
    CNBString report;
    list.AppendReport(report);
    EXPECT_STREQ(report.GetText(), "Could not get lock on ZazizLocksByThreadIdList mutex.\r\n");
    // Seven calls were made with the mutex held, the report included, and each logs the line once.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(7, kBusyLine));
    done.count_down();
    holder.join();

    // Nothing changed while the list was busy.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.DeleteLock(token));
}

TEST(CHVZazizLocksByThreadIdListTest, ReportShowsEachEntryOldestFirstWithItsAge) {
    CHVZazizLocksByThreadIdList list;
    CNBString report;
    list.AppendReport(report);
    EXPECT_STREQ(report.GetText(), "");

    LiveReader reader(list, SecondsAgo(90));
    const CHVDateTime mine = SecondsAgo(5);
    list.AddLock(mine);
    list.AppendReport(report);

    const std::string text = report.GetText();
    const size_t firstEnd = text.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos) << text;
    const std::string lines[2] = {text.substr(0, firstEnd), text.substr(firstEnd + 2)};
    const uint32_t ids[2] = {reader.m_nThreadId, NBCurrentThreadId()};
    const double ages[2] = {90, 5};
    for (int i = 0; i < 2; ++i) {
        unsigned id = 0;
        char when[32] = {};
        double age = -1;
        // The width 31 leaves room in when[32] for the terminating zero. All three conversions
        // have to succeed.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), " Read lock: Thread: %u Since: %31s [%lf secs]",
                              &id, when, &age),
                  3)
            << lines[i];
        EXPECT_EQ(id, ids[i]);
        EXPECT_EQ(std::string(when).size(), 25u) << when;  // yyyy-mm-ddThh:mm:ss-00:00
        EXPECT_GE(age, ages[i]);
        // The wide upper margin allows for a slow run; the lower bound is the strict one.
        EXPECT_LT(age, ages[i] + 3600);
    }
    CNBString mineText;
    mine.GetXmlText(mineText);
    EXPECT_NE(lines[1].find(mineText.GetText()), std::string::npos) << lines[1];
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Readers coming and going while sweeps and reports run: no live reader's
// entry is swept, and the list ends empty.
TEST(CHVZazizLocksByThreadIdListTest, ConcurrentReadersSweepsAndReportsAgree) {
    constexpr int kReaders = 4;
    constexpr int kRounds = 200;
    CHVZazizLocksByThreadIdList list;
    nb_log_test::LogCapture log;
    std::atomic<int> running{kReaders};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                const CHVDateTime now(CHVBaseDateTime::kKindNow);
                const uint64_t outer = list.AddLock(now);
                const uint64_t nested = list.AddNestedLock(now);
                // The outer entry belongs to this running thread, so the nested add must find it
                // even while the main thread is sweeping.
                EXPECT_NE(nested, 0u);
                EXPECT_TRUE(list.DeleteLock(nested));
                EXPECT_TRUE(list.DeleteLock(outer));
            }
            // Counted down after the last delete, so when the loop below ends every entry has
            // already been removed by its owner.
            --running;
        });
    }
    int32_t swept = 0;
    while (running > 0) {
        swept += list.CleanUpInvalidLocks();
        CNBString report;
        list.AppendReport(report);
        list.WaitUntilEmpty(0);
    }
    for (auto& reader : readers) {
        reader.join();
    }
    // Each reader deletes its own entries before it ends, so anything swept would have been taken
    // from a live thread.
    EXPECT_EQ(swept, 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(list.WaitUntilEmpty(0));
}

std::vector<std::string> g_reports;

void CaptureReport(const char* callerPart) {
    // Stored as a std::string, so the test can compare the text after the call has returned.
    g_reports.push_back(callerPart);
}

TEST(StatusReportTest, HookGetsTheCallersPartElseItIsLogged) {
    nb_log_test::LogCapture log;
    GenerateStatusReport("cache part");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"4 cache part"});

    g_reports.clear();
    SetStatusReportHook(&CaptureReport);
    GenerateStatusReport("second part");
    // Taken out again so that later reports in this process do not reach CaptureReport.
    SetStatusReportHook(nullptr);
    EXPECT_EQ(g_reports, std::vector<std::string>{"second part"});
    // Still only the first report's line: a text given to the hook is not logged as well.
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
