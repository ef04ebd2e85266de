#pragma once
// A suite of administration-program tests on both servers as make run
// starts them (once per suite), with one application object per test whose
// preferences and server list live in a folder of their own. LogOnAs logs
// the application on without the logon dialog, as the dialog would.
//
//     class MyTest : public NBAdminAppSuite {};
//     TEST_F(MyTest, X) { ASSERT_TRUE(LogOnAsLocalAdministrator()); ... }

#include <memory>
#include <string>

#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"

class NBAdminAppSuite : public NBRunHelperSuite {
protected:
    static constexpr char kSettingsKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_pApp = std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_settings.Root()),
                                                   kSettingsKey);
    }
    void TearDown() override {
        if (m_pApp != nullptr) {
            m_pApp->LogoffAndDisconnect();
            m_pApp.reset();
        }
        NBRunHelperSuite::TearDown();
    }

    CNimbraAdminApp& App() { return *m_pApp; }

    // Connects as the administration program (kind 4) and sends the logon;
    // the answer's status (255 when none came). The flags follow the answer
    // as the logon dialog sets them.
    int32_t LogOnAs(const std::string& user, const std::string& password) {
        CNBBackendServer& backend = App().GetBackend();
        if (!backend.IsConnected() &&
            !backend.Connect("127.0.0.1", Servers().GetIssueServerPort())) {
            return 255;
        }
        CNBRequestConnect connect;
        connect.SetClientKind(CNimbraAdminApp::kAdminClientKind);
        connect.SetKeyExchangeValue(CNimbraAdminApp::kConnectKeyValue);
        std::unique_ptr<CNBRequest> answer;
        if (!App().Transact(&connect, answer)) {
            return Status(answer);
        }
        CNBRequestAdminLogon logon;
        logon.m_strUserName = user.c_str();
        logon.m_strPassword = password.c_str();
        App().Transact(&logon, answer);
        const int32_t status = Status(answer);
        if (status == 0) {
            auto* logged = dynamic_cast<CNBRequestAdminLogonResp*>(answer.get());
            App().m_bLoggedOn.store(true);
            App().m_bLocalAdministrator.store(logged != nullptr && logged->m_bLocalAdministrator);
            App().m_bKeyholm.store(App().VerifyAccountServerConnection());
        }
        return status;
    }
    bool LogOnAsLocalAdministrator() { return LogOnAs("", Servers().GetLocalAdminPassword()) == 0; }

    static int32_t Status(const std::unique_ptr<CNBRequest>& answer) {
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        return response != nullptr ? response->GetStatus() : 255;
    }

    NBTempFolder m_settings;
    // Before the application, which may show a box as it starts.
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_pApp;
};
