// The logon dialog against a scripted peer, for the answers the real server
// cannot be made to give: a server-database check that never answers, a
// database being upgraded, projects that failed to open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/lists/server_check_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/login_dlg.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_logon_peer_test {

// Runs the administration program's login loop against a peer in the same process, whose script
// picks the reply by message type. The fixture points the program at a temporary settings folder
// and writes the peer's port into the server list there, so the peer must be started before the
// loop runs. Queued steps work the login dialog, and each case then compares the boxes shown and
// the logged-on flag, and where it matters the message types the peer received.
constexpr char kKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

// The application is declared last and reset in TearDown, so the folder, the recorder and the peer
// it uses are still there when it goes.
class AdminLogonPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same store root as in NameServer, which is how the login dialog comes to see the
        // entry written there.
        m_app =
            std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()), kKey);
    }
    void TearDown() override {
        // Logs off while the peer can still answer, before the application is destroyed.
        m_app->LogoffAndDisconnect();
        m_app.reset();
    }
    // The server list's one entry, "Peer" on the port.
    void NameServer(int32_t port) {
        CServerList servers(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                            CServerList::GetClientServersKey());
        // Emptied first, because one case names a new peer in each round: the list must end with
        // one entry that has the current port.
        while (servers.GetCount() > 0) {
            servers.RemoveAt(0);
        }
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = "Peer";
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = port;
        ASSERT_TRUE(servers.Add(std::move(entry)));
    }
    void Start(CNBScriptedPeer::Script script) {
        // The peer comes first, as its port is read for the server list afterwards.
        ASSERT_TRUE(m_peer.Start(std::move(script)));
        NameServer(m_peer.GetPort());
    }
    // Takes just the dialog, so it can be queued as a step by itself. The password is left empty.
    static void Connect(QDialog& login) {
        qobject_cast<QLineEdit*>(NBFindControl(&login, CLoginDlg::kIdUserName))
            ->setText(QStringLiteral("Administrator"));
        qobject_cast<QPushButton*>(NBFindControl(&login, CLoginDlg::kIdConnect))->click();
    }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNimbraAdminApp> m_app;
};

TEST_F(AdminLogonPeerTest, ADatabaseCheckWithoutAnAnswerKeepsTheDialogOpenAndLogsNothingOn) {
    Start([](CNBRequest& request, const CNBScriptedPeer::Note&) {
        CNBScriptedPeer::Reply reply;
        // Closes the connection at the database check in place of an answer; other requests get a
        // reply without messages.
        reply.m_bClose = request.GetType() == kMsgTypeVerifyServerDbInited;
        return reply;
    });
    CNBScriptedModalRunner runner;
    runner.Queue([this](QDialog& login) {
        Connect(login);
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(m_boxes.Texts().size(), 1u);
        // After the failure the focus is back on the server field, from where another server can
        // be chosen.
        EXPECT_EQ(NBGetControlId(QApplication::focusWidget()), CLoginDlg::kIdServer);
        // The dialog has to be given up by hand, since the failed check leaves it open.
        login.reject();
    });
    // True although the login was cancelled, so the result does not tell whether anyone is logged
    // on; the flag does.
    EXPECT_TRUE(m_app->RunLoginLoop(nullptr));
    EXPECT_FALSE(m_app->m_bLoggedOn.load());
    // No logon message after the unanswered check.
    EXPECT_EQ(m_peer.ReceivedTypes(),
              (std::vector<int32_t>{kMsgTypeConnect, kMsgTypeVerifyServerDbInited}));
}

TEST_F(AdminLogonPeerTest, ADatabaseBeingUpgradedIsSaidAfterEachConnectAndNoLogonIsSent) {
    Start([](CNBRequest& request, const CNBScriptedPeer::Note&) {
        CNBScriptedPeer::Reply reply;
        if (request.GetType() == kMsgTypeVerifyServerDbInited) {
            auto answer = std::make_unique<CNBRequestVerifyServerDbInitedResp>(request);
            // This status and value together lead to the upgrade text expected below.
            answer->SetStatus(199);
            answer->m_nValue = 0x20;
            reply.m_messages.push_back(std::move(answer));
        }
        return reply;
    });
    CNBScriptedModalRunner runner;
    // Each Connect closes the dialog and the loop opens a new one, which makes three dialogs in
    // all. The third is cancelled to end the loop.
    runner.Queue(Connect);
    runner.Queue(Connect);
    runner.Queue([](QDialog& login) { login.reject(); });
    EXPECT_TRUE(m_app->RunLoginLoop(nullptr));
    EXPECT_EQ(runner.Titles().size(), 3u);
    const std::string upgrading =
        "The Nimbra Pro server database is currently being upgraded.  Please try again later.";
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{upgrading, upgrading}));
    EXPECT_FALSE(m_app->m_bLoggedOn.load());
    // The whole record is searched, as it covers both connects.
    for (const int32_t type : m_peer.ReceivedTypes()) {
        EXPECT_NE(type, kMsgTypeAdminLogon);
    }
}

TEST_F(AdminLogonPeerTest, ALogonWhoseProjectsNeedAttentionWarnsAfterLoggingOn) {
    struct Case {
        int32_t startup;
        const char* warning;
    };
    // Each startup value has its own warning; the row with 0 shows that a logon without trouble
    // stays silent.
    const Case cases[] = {
        {0x4, CLoginDlg::kProjectsNeedUpgrade},
        {0x1, CLoginDlg::kProjectsUnopened},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startup);
        // A copy for the script to hold, so that it does not refer to the loop's case.
        const int32_t startup = c.startup;
        // Drops the connection to the previous round's peer, which is already gone, so the login
        // connects afresh.
        m_app->GetBackend().Disconnect();
        CNBScriptedPeer peer;
        ASSERT_TRUE(peer.Start([startup](CNBRequest& request, const CNBScriptedPeer::Note&) {
            CNBScriptedPeer::Reply reply;
            if (request.GetType() == kMsgTypeAdminLogon) {
                auto answer = std::make_unique<CNBRequestAdminLogonResp>(request);
                // Read back from the backend below, to show that the client has taken over the
                // session id it was given.
                answer->SetSessionId(41);
                answer->m_nStartupStatus = startup;
                reply.m_messages.push_back(std::move(answer));
            }
            return reply;
        }));
        NameServer(peer.GetPort());
        // A recorder of its own per round, so the texts of one case do not count in the next.
        CNBMessageBoxRecorder boxes;
        CNBScriptedModalRunner runner;
        runner.Queue(Connect);
        EXPECT_TRUE(m_app->RunLoginLoop(nullptr));
        EXPECT_TRUE(m_app->m_bLoggedOn.load());
        EXPECT_EQ(m_app->GetBackend().GetSessionId(), 41);
        EXPECT_EQ(boxes.Texts(), c.warning != nullptr ? std::vector<std::string>{c.warning}
                                                      : std::vector<std::string>{});
        // Cleared by hand, so that the next round's check of the flag cannot pass on the value
        // left by this one.
        m_app->m_bLoggedOn = false;
    }
}

}  // namespace nb_admin_logon_peer_test
