#include "common/db_record_parent_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Notes its id in the shared trail when it is destroyed.
class CTrailRecord : public CItemWithDBRecordId {
public:
    CTrailRecord(int32_t id, std::vector<int32_t>& trail) : m_trail(trail) { SetRecordID(id); }
    ~CTrailRecord() override { m_trail.push_back(GetRecordID()); }

private:
    std::vector<int32_t>& m_trail;
};

}  // namespace

TEST(RecordParentListTest, RecordsAndParentIdsPairByPosition) {
    std::vector<int32_t> trail;
    {
        CItemWithDBRecordIdAndParentIdList rows;
        const int32_t parents[] = {100, 200};
        EXPECT_TRUE(rows.AddItem(std::make_unique<CTrailRecord>(1, trail), &parents[0]));
        EXPECT_TRUE(rows.AddItem(std::make_unique<CTrailRecord>(2, trail), &parents[1]));
        EXPECT_TRUE(rows.AddItem(std::make_unique<CTrailRecord>(3, trail)));
        EXPECT_FALSE(rows.AddItem(nullptr, &parents[0]));
        EXPECT_EQ(rows.GetCount(), 3);
        EXPECT_EQ(rows.GetParentIdCount(), 2);

        CItemWithDBRecordId* record = nullptr;
        int32_t parent = 0;
        ASSERT_TRUE(rows.GetItemAt(2, &record, &parent));
        EXPECT_EQ(record->GetRecordID(), 2);
        EXPECT_EQ(parent, 200);
        // The third record has no parent id: found, but not everything asked for.
        parent = 0;
        EXPECT_FALSE(rows.GetItemAt(3, &record, &parent));
        EXPECT_EQ(record->GetRecordID(), 3);
        EXPECT_EQ(parent, 0);
        EXPECT_TRUE(rows.GetItemAt(3, &record));
        for (int32_t outside : {0, 4, -1}) {
            EXPECT_FALSE(rows.GetItemAt(outside, &record, &parent)) << outside;
            EXPECT_EQ(record, nullptr);
        }
        EXPECT_FALSE(rows.GetItemAt(1, nullptr));
        EXPECT_TRUE(trail.empty());
    }
    EXPECT_EQ(trail, (std::vector<int32_t>{3, 2, 1}));
}

TEST(RecordParentListTest, TableWithoutParentsGivesNoIds) {
    std::vector<int32_t> trail;
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(rows.AddItem(std::make_unique<CTrailRecord>(5, trail)));
    CItemWithDBRecordId* record = nullptr;
    int32_t parent = -7;
    EXPECT_FALSE(rows.GetItemAt(1, &record, &parent));
    EXPECT_EQ(parent, -7);
    EXPECT_EQ(rows.GetParentIdCount(), 0);
}
