/*
 * Checks how lists of records with ids behave when records are added, deleted, reordered and
 * passed through a request buffer. Small helpers build heap records that are handed to a list, and
 * the tests then look at positions, orders and flags, or compare body bytes with a literal layout.
 * Reading tests write a message first and call RewindToBody before reading it. List positions
 * count from 1, so a result of 0 stands for not found.
 */
#include "common/db_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"

namespace {

// The id makes the record count as stored: the list marks such a record as deleted, while one left
// without an id is destroyed by DeleteItem. Ownership passes to the list it is added to.
CItemWithDBRecordId* Stored(int32_t id, bool deleted = false) {
    auto* r = new CItemWithDBRecordId;
    r->SetRecordID(id);
    r->SetDeleted(deleted);
    return r;
}

// Callers place a record by giving it an order first; order 0 sorts first.
COrderedItemWithDBRecordID* StoredOrdered(int32_t id, int32_t order) {
    auto* r = new COrderedItemWithDBRecordID;
    r->SetRecordID(id);
    r->SetOrder(order);
    return r;
}

std::vector<int32_t> Orders(const COrderedItemWithDBRecordIDList& list) {
    std::vector<int32_t> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.push_back(list.GetOrderedAt(i)->GetOrder());
    }
    return out;
}

TEST(CItemWithDBRecordIdListTest, MissingListIsMinusOneAndReadsAsFalse) {
    CNBReqBuffer b;
    CItemWithDBRecordIdList::WriteToReqBuffer(nullptr, b);
    EXPECT_EQ(NBBodyBytes(b), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    b.RewindToBody();
    CItemWithDBRecordIdList list;
    // A record put in beforehand shows that a refused read also empties the list.
    list.AddItem(Stored(1));
    EXPECT_FALSE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CItemWithDBRecordIdListTest, WireFormCarriesDeletedRecords) {
    CItemWithDBRecordIdList list;
    list.AddItem(Stored(1));
    list.AddItem(Stored(2, true));
    // 256 has its set bit in the second byte, so the bytes 0, 1, 0, 0 prove that the low byte goes
    // first.
    auto* modified = Stored(0x0100);
    modified->SetModified();
    list.AddItem(modified);
    CNBReqBuffer b;
    list.WriteToReqBuffer(b);
    EXPECT_EQ(NBBodyBytes(b), (std::vector<uint8_t>{
                                  3, 0, 0, 0,        // count
                                  1, 0, 0, 0, 0, 0,  // id 1
                                  2, 0, 0, 0, 0, 1,  // id 2, deleted
                                  0, 1, 0, 0, 1, 0,  // id 256, modified
                              }));
    b.RewindToBody();
    CItemWithDBRecordIdList copy;
    ASSERT_TRUE(copy.ReadFromReqBuffer(b));
    ASSERT_EQ(copy.GetCount(), 3u);
    EXPECT_TRUE(copy.GetItemAt(2)->IsDeleted());
    EXPECT_TRUE(copy.GetItemAt(3)->IsModified());
    EXPECT_EQ(copy.GetItemAt(3)->GetRecordID(), 256);
    CNBReqBuffer again;
    copy.WriteToReqBuffer(again);
    EXPECT_TRUE(again.IsEqual(b));
}

TEST(CItemWithDBRecordIdListTest, CountsTheMessageCannotHoldAreRefused) {
    CNBReqBuffer b;
    // At 6 bytes a record this count would need 6,000,000 bytes, and 6 follow. The storage size of
    // 0 below shows that the count is refused before room is made for it.
    b.WriteLong(1000000);
    b.AppendBytes("123456", 6);  // room for one record only
    b.RewindToBody();
    CItemWithDBRecordIdList list;
    EXPECT_FALSE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetStorageSize(), 0u);
}

// A record that refuses a count its message cannot hold.
class CCountedRecord : public CItemWithDBRecordId {
public:
    // The base members come first, so a record takes 4 + 1 + 1 + 4 = 10 bytes before anything
    // counted. A counted item is taken as at least 4 bytes.
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Count(m_nCount, 4);
    }
    NB_MEMBERS_IO

private:
    int32_t m_nCount = 0;
};

class CCountedList : public CItemWithDBRecordIdList {
public:
    // Reading makes its records through this, which is how the list gets to parse the longer
    // record.
    CItemWithDBRecordId* CreateItem() const override { return new CCountedRecord; }
};

TEST(CItemWithDBRecordIdListTest, ARefusedRecordRefusesTheWholeList) {
    CNBReqBuffer b;
    b.WriteLong(2);
    // 5000 items at 4 bytes would need 20,000 bytes, and the message ends right after that count.
    // The good first record must be dropped too.
    for (int32_t count : {0, 5000}) {  // the second record's count is impossible
        b.WriteLong(7);
        b.WriteByte(0);
        b.WriteByte(0);
        b.WriteLong(count);
    }
    b.RewindToBody();
    CCountedList list;
    EXPECT_FALSE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CItemWithDBRecordIdListTest, DeletingNewRecordsDestroysThemStoredOnesAreMarked) {
    CItemWithDBRecordIdList list;
    CItemWithDBRecordId* fresh = new CItemWithDBRecordId;
    CItemWithDBRecordId* stored = Stored(5);
    list.AddItem(fresh);
    list.AddItem(stored);
    EXPECT_EQ(list.CountLiveItems(), 2);
    // DeleteItem takes the address of the pointer so that it can null it when the record is
    // destroyed.
    EXPECT_TRUE(list.DeleteItem(&fresh));
    EXPECT_EQ(fresh, nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(list.DeleteItem(&stored));
    EXPECT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsDeleted());
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.CountLiveItems(), 0);
    CItemWithDBRecordId other;
    CItemWithDBRecordId* outside = &other;
    EXPECT_FALSE(list.DeleteItem(&outside));
    EXPECT_EQ(list.FindByRecordId(5), stored);
    EXPECT_EQ(list.IndexOfRecordId(6), 0u);
}

