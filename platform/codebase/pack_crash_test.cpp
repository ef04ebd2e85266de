// Pack and memo compression under the crash harness, with and without a
// log: every power loss, torn write and failing call leaves the old files or
// the new ones, never a mix.

#include <gtest/gtest.h>

#include <string>

#include "platform/codebase/crash_scenario_test_support.h"
#include "platform/codebase/nbcb.h"

namespace nbcb::crash {
namespace pack_crash_test {

// Length and letter both depend on the id (1 gives 40 times 'b', 8 gives 320 times 'i'), so a memo
// attached to the wrong record, or cut short, shows up in the comparison.
std::string Notes(int id) {
    return std::string(static_cast<size_t>(id) * 40, static_cast<char>('a' + id % 26));
}

std::string Row(int id, bool deleted = false) {
    return CrashRow({std::to_string(id), "r" + std::to_string(id), Notes(id)}, deleted);
}

struct CCase {
    bool m_bLog;
    bool m_bPack;  // else d4memoCompress
};

class PackCrashTest : public ::testing::TestWithParam<CCase> {};

TEST_P(PackCrashTest, EveryCrashPointLeavesTheOldFilesOrTheNewOnes) {
    const CCase c = GetParam();
    CNBCrashScenario scenario;
    // Builds the starting files through the default file system, without a log, and closes them
    // before the action begins.
    scenario.m_setup = [](const std::string& dir) {
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        DATA4* data = d4create(&c4, (dir + "/T.NBT").c_str(), kCrashFields, kCrashTags);
        ASSERT_NE(data, nullptr);
        for (int id = 1; id <= 8; ++id) {
            ASSERT_TRUE(AppendCrashRecord(data, id, "r" + std::to_string(id), Notes(id).c_str()));
        }
        // Old memos left behind by rewrites: memo compression has work to do.
        for (int id : {2, 5}) {
            // The seek follows the selected tag. It also stores the previous record's pending
            // change; the last one is stored by d4close.
            d4tagSelect(data, d4tag(data, "tRecordId"));
            ASSERT_EQ(d4seekDouble(data, id), kSeekFound);
            Field4memo(data, "Notes").Assign(Notes(id).c_str());
            ASSERT_EQ(d4delete(data), kOk);
        }
        ASSERT_EQ(d4close(data), kOk);
    };
    scenario.m_action = [c](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack) {
        Code4 c4;
        // Set before any file is opened, so that the log and table I/O of the action passes
        // through the recording file system.
        c4.m_pFileSystem = &fs;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_nAccessMode = kAccessDenyReadWrite;
        c4.m_bSafety = false;
        // The log has to exist before the first d4open. An early return here or below leaves the
        // action unacknowledged.
        if (c.m_bLog && code4logCreate(&c4, (dir + "/NBACTIVE.LOG").c_str(), nullptr) != kOk) {
            return;
        }
        DATA4* t = d4open(&c4, (dir + "/T.NBT").c_str());
        if (t == nullptr || i4open(t, nullptr, kCrashTags) == nullptr) {
            return;
        }
        // Acknowledged as soon as the call succeeds and before the context ends, so a crash during
        // the closing steps already counts as after the acknowledgement.
        if ((c.m_bPack ? d4pack(t) : d4memoCompress(t)) == kOk) {
            ack.Acknowledge();
        }
        code4initUndo(&c4);
    };
    CNBCrashReopen reopen;
    reopen.m_tables = {{"T.NBT", "T.NBI", kCrashFields, kCrashTags}};
    if (c.m_bLog) {
        UseLog(reopen);
    }
    // The first state holds all eight rows, with 2 and 5 marked deleted. The second follows
    // NextUnit: a pack drops those two and leaves six, while memo compression keeps the same rows,
    // so both its states are equal.
    CNBCrashStates states;
    for (int id = 1; id <= 8; ++id) {
        states.Add("T.NBT", Row(id, id == 2 || id == 5));
    }
    states.NextUnit();
    if (c.m_bPack) {
        states.Remove("T.NBT", Row(2, true));
        states.Remove("T.NBT", Row(5, true));
    }
    scenario.m_check = [&](const std::string& dir, const CNBCrashPoint& point) {
        std::string error = CheckCrashImage(dir, reopen, states, point.m_nAcked);
        // A second open after the first one finished or dropped the pack.
        return error.empty() ? CheckCrashImage(dir, reopen, states, point.m_nAcked) : error;
    };
    scenario.m_nMaxPoints = 60;
    const CNBCrashRunResult result = RunCrashScenario(scenario);
    ASSERT_EQ(result.m_strError, "");
    // Guards against an empty success: an action that gave up at the open would leave the old
    // files intact and pass the state checks.
    EXPECT_EQ(result.m_nAcked, 1u);
    EXPECT_EQ(result.Failures(), "");
}

// Covers both operations with and without a log.
INSTANTIATE_TEST_SUITE_P(Kinds, PackCrashTest,
                         ::testing::Values(CCase{true, true}, CCase{false, true},
                                           CCase{true, false}, CCase{false, false}),
                         [](const ::testing::TestParamInfo<CCase>& info) {
                             // Turns the two flags into a distinct test name, for example {true,
                             // false} into LoggedMemoCompress.
                             return std::string(info.param.m_bLog ? "Logged" : "Unlogged") +
                                    (info.param.m_bPack ? "Pack" : "MemoCompress");
                         });

}  // namespace pack_crash_test
}  // namespace nbcb::crash
