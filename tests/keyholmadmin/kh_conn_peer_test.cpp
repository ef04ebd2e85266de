// The administration program's connection against a scripted peer, for
// what the real account server cannot be made to answer: the messages of
// each exchange in order, an expired password, lists without the
// administrator, a refused validation with its number, an answer of
// another type.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "model/users/hv_user.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/server_process.h"

namespace nb_kh_conn_peer_test {

using Answer = std::function<CNBScriptedPeer::Reply(CNBRequest&, const CNBScriptedPeer::Note&)>;

// Takes over the message and makes it the only one in the reply. m_bClose keeps its default, so a
// script that wants the connection dropped has to build its Reply by hand.
CNBScriptedPeer::Reply One(std::unique_ptr<CNBRequest> message) {
    CNBScriptedPeer::Reply reply;
    reply.m_messages.push_back(std::move(message));
    return reply;
}

// T needs a constructor from the request as well as SetStatus and SetMessageText. The result is a
// unique_ptr<T>, which converts to the unique_ptr<CNBRequest> that One takes.
template <class T>
std::unique_ptr<T> Failed(const CNBRequest& request, uint8_t status, const char* text) {
    auto response = std::make_unique<T>(request);
    response->SetStatus(status);
    response->SetMessageText(text);
    return response;
}

// gtest builds a new fixture for each TEST_F, so the peer's log starts empty and a test can
// compare the whole list of received types, not just its tail.
class KhConnPeerTest : public ::testing::Test {
protected:
    // The peer answers the connect and the logon itself unless the script
    // answers first; everything else goes to the script.
    void StartPeer(Answer script) {
        // The peer has to be started before m_comms is set up, because GetPort must give the port
        // it really listens on. The ASSERT macros return from the function they stand in, which is
        // why this helper returns void.
        ASSERT_TRUE(m_peer.Start(std::move(script), GetKeyholmServerFactory()));
        m_comms.SetServerAddress("127.0.0.1");
        m_comms.SetPort(m_peer.GetPort());
        m_comms.SetUserName("Administrator");
        m_comms.SetPassword("Peer-Pass-1");
        ASSERT_TRUE(m_comms.HandleInitialization());
    }
    // The peer logs a request when it reads it: the disconnect may come late.
    std::vector<int32_t> TypesOnceThereAre(size_t count) {
        // Reads the log again every 10 ms for at most 1000 rounds, about ten seconds, until it
        // holds at least count entries. It reports no timeout itself: it returns whatever has
        // come, so the caller's comparison shows a short list as well as one with too many
        // entries.
        std::vector<int32_t> types = m_peer.ReceivedTypes();
        for (int i = 0; i < 1000 && types.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            types = m_peer.ReceivedTypes();
        }
        return types;
    }

    // Declared before m_comms and so destroyed after it: the client goes first, while its peer
    // still exists.
    CNBScriptedPeer m_peer;
    CKHAdminComms m_comms;
};

// Four exchanges run over one m_comms. In the type lists 1 opens an exchange and 2 ends it, 2048
// is the logon and 121 the request for the about text.
TEST_F(KhConnPeerTest, EachExchangeConnectsLogsOnSendsAndDisconnects) {
    StartPeer([](CNBRequest& request, const CNBScriptedPeer::Note& note) {
        // Only writes a note and then falls through to the empty reply, so the peer still answers
        // the logon itself. A note comes back from Received() as a line starting with "> ".
        if (auto* logon = dynamic_cast<CKHRequestAdminLogon*>(&request)) {
            note("user " + std::string(logon->m_strLoginName.GetText()) + " password " +
                 logon->m_strPassword.GetText() + " expiry " +
                 std::to_string(logon->m_bCheckPasswordExpiry) + " location " +
                 std::to_string(logon->m_bServerDbLocationSession));
        }
        if (request.GetType() == kMsgTypeGetAboutText) {
            auto about = std::make_unique<CNBRequestGetAboutTextResp>(request);
            about->GetAboutText() = "the peer's about text";
            return One(std::move(about));
        }
        if (request.GetType() == kMsgTypeKHAdminGetServerDbStatusFromServer) {
            auto status = std::make_unique<CKHReqAdminGetServerDbStatusFromServerResp>(request);
            status->m_nValue = 6;
            return One(std::move(status));
        }
        // An empty reply hands the request back to the peer, which is how the connect and the
        // logon succeed here without a script for them.
        return CNBScriptedPeer::Reply{};
    });

    CNBString about;
    ASSERT_TRUE(m_comms.GetAboutText(about)) << m_comms.GetLastErrorText().GetText();
    EXPECT_STREQ(about.GetText(), "the peer's about text");
    ASSERT_TRUE(m_comms.GetAboutText(about));
    // Two calls give 4 + 4 entries. If the second call reused the first one's connection or logon,
    // its 1 or 2048 would be missing here.
    EXPECT_EQ(TypesOnceThereAre(8), (std::vector<int32_t>{1, 2048, 121, 2, 1, 2048, 121, 2}));

    // Set after the first two exchanges, so their notes say location 0 and the logon that
    // VerifyConnection makes next says location 1.
    m_comms.SetDbLocationSession(true);
    ASSERT_TRUE(m_comms.VerifyConnection());
    int32_t flags = 0;
    ASSERT_TRUE(m_comms.GetServerDbStatusFromServer(flags));
    EXPECT_EQ(flags, 6);
    // The 8 entries from before, then 1, 2048, 2 from VerifyConnection and 1, 2105, 2 from the
    // status request: 8 + 3 + 3 = 14. Waiting for all 14 also covers the last disconnect, which
    // may be logged late.
    EXPECT_EQ(TypesOnceThereAre(14),
              (std::vector<int32_t>{1, 2048, 121, 2, 1, 2048, 121, 2, 1, 2048, 2, 1, 2105, 2}))
        << "the logon check sends nothing after the logon; 2105 goes without one";
    const std::vector<std::string> lines = m_peer.Received();
    std::vector<std::string> notes;
    // The log mixes requests and notes; rfind with position 0 matches just at the start of a line.
    // Four exchanges leave three notes, because the 2105 exchange has no logon to note.
    for (const std::string& line : lines) {
        if (line.rfind("> ", 0) == 0) {
            notes.push_back(line);
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "> user Administrator password Peer-Pass-1 expiry 0 location 0",
                         "> user Administrator password Peer-Pass-1 expiry 0 location 0",
                         "> user Administrator password Peer-Pass-1 expiry 1 location 1"}));
}

