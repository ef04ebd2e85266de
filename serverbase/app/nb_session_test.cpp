/*
 * Checks how a session gets, keeps and gives up the read lock on its project's cache, and which
 * status and text each save error code yields. FakeSession stands in for a derived session and
 * counts the lock objects it creates, so a test can tell a kept lock from a new one. The cache
 * tests follow one request: the first GetLockedDbCache settles the outcome, and UnlockDbCache or
 * GetDbCache ends it. The error test walks a table and needs no cache.
 */
#include "serverbase/app/nb_session.h"

#include <gtest/gtest.h>

#include "serverbase/app/session_test_support.h"
#include "serverbase/locks/cache_core_test_support.h"

namespace nb_session_base_test {

using nb_session_test::FakeSession;

TEST(SessionBaseTest, StartsAsNobodyUntilLogon) {
    FakeSession session(0, 0, 0);
    EXPECT_STREQ(session.GetLoginText().GetText(), "Not Logged In");
    EXPECT_STREQ(session.GetClientAddress().GetText(), "unknown");
    EXPECT_EQ(session.GetSessionID(), 0);
    EXPECT_EQ(session.GetUserRecordID(), 0);
    EXPECT_EQ(session.GetFlags(), 0u);
    EXPECT_EQ(session.GetThread(), nullptr);
}

// A cache is supplied here, so the null answer comes from project number 0 and not from a missing
// cache.
TEST(SessionBaseTest, ProjectZeroNeverMakesALockObject) {
    NBTestCacheCore cache;
    FakeSession session(CNBSession::kFlagUserSession, 0, 5, &cache);
    EXPECT_EQ(session.GetLockedDbCache(), nullptr);
    EXPECT_EQ(session.m_nLocksCreated, 0);
}

TEST(SessionBaseTest, ReadLockLastsTheRequestAndGetDbCacheGivesItUp) {
    NBTestCacheCore cache;
    FakeSession session(CNBSession::kFlagUserSession, 1, 5, &cache);
    EXPECT_EQ(session.GetLockedDbCache(), &cache);
    // The second call reuses the kept lock: one object and one guard after two reads.
    EXPECT_EQ(session.GetLockedDbCache(), &cache);
    EXPECT_EQ(session.m_nLocksCreated, 1);
    EXPECT_EQ(NBCacheGuardsHeldByCurrentThread(), 1);

    // The caller still gets the cache, but the kept lock object is gone and the thread's guard
    // count drops from 1 to 0.
    EXPECT_EQ(session.GetDbCache(), &cache);
    EXPECT_EQ(session.GetCacheReadLock(), nullptr);
    EXPECT_EQ(NBCacheGuardsHeldByCurrentThread(), 0);
}

TEST(SessionBaseTest, AFailedReadLockIsNotRetriedWithinTheRequest) {
    NBTestCacheCore cache;
    FakeSession session(CNBSession::kFlagUserSession, 1, 5, &cache);
    {
        NBWriterElsewhere writer(cache);
        ASSERT_TRUE(writer.Holds());
        EXPECT_EQ(session.GetLockedDbCache(), nullptr);
        EXPECT_EQ(session.GetLockedDbCache(), nullptr);
        EXPECT_TRUE(session.AcquireCacheReadLock());  // the kept object answers
        EXPECT_EQ(session.m_nLocksCreated, 1);
    }
    // The writer has let go by now, yet the answer stays null: the failed lock object is kept
    // until UnlockDbCache, which makes the next call create a second one.
    EXPECT_EQ(session.GetLockedDbCache(), nullptr);
    EXPECT_TRUE(session.UnlockDbCache());
    EXPECT_EQ(session.GetLockedDbCache(), &cache);  // the next request tries again
    EXPECT_EQ(session.m_nLocksCreated, 2);
}

TEST(SessionBaseTest, SaveErrorCodesBecomeStatusAndText) {
    struct Case {
        int32_t code;
        bool web;
        uint8_t status;
        const char* text;
    };
    // Code 4 is the one listed for both kinds of session, since its text differs on the web. Codes
    // 0, 10, 14 and the large negative one have no text of their own and show the number instead.
    const Case cases[] = {
        {1, false, 12, "Contact your Nimbra Pro administrator."},
        {2, false, 22, "Record was locked."},
        {3, false, 6, "Record not found."},
        {4, false, 12, "Record not locked error."},
        {4, true, 12, "Record not locked error. Use Cancel to continue."},
        {5, false, 23,
         "The specified username is already in use by another user or customer.  Please enter "
         "a unique username."},
        {6, false, 23,
         "The specified name is already in use by another item.  Please enter a unique name."},
        {7, false, 23, "The Name field is a required field.  Please enter a unique name."},
        {8, false, 34, "Renumber values already in use."},
        {9, false, 24, "Conflicts during merge."},
        {11, false, 23,
         "A user or customer already exists with the same first and last name.  Please enter a "
         "unique name."},
        {12, false, 12,
         "The maximum %DFLS_L% number has been reached.  Please set the Next %DFUS_L% Number to "
         "an acceptable value."},
        {13, false, 12, "Saving data to the Keyholm failed."},
        {15, false, 23, "A digital signature is required to save the record."},
        {16, false, 215, "kept"},
        {17, false, 216, "kept"},
        {18, false, 217, "kept"},
        {19, false, 23, "The Task field is a required field."},
        {0, false, 12, "Save error [0] occurred."},
        {10, false, 12, "Save error [10] occurred."},
        {14, false, 12, "Save error [14] occurred."},
        {-2147483647, false, 12, "Save error [-2147483647] occurred."},
    };
    for (const Case& c : cases) {
        FakeSession session(c.web ? CNBSession::kFlagWeb : 0, 1, 5);
        // The preset text shows whether the call wrote anything: codes 16 to 18 must leave it as
        // it is.
        CNBString text("kept");
        EXPECT_EQ(session.GetRecordErrorText(c.code, text), c.status) << c.code;
        EXPECT_STREQ(text.GetText(), c.text) << c.code;
    }
}

}  // namespace nb_session_base_test
