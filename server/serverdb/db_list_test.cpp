#include "server/serverdb/db_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

std::unique_ptr<CNBDbProject> Definition(int32_t id, int16_t order, bool active = true,
                                         const char* version = "7.0") {
    auto definition = std::make_unique<CNBDbProject>();
    definition->SetRecordID(id);
    definition->m_nListOrder = order;
    definition->m_bActive = active;
    definition->m_strProjectVersion.Assign(version);
    definition->m_strDescription.Assign(("P" + std::to_string(id)).c_str());
    return definition;
}

std::vector<int32_t> Ids(const CHVDbList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetItemAt(i)->m_nProjectRecordId);
    }
    return ids;
}

TEST(DbListTest, ItemsStandInListOrderAndEqualOrdersKeepTheirPlacing) {
    CNBDbList list(nullptr);
    for (auto [id, order] : {std::pair{10, 2}, {11, 1}, {12, 1}, {13, 0}, {14, 2}}) {
        ASSERT_TRUE(list.CreateDbItemAndInsertIntoList(*Definition(id, order), 1));
    }
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{13, 11, 12, 10, 14}));
}

TEST(DbListTest, PlacingGivesTheStatusOfTheDefinitionsState) {
    struct SCase {
        bool active;
        const char* version;
        int32_t ownStatus;
        int32_t expected;
    };
    const SCase cases[] = {
        {true, "7.0", 0, kLoadStatusWaiting},
        {true, "6.1", 0, kLoadStatusNone},
        {true, "6.1", kLoadStatusWaitingUpgrade, kLoadStatusWaitingUpgrade},
        {false, "7.0", 0, kLoadStatusNone},
        {false, "7.0", kLoadStatusLoadFailed, kLoadStatusLoadFailed},
    };
    for (const SCase& c : cases) {
        CNBDbList list(nullptr);
        auto definition = Definition(1, 1, c.active, c.version);
        definition->m_nLoadStatus = c.ownStatus;
        ASSERT_TRUE(list.CreateDbItemAndInsertIntoList(*definition, 1));
        EXPECT_EQ(list.GetItemAt(1)->m_nLoadStatus, c.expected)
            << c.active << " " << c.version << " " << c.ownStatus;
    }
}

TEST(DbListTest, StatusTextsCarryTheDetailOnlyForTheRunningStates) {
    CNBDbListItem item(nullptr);
    CNBString text;
    struct SCase {
        int32_t code;
        const char* detail;
        const char* expected;
    };
    const SCase cases[] = {
        {0, "", ""},
        {2, "ignored", "Loading in progress"},
        {6, "step 3 of 9", "Upgrade in progress: step 3 of 9"},
        {6, "", "Upgrade in progress"},
        {10, "TABLE", "Conversion in progress: TABLE"},
        {12, "", "Conversion failed"},
        {13, "x", ""},
        {-1, "", ""},
    };
    for (const SCase& c : cases) {
        item.CHVDbListItem::SetLoadStatus(c.code);
        item.m_strStatusDetail.Assign(c.detail);
        item.GetLoadStatusText(text);
        EXPECT_STREQ(text.GetText(), c.expected) << c.code;
    }
}

TEST(DbListTest, UpgradedOrConvertedStatusHandsOnTheCurrentVersionOnce) {
    CNBDbList list(nullptr);
    ASSERT_TRUE(list.CreateDbItemAndInsertIntoList(*Definition(1, 1, true, "6.1"), 1));
    auto* item = dynamic_cast<CNBDbListItem*>(list.GetItemAt(1));
    ASSERT_NE(item, nullptr);
    EXPECT_LT(item->CompareVersion(), 0);
    std::unique_ptr<CNBDbProject> stored;
    CNBString oldVersion;
    item->SetLoadStatus(kLoadStatusUpgrading);
    EXPECT_FALSE(item->TakeVersionToStore(stored, oldVersion));

    item->SetLoadStatus(kLoadStatusUpgraded);
    EXPECT_EQ(item->CompareVersion(), 0);
    ASSERT_TRUE(item->TakeVersionToStore(stored, oldVersion));
    EXPECT_STREQ(stored->m_strProjectVersion.GetText(), "7.0");
    EXPECT_STREQ(oldVersion.GetText(), "6.1");
    EXPECT_FALSE(item->TakeVersionToStore(stored, oldVersion));

    item->SetLoadStatus(kLoadStatusConverted);
    EXPECT_FALSE(item->TakeVersionToStore(stored, oldVersion));
}

TEST(DbListTest, SwapExchangesPlacesAndOrdersOnlyWhenBothAreListed) {
    CNBDbList list(nullptr);
    for (auto [id, order] : {std::pair{1, 1}, {2, 2}, {3, 3}}) {
        ASSERT_TRUE(list.CreateDbItemAndInsertIntoList(*Definition(id, order), 1));
    }
    list.SwapItems(1, 99);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 2, 3}));
    list.SwapItems(1, 3);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(list.GetItemAt(1)->m_nListOrder, 1);
    EXPECT_EQ(list.GetItemAt(3)->m_nListOrder, 3);
}

TEST(DbListTest, UpdatingFromAnInactiveDefinitionClearsTheLoginFlags) {
    CNBDbList list(nullptr);
    ASSERT_TRUE(list.CreateDbItemAndInsertIntoList(*Definition(1, 1), 1));
    CHVDbListItem* item = list.GetItemAt(1);
    EXPECT_TRUE(item->m_bWebLogin && item->m_bOtherLogins);
    auto inactive = Definition(1, 1, false);
    inactive->m_strDescription.Assign("Renamed");
    item->UpdateFromProject(*inactive);
    EXPECT_FALSE(item->m_bActive || item->m_bWebLogin || item->m_bOtherLogins);
    EXPECT_STREQ(item->m_strProjectName.GetText(), "Renamed");
    EXPECT_STREQ(dynamic_cast<CNBDbListItem*>(item)->GetDefinition().m_strDescription.GetText(),
                 "Renamed");
}

TEST(DbListTest, DirectoriesAreTheSameFolderOnlyByBytesOrThroughLinks) {
    NBTempFolder folder;
    const std::string real = folder.Path("Proj");
    std::filesystem::create_directory(real);
    std::filesystem::create_directory(folder.Path("proj"));
    std::filesystem::create_directory_symlink(real, folder.Path("Link"));
    EXPECT_TRUE(IsSameDatabaseDirectory(real.c_str(), (real + "/").c_str()));
    EXPECT_TRUE(IsSameDatabaseDirectory(folder.Path("Link/").c_str(), real.c_str()));
    EXPECT_TRUE(IsSameDatabaseDirectory(folder.Path("Proj/../Proj").c_str(), real.c_str()));
    EXPECT_FALSE(IsSameDatabaseDirectory(folder.Path("proj").c_str(), real.c_str()));
    EXPECT_FALSE(IsSameDatabaseDirectory(folder.Path("PROJ").c_str(), real.c_str()));
    EXPECT_FALSE(IsSameDatabaseDirectory(nullptr, real.c_str()));
}

TEST(DbListTest, UnloadingAPoolConnectionStillUsedByAnActiveProjectKeepsIt) {
    CNBDbList list(nullptr);
    auto definition = Definition(1, 1);
    definition->m_nProjectType = CNBDbProject::kRDBMSProject;
    definition->m_nConnectionId = 77;
    ASSERT_TRUE(list.CreateDbItemAndInsertIntoList(*definition, 1));
    EXPECT_FALSE(list.UnloadPoolResourcesForConnection(0));
    EXPECT_TRUE(list.UnloadPoolResourcesForConnection(77));
}

}  // namespace
