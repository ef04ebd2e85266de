// The source-control configuration bound to a logged-on document saves
// where each part belongs: the project part through 59 with the project's
// lock, only the person's login through 58 without it, the local part to
// the user hive; a second client reads the saved parts back.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "client/scc/scc_configuration.h"
#include "client/shell/db_doc.h"
#include "common/req_buffer.h"
#include "messages/scc/scc_messages.h"
#include "model/items/record_lock.h"
#include "model/items/scc_file_record.h"
#include "model/items/tracked_item.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/server/session_suite.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace scc_configuration_save_test {

using nb_record_road_client::CClient;

// Logs a headless client on as a user made for the test, saves a source-control configuration
// bound to its document, and checks the outcome in the user hive, in the document and through a
// separate client's fetch. Bound builds a configuration over the document's parts, Fill puts known
// values in, and FetchFromSecondClient asks the server what it holds. The project part on the
// server outlives a test, so expectations rest on unique stamps or on values read beforehand. A
// fetch as the user closes the tested client's project, so it comes last in a test.
constexpr int32_t kSourceControlLock = NBKindCode("scpp");

class SccConfigurationSaveTest : public nb_record_road_client::NBSessionSuite {
protected:
    void SetUp() override {
        nb_record_road_client::NBSessionSuite::SetUp();
        ASSERT_TRUE(m_userHive.Ok() && m_machineHive.Ok() && m_prefs.Ok());
        // Both hive variables are set before the client is made, so its registry reads and writes
        // land in the temporary folders.
        m_userEnv.emplace(kNBRegistryUserEnv, m_userHive.Root());
        m_machineEnv.emplace(kNBRegistryMachineEnv, m_machineHive.Root());
        m_strLogin = Unique("sccsave");
        m_strPassword = "pass-" + m_strLogin;
        // The account has to exist before the logon below. The Administrator logs off again at
        // once because a user logs on once, and FetchFromSecondClient needs that name later.
        std::unique_ptr<CClient> admin = LogOnAdmin();
        ASSERT_TRUE(admin->AddUserLikeMe(m_strLogin, m_strPassword)) << admin->Failure();
        admin->LogOff();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), m_strLogin, m_strPassword))
            << m_client->Failure();
    }
    void TearDown() override {
        // The client goes first, while the hive variables still point at the temporary folders;
        // then the variables are put back, and the suite's own teardown runs last.
        m_client.reset();
        m_machineEnv.reset();
        m_userEnv.reset();
        nb_record_road_client::NBSessionSuite::TearDown();
    }

    // Nothing checks the pointer here, so callers rely on SetUp having logged the client on.
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // What another client fetches (60, no lock): the project's parts as the
    // Administrator sees them, or, once the client under test has closed
    // its project (a user logs on once), the user's own login.
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> FetchFromSecondClient(bool asUser) {
        if (asUser) {
            m_client->CloseProject();
        }
        std::unique_ptr<CClient> other = asUser ? LogOn(m_strLogin, m_strPassword) : LogOnAdmin();
        EXPECT_FALSE(other->Failed()) << other->Failure();
        CNBRequestGetSCCIConfigurationData request;
        std::unique_ptr<CNBRequest> answer;
        if (!other->Ask(request, answer, "get source-control configuration")) {
            ADD_FAILURE() << other->Failure();
            return nullptr;
        }
        other->LogOff();
        // An answer of another type yields null and stays owned by answer, which frees it. The
        // release below happens once the type is known, so the object has one owner throughout.
        auto* typed = dynamic_cast<CNBRequestGetSCCIConfigurationDataResp*>(answer.get());
        if (typed == nullptr) {
            return nullptr;
        }
        answer.release();
        return std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp>(typed);
    }

    // A configuration of the document's, as a controller holds it.
    std::unique_ptr<CSCCIConfiguration> Bound() {
        // The document is set first because the two calls after it have nothing else to work from.
        // They are checked with EXPECT, since a fatal assertion cannot be used in a function that
        // returns a value.
        auto configuration = std::make_unique<CSCCIConfiguration>();
        configuration->SetDocument(&Doc());
        EXPECT_TRUE(configuration->AttachUserSettings());
        EXPECT_TRUE(configuration->LoadProjectSettings());
        return configuration;
    }

    // The project's parts are the project's, whichever test ran before:
    // each test writes texts of its own.
    void Fill(CSCCIConfiguration& configuration, const std::string& stamp) {
        // A failure here leaves Fill but not the test, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(configuration.SetProviderKind(kSCCProviderCVS, false));
        configuration.SetProjectName("/home/ann/wc");
        configuration.SetCheckinTemplate(("Fixes %DFCT% " + stamp).c_str());
        configuration.SetFileRetrievalMode(1);
        configuration.SetFixEventEnabled(false);
        // Paths loaded from the document are dropped first, so exactly the two added below remain;
        // the tests count on that number.
        configuration.ClearProjectPaths();
        configuration.AddProjectPath(("/repo/a-" + stamp).c_str());
        configuration.AddProjectPath(("/repo/b-" + stamp).c_str());
        configuration.SetUserName("ann");
        configuration.SetPassword("s3cret pass");
        configuration.SetDatabasePath(":pserver:ann@127.0.0.1:/repo");
    }

    // The folders are declared ahead of the client and the scoped variables, so they are destroyed
    // after them.
    NBTempFolder m_prefs;
    NBTempFolder m_userHive;
    NBTempFolder m_machineHive;
    std::unique_ptr<CNBHeadlessClient> m_client;
    std::string m_strLogin;
    std::string m_strPassword;

