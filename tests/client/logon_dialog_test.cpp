// The logon dialog and the project switch offscreen against both servers as
// make run starts them: the first start, a logon that opens the project and
// saves the preferences, the automatic logon and its refusal by the
// project's signature options, the account server gone, an expired password,
// a refused user, and switching projects.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/base/server_list.h"
#include "client/shell/change_user_password_dialog.h"
#include "client/shell/db_doc.h"
#include "client/shell/login_dialog.h"
#include "client/shell/switch_db_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/widget_test_input.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/message_registry.h"
#include "messages/options/option_messages.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "tests/server/project_options_client.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_logon_dialog_test {

using nb_record_road_client::CClient;
using nb_widget_input::KeyClick;

// The tests read the saved values under this key straight from the store, so a check sees what was
// written rather than what the preferences object still holds in memory.
constexpr char kClientKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";
// The bound holds for a single wait: the last test waits once for the outage to show and once for
// the return, each time with the full 90 seconds.
constexpr auto kAccountServerBound = std::chrono::seconds(90);

// A control of another class than T comes back as null from the cast, and the callers use the
// result unchecked, so the type named must fit the id. The default QWidget is enough where a test
// asks just for a common state such as isEnabled().
template <class T = QWidget>
T* Control(QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// Qt gives keyboard focus to a widget in the active window. Without the activation
// QApplication::focusWidget() could be null and the key clicks below would have no target.
void ShowActive(QWidget& dialog) {
    nb_widget_input::ShowNow(&dialog);
    QApplication::setActiveWindow(&dialog);
}

// Replaces the whole text, so a name the dialog filled in beforehand is not appended to. The focus
// stays on this field afterwards, and callers rely on that: the Enter they send next goes to the
// field typed last.
void Type(QWidget& dialog, int32_t id, const std::string& text) {
    auto* edit = Control<QLineEdit>(dialog, id);
    edit->setFocus();
    edit->setText(NBToQString(text.c_str()));
}

// The status of a connect request on a fresh connection; -1 when none came.
int32_t ConnectStatus(int32_t port) {
    // A backend of its own keeps the probe apart from the connection the dialog under test uses.
    CNBBackendServer probe(&GetClientMessageFactory());
    probe.Init(true);
    if (!probe.Connect("127.0.0.1", port)) {
        return -1;
    }
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    std::unique_ptr<CNBRequest> answer;
    // The outcome is judged by the answer alone: the cast turns both a missing answer and one of
    // another type into null, which gives -1.
    probe.Transact(&connect, answer, 10);
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : -1;
}

// Polls with a new connection per round until exactly this status comes. A round without an answer
// yields -1 and counts as "not yet". The deadline is looked at between rounds, so a slow last
// probe can run past it.
bool AwaitConnectStatus(int32_t port, int32_t status) {
    const auto deadline = std::chrono::steady_clock::now() + kAccountServerBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ConnectStatus(port) == status) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The project's electronic-signature options as the Windows client stores
// them (69 with the lock, then 70); false with the failure noted.
bool StoreSignatureOptions(CClient& admin, bool required, bool componentOnly) {
    // Both flags are written on each call, whatever they were before, so a call with false, false
    // takes back one with true, true.
    return NBStoreProjectOptions(admin, [&](CNBDbOptions& options) {
        options.SetFlag(kOptSignaturesRequired, required);
        options.SetFlag(kOptSignatureComponentOnly, componentOnly);
    });
}

// The preferences folder, client and server list are new for each test, while the servers are
// reached through static functions and keep what a test does to them. Hence a test that changes
// the project puts it back, and one that needs a special user makes its own.
class LogonDialogTest : public NBRunHelperSuite {
protected:
    // The client and the server list are built on the same root folder, so what the dialog saves
    // through one can be read back through Store().
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        m_pServers = std::make_unique<CServerList>(Store(), CServerList::GetClientServersKey());
    }
    // The dialog goes first because it was handed plain pointers to the client's preferences and
    // backend, which end with the client.
    void TearDown() override {
        m_dialog.reset();
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    static const std::string& AdminPassword() { return Servers().GetAdminPassword(); }
    CNBKeyStore Store() { return CNBKeyStore(NBRegHive::kUser, m_prefs.Root()); }
    std::string StoredText(const char* name) {
        // Starts empty, so if nothing is read the result is "". The check for a logon that was not
        // remembered therefore accepts a missing value as well as an empty one.
        std::string text;
        Store().GetText(kClientKey, name, text);
        return text;
    }
    // The list takes ownership of the entry. Tests of the automatic logon set the last server to
    // the default name "Local", so the two have to stay the same.
    void AddServer(const char* name = "Local") {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = name;
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = Port();
        m_pServers->Add(std::move(entry));
    }
    // Destroys the dialog of an earlier call, so a reference from that call must not be used any
    // more. The server list, the preferences and the backend are passed as plain pointers and have
    // to outlive the dialog.
    CLoginDialog& MakeDialog(int32_t autoLogon = 0) {
        m_dialog = std::make_unique<CLoginDialog>();
        m_dialog->SetServerList(m_pServers.get());
        m_dialog->SetPrefs(&m_client->GetPrefs());
        m_dialog->SetBackend(&m_client->GetBackend());
        m_dialog->SetAutoLogon(autoLogon);
        return *m_dialog;
    }
    // The dialog shown, the default project chosen and the user's logon
    // typed; Enter presses Connect.
    void LogOnThroughDialog(CLoginDialog& dialog, const std::string& user,
                            const std::string& password, bool remember) {
        // Callers run Prepare() beforehand, so that the connection is made and the project list
        // has an entry with id 1 to select.
        ShowActive(dialog);
        Control<CNBDropdownDataMenu>(dialog, CLoginDialog::kIdProject)->SelectId(1);
        Type(dialog, CLoginDialog::kIdUserName, user);
        Type(dialog, CLoginDialog::kIdPassword, password);
        Control<QCheckBox>(dialog, CLoginDialog::kIdRemember)->setChecked(remember);
        // Setting the check box moves no focus, so Enter still goes to the password field. The
        // whole logon, with any modal dialog it raises, runs inside this call, and the callers
        // read dialog.result() right after it.
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // A global user of its own for this test, made by the administrator.
    static void AddUser(const std::string& login, const std::function<void(CUser&)>& adjust) {
        // The password is the login with "-pass" added, which the callers type again by the same
        // rule. A failed ASSERT returns from this function alone, not from the test that called
        // it.
        CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
            << admin.Failure();
        ASSERT_TRUE(admin.AddUserLikeMe(login, login + "-pass", adjust)) << admin.Failure();
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
    }
    // The process id keeps names from clashing with users left by another run: "expired" in
    // process 4321 gives "expired4321". Within one run the prefix is the sole difference, so each
    // test needs its own.
    static std::string Login(const char* what) { return what + std::to_string(getpid()); }
    // The texts add up over a test, so a check on the exact list or its size covers everything
    // shown since the client was made.
    std::vector<std::string> Boxes() { return m_client->m_boxes.Texts(); }
    // The switch dialog shown on the open connection, its list filled.
    std::unique_ptr<CSwitchDBDialog> ShowSwitch() {
        // The client has to be logged on already, since the dialog works on its open connection.
        // The caller owns the dialog and takes the new document from it.
        auto dialog = std::make_unique<CSwitchDBDialog>();
        dialog->SetPrefs(&m_client->GetPrefs());
        dialog->SetBackend(&m_client->GetBackend());
        ShowActive(*dialog);
        return dialog;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the client,
    // server list and dialog that work with it.
    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    std::unique_ptr<CServerList> m_pServers;
    std::unique_ptr<CLoginDialog> m_dialog;
};

TEST_F(LogonDialogTest, AFirstStartAddsAServerBeforeTheLogonDialogAndCancellingLeavesNone) {
    // The pass that adds a server comes first, so the second also shows that cancelling leaves
    // nothing behind from it.
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add);
        m_pServers = std::make_unique<CServerList>(Store(), CServerList::GetClientServersKey());
        // The new list is built on the store the previous pass used, so it is emptied to make the
        // start a first one again.
        while (m_pServers->GetCount() > 0) {
            m_pServers->RemoveAt(0);
        }
        // The pass that adds a server ends connected. Without this the second pass would find that
        // old connection and its check for none would fail.
        m_client->GetBackend().Disconnect();
        CNBScriptedModalRunner runner;
        // Queued before Prepare(), because the server dialog is raised and answered inside that
        // call. The step then plays the user: Escape in one pass, a filled form in the other.
        runner.Queue([add](QDialog& server) {
            if (!add) {
                KeyClick(server.focusWidget(), Qt::Key_Escape);
                return;
            }
            // These ids take the name, the address and the port, the same values AddServer() puts
            // into an entry.
            Type(server, 1460, "Local");
            Type(server, 1461, "127.0.0.1");
            Type(server, 1462, std::to_string(Port()));
            Control<QPushButton>(server, kIdOk)->click();
        });
        CLoginDialog& dialog = MakeDialog();
        // The answer is the same with and without a server. What differs is the state left behind:
        // the connection, the project list and whether Connect can be pressed.
        EXPECT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Add Nimbra Pro Server"});
        EXPECT_EQ(m_pServers->GetCount(), add ? 1 : 0);
        EXPECT_EQ(m_client->GetBackend().IsConnected(), add);
        ShowActive(dialog);
        auto* servers = Control<QComboBox>(dialog, CLoginDialog::kIdServer);
        EXPECT_EQ(servers->count(), add ? 1 : 0);
        EXPECT_EQ(servers->currentText(), add ? "Local" : "");
        EXPECT_EQ(Control<CNBDropdownDataMenu>(dialog, CLoginDialog::kIdProject)->count() > 0, add);
        EXPECT_EQ(Control(dialog, CLoginDialog::kIdConnect)->isEnabled(), add);
        // The streamed front() is evaluated only when the check fails, and then the list has an
        // entry.
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    }
}

TEST_F(LogonDialogTest, AnAdministratorsLogonOpensTheProjectAndSavesThePreferences) {
    AddServer();
    bool logonStored = false;
    // The order matters: the second pass opens on what the first one stored, and then shows that a
    // logon without the check mark clears it again.
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        // Emptied so that the pane text checked below stems from this pass's logon.
        m_client->m_panes.clear();
        if (logonStored) {
            // As the next start reads them: closing the project cleared the
            // logon in memory only.
            ASSERT_TRUE(m_client->GetPrefs().Load());
        }
        CLoginDialog& dialog = MakeDialog();
        ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog) << Boxes().front();
        if (logonStored) {
            // The dialog opens on what the last logon stored: its server,
            // its project once the list is in, and the remembered name.
            ShowActive(dialog);
            EXPECT_EQ(Control<QComboBox>(dialog, CLoginDialog::kIdServer)->currentText(), "Local");
            EXPECT_EQ(
                Control<CNBDropdownDataMenu>(dialog, CLoginDialog::kIdProject)->GetSelectedId(), 1);
            EXPECT_EQ(Control<QLineEdit>(dialog, CLoginDialog::kIdUserName)->text(),
                      "Administrator");
        }
        LogOnThroughDialog(dialog, "Administrator", AdminPassword(), remember);
        logonStored = remember;
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << (Boxes().empty() ? "" : Boxes().back());
        // The document passes from the dialog to the test and on to the client, which needs it
        // installed before CloseProject() can end the pass.
        std::unique_ptr<CDBDoc> document = dialog.TakeDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetProjectID(), 1);
        m_client->InstallDocument(std::move(document));
        const std::string pane = m_client->m_panes[1];
        // rfind with position 0 can match at the start only, so a result of 0 means "begins with".
        // The next check is needed because the text for an unknown user has the same beginning.
        EXPECT_EQ(pane.rfind("Logged in as: ", 0), 0u) << pane;
        EXPECT_NE(pane, "Logged in as: <not found>");

        EXPECT_EQ(StoredText("LastServer"), "Local");
        // 9 is neither of the expected values, so a read that leaves the variable alone fails the
        // check instead of passing for 0.
        uint32_t autoLogin = 9;
        Store().GetDword(kClientKey, "AutoLogin", autoLogin);
        EXPECT_EQ(autoLogin, remember ? 1u : 0u);
        for (const char* name : {"LastUserName", "LastPassword"}) {
            const std::string stored = StoredText(name);
            if (remember) {
                // What is stored has to carry this mark at its start and must not contain the
                // plain text.
                EXPECT_EQ(stored.rfind(";;;", 0), 0u) << name << " " << stored;
                // The fifth character tells the two names apart: 'U' in LastUserName, 'P' in
                // LastPassword. Each value is thus searched for its own plain text.
                EXPECT_EQ(stored.find(name[4] == 'U' ? "Administrator" : AdminPassword()),
                          std::string::npos);
            } else {
                EXPECT_EQ(stored, "") << name;
            }
        }
        uint32_t project = 0;
        Store().GetDword(kClientKey, "LastDatabaseID", project);
        EXPECT_EQ(project, 1u);
        // What a restart reads back.
        CGeneralPrefs reread(Store(), kClientKey);
        ASSERT_TRUE(reread.Load());
        CNBString user;
        CNBString password;
        int32_t id = 0;
        // The return value says whether a logon is stored at all; the name and password are
        // compared just in the pass where it is.
        EXPECT_EQ(reread.GetStoredLogin(user, password, id), remember);
        if (remember) {
            EXPECT_STREQ(user.GetText(), "Administrator");
            EXPECT_EQ(password.GetText(), AdminPassword());
        }
        EXPECT_TRUE(m_client->CloseProject());
    }
}

