// The logon dialog, the project switch and the expired-password dialog on a
// scripted peer: the answers today's servers cannot give (an empty project
// list, a chosen session id), the keyboard of each dialog, and a server that
// does not listen. The refused automatic logon runs against the real servers
// (tests/client/logon_dialog_test.cpp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/base/server_list.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/change_user_password_dialog.h"
#include "client/shell/db_doc.h"
#include "client/shell/login_dialog.h"
#include "client/shell/switch_db_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/widget_test_input.h"
#include "common/wire/backend.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "tests/support/free_port.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_logon_dialogs_test {

using nb_widget_input::KeyClick;
using Reply = CNBScriptedPeer::Reply;
using Note = CNBScriptedPeer::Note;

// The two session ids differ so that a test can tell which answer the back end's session came
// from: 31 is handed out by a logon, 4242 by a password change.
constexpr int32_t kSessionId = 31;
constexpr int32_t kChangedSessionId = 4242;

// Takes the message over and makes it the only one in the reply. Message types the script does not
// handle get a Reply with no message instead.
Reply Answer(std::unique_ptr<CNBRequest> message) {
    Reply reply;
    reply.m_messages.push_back(std::move(message));
    return reply;
}

// The session id is -1 because a project list is answered before any logon. An empty list is still
// a full answer, just without rows, which is not the same as a server that never replies. The
// project ids are one above their rows: row 0 is project 1 and row 1 is project 2, and the tests
// count on that when they select by index and compare stored ids.
std::unique_ptr<CNBRequest> Projects(const CNBRequest& request, bool empty,
                                     const char* second = "Second") {
    auto answer = std::make_unique<CNBRequestConnectResp>(request);
    answer->SetSessionId(-1);
    if (!empty) {
        answer->GetList().InsertItem(-1, 1, "Default");
        answer->GetList().InsertItem(-1, 2, second);
    }
    return answer;
}

// An expired logon gets the same body as a good one, session id included, and differs only in the
// status. The password change needs that session, so leaving the id out for 148 would break the
// tests that go on from an expired logon.
std::unique_ptr<CNBRequest> Logon(const CNBRequest& request, uint8_t status) {
    auto answer = std::make_unique<CNBRequestLogonResp>(request);
    answer->SetSessionId(kSessionId);
    answer->m_nUserId = 4;
    answer->m_lookup.Make();
    answer->m_options.Make();
    answer->m_displaySettings.Make();
    answer->m_deniedCommands.Make(4);
    answer->m_deniedEvents.Make(4);
    answer->m_deniedGlobalRights.Make(4);
    answer->SetStatus(status);
    return answer;
}

// A server with two projects. A user named "expired" gets 148; each
// password change notes the password sent. With renamed, every project list
// after the first names the second project "Renamed".
Reply ServerScript(CNBRequest& request, const Note& note, bool emptyList, bool renamed = false) {
    switch (request.GetType()) {
        case kMsgTypeConnect:
            return Answer(Projects(request, emptyList, renamed ? "Renamed" : "Second"));
        case kMsgTypeLogon: {
            auto& logon = static_cast<CNBRequestLogon&>(request);
            // Only the user name decides the outcome. The password is not looked at, so "old" and
            // an empty entry both lead to 148 for this user.
            const bool expired = logon.m_strUserName == "expired";
            return Answer(Logon(request, expired ? 148 : 0));
        }
        case kMsgTypeUserChangePassword: {
            auto& change = static_cast<CNBRequestUserChangePassword&>(request);
            // Noted before the status is chosen, so a refused password shows up in the peer's
            // record just as an accepted one does.
            note("password '" + std::string(change.m_strNewPassword.GetText()) + "'");
            auto answer = std::make_unique<CNBRequestUserChangePasswordResp>(request);
            // Set on refusals too. That lets a test show that the client takes the new session
            // only from an accepted change: after "weak" the back end must still hold 31 although
            // the answer carried 4242.
            answer->SetSessionId(kChangedSessionId);
            // The two refusals differ in their text. "weak" brings its own message, while "short"
            // has status 4 alone, so the client has to find words for the status itself. Any other
            // password, the empty one included, keeps the status the response was constructed
            // with.
            if (change.m_strNewPassword == "weak") {
                answer->SetStatus(4);
                answer->SetMessageText("A password needs eight characters.");
            } else if (change.m_strNewPassword == "short") {
                answer->SetStatus(4);
            }
            return Answer(std::move(answer));
        }
        case kMsgTypeGetProjectList: {
            auto answer = std::make_unique<CNBRequestGetProjectListResponse>(request);
            answer->m_projects.InsertItem(-1, 1, "Default");
            answer->m_projects.InsertItem(-1, 2, "Second");
            return Answer(std::move(answer));
        }
        default:
            return {};
    }
}

