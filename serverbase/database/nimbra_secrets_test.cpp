// The passwords a project keeps, saved through the project database's own
// managers on either back end: sealed at rest, opened under the site's key
// only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/log_test_support.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_secrets_test {
namespace {

namespace fs = std::filesystem;

// Saves four passwords through a project's option, user and user settings table managers, then
// searches the project's files, and on PostgreSQL its rows too, for their clear text. Three of
// them are read back twice, first under the key they were saved with and then under a different
// one. The key in force is state shared by the whole process, so the fixture sets it before it
// builds a project and replaces it afterwards. The class here only makes two of the database's
// managers public, so that the tests can call them directly.
class TestNimbraDatabase : public nb_nimbra_test::NBTestNimbraDatabase {
public:
    using CNimbraDatabase::m_UserSettingsTblMgr;
    using CNimbraDatabase::m_UserTblMgr;
};

// The values differ from one another, so a search hit or a swapped column points to one password.
// They hold no quote, % or _, which lets them go into a quoted LIKE pattern as they are.
constexpr char kMailImportPassword[] = "pop3-Clear-714";
constexpr char kHelpDeskPassword[] = "helpdesk-Clear-763";
constexpr char kSccPassword[] = "scc-Clear-915";
constexpr char kLoginPassword[] = "login-Clear-606";

std::string Text(const CNBString& s) {
    return std::string(s.GetText(), s.GetLength());
}

// Puts a site's "PasswordStoreKey" in force the way a program does.
void ApplySiteKey(const char* key) {
    // The settings live in a temporary folder that goes when this function returns, while the
    // applied key stays in force for the caller.
    NBTempFolder folder;
    CNBRegistry settings("Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server",
                         CNBKeyStore(NBRegHive::kUser, folder.Root()), true);
    settings.Load();
    ASSERT_TRUE(settings.SetValue(kPasswordStoreKeySetting, key, 0));
    ApplyPasswordStoreKey(settings);
    ASSERT_EQ(Text(GetPasswordStoreKey()), key);
}

// Every file below the folder that holds the text, by its path.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
    // The match is on exact bytes, and an empty text would match every regular file.
    std::vector<std::string> holding;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (bytes.find(text) != std::string::npos) {
            holding.push_back(entry.path().string());
        }
    }
    return holding;
}

class NimbraSecretsTest : public ::testing::TestWithParam<nb_nimbra_test::NBBackEnd> {
protected:
    void SetUp() override {
        ApplySiteKey("this site's key");
        m_project = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(m_project->Ok());
        ASSERT_TRUE(m_project->Open(m_db));
    }
    // Without this, the key a test applied last would stay in force for the next test in the
    // process.
    void TearDown() override { SetPasswordStoreKey(CNBString()); }

    // Saves the options and a user with their settings in one transaction;
    // answers the user's id.
    int32_t SaveWithPasswords() {
        // EXPECT is used throughout because ASSERT needs a void function. A failed step is
        // therefore recorded and the later ones still run.
        CDBConnectionSmartPtr holder;
        EXPECT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
        CNBDbOptions options;
        // Starts from the stored options, so the two passwords are the only values changed here.
        EXPECT_TRUE(m_db.m_DbOptionsTblMgr.GetOptions(options));
        options.SetText(kOptMailImportPassword, kMailImportPassword);
        options.SetText(kOptWendmerePassword, kHelpDeskPassword);
        EXPECT_TRUE(m_db.m_DbOptionsTblMgr.SaveOptions(options));

        CUser user;
        user.SetLoginName("ann.lee");
        user.SetPassword(kLoginPassword);
        user.GetDisplaySettings().SetSccPassword(kSccPassword);
        // If the write never sets the id, it stays -1 and fails the test's check for an id above
        // 0.
        int32_t userId = -1;
        EXPECT_TRUE(m_db.m_UserTblMgr.WriteRecordToDatabase(&user, userId, 0));
        // The settings' row shares its user's id.
        m_db.m_UserSettingsTblMgr.SetInsertWithGivenID(true);
        // A separate variable goes into the write, so the comparison below can show that the given
        // id was kept.
        int32_t settingsId = userId;
        user.GetDisplaySettings().SetRecordID(userId);
        EXPECT_TRUE(m_db.m_UserSettingsTblMgr.WriteRecordToDatabase(&user.GetDisplaySettings(),
                                                                    settingsId, 0));
        m_db.m_UserSettingsTblMgr.SetInsertWithGivenID(false);
        EXPECT_EQ(settingsId, userId);
        EXPECT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
        return userId;
    }