TEST_F(LogonDialogTest, AnAutomaticLogonOpensWithoutTheDialogUnlessTheProjectIsGone) {
    AddServer();
    CGeneralPrefs& prefs = m_client->GetPrefs();
    // The automatic logon is set up from three parts: the server by its name in the list, the
    // option itself, and a stored logon that carries the project id.
    prefs.m_strLastServer = "Local";
    prefs.GetLocalOptions().m_nAutoLogin = 1;
    prefs.SetStoredLogin("Administrator", AdminPassword().c_str(), 1);
    ASSERT_TRUE(prefs.Save());
    {
        // Nothing is queued, and the empty title list afterwards shows that no modal dialog was
        // raised.
        CNBScriptedModalRunner runner;
        CLoginDialog& dialog = MakeDialog(1);
        // DoModal() covers the whole way here, so it reports OK although the dialog was not
        // visible at any time.
        EXPECT_EQ(dialog.DoModal(), kIdOk) << (Boxes().empty() ? "" : Boxes().back());
        EXPECT_TRUE(runner.Titles().empty()) << "no dialog shown";
        EXPECT_FALSE(dialog.isVisible());
        std::unique_ptr<CDBDoc> document = dialog.TakeDocument();
        ASSERT_NE(document, nullptr);
        m_client->InstallDocument(std::move(document));
        EXPECT_TRUE(m_client->CloseProject());
    }

    // Closing the project cleared the logon in memory, so it is set anew, this time with an id the
    // server has no project for. The dialog then has to come up without a message box, still
    // connected and with the name filled in.
    prefs.SetStoredLogin("Administrator", AdminPassword().c_str(), 999);
    CLoginDialog& dialog = MakeDialog(1);
    EXPECT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    EXPECT_TRUE(m_client->GetBackend().IsConnected());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ShowActive(dialog);
    EXPECT_TRUE(Control(dialog, CLoginDialog::kIdConnect)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dialog, CLoginDialog::kIdUserName)->text(), "Administrator");
    EXPECT_TRUE(Control<QCheckBox>(dialog, CLoginDialog::kIdRemember)->isChecked());
}

