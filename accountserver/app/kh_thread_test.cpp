// The connect verdicts by client kind and version code, and the connected
// product servers' list.

#include "accountserver/app/kh_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "accountserver/app/kh_connected_products.h"

namespace {

TEST(KHThreadTest, ConnectVerdictsByKindAndCode) {
    struct Case {
        int16_t kind;
        int16_t code;
        uint8_t status;
        uint32_t flag;
        const char* answer;
        const char* log;
    };
    const Case cases[] = {
        {22, 25472, 0, kKHThreadFlagAdminProgram, "Welcome to Keyholm Admin", ""},
        {23, 25472, 0, kKHThreadFlagProductServer, "Welcome to Keyholm", ""},
        {23, 25473, 0, kKHThreadFlagProductServer, "Welcome to Keyholm", ""},
        {22, 25471, 10, kKHThreadFlagAdminProgram,
         "The Keyholm application has been updated to a newer version.  \nPlease install the new "
         "version of the Keyholm Admin Utility.",
         "Connection error from [10.1.1.1]: The Keyholm application has been updated to a newer "
         "version.  \nPlease install the new version of the Keyholm Admin Utility. "},
        {22, 25473, 10, kKHThreadFlagAdminProgram,
         "The Keyholm Admin Utility is newer than the server.  \nPlease contact your administrator "
         "for the correct version of the Keyholm Admin Utility.",
         nullptr},
        {23, 25471, 10, kKHThreadFlagProductServer,
         "The keyholm has been updated to a newer version.\nPlease install the new version of the "
         "connecting connecting Halvorn Server.",
         nullptr},
        {23, 25474, 10, kKHThreadFlagProductServer,
         "The connecting Halvorn Server is newer than the server.\nPlease contact your "
         "administrator for the correct version of the Keyholm.",
         nullptr},
        {13, 25456, 10, 0, "Incompatible Client/Server Applications!",
         "Brasswick SCM Client attempted to connect to Keyholm from [10.1.1.1]: Incompatible "
         "Client/Server Applications! "},
        {5, 25394, 10, 0, "Incompatible Client/Server Applications!",
         "Wendmere Client attempted to connect to Keyholm from [10.1.1.1]: Incompatible "
         "Client/Server Applications! "},
        {21, 25501, 10, 0, "Incompatible Client/Server Applications!", nullptr},
        {18, 25488, 10, 0, "",
         "Unknown client type attempted to connect to Keyholm from [10.1.1.1]:  "},
        {0, 0, 10, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        uint32_t flag = 99;
        CNBString answer;
        CNBString log;
        EXPECT_EQ(KHCheckConnectKind(c.kind, c.code, "10.1.1.1", flag, answer, log), c.status)
            << c.kind << " " << c.code;
        EXPECT_EQ(flag, c.flag) << c.kind;
        EXPECT_STREQ(answer.GetText(), c.answer) << c.kind << " " << c.code;
        if (c.log != nullptr) {
            EXPECT_STREQ(log.GetText(), c.log) << c.kind;
        }
    }
}

TEST(KHConnectedProductListTest, EntriesByAddressAndKind) {
    CHVDateTime clock;
    clock.SetDateTime(2026, 1, 1, 8, 0, 0);
    CKHConnectedProductList list;
    list.SetClock([&] { return clock; });
    EXPECT_FALSE(list.UpdateConnectedProductTimeStamp("10.0.0.1", 92));
    EXPECT_FALSE(list.DeleteConnectedProduct("10.0.0.1", 92));
    ASSERT_TRUE(list.AddConnectedProduct("10.0.0.1", 92, 0x70000));
    ASSERT_TRUE(list.AddConnectedProduct("10.0.0.1", 94, 0x20100));
    clock.AddSeconds(60, 1);
    EXPECT_TRUE(list.UpdateConnectedProductTimeStamp("10.0.0.1", 92));
    EXPECT_FALSE(list.UpdateConnectedProductTimeStamp("10.0.0.2", 92));
    std::vector<SKHConnectedProduct> products = list.GetConnectedProducts();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].m_lastHeard.GetSecondsOfDay(), 8 * 3600 + 60);
    EXPECT_EQ(products[1].m_lastHeard.GetSecondsOfDay(), 8 * 3600);
    EXPECT_TRUE(list.DeleteConnectedProduct("10.0.0.1", 92));
    EXPECT_FALSE(list.DeleteConnectedProduct("10.0.0.1", 92));
    EXPECT_EQ(list.GetConnectedProducts().size(), 1u);
}

}  // namespace