TEST(COrderedItemWithDBRecordIDListTest, DeletingOrderTwoRenumbers) {
    COrderedItemWithDBRecordIDList list;
    for (int32_t id = 10; id <= 30; id += 10) {
        list.AddSortedItem(StoredOrdered(id, id / 10));
    }
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{1, 2, 3}));
    // With the flags cleared here, a flag found later comes from the deletion alone.
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        list.GetItemAt(i)->SetModified(false);
    }
    CItemWithDBRecordId* second = list.FindByRecordId(20);
    // The deleted record drops to order 0 and to the front; record 10 keeps order 1 and stays
    // unmodified, while record 30 goes from 3 to 2 and is marked.
    ASSERT_TRUE(list.DeleteItem(&second));
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(list.GetItemAt(1)->GetRecordID(), 20);  // the deleted record first
    EXPECT_FALSE(list.FindByRecordId(10)->IsModified());
    EXPECT_TRUE(list.FindByRecordId(30)->IsModified());
}

TEST(COrderedItemWithDBRecordIDListTest, DeletingAllDestroysNewRecordsAndMarksStoredOnes) {
    // New and stored records mixed, as a list edited since it was read.
    COrderedItemWithDBRecordIDList list;
    list.AddSortedItem(StoredOrdered(10, 1));
    auto* fresh = new COrderedItemWithDBRecordID;
    fresh->SetOrder(2);
    list.AddSortedItem(fresh);
    list.AddSortedItem(StoredOrdered(30, 3));
    auto* last = new COrderedItemWithDBRecordID;
    last->SetOrder(4);
    list.AddSortedItem(last);
    list.DeleteAllItems();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItemAt(1)->GetRecordID(), 10);
    EXPECT_EQ(list.GetItemAt(2)->GetRecordID(), 30);
    EXPECT_TRUE(list.GetItemAt(1)->IsDeleted());
    EXPECT_TRUE(list.GetItemAt(2)->IsDeleted());
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(list.CountLiveItems(), 0);
}

TEST(COrderedItemWithDBRecordIDListTest, MovesAndSwaps) {
    COrderedItemWithDBRecordIDList list;
    for (int32_t id = 1; id <= 3; ++id) {
        list.AddSortedItem(StoredOrdered(id, id));
    }
    // A record given a lower order goes before the others.
    auto* fresh = new COrderedItemWithDBRecordID;
    list.AddSortedItem(fresh);
    EXPECT_EQ(list.GetItemAt(1), fresh);
    CItemWithDBRecordId* first = fresh;
    list.DeleteItem(&first);  // never stored: destroyed
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_FALSE(list.MoveUp(1));
    EXPECT_FALSE(list.MoveDown(3));
    // From 1, 2, 3 this gives 2, 1, 3; moving the third record up then gives 2, 3, 1.
    EXPECT_TRUE(list.MoveDownById(1));
    EXPECT_EQ(list.GetItemAt(2)->GetRecordID(), 1);
    EXPECT_TRUE(list.MoveItemUp(list.GetOrderedAt(3)));
    EXPECT_EQ(list.GetItemAt(2)->GetRecordID(), 3);

    COrderedItemWithDBRecordID a;
    COrderedItemWithDBRecordID b;
    a.SetOrder(4);
    b.SetOrder(4);
    a.SetModified(false);
    b.SetModified(false);
    // Equal orders leave nothing to change, so the swap succeeds without marking either record.
    EXPECT_TRUE(list.SwapOrders(&a, &b));
    EXPECT_FALSE(a.IsModified());
    EXPECT_FALSE(b.IsModified());
    EXPECT_FALSE(list.SwapOrders(&a, nullptr));
}

TEST(COrderedItemWithDBRecordIDListTest, InsertAtOrderAndWireForm) {
    COrderedItemWithDBRecordIDList list;
    list.AddSortedItem(StoredOrdered(1, 1));
    list.AddSortedItem(StoredOrdered(2, 2));
    auto* middle = StoredOrdered(3, 0);
    // Record 3 gets order 2 and the record that held it moves to 3, so the ids now stand as 1, 3,
    // 2.
    EXPECT_EQ(list.InsertAtOrder(middle, 2, true), 2u);
    EXPECT_EQ(middle->GetOrder(), 2);
    EXPECT_EQ(list.FindByOrder(3)->GetRecordID(), 2);

    CNBReqBuffer b;
    list.WriteToReqBuffer(b);
    // The count takes 4 bytes, and a record 10: id 4, two flag bytes, order 4.
    EXPECT_EQ(b.GetLength(), 11 + 4 + 3 * 10);
    b.RewindToBody();
    COrderedItemWithDBRecordIDList copy;
    ASSERT_TRUE(copy.ReadFromReqBuffer(b));
    EXPECT_EQ(Orders(copy), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(copy.GetItemAt(2)->GetRecordID(), 3);
}

TEST(CItemWithDBRecordIdTest, OneMemberListDescribesTheWireForm) {
    COrderedItemWithDBRecordID r;
    EXPECT_EQ(NBMemberSignature(r), "int32 byte byte int32");
    CItemWithDBRecordId base;
    EXPECT_EQ(NBMemberSignature(base), "int32 byte byte");
}

}  // namespace
