// Bulk loads: a table whose writes bypass the log until the load ends with
// one sync, beside tables that stay logged and transactional. Under the crash
// harness and a real kill, the logged tables keep their rule and a finished
// load is whole; a load cut short may leave only its own table torn.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/codebase/crash_scenario_test_support.h"
#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"

namespace nbcb::crash {
namespace bulk_load_test {

std::string Notes(int id) {
    return std::string(static_cast<size_t>(id % 7) * 300 + 10, static_cast<char>('a' + id % 26));
}

bool Put(DATA4* data, int id) {
    return AppendCrashRecord(data, id, "r" + std::to_string(id), Notes(id).c_str());
}

std::string Row(int id) {
    return CrashRow({std::to_string(id), "r" + std::to_string(id), Notes(id)});
}

// T and U with records 1..3 each.
void MakeTables(const std::string& dir) {
    ASSERT_TRUE(MakeCrashTables(dir, {"T.NBT", "U.NBT"}, 3, Put));
}

// T and U open under the log dir/NBACTIVE.LOG, with table caches small
// enough that a load writes blocks out before it ends.
struct CLogged {
    Code4 m_c4;
    DATA4* m_t = nullptr;
    DATA4* m_u = nullptr;

    bool Open(CNBFileSystem* fs, const std::string& dir) {
        m_c4.m_pFileSystem = fs;
        code4initLow(&m_c4, kInterfaceVersion);
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
        m_c4.m_bSafety = false;
        m_c4.m_nTableCacheBytes = 8u << 10;
        if (code4logCreate(&m_c4, (dir + "/NBACTIVE.LOG").c_str(), nullptr) != kOk) {
            return false;
        }
        m_t = d4open(&m_c4, (dir + "/T.NBT").c_str());
        m_u = d4open(&m_c4, (dir + "/U.NBT").c_str());
        return m_t != nullptr && m_u != nullptr && i4open(m_t, nullptr, kCrashTags) != nullptr &&
               i4open(m_u, nullptr, kCrashTags) != nullptr;
    }
    bool PutRange(DATA4* data, int first, int last) {
        for (int id = first; id <= last; ++id) {
            if (!Put(data, id)) {
                return false;
            }
        }
        return true;
    }
    uint64_t LogEnd() const { return m_c4.m_pLog->End(); }
    // Unit 1: T's 4..6 committed.
    bool FirstUnit() {
        return code4tranStart(&m_c4) == kOk && PutRange(m_t, 4, 6) && code4tranCommit(&m_c4) == kOk;
    }
    // T's 7..9 in an open transaction and, beside it, U's load of 10..last
    // ended (unit 2, whose commit would be unit 3).
    bool LoadBesideOpenTransaction(int last) {
        return code4tranStart(&m_c4) == kOk && PutRange(m_t, 7, 9) && d4bulkLoad(m_u, 1) == kOk &&
               PutRange(m_u, 10, last) && d4bulkLoad(m_u, 0) == kOk;
    }
};

CNBCrashReopen Reopen(bool withU) {
    CNBCrashReopen reopen;
    reopen.m_tables = {{"T.NBT", "T.NBI", kCrashFields, kCrashTags}};
    if (withU) {
        reopen.m_tables.push_back({"U.NBT", "U.NBI", kCrashFields, kCrashTags});
    }
    UseLog(reopen);
    return reopen;
}

// The states of T and U from records 1..3 each: unit 1 adds T's 4..6, unit
// 2 (the load) U's 10..last, unit 3 T's 7..9. Without U, unit 2 is empty.
CNBCrashStates States(bool withU, int last) {
    CNBCrashStates states;
    for (int id = 1; id <= 3; ++id) {
        states.Add("T.NBT", Row(id));
        if (withU) {
            states.Add("U.NBT", Row(id));
        }
    }
    states.NextUnit();
    for (int id = 4; id <= 6; ++id) {
        states.Add("T.NBT", Row(id));
    }
    states.NextUnit();
    for (int id = 10; withU && id <= last; ++id) {
        states.Add("U.NBT", Row(id));
    }
    states.NextUnit();
    for (int id = 7; id <= 9; ++id) {
        states.Add("T.NBT", Row(id));
    }
    return states;
}

class BulkLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_strDir = m_temp.Path("db");
        std::filesystem::create_directories(m_strDir);
        MakeTables(m_strDir);
    }
    NBTempFolder m_temp;
    std::string m_strDir;
};

// The upgrade's shape: a transaction open, the load beside it. The load
// writes nothing to the log, keeps its rows through the rollback, and the
// table is logged and transactional again once it ends.
TEST_F(BulkLoadTest, LoadBypassesTheLogAndOutlivesTheRollback) {
    {
        CLogged db;
        ASSERT_TRUE(db.Open(nullptr, m_strDir));
        ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
        ASSERT_TRUE(db.PutRange(db.m_t, 4, 6));
        ASSERT_EQ(d4bulkLoad(db.m_u, 1), kOk);
        const uint64_t logEnd = db.LogEnd();
        ASSERT_TRUE(db.PutRange(db.m_u, 10, 400));
        EXPECT_EQ(db.LogEnd(), logEnd);
        ASSERT_EQ(d4bulkLoad(db.m_u, 0), kOk);
        ASSERT_EQ(code4tranRollback(&db.m_c4), kOk);

        ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
        ASSERT_TRUE(db.PutRange(db.m_u, 500, 500));
        ASSERT_EQ(code4tranRollback(&db.m_c4), kOk);
        ASSERT_EQ(code4close(&db.m_c4), kOk);
    }
    // U's load, none of T's rolled-back rows, nor U's.
    CNBCrashStates expected;
    for (int id = 1; id <= 3; ++id) {
        expected.Add("T.NBT", Row(id));
        expected.Add("U.NBT", Row(id));
    }
    for (int id = 10; id <= 400; ++id) {
        expected.Add("U.NBT", Row(id));
    }
    CNBCrashObserved observed;
    ASSERT_EQ(ReadCrashTables(m_strDir, Reopen(true), observed), "");
    EXPECT_EQ(expected.Check(observed, 0), "");
}