// The script answers the logon before the peer can, so its status and text must reach the caller
// unchanged through GetLastStatus and GetLastErrorText.
TEST_F(KhConnPeerTest, AnExpiredPasswordFailsTheLogonWith148AndSendsNothingMore) {
    StartPeer([](CNBRequest& request, const CNBScriptedPeer::Note&) {
        if (request.GetType() == kMsgTypeKHAdminLogon) {
            return One(
                Failed<CKHRequestAdminLogonResp>(request, 148, "Your password has expired."));
        }
        return CNBScriptedPeer::Reply{};
    });
    EXPECT_FALSE(m_comms.VerifyConnection());
    EXPECT_EQ(m_comms.GetLastStatus(), 148);
    EXPECT_STREQ(m_comms.GetLastErrorText().GetText(), "Your password has expired.");
    EXPECT_FALSE(m_comms.IsLoggedOn());
    CNBString about;
    EXPECT_FALSE(m_comms.GetAboutText(about));
    // Two failed calls of three messages each. The second was GetAboutText, yet no 121 appears: a
    // refused logon stops the request but the disconnect is still sent.
    EXPECT_EQ(TypesOnceThereAre(6), (std::vector<int32_t>{1, 2048, 2, 1, 2048, 2}));
}

// The rights come from the administrator's own row of a list; without one
// neither access test holds.
TEST_F(KhConnPeerTest, TheAdministratorsRightsComeFromHisOwnRowOnly) {
    // login and denied describe the single user the peer lists; full and usersOnly are what the
    // two access tests must then answer for a client logged on as Administrator.
    struct Case {
        const char* login;
        const char* denied;
        bool full;
        bool usersOnly;
    };
    // The first two rows differ in the login alone: the same empty denied list gives full access
    // on the administrator's own row and nothing on somebody else's. In the others "2" leaves user
    // administration only, while "1" leaves neither right.
    const Case cases[] = {
        {"somebody", "", false, false},
        {"Administrator", "", true, false},
        {"Administrator", "2", false, true},
        {"Administrator", "1", false, false},
    };
    // Peer and client are made anew for each row, since rights learned from one list would
    // otherwise still be there when the next row is tested.
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.login) + " denied '" + row.denied + "'");
        CNBScriptedPeer peer;
        ASSERT_TRUE(peer.Start(
            [row](CNBRequest& request, const CNBScriptedPeer::Note&) {
                // Both GetUserList and the later RefreshUser are served by this one answer; all
                // other types go back to the peer.
                if (request.GetType() != kMsgTypeKHAdminUserList) {
                    return CNBScriptedPeer::Reply{};
                }
                auto list = std::make_unique<CKHRequestAdminUserListResp>(request);
                CHVUserList& users = list->m_object.Make();
                auto* user = new CHVUser;
                user->SetRecordID(7);
                user->SetLoginName(row.login);
                user->SetCommandsDenied(row.denied);
                users.AddItem(user);
                return One(std::move(list));
            },
            GetKeyholmServerFactory()));
        CKHAdminComms comms;
        comms.SetServerAddress("127.0.0.1");
        comms.SetPort(peer.GetPort());
        comms.SetUserName("Administrator");
        std::unique_ptr<CHVUserList> list;
        ASSERT_TRUE(comms.GetUserList(list)) << comms.GetLastErrorText().GetText();
        ASSERT_NE(list, nullptr);
        // The list arrives whole even when the administrator is not in it; a missing own row
        // affects the rights, not the result of the request.
        EXPECT_EQ(list->GetCount(), 1);
        EXPECT_EQ(comms.HasFullAccess(), row.full);
        EXPECT_EQ(comms.HasUserAdministrationAccessOnly(), row.usersOnly);

        // One user refreshed: the login compared without case.
        CKHAdminComms other;
        other.SetServerAddress("127.0.0.1");
        other.SetPort(peer.GetPort());
        other.SetUserName("ADMINISTRATOR");
        CHVUser refreshed;
        // The record ID is all the refresh has to go by, and it matches the 7 of the peer's row.
        // The login name, empty until then, must be filled in from the answer.
        refreshed.SetRecordID(7);
        ASSERT_TRUE(other.RefreshUser(&refreshed));
        EXPECT_STREQ(refreshed.GetLoginName().GetText(), row.login);
        // other has not fetched a list, so its rights can come only from the single user it
        // refreshed. For "somebody" they stay false, as above.
        EXPECT_EQ(other.HasFullAccess(), row.full);
        EXPECT_EQ(other.HasUserAdministrationAccessOnly(), row.usersOnly);
    }
}

