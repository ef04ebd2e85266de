// The message-log entry and its list against bytes built by hand.

#include "accountserver/protocol/kh_log_message.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace kh_log_message_test {

constexpr double kLogged = 63900000000.0;

// Only the id and the text vary, which lets a list test tell its entries apart. The error number
// is negative to show that the sign survives the round trip.
NBWireBuilder EntryBytes(int32_t id, const char* text) {
    NBWireBuilder b;
    b.RecordPart(id).Date(true, kLogged).Short(2).Text("Administrator").Long(-5).Text(text);
    return b;
}

TEST(CKHLogMessageTest, EntryReadsAndWritesItsWireForm) {
    CNBReqBuffer buffer;
    EntryBytes(3, "Disk full").LoadInto(buffer);
    CKHLogMessage message;
    ASSERT_TRUE(message.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(message.GetRecordID(), 3);
    EXPECT_EQ(message.GetLogDate().GetValue(), kLogged);
    EXPECT_EQ(message.GetLevel(), 2);
    EXPECT_EQ(message.GetUserName(), "Administrator");
    EXPECT_EQ(message.GetErrorNumber(), -5);
    EXPECT_EQ(message.GetText(), "Disk full");
    CNBReqBuffer again;
    message.WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), EntryBytes(3, "Disk full").Bytes());
}

TEST(CKHLogMessageTest, ListReadsEntriesAndRefusesBadCounts) {
    CKHLogMessageList list;
    CNBReqBuffer buffer;
    NBWireBuilder two;
    // A list is the count followed directly by the entries, with nothing between them.
    two.Long(2).Cat(EntryBytes(1, "one")).Cat(EntryBytes(2, "two"));
    two.LoadInto(buffer);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    // Stops the test on a wrong count, because the next line dereferences entry 2. Positions start
    // at 1, so that is the last entry.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetMessageAt(2)->GetText(), "two");
    CNBReqBuffer written;
    list.WriteToReqBuffer(written);
    EXPECT_EQ(NBBodyBytes(written), two.Bytes());

    // In order: the count of a missing list, another negative count, a count far beyond the single
    // entry that follows, and a second entry cut off after a user name count of 99. In the last
    // case the first entry is complete, yet it must not be kept either.
    const NBWireBuilder refused[] = {
        NBWireBuilder().Long(-1),
        NBWireBuilder().Long(-3),
        NBWireBuilder().Long(500000).Cat(EntryBytes(1, "x")),
        NBWireBuilder()
            .Long(2)
            .Cat(EntryBytes(1, "x"))
            .RecordPart(2)
            .Date(true, kLogged)
            .Short(1)
            .Long(99),
    };
    for (const NBWireBuilder& bytes : refused) {
        // A new list for each case, so a count of 0 afterwards comes from this refusal alone.
        CKHLogMessageList target;
        CNBReqBuffer in;
        bytes.LoadInto(in);
        EXPECT_FALSE(target.ReadFromReqBuffer(in));
        EXPECT_EQ(target.GetCount(), 0u);
    }
}

}  // namespace kh_log_message_test
