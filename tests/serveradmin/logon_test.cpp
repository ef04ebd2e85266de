// The administration program's logon through its dialogs against both
// servers: the ways in with the local administrator password, a named
// administrator, a wrong password, nothing listening, an expired password
// and, last, the account server stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "model/users/user.h"
#include "serveradmin/shell/change_user_password_dlg.h"
#include "serveradmin/shell/login_dlg.h"
#include "serveradmin/shell/login_su_dlg.h"
#include "tests/server/record_road_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_admin_logon_test {

// Walks the login loop through its real dialogs and checks after each way in which flags are set
// and which boxes and titles appeared. The fixture puts the issue server into the program's server
// list, and SetAdministrators brings the list of administrators into the state a case needs before
// the loop starts. Dialog steps are queued in the order the dialogs will open, since RunLoginLoop
// returns only after the last has closed. The last case kills the account server and has to bring
// it back.
void Type(QWidget& dialog, int32_t id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(NBFindControl(&dialog, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->setText(NBToQString(text.c_str()));
}

void Click(QWidget& dialog, int32_t id) {
    auto* button = qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Gives a marker text when there is no such label, as gtest's ASSERT macros cannot be used in a
// function that returns a value; the comparison then fails and shows the id.
std::string Text(QWidget& dialog, int32_t id) {
    auto* label = qobject_cast<QLabel*>(NBFindControl(&dialog, id));
    return label != nullptr ? label->text().toStdString() : "(no label " + std::to_string(id) + ")";
}

int32_t FocusId() {
    return NBGetControlId(QApplication::focusWidget());
}

// Each case sets up its own administrators, as the list is kept on the server and outlasts the
// case that saved it.
class AdminLogonTest : public NBAdminAppSuite {
protected:
    void AddServer(const char* name, int32_t port) {
        CNBKeyStore& store = App().GetPrefs().GetStore();
        // Opened on the hive and folder of the application's own settings, so the login dialog
        // finds the entry. Entries already there are kept.
        CServerList servers(CNBKeyStore(store.GetHive(), store.GetFolder()),
                            CServerList::GetClientServersKey());
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = name;
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = port;
        ASSERT_TRUE(servers.Add(std::move(entry)));
    }
    void SetUp() override {
        NBAdminAppSuite::SetUp();
        AddServer("Local", Servers().GetIssueServerPort());
    }
    // The logon dialog's step: types the user and password, presses Connect.
    static CNBScriptedModalRunner::Step Connect(std::string user, std::string password) {
        // Captured by value, because a queued step runs long after Connect has returned. The step
        // can also be called directly on an open dialog, as two cases do.
        return [user, password](QDialog& login) {
            Type(login, CLoginDlg::kIdUserName, user);
            Type(login, CLoginDlg::kIdPassword, password);
            Click(login, CLoginDlg::kIdConnect);
        };
    }
    // A named administrator gives true, false, true. The local password gives true, true, true,
    // and with the account server down true, true, false.
    void ExpectFlags(bool loggedOn, bool local, bool keyholm) {
        EXPECT_EQ(App().m_bLoggedOn.load(), loggedOn);
        EXPECT_EQ(App().m_bLocalAdministrator.load(), local);
        EXPECT_EQ(App().m_bKeyholm.load(), keyholm);
    }
    const std::string& LocalPassword() { return Servers().GetLocalAdminPassword(); }
    // Makes the global login the one administrator (none for null), as the
    // local administrator, then logs off again.
    void SetAdministrators(const char* login) {
        // The local administrator can log on even when the list of administrators is empty, which
        // is a state this helper has to get out of.
        ASSERT_TRUE(LogOnAsLocalAdministrator());
        CNBRequestUserList list;
        list.m_bKeepForEditing = true;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&list, answer));
        auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
        ASSERT_NE(lists, nullptr);
        std::string ids;
        const CHVUser* chosen = nullptr;
        // Both lists are searched, so the login is found whether or not it is an administrator
        // already. A list that is null is skipped.
        for (const CHVUserList* shown : {lists->GetAdministrators(), lists->GetOthers()}) {
            for (ArrayIndexT i = 1; shown != nullptr && i <= shown->GetCount(); ++i) {
                const CHVUser* user = shown->GetUserAt(i);
                if (shown == lists->GetAdministrators()) {
                    // Collects the ids of all present administrators, each followed by a comma:
                    // "3,8,".
                    ids += std::to_string(user->GetRecordID()) + ",";
                }
                if (login != nullptr && user->GetLoginName().Compare(login, false) == 0) {
                    chosen = user;
                }
            }
        }
        // Everyone is removed first, the chosen login included, and only that one is added back.
        // This leaves exactly one administrator, or none for null.
        CNBRequestAddRemoveAdminUsers remove;
        remove.m_bRemove = true;
        remove.m_strIds = ids.c_str();
        std::unique_ptr<CNBRequest> moved;
        ASSERT_TRUE(App().Transact(&remove, moved));
        if (login != nullptr) {
            ASSERT_NE(chosen, nullptr) << login << " is no global user";
            CNBRequestAddRemoveAdminUsers add;
            add.m_strIds = std::to_string(chosen->GetRecordID()).c_str();
            ASSERT_TRUE(App().Transact(&add, moved));
        }
        // Sent after the removal and the addition, so both are saved together.
        CNBRequestSaveCancelAdminUsers save;
        ASSERT_TRUE(App().Transact(&save, moved));
        App().LogoffAndDisconnect();
        // Cleared so that the flags checked later are those the login loop has set, not what is
        // left of this logon.
        App().m_bLocalAdministrator = App().m_bKeyholm = false;
    }
};

TEST_F(AdminLogonTest, WithoutAdministratorsANamedLogonAsksForTheLocalPassword) {
    SetAdministrators(nullptr);
    CNBScriptedModalRunner runner;
    // The password is right, yet without administrators it leads to the second dialog.
    runner.Queue(Connect("Administrator", Servers().GetAdminPassword()));
    runner.Queue([this](QDialog& local) {
        EXPECT_EQ(Text(local, CLoginSUDlg::kIdReason), CLoginSUDlg::kNoUsers);
        EXPECT_EQ(Text(local, CLoginSUDlg::kIdAdvice), CLoginSUDlg::kSetUpUsers);
        EXPECT_EQ(FocusId(), CLoginSUDlg::kIdPassword);
        // A wrong password keeps the dialog, the focus back on the password.
        Type(local, CLoginSUDlg::kIdPassword, "not " + LocalPassword());
        // Typing has put the focus on the password field, so it is moved away first; otherwise the
        // check after the click would pass by itself.
        NBFindControl(&local, kIdOk)->setFocus();
        Click(local, kIdOk);
        EXPECT_TRUE(local.isVisible());
        EXPECT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_EQ(FocusId(), CLoginSUDlg::kIdPassword);
        Type(local, CLoginSUDlg::kIdPassword, LocalPassword());
        Click(local, kIdOk);
    });
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Halvorn Nimbra Pro Admin Login", "Error Logging In"}));
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_FALSE(m_boxes.Texts()[0].empty());
    ExpectFlags(true, true, true);
    // A real session with the server, not just flags set in the client.
    EXPECT_GT(App().GetBackend().GetSessionId(), 0);

    // The local password in the logon dialog itself, no user name.
    App().LogoffAndDisconnect();
    App().m_bLocalAdministrator = App().m_bKeyholm = false;
    // An empty user name with the local password logs on from the first dialog, without the second
    // one.
    runner.Queue(Connect("", LocalPassword()));
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    // The runner's titles add up: two from the first login and one from this.
    EXPECT_EQ(runner.Titles().size(), 3u);
    ExpectFlags(true, true, true);
    // Still the one box from the wrong password above.
    EXPECT_EQ(m_boxes.Texts().size(), 1u) << m_boxes.Texts().back();
}

TEST_F(AdminLogonTest, AnAdministratorLogsOnAfterAWrongPasswordKeptTheDialogOpen) {
    SetAdministrators("Administrator");
    CNBScriptedModalRunner runner;
    runner.Queue([this](QDialog& login) {
        // Run directly and not queued, since both attempts take place in the same dialog.
        Connect("Administrator", "not " + Servers().GetAdminPassword())(login);
        ASSERT_TRUE(login.isVisible());
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_FALSE(m_boxes.Texts()[0].empty());
        EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask,
                  static_cast<uint32_t>(kMbIconExclamation));
        // The step left the focus on the password field, so it is the dialog that moved it to the
        // server.
        EXPECT_EQ(FocusId(), CLoginDlg::kIdServer);
        EXPECT_FALSE(App().m_bLoggedOn.load());
        Connect("Administrator", Servers().GetAdminPassword())(login);
    });
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    // One title shows that the second attempt used the dialog that was already open.
    EXPECT_EQ(runner.Titles().size(), 1u);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    ExpectFlags(true, false, true);
    // The dialog closed by itself on success; the runner did not have to.
    EXPECT_EQ(runner.LeftOpen(), 0);
}

