// The POP3 exchange against a scripted loopback peer, for what dovecot will
// not do: a silent greeting, replies cut across reads, a LIST size that
// lies, data sent after the STLS reply, a refused DELE, silence mid-message,
// a message that dribbles past its wait, a CAPA list without end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/reported_by.h"
#include "server/app/mail/importing_email.h"
#include "server/cache/cache_read_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"

namespace {

// One connection's script: each step waits for a command line (unless
// expect is false), then sends its pieces with a pause between them.
struct SPopStep {
    bool expect = true;
    std::vector<std::string> pieces;
};

// Listens on a loopback port and plays its steps to one client from its own thread, recording the
// lines it receives. The script never checks what a command says; tests compare Received()
// instead, which also shows commands sent after the last step. Received() and the destructor wait
// for that thread, which ends once the client has closed or stayed silent past the poll timeouts.
class CPopScriptPeer {
public:
    // Port 0 lets the kernel pick a free port, which getsockname then reads back for HostOption.
    // The socket listens before the thread starts, so a client may connect before Serve reaches
    // accept.
    explicit CPopScriptPeer(std::vector<SPopStep> steps) : m_steps(std::move(steps)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 1) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_nPort = ntohs(address.sin_port);
        }
        // Started in the body, when all members exist: Serve writes m_received, which is declared
        // after m_thread.
        m_thread = std::thread([this] { Serve(); });
    }
    ~CPopScriptPeer() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_listener);
    }
    std::string HostOption() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // The command lines received, without their CR LF; the peer is done then.
    std::vector<std::string> Received() {
        // The join orders the thread's writes before this read, so m_received needs no lock. A
        // second call finds the thread joined and returns the same lines.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_received;
    }

private:
    // Strips the LF and a CR before it. False means 5 s without a byte, a closed connection or an
    // error, and an unfinished line is then not recorded.
    bool ReadLine(int fd, std::string& line) {
        line.clear();
        for (;;) {
            pollfd wait{fd, POLLIN, 0};
            char c = 0;
            if (::poll(&wait, 1, 5000) != 1 || ::recv(fd, &c, 1, 0) != 1) {
                return false;
            }
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return true;
            }
            line.push_back(c);
        }
    }
    void Serve() {
        pollfd wait{m_listener, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1) {
            return;
        }
        const int fd = ::accept(m_listener, nullptr, nullptr);
        std::string line;
        for (const SPopStep& step : m_steps) {
            if (step.expect) {
                if (!ReadLine(fd, line)) {
                    break;
                }
                m_received.push_back(line);
            }
            // The pause of 30 ms makes it likely that the client gets adjacent pieces in separate
            // reads. MSG_NOSIGNAL turns a send to a client that has gone into an error instead of
            // a SIGPIPE that would kill the test.
            for (size_t i = 0; i < step.pieces.size(); ++i) {
                if (i > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                }
                ::send(fd, step.pieces[i].data(), step.pieces[i].size(), MSG_NOSIGNAL);
            }
        }
        // Whatever else the client says before it closes.
        while (ReadLine(fd, line)) {
            m_received.push_back(line);
        }
        ::close(fd);
    }

    std::vector<SPopStep> m_steps;
    int m_listener = -1;
    int m_nPort = 0;
    std::thread m_thread;
    std::vector<std::string> m_received;
};

SPopStep Reply(std::string text) {
    return SPopStep{true, {std::move(text)}};
}

// Greeting, a CAPA list without STLS, USER and PASS accepted.
std::vector<SPopStep> LoggedOn() {
    return {SPopStep{false, {"+OK ready\r\n"}}, Reply("+OK\r\nUSER\r\n.\r\n"), Reply("+OK\r\n"),
            Reply("+OK\r\n")};
}

// Each test gets its own seeded project and loaded cache; Import runs one whole import against a
// peer and returns the errors it logged. Cases inside one test share that cache, so they compare
// issue counts from before and after.
class PopScriptedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Load(m_cache));
    }
    // The Error entries of one import from the peer.
    std::vector<std::string> Import(CPopScriptPeer& peer, bool* found = nullptr) {
        nb_log_test::LogCapture capture;
        CNBImportingEmail importer(&m_cache, -1, 4);
        // Short enough for a dribbling peer, long for the pieces of the others.
        importer.SetMessageWaitSeconds(2);
        const bool messages =
            importer.ImportDefects(1, peer.HostOption().c_str(), "importer", "Pass-Word-77", 1, 1);
        if (found != nullptr) {
            *found = messages;
        }
        std::vector<std::string> errors;
        for (const std::string& line : capture.Lines()) {
            // An empty result means no entry starting with "2 "; other log lines are ignored.
            if (line.starts_with("2 ")) {
                errors.push_back(line);
            }
        }
        return errors;
    }
    int32_t IssueCount() {
        CNBCacheReadLockInd lock(&m_cache);
        EXPECT_TRUE(lock.ReadLock());
        return static_cast<int32_t>(m_cache.GetDefectList().GetCount());
    }

    nb_cache_test::NBSeededProject m_project;
    CNimbraDbCache m_cache;
};

