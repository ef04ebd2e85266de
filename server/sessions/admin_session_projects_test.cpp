// The project directory rules of the administration session, on a real
// native server database: what a directory text may hold, where it lands,
// and which texts are refused before anything touches the disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"

namespace nb_admin_session_projects_test {

constexpr const char kNameText[] =
    "A directory name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;"
    "\\ / : * ? \" < > |";
constexpr const char kPathText[] =
    "A path name cannot contain any of the following characters:<BR>&nbsp;&nbsp;&nbsp;"
    "\\ * ? \" < > |";

class CProjectsLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation&) override { return false; }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    bool ReadSetting(const char* name, CNBString& value) override {
        auto found = m_settings.find(name);
        if (found == m_settings.end()) {
            return false;
        }
        value = found->second.c_str();
        return true;
    }

    std::map<std::string, std::string> m_settings;
};

class AdminSessionProjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session.SetServerDB(&m_serverDb);
        m_strServerDir = m_serverDb.GetServerDirectory().GetText();
        ASSERT_FALSE(m_strServerDir.empty());
        if (m_strServerDir.back() != '/') {
            m_strServerDir += '/';
        }
    }
    void TearDown() override { m_serverDb.CloseAllDatabases(); }

    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
    CProjectsLink m_link;
    CNBAdminSession m_session{&m_link};
    std::string m_strServerDir;
};

TEST_F(AdminSessionProjectsTest, DirectoryTextsLandOrAreRefusedByTheirRules) {
    const std::string server = m_strServerDir.substr(0, m_strServerDir.size() - 1);
    const std::string parent = std::filesystem::path(server).parent_path().string();
    struct Case {
        bool pathsAllowed;
        std::string text;
        uint8_t status;
        // The full path for 0, the message for 11.
        std::string expected;
    };
    const Case cases[] = {
        {false, "Alpha", 0, m_strServerDir + "NBDbs/Alpha/"},
        {false, "Alpha. .", 0, m_strServerDir + "NBDbs/Alpha/"},
        {false, "..", 11, kNameText},
        {false, ".hidden", 11, kNameText},
        {false, "a/b", 11, kNameText},
        {false, "a\\b", 11, kNameText},
        {false, "a:b", 11, kNameText},
        {false, "a*b", 11, kNameText},
        {false, "a\"b", 11, kNameText},
        {false, "a|b", 11, kNameText},
        {false, std::string("a\x01") + "b", 11, kNameText},
        {false, "/tmp/full", 11, kNameText},
        // With paths allowed a relative text is still a bare name.
        {true, "a:b", 11, kNameText},
        {true, "../up", 11, kNameText},
        {true, "Beta", 0, m_strServerDir + "NBDbs/Beta/"},
        {true, server + "/NBDbs/Gamma", 0, server + "/NBDbs/Gamma/"},
        {true, server + "/NBDbs/../../x", 11, kPathText},
        {true, server + "/NBDbs/.hidden", 11, kPathText},
        {true, server + "/NBDbs/a\\b", 11, kPathText},
        {true, server + "/NBDbs/a?b", 11, kPathText},
        {true, "/", 11, kPathText},
        {true, "//", 11, kPathText},
        {true, server, 11, kPathText},
        {true, server + "//", 11, kPathText},
        {true, parent, 11, kPathText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pathsAllowed ? "paths " : "names ") + c.text);
        m_link.m_settings["AllowPathForDB"] = c.pathsAllowed ? "1" : "0";
        CNBString fullPath;
        CNBString message;
        EXPECT_EQ(m_session.BuildAndCheckProjectDirectory(c.text.c_str(), fullPath, message),
                  c.status);
        EXPECT_EQ(std::string(c.status == 0 ? fullPath.GetText() : message.GetText()), c.expected);
        // Only the project folder itself may have been made.
        if (c.status != 0) {
            EXPECT_TRUE(fullPath.IsEmpty());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_strServerDir + "NBDbs/Alpha"));
}

TEST_F(AdminSessionProjectsTest, ExistingDirectoryAndLongStyleSheetPathAreRefused) {
    CNBString fullPath;
    CNBString message;
    std::filesystem::create_directories(m_strServerDir + "NBDbs/Taken");
    EXPECT_EQ(m_session.BuildAndCheckProjectDirectory("Taken", fullPath, message), 28);
    // <server>NBDbs/<name>/StyleSheets/Distribution: 248 characters is too long.
    const size_t fixed = (m_strServerDir + "NBDbs//StyleSheets/Distribution").size();
    ASSERT_LT(fixed, 247u);
    const std::string longest(247 - fixed, 'n');
    EXPECT_EQ(m_session.BuildAndCheckProjectDirectory(longest.c_str(), fullPath, message), 0);
    const std::string tooLong(248 - fixed, 'n');
    EXPECT_EQ(m_session.BuildAndCheckProjectDirectory(tooLong.c_str(), fullPath, message), 220);
}

}  // namespace nb_admin_session_projects_test
