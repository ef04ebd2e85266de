// Transactions and the log under the crash harness: every power loss, torn
// write and failing call of a run (two-table commits and a rollback, a
// transaction that spills, a log replaced or restarted, the recovery itself)
// leaves a folder that reopens, replaying the log, with every acknowledged
// commit whole and nothing unacknowledged half there.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/codebase/crash_scenario_test_support.h"
#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"

namespace nbcb::crash {
namespace tran_crash_test {

// Records 100 to 199 carry memos past the memo cache, so that a dozen of
// them spill.
std::string Notes(int id) {
    if (id >= 100 && id < 200) {
        return std::string(30000, static_cast<char>('a' + id % 26));
    }
    return std::string(static_cast<size_t>(id) * 30, 'n');
}

bool Put(DATA4* data, int id) {
    return AppendCrashRecord(data, id, "r" + std::to_string(id), Notes(id).c_str());
}

std::string Row(int id, const std::string& name = "") {
    return CrashRow(
        {std::to_string(id), name.empty() ? "r" + std::to_string(id) : name, Notes(id)});
}

// T and U with records 1..3 each.
void MakeTables(const std::string& dir) {
    ASSERT_TRUE(MakeCrashTables(dir, {"T.NBT", "U.NBT"}, 3, Put));
}

// A context as the server's: T and U open under the log dir/`log`.
struct CLogged {
    Code4 m_c4;
    DATA4* m_t = nullptr;
    DATA4* m_u = nullptr;

    // tune: after the log is made, before the tables open.
    bool Open(CNBFileSystem* fs, const std::string& dir,
              const std::function<void(Code4&)>& tune = nullptr,
              const std::string& log = "NBACTIVE.LOG") {
        m_c4.m_pFileSystem = fs;
        code4initLow(&m_c4, kInterfaceVersion);
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
        m_c4.m_bSafety = false;
        if (code4logCreate(&m_c4, (dir + "/" + log).c_str(), nullptr) != kOk) {
            return false;
        }
        if (tune) {
            tune(m_c4);
        }
        m_t = d4open(&m_c4, (dir + "/T.NBT").c_str());
        m_u = d4open(&m_c4, (dir + "/U.NBT").c_str());
        return m_t != nullptr && m_u != nullptr && i4open(m_t, nullptr, kCrashTags) != nullptr &&
               i4open(m_u, nullptr, kCrashTags) != nullptr;
    }

    // Records first..last in both tables as one transaction.
    bool Unit(int first, int last, bool commit = true) {
        if (code4tranStart(&m_c4) != kOk) {
            return false;
        }
        bool ok = true;
        for (int id = first; id <= last && ok; ++id) {
            ok = Put(m_t, id) && Put(m_u, id);
        }
        if (!commit) {
            return code4tranRollback(&m_c4) == kOk && false;
        }
        if (!ok) {
            code4tranRollback(&m_c4);
            return false;
        }
        return code4tranCommit(&m_c4) == kOk;
    }