TEST_F(LogonDialogTest, ARefusedAutomaticLogonEmptiesTheFieldsAndTheNextLogonAsksNoAutomatic) {
    // Signatures of the component alone: the project refuses automatic logons.
    {
        // The administrator's session ends with this block, before the dialog makes its own logon.
        CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
            << admin.Failure();
        ASSERT_TRUE(StoreSignatureOptions(admin, true, true)) << admin.Failure();
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
    }
    // A destructor puts the options back even when an ASSERT leaves the test early; otherwise
    // later tests would meet a project that refuses automatic logons. It uses EXPECT because
    // ASSERT returns from the function, which a destructor does not allow. Port() and
    // AdminPassword() are static, so this local type can call them.
    struct SRestore {
        ~SRestore() {
            CClient admin;
            // The steps are chained with &&, so the options are written only after a successful
            // logon, and the first step to fail ends the chain.
            EXPECT_TRUE(admin.ConnectAndLogOn(Port(), "Administrator", AdminPassword()) &&
                        StoreSignatureOptions(admin, false, false) && admin.LogOff())
                << admin.Failure();
        }
    } restore;

    AddServer();
    CGeneralPrefs& prefs = m_client->GetPrefs();
    prefs.m_strLastServer = "Local";
    prefs.GetLocalOptions().m_nAutoLogin = 1;
    prefs.SetStoredLogin("Administrator", AdminPassword().c_str(), 1);
    CLoginDialog& dialog = MakeDialog(1);
    // The attempt and its refusal both happen inside Prepare(), which then asks for the dialog as
    // if no automatic logon had been wanted.
    EXPECT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Automatic login is disabled for this project due to compliance "
                           "requirements."});
    EXPECT_EQ(dialog.TakeDocument(), nullptr);

    ShowActive(dialog);
    // The refusal empties the name and the password, while the check mark and the chosen project
    // stay.
    EXPECT_TRUE(Control<QLineEdit>(dialog, CLoginDialog::kIdUserName)->text().isEmpty());
    EXPECT_TRUE(Control<QLineEdit>(dialog, CLoginDialog::kIdPassword)->text().isEmpty());
    EXPECT_TRUE(Control<QCheckBox>(dialog, CLoginDialog::kIdRemember)->isChecked());
    EXPECT_EQ(Control<CNBDropdownDataMenu>(dialog, CLoginDialog::kIdProject)->GetSelectedId(), 1);
    Type(dialog, CLoginDialog::kIdUserName, "Administrator");
    Type(dialog, CLoginDialog::kIdPassword, AdminPassword());
    // The project refuses every automatic logon still: this one asks none.
    KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The project's options are still in force here, so this shows that they stop the automatic
    // logon and not one typed by hand.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << (Boxes().empty() ? "" : Boxes().back());
    std::unique_ptr<CDBDoc> document = dialog.TakeDocument();
    ASSERT_NE(document, nullptr);
    m_client->InstallDocument(std::move(document));
    EXPECT_TRUE(m_client->CloseProject());
}

