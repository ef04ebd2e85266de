/*
 * These tests pin the order, the wire bytes and the refusal of bad counts for the identifier list,
 * and the placing and removal of entries in the value list. Expected bytes are built independently
 * of the list's own writer, so a change of the wire form shows up even if reading and writing
 * still agree.
 */
#include "model/items/record_identifier.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(RecordIdentifier, ListKeepsInsertionOrderAndOneOfEachPair) {
    CHalvornRecordIdentifierList list;
    list.FindOrAddIdentifier(kItemKindTask, 9);
    list.FindOrAddIdentifier(kItemKindDefect, 2);
    CHalvornRecordIdentifier* first = list.FindOrAddIdentifier(kItemKindDefect, 1);
    // The pair is already in slot 3, so the same pointer comes back and the count stays at 3.
    EXPECT_EQ(list.FindOrAddIdentifier(kItemKindDefect, 1), first);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetAt(1)->GetRecordID(), 9);
    EXPECT_EQ(list.GetAt(3), first);
    // Both parts must match: id 1 is held, but only as a defect.
    EXPECT_EQ(list.FindIdentifier(kItemKindTask, 1), nullptr);
}

TEST(RecordIdentifier, WireFormRoundTripAndBadInput) {
    CHalvornRecordIdentifierList list;
    list.FindOrAddIdentifier(kItemKindDefect, 7);
    list.FindOrAddIdentifier(kItemKindTask, -1);
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    // The count comes first, then kind and id for each pair: 4 + 2 * 8 = 20 bytes.
    EXPECT_EQ(NBBodyBytes(buffer),
              NBWireBuilder().Long(2).Long(0x64666374).Long(7).Long(0x7461736B).Long(-1).Bytes());
    buffer.RewindToBody();
    CHalvornRecordIdentifierList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetAt(2)->GetItemKind(), kItemKindTask);

    CNBReqBuffer missing;
    CHalvornRecordIdentifierList::WriteToReqBuffer(nullptr, missing);
    missing.RewindToBody();
    CHalvornRecordIdentifierList none;
    EXPECT_FALSE(none.ReadFromReqBuffer(missing));
    EXPECT_EQ(none.GetCount(), 0u);

    // Eight bytes follow the count, room for one pair. -5 is negative, 2 would need 16 bytes, and
    // 0x10000000 * 8 is 2^31, one more than an int32 can hold.
    for (int32_t count : {-5, 2, 0x10000000}) {
        CNBReqBuffer in;
        NBWireBuilder().Long(count).Long(1).Long(2).LoadInto(in);
        CHalvornRecordIdentifierList bad;
        EXPECT_FALSE(bad.ReadFromReqBuffer(in)) << count;
        EXPECT_EQ(bad.GetCount(), 0u) << count;
    }
}

TEST(ValueByRecordId, SetPutsNewEntriesFirstAndRemoveTakesAll) {
    CValueByRecordIdList list;
    list.SetValue(1, 10);
    list.SetValue(2, 20);
    EXPECT_EQ(list.GetValueAt(1), 20);
    // Id 1 was pushed to slot 2 by id 2; the update changes it there without moving it.
    list.SetValue(1, 11);
    EXPECT_EQ(list.GetValueAt(2), 11);
    EXPECT_EQ(list.GetValueAt(3), 0);
    EXPECT_EQ(list.GetValueAt(0), 0);

    // A second entry of id 2, as an older list may hold.
    list.AppendItem(reinterpret_cast<ListValue>(new CValueByRecordId(2, 21)));
    list.RemoveValue(2);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetEntryAt(1)->m_nRecordId, 1);
}

}  // namespace
