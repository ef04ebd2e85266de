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
    EXPECT_EQ(copy.GetLockTime().GetValue(), lock.GetLockTime().GetValue());
    EXPECT_EQ(copy.GetSessionId(), 77);
}

// Record id, type, then the user id before the session id, then the time.
TEST(RecordLock, WireOrderPutsTheUserBeforeTheSession) {
    CRecordLock lock(5, NBKindCode("dfct"), 12, 77);
    CNBReqBuffer buffer;
    buffer.Reset();
    ASSERT_TRUE(lock.WriteMembersToReqBuffer(buffer));
    NBWireBuilder expected;
    expected.Long(5).Long(0x64666374).Long(12).Long(77).Date(true, lock.GetLockTime().GetValue());
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    CRecordLock read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordId(), 5);
    EXPECT_EQ(read.GetRecordType(), 0x64666374);
    EXPECT_EQ(read.GetUserId(), 12);
    EXPECT_EQ(read.GetSessionId(), 77);
    EXPECT_EQ(read.GetLockTime().GetValue(), lock.GetLockTime().GetValue());
}

}  // namespace
