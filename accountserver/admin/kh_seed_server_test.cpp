// Seeding the server list at a first start: only into an empty list, and
// only a port the entry dialog would take.
#include "accountserver/admin/kh_seed_server.h"

#include <gtest/gtest.h>

#include <string>

#include "accountserver/admin/kh_server_entry.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace kh_seed_server_test {

class KHSeedServerTest : public ::testing::Test {
protected:
    NBTempFolder m_folder;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_folder.Root()};
    std::string m_message;
};

TEST_F(KHSeedServerTest, SeedsAnEmptyListOnlyAndKeepsTheAdministratorsEntries) {
    EXPECT_EQ(KHSeedServer("Local", "127.0.0.1", "5100", m_message), 0);
    EXPECT_NE(m_message.find("Added the server \"Local\""), std::string::npos) << m_message;
    EXPECT_EQ(KHSeedServer("Other", "10.0.0.9", "5101", m_message), 0);
    EXPECT_NE(m_message.find("not empty (1 entries)"), std::string::npos) << m_message;

    CKHServerEntryList list;
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_STREQ(list.GetAt(1)->GetName().GetText(), "Local");
    EXPECT_STREQ(list.GetAt(1)->GetAddress().GetText(), "127.0.0.1");
    EXPECT_EQ(list.GetAt(1)->GetPort(), 5100);
}

TEST_F(KHSeedServerTest, RefusesPortsOutsideTheRangeAndEmptyTexts) {
    struct Case {
        const char* name;
        const char* address;
        const char* port;
    };
    const Case cases[] = {
        {"Local", "127.0.0.1", "0"},  {"Local", "127.0.0.1", "65536"},
        {"Local", "127.0.0.1", "-5"}, {"Local", "127.0.0.1", "12abc"},
        {"Local", "127.0.0.1", ""},   {"Local", "127.0.0.1", "99999999999999999999"},
        {"", "127.0.0.1", "5100"},    {"Local", "", "5100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KHSeedServer(c.name, c.address, c.port, m_message), 2)
            << c.name << " " << c.address << " " << c.port;
    }
    EXPECT_EQ(CKHServerEntryList().GetCount(), 0u);
    EXPECT_EQ(KHSeedServer("Local", "127.0.0.1", "65535", m_message), 0);
    EXPECT_EQ(CKHServerEntryList().GetCount(), 1u);
}

}  // namespace kh_seed_server_test