// Null when the dialog has no such control or when the control is of another type. Most callers
// use the result unchecked, but the keyboard test relies on the null to find out whether a dialog
// has a project list.
template <class T = QWidget>
T* Control(QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// Qt reports a focus widget only for the active window. Without the activation
// QApplication::focusWidget() could be null, and the tests send their keys to it.
void ShowActive(QWidget& dialog) {
    nb_widget_input::ShowNow(&dialog);
    QApplication::setActiveWindow(&dialog);
}

// Selecting everything first makes the typed text replace what the dialog filled in, such as a
// remembered user name. An empty text sends no keys and so leaves the old content standing; a test
// that needs an empty field has to clear it or start from a new dialog.
void Type(QWidget& dialog, int32_t id, const char* text) {
    auto* edit = Control<QLineEdit>(dialog, id);
    edit->setFocus();
    edit->selectAll();
    nb_widget_input::KeyClicks(edit, QString::fromLatin1(text));
}

// The focus widget is read afresh for each press, and the id is recorded after the key. The
// control that had the focus at the start is therefore missing from the result unless the walk
// comes round to it again.
std::vector<int32_t> TabOrder(int presses) {
    std::vector<int32_t> order;
    for (int i = 0; i < presses; ++i) {
        KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(NBGetControlId(QApplication::focusWidget()));
    }
    return order;
}

class LogonDialogsTest : public ::testing::Test {
protected:
    // The client and the server list are opened on the same temporary root, so what one test
    // stores stays out of the user's own settings and out of the other tests.
    void SetUp() override {
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        m_pServers = std::make_unique<CServerList>(CNBKeyStore(NBRegHive::kUser, m_prefs.Root()),
                                                   CServerList::GetClientServersKey());
    }
    void TearDown() override {
        // The dialog goes first because it was given plain pointers to the preferences and the
        // back end, which belong to the client. The peer stops last, so it is still there while
        // the client shuts down.
        m_dialog.reset();
        m_client.reset();
        m_peer.Stop();
    }

    bool StartPeer(bool emptyList = false, bool renameLater = false) {
        if (!m_peer.Start(
                [emptyList, renameLater, lists = 0](CNBRequest& request, const Note& note) mutable {
                    const bool renamed =
                        renameLater && request.GetType() == kMsgTypeConnect && lists++ > 0;
                    return ServerScript(request, note, emptyList, renamed);
                })) {
            return false;
        }
        // The entry can be added only now, since the port is read from the started peer. The list
        // is left alone when the start fails.
        AddServer("Peer", m_peer.GetPort());
        return true;
    }
    void AddServer(const char* name, int32_t port) {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = name;
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = port;
        m_pServers->Add(std::move(entry));
    }
    // The fixture holds one dialog at a time, so a second call destroys the one before it and a
    // reference kept from the earlier call must not be used again. Prepare is left to the test,
    // which checks its result.
    CLoginDialog& MakeDialog(int32_t autoLogon = 0) {
        m_dialog = std::make_unique<CLoginDialog>();
        m_dialog->SetServerList(m_pServers.get());
        m_dialog->SetPrefs(&m_client->GetPrefs());
        m_dialog->SetBackend(&m_client->GetBackend());
        m_dialog->SetAutoLogon(autoLogon);
        return *m_dialog;
    }
    // Logged on at the peer with 148, as the logon leaves the connection
    // when it runs the password dialog.
    bool ExpiredSession() {
        CNBBackendServer& backend = m_client->GetBackend();
        if (!StartPeer() || !backend.Connect("127.0.0.1", m_peer.GetPort())) {
            return false;
        }
        CNBRequestLogon logon;
        logon.m_strUserName = "expired";
        std::unique_ptr<CNBRequest> answer;
        backend.TransactDefault(&logon, answer);
        // The session is put on the back end by hand, because no logon dialog runs here to do it.
        // With the peer's answer it becomes 31; without an answer it is -1. The return value then
        // confirms both halves of the state, the expired status and a session that counts as
        // logged on.
        backend.SetSessionId(answer != nullptr ? answer->GetSessionId() : -1);
        return backend.GetStatus() == kServerStatusPasswordExpired && backend.IsLoggedOn();
    }
    std::vector<std::string> Boxes() { return m_client->m_boxes.Texts(); }

    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    std::unique_ptr<CServerList> m_pServers;
    std::unique_ptr<CLoginDialog> m_dialog;
    CNBScriptedPeer m_peer;
};

TEST_F(LogonDialogsTest, NothingRunsWithoutTheServerListThePreferencesOrTheBackEnd) {
    // Each pass withholds exactly one of the three: 0 the server list, 1 the preferences, 2 the
    // back end. The result must be 3 each time, without a message box.
    for (int missing = 0; missing < 3; ++missing) {
        CLoginDialog dialog;
        dialog.SetServerList(missing == 0 ? nullptr : m_pServers.get());
        dialog.SetPrefs(missing == 1 ? nullptr : &m_client->GetPrefs());
        dialog.SetBackend(missing == 2 ? nullptr : &m_client->GetBackend());
        EXPECT_EQ(dialog.DoModal(), 3) << missing;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LogonDialogsTest, AServerThatDoesNotListenShowsTheConnectionTextWithItsHelpPage) {
    // Nothing is started on this port, so the connect is refused. The number is kept because the
    // expected text quotes it.
    const int port = NBFreeLoopbackPort();
    AddServer("Build server", port);
    CLoginDialog& dialog = MakeDialog();
    EXPECT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    ASSERT_EQ(m_client->m_boxes.Boxes().size(), 1u);
    const CNBMessageBoxRecorder::Box& box = m_client->m_boxes.Boxes()[0];
    EXPECT_EQ(box.text,
              "A connection to the Nimbra Pro server \"Build server\" could not be "
              "established.\r\nPlease verify that the Nimbra Pro server at address "
              "127.0.0.1 and port " +
                  std::to_string(port) + " is running.");
    EXPECT_EQ(box.style, kMbOk | kMbIconExclamation);
    EXPECT_EQ(box.helpPage, "Starting Nimbra Pro Server.html");
    // The wait cursor must be released on the failure path as well; a depth above 0 would mean
    // that a begin was left without its end.
    EXPECT_EQ(CNBWaitCursor::Depth(), 0);
    ShowActive(dialog);
    EXPECT_EQ(Control<QComboBox>(dialog, CLoginDialog::kIdServer)->currentText(), "Build server");
    // The server stays selected so the person can see which one failed, but without a project list
    // there is nothing to log on to.
    EXPECT_FALSE(Control(dialog, CLoginDialog::kIdConnect)->isEnabled());
}

TEST_F(LogonDialogsTest, AnEmptyProjectListDisconnectsWithoutAMessage) {
    // The peer is reachable and answers, so unlike the server that does not listen this case ends
    // without a box. Only the dropped connection and the disabled button show it.
    ASSERT_TRUE(StartPeer(true));
    CLoginDialog& dialog = MakeDialog();
    EXPECT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    EXPECT_FALSE(m_client->GetBackend().IsConnected());
    EXPECT_TRUE(Boxes().empty());
    ShowActive(dialog);
    EXPECT_FALSE(Control(dialog, CLoginDialog::kIdConnect)->isEnabled());
}

TEST_F(LogonDialogsTest, ConnectChecksTheProjectAndTheUserNameBeforeTheLogon) {
    ASSERT_TRUE(StartPeer());
    CLoginDialog& dialog = MakeDialog();
    ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    ShowActive(dialog);
    auto* projects = Control<CNBDropdownDataMenu>(dialog, CLoginDialog::kIdProject);
    ASSERT_EQ(projects->count(), 2);
    struct Case {
        int32_t projectIndex;
        const char* user;
        const char* box;
    };
    // Each case leaves one thing out. The first has a user name but no project, so only the
    // project can be at fault; the other two have a project, and the last shows that a name of
    // blanks and a tab counts as none.
    const Case cases[] = {
        {-1, "ann", CLoginDialog::kNoProject},
        {0, "", CLoginDialog::kNoUserName},
        {0, "  \t ", CLoginDialog::kNoUserName},
    };
    for (const Case& c : cases) {
        m_client->m_boxes.Clear();
        projects->setCurrentIndex(c.projectIndex);
        Control<QLineEdit>(dialog, CLoginDialog::kIdUserName)->setText(c.user);
        dialog.OnConnect();
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.user;
        EXPECT_TRUE(dialog.isVisible());
    }
    // The single message is the project list that Prepare asked for. The three refused attempts
    // added nothing, so both checks happen before anything is sent.
    EXPECT_EQ(m_peer.ReceivedTypes(), std::vector<int32_t>{1}) << "no logon went out";
}

// The automatic logon names the project from the list it was just answered;
// a person's logon asks for the list again, as the choice may be older than
// the project's name.
TEST_F(LogonDialogsTest, TheRememberedProjectNameComesFromTheLatestList) {
    ASSERT_TRUE(StartPeer(false, true));
    // The stored id 2 matches the second row of the list, which is how the automatic logon arrives
    // at the name "Second".
    m_client->GetPrefs().SetStoredLogin("ann", "secret", 2);
    CLoginDialog& automatic = MakeDialog(1);
    ASSERT_EQ(automatic.Prepare(), kIdOk);
    EXPECT_STREQ(m_client->GetPrefs().m_strProjectName.GetText(), "Second");
    EXPECT_EQ(m_peer.ReceivedTypes(), (std::vector<int32_t>{kMsgTypeConnect, kMsgTypeLogon}));
    EXPECT_TRUE(Boxes().empty());

    m_client->GetBackend().Disconnect();
    // The goodbye ends its own connection: let the peer read it before the
    // next connection's first message, or the two may come in either order.
    for (int i = 0; i < 500 && m_peer.ReceivedTypes().size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CLoginDialog& person = MakeDialog();
    ASSERT_EQ(person.Prepare(), CLoginDialog::kShowDialog);
    ShowActive(person);
    Control<CNBDropdownDataMenu>(person, CLoginDialog::kIdProject)->setCurrentIndex(1);
    Type(person, CLoginDialog::kIdUserName, "ann");
    Control<QPushButton>(person, CLoginDialog::kIdConnect)->click();
    EXPECT_EQ(person.result(), QDialog::Accepted);
    EXPECT_STREQ(m_client->GetPrefs().m_strProjectName.GetText(), "Renamed");
    // After the goodbye come two connects before the logon. The first is the list Prepare asked
    // for, the second the one asked for again on the click; this sequence is what shows the
    // repeated request.
    EXPECT_EQ(m_peer.ReceivedTypes(),
              (std::vector<int32_t>{kMsgTypeConnect, kMsgTypeLogon, kMsgTypeDisconnect,
                                    kMsgTypeConnect, kMsgTypeConnect, kMsgTypeLogon}));
}

TEST_F(LogonDialogsTest, HelpAndF1OpenTheLogonPage) {
    ASSERT_TRUE(StartPeer());
    CLoginDialog& dialog = MakeDialog();
    ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    ShowActive(dialog);
    Control<QPushButton>(dialog, CLoginDialog::kIdHelp)->click();
    // The key goes to whichever control has the focus, not to the dialog, so it also shows that F1
    // works from inside a field. The button and the key must each open the page once.
    KeyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(m_client->m_helpPages,
              (std::vector<std::string>{"Starting Nimbra Pro.html", "Starting Nimbra Pro.html"}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LogonDialogsTest, TheUserNameAndPasswordHoldThirtyTwoWindows1252Bytes) {
    CLoginDialog& dialog = MakeDialog();
    for (const int32_t id : {CLoginDialog::kIdUserName, CLoginDialog::kIdPassword}) {
        auto* edit = Control<QLineEdit>(dialog, id);
        edit->setFocus();
        // The limit counts bytes in Windows-1252, where the accented letter takes one. The 31
        // letters and "a" make 32, so "b" is turned away. Counted in UTF-8 the same text would be
        // 63 bytes, and the limit would cut it much earlier.
        nb_widget_input::KeyClicks(edit, QString(31, QChar(u'\u00e9')) + "ab");
        EXPECT_EQ(NBCp1252Length(edit->text()), 32) << id;
        EXPECT_EQ(edit->text().right(1), "a") << id;
    }
    EXPECT_EQ(Control<QLineEdit>(dialog, CLoginDialog::kIdPassword)->echoMode(),
              QLineEdit::Password);
}

TEST_F(LogonDialogsTest, AnExpiredPasswordIsChangedAndTheLogonRemembersTheNewOne) {
    ASSERT_TRUE(StartPeer());
    CNBScriptedModalRunner runner;
    // Queued before the click, because the password dialog runs modally inside it: click() does
    // not return until that dialog is closed, and no later line of the test could type into it.
    runner.Queue([](QDialog& change) {
        Type(change, CChangeUserPasswordDialog::kIdNewPassword, "fresh");
        Type(change, CChangeUserPasswordDialog::kIdConfirmPassword, "fresh");
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    CLoginDialog& dialog = MakeDialog();
    ASSERT_EQ(dialog.Prepare(), CLoginDialog::kShowDialog);
    ShowActive(dialog);
    // Row 0 is project 1, the id expected in the stored logon below.
    Control<CNBDropdownDataMenu>(dialog, CLoginDialog::kIdProject)->setCurrentIndex(0);
    Type(dialog, CLoginDialog::kIdUserName, "expired");
    Type(dialog, CLoginDialog::kIdPassword, "old");
    Control<QCheckBox>(dialog, CLoginDialog::kIdRemember)->setChecked(true);
    Control<QPushButton>(dialog, CLoginDialog::kIdConnect)->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"User's password has expired."});
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Change Password"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NE(dialog.TakeDocument(), nullptr);
    // The session comes from the answer to the password change and replaces the 31 of the expired
    // logon.
    EXPECT_EQ(m_client->GetBackend().GetSessionId(), kChangedSessionId);
    CNBString user;
    CNBString password;
    int32_t project = 0;
    ASSERT_TRUE(m_client->GetPrefs().GetStoredLogin(user, password, project));
    // The stored password must be the new one and not the "old" typed into the logon dialog, or
    // the next automatic logon would send a password the server no longer takes.
    EXPECT_STREQ(password.GetText(), "fresh");
    EXPECT_EQ(project, 1);

    // Cancelling the change ends the logon dialog.
    runner.Queue([](QDialog& change) { KeyClick(change.focusWidget(), Qt::Key_Escape); });
    CLoginDialog& again = MakeDialog();
    ASSERT_EQ(again.Prepare(), CLoginDialog::kShowDialog);
    ShowActive(again);
    Type(again, CLoginDialog::kIdUserName, "expired");
    Control<QPushButton>(again, CLoginDialog::kIdConnect)->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_FALSE(again.isVisible());
    // A cancelled change must not leave a document behind, even though the server had already
    // handed out a session.
    EXPECT_EQ(again.TakeDocument(), nullptr);
}

TEST_F(LogonDialogsTest, ThePasswordChangeSendsMatchingEntriesEvenEmptyOnesAndTakesTheSession) {
    ASSERT_TRUE(ExpiredSession());
    struct Case {
        const char* typed;
        const char* confirmed;
        std::vector<std::string> boxes;
        const char* sent;  // null: nothing sent
        bool accepted;
    };
    // The two mismatches, one of them only in upper and lower case, are caught in the dialog and
    // send nothing. The next two reach the peer and are refused, once with the server's text and
    // once with the client's own. The empty pair matches, is sent and is accepted.
    const Case cases[] = {
        {"one", "two", {CChangeUserPasswordDialog::kMismatch}, nullptr, false},
        {"Same", "same", {CChangeUserPasswordDialog::kMismatch}, nullptr, false},
        {"weak", "weak", {"A password needs eight characters."}, "weak", false},
        {"short",
         "short",
         {"The username or password you entered is not valid. Enter a valid username and "
          "password. "},
         "short",
         false},
        {"", "", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + "/" + c.confirmed);
        m_client->m_boxes.Clear();
        // Every case starts from session 31, so the check below can tell a session that was kept
        // from one that was taken over.
        m_client->GetBackend().SetSessionId(kSessionId);
        // The peer's record grows over all cases. Remembering its length lets the test cut out
        // just what this case sent.
        const size_t before = m_peer.Received().size();
        CChangeUserPasswordDialog change;
        change.SetBackend(&m_client->GetBackend());
        ShowActive(change);
        EXPECT_EQ(NBGetControlId(QApplication::focusWidget()),
                  CChangeUserPasswordDialog::kIdNewPassword);
        Type(change, CChangeUserPasswordDialog::kIdNewPassword, c.typed);
        Type(change, CChangeUserPasswordDialog::kIdConfirmPassword, c.confirmed);
        Control<QPushButton>(change, kIdOk)->click();
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(change.result() == QDialog::Accepted, c.accepted);
        const std::vector<std::string> received = m_peer.Received();
        const std::vector<std::string> sent(received.begin() + before, received.end());
        if (c.sent == nullptr) {
            EXPECT_TRUE(sent.empty());
        } else {
            // A sent change leaves two entries: the message type as text, then the script's note
            // behind "> ". For "weak" these are "262" and "> password 'weak'".
            EXPECT_EQ(sent, (std::vector<std::string>{"262",
                                                      "> password '" + std::string(c.sent) + "'"}));
        }
        EXPECT_EQ(m_client->GetBackend().GetSessionId(),
                  c.accepted ? kChangedSessionId : kSessionId);
        // The dialog gives out the password only after the server took it. After a mismatch or a
        // refusal the getter stays empty, so a caller cannot store a password that was not
        // accepted.
        EXPECT_STREQ(change.GetNewPassword().GetText(), c.accepted ? c.sent : "");
        EXPECT_EQ(change.isVisible(), !c.accepted);
        if (c.sent != nullptr && !c.accepted) {
            // A refusal sends the person back to the new password.
            EXPECT_EQ(NBGetControlId(QApplication::focusWidget()),
                      CChangeUserPasswordDialog::kIdNewPassword);
        }
        EXPECT_EQ(CNBWaitCursor::Depth(), 0);
    }
}

// Enter presses the default button, Escape cancels, Tab walks the
// controls in the system's order.
TEST_F(LogonDialogsTest, EachDialogsKeyboard) {
    ASSERT_TRUE(StartPeer());
    ASSERT_TRUE(m_client->ConnectAndLogOn(m_peer.GetPort(), "ann", "secret"));
    // The dialog is built by a function, so each one is made when its turn comes. The field tabs
    // holds the ids reached after leaving first. A null enterBox means that Enter closes the
    // dialog as accepted; otherwise it names the one box Enter must bring up while the dialog
    // stays open.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        int32_t defaultButton;
        int32_t first;
        std::vector<int32_t> tabs;
        const char* enterBox;
    };
    const Case cases[] = {
        {"logon",
         [this] {
             auto dialog = std::make_unique<CLoginDialog>();
             dialog->SetServerList(m_pServers.get());
             dialog->SetPrefs(&m_client->GetPrefs());
             dialog->SetBackend(&m_client->GetBackend());
             dialog->Prepare();
             return dialog;
         },
         CLoginDialog::kIdConnect,
         CLoginDialog::kIdUserName,
         {1018, 1019, 2801, 2, 2803, 2804, 1022, 2802, 1023, 1629},
         CLoginDialog::kNoUserName},
        {"switch",
         [this] {
             auto dialog = std::make_unique<CSwitchDBDialog>();
             dialog->SetPrefs(&m_client->GetPrefs());
             dialog->SetBackend(&m_client->GetBackend());
             return dialog;
         },
         CSwitchDBDialog::kIdSwitch,
         CSwitchDBDialog::kIdProjects,
         {2804, 2, 2113},
         CSwitchDBDialog::kNoSelection},
        {"password",
         [this] {
             auto dialog = std::make_unique<CChangeUserPasswordDialog>();
             dialog->SetBackend(&m_client->GetBackend());
             return dialog;
         },
         kIdOk,
         CChangeUserPasswordDialog::kIdNewPassword,
         {35001, 1, 2, 35002},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make();
        ShowActive(*dialog);
        auto* preferred = Control<QPushButton>(*dialog, c.defaultButton);
        ASSERT_NE(preferred, nullptr);
        EXPECT_TRUE(preferred->isDefault());
        if (c.first == CLoginDialog::kIdUserName) {
            // The stored logon fills the name; empty it for Enter's check.
            Control<QLineEdit>(*dialog, c.first)->clear();
        }
        // Finds a list in the project switch only. Taking the selection away makes Enter run into
        // the box for a missing choice instead of switching the project.
        if (auto* list = Control<QListWidget>(*dialog, CSwitchDBDialog::kIdProjects)) {
            list->setFocus();
            list->setCurrentRow(-1);
        }
        EXPECT_EQ(NBGetControlId(QApplication::focusWidget()), c.first);
        EXPECT_EQ(TabOrder(static_cast<int>(c.tabs.size())), c.tabs);

        m_client->m_boxes.Clear();
        // The Tab walk may have ended on a button, and in a dialog a focused push button can take
        // Enter for itself. Going back to the first control makes sure the default button is what
        // gets pressed.
        Control(*dialog, c.first)->setFocus();
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (c.enterBox != nullptr) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.enterBox});
            EXPECT_TRUE(dialog->isVisible());
        } else {
            // Two empty entries match and go to the server.
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_FALSE(dialog->isVisible());
            // Accepting hid the dialog, so it is shown again to give Escape something to close.
            // The result must then change from accepted to rejected.
            ShowActive(*dialog);
        }
        KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

}  // namespace nb_logon_dialogs_test