    // The login password has no member because the test only searches for it and never reads it
    // back.
    struct SReadBack {
        std::string mailImport, helpDesk, scc;
    };
    SReadBack ReadBack(int32_t userId) {
        SReadBack back;
        CDBConnectionSmartPtr holder;
        EXPECT_TRUE(m_db.GetDBConnection(holder));
        CNBDbOptions options;
        EXPECT_TRUE(m_db.m_DbOptionsTblMgr.GetOptions(options));
        back.mailImport = Text(options.GetText(kOptMailImportPassword));
        back.helpDesk = Text(options.GetText(kOptWendmerePassword));
        // The seek can succeed without finding a row, so both answers are checked.
        bool found = false;
        EXPECT_TRUE(m_db.m_UserSettingsTblMgr.SeekByRecordID(userId, found) && found);
        CUserDisplaySettings settings;
        // A read that left the field alone would return this text, not the empty one expected
        // under the wrong key.
        settings.SetSccPassword("left over");
        EXPECT_TRUE(m_db.m_UserSettingsTblMgr.ReadCurrentRecord(&settings));
        back.scc = Text(settings.GetSccPassword());
        return back;
    }

    // Null when the project is not on PostgreSQL, which is how the test skips its SQL checks.
    const nb_nimbra_test::NBPgProject* Pg() const {
        return dynamic_cast<const nb_nimbra_test::NBPgProject*>(m_project.get());
    }

    std::unique_ptr<nb_nimbra_test::NBTestProject> m_project;
    // Declared after the project so that it is destroyed first, while the project still exists.
    TestNimbraDatabase m_db;
};

NB_BOTH_BACK_ENDS(NimbraSecretsTest);

TEST_P(NimbraSecretsTest, PasswordsAreSealedAtRestAndOpenOnlyUnderTheSitesKey) {
    const int32_t userId = SaveWithPasswords();
    ASSERT_GT(userId, 0);

    for (const char* clear :
         {kMailImportPassword, kHelpDeskPassword, kSccPassword, kLoginPassword}) {
        SCOPED_TRACE(clear);
        // Comparing with an empty list makes a failure print the paths of the files that matched.
        EXPECT_EQ(FilesHolding(m_project->Dir(), clear), std::vector<std::string>{});
        if (Pg() != nullptr) {
            for (const char* table : {"NBDBOPTN", "USERS", "USERSET"}) {
                // Casting the whole row to text searches all its columns at once.
                EXPECT_EQ(Pg()->Pg().Query(std::string("SELECT count(*) FROM ") + table +
                                           " t WHERE t::text LIKE '%" + clear + "%'"),
                          "0")
                    << table;
            }
        }
    }
    if (Pg() != nullptr) {
        // Stored, not dropped.
        EXPECT_EQ(Pg()->Pg().Query("SELECT count(*) FROM NBDBOPTN WHERE PROJECTID = 3 AND "
                                   "IDRECORD IN (14, 63) AND length(OptValue) > 0"),
                  "2");
        // A NULL password makes this comparison NULL, not true, so it fails just as an empty one
        // does.
        EXPECT_EQ(Pg()->Pg().Query("SELECT length(SCCIPwd) > 0 FROM USERSET WHERE PROJECTID = 3 "
                                   "AND IDRECORD = " +
                                   std::to_string(userId)),
                  "t");
    }

    const SReadBack back = ReadBack(userId);
    EXPECT_EQ(back.mailImport, kMailImportPassword);
    EXPECT_EQ(back.helpDesk, kHelpDeskPassword);
    EXPECT_EQ(back.scc, kSccPassword);

    // Another site's key opens them to nothing, each with an Error that
    // names its table and column and shows no stored or clear text.
    ApplySiteKey("another site's key");
    // Capture starts after the key has changed, so the lines compared below come from the second
    // read alone.
    nb_log_test::LogCapture log;
    // The reads themselves must still succeed under the wrong key, as ReadBack expects; only the
    // passwords come back empty.
    const SReadBack other = ReadBack(userId);
    EXPECT_EQ(other.mailImport, "");
    EXPECT_EQ(other.helpDesk, "");
    EXPECT_EQ(other.scc, "");
    const std::string options =
        "2 Unable to read the sealed column OptValue of table NBDBOPTN because its stored value "
        "failed its check.";
    // Both option passwords sit in the same column, so their line appears twice, followed by the
    // settings line because ReadBack reads the options first. Comparing the full list also rules
    // out any additional line.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{options, options,
                                        "2 Unable to read the sealed column SCCIPwd of table "
                                        "USERSET because its stored value failed its check."}));
}

}  // namespace
}  // namespace nb_nimbra_secrets_test
