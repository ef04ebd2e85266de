// Whole runs of the program without the real servers: a logon the account
// server accepted but whose first user list it refused (the real server
// cannot be made to refuse 2065 right after a good logon, so a peer does)
// shows the refusal under "Keyholm" and ends with 1, without a main window;
// a rejected logon's exit code follows the server database's status.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_window_app.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace nb_kh_admin_run_peer_test {

constexpr char kRefusal[] = "Unable to list the global users because the account database is busy.";

// Read through the account server's own factory, which knows the
// administration requests; every one but 2065 is answered with success.
bool ServeRefusingTheUserList(CNBSocket& connection) {
    NBServeRequests(connection, GetKeyholmServerFactory(), [&](CNBRequest& request) {
        std::unique_ptr<CNBRequest> reply;
        if (request.GetType() == kMsgTypeDisconnect) {
            return false;
        }
        if (request.GetType() == kMsgTypeConnect) {
            reply = std::make_unique<CNBRequestConnectResp>(request);
        } else if (request.GetType() == kMsgTypeKHAdminUserList) {
            auto refused = std::make_unique<CKHRequestAdminUserListResp>(request);
            refused->SetStatus(16);
            refused->SetMessageText(kRefusal);
            reply = std::move(refused);
        } else {
            reply = std::make_unique<CNBRequestResponse>(request);
        }
        reply->SetSequence(request.GetSequence());
        return connection.SendRequest(reply.get());
    });
    return true;
}

TEST(KHAdminRunPeerTest, ARefusedFirstUserListEndsTheRunWithOne) {
    NBTempFolder hive;
    ASSERT_TRUE(hive.Ok());
    NBScopedEnv env(kNBRegistryUserEnv, hive.Root());
    CNBForkedServer peer;
    ASSERT_TRUE(peer.Start([](CNBSocket& connection) { ServeRefusingTheUserList(connection); }));

    {
        // A saved server, so that the logon runs at once.
        CKHServerEntryList servers;
        ASSERT_TRUE(servers.Add(new CKHServerEntry("Peer", "127.0.0.1", peer.GetPort(), 0, 0)));
    }
    CNBMessageBoxRecorder boxes;
    CKHAdminWindowApp app;
    CNBScriptedModalRunner runner;
    const int32_t port = peer.GetPort();
    runner.Queue([&app, port](QDialog& logon) {
        // What an accepted logon leaves in the connection.
        CKHAdminComms* comms = app.GetDoc()->GetComms();
        comms->SetServerAddress("127.0.0.1");
        comms->SetPort(port);
        comms->SetUserName("Administrator");
        comms->SetPassword("whatever the peer takes");
        logon.accept();
    });
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Keyholm Login"});
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Keyholm");
    EXPECT_NE(boxes.Boxes()[0].text.find(kRefusal), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_TRUE(peer.Stop());
}

// A logon rejected because the server database is missing or unreadable
// (bits 2 and 4 of its status) asks whether to set its location and ends
// the run as a failure when that is declined; bit 1 alone, or none, is a
// plain cancel.
TEST(KHAdminRunPeerTest, ARejectedLogonEndsWithOneOnlyForAServerDatabaseProblem) {
    NBTempFolder hive;
    ASSERT_TRUE(hive.Ok());
    NBScopedEnv env(kNBRegistryUserEnv, hive.Root());
    {
        CKHServerEntryList servers;
        ASSERT_TRUE(servers.Add(new CKHServerEntry("Local", "127.0.0.1", 5100, 0, 0)));
    }
    const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}, {1 | 2 | 4, 1}};
    for (const auto& [status, code] : cases) {
        CNBMessageBoxRecorder boxes;
        boxes.QueueAnswer(1);
        CKHAdminWindowApp app;
        CNBScriptedModalRunner runner;
        runner.Queue([&app, status = status](QDialog& logon) {
            app.GetDoc()->SetServerDbStatus(status);
            logon.reject();
        });
        EXPECT_EQ(app.Run(), code) << "status " << status;
        EXPECT_EQ(runner.Titles().size(), 1U);
        if (code == 0) {
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1U);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Login error");
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "Either the server database cannot be found or is unreadable.\r\nDo you "
                      "want to configure the database location now?");
            EXPECT_EQ(boxes.Boxes()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_FALSE(app.GetDoc()->GetComms()->IsDbLocationSession());
        }
    }
}

}  // namespace nb_kh_admin_run_peer_test
