// Transactions under the crash harness: every power loss, torn write and
// failing call of a run with two-table commits and a rollback leaves a folder
// that reopens (replaying the log) with every acknowledged commit whole.

#include <gtest/gtest.h>

#include <string>

#include "platform/codebase/crash_scenario_test_support.h"
#include "platform/codebase/nbcb.h"

namespace nbcb::crash {
namespace tran_crash_test {

const FIELD4INFO kFields[] = {{"idRecord", 'N', 10, 0, 0},
                              {"Name", 'C', 20, 0, 0},
                              {"Notes", 'M', 10, 0, 0},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {"tName", "Name", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

bool Put(DATA4* data, int id) {
    if (d4appendStart(data, 0) != kOk || d4blank(data) != kOk) {
        return false;
    }
    Field4(data, "idRecord").AssignLong(id);
    Field4(data, "Name").Assign(("r" + std::to_string(id)).c_str());
    Field4memo(data, "Notes").Assign(std::string(static_cast<size_t>(id) * 30, 'n').c_str());
    return d4append(data) == kOk;
}

std::string Row(int id) {
    return CrashRow({std::to_string(id), "r" + std::to_string(id),
                     std::string(static_cast<size_t>(id) * 30, 'n')});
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
    scenario.m_setup = [](const std::string& dir) {
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        for (const char* name : {"/T.NBT", "/U.NBT"}) {
            DATA4* data = d4create(&c4, (dir + name).c_str(), kFields, kTags);
            ASSERT_NE(data, nullptr);
            for (int id = 1; id <= 3; ++id) {
                ASSERT_TRUE(Put(data, id));
            }
            ASSERT_EQ(d4close(data), kOk);
        }
    };
    scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        Code4 c4;
        if (!StartLogged(c4, &fs, dir)) {
            return;
        }
        DATA4* t = d4open(&c4, (dir + "/T.NBT").c_str());
        DATA4* u = d4open(&c4, (dir + "/U.NBT").c_str());
        if (t == nullptr || u == nullptr || i4open(t, nullptr, kTags) == nullptr ||
            i4open(u, nullptr, kTags) == nullptr) {
            return;
        }
        auto unit = [&](int id, bool commit) {
            if (code4tranStart(&c4) != kOk) {
                return false;
            }
            bool ok = Put(t, id) && Put(u, id);
            return commit ? ok && code4tranCommit(&c4) == kOk
                          : code4tranRollback(&c4) == kOk && false;
        };
        if (!unit(4, true)) {
            return;
        }
        ack.Acknowledge();
        unit(5, false);
        if (!unit(6, true)) {
            return;
        }
        ack.Acknowledge();
        code4initUndo(&c4);
    };
    CNBCrashReopen reopen;
    reopen.m_tables = {{"T.NBT", "T.NBI", kFields, kTags}, {"U.NBT", "U.NBI", kFields, kTags}};
    UseLog(reopen);
    CNBCrashStates states;
    for (const char* table : {"T.NBT", "U.NBT"}) {
        for (int id = 1; id <= 3; ++id) {
            states.Add(table, Row(id));
        }
    }
    for (int id : {4, 6}) {
        states.NextUnit();
        states.Add("T.NBT", Row(id));
        states.Add("U.NBT", Row(id));
    }
    scenario.m_check = [&](const std::string& dir, const CNBCrashPoint& point) {
        return CheckCrashImage(dir, reopen, states, point.m_nAcked);
    };
    scenario.m_nMaxPoints = 200;
    const CNBCrashRunResult result = RunCrashScenario(scenario);
    ASSERT_EQ(result.m_strError, "");
    EXPECT_EQ(result.m_nAcked, 2u);
    EXPECT_GT(result.m_nPoints, 20u);
    EXPECT_EQ(result.Failures(), "");
}

// One logged context per call: renames row 1 through `names`, one commit each.
void RenameInLoggedRun(CNBFileSystem* fs, const std::string& dir,
                       std::initializer_list<const char*> names, CNBCrashAck* ack) {
    Code4 c4;
    if (!StartLogged(c4, fs, dir)) {
        return;
    }
    DATA4* t = d4open(&c4, (dir + "/T.NBT").c_str());
    if (t == nullptr || i4open(t, nullptr, kTags) == nullptr) {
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
        DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kFields, kTags);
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
    reopen.m_tables = {{"T.NBT", "T.NBI", kFields, kTags}};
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
