#pragma once
// A suite of the account server's administration program's tests on both
// servers as make run starts them (once per suite), with a document per
// test whose user hive (the saved server list, the program's settings) is
// a folder of its own. LogOnAsAdministrator logs the document on without
// the logon dialog, as the dialog would.
//
//     class MyTest : public NBKeyholmAdminSuite {};
//     TEST_F(MyTest, X) {
//         ASSERT_TRUE(LogOnAsAdministrator());
//         ASSERT_TRUE(AddGlobalUser("ann", "Ann", "Lee", "pw1"));
//         CNBScriptedModalRunner runner;
//         runner.Queue([](QDialog& dialog) { ... });
//         ...
//         EXPECT_EQ(Boxes().Texts(), ...);
//     }

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "client/widgets/message_box_recorder.h"
#include "model/users/hv_user.h"
#include "platform/registry/key_store.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

class NBKeyholmAdminSuite : public NBRunHelperSuite {
protected:
    static constexpr char kAdministrator[] = "Administrator";

    void SetUp() override {
        NBRunHelperSuite::SetUp();
        // The hive first: the document loads its server list as it is made.
        m_pDoc = std::make_unique<CKHAdminDoc>();
    }
    void TearDown() override {
        m_pDoc.reset();
        NBRunHelperSuite::TearDown();
    }

    CKHAdminDoc& Doc() { return *m_pDoc; }
    CKHAdminComms& Comms() { return *m_pDoc->GetComms(); }
    CNBMessageBoxRecorder& Boxes() { return m_boxes; }
    static int32_t KeyholmPort() { return Servers().GetAccountServerPort(); }
    static std::string AdminPassword() { return Servers().GetAdminPassword(); }
    const NBTempFolder& UserHive() const { return m_userHive; }

    // The connection set up as an accepted logon dialog leaves it.
    void PointAt(const char* address, int32_t port, const char* user, const std::string& password) {
        CKHAdminComms& comms = Comms();
        comms.SetServerAddress(address);
        comms.SetPort(port);
        comms.SetUserName(user);
        comms.SetPassword(password.c_str());
        comms.HandleInitialization();
    }
    // Logged on as the account server's Administrator, the users fetched.
    bool LogOnAsAdministrator() {
        PointAt("127.0.0.1", KeyholmPort(), kAdministrator, AdminPassword());
        if (!Comms().VerifyConnection()) {
            ADD_FAILURE() << "the logon as Administrator: " << int(Comms().GetLastStatus()) << " "
                          << Comms().GetLastErrorText().GetText();
            return false;
        }
        if (!Doc().RefreshUserList()) {
            ADD_FAILURE() << "the user list: " << Comms().GetLastErrorText().GetText();
            return false;
        }
        return true;
    }
    // A global user saved through the connection; its record id, or -1.
    int32_t AddGlobalUserId(const char* login, const char* first, const char* last,
                            const char* password, const char* commandsDenied = "",
                            bool active = true) {
        CHVUser user;
        user.SetLoginName(login);
        user.SetFirstName(first);
        user.SetLastName(last);
        user.SetPassword(password);
        user.SetCommandsDenied(commandsDenied);
        user.SetEnabled(active);
        user.SetGlobal(true);
        int32_t recordId = -1;
        if (!Comms().AddEditUser(user, recordId, nullptr)) {
            ADD_FAILURE() << "adding " << login << ": " << Comms().GetLastErrorText().GetText();
            return -1;
        }
        return recordId;
    }
    bool AddGlobalUser(const char* login, const char* first, const char* last, const char* password,
                       const char* commandsDenied = "", bool active = true) {
        return AddGlobalUserId(login, first, last, password, commandsDenied, active) != -1;
    }
    // The user of the login as the account server has him now, or null.
    std::unique_ptr<CHVUser> FetchUser(const char* login) {
        std::unique_ptr<CHVUserList> list;
        if (!Comms().GetUserList(list)) {
            return nullptr;
        }
        const CHVUser* user = list->FindUserByLoginName(login);
        return user != nullptr ? user->CreateCopy() : nullptr;
    }

    NBTempFolder m_userHive;
    NBScopedEnv m_userHiveEnv{kNBRegistryUserEnv, m_userHive.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CKHAdminDoc> m_pDoc;
};
