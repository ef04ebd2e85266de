#include "model/items/change_notification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

using NotificationEntry = std::pair<int32_t, int16_t>;  // record id, change type

std::vector<NotificationEntry> Entries(const CChangeNotificationList& list) {
    std::vector<NotificationEntry> entries;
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
            std::vector<NotificationEntry> expected;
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
        (std::vector<NotificationEntry>{
            {5, kChangeChanged}, {5, kChangeMovedToKind}, {6, kChangeChanged}, {5, kChangeAdded}}));
    EXPECT_EQ(list.GetAt(4)->GetRecordKind(), kItemKindDefect);

    // A deletion replaces the first entry of the record, wherever it stands.
    EXPECT_TRUE(list.AddNotification(5, kItemKindDefect, kChangeDeleted));
    EXPECT_EQ(
        Entries(list),
        (std::vector<NotificationEntry>{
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
    EXPECT_EQ(Entries(target),
              (std::vector<NotificationEntry>{{1, kChangeAdded}, {-1, kChangeAllOfKind}}));
    EXPECT_NE(target.GetAt(2), source.GetAt(2));

    const CChangeNotification entries[] = {{2, kItemKindTask, kChangeChanged},
                                           {2, kItemKindTask, kChangeChanged}};
    target.AddNotificationsFor(entries);
    EXPECT_EQ(target.GetEntryCount(), 3);
}

// The letter of the merge table; a type outside it is only ever replaced by
// a deletion and never drops or replaces anything.
char MergeLetter(int16_t added, int16_t held) {
    const auto inTable = [](int16_t type) { return type >= 1 && type <= 11; };
    if (inTable(added) && inTable(held)) {
        return kMergeTable[added - 1][held - 1];
    }
    if (added == kChangeDeleted) {
        return 'R';
    }
    return '+';
}

// The merge as a scan of the whole list in order, the first held entry of the
// same record with a D or R deciding.
class ScanReference {
public:
    void Add(const CChangeNotification& added) {
        for (CChangeNotification& held : m_entries) {
            if (!held.IsSameRecord(added)) {
                continue;
            }
            switch (MergeLetter(added.GetChangeType(), held.GetChangeType())) {
                case 'D':
                    return;
                case 'R':
                    held = added;
                    return;
                default:
                    break;
            }
        }
        m_entries.push_back(added);
    }
    std::vector<CChangeNotification>& Entries() { return m_entries; }

private:
    std::vector<CChangeNotification> m_entries;
};

// The first position (1-based) where the list and the reference differ in
// record id, kind or type, or where one of them ends; 0 when they are equal.
int32_t FirstDifference(const CChangeNotificationList& list,
                        const std::vector<CChangeNotification>& expected) {
    const int32_t count = static_cast<int32_t>(expected.size());
    for (int32_t i = 1; i <= std::min(list.GetEntryCount(), count); ++i) {
        const CChangeNotification& a = *list.GetAt(i);
        const CChangeNotification& b = expected[static_cast<size_t>(i - 1)];
        if (!a.IsSameRecord(b) || a.GetChangeType() != b.GetChangeType()) {
            return i;
        }
    }
    return list.GetEntryCount() == count ? 0 : std::min(list.GetEntryCount(), count) + 1;
}

// A seeded run of adds, removals, swaps and emptyings on the list and on the
// reference, with the records ids -1..lastRecordId of three kinds. With a
// ceiling the list is cut down to the floor whenever it grows past it, again
// and again through the length where the list starts indexing.
struct ScanRun {
    uint32_t seed;
    int32_t lastRecordId;
    int32_t steps;
    size_t floor;
    size_t ceiling;  // 0 for none
};

// The longest the list grew.
size_t CompareWithScan(const ScanRun& run) {
    std::mt19937 random(run.seed);
    const auto pick = [&random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    const int32_t kinds[] = {kItemKindDefect, kItemKindUser, kItemKindTask};
    const auto randomNotification = [&] {
        // Every change type and two outside the table.
        return CChangeNotification(pick(-1, run.lastRecordId), kinds[pick(0, 2)],
                                   static_cast<int16_t>(pick(0, 12)));
    };
    CChangeNotificationList list;
    ScanReference reference;
    std::vector<CChangeNotification>& expected = reference.Entries();
    size_t longest = 0;
    bool cutting = false;
    for (int32_t step = 0; step < run.steps; ++step) {
        cutting =
            run.ceiling && (cutting ? expected.size() > run.floor : expected.size() > run.ceiling);
        const int32_t what = cutting ? pick(880, 989) : pick(0, 999);
        if (what < 500) {
            const CChangeNotification n = randomNotification();
            reference.Add(n);
            if (what % 2 == 0) {
                EXPECT_TRUE(
                    list.AddNotification(n.GetRecordId(), n.GetRecordKind(), n.GetChangeType()));
            } else {
                EXPECT_TRUE(list.AddUnique(std::make_unique<CChangeNotification>(n)));
            }
        } else if (what < 880) {
            // A few at once, through each of the other ways in.
            std::vector<CChangeNotification> batch;
            for (int32_t i = pick(1, 6); i > 0; --i) {
                batch.push_back(randomNotification());
            }
            if (what < 700) {
                for (const CChangeNotification& n : batch) {
                    reference.Add(n);
                }
                list.AddNotificationsFor(batch);
            } else {
                // Another list's entries, merged among themselves first.
                CChangeNotificationList other;
                other.AddNotificationsFor(batch);
                ScanReference merged;
                for (const CChangeNotification& n : batch) {
                    merged.Add(n);
                }
                EXPECT_EQ(FirstDifference(other, merged.Entries()), 0) << "step " << step;
                for (const CChangeNotification& n : merged.Entries()) {
                    reference.Add(n);
                }
                if (what < 790) {
                    list.AddCopies(other);
                } else {
                    CNBReqBuffer buffer;
                    EXPECT_TRUE(other.WriteToReqBuffer(buffer));
                    buffer.RewindToBody();
                    EXPECT_TRUE(list.ReadFromReqBuffer(buffer));
                }
            }
        } else if (!expected.empty() && what < 990) {
            const int32_t position = pick(1, static_cast<int32_t>(expected.size()));
            expected.erase(expected.begin() + (position - 1));
            if (what < 920) {
                list.DeleteAt(position);
            } else if (what < 950) {
                EXPECT_NE(list.TakeAt(position), nullptr);
            } else {
                EXPECT_NE(list.Take(list.GetAt(position)), nullptr);
            }
        } else if (!expected.empty() && what < 998) {
            const int32_t a = pick(1, static_cast<int32_t>(expected.size()));
            const int32_t b = pick(1, static_cast<int32_t>(expected.size()));
            std::swap(expected[a - 1], expected[b - 1]);
            list.Swap(static_cast<ArrayIndexT>(a), static_cast<ArrayIndexT>(b));
        } else if (what % 2 == 0) {
            expected.clear();
            list.EmptyListAndDeleteContents();
        } else {
            // Taken whole, in order, and the list then indexes afresh.
            const std::vector<std::unique_ptr<CChangeNotification>> taken = list.TakeAll();
            EXPECT_EQ(taken.size(), expected.size()) << "step " << step;
            for (size_t i = 0; i < std::min(taken.size(), expected.size()); ++i) {
                EXPECT_TRUE(taken[i]->IsSameRecord(expected[i]) &&
                            taken[i]->GetChangeType() == expected[i].GetChangeType())
                    << "step " << step << " entry " << i + 1;
            }
            expected.clear();
        }
        longest = std::max(longest, expected.size());
        EXPECT_EQ(FirstDifference(list, expected), 0) << "seed " << run.seed << " step " << step;
        if (FirstDifference(list, expected) != 0) {
            break;
        }
    }
    return longest;
}

TEST(CChangeNotificationList, LongListEqualsAScanOfTheWholeList) {
    // A few hundred records: long enough that entries of one record stand far apart.
    EXPECT_GT(CompareWithScan({20261216, 299, 6000, 0, 0}), 400u);
    // A few records, the list going short and long in turn.
    EXPECT_GT(CompareWithScan({7, 7, 6000, 4, 40}), 40u);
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
    EXPECT_EQ(Entries(read), (std::vector<NotificationEntry>{
                                 {3, kChangeAdded}, {17, kChangeChanged}, {9, kChangeAdded}}));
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
