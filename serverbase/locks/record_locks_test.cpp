/*
 * Exercises the record locks of a cache through its public calls: taking, refusing, checking,
 * releasing and sweeping them, plus the project administrator lock. Expected locks are written as
 * small literals whose four-character types become integer codes before each call, and results
 * come back as strings such as "5 dfct s1", so expected and actual locks compare as text. The
 * fixture pairs one cache with a fake session road that records fan-outs and answers whether a
 * session is alive. Tests about timing add threads, a step harness that stops the sweep midway, or
 * a writer that keeps the cache busy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "model/items/tracked_item.h"
#include "serverbase/locks/cache_core_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/lock_step_harness.h"
#include "serverbase/locks/session_road_test_support.h"

namespace {

// Shared by the record locks taken here, so it is the session id that tells holders apart; the
// table checks that the copied holder carries it.
constexpr int32_t kUser = 9;
// Log lines are compared whole, so the leading "2 " belongs to the expected text.
const char* const kInvalidRequested = "2 An invalid lock record type was requested.";
const char* const kInvalidChecked = "2 An invalid lock record type was being checked.";

// The type points at a literal of four characters. Tests compare locks through Describe, which
// looks at the characters and not at the address.
struct Lock {
    int32_t recordId;
    const char* type;
    int32_t sessionId;
    bool operator==(const Lock&) const = default;
};

// Packs the first four characters with the first in the top byte: "cust" becomes 0x63757374. Going
// through uint8_t keeps a negative char from spreading its sign bits over the other bytes. The
// argument must have at least four characters; further ones are ignored.
int32_t Code(const char* type) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(type[0])) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(type[1])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(type[2])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(type[3])));
}

// Inverse of Code, so that failures print "cust" and not a number. For 0x63757374 the shift of 24
// yields 0x63, 'c', and the last shift of 0 yields 0x74, 't'.
std::string Name(int32_t code) {
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i) {
        name[i] = static_cast<char>((static_cast<uint32_t>(code) >> (24 - 8 * i)) & 0xff);
    }
    return name;
}

// Must produce the same layout as the overload for Lock, because a holder copied out of the cache
// is compared with an expected literal through the pair.
std::string Describe(const CRecordLock& lock) {
    return std::to_string(lock.GetRecordId()) + " " + Name(lock.GetRecordType()) + " s" +
           std::to_string(lock.GetSessionId());
}

std::string Describe(const Lock& lock) {
    return std::to_string(lock.recordId) + " " + lock.type + " s" + std::to_string(lock.sessionId);
}

class RecordLocksTest : public ::testing::Test {
protected:
    // For set-up locks that must be granted, so no holder copy is requested. A failed ASSERT
    // leaves this helper only; the calling test runs on with the failure recorded.
    void Take(const Lock& lock) {
        ASSERT_TRUE(cache.GetRecordLockForUserSession(lock.recordId, Code(lock.type), kUser,
                                                      lock.sessionId, nullptr))
            << Describe(lock);
    }
    // Every lock the cache holds, in order, as IsRecordLockedBy sees them.
    std::vector<std::string> HeldLocks(const std::vector<Lock>& candidates) {
        // The result follows the order of the candidates and can contain nothing else: a lock that
        // is not among them goes unnoticed, so callers list the ones that must be gone as well.
        std::vector<std::string> held;
        for (const Lock& lock : candidates) {
            if (cache.IsRecordLockedBy(lock.recordId, Code(lock.type), lock.sessionId)) {
                held.push_back(Describe(lock));
            }
        }
        return held;
    }

    // Declared before the cache, so it is installed as session road before the cache is built and
    // is removed after the cache is destroyed.
    NBFakeSessionRoad road;
    NBTestCacheCore cache;
};

// What each request meets and leaves behind.
struct LockCase {
    const char* name;
    // Taken in this order, and each must be granted, so the entries may not conflict with one
    // another.
    std::vector<Lock> before;
    Lock request;
    bool granted;
    // The copy the refused caller receives.
    std::optional<Lock> holder;
    // Locks to look for afterwards (normalised as any check is), and which of
    // them are held.
    std::vector<Lock> probes;
    // Must be listed in the order of the probes, since the two lists are compared element by
    // element. With both empty, a case tests just the grant and the reported holder.
    std::vector<Lock> held;
};

TEST_F(RecordLocksTest, LockTable) {
    // The first row shows normalisation: session 1 takes 42 'cust', session 2 is refused 42
    // 'user', and the reported holder reads "42 user s1". The second shows a configuration type:
    // 77 'dbop' is found under record 1 as well. The group rows show all or nothing: a 'wflw'
    // request that meets a held 'wtrn' leaves none of 'wflw', 'wste', 'wevt' or 'fdef' behind.
    const std::vector<LockCase> cases = {
        {"a customer locks its user",
         {{42, "cust", 1}},
         {42, "user", 2},
         false,
         Lock{42, "user", 1},
         {{42, "cust", 1}, {42, "user", 1}, {42, "user", 2}},
         {{42, "cust", 1}, {42, "user", 1}}},
        {"configuration types lock record 1",
         {},
         {77, "dbop", 1},
         true,
         std::nullopt,
         {{1, "dbop", 1}, {77, "dbop", 1}, {1, "dbop", 2}},
         {{1, "dbop", 1}, {77, "dbop", 1}}},
        {"'fres' and 'reso' are configuration types",
         {{3, "fres", 1}},
         {9, "reso", 2},
         true,
         std::nullopt,
         {{1, "fres", 1}, {1, "reso", 2}},
         {{1, "fres", 1}, {1, "reso", 2}}},
        {"the same session is refused with its own lock",
         {{5, "dfct", 1}},
         {5, "dfct", 1},
         false,
         Lock{5, "dfct", 1},
         {{5, "dfct", 1}},
         {{5, "dfct", 1}}},
        {"another record of the type is free",
         {{5, "dfct", 1}},
         {6, "dfct", 2},
         true,
         std::nullopt,
         {{5, "dfct", 1}, {6, "dfct", 2}},
         {{5, "dfct", 1}, {6, "dfct", 2}}},
        {"'fdef' blocks 'cudf'",
         {{1, "fdef", 1}},
         {1, "cudf", 2},
         false,
         Lock{1, "fdef", 1},
         {},
         {}},
        {"'fdef' blocks 'fldn'",
         {{1, "fdef", 1}},
         {1, "fldn", 2},
         false,
         Lock{1, "fdef", 1},
         {},
         {}},
        {"'fdef' blocks 'fldd'",
         {{1, "fdef", 1}},
         {1, "fldd", 2},
         false,
         Lock{1, "fdef", 1},
         {},
         {}},
        {"'fdef' blocks 'eddi'",
         {{1, "fdef", 1}},
         {1, "eddi", 2},
         false,
         Lock{1, "fdef", 1},
         {},
         {}},
        {"'cudf' blocks 'fdef'",
         {{1, "cudf", 1}},
         {1, "fdef", 2},
         false,
         Lock{1, "cudf", 1},
         {},
         {}},
        {"'fldn' blocks 'fdef'",
         {{1, "fldn", 1}},
         {1, "fdef", 2},
         false,
         Lock{1, "fldn", 1},
         {},
         {}},
        {"'fldd' blocks 'fdef'",
         {{1, "fldd", 1}},
         {1, "fdef", 2},
         false,
         Lock{1, "fldd", 1},
         {},
         {}},
        {"'eddi' blocks 'fdef'",
         {{1, "eddi", 1}},
         {1, "fdef", 2},
         false,
         Lock{1, "eddi", 1},
         {},
         {}},
        {"'fldn' and 'wste' live side by side",
         {{1, "fldn", 1}},
         {1, "wste", 2},
         true,
         std::nullopt,
         {{1, "fldn", 1}, {1, "wste", 2}},
         {{1, "fldn", 1}, {1, "wste", 2}}},
        {"a held 'wtrn' leaves no part of the workflow group",
         {{3, "dfct", 1}, {1, "wtrn", 2}},
         {1, "wflw", 1},
         false,
         Lock{1, "wtrn", 2},
         {{3, "dfct", 1},
          {1, "wflw", 1},
          {1, "wste", 1},
          {1, "wevt", 1},
          {1, "wtrn", 2},
          {1, "fdef", 1}},
         {{3, "dfct", 1}, {1, "wtrn", 2}}},
        {"a group is refused by its own session's part",
         {{1, "prio", 1}},
         {1, "fldr", 1},
         false,
         Lock{1, "prio", 1},
         {{1, "fldr", 1}, {1, "type", 1}, {1, "prio", 1}},
         {{1, "prio", 1}}},
        {"the workflow group takes five types",
         {},
         {1, "wflw", 1},
         true,
         std::nullopt,
         {{1, "wflw", 1},
          {1, "wste", 1},
          {1, "wevt", 1},
          {1, "wtrn", 1},
          {1, "fdef", 1},
          {1, "fldr", 1}},
         {{1, "wflw", 1}, {1, "wste", 1}, {1, "wevt", 1}, {1, "wtrn", 1}, {1, "fdef", 1}}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache per row keeps the locks of one case from blocking the next; the fixture's cache
        // is not touched here.
        NBTestCacheCore fresh;
        for (const Lock& lock : c.before) {
            ASSERT_TRUE(fresh.GetRecordLockForUserSession(lock.recordId, Code(lock.type), kUser,
                                                          lock.sessionId, nullptr));
        }
        // Starts out non-null on purpose: a granted request has to reset the pointer, which a null
        // start could not show.
        std::unique_ptr<CRecordLock> holder = std::make_unique<CRecordLock>();
        EXPECT_EQ(fresh.GetRecordLockForUserSession(c.request.recordId, Code(c.request.type), kUser,
                                                    c.request.sessionId, &holder),
                  c.granted);
        if (c.holder) {
            // Must be fatal, as the next lines dereference the holder; it also ends the remaining
            // rows.
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(Describe(*holder), Describe(*c.holder));
            EXPECT_EQ(holder->GetUserId(), kUser);
            EXPECT_TRUE(holder->GetLockTime().IsSet());
        } else {
            EXPECT_EQ(holder, nullptr);
        }
        std::vector<std::string> held;
        std::vector<std::string> expected;
        // Probes that should not be held matter as much as the others. In the first row "42 user
        // s2" is asked about and must stay out of the result.
        for (const Lock& probe : c.probes) {
            if (fresh.IsRecordLockedBy(probe.recordId, Code(probe.type), probe.sessionId)) {
                held.push_back(Describe(probe));
            }
        }
        for (const Lock& lock : c.held) {
            expected.push_back(Describe(lock));
        }
        EXPECT_EQ(held, expected);
    }
}

TEST_F(RecordLocksTest, AnUnknownTypeIsRefusedAndLogged) {
    // Has to exist before the first call, since the test counts the lines of all five calls.
    nb_log_test::LogCapture log;
    std::unique_ptr<CRecordLock> holder;
    EXPECT_FALSE(cache.GetRecordLockForUserSession(5, Code("xxxx"), kUser, 1, &holder));
    EXPECT_EQ(holder, nullptr);
    EXPECT_FALSE(cache.IsRecordLocked(5, Code("xxxx"), nullptr));
    EXPECT_FALSE(cache.IsRecordLockedBy(5, Code("xxxx"), 1));
    // Id -1 passes as a new record for a known type, so this shows that an unknown type is refused
    // even then.
    EXPECT_FALSE(cache.IsRecordNewOrLockedByUserSession(-1, Code("xxxx"), 1));
    // Nothing can be said about the type, so a deletion may not go ahead.
    EXPECT_FALSE(cache.IsRecordNotLocked(5, Code("xxxx")));
    // One line per call, in call order: the request logs its own text, the four checks share the
    // other.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{kInvalidRequested, kInvalidChecked, kInvalidChecked,
                                        kInvalidChecked, kInvalidChecked}));
}

TEST_F(RecordLocksTest, ChecksSeeConflictsAndCopyTheHolder) {
    Take({1, "fdef", 3});
    Take({5, "cust", 4});
    std::unique_ptr<CRecordLock> holder;
    EXPECT_TRUE(cache.IsRecordLocked(1, Code("fldd"), &holder));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Describe(*holder), "1 fdef s3");
    EXPECT_FALSE(cache.IsRecordNotLocked(1, Code("cudf")));
    EXPECT_FALSE(cache.IsRecordNotLocked(5, Code("user")));
    EXPECT_TRUE(cache.IsRecordNotLocked(6, Code("user")));
    // The pointer still holds the copy from the 'fldd' check; a check that finds nothing must
    // clear it.
    EXPECT_FALSE(cache.IsRecordLocked(6, Code("user"), &holder));
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(cache.IsRecordLockedBy(5, Code("cust"), 4));
    EXPECT_FALSE(cache.IsRecordLockedBy(5, Code("user"), 3));
    Take({77, "dbop", 4});
    // The lock taken for record 77 is stored under record 1, so a question about record 3 meets it
    // too and the copy reads "1 dbop s4".
    EXPECT_TRUE(cache.IsRecordLocked(3, Code("dbop"), &holder));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Describe(*holder), "1 dbop s4");
    // The field-definition lock does not hold its parts.
    EXPECT_FALSE(cache.IsRecordLockedBy(1, Code("fldd"), 3));

    // Id -1 stands for a record not yet stored, so session 8 passes without any lock.
    EXPECT_TRUE(cache.IsRecordNewOrLockedByUserSession(-1, Code("dfct"), 8));
    EXPECT_TRUE(cache.IsRecordNewOrLockedByUserSession(5, Code("cust"), 4));
    // Record 40 was never locked, but 'fdef' is normalised to record 1, which session 3 holds.
    EXPECT_TRUE(cache.IsRecordNewOrLockedByUserSession(40, Code("fdef"), 3));
    // The record is locked as 'user', but by session 4, so session 3 does not pass.
    EXPECT_FALSE(cache.IsRecordNewOrLockedByUserSession(5, Code("user"), 3));
}

// Deletions check under their own write lock.
TEST_F(RecordLocksTest, ChecksRunUnderTheCallersWriteLock) {
    Take({5, "dfct", 1});
    // The same thread keeps this write lock during the checks below, so they have to work inside
    // it and not wait for it.
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.WriteLock());
    EXPECT_FALSE(cache.IsRecordNotLocked(5, Code("dfct")));
    EXPECT_TRUE(cache.IsRecordNotLocked(6, Code("dfct")));
    EXPECT_TRUE(cache.IsRecordLockedBy(5, Code("dfct"), 1));
    // Takes the caller's lock object, because the release happens under the write lock already
    // held.
    cache.ReleaseRecordLockPrivate(lock, 5, Code("dfct"), 1);
    EXPECT_TRUE(cache.IsRecordNotLocked(5, Code("dfct")));
    // Read last, so it covers the checks and the release: none of them may change the state of the
    // caller's lock.
    EXPECT_EQ(lock.GetWriteState(), 2);
}

TEST_F(RecordLocksTest, ThePrivateReleaseNeedsTheCallersWriteIntention) {
    Take({5, "dfct", 1});
    CHVDbCacheLock reader(&cache);
    ASSERT_TRUE(reader.ReadLock());
    // In debug builds the call must die with output matching "GetWriteState"; it runs in a child
    // process, so this cache stays intact. With NDEBUG the statement is simply executed and no
    // death is expected.
    EXPECT_DEBUG_DEATH(cache.ReleaseRecordLockPrivate(reader, 5, Code("dfct"), 1), "GetWriteState");
}

TEST_F(RecordLocksTest, ReleasingAGroupFreesItWholeAndNotifiesOnce) {
    // Both sessions are registered so that the fan-out has receivers; the releasing session must
    // get the notice too.
    road.AddSession(1, cache.GetProjectId());
    road.AddSession(2, cache.GetProjectId());
    Take({1, "fldr", 1});
    Take({1, "wste", 2});
    Take({7, "dfct", 1});
    // The 'fldr' group accounts for the first ten entries, 'fdef' among them. The last two are
    // unrelated locks that must survive the release.
    const std::vector<Lock> probes = {{1, "fldr", 1}, {1, "type", 1}, {1, "prio", 1},
                                      {1, "sevr", 1}, {1, "prod", 1}, {1, "comp", 1},
                                      {1, "usta", 1}, {1, "rpro", 1}, {1, "vrsn", 1},
                                      {1, "fdef", 1}, {1, "wste", 2}, {7, "dfct", 1}};
    EXPECT_EQ(HeldLocks(probes).size(), probes.size());

    // Another session's release leaves the group alone.
    EXPECT_TRUE(cache.ReleaseRecordLock(1, Code("fldr"), 2));
    // The foreign release reports success although it removes nothing. The single notice expected
    // at the end shows that it sent none either.
    EXPECT_EQ(HeldLocks(probes).size(), probes.size());

    EXPECT_TRUE(cache.ReleaseRecordLock(1, Code("fldr"), 1));
    EXPECT_EQ(HeldLocks(probes), (std::vector<std::string>{"1 wste s2", "7 dfct s1"}));
    // One notice under the type the caller named, not one for each of the ten types freed.
    const NBFakeSessionRoad::Notice released{1, Code("fldr"), kChangeLockReleased};
    EXPECT_EQ(road.PendingFor(1), std::vector<NBFakeSessionRoad::Notice>{released});
    EXPECT_EQ(road.PendingFor(2), std::vector<NBFakeSessionRoad::Notice>{released});
}

TEST_F(RecordLocksTest, ReleasingNamesTheCallersRecordAndSkipsIdMinusOne) {
    road.AddSession(1, cache.GetProjectId());
    Take({42, "cust", 1});
    EXPECT_FALSE(cache.ReleaseRecordLock(-1, Code("user"), 1));
    EXPECT_TRUE(road.PendingFor(1).empty());
    // The lock is still there, which shows that the refused call with -1 did not reach record 42.
    EXPECT_FALSE(cache.IsRecordNotLocked(42, Code("user")));

    EXPECT_TRUE(cache.ReleaseRecordLock(42, Code("cust"), 1));
    EXPECT_TRUE(cache.IsRecordNotLocked(42, Code("user")));
    // The notice says 'cust', as the caller did, although the cache keeps the lock as 'user'.
    EXPECT_EQ(road.PendingFor(1),
              (std::vector<NBFakeSessionRoad::Notice>{{42, Code("cust"), kChangeLockReleased}}));
}

TEST_F(RecordLocksTest, ReleasingEverythingOfASessionNotifiesEachLock) {
    road.AddSession(1, cache.GetProjectId());
    Take({5, "dfct", 1});
    Take({6, "dfct", 2});
    Take({1, "dbop", 1});
    EXPECT_TRUE(cache.ReleaseAllRecordLocksForUserSession(1));
    EXPECT_EQ(HeldLocks({{5, "dfct", 1}, {6, "dfct", 2}, {1, "dbop", 1}}),
              std::vector<std::string>{"6 dfct s2"});
    // Walked from the last lock to the first.
    EXPECT_EQ(road.PendingFor(1),
              (std::vector<NBFakeSessionRoad::Notice>{{1, Code("dbop"), kChangeLockReleased},
                                                      {5, Code("dfct"), kChangeLockReleased}}));
    // Both notices travel in one fan-out. The second call finds nothing to release, still succeeds
    // and must not send an empty one.
    EXPECT_EQ(road.FanOutCount(), 1);
    EXPECT_TRUE(cache.ReleaseAllRecordLocksForUserSession(1));
    EXPECT_EQ(road.FanOutCount(), 1);
}

TEST_F(RecordLocksTest, AWriterElsewhereMakesTakingAndReleasingFail) {
    Take({5, "dfct", 1});
    nb_log_test::LogCapture log;
    {
        // Scoped so that the writer is gone before the checks after the block consult the cache.
        NBWriterElsewhere writer(cache);
        ASSERT_TRUE(writer.Holds());
        // Record 6 is free, so the refusal can come only from the busy cache and not from a
        // conflict.
        EXPECT_FALSE(cache.GetRecordLockForUserSession(6, Code("dfct"), kUser, 1, nullptr));
        EXPECT_FALSE(cache.ReleaseRecordLock(5, Code("dfct"), 1));
        EXPECT_FALSE(cache.ReleaseAllRecordLocksForUserSession(1));
    }
    // A failed release must leave the lock in place, and the failed request must leave none
    // behind.
    EXPECT_TRUE(cache.IsRecordLockedBy(5, Code("dfct"), 1));
    EXPECT_TRUE(cache.IsRecordNotLocked(6, Code("dfct")));
}

// Session 1 vanished without logging off; while the sweep is between its
// question and its removal, a new session is given id 1 and takes a lock.
TEST_F(RecordLocksTest, TheSweepRemovesAVanishedSessionsLocksAndKeepsAReusedIds) {
    // Session 1 is deliberately not registered, so the sweep's question about it is answered with
    // no, while session 2 counts as alive.
    road.AddSession(2, cache.GetProjectId());
    Take({5, "dfct", 1});
    Take({1, "wflw", 1});
    Take({7, "dfct", 2});

    NBLockStepHarness steps;
    // Set before the thread starts; otherwise the sweep could run past the step before the hold is
    // in place.
    steps.HoldAt(kStepSweepAsked);
    std::thread sweep([&] {
        NBCallWatchdog watchdog("CleanUpLocksOfDeadSessions", 20000);
        cache.CleanUpLocksOfDeadSessions();
    });
    // From here on the sweep has its answers but has removed nothing, which is the gap the reused
    // id must fall into.
    ASSERT_TRUE(steps.WaitUntilHeld(kStepSweepAsked));
    road.AddSession(1, cache.GetProjectId());
    // Same session id as the dead locks, but taken after the question. The sweep must therefore
    // not remove by session id alone: records 5 and 1 go, record 8 stays.
    Take({8, "dfct", 1});
    steps.Release(kStepSweepAsked);
    sweep.join();

    std::vector<int32_t> asked = road.Questions();
    // Sorted because the order of the questions is not part of the expectation. Session 1 holds
    // several locks and is still asked about once.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(HeldLocks({{5, "dfct", 1},
                         {1, "wflw", 1},
                         {1, "wste", 1},
                         {1, "fdef", 1},
                         {7, "dfct", 2},
                         {8, "dfct", 1}}),
              (std::vector<std::string>{"7 dfct s2", "8 dfct s1"}));
    // No notification: nobody is left to hear about the gone session.
    EXPECT_EQ(road.FanOutCount(), 0);

    // With every session alive the sweep changes nothing.
    cache.CleanUpLocksOfDeadSessions();
    EXPECT_EQ(HeldLocks({{7, "dfct", 2}, {8, "dfct", 1}}).size(), 2u);
}

// Sessions on threads of their own compete for a few records: a record is
// never held by two at once, and every lock is gone once all released.
TEST_F(RecordLocksTest, CompetingSessionsHoldARecordOneAtATime) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    constexpr int kRecords = 3;
    CHVCacheLockTimeouts patient;  // a busy cache is not what this test is about
    cache.SetLockTimeouts(patient);
    std::atomic<int> holders[kRecords] = {};
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            NBCallWatchdog watchdog("competing sessions", 60000);
            const int32_t session = 100 + t;
            for (int round = 0; round < kRounds; ++round) {
                // Eight threads share three records, so they collide: in round 0, threads 0, 3 and
                // 6 all want record 0.
                const int32_t record = (round + t) % kRecords;
                if (!cache.GetRecordLockForUserSession(record, Code("dfct"), kUser, session,
                                                       nullptr)) {
                    // Losing to another session is normal here; the thread moves on to its next
                    // round without releasing anything.
                    continue;
                }
                // Counts holders outside the cache: fetch_add returns the old value, so anything
                // but 0 means two sessions were granted the record together.
                EXPECT_EQ(holders[record].fetch_add(1), 0);
                EXPECT_TRUE(cache.IsRecordLockedBy(record, Code("dfct"), session));
                // Must come before the release. Afterwards another thread could be granted the
                // record at once and would still see a count of 1.
                holders[record].fetch_sub(1);
                ++granted;
                EXPECT_TRUE(cache.ReleaseRecordLock(record, Code("dfct"), session));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Without at least one grant the checks inside the loop would never have run and the test
    // would prove nothing.
    EXPECT_GT(granted.load(), 0);
    for (int32_t record = 0; record < kRecords; ++record) {
        EXPECT_TRUE(cache.IsRecordNotLocked(record, Code("dfct")));
    }
}

TEST_F(RecordLocksTest, TheAdministratorLockBelongsToOneSession) {
    // 0 means that nobody holds the lock, for the user as well as for the session.
    EXPECT_EQ(cache.GetProjectAdminLockUserID(), 0);
    EXPECT_EQ(cache.GetProjectAdminLockSessionID(), 0);
    cache.SetProjectAdminLock(7, 70);
    // The session comes first, then the user. This second call replaces session 7 by session 8,
    // and the getters then return 80 and 8.
    cache.SetProjectAdminLock(8, 80);
    EXPECT_EQ(cache.GetProjectAdminLockUserID(), 80);
    EXPECT_EQ(cache.GetProjectAdminLockSessionID(), 8);
    // Session 7 is no longer the holder, so its release must leave the lock of session 8 alone.
    cache.ReleaseProjectAdminLockForSession(7);
    EXPECT_EQ(cache.GetProjectAdminLockSessionID(), 8);
    cache.ReleaseProjectAdminLockForSession(8);
    EXPECT_EQ(cache.GetProjectAdminLockSessionID(), 0);
    cache.SetProjectAdminLock(9, 90);
    // Drops the lock without being told a session, unlike the release above.
    cache.ClearProjectAdminLock();
    EXPECT_EQ(cache.GetProjectAdminLockUserID(), 0);
}

}  // namespace
