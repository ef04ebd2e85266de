#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/peer/peer_messages.h"
#include "model/options/db_options.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_test_support.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace nb_helpdesk_test {

// How the fake help-desk server answers.
enum class Peer {
    kGrants,            // connect, then the logon with session id 0x5150
    kSilent,            // reads the connect and never answers
    kRefusesConnect,    // an error response to the connect, "Unknown client"
    kLogonStatus1,      // logon refused, status 1 and no text
    kLogonStatus4,      // logon refused, status 4 and no text
    kLogonText,         // logon refused, status 3 and "No such user"
    kReports,           // grants, then answers a detail report with kReportText
    kNeverReports,      // grants, then reads the detail report and never answers
    kLeavesAfterLogon,  // grants, then closes the connection unread
};

constexpr const char* kReportText = "<html>ticket 12 &amp; 13</html>";

constexpr int32_t kGrantedSession = 0x5150;

const CNBMessageFactory& PeerFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory f;
        RegisterConnectionMessages(f);
        f.RegisterRequest<CNBRequestServerLogon>(kMsgTypeServerLogon);
        f.RegisterRequest<CNBRequestServerDetailReport>(kMsgTypeServerDetailReport);
        return f;
    }();
    return factory;
}

// Each request the peer read, one line: "1 <kind> <key non-zero>",
// "1024 <project> <user>|<password>", "1025 <kind> <session> <id count>", "2".
void Record(const std::string& file, const std::string& line) {
    const int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (handle >= 0) {
        const std::string text = line + "\n";
        if (::write(handle, text.data(), text.size()) < 0) {
        }
        ::close(handle);
    }
}

void Serve(CNBSocket& connection, Peer peer, const std::string& file) {
    connection.SetMessageFactory(&PeerFactory());
    for (int round = 0; round < 4; ++round) {
        std::unique_ptr<CNBRequest> message;
        if (!connection.ReceiveRequest(message, 10, true) || message == nullptr) {
            return;
        }
        if (message->GetType() == kMsgTypeConnect) {
            auto& connect = static_cast<CNBRequestConnect&>(*message);
            Record(file, "1 " + std::to_string(connect.GetClientKind()) + " " +
                             (connect.GetKeyExchangeValue() != 0 ? "key" : "nokey"));
            if (peer == Peer::kSilent) {
                continue;  // waits for the next message, which never comes
            }
            CNBRequestConnectResp response(connect);
            response.CopyHeaderFrom(connect);
            if (peer == Peer::kRefusesConnect) {
                response.SetStatus(10);
                response.SetMessageText("Unknown client");
            } else {
                const int32_t value = connection.ExchangeCipherValue(connect.GetKeyExchangeValue());
                response.SetKeyExchangeValue(value);
                if (!MakeRandomKey(response.GetEnclosedBlock(), kCipherSessionKeyBits)) {
                    return;
                }
            }
            response.Validate();
            connection.SendRequest(&response);
        } else if (message->GetType() == kMsgTypeServerLogon) {
            auto& logon = static_cast<CNBRequestServerLogon&>(*message);
            Record(file, "1024 " + std::to_string(logon.m_nProjectId) + " " +
                             logon.m_strUserName.GetText() + "|" + logon.m_strPassword.GetText());
            CNBRequestResponse response(logon);
            response.CopyHeaderFrom(logon);
            switch (peer) {
                case Peer::kLogonStatus1:
                    response.SetStatus(1);
                    break;
                case Peer::kLogonStatus4:
                    response.SetStatus(4);
                    break;
                case Peer::kLogonText:
                    response.SetStatus(3);
                    response.SetMessageText("No such user");
                    break;
                default:
                    response.SetSessionId(kGrantedSession);
                    break;
            }
            response.Validate();
            connection.SendRequest(&response);
            if (peer == Peer::kLeavesAfterLogon) {
                return;
            }
        } else if (message->GetType() == kMsgTypeServerDetailReport) {
            auto& report = static_cast<CNBRequestServerDetailReport&>(*message);
            Record(file, "1025 " + std::to_string(report.m_nRecordKind) + " " +
                             std::to_string(report.GetSessionId()) + " " +
                             std::to_string(report.m_fieldIds.GetCount()));
            if (peer != Peer::kReports) {
                continue;
            }
            CNBRequestServerDetailReportResp response(report);
            response.CopyHeaderFrom(report);
            response.GetReportText() = kReportText;
            response.Validate();
            connection.SendRequest(&response);
        } else if (message->GetType() == kMsgTypeDisconnect) {
            Record(file, "2");
            return;
        }
    }
}

