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
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_logon_by_hand.h"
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

    // The logon answer's status (255 when none came), logged on by hand on
    // the issue server.
    int32_t LogOnAs(const std::string& user, const std::string& password) {
        return NBAdminLogOnByHand(App(), Servers().GetIssueServerPort(), user.c_str(),
                                  password.c_str());
    }
    bool LogOnAsLocalAdministrator() { return LogOnAs("", Servers().GetLocalAdminPassword()) == 0; }

    static int32_t Status(const std::unique_ptr<CNBRequest>& answer) {
        return NBAdminAnswerStatus(answer);
    }

    NBTempFolder m_settings;
    // Before the application, which may show a box as it starts.
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_pApp;
};
