#include "common/record_id_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/req_buffer.h"

namespace {

CItemWithDBRecordId* StoredRecord(int32_t id) {
    auto* record = new CItemWithDBRecordId;
    record->SetRecordID(id);
    return record;
}

void Fill(CItemWithDBRecordIdList& list, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        list.AddItem(StoredRecord(id));
    }
}

// Takes the record at an index out of the list and destroys it.
void RemoveAt(CItemWithDBRecordIdList& list, ArrayIndexT index) {
    CItemWithDBRecordId* record = list.GetItemAt(index);
    list.RemoveItems(1, index);
    delete record;
}

// The index must answer as a walk over the list, for present, repeated,
// removed and never-seen ids alike.
void ExpectSameAsWalk(CRecordIdIndex<CItemWithDBRecordId>& index,
                      const CItemWithDBRecordIdList& list) {
    for (int32_t id = -2; id <= 12; ++id) {
        EXPECT_EQ(index.Find(&list, id), list.FindByRecordId(id)) << "id " << id;
    }
}

struct Change {
    const char* name;
    std::function<void(CItemWithDBRecordIdList&)> apply;
};

TEST(RecordIdIndexTest, FindsWhatAWalkFindsAfterEveryKindOfChange) {
    const std::vector<Change> changes = {
        {"add", [](auto& list) { list.AddItem(StoredRecord(9)); }},
        {"insert in front",
         [](auto& list) {
             const auto value = reinterpret_cast<ListValue>(StoredRecord(4));
             list.InsertItems(1, 1, &value);
         }},
        {"remove", [](auto& list) { RemoveAt(list, 2); }},
        {"renumber in place", [](auto& list) { list.GetItemAt(1)->SetRecordID(11); }},
        {"renumber to a held id", [](auto& list) { list.GetItemAt(3)->SetRecordID(1); }},
        {"new record stored",
         [](auto& list) {
             list.AddItem(new CItemWithDBRecordId);
             list.GetItemAt(list.GetCount())->SetRecordID(10);
         }},
        {"reset", [](auto& list) { list.GetItemAt(2)->Reset(); }},
        {"swap", [](auto& list) { list.Swap(1, 4); }},
        {"move", [](auto& list) { list.Move(4, 1); }},
        {"replace a slot",
         [](auto& list) {
             CItemWithDBRecordId* old = list.GetItemAt(1);
             list.SetItem(1, reinterpret_cast<ListValue>(StoredRecord(12)));
             delete old;
         }},
        {"clear", [](auto& list) { list.RemoveAll(); }},
        {"read in place",
         [](auto& list) {
             CItemWithDBRecordId from;
             from.SetRecordID(8);
             CNBReqBuffer buffer;
             from.WriteMembersToReqBuffer(buffer);
             buffer.RewindToBody();
             list.GetItemAt(2)->ReadMembersFromReqBuffer(buffer);
         }},
        {"read the list",
         [](auto& list) {
             CItemWithDBRecordIdList from;
             Fill(from, {5, 6});
             CNBReqBuffer buffer;
             from.WriteToReqBuffer(buffer);
             buffer.RewindToBody();
             list.ReadFromReqBuffer(buffer);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Ids 1..4 with 3 twice, so "first in list order" is tested too.
        CItemWithDBRecordIdList list;
        Fill(list, {1, 3, 2, 3, 4});
        CRecordIdIndex<CItemWithDBRecordId> index;
        ExpectSameAsWalk(index, list);
        change.apply(list);
        ExpectSameAsWalk(index, list);
    }
}

TEST(RecordIdIndexTest, ANewListInTheOldOnesPlaceIsNotTakenForIt) {
    // The same address and number of changes, records that keep their ids
    // (as a list of borrowed records made again would), in another order.
    CItemWithDBRecordId one;
    one.SetRecordID(1);
    CItemWithDBRecordId two;
    two.SetRecordID(2);
    std::optional<CItemWithDBRecordIdList> list;
    auto make = [&list](CItemWithDBRecordId& first, CItemWithDBRecordId& second) {
        list.emplace();
        list->m_bOwnsItems = false;
        list->AddItem(&first);
        list->AddItem(&second);
    };
    make(one, two);
    CRecordIdIndex<CItemWithDBRecordId> index;
    ASSERT_EQ(index.Find(&*list, 2), &two);
    const CItemWithDBRecordIdList* before = &*list;
    list.reset();
    make(two, one);
    ASSERT_EQ(&*list, before);
    EXPECT_EQ(index.Find(&*list, 2), &two);
    EXPECT_EQ(index.Find(&*list, 1), &one);
}

TEST(RecordIdIndexTest, AnotherListOrNoneIsAnsweredFromItsOwnRecords) {
    CItemWithDBRecordIdList first;
    Fill(first, {1, 2});
    CItemWithDBRecordIdList second;
    Fill(second, {2, 3});
    CRecordIdIndex<CItemWithDBRecordId> index;
    EXPECT_EQ(index.Find(&first, 2), first.GetItemAt(2));
    EXPECT_EQ(index.Find(&second, 2), second.GetItemAt(1));
    EXPECT_EQ(index.Find(&second, 1), nullptr);
    EXPECT_EQ(index.Find(nullptr, 2), nullptr);
}

TEST(RecordIdIndexTest, AnIdChangeElsewhereKeepsTheIndexRight) {
    CItemWithDBRecordIdList list;
    Fill(list, {1, 2});
    CRecordIdIndex<CItemWithDBRecordId> index;
    ASSERT_EQ(index.Find(&list, 2), list.GetItemAt(2));
    CItemWithDBRecordId elsewhere;
    elsewhere.SetRecordID(40);
    EXPECT_EQ(index.Find(&list, 2), list.GetItemAt(2));
    EXPECT_EQ(index.Find(&list, 40), nullptr);
}

// Readers of two lists share one index, so nearly every find rebuilds it
// while the other thread may be reading it.
TEST(RecordIdIndexTest, FindsFromSeveralThreadsStayRight) {
    CItemWithDBRecordIdList lists[2];
    Fill(lists[0], {1, 2, 3, 4});
    Fill(lists[1], {5, 6, 7, 8});
    CRecordIdIndex<CItemWithDBRecordId> index;
    int32_t wrong[2] = {0, 0};
    std::vector<std::thread> readers;
    for (int32_t t = 0; t < 2; ++t) {
        readers.emplace_back([&, t] {
            for (int32_t round = 0; round < 20000; ++round) {
                const int32_t id = 4 * t + 1 + round % 4;
                if (index.Find(&lists[t], id) != lists[t].GetItemAt(1 + round % 4)) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

// A record of a narrower class, for an index that answers that class.
class CNamedRecord : public CItemWithDBRecordId {};

TEST(RecordIdIndexTest, ATypedIndexAnswersOnlyRecordsOfItsClass) {
    CItemWithDBRecordIdList list;
    auto* named = new CNamedRecord;
    named->SetRecordID(1);
    list.AddItem(named);
    Fill(list, {2, 1});
    auto* later = new CNamedRecord;
    later->SetRecordID(2);
    list.AddItem(later);
    CRecordIdIndex<CItemWithDBRecordId, CNamedRecord> index;
    EXPECT_EQ(index.Find(&list, 1), named);
    // The first record of the id decides, as a cast of the walk's answer.
    EXPECT_EQ(index.Find(&list, 2), nullptr);
    RemoveAt(list, 2);
    EXPECT_EQ(index.Find(&list, 2), later);
    RemoveAt(list, 1);
    EXPECT_EQ(index.Find(&list, 1), nullptr);
}

}  // namespace