    bool Spilled() {
        const std::vector<internal::CNBFileState*> states = m_c4.m_pLog->All();
        return std::any_of(states.begin(), states.end(),
                           [](internal::CNBFileState* s) { return s->HasSpilled(); });
    }
};

void SetSpillBounds(Code4& c4) {
    c4.m_pLog->m_nPendingBound = 4u << 10;
    c4.m_nTableCacheBytes = 4u << 10;
}

CNBCrashReopen LoggedReopen() {
    CNBCrashReopen reopen;
    reopen.m_tables = {{"T.NBT", "T.NBI", kCrashFields, kCrashTags},
                       {"U.NBT", "U.NBI", kCrashFields, kCrashTags}};
    UseLog(reopen);
    return reopen;
}

// State 0: records 1..base in both tables.
CNBCrashStates BaseStates(int base = 3) {
    CNBCrashStates states;
    for (const char* table : {"T.NBT", "U.NBT"}) {
        for (int id = 1; id <= base; ++id) {
            states.Add(table, Row(id));
        }
    }
    return states;
}

void AddUnit(CNBCrashStates& states, int first, int last) {
    states.NextUnit();
    for (int id = first; id <= last; ++id) {
        states.Add("T.NBT", Row(id));
        states.Add("U.NBT", Row(id));
    }
}

std::string RunScenario(CNBCrashScenario& scenario, const CNBCrashReopen& reopen,
                        const CNBCrashStates& states, size_t acked) {
    scenario.m_check = [&](const std::string& dir, const CNBCrashPoint& point) {
        return CheckCrashImage(dir, reopen, states, point.m_nAcked);
    };
    const CNBCrashRunResult result = RunCrashScenario(scenario);
    if (!result.m_strError.empty() || result.m_nAcked != acked) {
        return result.m_strError + " (" + std::to_string(result.m_nAcked) + " acknowledged)";
    }
    return result.Failures();
}

// A run killed with its log open: records first..last committed in both
// tables, then (with `open`) a transaction of more that spilled and never
// committed. Nothing reaches the tables: the log alone holds the commits.
void CrashedRun(const std::string& dir, int first, int last, bool open) {
    const pid_t child = ::fork();
    if (child == 0) {
        CLogged db;
        if (!db.Open(nullptr, dir, SetSpillBounds) || !db.Unit(first, last)) {
            ::_exit(2);
        }
        if (open && code4tranStart(&db.m_c4) == kOk) {
            for (int id = 100; id < 110; ++id) {
                if (!Put(db.m_t, id)) {
                    ::_exit(3);
                }
            }
            ::_exit(db.Spilled() ? 0 : 4);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A context with exclusive access and the log of `dir` (replaced when there).
bool StartLogged(Code4& c4, CNBFileSystem* fs, const std::string& dir) {
    c4.m_pFileSystem = fs;
    code4initLow(&c4, kInterfaceVersion);
    c4.m_nAccessMode = kAccessDenyReadWrite;
    c4.m_bSafety = false;
    return code4logCreate(&c4, (dir + "/NBACTIVE.LOG").c_str(), nullptr) == kOk;
}

TEST(TranCrashTest, TwoTableCommitsAndARollbackSurviveEveryCrashPoint) {
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) { MakeTables(dir); };
    scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        CLogged db;
        if (!db.Open(&fs, dir) || !db.Unit(4, 4)) {
            return;
        }
        ack.Acknowledge();
        db.Unit(5, 5, false);
        if (db.Unit(6, 6)) {
            ack.Acknowledge();
        }
    };
    CNBCrashStates states = BaseStates();
    AddUnit(states, 4, 4);
    AddUnit(states, 6, 6);
    scenario.m_nMaxPoints = 200;
    EXPECT_EQ(RunScenario(scenario, LoggedReopen(), states, 2), "");
}

size_t LogSyncs(const CNBRecordingFileSystem& fs) {
    return static_cast<size_t>(
        std::count_if(fs.Events().begin(), fs.Events().end(), [](const CNBCrashEvent& e) {
            return e.m_op == NBCrashOp::kSync && !e.m_bFailed && e.m_strPath == "NBACTIVE.LOG";
        }));
}

// Group commit: three units committed without waiting share one flush of
// the log and are acknowledged only after it; the next flush of the tables
// writes what the disk holds through without syncing the log again. A power
// loss before, after or in the middle of that flush (torn frames included),
// or the flush failing, leaves a prefix of the units.
TEST(TranCrashTest, UnitsSharingOneFlushSurviveEveryCrashPoint) {
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) { MakeTables(dir); };
    scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        CLogged db;
        if (!db.Open(&fs, dir)) {
            return;
        }
        db.m_c4.m_bCommitLater = true;
        if (!db.Unit(4, 4)) {
            return;
        }
        const CNBLogMark first = code4logMark(&db.m_c4);
        if (!db.Unit(5, 6) || !db.Unit(7, 7)) {
            return;
        }
        const size_t syncs = LogSyncs(fs);
        // The last unit's wait flushes all three; the first's finds them durable.
        if (code4logMark(&db.m_c4).Wait() != kOk || first.Wait() != kOk ||
            LogSyncs(fs) != syncs + 1) {
            return;
        }
        for (int unit = 0; unit < 3; ++unit) {
            ack.Acknowledge();
        }
        if (d4flush(db.m_t) != kOk || d4flush(db.m_u) != kOk || LogSyncs(fs) != syncs + 1) {
            return;
        }
        if (db.Unit(8, 8) && code4logMark(&db.m_c4).Wait() == kOk) {
            ack.Acknowledge();
        }
    };
    CNBCrashStates states = BaseStates();
    AddUnit(states, 4, 4);
    AddUnit(states, 5, 6);
    AddUnit(states, 7, 7);
    AddUnit(states, 8, 8);
    scenario.m_nMaxPoints = 120;
    EXPECT_EQ(RunScenario(scenario, LoggedReopen(), states, 4), "");
}

// A transaction past the pending bound has its pages in the log as frames
// without COMMIT: a crash before the commit must apply none of them, and one
// after it all of them, read back from the log.
TEST(TranCrashTest, SpilledCommitAndSpilledRollbackSurviveEveryCrashPoint) {
    bool spilled = false;
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) { MakeTables(dir); };
    scenario.m_action = [&spilled](CNBRecordingFileSystem& fs, const std::string& dir,
                                   CNBCrashAck& ack) {
        CLogged db;
        // T's records spill; U's one stays in memory.
        auto spilling = [&db](int first, int last) {
            if (code4tranStart(&db.m_c4) != kOk || !Put(db.m_u, first)) {
                return false;
            }
            for (int id = first; id <= last; ++id) {
                if (!Put(db.m_t, id)) {
                    return false;
                }
            }
            return db.Spilled();
        };
        if (!db.Open(&fs, dir, SetSpillBounds)) {
            return;
        }
        const bool ok = spilling(100, 109);
        spilled = spilled || ok;
        if (!ok || code4tranCommit(&db.m_c4) != kOk) {
            return;
        }
        ack.Acknowledge();
        spilling(120, 129);
        code4tranRollback(&db.m_c4);
        if (db.Unit(4, 4)) {
            ack.Acknowledge();
        }
    };
    CNBCrashStates states = BaseStates();
    states.NextUnit();
    states.Add("U.NBT", Row(100));
    for (int id = 100; id <= 109; ++id) {
        states.Add("T.NBT", Row(id));
    }
    AddUnit(states, 4, 4);
    scenario.m_nMaxPoints = 30;
    EXPECT_EQ(RunScenario(scenario, LoggedReopen(), states, 2), "");
    EXPECT_TRUE(spilled);
}