// A load must not begin over changes a rollback or a recovery would still
// act on, and nothing may rewrite the table's files under the log mid-load.
TEST_F(BulkLoadTest, RefusesWhatTheLogOrTheTransactionStillHolds) {
    CLogged db;
    ASSERT_TRUE(db.Open(nullptr, m_strDir));
    // U changed in the open transaction: the change still commits as such.
    ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
    ASSERT_TRUE(db.PutRange(db.m_u, 4, 4));
    EXPECT_EQ(d4bulkLoad(db.m_u, 1), kErrTran);
    ASSERT_EQ(code4tranCommit(&db.m_c4), kOk);
    // Its commit is in the log: refused inside a transaction, taken outside
    // one, where the log is checkpointed first.
    ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
    EXPECT_EQ(d4bulkLoad(db.m_u, 1), kErrTran);
    ASSERT_EQ(code4tranCommit(&db.m_c4), kOk);
    ASSERT_EQ(d4bulkLoad(db.m_u, 1), kOk);
    EXPECT_EQ(d4pack(db.m_u), kErrTran);
    EXPECT_EQ(d4memoCompress(db.m_u), kErrTran);
    EXPECT_EQ(i4create(db.m_u, (m_strDir + "/U2.NBI").c_str(), kCrashIdTag), nullptr);
    EXPECT_EQ(i4open(db.m_u, (m_strDir + "/T.NBI").c_str()), nullptr);
    EXPECT_EQ(error4code(&db.m_c4), kErrTran);
    ASSERT_EQ(d4bulkLoad(db.m_u, 0), kOk);
    EXPECT_EQ(d4pack(db.m_u), kOk);
    ASSERT_EQ(code4close(&db.m_c4), kOk);

    Code4 reader;
    code4initLow(&reader, kInterfaceVersion);
    reader.m_bReadOnly = true;
    DATA4* t = d4open(&reader, (m_strDir + "/T.NBT").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(d4bulkLoad(t, 1), kErrReadOnly);
    code4initUndo(&reader);
}

// Every power loss, torn write and failing call: T keeps the rule throughout;
// U may be torn until the load has ended, and is whole from then on.
TEST(BulkLoadCrashTest, EveryCrashPointKeepsTheLoggedTableAndTheEndedLoad) {
    constexpr int kLast = 60;
    CNBCrashScenario scenario;
    scenario.m_setup = [](const std::string& dir) { MakeTables(dir); };
    scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        CLogged db;
        if (!db.Open(&fs, dir) || !db.FirstUnit()) {
            return;
        }
        ack.Acknowledge();
        if (!db.LoadBesideOpenTransaction(kLast)) {
            return;
        }
        ack.Acknowledge();
        if (code4tranCommit(&db.m_c4) == kOk) {
            ack.Acknowledge();
        }
        code4initUndo(&db.m_c4);
    };
    const CNBCrashReopen onlyT = Reopen(false);
    const CNBCrashReopen both = Reopen(true);
    const CNBCrashStates statesT = States(false, kLast);
    const CNBCrashStates statesBoth = States(true, kLast);
    scenario.m_check = [&](const std::string& dir, const CNBCrashPoint& point) {
        return point.m_nAcked < 2 ? CheckCrashImage(dir, onlyT, statesT, point.m_nAcked)
                                  : CheckCrashImage(dir, both, statesBoth, point.m_nAcked);
    };
    scenario.m_nMaxPoints = 60;
    const CNBCrashRunResult result = RunCrashScenario(scenario);
    ASSERT_EQ(result.m_strError, "");
    EXPECT_EQ(result.m_nAcked, 3u);
    EXPECT_EQ(result.Failures(), "");
}

// A real process killed inside its open transaction, right after a load
// ended: the reopen replays the log, the load is whole and the transaction's
// rows are gone.
TEST_F(BulkLoadTest, KilledRunKeepsTheEndedLoadAndLosesItsOpenTransaction) {
    constexpr int kLast = 2000;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        CLogged db;
        if (!db.Open(nullptr, m_strDir) || !db.FirstUnit() ||
            !db.LoadBesideOpenTransaction(kLast)) {
            ::_exit(2);
        }
        const char done = 'd';
        if (::write(fds[1], &done, 1) != 1) {
            ::_exit(3);
        }
        for (;;) {
            ::pause();
        }
    }
    ::close(fds[1]);
    ASSERT_GT(child, 0);
    char done = 0;
    const bool loaded = ::read(fds[0], &done, 1) == 1;
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(loaded) << status;
    ASSERT_TRUE(WIFSIGNALED(status));
    // State 2: T's first unit and the whole load, not T's 7..9.
    CNBCrashObserved observed;
    ASSERT_EQ(ReadCrashTables(m_strDir, Reopen(true), observed), "");
    EXPECT_EQ(States(true, kLast).Match(observed, 0), std::optional<size_t>(2));
}

}  // namespace bulk_load_test
}  // namespace nbcb::crash
