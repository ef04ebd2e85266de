// Crash scenarios of record writes outside transactions, the checker's rule,
// and the kill loop. Without a log the engine makes a unit durable at d4close
// and code4flush, so the rule is asserted from the point the unit was
// acknowledged on; with one it holds at every point.

#include "platform/codebase/crash_scenario_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb::crash {
namespace {

std::string Name(int id) {
    return "r" + std::to_string(id);
}
std::string Notes(int id) {
    return "memo of " + std::to_string(id) + std::string(static_cast<size_t>(id) * 40, 'n');
}

bool Append(DATA4* data, int id, bool memo = true) {
    return AppendCrashRecord(data, id, Name(id), memo ? Notes(id).c_str() : nullptr);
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
            DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kCrashFields, kCrashTags);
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
            c4.m_bSafety = false;
            if (m_bLog && code4logCreate(&c4, (dir + "/NBACTIVE.LOG").c_str(), nullptr) != kOk) {
                return;
            }
            DATA4* data = d4open(&c4, (dir + "/T.NBT").c_str());
            if (data == nullptr) {
                return;
            }
            bool ok = i4open(data, (dir + "/T.NBI").c_str(), kCrashTags) != nullptr;
            ok = ok && Append(data, 4) && Append(data, 5);
            if (d4close(data) != kOk || !ok) {
                return;
            }
            // With a log each record write is a unit of its own.
            for (int unit = 0; unit < (m_bLog ? 2 : 1); ++unit) {
                ack.Acknowledge();
            }
            // A second unit without a memo: its record is whole once the data
            // file is synced, and a stale index is rebuilt on open.
            data = d4open(&c4, (dir + "/T.NBT").c_str());
            if (data == nullptr) {
                return;
            }
            ok = i4open(data, (dir + "/T.NBI").c_str(), kCrashTags) != nullptr &&
                 Append(data, 6, false);
            if (d4close(data) == kOk && ok) {
                ack.Acknowledge();
            }
        };
        m_reopen.m_tables = {{"T.NBT", "T.NBI", kCrashFields, kCrashTags}};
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
    bool m_bLog = false;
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

// Without a log the headers are rewritten in place before the records are
// synced, and d4close syncs the data file before the memo file; with one the
// table files are written only under durable frames, so every point holds,
// tears and failing calls included.
TEST_F(AppendAndCloseTest, WithALogEveryCrashPointKeepsTheAcknowledgedRecordsAndMemos) {
    m_bLog = true;
    UseLog(m_reopen);
    m_states = CNBCrashStates();
    for (int id = 1; id <= 3; ++id) {
        m_states.Add("T.NBT", Row(id));
    }
    for (int id = 4; id <= 5; ++id) {
        m_states.NextUnit();
        m_states.Add("T.NBT", Row(id));
    }
    m_states.NextUnit();
    m_states.Add("T.NBT", CrashRow({"6", Name(6), ""}));
    m_scenario.m_nMaxPoints = 1000;
    const CNBCrashRunResult result = RunCrashScenario(m_scenario);
    ASSERT_EQ(result.m_strError, "");
    ASSERT_EQ(result.m_nAcked, 3u);
    EXPECT_EQ(result.Failures(), "");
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
    DATA4* data = d4create(&c4, folder.Path("T.NBT").c_str(), kCrashFields, kCrashTags);
    ASSERT_NE(data, nullptr);
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(Append(data, id));
    }
    ASSERT_EQ(d4close(data), kOk);
    const CNBCrashReopen reopen{{{"T.NBT", "T.NBI", kCrashFields, kCrashTags}}, nullptr, nullptr};
    CNBCrashObserved observed;
    ASSERT_EQ(ReadCrashTables(folder.Root(), reopen, observed), "");
    ASSERT_EQ(observed["T.NBT"].size(), 3u);
    EXPECT_EQ(observed["T.NBT"][1], Row(2));

    const std::string oldIndex = ReadWholeFile(folder.Path("T.NBI"));
    data = d4open(&c4, folder.Path("T.NBT").c_str());
    ASSERT_NE(i4open(data, folder.Path("T.NBI").c_str(), kCrashTags), nullptr);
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
    CNBCrashReopen reopen{{{"T.NBT", "", kCrashPlainFields, nullptr}}, nullptr, nullptr};
    reopen.m_fix = [&](const std::string& dir) {
        ++fixes;
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_bSafety = false;
        DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kCrashPlainFields, nullptr);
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

// Two tables; unit n appends record n to A (odd n) or B (even n).
class KillLoopTest : public ::testing::Test {
protected:
    // The tables, empty, in a new folder below the test's own.
    void Prepare(const std::string& folder, const FIELD4INFO* fields = kCrashPlainFields,
                 const TAG4INFO* tags = kCrashIdTag) {
        ASSERT_TRUE(m_folder.Ok());
        m_loop.m_strDir = m_folder.Path(folder);
        std::filesystem::create_directories(m_loop.m_strDir);
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        for (const char* name : {"/A.NBT", "/B.NBT"}) {
            DATA4* data = d4create(&c4, (m_loop.m_strDir + name).c_str(), fields, tags);
            ASSERT_NE(data, nullptr);
            ASSERT_EQ(d4close(data), kOk);
        }
        m_loop.m_reopen.m_tables = {{"A.NBT", "A.NBI", fields, tags},
                                    {"B.NBT", "B.NBI", fields, tags}};
        m_loop.m_describe = [](CNBCrashStates& states, uint32_t n) {
            states.Add(TableOf(n) + std::string(".NBT"),
                       CrashRow({std::to_string(n), Name(static_cast<int>(n))}));
        };
    }

    static const char* TableOf(uint32_t n) { return n % 2 == 1 ? "A" : "B"; }

