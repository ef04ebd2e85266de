// The account server's port and discovery answer, read from a settings
// store of the test's own.

#include "accountserver/app/kh_server_app.h"

#include <gtest/gtest.h>

#include <string>

#include "common/log_test_support.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace {

class KHServerAppSettingsTest : public ::testing::Test {
protected:
    // The constructor points the machine settings store at the test's own folder, so Set and Get
    // leave the settings of the machine that runs the test alone.
    KHServerAppSettingsTest() : m_env(kNBRegistryMachineEnv, m_folder.Root()) {}

    // A null value writes nothing, which is how a case says that a setting is absent.
    void Set(const char* name, const char* value) {
        CNBKeyStore store(NBRegHive::kMachine);
        if (value != nullptr) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                                       CNBRegValue::Text(value)));
        }
    }
    std::string Get(const char* name) {
        CNBKeyStore store(NBRegHive::kMachine);
        CNBRegValue value;
        return store.GetValue(GetProgramKeyPath(NBProgram::kAccountServer), name, value)
                   ? value.m_strData
                   : "<none>";
    }

    // Must stay declared before m_env: members are built in declaration order, and m_env needs
    // Root() in its initializer.
    NBTempFolder m_folder;
    NBScopedEnv m_env;
};

TEST_F(KHServerAppSettingsTest, PortTakesTheRebootValueOrKeepsTheCurrentOne) {
    struct Case {
        const char* reboot;
        const char* current;
        int32_t port;
        const char* stored;
        const char* discovery;
    };
    // With reboot "6000" and current "5100" the port is 6000 and "6000" is stored. With reboot
    // "6000" and no current value, 5100 is returned and nothing is stored.
    const Case cases[] = {
        {"6000", "5100", 6000, "6000", "6000"},    {nullptr, "6000", 6000, "6000", "6000"},
        {"6000", nullptr, 5100, "<none>", "5100"}, {nullptr, nullptr, 5100, "<none>", "5100"},
        {"5100", "5100", 5100, "5100", "5100"},
    };
    // A fresh folder per case keeps a "ServerPort" stored by one case from being read by the next.
    for (const Case& c : cases) {
        NBTempFolder folder;
        NBScopedEnv env(kNBRegistryMachineEnv, folder.Root());
        Set("RebootServerPort", c.reboot);
        Set("ServerPort", c.current);
        nb_log_test::LogCapture log;
        CKHServerApp app;
        app.GetRegistry().Load();
        EXPECT_EQ(app.ReadKeyholmServerPort(), c.port) << c.reboot << " " << c.current;
        EXPECT_EQ(Get("ServerPort"), c.stored);
        EXPECT_EQ(app.ReadDiscoveryAnswer(), c.discovery);
        const bool warned = !log.Lines().empty() &&
                            log.Lines()[0] == "3 Unable to read from registry entry: ServerPort";
        EXPECT_EQ(warned, c.current == nullptr) << c.reboot;
    }
}

}  // namespace
