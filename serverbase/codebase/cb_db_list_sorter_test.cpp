/*
 * Feeds the sorter six keys out of order and checks the resulting keys, the records they carry,
 * and who gets deleted.
 */
#include "serverbase/codebase/cb_db_list_sorter.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/db_record.h"

namespace nb_cblistsorter_test {

// Counts its destructions, so the test sees the sorter delete items only.
struct CCountedItem : CCbDbListSortItem {
    CCountedItem(CItemWithDBRecordId* record, uint32_t key, int& deleted)
        : CCbDbListSortItem(record, key), m_deleted(deleted) {}
    ~CCountedItem() override { ++m_deleted; }
    int& m_deleted;
};

TEST(CbDbListSorter, OrdersKeysAsUnsignedKeepingEqualKeysInArrivalOrder) {
    // The two 5s arrive at positions 0 and 4, so ids 0 and 4 must come out in that order.
    // 0x7FFFFFFF and 0x80000000 lie on either side of the sign bit: a signed comparison would put
    // the second one first.
    const std::vector<uint32_t> keys = {5, 0x80000000u, 0xFFFFFFFFu, 0, 5, 0x7FFFFFFFu};
    std::vector<CItemWithDBRecordId> records(keys.size());
    int deleted = 0;
    {
        // The inner scope destroys the sorter before the deletions are counted.
        CCbDbListSorter sorter;
        for (size_t i = 0; i < keys.size(); ++i) {
            records[i].SetRecordID(static_cast<int32_t>(i));
            sorter.AddItem(new CCountedItem(&records[i], keys[i], deleted));
        }
        std::vector<uint32_t> order;
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= sorter.GetCount(); ++i) {
            order.push_back(sorter.GetItemAt(i)->m_nSortKey);
            ids.push_back(sorter.GetItemAt(i)->m_pRecord->GetRecordID());
        }
        EXPECT_EQ(order, (std::vector<uint32_t>{0, 5, 5, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}));
        EXPECT_EQ(ids, (std::vector<int32_t>{3, 0, 4, 5, 1, 2}));
    }
    EXPECT_EQ(deleted, static_cast<int>(keys.size()));
    EXPECT_EQ(records[2].GetRecordID(), 2);  // the records outlive the sorter
}

}  // namespace nb_cblistsorter_test