TEST_F(LogonDialogTest, AnExpiredPasswordIsChangedAndTheProjectOpensWithTheNewOneRemembered) {
    const std::string login = Login("expired");
    AddUser(login, [](CUser& user) { user.SetMustChangePassword(true); });
    AddServer();
    CNBScriptedModalRunner runner;
    // The change dialog comes up while the logon's Enter is being handled, so its answer must be
    // queued before LogOnThroughDialog() is called.
    runner.Queue([login](QDialog& change) {
        Type(change, CChangeUserPasswordDialog::kIdNewPassword, login + "-new");
        Type(change, CChangeUserPasswordDialog::kIdConfirmPassword, login + "-new");
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    CLoginDialog& dialog = MakeDialog();
    ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    LogOnThroughDialog(dialog, login, login + "-pass", true);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"User's password has expired."});
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Change Password"});
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << (Boxes().empty() ? "" : Boxes().back());
    std::unique_ptr<CDBDoc> document = dialog.TakeDocument();
    ASSERT_NE(document, nullptr);
    m_client->InstallDocument(std::move(document));
    // The ids would differ if the document had been opened under another session than the one the
    // backend holds after the password change.
    EXPECT_EQ(m_client->GetDBDoc()->GetSessionID(), m_client->GetBackend().GetSessionId());
    CNBString user;
    CNBString password;
    int32_t project = 0;
    ASSERT_TRUE(m_client->GetPrefs().GetStoredLogin(user, password, project));
    // The old password was typed into the logon dialog, so remembering that text would store one
    // that no longer works.
    EXPECT_EQ(password.GetText(), login + "-new");
    EXPECT_TRUE(m_client->CloseProject());
    m_client->GetBackend().Disconnect();

    // A separate client logs on with the new password, which proves that the server took the
    // change and not just the local preferences.
    CClient again;
    EXPECT_TRUE(again.ConnectAndLogOn(Port(), login, login + "-new")) << again.Failure();
    EXPECT_TRUE(again.LogOff()) << again.Failure();
}

