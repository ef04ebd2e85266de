// Crash scenarios over today's engine, the checker's rule, and the kill loop.
// The engine makes a unit durable at d4close and code4flush, so the rule is
// asserted from the point the unit was acknowledged on.

#include "platform/codebase/crash_scenario_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb::crash {
namespace {

const FIELD4INFO kFields[] = {{"idRecord", 'N', 10, 0, 0},
                              {"Name", 'C', 20, 0, 0},
                              {"Notes", 'M', 10, 0, 0},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {"tName", "Name", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};
const FIELD4INFO kPlainFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kIdTag[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                           {nullptr, nullptr, nullptr, 0, 0}};

std::string Name(int id) {
    return "r" + std::to_string(id);
}
std::string Notes(int id) {
    return "memo of " + std::to_string(id) + std::string(static_cast<size_t>(id) * 40, 'n');
}

bool Append(DATA4* data, int id, bool memo = true) {
    if (d4appendStart(data, 0) != kOk || d4blank(data) != kOk) {
        return false;
    }
    Field4(data, "idRecord").AssignLong(id);
    Field4(data, "Name").Assign(Name(id).c_str());
    if (memo) {
        Field4memo(data, "Notes").Assign(Notes(id).c_str());
    }
    return d4append(data) == kOk;
}

std::string Row(int id) {
    return CrashRow({std::to_string(id), Name(id), Notes(id)});
}

// Three records made by the setup; the action appends two more and closes.
class AppendAndCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scenario.m_setup = [](const std::string& dir) {
            Code4 c4;
            code4initLow(&c4, kInterfaceVersion);
            DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kFields, kTags);
            ASSERT_NE(data, nullptr);
            for (int id = 1; id <= 3; ++id) {
                ASSERT_TRUE(Append(data, id));
            }
            ASSERT_EQ(d4close(data), kOk);
        };
        m_scenario.m_action = [this](CNBRecordingFileSystem& fs, const std::string& dir,
                                     CNBCrashAck& ack) {
            if (m_optLoseSyncs) {
                fs.LoseSyncs(*m_optLoseSyncs);
            }
            Code4 c4;
            c4.m_pFileSystem = &fs;
            code4initLow(&c4, kInterfaceVersion);
            DATA4* data = d4open(&c4, (dir + "/T.NBT").c_str());
            if (data == nullptr) {
                return;
            }
            bool ok = i4open(data, (dir + "/T.NBI").c_str(), kTags) != nullptr;
            ok = ok && Append(data, 4) && Append(data, 5);
            if (d4close(data) != kOk || !ok) {
                return;
            }
            ack.Acknowledge();
            // A second unit without a memo: its record is whole once the data
            // file is synced, and a stale index is rebuilt on open.
            data = d4open(&c4, (dir + "/T.NBT").c_str());
            if (data == nullptr) {
                return;
            }
            ok = i4open(data, (dir + "/T.NBI").c_str(), kTags) != nullptr && Append(data, 6, false);
            if (d4close(data) == kOk && ok) {
                ack.Acknowledge();
            }
        };
        m_reopen.m_tables = {{"T.NBT", "T.NBI", kFields, kTags}};
        for (int id = 1; id <= 3; ++id) {
            m_states.Add("T.NBT", Row(id));
        }
        m_states.NextUnit();
        m_states.Add("T.NBT", Row(4));
        m_states.Add("T.NBT", Row(5));
        m_states.NextUnit();
        m_states.Add("T.NBT", CrashRow({"6", Name(6), ""}));
        m_scenario.m_check = [this](const std::string& dir, const CNBCrashPoint& point) {
            return CheckCrashImage(dir, m_reopen, m_states, point.m_nAcked);
        };
    }

    // The failures among the points at which the first unit was
    // acknowledged. Tears are left out: today's engine rewrites file headers
    // in place, which only the log can make safe against a torn sector.
    static std::string AcknowledgedFailures(const CNBCrashRunResult& result, size_t* checked) {
        std::string text;
        *checked = 0;
        for (const CNBCrashOutcome& o : result.m_outcomes) {
            if (o.m_point.m_nAcked >= 1 && o.m_point.m_kind != CNBCrashPoint::Kind::kTorn) {
                ++*checked;
                if (!o.m_strError.empty()) {
                    text += CNBCrashRunResult::Describe(o.m_point) + ": " + o.m_strError + "\n";
                }
            }
        }
        return text;
    }

    CNBCrashScenario m_scenario;
    CNBCrashReopen m_reopen;
    CNBCrashStates m_states;
    std::optional<std::string> m_optLoseSyncs;
};

