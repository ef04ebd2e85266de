// The conversion status dialog against a scripted peer, for the answers the
// real server cannot be made to give on demand: the poll sequences (a status
// outside the known ones, failed polls, a failed conversion) and what Close
// sends after each, alone and from the Server Database page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_server_db_page.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/conv_serv_db_dest_dlg.h"
#include "serveradmin/storage/conv_serv_db_status_dlg.h"
#include "serveradmin/storage/db_location_fields.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_conv_serv_db_peer_test {

using Dlg = CConvServDbStatusDlg;

// A poll's answer: a status with its notes, or a refusal (status 5).
struct Poll {
    int32_t status;
    // For a refusal this text travels as the answer's message text, not as conversion notes.
    const char* notes;
};
// Marks a scripted refusal and is never sent as a conversion status: the peer turns it into an
// answer with status 5.
constexpr int32_t kRefused = -1;

// A case scripts the peer with Start, which also connects and logs the application on, then drives
// the status dialog through Run or the Server Database page. What the dialog sent at its end is
// read back from the peer with Ends. Renew has to come before a second Start in the same case, so
// that the poll position and the received lines begin anew.
class ConvServDbPeerTest : public ::testing::Test {
protected:
    void SetUp() override { Renew(); }
    void TearDown() override { m_app->GetBackend().Disconnect(); }
    // A fresh application and peer, for the next case.
    void Renew() {
        // The first call, from SetUp, finds no application. Later calls close the connection and
        // drop the application while the old peer still exists, and only then replace the peer.
        if (m_app != nullptr) {
            m_app->GetBackend().Disconnect();
            m_app.reset();
        }
        m_pPeer = std::make_unique<CNBScriptedPeer>();
        // The key store lies in the case's temporary folder, so settings do not carry over from
        // one case to another.
        m_app = std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                                                  "SOFTWARE\\Nimbra Test");
    }
    // The peer answers the polls in order (the last one again after them)
    // and 321 as told, noting its use byte and destination.
    void Start(std::vector<Poll> polls, uint8_t endStatus = 0) {
        // The script is captured by value because the peer calls the handler long after Start has
        // returned. The lambda is mutable so that next can advance from one poll to the following
        // one.
        ASSERT_TRUE(m_pPeer->Start([polls, endStatus, next = size_t{0}](
                                       CNBRequest& request,
                                       const CNBScriptedPeer::Note& note) mutable {
            CNBScriptedPeer::Reply reply;
            if (request.GetType() == kMsgTypeAdminLogon) {
                auto answer = std::make_unique<CNBRequestAdminLogonResp>(request);
                answer->SetSessionId(41);
                reply.m_messages.push_back(std::move(answer));
            } else if (request.GetType() == kMsgTypeAdminBeginServDbConvDestConfig) {
                reply.m_messages.push_back(
                    std::make_unique<CNBReqAdminBeginServDbConvDestConfigResp>(request));
            } else if (request.GetType() == kMsgTypeAdminConvertServerDb) {
                reply.m_messages.push_back(
                    std::make_unique<CNBReqAdminConvertServerDbResp>(request));
            } else if (request.GetType() == kMsgTypeAdminGetServerDbConvertStatus) {
                // With two polls the index runs 0, 1, 1, 1: next stops at the size and the last
                // entry repeats. A script therefore needs at least one entry, as size() - 1 would
                // wrap around on an empty one.
                const Poll& poll = polls[next < polls.size() ? next++ : polls.size() - 1];
                auto answer = std::make_unique<CNBReqAdminGetServerDbConvertStatusResp>(request);
                if (poll.status == kRefused) {
                    answer->SetStatus(5);
                    answer->SetMessageText(poll.notes);
                } else {
                    answer->m_nConvertStatus = poll.status;
                    answer->m_strNotes = poll.notes;
                }
                reply.m_messages.push_back(std::move(answer));
            } else if (auto* end = dynamic_cast<CNBReqAdminEndServDbConvProcess*>(&request)) {
                // The line reads "use 1 nimbra_pg" for a converted database, and "use 0 " with its
                // trailing space when the destination is empty. The expectations in the cases
                // compare it exactly.
                note("use " + std::to_string(end->m_bUseConverted ? 1 : 0) + " " +
                     end->m_destination.m_strDataSource.GetText());
                auto answer = std::make_unique<CNBReqAdminEndServDbConvProcessResp>(request);
                // Zero accepts the end request; another value refuses it, and the text below is
                // what the dialog then shows in a message box.
                answer->SetStatus(endStatus);
                if (endStatus != 0) {
                    answer->SetMessageText("The end was refused.");
                }
                reply.m_messages.push_back(std::move(answer));
            }
            // A request type without a branch above gets a reply that holds no messages.
            return reply;
        }));
        // The order matters: the socket first, then the connect request, then the logon, and only
        // after that the requests of the dialog.
        ASSERT_TRUE(m_app->GetBackend().Connect("127.0.0.1", m_pPeer->GetPort()));
        CNBRequestConnect connect;
        CNimbraAdminApp::FillConnectRequest(connect);
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(m_app->Transact(&connect, answer));
        // The connection sends nothing else before a logon.
        CNBRequestAdminLogon logon;
        ASSERT_TRUE(m_app->Transact(&logon, answer));
    }
    // The dialog run with a timer that never fires: the step polls by hand.
    int32_t Run(const std::function<void(Dlg&)>& step) {
        Dlg dialog(nullptr, 3600 * 1000);
        // The data source named here is the one that comes back in the peer's "use 1" note when
        // the converted database is chosen.
        CServerDbLocation destination;
        destination.m_nType = CServerDbLocation::kODBC;
        destination.m_strDataSource = "nimbra_pg";
        // Without a session DoModal returns 3 and shows nothing, so the queued step would never
        // run.
        dialog.SetSession(destination);
        CNBScriptedModalRunner runner;
        // The step runs inside DoModal, while the dialog is open. The cast to a reference throws
        // if some other dialog is shown, so a wrong dialog cannot pass unnoticed.
        runner.Queue([&](QDialog& shown) { step(dynamic_cast<Dlg&>(shown)); });
        // The result is 1 when the converted database was taken and 2 when the dialog closed
        // without it, whether or not an end request went out.
        const int32_t result = dialog.DoModal();
        // Kept in the fixture because the dialog is gone once Run returns.
        m_bEndSent = dialog.EndRequestSent();
        return result;
    }
    static bool CloseEnabled(Dlg& dialog) {
        return NBFindControl(&dialog, Dlg::kIdClose)->isEnabled();
    }
    static void PressClose(Dlg& dialog) {
        // A click on a disabled button does nothing in Qt, so this has an effect only after the
        // polls have ended.
        qobject_cast<QPushButton*>(NBFindControl(&dialog, Dlg::kIdClose))->click();
    }
    // The 321 lines the peer logged, with their notes.
    std::vector<std::string> Ends() const {
        std::vector<std::string> ends;
        const std::vector<std::string> lines = m_pPeer->Received();
        for (size_t i = 0; i < lines.size(); ++i) {
            // The peer logs a request's type as one line and its note as the next, so the line
            // after a match belongs to that request. A match at the very end yields an empty
            // string rather than a read past the list.
            if (lines[i] == std::to_string(kMsgTypeAdminEndServDbConvProcess)) {
                ends.push_back(i + 1 < lines.size() ? lines[i + 1] : "");
            }
        }
        return ends;
    }

    // Declared before the application, so it is destroyed after it and the key store's folder
    // outlasts its user.
    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNBScriptedPeer> m_pPeer;
    std::unique_ptr<CNimbraAdminApp> m_app;
    bool m_bEndSent = false;
};