    NBTempFolder m_folder;
    CNBKillLoop m_loop;
};

// Today's units: an append, then d4flush of its table or code4flush of the
// context; their writes outlive the process.
int AppendAndFlush(const std::string& dir, uint32_t first, const std::function<void(uint32_t)>& ack,
                   bool wholeContext) {
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    c4.m_nAccessMode = kAccessDenyReadWrite;
    DATA4* tables[2] = {};
    for (int t = 0; t < 2; ++t) {
        const std::string path = dir + "/" + (t == 0 ? "A" : "B");
        tables[t] = d4open(&c4, (path + ".NBT").c_str());
        if (tables[t] == nullptr ||
            i4open(tables[t], (path + ".NBI").c_str(), kCrashIdTag) == nullptr) {
            return 2;
        }
    }
    for (uint32_t n = first; n < first + 100000; ++n) {
        DATA4* data = tables[n % 2 == 1 ? 0 : 1];
        if (!Append(data, static_cast<int>(n), false) ||
            (wholeContext ? code4flush(&c4) : d4flush(data)) != kOk) {
            return 4;
        }
        ack(n);
    }
    return 0;
}

// Every round ended with the kill, after units were acknowledged, and the
// state found holds at least what was acknowledged.
void ExpectEveryRoundKilledAfterUnits(const CNBKillLoopResult& result, int rounds) {
    EXPECT_EQ(result.m_strError, "");
    EXPECT_EQ(result.m_nKilled, rounds);
    EXPECT_GT(result.m_nAcked, 0u);
    EXPECT_GE(result.m_nUnits, result.m_nAcked);
}

TEST_F(KillLoopTest, AcknowledgedAppendsOutliveSigkill) {
    for (const bool wholeContext : {false, true}) {
        SCOPED_TRACE(wholeContext ? "code4flush" : "d4flush");
        Prepare(wholeContext ? "context" : "table");
        m_loop.m_child = [wholeContext](const std::string& dir, uint32_t first,
                                        const std::function<void(uint32_t)>& ack) {
            return AppendAndFlush(dir, first, ack, wholeContext);
        };
        m_loop.m_nSeed = 29;
        CNBCrashStates states;
        const CNBKillLoopResult result = RunKillLoop(m_loop, states);
        ExpectEveryRoundKilledAfterUnits(result, m_loop.m_nRounds);
    }
}

std::string LoggedRow(uint32_t n, const std::string& name) {
    return CrashRow({std::to_string(n), name, "m" + std::to_string(n)});
}
std::string Renamed(uint32_t n) {
    return "u" + std::to_string(n);
}

// Logged units, one transaction each: unit n appends record n to A (odd n),
// or appends it to B and renames A's record n - 1 (even n).
int CommitTransactions(const std::string& dir, uint32_t first,
                       const std::function<void(uint32_t)>& ack) {
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    c4.m_nAccessMode = kAccessDenyReadWrite;
    c4.m_bSafety = false;
    if (code4logCreate(&c4, (dir + "/NBACTIVE.LOG").c_str(), nullptr) != kOk) {
        return 2;
    }
    DATA4* a = d4open(&c4, (dir + "/A.NBT").c_str());
    DATA4* b = d4open(&c4, (dir + "/B.NBT").c_str());
    if (a == nullptr || b == nullptr || i4open(a, nullptr, kCrashTags) == nullptr ||
        i4open(b, nullptr, kCrashTags) == nullptr) {
        return 3;
    }
    d4tagSelect(a, d4tag(a, "tRecordId"));
    for (uint32_t n = first; n < first + 100000; ++n) {
        if (code4tranStart(&c4) != kOk) {
            return 4;
        }
        const int id = static_cast<int>(n);
        const std::string memo = "m" + std::to_string(n);
        bool ok = AppendCrashRecord(n % 2 == 1 ? a : b, id, Name(id), memo.c_str());
        if (ok && n % 2 == 0) {
            ok = d4seekDouble(a, id - 1) == kSeekFound &&
                 Field4(a, "Name").Assign(Renamed(n - 1).c_str()) == kOk;
        }
        if (!ok || code4tranCommit(&c4) != kOk) {
            return 5;
        }
        ack(n);
    }
    return 0;
}

TEST_F(KillLoopTest, AcknowledgedTransactionsOutliveSigkillWholeThroughTheFix) {
    Prepare("logged", kCrashFields, kCrashTags);
    // A log of its own, so that the killed child's one answers -200 and the fix replays it.
    UseLog(m_loop.m_reopen, "NBCHECK.LOG");
    int fixes = 0;
    const auto fix = m_loop.m_reopen.m_fix;
    m_loop.m_reopen.m_fix = [&fixes, fix](const std::string& dir) {
        ++fixes;
        return fix(dir);
    };
    m_loop.m_describe = [](CNBCrashStates& states, uint32_t n) {
        const int id = static_cast<int>(n);
        if (n % 2 == 1) {
            states.Add("A.NBT", LoggedRow(n, Name(id)));
        } else {
            states.Add("B.NBT", LoggedRow(n, Name(id)));
            states.Update("A.NBT", LoggedRow(n - 1, Name(id - 1)),
                          LoggedRow(n - 1, Renamed(n - 1)));
        }
    };
    m_loop.m_child = CommitTransactions;
    m_loop.m_nSeed = 31;
    CNBCrashStates states;
    const CNBKillLoopResult result = RunKillLoop(m_loop, states);
    ExpectEveryRoundKilledAfterUnits(result, m_loop.m_nRounds);
    EXPECT_EQ(fixes, m_loop.m_nRounds);
}

TEST_F(KillLoopTest, UnitAcknowledgedButNeverWrittenIsCaught) {
    Prepare("lying");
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