// SendValidated answers 0 for success, the opposite of every other request.
TEST_F(KhConnPeerTest, SendValidatedAnswersZeroForSuccessAndTheStatusOtherwise) {
    // kClosed is the one kind without a message: the connection ends where the answer should be.
    enum class Kind { kAccepted, kInvalid, kRefused, kClosed };
    // result is the expected return value of SendValidated, and detail the expected content of its
    // second argument, which starts at -5 in every case.
    struct Case {
        const char* name;
        Kind kind;
        uint8_t result;
        int16_t detail;
    };
    // The detail tells which paths write to it. Success turns -5 into 0 and status 23 turns it
    // into the answer's 7, while status 16 and a missing answer leave -5 standing. The missing
    // answer has no status of its own and is returned as 10.
    const Case cases[] = {
        {"accepted", Kind::kAccepted, 0, 0},
        {"invalid data with its number", Kind::kInvalid, 23, 7},
        {"another refusal keeps the number", Kind::kRefused, 16, -5},
        {"no answer", Kind::kClosed, 10, -5},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CNBScriptedPeer peer;
        ASSERT_TRUE(peer.Start(
            [row](CNBRequest& request, const CNBScriptedPeer::Note&) {
                CNBScriptedPeer::Reply reply;
                if (request.GetType() != kMsgTypeKHAdminValidateServDbLocChanges) {
                    return reply;
                }
                auto answer = std::make_unique<CKHReqAdminValidateServDbLocChangesResp>(request);
                switch (row.kind) {
                    case Kind::kAccepted:
                        break;
                    case Kind::kInvalid:
                        answer->SetStatus(23);
                        answer->SetMessageText("The location is not valid.");
                        answer->m_nResult = 7;
                        break;
                    case Kind::kRefused:
                        answer->SetStatus(16);
                        break;
                    // Returns before One is reached, so the answer built above is dropped and the
                    // peer just closes.
                    case Kind::kClosed:
                        reply.m_bClose = true;
                        return reply;
                }
                return One(std::move(answer));
            },
            GetKeyholmServerFactory()));
        CKHAdminComms comms;
        comms.SetServerAddress("127.0.0.1");
        comms.SetPort(peer.GetPort());
        CKHReqAdminValidateServDbLocChanges request;
        // A value that no scripted answer carries, so finding it again after the call means that
        // nothing was written.
        int16_t detail = -5;
        EXPECT_EQ(comms.SendValidated(request, detail), row.result);
        EXPECT_EQ(detail, row.detail);
    }

    // Unreached leaves status 0, which must not read as success.
    CKHAdminComms unreached;
    unreached.SetServerAddress("127.0.0.1");
    unreached.SetPort(NBFreeLoopbackPort());
    CKHReqAdminValidateServDbLocChanges request;
    int16_t detail = -5;
    // The return value and GetLastStatus disagree here on purpose: a caller that judged by the
    // status of 0 would take an unreachable server for an accepted validation.
    EXPECT_NE(unreached.SendValidated(request, detail), 0);
    EXPECT_EQ(unreached.GetLastStatus(), 0);
}

