#pragma once
// Source-control tests against both servers as make run starts them (once
// per suite): each test has a user of its own, copied from the
// Administrator, whose headless client is logged on with a real document;
// user and machine hives of its own; the message boxes recorded; dialogs
// run by the scripted modal runner; the source-control controller factory
// installed as the client program installs it. A second client (the
// server's own road, on its own connection) logs on for lock and read-back
// tests.
//
//     class MySccTest : public NBSccClientSuite {};
//     TEST_F(MySccTest, X) {
//         ASSERT_NO_FATAL_FAILURE(LogOnClient());
//         Runner().Queue([](QDialog& dialog) { ... });
//         ...
//         std::unique_ptr<nb_record_road_client::CClient> other = LogOnSecondClient();
//     }

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_factory.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/scc_controller_table.h"
#include "client/widgets/keyboard_modifiers.h"
#include "messages/scc/scc_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/server/session_suite.h"
#include "tests/support/headless_client.h"
#include "tests/support/scc_setup.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

class NBSccClientSuite : public nb_record_road_client::NBSessionSuite {
protected:
    void SetUp() override {
        nb_record_road_client::NBSessionSuite::SetUp();
        ASSERT_TRUE(m_userHive.Ok() && m_machineHive.Ok() && m_prefs.Ok());
        m_userEnv.emplace(kNBRegistryUserEnv, m_userHive.Root());
        m_machineEnv.emplace(kNBRegistryMachineEnv, m_machineHive.Root());
        m_strLogin = Unique("scc");
        m_strPassword = "pass-" + m_strLogin;
        std::unique_ptr<nb_record_road_client::CClient> admin = LogOnAdmin();
        ASSERT_TRUE(admin->AddUserLikeMe(m_strLogin, m_strPassword)) << admin->Failure();
        ASSERT_TRUE(admin->LogOff()) << admin->Failure();
        m_previousFactory = NBSetSCCControllerFactory({});
        NBInstallSCCControllerFactory();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    }
    void TearDown() override {
        NBGetDialogEntries() = CNBDialogEntries();
        m_client.reset();
        NBSetSCCControllerFactory(m_previousFactory);
        NBSetKeyboardModifiersQuery({});
        m_machineEnv.reset();
        m_userEnv.reset();
        nb_record_road_client::NBSessionSuite::TearDown();
    }

    // The test's own user logs on in the client under test.
    void LogOnClient() {
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), m_strLogin, m_strPassword))
            << m_client->Failure();
    }
    // Another connection as the test's user (or another login).
    std::unique_ptr<nb_record_road_client::CClient> LogOnSecondClient(
        const std::string& login = {}, const std::string& password = {}) {
        return login.empty() ? LogOn(m_strLogin, m_strPassword) : LogOn(login, password);
    }
    // The source-control configuration as a second client fetches it (60);
    // null, the failure noted, when no answer came.
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> FetchSCCConfiguration(
        nb_record_road_client::CClient& client, bool lock) {
        CNBRequestGetSCCIConfigurationData request;
        request.m_bLock = lock;
        std::unique_ptr<CNBRequest> answer;
        if (!client.Ask(request, answer, "get source-control configuration")) {
            return nullptr;
        }
        auto* typed = dynamic_cast<CNBRequestGetSCCIConfigurationDataResp*>(answer.get());
        if (typed == nullptr) {
            return nullptr;
        }
        answer.release();
        return std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp>(typed);
    }
    // The user's stored source-control login, saved on a road of his own
    // (his settings fetched with their lock, changed and sent back with 58),
    // so nothing of the client under test takes part.
    void StoreSCCLogin(const char* user, const char* password, const char* project,
                       const char* database) {
        std::unique_ptr<nb_record_road_client::CClient> road = LogOnSecondClient();
        ASSERT_FALSE(road->Failed()) << road->Failure();
        ASSERT_EQ(NBStoreSCCLogin(*road, {user, password, project, database}), "");
        road->LogOff();
    }
    // The user hive's values, as the client reads them.
    CNBKeyStore UserStore() const { return CNBKeyStore(NBRegHive::kUser, m_userHive.Root()); }
    CNBKeyStore MachineStore() const {
        return CNBKeyStore(NBRegHive::kMachine, m_machineHive.Root());
    }
    // The machine hive names a provider library for the kind, as its
    // installer would, so the configuration can select it.
    void InstallProvider(int32_t kind, const std::string& library = "/usr/lib/provider.so") {
        CNBKeyStore store = MachineStore();
        const std::string key = "Software\\Provider" + std::to_string(kind);
        const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
        ASSERT_TRUE(store.SetText(kSCCInstalledProvidersKeyPath, name.GetText(), key));
        ASSERT_TRUE(store.SetText(key, kSCCServerPathValue, library));
    }
    void HoldShift(bool held) {
        NBSetKeyboardModifiersQuery([held] { return held ? Qt::ShiftModifier : Qt::NoModifier; });
    }

    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    CNBScriptedModalRunner& Runner() { return m_runner; }
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }
    const std::string& Login() const { return m_strLogin; }
    const std::string& Password() const { return m_strPassword; }
    const std::string& UserHiveFolder() const { return m_userHive.Root(); }
    const std::string& MachineHiveFolder() const { return m_machineHive.Root(); }

    NBTempFolder m_prefs;
    NBTempFolder m_userHive;
    NBTempFolder m_machineHive;
    std::unique_ptr<CNBHeadlessClient> m_client;

private:
    std::optional<NBScopedEnv> m_userEnv;
    std::optional<NBScopedEnv> m_machineEnv;
    CNBSCCControllerFactory m_previousFactory;
    CNBScriptedModalRunner m_runner;
    std::string m_strLogin;
    std::string m_strPassword;
};