TEST_F(AdminLogonTest, NothingListeningNamesTheServerWithAHelpButton) {
    const int port = NBFreeLoopbackPort();
    {
        // Takes out the entry SetUp made, so that "Local" stands only for the port where nobody
        // listens. The block ends this list's life before AddServer opens its own.
        CNBKeyStore& store = App().GetPrefs().GetStore();
        CServerList servers(CNBKeyStore(store.GetHive(), store.GetFolder()),
                            CServerList::GetClientServersKey());
        ASSERT_TRUE(servers.RemoveAt(0));
    }
    AddServer("Local", port);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& login) {
        Connect("Administrator", "pw")(login);
        EXPECT_TRUE(login.isVisible());
        login.reject();
    });
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0],
              "A connection to the Nimbra Pro server \"Local\" could not be established.\r\nPlease "
              "verify that the Nimbra Pro server at address 127.0.0.1 and port " +
                  std::to_string(port) + " is running.");
    // The box also carries the page for its help button.
    EXPECT_EQ(m_boxes.Boxes()[0].helpPage, CLoginDlg::kConnectHelpPage);
    ExpectFlags(false, false, false);
}

TEST_F(AdminLogonTest, AnExpiredPasswordIsShownThenChangedWhenBothEntriesMatch) {
    // The process id keeps the login apart from those of other runs: process 4321 uses
    // "expiring4321".
    const std::string login = "expiring" + std::to_string(getpid());
    {
        // A separate client creates the user with the mark that its password must be changed, and
        // logs off before the dialogs begin.
        nb_record_road_client::CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                          Servers().GetAdminPassword()))
            << admin.Failure();
        ASSERT_TRUE(admin.AddUserLikeMe(login, login + "-pass", [](CUser& user) {
            user.SetMustChangePassword(true);
        })) << admin.Failure();
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
    }
    // After the user has been created, as the login is looked up among the users the server lists.
    SetAdministrators(login.c_str());
    CNBScriptedModalRunner runner;
    std::vector<std::string> beforeChange;
    runner.Queue(Connect(login, login + "-pass"));
    runner.Queue([&](QDialog& change) {
        // Taken as soon as the second dialog is up, so it holds just what was shown before: the
        // notice that the password has expired.
        beforeChange = m_boxes.Texts();
        EXPECT_EQ(FocusId(), CChangeUserPasswordDlg::kIdNewPassword);
        Type(change, CChangeUserPasswordDlg::kIdNewPassword, login + "-new");
        // Differs from the new password in the case of one letter only, so a comparison that
        // ignored case would accept it.
        Type(change, CChangeUserPasswordDlg::kIdConfirmPassword, login + "-New");
        Click(change, kIdOk);
        EXPECT_TRUE(change.isVisible());
        EXPECT_EQ(m_boxes.Texts().back(), CChangeUserPasswordDlg::kMismatch);
        // Only the confirmation is typed again; the new password must have stayed in its field.
        Type(change, CChangeUserPasswordDlg::kIdConfirmPassword, login + "-new");
        Click(change, kIdOk);
    });
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Halvorn Nimbra Pro Admin Login", "Change Password"}));
    ASSERT_EQ(beforeChange.size(), 1u);
    EXPECT_NE(beforeChange[0].find("expired"), std::string::npos) << beforeChange[0];
    // The expiry notice and the mismatch, and nothing after the change.
    EXPECT_EQ(m_boxes.Texts().size(), 2u) << m_boxes.Texts().back();
    ExpectFlags(true, false, true);
    App().LogoffAndDisconnect();
    // A fresh logon, which shows that the change reached the server and not only the session that
    // made it.
    EXPECT_EQ(LogOnAs(login, login + "-new"), 0) << "the new password holds";
}

