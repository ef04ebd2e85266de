#include "accountserver/admin/kh_server_entry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace kh_server_entry_test {

const char kKey[] = "Software\\Halvorn Software\\Keyholm\\Keyholm Client";

class CKHServerEntryListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // The hive written by hand, with the key's values as given.
    void WriteStore(const std::vector<std::pair<std::string, std::string>>& values) {
        std::string text = "Nimbra Registry 1\n\n[" + std::string(kKey) + "]\n";
        for (const auto& [name, value] : values) {
            text += "\"" + name + "\"=\"" + value + "\"\n";
        }
        WriteWholeFile(m_folder.Path("user.reg"), text);
    }

    // A value as the store holds it, "<missing>" when it is not there.
    std::string Stored(const std::string& name) {
        CNBKeyStore store(NBRegHive::kUser, m_folder.Root());
        std::string text;
        return store.GetText(kKey, name, text) ? text : "<missing>";
    }

    // "name address port order" of slot n as stored.
    std::string Slot(int n) {
        std::string s = std::to_string(n);
        return Stored("ConnectionName" + s) + " " + Stored("ConnectionAddress" + s) + " " +
               Stored("ConnectionPort" + s) + " " + Stored("ConnectionOrder" + s);
    }

    static std::string Names(const CKHServerEntryList& list) {
        std::string names;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            names += (i > 1 ? "," : "") + std::string(list.GetAt(i)->GetName().GetText());
        }
        return names;
    }

    static bool NumbersContiguous(const CKHServerEntryList& list) {
        for (ArrayIndexT n = 1; n <= list.GetCount(); ++n) {
            if (list.FindByNumber(static_cast<int32_t>(n)) == nullptr) {
                return false;
            }
        }
        return true;
    }

    static void AddServers(CKHServerEntryList& list, const std::vector<std::string>& names) {
        int port = 5100;
        for (const std::string& name : names) {
            ASSERT_TRUE(list.Add(new CKHServerEntry(name.c_str(), "10.0.0.1", port++, 0, 0)));
        }
    }

    // Every write of the store fails while reads go on: its temporary file
    // cannot be made.
    void BlockWrites() { ASSERT_EQ(::mkdir(m_folder.Path("user.reg.tmp").c_str(), 0700), 0); }

    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_folder.Root()};
};

TEST_F(CKHServerEntryListTest, AFirstStartHasNoServersAndLoadSaysSo) {
    CKHServerEntryList list;
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(list.GetAt(1), nullptr);
}

TEST_F(CKHServerEntryListTest, ThreeAddsAreNumberedAndOrderedInTheStore) {
    CKHServerEntryList list;
    AddServers(list, {"Local", "Build", "Test"});
    EXPECT_EQ(Stored("TotalConnection"), "3");
    EXPECT_EQ(Slot(1), "Local 10.0.0.1 5100 1");
    EXPECT_EQ(Slot(2), "Build 10.0.0.1 5101 2");
    EXPECT_EQ(Slot(3), "Test 10.0.0.1 5102 3");
    CKHServerEntryList again;
    EXPECT_EQ(Names(again), "Local,Build,Test");
    EXPECT_EQ(again.GetAt(3)->GetNumber(), 3);
    EXPECT_EQ(again.GetAt(3)->GetPort(), 5102);
}

// The store's numbers run from 1 without gaps after a delete, the later slots
// moving down, while the display order (the orders) stays.
TEST_F(CKHServerEntryListTest, DeletingNumberTwoMovesTheLaterSlotsDown) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> stored;
        std::string shown;
    } cases[] = {
        {{"A", "B", "C"}, {"A 10.0.0.1 5100 1", "C 10.0.0.1 5102 2"}, "A,C"},
        {{"A", "B", "C", "D"},
         {"A 10.0.0.1 5100 1", "C 10.0.0.1 5102 2", "D 10.0.0.1 5103 4"},
         "A,C,D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        WriteStore({});
        CKHServerEntryList list;
        AddServers(list, c.names);
        // "B" (number 2) shown third, so its position is not its number.
        ASSERT_TRUE(list.Swap(2, 3));
        ASSERT_EQ(list.IndexOfName("B"), 3u);
        ASSERT_TRUE(list.DeleteAt(3));
        EXPECT_EQ(Stored("TotalConnection"), std::to_string(c.names.size() - 1));
        for (size_t i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(Slot(static_cast<int>(i + 1)), c.stored[i]) << i + 1;
        }
        EXPECT_EQ(Slot(static_cast<int>(c.names.size())),
                  "<missing> <missing> <missing> <missing>");
        EXPECT_EQ(Names(list), c.shown);
        EXPECT_TRUE(NumbersContiguous(list));
        CKHServerEntryList again;
        EXPECT_EQ(Names(again), c.shown);
    }
}

