/*
 * Checks records and their lists through a small record type holding one number, comparing written
 * bytes with hand-built ones and feeding hand-built bytes back into a list. The tests fix the
 * order of the wire header, how a list sorts and finds its records, what a refused read leaves
 * alone, and who deletes a record. TestList supplies what the base list needs from a subclass:
 * creating a record, its least size in bytes and a comparison by field. Positions count from 1,
 * and 0 means not found.
 */
#include "model/items/tracked_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record with one field of its own: a number (field 1) after the base part.
class TestItem : public CItemToZaziz {
public:
    TestItem() = default;
    TestItem(int32_t id, int32_t number) : m_nNumber(number) { SetRecordID(id); }
    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        // The order of these calls is the order on the wire, base part first, so the tests build a
        // TestItem as RecordPart followed by Long.
        CItemToZaziz::Members(ar);
        ar.Long(m_nNumber);
    }
    int32_t m_nNumber = 0;
};

class TestList : public CItemToZazizList {
public:
    explicit TestList(int32_t owner = 7) : CItemToZazizList(NBKindCode("test"), owner) {}
    CItemToZaziz* CreateItem() const override { return new TestItem; }
    // Least bytes one record takes, the number being four of them. It bounds the count in a
    // received header, so a value above the true size would refuse good lists.
    int32_t GetMinItemWireBytes() const override { return 10; }
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override {
        if (field != 1) {
            return 0;
        }
        int32_t x = static_cast<const TestItem*>(a)->m_nNumber;
        int32_t y = static_cast<const TestItem*>(b)->m_nNumber;
        // Gives -1, 0 or 1 without subtracting, since x - y can overflow for numbers of opposite
        // sign.
        return (x > y) - (x < y);
    }
};

std::vector<int32_t> Ids(const CItemToZazizList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetItemAt(i)->GetRecordID());
    }
    return ids;
}

TEST(TrackedItem, BaseOperationsAnswerTheirDefaults) {
    TestItem item;
    CNBString text;
    EXPECT_STREQ(item.GetDisplayName(text), "--Not Set--");
    EXPECT_STREQ(item.GetDisplayNameForSettings(text, nullptr), "--Not Set--");
    EXPECT_EQ(item.SetFieldFromImportCode(NBKindCode("SUMM"), "x"), 1);
    EXPECT_FALSE(item.GetFieldValueAsStringForProject(1, text, nullptr));
    EXPECT_TRUE(item.IsAccessibleTo(nullptr, 1, 1, nullptr));
    EXPECT_FALSE(item.IsTaskItem());
    EXPECT_EQ(item.Clone(), nullptr);
    CNBReqBuffer buffer;
    int32_t kind = kFieldValueKindNone;
    EXPECT_FALSE(item.WriteFieldValueToReqBuffer(1, buffer, kind, nullptr, 10));
    EXPECT_EQ(buffer.GetLength(), CNBReqBuffer::kHeaderSize);
    EXPECT_EQ(NBKindCode("dfct"), 0x64666374);
}

TEST(TrackedItemList, WireFormMatchesTheLayout) {
    TestList list(42);
    list.SetSecondarySortField(3);
    list.SetSecondarySortDirection(2);
    list.AddItem(new TestItem(5, 100));
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    NBWireBuilder expected;
    // Header order: count, primary direction, primary field, secondary field, owner, kind, the
    // byte for owning the items, secondary direction. The kind is four ASCII letters with the
    // first in the top byte, so "test" is 0x74657374.
    expected.Long(1).Short(1).Long(0).Long(3).Long(42).Long(0x74657374).Byte(1).Short(2);
    expected.RecordPart(5, false, false).Long(100);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());
}

TEST(TrackedItemList, EmptyAndMissingLists) {
    CNBReqBuffer buffer;
    TestList empty;
    empty.WriteToReqBuffer(buffer);
    NBWireBuilder expected;
    expected.Long(0).Short(1).Long(0).Long(-1).Long(7).Long(0x74657374).Byte(1).Short(0);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CNBReqBuffer missing;
    // A missing list is a count of -1 and nothing more, while an empty one sends a full header
    // with count 0. Reading it returns false and keeps the target's owner, 9.
    CItemToZazizList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    missing.RewindToBody();
    TestList target(9);
    EXPECT_FALSE(target.ReadFromReqBuffer(missing));
    EXPECT_EQ(target.GetOwnerValue(), 9);
}