TEST_F(AppendAndCloseTest, AcknowledgedUnitSurvivesEveryLaterCrash) {
    m_scenario.m_nMaxPoints = 1000;  // every point: the action is short
    const CNBCrashRunResult result = RunCrashScenario(m_scenario);
    ASSERT_EQ(result.m_strError, "");
    ASSERT_EQ(result.m_nAcked, 2u);
    ASSERT_GT(result.m_nPoints, 5u);
    size_t checked = 0;
    EXPECT_EQ(AcknowledgedFailures(result, &checked), "");
    EXPECT_GT(checked, 10u);
    // Before the first write the setup's three records are there, whole.
    ASSERT_FALSE(result.m_outcomes.empty());
    EXPECT_EQ(result.m_outcomes.front().m_point.m_nPoint, 0u);
    EXPECT_EQ(result.m_outcomes.front().m_strError, "");
    // Each failing point is reported to the action, which then acknowledges
    // less, and the folder it leaves obeys the rule.
    for (const CNBCrashOutcome& o : result.m_outcomes) {
        if (o.m_point.m_kind == CNBCrashPoint::Kind::kFailed) {
            EXPECT_LT(o.m_point.m_nAcked, 2u) << CNBCrashRunResult::Describe(o.m_point);
            EXPECT_EQ(o.m_strError, "") << CNBCrashRunResult::Describe(o.m_point);
        }
    }
}

TEST_F(AppendAndCloseTest, CheckerCatchesALostSync) {
    struct Case {
        const char* suffix;
        const char* expected;  // in the failure text
    };
    const Case cases[] = {
        {"", "missing"},              // nothing reaches the disk
        {".FPT", "memo unreadable"},  // the records point at memos that never landed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        m_optLoseSyncs = c.suffix;
        m_scenario.m_bFailing = false;
        const CNBCrashRunResult result = RunCrashScenario(m_scenario);
        ASSERT_EQ(result.m_nAcked, 2u);
        size_t checked = 0;
        const std::string failures = AcknowledgedFailures(result, &checked);
        EXPECT_NE(failures.find(c.expected), std::string::npos) << failures;
    }
}

TEST(CrashStatesTest, ObservedStateMustBeOneAtOrPastTheAcknowledgedUnit) {
    CNBCrashStates states;
    states.Add("A", "1");
    states.NextUnit();  // unit 1: two tables
    states.Add("A", "2");
    states.Add("B", "2");
    states.NextUnit();  // unit 2: an update and a delete
    states.Update("A", "1", "1b");
    states.Delete("B", "2");
    struct Case {
        const char* name;
        CNBCrashObserved observed;
        size_t acked;
        bool ok;
    };
    const Case cases[] = {
        {"state 0, nothing acknowledged", {{"A", {"1"}}}, 0, true},
        {"state 1", {{"A", {"2", "1"}}, {"B", {"2"}}}, 1, true},
        {"state 2, one acknowledged", {{"A", {"1b", "2"}}, {"B", {"*2"}}}, 1, true},
        {"acknowledged unit missing", {{"A", {"1"}}}, 1, false},
        {"half a unit", {{"A", {"1", "2"}}}, 0, false},
        {"half of unit 2", {{"A", {"1b", "2"}}, {"B", {"2"}}}, 1, false},
        {"a row of no unit", {{"A", {"1", "9"}}}, 0, false},
        {"a row twice", {{"A", {"1", "1"}}}, 0, false},
        {"more acknowledged than described", {{"A", {"1b", "2"}}, {"B", {"*2"}}}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(states.Check(c.observed, c.acked).empty(), c.ok)
            << states.Check(c.observed, c.acked);
        EXPECT_EQ(states.Match(c.observed, c.acked).has_value(), c.ok && c.acked <= 2);
    }
    EXPECT_EQ(states.Match({{"A", {"1b", "2"}}, {"B", {"*2"}}}, 0), 2u);
}

// An index left from before a rewrite of a key: same file, same entry count,
// so it opens, but its walk no longer follows the keys.
TEST(CrashTablesTest, TagWalkThatDisagreesWithTheScanIsReported) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    DATA4* data = d4create(&c4, folder.Path("T.NBT").c_str(), kFields, kTags);
    ASSERT_NE(data, nullptr);
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(Append(data, id));
    }
    ASSERT_EQ(d4close(data), kOk);
    const CNBCrashReopen reopen{{{"T.NBT", "T.NBI", kFields, kTags}}, nullptr, nullptr};
    CNBCrashObserved observed;
    ASSERT_EQ(ReadCrashTables(folder.Root(), reopen, observed), "");
    ASSERT_EQ(observed["T.NBT"].size(), 3u);
    EXPECT_EQ(observed["T.NBT"][1], Row(2));

    const std::string oldIndex = ReadWholeFile(folder.Path("T.NBI"));
    data = d4open(&c4, folder.Path("T.NBT").c_str());
    ASSERT_NE(i4open(data, folder.Path("T.NBI").c_str(), kTags), nullptr);
    ASSERT_EQ(d4top(data), kOk);
    Field4(data, "Name").Assign("zz");
    ASSERT_EQ(d4close(data), kOk);
    WriteWholeFile(folder.Path("T.NBI"), oldIndex);
    const std::string error = ReadCrashTables(folder.Root(), reopen, observed);
    EXPECT_NE(error.find("tag tName"), std::string::npos) << error;
}

