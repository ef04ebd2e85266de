#include "model/items/change_notification.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

using Entry = std::pair<int32_t, int16_t>;  // record id, change type

std::vector<Entry> Entries(const CChangeNotificationList& list) {
    std::vector<Entry> entries;
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        const CChangeNotification* n = list.GetAt(i);
        entries.emplace_back(n->GetRecordId(), n->GetChangeType());
    }
    return entries;
}

// The merge table, one row per new type 1..11, one letter per held type
// 1..11: D the new one is dropped, R it replaces the held one, + both stay.
const char* const kMergeTable[11] = {
    "DRD+RR+++++",  // 1 added
    "DDD+RR+++++",  // 2 changed
    "RRDRRRRRRRR",  // 3 deleted
    "++DD+++++++",  // 4 moved to this kind
    "DDD+D++++++",  // 5 user statistics
    "DDD++D+++++",  // 6 lock released
    "++D+++D++++",  // 7 newly assigned
    "+++++++D+++",  // 8 every record of the kind
    "+++++++++++",  // 9 project options
    "+++++++++++",  // 10 project options
    "+++++++++++",  // 11 link state
};

TEST(CChangeNotificationList, AddUniqueFollowsTheMergeTable) {
    for (int16_t added = 1; added <= 11; ++added) {
        for (int16_t held = 1; held <= 11; ++held) {
            CChangeNotificationList list;
            ASSERT_TRUE(list.AddNotification(17, kItemKindDefect, held));
            EXPECT_TRUE(list.AddNotification(17, kItemKindDefect, added));
            std::vector<Entry> expected;
            switch (kMergeTable[added - 1][held - 1]) {
                case 'D':
                    expected = {{17, held}};
                    break;
                case 'R':
                    expected = {{17, added}};
                    break;
                default:
                    expected = {{17, held}, {17, added}};
                    break;
            }
            EXPECT_EQ(Entries(list), expected) << "new " << added << " on held " << held;
        }
    }
}

TEST(CChangeNotificationList, MergesOnlyTheSameRecordAndScansOn) {
    CChangeNotificationList list;
    list.AddNotification(5, kItemKindUser, kChangeChanged);
    list.AddNotification(5, kItemKindDefect, kChangeMovedToKind);
    list.AddNotification(6, kItemKindDefect, kChangeChanged);
    list.AddNotification(5, kItemKindDefect, kChangeChanged);
    // The kinds differ, or the types leave both: four entries.
    ASSERT_EQ(list.GetEntryCount(), 4);

    // Type 4 lets the scan go on; the changed entry further on is replaced in place.
    EXPECT_TRUE(list.AddNotification(5, kItemKindDefect, kChangeAdded));
    EXPECT_EQ(
        Entries(list),
        (std::vector<Entry>{
            {5, kChangeChanged}, {5, kChangeMovedToKind}, {6, kChangeChanged}, {5, kChangeAdded}}));
    EXPECT_EQ(list.GetAt(4)->GetRecordKind(), kItemKindDefect);

    // A deletion replaces the first entry of the record, wherever it stands.
    EXPECT_TRUE(list.AddNotification(5, kItemKindDefect, kChangeDeleted));
    EXPECT_EQ(
        Entries(list),
        (std::vector<Entry>{
            {5, kChangeChanged}, {5, kChangeDeleted}, {6, kChangeChanged}, {5, kChangeAdded}}));
    EXPECT_FALSE(list.AddUnique(nullptr));
}

TEST(CChangeNotificationList, AddCopiesAndEntries) {
    CChangeNotificationList source;
    source.AddNotification(1, kItemKindTask, kChangeAdded);
    source.AddNotification(-1, kItemKindTask, kChangeAllOfKind);
    CChangeNotificationList target;
    target.AddNotification(1, kItemKindTask, kChangeChanged);
    target.AddCopies(source);
    EXPECT_EQ(Entries(target), (std::vector<Entry>{{1, kChangeAdded}, {-1, kChangeAllOfKind}}));
    EXPECT_NE(target.GetAt(2), source.GetAt(2));

    const CChangeNotification entries[] = {{2, kItemKindTask, kChangeChanged},
                                           {2, kItemKindTask, kChangeChanged}};
    target.AddNotificationsFor(entries);
    EXPECT_EQ(target.GetEntryCount(), 3);
}

TEST(CChangeNotificationListWire, GoldenBytesBothWays) {
    CChangeNotificationList list;
    list.AddNotification(17, kItemKindDefect, kChangeChanged);
    list.AddNotification(-1, NBKindCode("dbop"), kChangeProjectOptions);
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    NBWireBuilder golden;
    golden.Long(2).Long(17).Long(0x64666374).Short(2).Long(-1).Long(0x64626F70).Short(9);
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());

    CNBReqBuffer missing;
    ASSERT_TRUE(CChangeNotificationList::WriteToReqBuffer(nullptr, missing));
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    missing.RewindToBody();
    CChangeNotificationList read;
    EXPECT_FALSE(read.ReadFromReqBuffer(missing));

    // The same notification twice arrives once; the list is not emptied first.
    read.AddNotification(3, kItemKindUser, kChangeAdded);
    NBWireBuilder twice;
    twice.Long(3).Long(17).Long(0x64666374).Short(2).Long(17).Long(0x64666374).Short(2);
    twice.Long(9).Long(0x75736572).Short(1);
    CNBReqBuffer in;
    twice.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(Entries(read),
              (std::vector<Entry>{{3, kChangeAdded}, {17, kChangeChanged}, {9, kChangeAdded}}));
    EXPECT_EQ(read.GetAt(3)->GetRecordKind(), kItemKindUser);
}

TEST(CChangeNotificationListWire, RefusesBadCounts) {
    for (int32_t count : {-2, -100, 2, 0x7FFFFFFF}) {
        NBWireBuilder message;
        message.Long(count).Long(17).Long(0x64666374).Short(2);
        CNBReqBuffer in;
        message.LoadInto(in);
        CChangeNotificationList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(in)) << count;
        EXPECT_EQ(list.GetEntryCount(), 0) << count;
    }
}

TEST(CChangeNotification, DefaultsAndEquality) {
    CChangeNotification n;
    EXPECT_EQ(n.GetRecordId(), -1);
    EXPECT_EQ(n.GetRecordKind(), -1);
    EXPECT_EQ(n.GetChangeType(), 0);
    n.Set(4, kItemKindUser, kChangeDeleted);
    EXPECT_TRUE(n.IsSameRecord(CChangeNotification(4, kItemKindUser, kChangeAdded)));
    EXPECT_FALSE(n.IsSameRecord(CChangeNotification(4, kItemKindCustomer, kChangeDeleted)));
    EXPECT_FALSE(n.IsSameRecord(CChangeNotification(5, kItemKindUser, kChangeDeleted)));
}

}  // namespace