TEST_F(LogonDialogTest, TheSameExpiredPasswordAgainIsRefusedWithTheServersText) {
    const std::string login = Login("reused");
    AddUser(login, [](CUser& user) { user.SetMustChangePassword(true); });
    AddServer();
    CNBScriptedModalRunner runner;
    std::vector<std::string> seen;
    // Captures by reference, which holds because the step runs inside LogOnThroughDialog() below,
    // while the locals are alive.
    runner.Queue([&](QDialog& change) {
        Type(change, CChangeUserPasswordDialog::kIdNewPassword, login + "-pass");
        Type(change, CChangeUserPasswordDialog::kIdConfirmPassword, login + "-pass");
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Copied before Escape is sent, so the refusal is known to have appeared while the change
        // dialog was still open.
        seen = Boxes();
        EXPECT_TRUE(change.isVisible());
        EXPECT_EQ(NBGetControlId(QApplication::focusWidget()),
                  CChangeUserPasswordDialog::kIdNewPassword);
        // The dialog stays open after the refusal, so the step has to end it itself.
        KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    CLoginDialog& dialog = MakeDialog();
    ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    LogOnThroughDialog(dialog, login, login + "-pass", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"User's password has expired.",
                                              "The current password cannot be reused.  Please "
                                              "select another password."}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "cancelling the change ends the logon";
    EXPECT_EQ(dialog.TakeDocument(), nullptr);
}

TEST_F(LogonDialogTest, ADisabledUsersLogonIsRefusedAndTheDialogStaysOpen) {
    const std::string login = Login("disabled");
    AddUser(login, [](CUser& user) { user.SetEnabled(false); });
    AddServer();
    CLoginDialog& dialog = MakeDialog();
    ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    LogOnThroughDialog(dialog, login, login + "-pass", false);
    // One box with some text is all that is asked for; the wording is left open.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(Boxes()[0].empty());
    EXPECT_NE(m_client->GetBackend().GetStatus(), 0);
    // Unlike a cancelled password change, a refused logon leaves the dialog up for another try.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.TakeDocument(), nullptr);
}

TEST_F(LogonDialogTest, SwitchingLogsOffAndOnAgainToTheProject) {
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
        << m_client->Failure();
    // Read now, because the switch closes this document and its id is needed for the comparison
    // later.
    const int32_t before = m_client->GetDBDoc()->GetSessionID();
    std::unique_ptr<CSwitchDBDialog> dialog = ShowSwitch();
    auto* list = Control<QListWidget>(*dialog, CSwitchDBDialog::kIdProjects);
    ASSERT_EQ(list->count(), 1) << (Boxes().empty() ? "" : Boxes().back());
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), 1);
    // visualItemRect() gives viewport coordinates, so the double click is sent to the viewport and
    // not to the list itself.
    const QRect row = list->visualItemRect(list->item(0));
    nb_widget_input::DoubleClick(list->viewport(), row.center());
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << (Boxes().empty() ? "" : Boxes().back());
    // Checked before the new document is installed: the dialog closes the old project itself and
    // leaves the client with none until then.
    EXPECT_EQ(m_client->GetDBDoc(), nullptr) << "the old project was closed";
    std::unique_ptr<CDBDoc> document = dialog->TakeDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document->GetSessionID(), before) << "a new session";
    m_client->InstallDocument(std::move(document));
    EXPECT_STREQ(m_client->GetPrefs().m_strProjectName.GetText(),
                 list->item(0)->text().toStdString().c_str());
    CNBString user;
    CNBString password;
    int32_t project = 0;
    // Closing a project clears the logon in memory, so finding it here with project 1 shows that
    // the switch put it back.
    EXPECT_TRUE(m_client->GetPrefs().GetStoredLogin(user, password, project));
    EXPECT_EQ(project, 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(m_client->CloseProject());
}