// The table fixes how the dialog counts. A refusal, status 15 and an unknown status such as 99
// each add one failure; 99 is also kept as status 15. A known running status sets the count back
// to 0, so three failures followed by 12 go 1, 2, 3, 0 and polling continues. The fourth failure
// in a row ends it.
TEST_F(ConvServDbPeerTest, PollSequences) {
    const std::string max =
        "The maximum number of server status request failures has been exceeded.  Aborting "
        "conversion status retrieval.";
    const std::string invalid = "An invalid server database conversion status was encountered.";
    struct Case {
        const char* label;
        std::vector<Poll> polls;
        // After the polls: still polling, the status, the failures, the notes.
        bool polling;
        int32_t status;
        int32_t failures;
        std::string notes;
    };
    // An empty note adds no line, as the second 12 shows. While the polls go on the notes end with
    // a line break; the last line written when they stop has none.
    const std::vector<Case> cases = {
        {"12, 12, 13",
         {{12, "[1] Copying users"}, {12, ""}, {13, "[2] Converted"}},
         false,
         13,
         0,
         "[1] Copying users\r\n[2] Converted"},
        {"99", {{99, "[1] Odd"}}, true, 15, 1, "[1] Odd\r\n" + invalid + "\r\n"},
        {"four failures",
         {{kRefused, "No"}, {kRefused, "No"}, {kRefused, "No"}, {kRefused, "No"}},
         false,
         15,
         4,
         "No\r\nNo\r\nNo\r\nNo\r\n" + max},
        {"three failures, then 12",
         {{kRefused, "No"}, {15, ""}, {kRefused, "No"}, {12, "[1] Again"}},
         true,
         12,
         0,
         "No\r\nThe attempt to determine the server database conversion status failed.\r\nNo\r\n"
         "[1] Again\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every row needs its own peer, since the handler's poll position and the failure count
        // must not carry over.
        Renew();
        Start(c.polls);
        Run([&](Dlg& dialog) {
            // Close is disabled before the first answer too, not only between polls.
            EXPECT_FALSE(CloseEnabled(dialog));
            for (size_t i = 0; i < c.polls.size(); ++i) {
                // Checked before each poll, so a sequence that stops too early fails at the index
                // where it stopped.
                EXPECT_TRUE(dialog.IsPolling()) << i;
                dialog.PollStatus();
            }
            EXPECT_EQ(dialog.IsPolling(), c.polling);
            EXPECT_EQ(CloseEnabled(dialog), !c.polling);
            EXPECT_EQ(dialog.m_nStatus, c.status);
            EXPECT_EQ(dialog.m_nFailureCount, c.failures);
            EXPECT_EQ(dialog.GetNotes().GetText(), c.notes);
            // Escape while the polls go on does not close it.
            if (c.polling) {
                // Escape reaches a dialog through reject(), so calling it directly tests the same
                // path without a key event.
                dialog.reject();
                EXPECT_TRUE(dialog.isVisible());
            }
        });
        // Failed polls are reported in the notes alone; a message box for each would interrupt the
        // polling.
        EXPECT_TRUE(m_boxes.Texts().empty());
    }
}

// A reported failure (14) means the conversion is over, so Close sends the end request with use 0
// and asks nothing. When the polls themselves failed, the conversion's state is unknown, so Close
// sends nothing. Both return 2, and only EndRequestSent tells them apart.
TEST_F(ConvServDbPeerTest, CloseAfterAFailedConversionGivesTheLockBackAfterFailedPollsNothing) {
    Start({{14, "[1] The conversion failed."}});
    EXPECT_EQ(Run([](Dlg& dialog) {
                  dialog.PollStatus();
                  PressClose(dialog);
              }),
              2);
    EXPECT_TRUE(m_bEndSent);
    EXPECT_EQ(Ends(), (std::vector<std::string>{"> use 0 "}));

    Renew();
    // One scripted refusal is enough, because the peer repeats its last entry for all the polls
    // below.
    Start({{kRefused, ""}});
    EXPECT_EQ(Run([](Dlg& dialog) {
                  for (int i = 0; i < Dlg::kMaxFailures; ++i) {
                      dialog.PollStatus();
                  }
                  PressClose(dialog);
              }),
              2);
    EXPECT_FALSE(m_bEndSent);
    EXPECT_TRUE(Ends().empty());
}

TEST_F(ConvServDbPeerTest, AfterFailedPollsTheServerDatabasePageSendsNoEndEither) {
    Start({{kRefused, "No"}});
    // The sheet is never shown; the page reads the platform and the native location from the
    // fields set here.
    COptionDlg sheet(nullptr);
    sheet.m_nServerPlatform = kServerPlatformLinux;
    sheet.m_nextLocation.m_nType = CServerDbLocation::kNative;
    COptionServerDB page(sheet);
    using Fields = CServerDbLocationFields;
    CNBScriptedModalRunner runner;
    // Steps and answers are queued before OnConvert, which returns only after both dialogs have
    // closed.
    runner.Queue([](QDialog& wizard) {
        qobject_cast<QComboBox*>(NBFindControl(&wizard, Fields::kIdDataSource))
            ->setEditText("nimbra_pg");
        qobject_cast<QLineEdit*>(NBFindControl(&wizard, Fields::kIdUser))->setText("nimbra");
        qobject_cast<QPushButton*>(NBFindControl(&wizard, CConvServDbDestDlg::kIdOk))->click();
    });
    runner.Queue([](QDialog& shown) {
        auto& status = dynamic_cast<Dlg&>(shown);
        // The loop ends by itself: the peer refuses each poll, so the failure limit stops the
        // polling.
        while (status.IsPolling()) {
            status.PollStatus();
        }
        EXPECT_EQ(status.m_nFailureCount, Dlg::kMaxFailures);
        PressClose(status);
    });
    m_boxes.QueueAnswer(kIdYes);
    page.OnConvert();
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{CConvServDbDestDlg::kCaption, Dlg::kCaption}));
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CConvServDbDestDlg::kBeginQuestion});
    const std::vector<int32_t> types = m_pPeer->ReceivedTypes();
    // Shows that the conversion was really started; otherwise the empty list of ends below would
    // prove nothing.
    EXPECT_NE(std::find(types.begin(), types.end(), kMsgTypeAdminConvertServerDb), types.end());
    EXPECT_TRUE(Ends().empty()) << "the conversion may still run";
    // The sheet was not accepted, so a conversion with an unknown outcome does not finish the
    // options.
    EXPECT_EQ(sheet.result(), 0);
}