private:
    // Optional, because the values are known to be usable only after SetUp has checked the
    // folders, and TearDown has to end them at a chosen moment.
    std::optional<NBScopedEnv> m_userEnv;
    std::optional<NBScopedEnv> m_machineEnv;
};

TEST_F(SccConfigurationSaveTest, WithTheLockEveryPartIsSavedAndReadBack) {
    std::unique_ptr<CRecordLock> heldByOther;
    // True asks for the lock. Success together with an empty heldByOther means that this client
    // has it and nobody else does.
    ASSERT_TRUE(Doc().GetSCCIConfiguration(true, &heldByOther));
    ASSERT_EQ(heldByOther, nullptr);
    std::unique_ptr<CSCCIConfiguration> configuration = Bound();
    const std::string stamp = Unique("locked");
    ASSERT_NO_FATAL_FAILURE(Fill(*configuration, stamp));
    ASSERT_TRUE(configuration->Save());
    // The save above needed the lock, so it is given back only now, by kind and record number.
    Doc().UnlockItem(kSourceControlLock, 1);

    // A store opened afresh shows what was written to the hive, not what the configuration still
    // has in memory.
    CNBKeyStore user(NBRegHive::kUser);
    std::string text;
    ASSERT_TRUE(user.GetText(kSCCClientKeyPath, kSCCProviderNameValue, text));
    EXPECT_EQ(text, "CVS");
    ASSERT_TRUE(user.GetText(kSCCClientKeyPath, kSCCProviderProjectNameValue, text));
    EXPECT_EQ(text, "/home/ann/wc");

    // Fetching as the Administrator leaves the tested client's project open, which the second
    // Bound below needs.
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> fetched = FetchFromSecondClient(false);
    ASSERT_NE(fetched, nullptr);
    const SCCIProjectPathRecordList* paths = fetched->m_sccPaths.Get();
    ASSERT_NE(paths, nullptr);
    std::set<std::string> saved;
    // These lists count from 1, so the loop includes GetCount itself.
    for (ArrayIndexT i = 1; i <= paths->GetCount(); ++i) {
        saved.insert(paths->GetAt(i)->GetProjectPath().GetText());
    }
    EXPECT_EQ(saved, (std::set<std::string>{"/repo/a-" + stamp, "/repo/b-" + stamp}));
    const CNBSccSpecificDbOptions* options = fetched->m_sccOptions.Get();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(std::string(options->m_strCheckInCommentsTemplate.GetText()),
              "Fixes %DFCT% " + stamp);
    // Fill's retrieval mode 1 is stored as this flag being false, and is read back as 1 further
    // down.
    EXPECT_FALSE(options->m_bGetAllDirsAtOnce);
    EXPECT_FALSE(options->m_bIncludeFixEventOption);

    // The document keeps what it sent, so a fresh record reads it back.
    std::unique_ptr<CSCCIConfiguration> again = Bound();
    EXPECT_EQ(std::string(again->GetCheckinTemplate().GetText()), "Fixes %DFCT% " + stamp);
    EXPECT_EQ(again->GetFileRetrievalMode(), 1);
    EXPECT_FALSE(again->IsFixEventEnabled());
    EXPECT_EQ(again->GetProjectPaths()->GetCount(), 2u);

    // Nothing new for the hive: the save answers false though 59 went.
    EXPECT_FALSE(configuration->Save());

    // Both configurations are bound to the document, so they are dropped before the fetch closes
    // its project.
    again.reset();
    configuration.reset();
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> own = FetchFromSecondClient(true);
    ASSERT_NE(own, nullptr);
    const CUserDisplaySettings* settings = own->m_displaySettings.Get();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->GetSccUserName().GetText(), "ann");
    EXPECT_STREQ(settings->GetSccPassword().GetText(), "s3cret pass");
    EXPECT_STREQ(settings->GetSccDatabasePath().GetText(), ":pserver:ann@127.0.0.1:/repo");
}

