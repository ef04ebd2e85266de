// What peers without a session leave in the real issue server's message
// log: 10,000 about-text requests and 10,000 refused connects, first from
// one address, then spread over several loopback addresses, leave at most
// the peer log limiter's lines in MSGLOG, while every answer stays the one
// the request always had.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "serverbase/app/peer_log_limiter.h"
#include "tests/server/admin_client.h"
#include "tests/server/message_log_reader.h"
#include "tests/support/run_helper_suite.h"

namespace nb_peer_log_lines_test {

using nb_admin_client::AdminFactory;

constexpr int kRequestsOfEachKind = 10000;
constexpr char kAboutLine[] = "An attempt to obtain server version information from [";
constexpr char kRefusalLine[] = "Wendmere Client attempted";
constexpr char kHeldLine[] = " similar entries from [";

class PeerLogLinesTest : public NBRunHelperSuite {};

// Sends connects of a refused client kind and about-text requests from the
// address, checking each answer; the first failure's description, or "".
// The connect goes first: a connection whose first round brings no connect
// is ended as an unknown client, and under load an about text's round can
// end before the next request arrives.
std::string AskWithoutSession(const char* from, int32_t port, int requests) {
    CNBSocket socket(&AdminFactory());
    if (!socket.Create(0, SOCK_STREAM, 0, from) || !socket.Connect("127.0.0.1", port)) {
        return std::string("no connection from ") + from;
    }
    std::unique_ptr<CNBRequest> answer;
    for (int i = 0; i < requests; ++i) {
        CNBRequestConnect connect;
        connect.SetClientKind(5);
        connect.SetSessionId(-1);
        connect.Validate();
        if (!socket.SendRequest(&connect) || !socket.ReceiveRequest(answer, 30, false)) {
            return "no answer to connect " + std::to_string(i);
        }
        auto* refusal = dynamic_cast<CNBRequestResponse*>(answer.get());
        if (refusal == nullptr || refusal->GetStatus() != 10 || !refusal->HasFlag(kMsgFlagError) ||
            std::string(refusal->GetMessageText().GetText()) !=
                "Incompatible Client/Server Applications!") {
            return "connect " + std::to_string(i) + " answered otherwise";
        }

        CNBRequestGetAboutText about;
        about.SetSessionId(-1);
        about.Validate();
        if (!socket.SendRequest(&about) || !socket.ReceiveRequest(answer, 30, false)) {
            return "no answer to about text " + std::to_string(i);
        }
        auto* text = dynamic_cast<CNBRequestGetAboutTextResp*>(answer.get());
        if (text == nullptr || text->GetType() != kMsgTypeGetAboutText || text->GetStatus() != 17 ||
            !text->HasFlag(kMsgFlagError) ||
            std::string(text->GetAboutText().GetText()) != "Client not logged in.") {
            return "about text " + std::to_string(i) + " answered otherwise";
        }
    }
    return "";
}

TEST_F(PeerLogLinesTest, PeersWithoutASessionLeaveOnlyTheLimitersLinesInTheMessageLog) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t port = Servers().GetIssueServerPort();
    EXPECT_EQ(AskWithoutSession("127.0.0.1", port, kRequestsOfEachKind), "");
    const std::vector<std::string> several = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                              "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9"};
    for (const std::string& from : several) {
        EXPECT_EQ(AskWithoutSession(from.c_str(), port,
                                    kRequestsOfEachKind / static_cast<int>(several.size())),
                  "");
    }
    // Rows are read from the files: a server still running may not have written them out.
    ASSERT_EQ(Servers().Stop(), 0) << "the run helper did not stop within its bound";
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
    // Each address: its first line at once, then one a minute, each later
    // one after a count of what was held back (or the count alone).
    const size_t perAddress = 1 + static_cast<size_t>(std::ceil(minutes));

    const std::vector<std::string> rows = NBReadMessageLog(Servers().Home().Path("NBServDb"));
    std::vector<std::string> addresses = several;
    addresses.insert(addresses.begin(), "127.0.0.1");
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const std::string tag = "[" + address + "]";
        size_t lines = 0;
        size_t held = 0;
        for (const std::string& row : rows) {
            if (row.find(tag) == std::string::npos) {
                continue;
            }
            if (row.find(kHeldLine) != std::string::npos) {
                ++held;
            } else if (row.find(kAboutLine) != std::string::npos ||
                       row.find(kRefusalLine) != std::string::npos) {
                ++lines;
            }
        }
        EXPECT_GE(lines, size_t{1});
        EXPECT_LE(lines, perAddress);
        EXPECT_LE(held, perAddress);
    }
    const size_t peerRows = NBCountRowsWith(rows, kAboutLine) +
                            NBCountRowsWith(rows, kRefusalLine) + NBCountRowsWith(rows, kHeldLine);
    EXPECT_LE(peerRows,
              static_cast<size_t>(CNBPeerLogLimiter::kLinesPerMinute * (1 + std::ceil(minutes))))
        << ::testing::PrintToString(rows);
}

}  // namespace nb_peer_log_lines_test
