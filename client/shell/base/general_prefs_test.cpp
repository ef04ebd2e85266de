#include "client/shell/base/general_prefs.h"

#include <gtest/gtest.h>

#include <string>

#include "common/files/mem_file.h"
#include "tests/support/temp_folder.h"

namespace nb_general_prefs_test {

constexpr char kKey[] = "SOFTWARE\\Test\\Client";

class GeneralPrefsTest : public ::testing::Test {
protected:
    CNBKeyStore Store() { return CNBKeyStore(NBRegHive::kUser, m_folder.Root()); }
    CGeneralPrefs Prefs() { return CGeneralPrefs(Store(), kKey); }
    std::string Stored(const char* name) {
        std::string text;
        Store().GetText(kKey, name, text);
        return text;
    }

    NBTempFolder m_folder;
};

TEST_F(GeneralPrefsTest, TheLogonIsStoredScrambledAndOnlyWithAutomaticLogon) {
    for (const int32_t autoLogin : {1, 0}) {
        SCOPED_TRACE(autoLogin);
        {
            CGeneralPrefs prefs = Prefs();
            ASSERT_TRUE(prefs.Load());
            prefs.GetLocalOptions().m_nAutoLogin = autoLogin;
            prefs.m_strLastServer = "Build server";
            ASSERT_TRUE(prefs.SetStoredLogin("ann", "s3cret pass", 7));
            ASSERT_TRUE(prefs.Save());
        }
        const std::string password = Stored("LastPassword");
        EXPECT_EQ(password.rfind(";;;", 0) == 0, autoLogin == 1) << password;
        EXPECT_EQ(password.find("s3cret"), std::string::npos);
        EXPECT_EQ(Stored("LastUserName").empty(), autoLogin == 0);
        CGeneralPrefs again = Prefs();
        ASSERT_TRUE(again.Load());
        CNBString user;
        CNBString plain;
        int32_t project = 0;
        EXPECT_EQ(again.GetStoredLogin(user, plain, project), autoLogin == 1);
        EXPECT_EQ(project, 7);
        EXPECT_EQ(again.m_strLastServer, "Build server");
        if (autoLogin == 1) {
            EXPECT_EQ(user, "ann");
            EXPECT_EQ(plain, "s3cret pass");
        }
    }
}

TEST_F(GeneralPrefsTest, AStoredLogonWithoutItsPrefixOrBrokenIsNone) {
    CGeneralPrefs prefs = Prefs();
    ASSERT_TRUE(prefs.SetStoredLogin("ann", "pw", 2));
    prefs.GetLocalOptions().m_nAutoLogin = 1;
    ASSERT_TRUE(prefs.Save());
    const std::string user = Stored("LastUserName");
    const struct {
        std::string password;
    } cases[] = {{"plain text"}, {";;;"}, {";;;BCDF"}, {user.substr(3)}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Store().SetText(kKey, "LastPassword", c.password));
        CGeneralPrefs loaded = Prefs();
        ASSERT_TRUE(loaded.Load());
        CNBString name;
        CNBString password;
        int32_t project = 0;
        EXPECT_FALSE(loaded.GetStoredLogin(name, password, project)) << c.password;
        EXPECT_TRUE(password.IsEmpty());
        EXPECT_EQ(project, 2);
    }
}

TEST_F(GeneralPrefsTest, TheWindowLayoutAndTheMaximizedStateReadBackEachOnItsOwn) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetBinary(kKey, "LastMaximizedState", std::string(1, '\x01')));
    CGeneralPrefs prefs = Prefs();
    ASSERT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.m_nLastMaximizedState, 1);
    EXPECT_EQ(prefs.OpenWindowLayout(), nullptr);

    const uint8_t layout[] = {1, 0, 2, 0xFF, 0};
    prefs.SetWindowLayout(layout, sizeof layout);
    ASSERT_TRUE(prefs.Save());
    CGeneralPrefs again = Prefs();
    ASSERT_TRUE(again.Load());
    std::unique_ptr<CNBMemFile> file = again.OpenWindowLayout();
    ASSERT_NE(file, nullptr);
    uint8_t read[8] = {};
    EXPECT_EQ(file->Read(read, sizeof read), static_cast<int32_t>(sizeof layout));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read), sizeof layout),
              std::string(reinterpret_cast<const char*>(layout), sizeof layout));
    // Cleared logons keep no project.
    again.ClearStoredLogin();
    CNBString user;
    CNBString password;
    int32_t project = -1;
    EXPECT_FALSE(again.GetStoredLogin(user, password, project));
    EXPECT_EQ(project, 0);
}

}  // namespace nb_general_prefs_test