TEST_F(SccConfigurationSaveTest, WithoutTheLockOnlyTheLoginIsSaved) {
    // The baseline is taken from the server because an earlier test may have left its own template
    // and paths there.
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> before = FetchFromSecondClient(false);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->m_sccOptions.Get(), nullptr);
    const std::string templateBefore =
        before->m_sccOptions.Get()->m_strCheckInCommentsTemplate.GetText();
    // A list that is absent counts as zero paths, here and in the comparison after the save.
    const uint32_t pathsBefore =
        before->m_sccPaths.Get() != nullptr ? before->m_sccPaths.Get()->GetCount() : 0u;

    ASSERT_TRUE(Doc().GetSCCIConfiguration(false, nullptr));
    std::unique_ptr<CSCCIConfiguration> configuration = Bound();
    ASSERT_NO_FATAL_FAILURE(Fill(*configuration, Unique("unlocked")));
    // Fill has just put a new template and new paths into the configuration, so unchanged values
    // on the server show that the save held them back.
    ASSERT_TRUE(configuration->Save(false));

    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> fetched = FetchFromSecondClient(false);
    ASSERT_NE(fetched, nullptr);
    const SCCIProjectPathRecordList* paths = fetched->m_sccPaths.Get();
    EXPECT_EQ(paths != nullptr ? paths->GetCount() : 0u, pathsBefore);
    const CNBSccSpecificDbOptions* options = fetched->m_sccOptions.Get();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(std::string(options->m_strCheckInCommentsTemplate.GetText()), templateBefore);

    configuration.reset();
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> own = FetchFromSecondClient(true);
    ASSERT_NE(own, nullptr);
    const CUserDisplaySettings* settings = own->m_displaySettings.Get();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->GetSccUserName().GetText(), "ann");
    EXPECT_STREQ(settings->GetSccPassword().GetText(), "s3cret pass");
}

TEST_F(SccConfigurationSaveTest, ASnapshotPutsTheDocumentsPartsBack) {
    ASSERT_TRUE(Doc().GetSCCIConfiguration(false, nullptr));
    std::unique_ptr<CSCCIConfiguration> configuration = Bound();
    const std::string kept = "/repo/" + Unique("kept");
    configuration->AddProjectPath(kept.c_str());
    configuration->SetUserName("before");
    // Counted after the kept path went in, so that path sits at this index: with three paths
    // loaded, count is 4, the edit below makes it 5, and after the restore entry 4 must be the
    // kept one.
    const uint32_t count = Doc().EditSCCProjectPaths()->GetCount();
    // The copy works on the same document as the original, so its edits show in Doc() at once.
    // That is why undoing them takes a snapshot, written before the first edit.
    CSCCIConfiguration working(*configuration);
    CNBReqBuffer snapshot;
    working.WriteToBuffer(snapshot);

    working.AddProjectPath("/repo/added");
    working.SetUserName("after");
    EXPECT_EQ(Doc().EditSCCProjectPaths()->GetCount(), count + 1);
    EXPECT_STREQ(Doc().GetUserDisplaySettings()->GetSccUserName().GetText(), "after");

    // Cancel after No: the document's paths and login as they were.
    snapshot.RewindToBody();
    working.ReadFromBuffer(snapshot);
    const SCCIProjectPathRecordList* paths = Doc().EditSCCProjectPaths();
    // Fatal, because the next check reads the entry at this index.
    ASSERT_EQ(paths->GetCount(), count);
    EXPECT_EQ(std::string(paths->GetAt(count)->GetProjectPath().GetText()), kept);
    EXPECT_STREQ(Doc().GetUserDisplaySettings()->GetSccUserName().GetText(), "before");

    // A fetch that replaces the document's list leaves the record pointing at
    // the new one.
    ASSERT_TRUE(Doc().GetSCCIConfiguration(false, nullptr));
    // Compares the pointers, not the contents: a record still holding the replaced list would fail
    // even if the paths were equal.
    EXPECT_EQ(working.GetProjectPaths(), Doc().EditSCCProjectPaths());
}

}  // namespace scc_configuration_save_test