TEST_F(LogonDialogTest, ARefusedSwitchLeavesNoProjectAndARefusedCloseKeepsIt) {
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
        << m_client->Failure();
    // A window kept open: the project stays and nothing is tried.
    m_client->GetWindows()->m_bKeepWindowOpen = true;
    std::unique_ptr<CSwitchDBDialog> kept = ShowSwitch();
    Control<QListWidget>(*kept, CSwitchDBDialog::kIdProjects)->setCurrentRow(0);
    Control<QPushButton>(*kept, CSwitchDBDialog::kIdSwitch)->click();
    // Rejected is also what a QDialog reports before it has finished. HasFailed() is what tells
    // this case, where nothing was tried, from the failed logon further down.
    EXPECT_EQ(kept->result(), QDialog::Rejected);
    EXPECT_FALSE(kept->HasFailed());
    EXPECT_NE(m_client->GetDBDoc(), nullptr);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // Released again, or the second switch would stop at the close and not reach the logon.
    m_client->GetWindows()->m_bKeepWindowOpen = false;

    // The remembered password no longer holds: the logon after the close fails.
    m_client->GetPrefs().SetStoredLogin("Administrator", "not the password", 1);
    std::unique_ptr<CSwitchDBDialog> refused = ShowSwitch();
    Control<QListWidget>(*refused, CSwitchDBDialog::kIdProjects)->setCurrentRow(0);
    Control<QPushButton>(*refused, CSwitchDBDialog::kIdSwitch)->click();
    EXPECT_EQ(refused->result(), QDialog::Rejected);
    EXPECT_TRUE(refused->HasFailed());
    EXPECT_EQ(refused->TakeDocument(), nullptr);
    // The close comes before the new logon, so when that is refused there is no old project to
    // return to. This is why the refused close is tested first.
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    // The first half showed no box, so the single one counted here belongs to the failed logon.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(Boxes()[0].empty());
    // What the application does after a failed switch.
    m_client->GetBackend().Disconnect();
    EXPECT_FALSE(m_client->GetBackend().IsConnected());
}