// The reply arrives in good order but is of the wrong class for the request, so the client has to
// check the type before it reads a record ID from it.
TEST_F(KhConnPeerTest, AnAnswerOfAnotherTypeIsAFailure) {
    StartPeer([](CNBRequest& request, const CNBScriptedPeer::Note&) {
        if (request.GetType() == kMsgTypeKHAdminAddEditUser) {
            // The sequence is the request's, the type another's.
            return One(std::make_unique<CNBRequestGetAboutTextResp>());
        }
        return CNBScriptedPeer::Reply{};
    });
    CHVUser user;
    user.SetLoginName("ann");
    // Must still be -3 after the failure: the output is written from a proper answer alone.
    int32_t recordId = -3;
    EXPECT_FALSE(m_comms.AddEditUser(user, recordId, nullptr));
    EXPECT_EQ(recordId, -3);
    EXPECT_FALSE(m_comms.GetLastErrorText().IsEmpty());
}

// A box shows the last failure's text: never one left by an older exchange.
TEST_F(KhConnPeerTest, StatusAndTextAreOfTheLastExchangeOnly) {
    StartPeer([](CNBRequest& request, const CNBScriptedPeer::Note&) {
        switch (request.GetType()) {
            case kMsgTypeKHAdminAddEditUser:
                return One(Failed<CKHRequestAdminAddEditUserResp>(request, 16, "Refused."));
            case kMsgTypeKHAdminServerDbOptions:
                return One(std::make_unique<CNBRequestGetAboutTextResp>());
            case kMsgTypeGetAboutText: {
                auto about = std::make_unique<CNBRequestGetAboutTextResp>(request);
                about->GetAboutText() = "About";
                return One(std::move(about));
            }
            default:
                return CNBScriptedPeer::Reply{};
        }
    });
    CHVUser user;
    user.SetLoginName("ann");
    int32_t recordId = -3;
    EXPECT_FALSE(m_comms.AddEditUser(user, recordId, nullptr));
    EXPECT_EQ(m_comms.GetLastStatus(), 16);
    EXPECT_STREQ(m_comms.GetLastErrorText().GetText(), "Refused.");

    std::unique_ptr<CKHDbOptions> options;
    int32_t value = 0;
    EXPECT_FALSE(m_comms.GetServerDbOptions(options, value)) << "an answer of another type";
    // The peer's answer set no status and no text, so both 10 and the sentence below come from the
    // client. They must replace the 16 and "Refused." of the exchange before.
    EXPECT_EQ(m_comms.GetLastStatus(), 10);
    EXPECT_STREQ(m_comms.GetLastErrorText().GetText(),
                 "The account server's answer was not the one expected.");

    CNBString about;
    EXPECT_TRUE(m_comms.GetAboutText(about));
    EXPECT_STREQ(about.GetText(), "About");
    // Success has to clear both values, or a box shown later would still carry the text of the
    // mismatched answer.
    EXPECT_EQ(m_comms.GetLastStatus(), 0);
    EXPECT_TRUE(m_comms.GetLastErrorText().IsEmpty());
}

TEST_F(KhConnPeerTest, APortBeyond16BitsIsRefusedBeforeItCouldReachAnother) {
    StartPeer([](CNBRequest&, const CNBScriptedPeer::Note&) { return CNBScriptedPeer::Reply{}; });
    // The first value would be the peer's own port again if cut to 16 bits: with port 40000 it is
    // 105536, and 105536 - 65536 = 40000. A client that truncated it would reach the peer and
    // pass. The other two lie just below the range.
    for (const int32_t port : {m_peer.GetPort() + 65536, 0, -1}) {
        SCOPED_TRACE(port);
        m_comms.SetPort(port);
        EXPECT_FALSE(m_comms.VerifyConnection());
        EXPECT_EQ(m_comms.GetLastStatus(), 0);
        EXPECT_STREQ(m_comms.GetLastErrorText().GetText(),
                     "Server port must be a number between 1 and 65535!");
    }
    // The same client works again once the port is valid, so the refusals have left nothing behind
    // that blocks it.
    m_comms.SetPort(m_peer.GetPort());
    EXPECT_TRUE(m_comms.VerifyConnection());
    // Three messages in all, from the last call; the three refused ports added none.
    EXPECT_EQ(TypesOnceThereAre(3), (std::vector<int32_t>{1, 2048, 2})) << "only the last one came";
}

}  // namespace nb_kh_conn_peer_test