TEST_F(CKHServerEntryListTest, DeletingTheMiddleOfThreeKeepsTheOthersInOrder) {
    CKHServerEntryList list;
    AddServers(list, {"A", "B", "C"});
    ASSERT_TRUE(list.DeleteAt(2));
    EXPECT_EQ(Stored("TotalConnection"), "2");
    EXPECT_EQ(Slot(2), "C 10.0.0.1 5102 3");
    EXPECT_EQ(Stored("ConnectionName3"), "<missing>");
    EXPECT_EQ(Names(list), "A,C");
    // Orders stay as they were; a new server goes above the highest.
    AddServers(list, {"D"});
    EXPECT_EQ(Slot(3), "D 10.0.0.1 5100 4");
    EXPECT_FALSE(list.DeleteAt(0));
    EXPECT_FALSE(list.DeleteAt(4));
}

TEST_F(CKHServerEntryListTest, MovingUpSwapsTheOrdersAndSurvivesAReload) {
    CKHServerEntryList list;
    AddServers(list, {"A", "B", "C"});
    ASSERT_TRUE(list.Swap(3, 2));
    EXPECT_EQ(Names(list), "A,C,B");
    EXPECT_EQ(Slot(2), "B 10.0.0.1 5101 3");
    EXPECT_EQ(Slot(3), "C 10.0.0.1 5102 2");
    CKHServerEntryList again;
    EXPECT_EQ(Names(again), "A,C,B");
    EXPECT_TRUE(list.Swap(2, 2));
    EXPECT_FALSE(list.Swap(2, 4));
    EXPECT_EQ(Names(list), "A,C,B");
}

// A count beyond the slots present, or one that is no number, is bounded by
// them and written back, so the next add numbers on from the last slot and
// overwrites no stored entry.
TEST_F(CKHServerEntryListTest, ADamagedCountIsBoundedByTheStoredEntries) {
    const std::vector<std::pair<std::string, std::string>> two = {
        {"ConnectionName1", "A"},  {"ConnectionAddress1", "h1"}, {"ConnectionPort1", "1"},
        {"ConnectionOrder1", "2"}, {"ConnectionName2", "B"},     {"ConnectionAddress2", "h2"},
        {"ConnectionPort2", "2"},  {"ConnectionOrder2", "1"},
    };
    struct Case {
        const char* total;
        const char* shown;
        const char* storedTotal;
    } cases[] = {
        {"2", "B,A", "2"}, {"abc", "B,A", "2"}, {"-1", "B,A", "2"}, {"4294967295", "B,A", "2"},
        {"3", "B,A", "2"}, {"1", "A", "1"},     {"", "B,A", "2"},   {"1x", "B,A", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        auto values = two;
        values.push_back({"TotalConnection", c.total});
        WriteStore(values);
        CKHServerEntryList list;
        EXPECT_EQ(Names(list), c.shown);
        EXPECT_EQ(Stored("TotalConnection"), c.storedTotal);
        // The count written back loads whole.
        EXPECT_TRUE(list.Load());
        EXPECT_TRUE(NumbersContiguous(list));
        ASSERT_TRUE(list.Add(new CKHServerEntry("N", "h", 9, 0, 0)));
        EXPECT_EQ(list.FindByName("N")->GetNumber(), static_cast<int32_t>(list.GetCount()));
        CKHServerEntryList again;
        EXPECT_EQ(Names(again), std::string(c.shown) + ",N");
    }
}

TEST_F(CKHServerEntryListTest, AnEntryMissingAValueIsKeptWithWhatWasRead) {
    WriteStore({{"TotalConnection", "2"},
                {"ConnectionName1", "A"},
                {"ConnectionAddress1", "h1"},
                {"ConnectionPort1", "1"},
                {"ConnectionOrder1", "1"},
                {"ConnectionName2", "B"},
                {"ConnectionAddress2", "h2"},
                {"ConnectionOrder2", "2"}});
    CKHServerEntryList list;
    EXPECT_FALSE(list.Load());
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(2)->GetName(), "B");
    EXPECT_EQ(list.GetAt(2)->GetAddress(), "h2");
    EXPECT_EQ(list.GetAt(2)->GetPort(), 0);
    // Deleting it fails (a value to delete is missing): the list follows the store.
    EXPECT_FALSE(list.DeleteAt(2));
    EXPECT_TRUE(NumbersContiguous(list));
    EXPECT_EQ(Stored("TotalConnection"), std::to_string(list.GetCount()));
}