// The peer forked, recording what it reads into the file.
bool StartPeer(CNBForkedServer& server, Peer peer, const std::string& file) {
    return server.Start([peer, file](CNBSocket& s) { Serve(s, peer, file); });
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(HelpDeskConnection, ConnectsLogsOnAndLogsEachRefusalOnce) {
    struct Case {
        const char* label;
        Peer peer;
        int32_t session;
        const char* logged;  // after "Error connecting to Wendmere Server: "
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"granted", Peer::kGrants, kGrantedSession, nullptr, {"1 10 key", "1024 7 |s3cret"}},
        {"connect refused",
         Peer::kRefusesConnect,
         0,
         "Connection rejected. Unknown client",
         {"1 10 key", "2"}},
        {"no answer to the connect",
         Peer::kSilent,
         0,
         "Invalid response to connect request.",
         {"1 10 key", "2"}},
        {"logon refused, status 1",
         Peer::kLogonStatus1,
         0,
         "Logon rejected. Invalid project.",
         {"1 10 key", "1024 7 |s3cret", "2"}},
        {"logon refused, status 4",
         Peer::kLogonStatus4,
         0,
         "Logon rejected. Invalid password.",
         {"1 10 key", "1024 7 |s3cret", "2"}},
        {"logon refused with a text",
         Peer::kLogonText,
         0,
         "Logon rejected. No such user",
         {"1 10 key", "1024 7 |s3cret", "2"}},
    };
    NBTempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = folder.Root() + "/peer" + std::to_string(++n);
        CNBForkedServer server;
        ASSERT_TRUE(StartPeer(server, c.peer, file));
        CNBUserSession session;
        session.SetHelpDeskReplyTimeout(1);
        CNBSocket socket(&PeerFactory());
        nb_log_test::LogCapture log;
        EXPECT_EQ(
            session.ConnectToWendmereServer(socket, "127.0.0.1", server.GetPort(), 7, "s3cret"),
            c.session);
        const std::vector<std::string> lines = log.Lines();
        if (c.logged == nullptr) {
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(socket.IsCipherOn());
            session.DisconnectSocket(socket);
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], std::string("2 Error connecting to Wendmere Server: ") + c.logged);
            EXPECT_EQ(lines[0].find("s3cret"), std::string::npos);
            EXPECT_FALSE(socket.IsOpen());
        }
        server.Stop();
        std::vector<std::string> read = c.read;
        if (c.logged == nullptr) {
            read.push_back("2");
        }
        EXPECT_EQ(ReadLines(file), read);
    }
}

TEST(HelpDeskConnection, APortNobodyListensOnIsLoggedAndNothingIsSent) {
    const int32_t port = NBFreeLoopbackPort();
    ASSERT_GT(port, 0);
    CNBUserSession session;
    CNBSocket socket(&PeerFactory());
    nb_log_test::LogCapture log;
    EXPECT_EQ(session.ConnectToWendmereServer(socket, "127.0.0.1", port, 7, "s3cret"), 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "2 Error connecting to Wendmere Server: Error connecting to Wendmere Server port.");
    EXPECT_FALSE(socket.IsOpen());
}

// The detail report of a project whose integration points at the peer.
class HelpDeskReportTest : public nb_user_session_test::UserSessionTest {
protected:
    void PointAt(int32_t port) {
        CNBDbOptions& options = Cache().GetProjectOptions();
        options.SetFlag(kOptWendmereEnabled, true);
        options.SetText(kOptWendmereServer, "127.0.0.1");
        options.SetNumber(kOptWendmerePort, port);
        options.SetNumber(kOptWendmereDatabaseId, 7);
        options.SetText(kOptWendmerePassword, "s3cret");
    }
};

// Forwarded under the peer's session id, its answer taken over under the
// session's own; the peer's connection is closed on every road.
TEST_F(HelpDeskReportTest, TheReportIsForwardedAndThePeersAnswerTakenOver) {
    const std::string dfct = std::to_string(NBKindCode("dfct"));
    const std::string forwarded = "1025 " + dfct + " " + std::to_string(kGrantedSession) + " ";
    // More than the peer's and this end's buffers hold: once the peer is
    // gone the send itself fails.
    constexpr int32_t kUnsendableIds = 10 << 20;
    struct Case {
        const char* label;
        Peer peer;
        int32_t ids;
        uint8_t status;
        const char* text;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"answered",
         Peer::kReports,
         3,
         0,
         kReportText,
         {"1 10 key", "1024 7 |s3cret", forwarded + "3", "2"}},
        {"never answered",
         Peer::kNeverReports,
         3,
         0,
         "",
         {"1 10 key", "1024 7 |s3cret", forwarded + "3", "2"}},
        {"connect refused",
         Peer::kRefusesConnect,
         3,
         9,
         "Error connecting to Wendmere Server.",
         {"1 10 key", "2"}},
        {"logon refused",
         Peer::kLogonText,
         3,
         9,
         "Error connecting to Wendmere Server.",
         {"1 10 key", "1024 7 |s3cret", "2"}},
        {"gone before the send",
         Peer::kLeavesAfterLogon,
         kUnsendableIds,
         10,
         "",
         {"1 10 key", "1024 7 |s3cret"}},
    };
    NBTempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = folder.Root() + "/peer" + std::to_string(++n);
        CNBForkedServer server;
        ASSERT_TRUE(StartPeer(server, c.peer, file));
        PointAt(server.GetPort());
        auto session = LoggedOn(0);
        session->SetHelpDeskReplyTimeout(1);
        CNBRequestServerDetailReport detail;
        detail.SetSessionId(session->GetSessionID());
        detail.m_nRecordKind = NBKindCode("dfct");
        for (int32_t id = 1; id <= c.ids; ++id) {
            detail.m_fieldIds.AppendItem(static_cast<uint32_t>(id));
        }
        std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(detail);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_EQ(answer->GetSessionId(), session->GetSessionID());
        auto* report = dynamic_cast<CNBRequestServerDetailReportResp*>(answer.get());
        ASSERT_NE(report, nullptr);
        EXPECT_STREQ(report->GetMessageText().GetText(), c.status == 9 ? c.text : "");
        EXPECT_STREQ(report->GetReportText().GetText(), c.status == 0 ? c.text : "");
        EXPECT_EQ(detail.GetSessionId(), session->GetSessionID()) << "the request is given back";
        server.Stop();
        EXPECT_EQ(ReadLines(file), c.read);
    }
}

}  // namespace nb_helpdesk_test