// Last: it stops the account server and waits for it to be back.
TEST_F(LogonDialogTest, WithoutTheAccountServerTheConnectShowsTheIssueServersOwnText) {
    AddServer();
    const pid_t accountServer = Servers().GetPid("account-server");
    // Must hold before the kill: a pid of 0 would signal the test's own process group, and -1
    // every process it may signal.
    ASSERT_GT(accountServer, 0);
    // Killed outright, and gone before the issue server is asked: an orderly
    // stop can outlast the restart's bound on a loaded machine, and the
    // restarted server could not take the port before it has gone.
    ASSERT_EQ(kill(accountServer, SIGKILL), 0);
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A process nobody has reaped yet holds no port: its state reads "Z".
    const auto running = [accountServer] {
        const std::string stat = ReadWholeFile("/proc/" + std::to_string(accountServer) + "/stat");
        // The command name stands in parentheses and may contain spaces or a ')' itself, so the
        // last one marks its end. In "4321 (account-server) Z 1" the state letter is two places
        // after it. Text without a ')', such as an empty one, counts as gone.
        const size_t end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
    };
    // Running out of time is not reported here; the status awaited below decides whether the test
    // can go on.
    while (running() && std::chrono::steady_clock::now() < gone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        // A logon the account server cannot answer makes the issue server
        // notice at once, not at its next minute's check.
        CClient probe;
        EXPECT_FALSE(probe.ConnectAndLogOn(Port(), "Administrator", AdminPassword()));
    }
    // A connect request gets 127 while the account server is gone and 0 once it is back. Prepare()
    // has to wait for the first, or it could still meet an issue server that has not noticed.
    ASSERT_TRUE(AwaitConnectStatus(Port(), 127));
    CLoginDialog& dialog = MakeDialog();
    EXPECT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "The Nimbra Pro server cannot authenticate user login because the "
                           "Keyholm could not be found.\r\nPlease see your system administrator "
                           "to ensure that the Keyholm is running."});
    EXPECT_FALSE(m_client->GetBackend().IsConnected());
    ASSERT_TRUE(Servers().RestartAccountServer());
    // Waits until connects succeed again, so that the servers are left in working order after this
    // test.
    EXPECT_TRUE(AwaitConnectStatus(Port(), 0));
}

}  // namespace nb_logon_dialog_test
