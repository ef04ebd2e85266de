#pragma once
// A suite of administration-program tests on both servers as make run
// starts them (once per suite), with one application object per test whose
// preferences and server list live in a folder of their own. LogOnAs logs
// the application on without the logon dialog, as the dialog would.
//
//     class MyTest : public NBAdminAppSuite {};
//     TEST_F(MyTest, X) { ASSERT_TRUE(LogOnAsLocalAdministrator()); ... }
//     TEST_F(MyTest, Y) { ASSERT_TRUE(LogOnAsAdministrator()); ... }   // every page

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/widgets/message_box_recorder.h"
#include "messages/admin/admin_user_messages.h"
#include "model/users/hv_user.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_logon_by_hand.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"

class NBAdminAppSuite : public NBRunHelperSuite {
protected:
    static constexpr char kSettingsKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

    static void SetUpTestSuite() {
        NBRunHelperSuite::SetUpTestSuite();
        s_bAdministratorMade = false;
    }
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

    // Logged on as the global Administrator, not the local one, so the
    // program offers every page; the local administrator makes him one of
    // the server's administrators the first time in a suite.
    bool LogOnAsAdministrator() {
        if (!s_bAdministratorMade) {
            if (!LogOnAsLocalAdministrator() || !MakeAdministrator("Administrator")) {
                ADD_FAILURE() << "Administrator made one of the server's administrators";
                return false;
            }
            App().LogoffAndDisconnect();
            s_bAdministratorMade = true;
        }
        const int32_t status = LogOnAs("Administrator", Servers().GetAdminPassword());
        if (status != 0 || App().m_bLocalAdministrator.load()) {
            ADD_FAILURE() << "the logon as Administrator: " << status;
            return false;
        }
        return true;
    }
    // The user of the login among the server's administrators, as Server
    // Users puts him there: the lists kept for editing, then saved, or
    // cancelled when he already is one. True when he is one.
    bool MakeAdministrator(const char* login) {
        CNBRequestUserList list;
        list.m_bKeepForEditing = true;
        std::unique_ptr<CNBRequest> answer;
        if (!App().Transact(&list, answer)) {
            return false;
        }
        const auto* lists = dynamic_cast<const CNBRequestUserListResp*>(answer.get());
        if (lists == nullptr) {
            return false;
        }
        CNBRequestSaveCancelAdminUsers save;
        ArrayIndexT index = 0;
        const bool already =
            lists->GetAdministrators() != nullptr &&
            lists->GetAdministrators()->FindUserByLoginNameAndIndex(login, index) != nullptr;
        index = 0;
        const CHVUser* user = already || lists->GetOthers() == nullptr
                                  ? nullptr
                                  : lists->GetOthers()->FindUserByLoginNameAndIndex(login, index);
        std::unique_ptr<CNBRequest> added;
        bool made = already;
        if (user != nullptr) {
            CNBRequestAddRemoveAdminUsers add;
            add.m_strIds = std::to_string(user->GetRecordID()).c_str();
            made = App().Transact(&add, added);
        }
        save.m_bCancel = !made || already;
        std::unique_ptr<CNBRequest> saved;
        return App().Transact(&save, saved) && made;
    }

    NBTempFolder m_settings;
    // Before the application, which may show a box as it starts.
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_pApp;
    static inline bool s_bAdministratorMade = false;
};