TEST(TrackedItemList, ReceivedListIsInTheReceiversOrder) {
    // Sender's bytes in id order 3, 1, 2; the header asks for field 1 (number).
    NBWireBuilder wire;
    wire.Long(3).Short(1).Long(1).Long(-1).Long(11).Long(0x74657374).Byte(1).Short(0);
    wire.RecordPart(3, false, false).Long(30);
    wire.RecordPart(1, true, false).Long(10);
    wire.RecordPart(2, false, true).Long(20);
    CNBReqBuffer buffer;
    wire.LoadInto(buffer);
    TestList list(0);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    // Numbers 10, 20 and 30 belong to ids 1, 2 and 3, so the record sent first ends up last. The
    // flags travel with their records: id 1 was sent as modified, id 2 as deleted.
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(list.GetOwnerValue(), 11);
    EXPECT_TRUE(list.GetItemAt(1)->IsModified());
    EXPECT_TRUE(list.GetItemAt(2)->IsDeleted());

    // Descending by the same field.
    CNBReqBuffer descending;
    NBWireBuilder down;
    down.Long(3).Short(2).Long(1).Long(-1).Long(11).Long(0x74657374).Byte(1).Short(0);
    down.RecordPart(1, false, false).Long(10);
    down.RecordPart(3, false, false).Long(30);
    down.RecordPart(2, false, false).Long(20);
    down.LoadInto(descending);
    TestList other(0);
    ASSERT_TRUE(other.ReadFromReqBuffer(descending));
    EXPECT_EQ(Ids(other), (std::vector<int32_t>{3, 2, 1}));

    // Round trip keeps the bytes.
    CNBReqBuffer again;
    other.WriteToReqBuffer(again);
    again.RewindToBody();
    TestList copy(0);
    ASSERT_TRUE(copy.ReadFromReqBuffer(again));
    EXPECT_EQ(Ids(copy), Ids(other));
}

TEST(TrackedItemList, BadCountsAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        int32_t count;
        int records;
    };
    // -1 is not among these because it stands for a missing list. A count of 3 needs at least 30
    // bytes, more than two records supply. For the huge count, the product with 10 would wrap to
    // -10 in 32 bits and look small enough.
    const Case cases[] = {
        {"negative", -2, 0},
        {"very negative", INT32_MIN, 0},
        {"more than the bytes", 3, 2},
        {"huge", 0x7FFFFFFF, 1},
    };
    for (const Case& c : cases) {
        NBWireBuilder wire;
        // The header differs from the list's own values: direction 2 against 1, owner 99 against
        // 5, owning 0 against 1. A header stored before the count is checked would show up below.
        wire.Long(c.count).Short(2).Long(1).Long(4).Long(99).Long(0x74657374).Byte(0).Short(1);
        for (int i = 0; i < c.records; ++i) {
            wire.RecordPart(i + 1, false, false).Long(i);
        }
        CNBReqBuffer buffer;
        wire.LoadInto(buffer);
        TestList list(5);
        list.AddItem(new TestItem(50, 1));
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << c.name;
        EXPECT_EQ(list.GetCount(), 1u) << c.name;
        EXPECT_EQ(list.GetOwnerValue(), 5) << c.name;
        EXPECT_EQ(list.GetPrimarySortDirection(), 1) << c.name;
        EXPECT_TRUE(list.OwnsItems()) << c.name;
    }
}

TEST(TrackedItemList, ListThatCannotCreateRecordsReadsNone) {
    NBWireBuilder wire;
    wire.Long(1).Short(1).Long(0).Long(-1).Long(0).Long(0).Byte(1).Short(0);
    wire.RecordPart(1, false, false);
    CNBReqBuffer buffer;
    wire.LoadInto(buffer);
    // The plain base list has no record type to create, so even a count that matches the bytes
    // ends in false and an empty list.
    CItemToZazizList list(0, 0);
    EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(TrackedItemList, ReadRecordsAreOwnedWhateverTheSendersFlag) {
    // Sent from a reference copy (owns 0): the receiver made the records, so
    // it must delete them (ASan reports a leak otherwise).
    NBWireBuilder wire;
    wire.Long(1).Short(1).Long(0).Long(-1).Long(0).Long(0x74657374).Byte(0).Short(0);
    wire.RecordPart(1, false, false).Long(1);
    CNBReqBuffer buffer;
    wire.LoadInto(buffer);
    TestList list;
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    EXPECT_TRUE(list.OwnsItems());
}

TEST(TrackedItemList, RecordIdBisectionFindsEveryIdAndNothingBetween) {
    for (int32_t n : {1, 2, 7, 64}) {
        TestList list;
        list.SetPrimarySortField(kSortByRecordId);
        // Added out of order; the list keeps them by id.
        for (int32_t i = n; i >= 1; --i) {
            list.AddItem(new TestItem(i * 10, 0));
        }
        for (int32_t i = 1; i <= n; ++i) {
            ArrayIndexT index = 0;
            CItemToZaziz* found = list.FindItemByRecordIDAndIndex(i * 10, index);
            ASSERT_NE(found, nullptr) << n << " " << i;
            EXPECT_EQ(found->GetRecordID(), i * 10);
            EXPECT_EQ(index, static_cast<ArrayIndexT>(i));
            // Ids are multiples of 10, so this falls in each gap and, for the last i, past the
            // end.
            EXPECT_EQ(list.FindItemByRecordID(i * 10 + 5), nullptr);
        }
        // Starts at 99 to show that a miss sets the index to 0. Id 5 lies before the first record,
        // and -1 past the last, as ids compare unsigned.
        ArrayIndexT index = 99;
        EXPECT_EQ(list.FindItemByRecordIDAndIndex(5, index), nullptr);
        EXPECT_EQ(index, 0u);
        EXPECT_EQ(list.FindItemByRecordID(-1), nullptr);
    }
}

TEST(TrackedItemList, IdsCompareUnsignedAndDescendingListsStillFind) {
    TestList list;
    list.SetPrimarySortField(kSortByRecordId);
    list.AddItem(new TestItem(-5, 0));  // 0xFFFFFFFB: last
    list.AddItem(new TestItem(3, 0));
    list.AddItem(new TestItem(8, 0));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 8, -5}));
    EXPECT_NE(list.FindItemByRecordID(-5), nullptr);

    // The records were placed in ascending order, so Sort has to run before a search that follows
    // the new direction.
    list.SetPrimarySortDirection(kSortDescending);
    list.Sort();
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{-5, 8, 3}));
    for (int32_t id : {-5, 8, 3}) {
        EXPECT_NE(list.FindItemByRecordID(id), nullptr) << id;
    }
}

