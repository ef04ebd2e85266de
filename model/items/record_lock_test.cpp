/*
 * The tests cover a single lock first, with its defaults, time stamp and exact wire bytes, and
 * then the list that owns locks. The list tests share a fixture that starts empty for each test
 * and fills it through Append, so slot numbers follow the order of the Add calls.
 */
#include "model/items/record_lock.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

TEST(RecordLock, DefaultsAndStampedConstruction) {
    CRecordLock empty;
    EXPECT_EQ(empty.GetRecordId(), -1);
    EXPECT_EQ(empty.GetRecordType(), -1);
    EXPECT_EQ(empty.GetUserId(), -1);
    EXPECT_EQ(empty.GetSessionId(), 0);
    EXPECT_FALSE(empty.GetLockTime().IsSet());

    CRecordLock lock(5, NBKindCode("dfct"), 12, 77);
    EXPECT_TRUE(lock.GetLockTime().IsSet());
    CRecordLock copy(lock);
    // A copy takes over the original's time rather than being stamped afresh.
    EXPECT_EQ(copy.GetLockTime().GetValue(), lock.GetLockTime().GetValue());
    EXPECT_EQ(copy.GetSessionId(), 77);
}

// Record id, type, then the user id before the session id, then the time.
TEST(RecordLock, WireOrderPutsTheUserBeforeTheSession) {
    // User 12 and session 77 differ, so swapping the two fields on the wire would change the
    // bytes.
    CRecordLock lock(5, NBKindCode("dfct"), 12, 77);
    CNBReqBuffer buffer;
    buffer.Reset();
    ASSERT_TRUE(lock.WriteMembersToReqBuffer(buffer));
    NBWireBuilder expected;
    expected.Long(5).Long(0x64666374).Long(12).Long(77).Date(true, lock.GetLockTime().GetValue());
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    // Back to the start of the body, so that the lock just written is read from its first field.
    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    CRecordLock read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordId(), 5);
    EXPECT_EQ(read.GetRecordType(), 0x64666374);
    EXPECT_EQ(read.GetUserId(), 12);
    EXPECT_EQ(read.GetSessionId(), 77);
    EXPECT_EQ(read.GetLockTime().GetValue(), lock.GetLockTime().GetValue());
}

// The empty lock, byte for byte as a peer reads it: -1, -1, -1, 0, then an
// unset date (flag 0, value 0).
TEST(RecordLock, EmptyLockGoldenBytes) {
    CNBReqBuffer buffer;
    buffer.Reset();
    ASSERT_TRUE(CRecordLock().WriteMembersToReqBuffer(buffer));
    // Four int32 values take 16 bytes, the date flag 1 and the date value 8, which makes 25.
    const std::vector<uint8_t> golden = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                         0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(NBBodyBytes(buffer), golden);
}

// 'dfct' travels as the int32 0x64666374, least significant byte first.
TEST(RecordLock, TypeCodeGoldenBytes) {
    CRecordLock lock(7, NBKindCode("dfct"), 2, 3);
    CNBReqBuffer buffer;
    buffer.Reset();
    ASSERT_TRUE(lock.WriteMembersToReqBuffer(buffer));
    const std::vector<uint8_t> bytes = NBBodyBytes(buffer);
    ASSERT_EQ(bytes.size(), 25u);
    // Only the first 17 bytes can be fixed in advance: the four numbers and the date flag, which
    // is 1 for a stamped lock. The 8 bytes after them hold the current time.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 17);
    const std::vector<uint8_t> golden = {0x07, 0x00, 0x00, 0x00, 0x74, 0x63, 0x66, 0x64, 0x02,
                                         0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(head, golden);
}

class RecordLockListTest : public ::testing::Test {
protected:
    static constexpr int32_t kDfct = NBKindCode("dfct");
    static constexpr int32_t kUser = NBKindCode("user");

    // The user is always 9, because the list's searches do not look at it. A failed assertion here
    // ends only this helper, not the test that called it.
    void Add(int32_t recordId, int32_t type, int32_t sessionId) {
        ASSERT_TRUE(list.Append(std::make_unique<CRecordLock>(recordId, type, 9, sessionId)));
    }

    CRecordLockList list;
};

TEST_F(RecordLockListTest, FindLockGivesTheFirstMatchAndItsIndex) {
    Add(5, kUser, 1);
    Add(5, kDfct, 2);
    Add(5, kDfct, 3);
    // Starts at a value FindLock never stores, so the checks below prove that it writes the index
    // both on a match and on a miss.
    int32_t index = -1;
    const CRecordLock* found = list.FindLock(5, kDfct, &index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetSessionId(), 2);
    // Slot 1 has the right record id but another type, and slot 3 matches too late.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.FindLock(6, kDfct, &index), nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_NE(list.FindLock(5, kUser), nullptr);
}

TEST_F(RecordLockListTest, RemovalTouchesOnlyTheNamedSession) {
    Add(5, kDfct, 1);
    Add(6, kDfct, 1);
    Add(5, kDfct, 2);
    Add(5, kDfct, 1);
    EXPECT_TRUE(list.IsLockedBySession(5, kDfct, 2));
    EXPECT_FALSE(list.IsLockedBySession(5, kUser, 2));

    // Slots 4 and 1 match and go in that order. What remains is record 6 of session 1, then record
    // 5 of session 2, still in their old order.
    EXPECT_EQ(list.RemoveLock(5, kDfct, 1), 2);
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.GetAt(1)->GetRecordId(), 6);
    EXPECT_EQ(list.GetAt(2)->GetSessionId(), 2);
    EXPECT_EQ(list.RemoveLock(5, kDfct, 7), 0);

    // Any record of the session counts here, so the lock on record 6 goes too.
    EXPECT_EQ(list.RemoveAllLocksForSession(1), 1);
    ASSERT_EQ(list.GetEntryCount(), 1);
    EXPECT_EQ(list.GetAt(1)->GetSessionId(), 2);
}

// Sequence numbers grow with every append and are not reused after a
// removal, so a lock taken later is always told from an older one.
TEST_F(RecordLockListTest, AppendStampsGrowingSequenceNumbers) {
    EXPECT_EQ(list.GetLastSequence(), 0u);
    Add(1, kDfct, 1);
    Add(2, kDfct, 1);
    list.RemoveAllLocksForSession(1);
    Add(3, kDfct, 1);
    // The only lock left sits in slot 1 but has number 3, since the numbers 1 and 2 of the removed
    // locks are not given out again.
    EXPECT_EQ(list.GetAt(1)->GetListSequence(), 3u);
    EXPECT_EQ(list.GetLastSequence(), 3u);
    // A null lock is refused before the counter is touched.
    EXPECT_FALSE(list.Append(nullptr));
    EXPECT_EQ(list.GetLastSequence(), 3u);
}

}  // namespace