TEST_F(ConvServDbPeerTest, AfterASuccessYesStoresTheDestinationAndARefusedEndKeepsTheDialog) {
    // Status 23 refuses both end requests. Yes sends use 1, its refusal box takes the queued OK,
    // and the dialog stays open. The second Close asks again, No sends use 0, and that refusal is
    // shown but closes the dialog all the same, with result 2.
    Start({{13, "[1] Converted"}}, 23);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    m_boxes.QueueAnswer(kIdNo);
    EXPECT_EQ(Run([](Dlg& dialog) {
                  dialog.PollStatus();
                  PressClose(dialog);
                  // Refused after Yes: still open; No then ends it.
                  EXPECT_TRUE(dialog.isVisible());
                  // The choice counts only once the server has accepted it, so a refused Yes
                  // leaves this at 0.
                  EXPECT_EQ(dialog.GetUsedConverted(), 0);
                  PressClose(dialog);
              }),
              2);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{Dlg::kUseConvertedQuestion, "The end was refused.",
                                        Dlg::kUseConvertedQuestion, "The end was refused."}));
    // Both attempts reached the peer; the destination goes along only with use 1.
    EXPECT_EQ(Ends(), (std::vector<std::string>{"> use 1 nimbra_pg", "> use 0 "}));

    Renew();
    // The same Yes with an accepted end closes the dialog at once and returns 1.
    Start({{13, ""}});
    m_boxes.QueueAnswer(kIdYes);
    EXPECT_EQ(Run([&](Dlg& dialog) {
                  dialog.PollStatus();
                  PressClose(dialog);
              }),
              1);
    EXPECT_EQ(Ends(), (std::vector<std::string>{"> use 1 nimbra_pg"}));
}

TEST_F(ConvServDbPeerTest, WithoutASessionNothingIsShown) {
    // No step is queued: the runner is there to record a dialog that opened against expectation.
    CNBScriptedModalRunner runner;
    Dlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_TRUE(runner.Titles().empty());
}

}  // namespace nb_conv_serv_db_peer_test
