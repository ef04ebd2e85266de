/*
 * Checks the server list against a key store kept in a temporary folder. Tests either write raw
 * subkeys or add entries through the list, then look at the result twice: by position in a list,
 * and in the store itself or in a second list loaded from it. The second look is needed because a
 * list keeps its entries in memory and would still look right if a save had been lost.
 */
#include "client/shell/base/server_list.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include <string>
#include <vector>

#include "common/registry/program_keys.h"
#include "tests/support/temp_folder.h"

namespace nb_server_list_test {

constexpr char kKey[] = "SOFTWARE\\Test\\Servers";

class ServerListTest : public ::testing::Test {
protected:
    // A new store object over the same folder each time, so a check reads what a list wrote there
    // and not the list's own copy.
    CNBKeyStore Store() { return CNBKeyStore(NBRegHive::kUser, m_folder.Root()); }
    CServerList List() { return CServerList(Store(), kKey); }
    // Writes a subkey without the list's checks. A null address or a negative port or order leaves
    // that value out, which makes an incomplete entry. A failed assertion ends only this helper;
    // the calling test runs on.
    void Put(const std::string& name, const char* address, int port, int order) {
        CNBKeyStore store = Store();
        const std::string key = std::string(kKey) + "\\" + name;
        ASSERT_TRUE(store.CreateKey(key));
        if (address != nullptr) {
            ASSERT_TRUE(store.SetText(key, "Address", address));
        }
        if (port >= 0) {
            ASSERT_TRUE(store.SetDword(key, "Port", static_cast<uint32_t>(port)));
        }
        if (order >= 0) {
            ASSERT_TRUE(store.SetDword(key, "Order", static_cast<uint32_t>(order)));
        }
    }
    // The read's result is ignored, so the tests compare with orders from 1 up, which the start
    // value 0 cannot match.
    uint32_t StoredOrder(const std::string& name) {
        uint32_t order = 0;
        Store().GetDword(std::string(kKey) + "\\" + name, "Order", order);
        return order;
    }
    static std::vector<std::string> Names(const CServerList& list) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            names.emplace_back(list.GetAt(i)->m_strServerName.GetText());
        }
        return names;
    }
    // Leaves m_nOrder at 0, since Add assigns the next order.
    static std::unique_ptr<CServerEntry> Entry(const char* name, const char* address = "host",
                                               int32_t port = 5150) {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = name;
        entry->m_strAddress = address;
        entry->m_nPort = port;
        return entry;
    }

    NBTempFolder m_folder;
};

TEST_F(ServerListTest, OnlyEntriesWithAllThreeValuesAreListedInTheirOrderAndLoadingWritesNothing) {
    Put("five", "a", 1, 5);
    Put("two", "b", 2, 2);
    Put("nine", "c", 3, 9);
    // Each of these three lacks one value. The last two carry order 1 and would come first if they
    // were listed.
    Put("no order", "d", 4, -1);
    Put("no address", nullptr, 4, 1);
    Put("no port", "e", -1, 1);
    CServerList list = List();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"two", "five", "nine"}));
    EXPECT_EQ(list.GetAt(0)->m_nOrder, 1);
    EXPECT_EQ(list.GetAt(1)->m_strAddress, "a");
    EXPECT_EQ(list.GetAt(1)->m_nPort, 1);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    // In memory this entry is number 2 by now, but the store keeps 5 until SaveAll.
    EXPECT_EQ(StoredOrder("five"), 5u);
    ASSERT_TRUE(list.SaveAll());
    EXPECT_EQ(StoredOrder("two"), 1u);
    EXPECT_EQ(StoredOrder("five"), 2u);
    EXPECT_EQ(StoredOrder("nine"), 3u);
}

TEST_F(ServerListTest, AddRemoveAndSwapKeepTheOrdersOneToNInTheStore) {
    {
        CServerList list = List();
        for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
            ASSERT_TRUE(list.Add(Entry(name)));
        }
        EXPECT_EQ(list.GetAt(3)->m_nOrder, 4);
        // Without beta the list is alpha, gamma, delta, numbered 1, 2, 3; swapping the ends makes
        // it delta, gamma, alpha.
        ASSERT_TRUE(list.RemoveAt(1));
        ASSERT_TRUE(list.Swap(0, 2));
        // The same position given twice counts as success. With three entries left, 3 is the first
        // position out of range.
        EXPECT_TRUE(list.Swap(1, 1));
        EXPECT_FALSE(list.Swap(0, 3));
        EXPECT_FALSE(list.RemoveAt(3));
    }
    CServerList again = List();
    EXPECT_EQ(Names(again), (std::vector<std::string>{"delta", "gamma", "alpha"}));
    EXPECT_EQ(StoredOrder("delta"), 1u);
    EXPECT_EQ(StoredOrder("alpha"), 3u);
    EXPECT_FALSE(Store().KeyExists(std::string(kKey) + "\\beta"));
    ASSERT_TRUE(again.RemoveAt(0));
    ASSERT_TRUE(again.RemoveAt(1));
    ASSERT_TRUE(again.RemoveAt(0));
    EXPECT_EQ(List().GetCount(), 0);
}

TEST_F(ServerListTest, NamesAreTrimmedAndThoseThatWouldNotBeFoundAgainAreRefused) {
    CServerList list = List();
    // 254 bytes, the limit itself; the extra letter in the third case makes 255 and is refused.
    const std::string longest(CServerEntry::kMaxNameBytes, 'n');
    const struct {
        std::string name;
        const char* address;
        bool added;
    } cases[] = {
        {"  padded  ", "host", true}, {longest, "host", true}, {longest + "n", "host", false},
        {"a\\b", "host", false},      {"   ", "host", false},  {"no address", "  ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.Add(Entry(c.name.c_str(), c.address)), c.added) << c.name;
    }
    CServerList again = List();
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_NE(again.FindByName("padded"), nullptr);
    EXPECT_NE(again.FindByName(longest.c_str()), nullptr);
    EXPECT_EQ(again.FindByName("PADDED"), nullptr);
    // The store matches subkeys without case: so does the duplicate check.
    EXPECT_TRUE(again.Contains(" PADDED "));
    EXPECT_FALSE(again.Contains(""));
    EXPECT_FALSE(again.Contains("other"));
}

TEST_F(ServerListTest, ControlsAreFilledInOrderWithEachPositionAsData) {
    // The later entry is written first, so the expected sequence must come from the values 7 and 3
    // and not from the order of writing.
    Put("late", "a", 1, 7);
    Put("early", "b", 2, 3);
    CServerList list = List();
    QComboBox combo;
    // An item left in place would make the count 3 instead of 2.
    combo.addItem("left over");
    list.FillComboBox(combo);
    QListWidget box;
    box.addItem("left over");
    list.FillListBox(box);
    ASSERT_EQ(combo.count(), 2);
    ASSERT_EQ(box.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "early" : "late";
        EXPECT_EQ(combo.itemText(i).toStdString(), name);
        EXPECT_EQ(combo.itemData(i).toInt(), i);
        EXPECT_EQ(box.item(i)->text().toStdString(), name);
        EXPECT_EQ(box.item(i)->data(Qt::UserRole).toInt(), i);
    }
}

TEST_F(ServerListTest, TheClientsListLivesInTheUserHive) {
    EXPECT_EQ(CServerList::GetClientServersKey(),
              "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client\\Servers");
    EXPECT_EQ(GetProgramKey(NBProgram::kClient).m_hive, NBRegHive::kUser);
    EXPECT_EQ(CServerEntry().m_nPort, 99);
}

}  // namespace nb_server_list_test