// Last: it stops the account server and starts it again.
TEST_F(AdminLogonTest, WithoutTheAccountServerTheLocalPasswordOpensTheRestrictedMode) {
    // Done while the account server still runs, so that the missing server, not a missing
    // administrator, is what leads to the local password.
    SetAdministrators("Administrator");
    const pid_t accountServer = Servers().GetPid("account-server");
    ASSERT_GT(accountServer, 0);
    // SIGKILL cannot be caught, so the server has no chance to close down in order.
    ASSERT_EQ(kill(accountServer, SIGKILL), 0);
    // Until the issue server notices: the check asks it afresh each time.
    bool noticed = false;
    // At least 200 ms pass between tries, so there are at most about 300 before the case gives up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!noticed && std::chrono::steady_clock::now() < deadline) {
        CNBBackendServer& backend = App().GetBackend();
        // Connects only if the connection is not there, so a dropped one is made again on the next
        // round.
        if (backend.IsConnected() || backend.Connect("127.0.0.1", Servers().GetIssueServerPort())) {
            noticed = !App().VerifyAccountServerConnection();
        }
        if (!noticed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ASSERT_TRUE(noticed);
    // The login loop is to make its own connection, as it would at a normal start.
    App().GetBackend().Disconnect();
    CNBScriptedModalRunner runner;
    // A valid administrator and password, which cannot be used without the account server.
    runner.Queue(Connect("Administrator", Servers().GetAdminPassword()));
    runner.Queue([this](QDialog& local) {
        EXPECT_EQ(Text(local, CLoginSUDlg::kIdReason), CLoginSUDlg::kNoKeyholm);
        EXPECT_EQ(Text(local, CLoginSUDlg::kIdAdvice), CLoginSUDlg::kSetUpKeyholm);
        Type(local, CLoginSUDlg::kIdPassword, LocalPassword());
        Click(local, kIdOk);
    });
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Halvorn Nimbra Pro Admin Login",
                                                         "Keyholm Connection Error"}));
    // The front text is read only if the check fails, as gtest evaluates the message just then, so
    // an empty list is no trouble.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    ExpectFlags(true, true, false);
    // Brings the account server back, so the servers are complete again for whatever runs next.
    ASSERT_TRUE(Servers().RestartAccountServer());
}

}  // namespace nb_admin_logon_test