TEST_F(CKHServerEntryListTest, FailedWritesLeaveTheListAsTheStoreHoldsIt) {
    CKHServerEntryList list;
    AddServers(list, {"A", "B"});
    BlockWrites();
    EXPECT_FALSE(list.Add(new CKHServerEntry("C", "h", 1, 0, 0)));
    EXPECT_EQ(Names(list), "A,B");
    EXPECT_FALSE(list.DeleteAt(1));
    EXPECT_EQ(Names(list), "A,B");
    EXPECT_TRUE(NumbersContiguous(list));
    EXPECT_EQ(Stored("TotalConnection"), "2");
    EXPECT_FALSE(list.Swap(1, 2));
}

// A name too long for the store fails its write after the count was
// already written (Add) or after earlier entries moved (DeleteAt).
TEST_F(CKHServerEntryListTest, AWriteFailingPartWayLosesNoEntry) {
    const std::string tooLong(3000, 'x');
    CKHServerEntryList list;
    AddServers(list, {"A", "B", "C"});
    EXPECT_FALSE(list.Add(new CKHServerEntry(tooLong.c_str(), "h", 1, 0, 0)));
    EXPECT_EQ(Names(list), "A,B,C");
    EXPECT_EQ(Stored("TotalConnection"), "3");
    EXPECT_TRUE(NumbersContiguous(list));

    // "C" renamed but not saved: moving it down into slot 2 fails.
    list.GetAt(3)->SetName(tooLong.c_str());
    EXPECT_FALSE(list.DeleteAt(2));
    EXPECT_EQ(Names(list), "A,B,C");
    EXPECT_EQ(Slot(3), "C 10.0.0.1 5102 3");
    EXPECT_TRUE(NumbersContiguous(list));
    // The next add numbers on from the store's count.
    AddServers(list, {"D"});
    EXPECT_EQ(list.FindByName("D")->GetNumber(), 4);
}

TEST_F(CKHServerEntryListTest, NamesAndAddressesCompareExactly) {
    CKHServerEntryList list;
    ASSERT_TRUE(list.Add(new CKHServerEntry("Local", "127.0.0.1", 5100, 0, 0)));
    ASSERT_TRUE(list.Add(new CKHServerEntry("Build", "build.example", 5200, 0, 0)));
    struct Case {
        const char* text;
        bool contains;
        ArrayIndexT index;
    } cases[] = {
        {"Local", true, 1}, {"  Local\t", true, 0}, {"local", false, 0},
        {"Build", true, 2}, {"", false, 0},         {"   ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(list.ContainsName(c.text), c.contains);
        EXPECT_EQ(list.IndexOfName(c.text), c.index);
        EXPECT_EQ(list.FindByName(c.text) != nullptr, c.index != 0);
    }
    EXPECT_EQ(list.FindByAddressAndPort("build.example", 5200), list.GetAt(2));
    EXPECT_EQ(list.FindByAddressAndPort("build.example", 5100), nullptr);
    EXPECT_EQ(list.FindByAddressAndPort("Build.example", 5200), nullptr);
    EXPECT_EQ(list.FindByNumber(3), nullptr);
    // Editing in place and saving writes the entry's own slot.
    list.GetAt(1)->SetName("Here");
    EXPECT_TRUE(list.SaveAt(1));
    EXPECT_EQ(Slot(1), "Here 127.0.0.1 5100 1");
    EXPECT_TRUE(list.SaveAt(0));
    EXPECT_TRUE(list.SaveAt(9));
    EXPECT_TRUE(list.Add(nullptr));
    EXPECT_EQ(list.GetCount(), 2u);
}

}  // namespace kh_server_entry_test