// Record writes outside transactions are units of their own, logged in the
// order they were stored, whatever the table; code4flush makes them durable
// together. A crash leaves a prefix of them, never a later table's write
// without an earlier one's.
TEST(TranCrashTest, Code4flushKeepsTheOrderOfWritesAcrossTables) {
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) { MakeTables(dir); };
    scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        CLogged db;
        if (!db.Open(&fs, dir)) {
            return;
        }
        d4tagSelect(db.m_u, d4tag(db.m_u, "tRecordId"));
        const bool ok = d4seekDouble(db.m_u, 2) == kSeekFound &&
                        Field4(db.m_u, "Name").Assign("u2") == kOk && d4top(db.m_u) == kOk &&
                        Put(db.m_t, 4) && Put(db.m_u, 4);
        if (!ok || code4flush(&db.m_c4) != kOk) {
            return;
        }
        for (int unit = 0; unit < 3; ++unit) {
            ack.Acknowledge();
        }
        if (Put(db.m_t, 5) && code4close(&db.m_c4) == kOk) {
            ack.Acknowledge();
        }
    };
    CNBCrashStates states = BaseStates();
    states.NextUnit();
    states.Update("U.NBT", Row(2), Row(2, "u2"));
    states.NextUnit();
    states.Add("T.NBT", Row(4));
    states.NextUnit();
    states.Add("U.NBT", Row(4));
    states.NextUnit();
    states.Add("T.NBT", Row(5));
    scenario.m_nMaxPoints = 200;
    EXPECT_EQ(RunScenario(scenario, LoggedReopen(), states, 4), "");
}

// How the log of a scenario starts.
enum class NBLogStart {
    kFresh,    // none there; the run restarts it at every commit
    kClean,    // a closed run's, replaced
    kCrashed,  // a killed run's at the same path: replayed, then replaced
};

class LogStartCrashTest : public ::testing::TestWithParam<NBLogStart> {};

TEST_P(LogStartCrashTest, CommitsBeforeAndAfterTheNewLogSurviveEveryCrashPoint) {
    const NBLogStart start = GetParam();
    CNBCrashScenario scenario;
    scenario.m_setup = [start](const std::string& dir) {
        MakeTables(dir);
        if (start == NBLogStart::kClean) {
            CLogged db;
            ASSERT_TRUE(db.Open(nullptr, dir));
            ASSERT_TRUE(db.Unit(4, 5));
        } else if (start == NBLogStart::kCrashed) {
            CrashedRun(dir, 4, 5, true);
        }
    };
    scenario.m_action = [start](CNBRecordingFileSystem& fs, const std::string& dir,
                                CNBCrashAck& ack) {
        CLogged db;
        auto tune = [start](Code4& c4) {
            if (start == NBLogStart::kFresh) {
                c4.m_pLog->m_nLimit = 1;
            }
        };
        if (!db.Open(&fs, dir, tune)) {
            return;
        }
        for (int id : {10, 11}) {
            if (!db.Unit(id, id)) {
                return;
            }
            ack.Acknowledge();
        }
    };
    CNBCrashStates states = BaseStates(start == NBLogStart::kFresh ? 3 : 5);
    AddUnit(states, 10, 10);
    AddUnit(states, 11, 11);
    scenario.m_nMaxPoints = 60;
    EXPECT_EQ(RunScenario(scenario, LoggedReopen(), states, 2), "");
}

