// Group commit of the log: units committed while a flush is under way share
// the next one, waiters answer only after the flush that holds their unit,
// and a failed flush fails everything not yet durable.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/codebase/crash_scenario_test_support.h"
#include "platform/codebase/gated_log_test_support.h"
#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace group_flush_test {

// T under the gated log, committing later.
class GroupFlushTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            Code4 setup;
            code4initLow(&setup, kInterfaceVersion);
            DATA4* data =
                d4create(&setup, Path("T.NBT").c_str(), crash::kCrashFields, crash::kCrashTags);
            ASSERT_NE(data, nullptr);
            ASSERT_EQ(d4close(data), kOk);
        }
        m_c4.m_pFileSystem = &m_fs;
        code4initLow(&m_c4, kInterfaceVersion);
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
        m_c4.m_bSafety = false;
        ASSERT_EQ(code4logCreate(&m_c4, Path("NBACTIVE.LOG").c_str(), nullptr), kOk);
        m_t = d4open(&m_c4, Path("T.NBT").c_str());
        ASSERT_NE(m_t, nullptr);
        ASSERT_NE(i4open(m_t, nullptr, crash::kCrashTags), nullptr);
        m_c4.m_bCommitLater = true;
    }

    std::string Path(const char* name) const { return m_folder.Path(name); }

    // Record `id` as one unit; its mark.
    CNBLogMark Unit(int id) {
        EXPECT_EQ(code4tranStart(&m_c4), kOk);
        EXPECT_TRUE(crash::AppendCrashRecord(m_t, id, "r" + std::to_string(id)));
        EXPECT_EQ(code4tranCommit(&m_c4), kOk);
        return code4logMark(&m_c4);
    }

    NBTempFolder m_folder;
    CGatedLogFileSystem m_fs;
    Code4 m_c4;
    DATA4* m_t = nullptr;
};

TEST_F(GroupFlushTest, UnitsCommittedDuringAFlushShareTheNextAndAnswerOnlyAfterIt) {
    const CNBLogMark first = Unit(1);
    const int before = m_fs.Syncs();
    m_fs.Shut();
    std::atomic<int> firstAnswer{1};
    std::thread leader([&] { firstAnswer = first.Wait(); });
    ASSERT_TRUE(m_fs.WaitForSyncs(before + 1));
    // The context commits on while the flush hangs; the new units are not in it.
    const CNBLogMark second = Unit(2);
    const CNBLogMark third = Unit(3);
    std::atomic<int> secondAnswer{1};
    std::atomic<int> thirdAnswer{1};
    std::thread a([&] { secondAnswer = second.Wait(); });
    std::thread b([&] { thirdAnswer = third.Wait(); });
    EXPECT_EQ(firstAnswer, 1);  // no answer before its flush ends
    m_fs.Release();
    leader.join();
    a.join();
    b.join();
    EXPECT_EQ(firstAnswer, kOk);
    EXPECT_EQ(secondAnswer, kOk);
    EXPECT_EQ(thirdAnswer, kOk);
    EXPECT_EQ(m_fs.Syncs(), before + 2);
    // A mark outlives its context: what the close made durable stays so.
    ASSERT_EQ(code4initUndo(&m_c4), kOk);
    EXPECT_EQ(third.Wait(), kOk);
}

TEST_F(GroupFlushTest, AFailedFlushFailsItsWaitersAndRefusesLaterCommits) {
    const CNBLogMark durable = Unit(1);
    ASSERT_EQ(durable.Wait(), kOk);
    const CNBLogMark lost = Unit(2);
    m_fs.FailSyncs();
    EXPECT_EQ(lost.Wait(), kErrSync);
    EXPECT_EQ(lost.Wait(), kErrSync);
    EXPECT_EQ(durable.Wait(), kOk);
    EXPECT_EQ(code4tranStart(&m_c4), kErrSync);
}

}  // namespace group_flush_test
}  // namespace nbcb