// The first step expects a line, so the peer sends no greeting and CAPA arrives only once the
// client stops waiting. "+OK 0 0" means an empty mailbox, so STAT is followed by QUIT with no
// LIST.
TEST_F(PopScriptedTest, SilentGreetingGoesOnAndCapaRefusedMeansNoTls) {
    CPopScriptPeer peer({Reply("-ERR unknown command\r\n"), Reply("+OK\r\n"), Reply("+OK\r\n"),
                         Reply("+OK 0 0\r\n"), Reply("+OK bye\r\n")});
    bool found = true;
    EXPECT_TRUE(Import(peer, &found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(peer.Received(), (std::vector<std::string>{"CAPA", "USER importer",
                                                         "PASS Pass-Word-77", "STAT", "QUIT"}));
}

TEST_F(PopScriptedTest, RepliesCutAcrossReadsAndALyingListSize) {
    std::string body;
    // About 8,900 bytes, against the 5 that the LIST reply announces.
    for (int i = 0; i < 200; ++i) {
        body += "line " + std::to_string(i) + " of a message longer than LIST said\r\n";
    }
    std::vector<SPopStep> steps = LoggedOn();
    // The word OK, the number 99 and the CR LF pair are all split, so the status parser must keep
    // its state between reads.
    steps.push_back(SPopStep{true, {"+O", "K 2 9", "9\r", "\n"}});
    steps.push_back(Reply("+OK 1 5\r\n"));
    // The cuts fall inside the Subject, between a CR and its LF, and inside the end line. "..dot"
    // is a line whose leading dot was doubled for sending, and it must be stored as ".dot".
    steps.push_back(SPopStep{
        true,
        {"+OK message follows\r\nSubject: cut", " up\r\n\r\n" + body, "..dot\r", "\n.", "\r\n"}});
    steps.push_back(Reply("+OK deleted\r\n"));
    steps.push_back(Reply("+OK\r\n"));  // LIST 2 without a size: skipped
    steps.push_back(Reply("+OK bye\r\n"));
    CPopScriptPeer peer(std::move(steps));
    const int32_t before = IssueCount();
    EXPECT_TRUE(Import(peer).empty());
    EXPECT_EQ(peer.Received(),
              (std::vector<std::string>{"CAPA", "USER importer", "PASS Pass-Word-77", "STAT",
                                        "LIST 1", "RETR 1", "DELE 1", "LIST 2", "QUIT"}));
    ASSERT_EQ(IssueCount(), before + 1);
    // Held to the end of the test, since issue points into the cache's list.
    CNBCacheReadLockInd lock(&m_cache);
    ASSERT_TRUE(lock.ReadLock());
    const CDefectList& list = m_cache.GetDefectList();
    const CDefect* issue = nullptr;
    // GetDefectAt counts from 1. Finding the summary "cut up" proves that the split header was
    // joined.
    for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(list.GetCount()); ++i) {
        if (list.GetDefectAt(i)->GetSummary() == "cut up") {
            issue = list.GetDefectAt(i);
        }
    }
    ASSERT_NE(issue, nullptr);
    // The body keeps its CR LF ends, loses the doubled dot and has no trace of the end line.
    EXPECT_EQ(std::string(issue->GetReportedByRecord(1)->GetDescription().GetText()),
              body + ".dot\r\n");
}

// Each case makes one import fail at a different point and checks the exact commands sent, the
// single error logged and the issues added. A failure does not undo what was imported before it,
// which is why two cases expect both an error and one new issue.
TEST_F(PopScriptedTest, RefusalsEndTheExchangeWithTheirTexts) {
    struct Case {
        const char* what;
        std::vector<SPopStep> steps;
        std::vector<std::string> received;
        const char* error;
        int32_t newIssues;
    };
    std::vector<SPopStep> dele = LoggedOn();
    dele.push_back(Reply("+OK 1 40\r\n"));
    dele.push_back(Reply("+OK 1 40\r\n"));
    dele.push_back(Reply("+OK\r\nSubject: kept twice\r\n\r\nx\r\n.\r\n"));
    dele.push_back(Reply("-ERR mailbox locked\r\n"));
    // After the last reply the peer goes on reading for up to 5 s, longer than the 2 s message
    // wait, so the client meets silence and not a closed connection.
    std::vector<SPopStep> silent = LoggedOn();
    silent.push_back(Reply("+OK 1 40\r\n"));
    silent.push_back(Reply("+OK 1 40\r\n"));
    silent.push_back(Reply("+OK\r\nSubject: never ends\r\n"));
    // The first mail is imported and DELEted, the second never ends.
    std::vector<SPopStep> second = LoggedOn();
    second.push_back(Reply("+OK 2 80\r\n"));
    second.push_back(Reply("+OK 1 40\r\n"));
    second.push_back(Reply("+OK\r\nSubject: first of two\r\n\r\nx\r\n.\r\n"));
    second.push_back(Reply("+OK deleted\r\n"));
    second.push_back(Reply("+OK 2 40\r\n"));
    second.push_back(Reply("+OK\r\nSubject: never ends\r\n"));
    // Bytes keep coming, but the end line only after the message wait.
    std::vector<SPopStep> dribble = LoggedOn();
    dribble.push_back(Reply("+OK 1 40\r\n"));
    dribble.push_back(Reply("+OK 1 40\r\n"));
    SPopStep slow{true, {"+OK\r\nSubject: dribbled\r\n\r\n"}};
    // With the first and last piece that makes 122, so 121 pauses of 30 ms, or about 3.6 s against
    // a message wait of 2 s. No single gap is long, so only the overall bound can end it.
    slow.pieces.insert(slow.pieces.end(), 120, "x");
    slow.pieces.push_back("\r\n.\r\n");
    dribble.push_back(slow);
    // A CAPA list without STLS, but past its bound: no USER, no PASS.
    std::string flood = "+OK\r\n";
    // An end line follows, so the refusal comes from the size and not from a missing end.
    while (flood.size() <= 2 * CImportingEmail::kMaxCapaBytes) {
        flood += "X-FILLER a capability line that the server repeats without end\r\n";
    }
    flood += ".\r\n";
    const std::vector<std::string> logon = {"CAPA", "USER importer", "PASS Pass-Word-77",
                                            "STAT", "LIST 1",        "RETR 1"};
    std::vector<std::string> deleSent = logon;
    deleSent.push_back("DELE 1");
    deleSent.push_back("QUIT");
    std::vector<std::string> logonQuit = logon;
    logonQuit.push_back("QUIT");
    std::vector<std::string> secondSent = logon;
    secondSent.insert(secondSent.end(), {"DELE 1", "LIST 2", "RETR 2", "QUIT"});
    // A refused greeting goes straight to QUIT, so no logon data is sent. The STLS case has no
    // QUIT, because CPOPMail::StartTls has closed the connection by then.
    Case cases[] = {
        {"greeting refused",
         {SPopStep{false, {"-ERR too busy\r\n"}}},
         {"QUIT"},
         "Error importing defects via email.  GetExtraResponse failed with response string = "
         "ERR too busy",
         0},
        {"data after the STLS reply",
         {SPopStep{false, {"+OK\r\n"}}, Reply("+OK\r\nSTLS\r\n.\r\n"),
          Reply("+OK begin\r\n+OK injected\r\n")},
         {"CAPA", "STLS"},
         "The TLS set-up with the POP3 server failed.  The POP3 server sent more than its reply "
         "to the STLS command.",
         0},
        {"refused DELE", dele, deleSent,
         "Command='DELE'.  The defect was imported, but the email message could not be deleted "
         "from the mail server.",
         1},
        {"silence in the middle of a message", silent, logonQuit,
         "ReceiveData failed with read error.", 0},
        {"silence in the second message", second, secondSent, "ReceiveData failed with read error.",
         1},
        {"a message past its overall wait", dribble, logonQuit,
         "ReceiveData failed with read error.", 0},
        {"a CAPA list past its bound",
         {SPopStep{false, {"+OK\r\n"}}, Reply(flood)},
         {"CAPA", "QUIT"},
         "The POP3 server's CAPA list is too long.",
         0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = IssueCount();
        CPopScriptPeer peer(std::move(c.steps));
        const std::vector<std::string> errors = Import(peer);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("Pass-Word-77"), std::string::npos);
        // The exchange ends at once, with QUIT while the connection is open
        // so that the mails DELEted so far are removed.
        EXPECT_EQ(peer.Received(), c.received);
        EXPECT_EQ(IssueCount(), before + c.newIssues);
    }
}

}  // namespace