std::string StartName(const ::testing::TestParamInfo<NBLogStart>& info) {
    static const char* const kNames[] = {"RestartedAtEveryCommit", "CleanLogReplaced",
                                         "CrashedLogReplayedAndReplaced"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Starts, LogStartCrashTest,
                         ::testing::Values(NBLogStart::kFresh, NBLogStart::kClean,
                                           NBLogStart::kCrashed),
                         StartName);

// The fix itself crashed at every point, then run again by the next open:
// it ends as the uncrashed fix does, with the crashed run's commits whole and
// its open spilled transaction absent. A failed call makes it answer non-zero.
TEST(TranCrashTest, RecoveryCrashedAtEveryPointEndsAsAnUncrashedOne) {
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) {
        MakeTables(dir);
        CrashedRun(dir, 4, 8, true);
        // As the connection does before its own log: the crashed one waits under another name.
        ASSERT_EQ(DefaultFileSystem().Rename(dir + "/NBACTIVE.LOG", dir + "/NBLAST.LOG"), kOk);
    };
    int silentFailures = 0;
    scenario.m_action = [&silentFailures](CNBRecordingFileSystem& fs, const std::string& dir,
                                          CNBCrashAck&) {
        const std::string log = dir + "/NBLAST.LOG";
        const char* argv[] = {"main", "-log", log.c_str()};
        const int32_t rc = _mainLog4Fix(3, argv, 0, &fs);
        const bool failed = std::any_of(fs.Events().begin(), fs.Events().end(),
                                        [](const CNBCrashEvent& e) { return e.m_bFailed; });
        silentFailures += failed && rc == 0 ? 1 : 0;
    };
    CNBCrashReopen reopen = LoggedReopen();
    int fixes = 0;
    const auto fix = reopen.m_fix;
    reopen.m_fix = [&fixes, fix](const std::string& dir) {
        ++fixes;
        return fix(dir);
    };
    CNBCrashStates states = BaseStates();
    for (const char* table : {"T.NBT", "U.NBT"}) {
        for (int id = 4; id <= 8; ++id) {
            states.Add(table, Row(id));
        }
    }
    scenario.m_nMaxPoints = 60;
    EXPECT_EQ(RunScenario(scenario, reopen, states, 0), "");
    EXPECT_EQ(silentFailures, 0);
    EXPECT_GT(fixes, 0);  // the images before the log was marked recovered needed the fix again
}

// One logged context per call: renames row 1 through `names`, one commit each.
void RenameInLoggedRun(CNBFileSystem* fs, const std::string& dir,
                       std::initializer_list<const char*> names, CNBCrashAck* ack) {
    Code4 c4;
    if (!StartLogged(c4, fs, dir)) {
        return;
    }
    DATA4* t = d4open(&c4, (dir + "/T.NBT").c_str());
    if (t == nullptr || i4open(t, nullptr, kCrashTags) == nullptr) {
        return;
    }
    for (const char* name : names) {
        if (code4tranStart(&c4) != kOk || d4top(t) != kOk) {
            return;
        }
        Field4(t, "Name").Assign(name);
        if (code4tranCommit(&c4) != kOk) {
            return;
        }
        if (ack != nullptr) {
            ack->Acknowledge();
        }
    }
    code4initUndo(&c4);
}

// A log taken up again is written over from its start: the frames of the
// earlier run, as long as the new ones and in the same order, lie right
// behind the live tail and must never be replayed over the newer commits.
TEST(TranCrashTest, ReusedLogNeverReplaysTheEarlierRunsFrames) {
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) {
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kCrashFields, kCrashTags);
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(Put(data, 1));
        Field4(data, "Name").Assign("a0");
        ASSERT_EQ(d4close(data), kOk);
        code4initUndo(&c4);
        RenameInLoggedRun(nullptr, dir, {"a1", "a2", "a3"}, nullptr);
    };
    scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        RenameInLoggedRun(&fs, dir, {"a4", "a5"}, &ack);
    };
    CNBCrashReopen reopen;
    reopen.m_tables = {{"T.NBT", "T.NBI", kCrashFields, kCrashTags}};
    UseLog(reopen);
    auto row = [](const char* name) { return CrashRow({"1", name, std::string(30, 'n')}); };
    CNBCrashStates states;
    states.Add("T.NBT", row("a3"));
    states.NextUnit();
    states.Update("T.NBT", row("a3"), row("a4"));
    states.NextUnit();
    states.Update("T.NBT", row("a4"), row("a5"));
    scenario.m_check = [&](const std::string& dir, const CNBCrashPoint& point) {
        return CheckCrashImage(dir, reopen, states, point.m_nAcked);
    };
    scenario.m_nMaxPoints = 200;
    const CNBCrashRunResult result = RunCrashScenario(scenario);
    ASSERT_EQ(result.m_strError, "");
    EXPECT_EQ(result.m_nAcked, 2u);
    EXPECT_EQ(result.Failures(), "");
}

}  // namespace tran_crash_test
}  // namespace nbcb::crash
