/*
 * Checks the access-level list through its public methods and its exact wire bytes. Bodies built
 * by hand are loaded into a buffer and read, and lists are written and compared byte for byte. The
 * refusal cases start from a list that already holds an entry, so a partial append would show in
 * the count.
 */
#include "model/fields/field_security.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/fields/fields_wire_test_support.h"

TEST(CFieldSecurityListTest, LevelsAndRemoval) {
    CFieldSecurityList list;
    EXPECT_EQ(list.GetAccessLevel(9, kFieldSecurityEdit), 0);
    CNBReqBuffer empty;
    list.WriteToReqBuffer(empty);
    // An empty list is still four bytes on the wire, a zero count.
    EXPECT_EQ(NBBodyBytes(empty), NBWireBuilder().Long(0).Bytes());

    list.SetAccessLevel(9, kFieldSecurityEdit, kFieldAccessHidden);
    EXPECT_TRUE(list.IsFieldHidden(9));
    list.SetAccessLevel(9, kFieldSecurityEdit, kFieldAccessReadWrite);
    EXPECT_EQ(list.GetCount(), 0);
    // Setting read/write where no entry exists must not create one.
    list.SetAccessLevel(9, kFieldSecurityEdit, kFieldAccessReadWrite);
    EXPECT_EQ(list.GetCount(), 0);

    list.SetAccessLevel(4, kFieldSecurityAdd, kFieldAccessHidden);
    EXPECT_TRUE(list.IsHiddenForKind1(4));
    // The entry is for the adding kind, so the lookup for the editing kind falls through to
    // read/write.
    EXPECT_FALSE(list.IsFieldHidden(4));
    // A second level for the same field and kind overwrites the entry, so the count stays 1.
    list.SetAccessLevel(4, kFieldSecurityAdd, kFieldAccessReadOnly);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAccessLevel(4, kFieldSecurityAdd), 1);
    EXPECT_EQ(list.GetAt(2), nullptr);
}

TEST(CFieldSecurityListTest, GoldenBytesAndAppendingRead) {
    NBWireBuilder w;
    // Three slots, the middle one empty: 4 + 9 + 1 + 9 = 23 bytes.
    w.Long(3).Byte(1).Long(0x00070012).Short(2).Short(2).Byte(0).Byte(1).Long(5).Short(1).Short(1);
    CFieldSecurityList list;
    list.SetAccessLevel(1, kFieldSecurityEdit, kFieldAccessReadOnly);
    CNBReqBuffer b;
    w.LoadInto(b);
    ASSERT_TRUE(list.ReadFromReqBuffer(b));
    // One entry was there and three slots were appended, so the empty slot lands at index 3.
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetAt(1)->m_nField, 1);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_TRUE(list.IsFieldHidden(0x00070012));
    EXPECT_EQ(list.GetAccessLevel(5, kFieldSecurityAdd), 1);

    CFieldSecurityList copy;
    // This entry must be gone after the copy, since copying replaces while reading appends.
    copy.SetAccessLevel(77, kFieldSecurityEdit, kFieldAccessHidden);
    copy.CopyFrom(&list);
    CNBReqBuffer out;
    copy.WriteToReqBuffer(out);
    NBWireBuilder expected;
    expected.Long(4)
        .Byte(1)
        .Long(1)
        .Short(2)
        .Short(1)
        .Byte(1)
        .Long(0x00070012)
        .Short(2)
        .Short(2)
        .Byte(0)
        .Byte(1)
        .Long(5)
        .Short(1)
        .Short(1);
    EXPECT_EQ(NBBodyBytes(out), expected.Bytes());
    EXPECT_FALSE(copy.IsFieldHidden(77));
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(list.Clone()->GetCount(), 4);
}

TEST(CFieldSecurityListTest, BadInputChangesNothing) {
    NBWireBuilder negative;
    negative.Long(-1);
    NBWireBuilder tooMany;
    // One byte follows a count of 1000, so the count check refuses it before any slot is read.
    tooMany.Long(1000).Byte(0);
    NBWireBuilder unknownKind;
    // Enough bytes follow the presence byte 2 for a whole entry, so its value alone causes the
    // refusal, after one good slot was already read.
    unknownKind.Long(2).Byte(0).Byte(2).Long(1).Short(1).Short(1);
    for (const NBWireBuilder* w : {&negative, &tooMany, &unknownKind}) {
        CFieldSecurityList list;
        list.SetAccessLevel(3, kFieldSecurityEdit, kFieldAccessReadOnly);
        CNBReqBuffer b;
        w->LoadInto(b);
        EXPECT_FALSE(list.ReadFromReqBuffer(b));
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_EQ(b.GetPosition(), CNBReqBuffer::kHeaderSize);
    }
}

// A cut message holds no whole list: once the count is there, every cut is
// refused and leaves the list and the position as they were (before it, the
// message reads as an empty list). A count the message cannot hold is
// refused before anything is reserved.
TEST(CFieldSecurityListTest, EveryTruncationReadsSafely) {
    CFieldSecurityList list;
    for (int32_t field = 1; field <= 4; ++field) {
        list.SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
    }
    CNBReqBuffer full;
    list.WriteToReqBuffer(full);
    // The body is 4 + 4 * 9 = 40 bytes, giving cuts of 0 to 39. A cut of 13 ends after the first
    // whole entry, and one of 39 leaves the last entry a byte short.
    ForEachCut(NBBodyBytes(full), [](CNBReqBuffer& cut) {
        const int32_t length = cut.GetLength() - CNBReqBuffer::kHeaderSize;
        CFieldSecurityList back;
        back.SetAccessLevel(9, kFieldSecurityEdit, kFieldAccessReadOnly);
        EXPECT_EQ(back.ReadFromReqBuffer(cut), length < 4) << length;
        ASSERT_EQ(back.GetCount(), 1) << length;
        EXPECT_EQ(back.GetAccessLevel(9, kFieldSecurityEdit), kFieldAccessReadOnly) << length;
        if (length >= 4) {
            EXPECT_EQ(cut.GetPosition(), CNBReqBuffer::kHeaderSize) << length;
        }
    });

    // Both counts are positive, so they get past the negative check and must fail on the nine
    // bytes that follow.
    for (const int32_t count : {0x7FFFFFFF, 0x10000000}) {
        CNBReqBuffer huge;
        NBWireBuilder().Long(count).Byte(1).Long(1).Short(2).Short(2).LoadInto(huge);
        CFieldSecurityList back;
        EXPECT_FALSE(back.ReadFromReqBuffer(huge)) << count;
        EXPECT_EQ(back.GetCount(), 0) << count;
    }
}