TEST(CrashTablesTest, FixRunsOnceOnDamageThenTheTablesAreReadAgain) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    WriteWholeFile(folder.Path("T.NBT"), "not a table");
    int fixes = 0;
    CNBCrashReopen reopen{{{"T.NBT", "", kPlainFields, nullptr}}, nullptr, nullptr};
    reopen.m_fix = [&](const std::string& dir) {
        ++fixes;
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_bSafety = false;
        DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kPlainFields, nullptr);
        return data != nullptr && Append(data, 7, false) ? d4close(data) : kErrWrite;
    };
    CNBCrashObserved observed;
    EXPECT_EQ(ReadCrashTables(folder.Root(), reopen, observed), "");
    EXPECT_EQ(fixes, 1);
    EXPECT_EQ(observed["T.NBT"], std::vector<std::string>{CrashRow({"7", "r7"})});

    WriteWholeFile(folder.Path("T.NBT"), "not a table");
    reopen.m_fix = [](const std::string&) { return kOk; };  // repairs nothing
    EXPECT_NE(ReadCrashTables(folder.Root(), reopen, observed).find("-200"), std::string::npos);
}

// --- the kill loop ---

class KillLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        DATA4* data = d4create(&c4, m_folder.Path("T.NBT").c_str(), kPlainFields, kIdTag);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(d4close(data), kOk);
        m_loop.m_strDir = m_folder.Root();
        m_loop.m_reopen.m_tables = {{"T.NBT", "T.NBI", kPlainFields, kIdTag}};
        m_loop.m_describe = [](CNBCrashStates& states, uint32_t n) {
            states.Add("T.NBT", CrashRow({std::to_string(n), Name(static_cast<int>(n))}));
        };
    }

    NBTempFolder m_folder;
    CNBKillLoop m_loop;
};

// Today's unit: one append and d4flush, whose writes outlive the process.
int AppendAndFlush(const std::string& dir, uint32_t first,
                   const std::function<void(uint32_t)>& ack) {
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    c4.m_nAccessMode = kAccessDenyReadWrite;
    DATA4* data = d4open(&c4, (dir + "/T.NBT").c_str());
    if (data == nullptr || i4open(data, (dir + "/T.NBI").c_str(), kIdTag) == nullptr) {
        return 2;
    }
    for (uint32_t n = first; n < first + 100000; ++n) {
        if (!Append(data, static_cast<int>(n), false) || d4flush(data) != kOk) {
            return 4;
        }
        ack(n);
    }
    return 0;
}

TEST_F(KillLoopTest, AcknowledgedAppendsOutliveSigkill) {
    m_loop.m_child = AppendAndFlush;
    m_loop.m_nSeed = 29;
    CNBCrashStates states;
    const CNBKillLoopResult result = RunKillLoop(m_loop, states);
    EXPECT_EQ(result.m_strError, "");
    EXPECT_EQ(result.m_nKilled, m_loop.m_nRounds);
    EXPECT_GT(result.m_nAcked, 0u);
    EXPECT_GE(result.m_nUnits, result.m_nAcked);
}

TEST_F(KillLoopTest, UnitAcknowledgedButNeverWrittenIsCaught) {
    m_loop.m_child = [](const std::string&, uint32_t first,
                        const std::function<void(uint32_t)>& ack) {
        ack(first);
        ::pause();  // until the kill
        return 0;
    };
    m_loop.m_nRounds = 2;
    m_loop.m_nMinDelayMicros = 20000;  // time for the child to speak
    CNBCrashStates states;
    const CNBKillLoopResult result = RunKillLoop(m_loop, states);
    EXPECT_NE(result.m_strError.find("round 1: 1 of 2 units acknowledged"), std::string::npos)
        << result.m_strError;
}

}  // namespace
}  // namespace nbcb::crash