TEST(TrackedItemList, SecondaryFieldBreaksTies) {
    TestList list;
    list.SetPrimarySortField(1);
    list.SetSecondarySortField(kSortByRecordId);
    list.SetSecondarySortDirection(kSortDescending);
    list.AddItem(new TestItem(1, 5));
    list.AddItem(new TestItem(2, 3));
    list.AddItem(new TestItem(3, 5));
    // Id 2 has the lowest number, 3, and comes first. Ids 1 and 3 tie at 5, and descending ids put
    // 3 ahead of 1.
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 3, 1}));
}

TEST(TrackedItemList, DeleteItemRemovesThatRecordNotAnEqualOne) {
    TestList list;
    list.SetPrimarySortField(1);
    auto* first = new TestItem(1, 5);
    auto* second = new TestItem(2, 5);
    list.AddItem(first);
    list.AddItem(second);
    // Both records hold 5, so the sort field can't tell them apart and the match has to be by
    // record. With false the record leaves the list marked but still allocated, so the test
    // deletes it.
    list.DeleteItem(second, false);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetItemAt(1), first);
    EXPECT_TRUE(second->IsDeleted());
    delete second;

    // With true the record is marked and stays in the list.
    list.DeleteItem(first, true);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(first->IsDeleted());

    // A record the list does not hold is still marked. It lives on the stack, so DeleteItem must
    // not free it.
    TestItem outside;
    list.DeleteItem(&outside, false);
    EXPECT_TRUE(outside.IsDeleted());
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(TrackedItemList, ReferenceCopyAndSelection) {
    TestList list(3);
    list.SetSecondarySortField(9);
    for (int32_t i = 1; i <= 25; ++i) {
        list.AddItem(new TestItem(i, i % 3));
    }
    std::unique_ptr<CItemToZazizList> copy = list.CreateReferenceCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->OwnsItems());
    EXPECT_EQ(copy->GetOwnerValue(), 3);
    EXPECT_EQ(copy->GetItemKind(), list.GetItemKind());
    // Owner, kind and order are carried over, but not secondary field 9. The copy shares the
    // record pointers and so must not own them, or both lists would delete the same records.
    EXPECT_EQ(copy->GetSecondarySortField(), -1);
    EXPECT_EQ(Ids(*copy), Ids(list));
    EXPECT_EQ(copy->GetItemAt(1), list.GetItemAt(1));

    EXPECT_EQ(list.SelectItems(nullptr, nullptr, nullptr, nullptr), nullptr);
    auto isZero = [](CItemToZaziz* item, void*, void*, void*) {
        return static_cast<TestItem*>(item)->m_nNumber == 0;
    };
    std::unique_ptr<LList> selected = list.SelectItems(isZero, nullptr, nullptr, nullptr);
    ASSERT_NE(selected, nullptr);
    // Ids 3, 6 and so on up to 24 leave no remainder by 3: eight of the 25, kept in list order.
    ASSERT_EQ(selected->GetCount(), 8u);
    EXPECT_EQ(selected->PtrAt<CItemToZaziz>(1)->GetRecordID(), 3);
    EXPECT_EQ(selected->PtrAt<CItemToZaziz>(8)->GetRecordID(), 24);
}

class NamedItem : public TestItem {
public:
    explicit NamedItem(const char* name) : m_strName(name) {}
    const char* GetDisplayName(CNBString& text) const override {
        text.AssignString(m_strName);
        return text.GetText();
    }
    CNBString m_strName;
};

TEST(TrackedItemList, FindItemByNameIsExact) {
    TestList list;
    list.AddItem(new NamedItem("alpha"));
    auto* beta = new NamedItem("Beta");
    list.AddItem(beta);
    EXPECT_EQ(list.FindItemByName("Beta"), beta);
    EXPECT_EQ(list.FindItemByName("beta"), nullptr);
    EXPECT_EQ(list.FindItemByName("Bet"), nullptr);
}

}  // namespace
