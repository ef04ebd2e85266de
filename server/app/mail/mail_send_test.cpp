// The maintenance thread's sending steps over a real server database (native
// and PostgreSQL) to aiosmtpd and to a scripted peer, with the thread's clock
// in the test's hands: what stays queued after each failure, the retry
// times, the first minute, one message per connection.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/mail/mail_message.h"
#include "server/app/mail/smtp_mail.h"
#include "server/app/mail/smtp_script_peer_test_support.h"
#include "server/app/maint_threads.h"
#include "server/serverdb/server_db_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_mail_send_test {

using nb_nimbra_test::NBBackEnd;

// Stands in for the server around the maintenance thread. Time is m_now and moves only through
// Advance, so waits of an hour cost nothing. The Keyholm, session and conversion calls do nothing
// or give fixed answers, which leaves mail as the work under test.
class CMailSendContext : public CNBMaintContext {
public:
    CMailSendContext() { m_now.SetDateTime(2026, 3, 5, 12, 0, 0); }
    CHVDateTime Now() override { return m_now; }
    // An empty std::function tests false, so it is never called; calling it would throw.
    bool IsShuttingDown() override { return m_shuttingDown && m_shuttingDown(); }
    bool IsKeyholmConnected() override { return true; }
    void PerformKeyholmConnect() override {}
    bool CheckKeyholmForUpdates() override { return true; }
    void ProcessServerUserUpdates() override {}
    // Copies only the mail settings and leaves the caller's other fields as they are. A change to
    // m_options therefore reaches the thread only when it reads its options again.
    bool ReadServerDbOptions(CServerDbOptions& options) override {
        options.m_bSmtpEnabled = m_options.m_bSmtpEnabled;
        options.m_bMapiEnabled = m_options.m_bMapiEnabled;
        options.m_bOneEmailPerConnection = m_options.m_bOneEmailPerConnection;
        options.m_strSmtpHost = m_options.m_strSmtpHost;
        options.m_strSmtpUserName = m_options.m_strSmtpUserName;
        options.m_strSmtpPassword = m_options.m_strSmtpPassword;
        return true;
    }
    void KillInactiveThreads() override {}
    void TimeoutWebSessionsInactiveSince(const CHVDateTime&) override {}
    void TimeoutSoapSessionsInactiveSince(const CHVDateTime&) override {}
    CHalvornServerDB* GetMailQueue() override { return m_pQueue; }
    int32_t GetSmtpReplyWaitSeconds() override { return m_nReplyWait; }
    std::string GetSendmailPath() override { return m_strSendmail; }
    void ValidatePooledConnections(int32_t) override {}
    int32_t ReadServerDbStatusFlags(int32_t) override { return 0; }
    void EndFailedServerDbConversion() override {}
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    int32_t ReadValidatePoolMinutes() override { return 5; }
    CNimbraDbCache* GetDbCache(int32_t) override { return nullptr; }
    bool ReadProjectOptions(int32_t, CNBDbOptions&) override { return false; }
    CNBKeyholmUpdate* GetKeyholmUpdate() override { return nullptr; }

    void Advance(int32_t seconds) { m_now.AddSeconds(seconds, 1); }

    CHVDateTime m_now;
    CServerDbOptions m_options;
    // Not owned: points at the fixture's database, set in SetUp.
    CHalvornServerDB* m_pQueue = nullptr;
    int32_t m_nReplyWait = 20;
    // A path that does not exist, so the submission program counts as missing unless a test names
    // its own.
    std::string m_strSendmail = "/nonexistent/sendmail";
    // Asked by the thread; empty: never shutting down.
    std::function<bool()> m_shuttingDown;
};

// Each test runs once per back end, with a database, context and thread object of its own. Tests
// call the thread's steps directly, so no step runs unless the test asks for it.
class MailSendTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        if (GetParam() == NBBackEnd::kNative) {
            m_location = std::make_unique<nb_server_db_test::NBNativeServerDb>();
        } else {
            // Held by its own type first, since the failure message needs Error(); then it moves
            // into the base pointer.
            auto pg = std::make_unique<nb_server_db_test::NBPgServerDb>();
            ASSERT_TRUE(pg->Ok()) << pg->Error();
            m_location = std::move(pg);
        }
        ASSERT_TRUE(m_location->Ok());
        ASSERT_TRUE(m_db.Initialize(m_location->ConnectionType()));
        // The context must know the queue before the thread objects are built on it: the interface
        // takes the context, and the processing takes the interface.
        m_context.m_pQueue = &m_db;
        m_context.m_options.m_bSmtpEnabled = true;
        m_owner = std::make_unique<CMaintThreadServerInterface>(m_context);
        m_processing = std::make_unique<CMaintThreadServerProcessing>(*m_owner);
    }
    // Goes in the reverse order of SetUp, so no thread object is left when the databases close.
    // The resets also do no harm after a SetUp that stopped early, when the pointers are still
    // null.
    void TearDown() override {
        m_processing.reset();
        m_owner.reset();
        m_db.CloseAllDatabases();
    }

    // Reads all the options again, not just the host, so a test must set its other options before
    // this call.
    void UseHost(const std::string& host) {
        m_context.m_options.m_strSmtpHost.Assign(host.c_str());
        m_processing->PerformReadOptionsFromDatabase();
    }
    // Returns the record's id, or -1 when saving failed. The sent date comes from the Now kind of
    // CHVDateTime and not from the context's clock.
    int32_t Queue(const char* subject, std::vector<std::string> addresses,
                  const char* sender = "nimbra@example.com", bool perRecipient = false) {
        CNBMailMessage message;
        message.SetSenderName("Nimbra");
        message.SetSenderAddr(sender);
        message.SetSubject(subject);
        message.SetBody("Body of the message.");
        message.SetMsgPerRecp(perRecipient);
        message.SetSent(CHVDateTime(CHVBaseDateTime::kKindNow));
        for (const std::string& address : addresses) {
            message.AddRecipient("", address.c_str(), kMailAddressInternet, 1);
        }
        return m_db.SaveMailMessageRecord(&message);
    }
    // The messages are cloned because the list ends with this call. Its positions start at 1.
    std::vector<std::unique_ptr<CNBMailMessage>> Queued() {
        CNBMailMessageList list;
        EXPECT_TRUE(m_db.ReadAllMailMessagesIntoList(&list));
        std::vector<std::unique_ptr<CNBMailMessage>> messages;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            messages.push_back(list.GetMessageAt(i)->Clone());
        }
        return messages;
    }
    // The thread as it starts, with its first minute behind it.
    void BeginPastFirstMinute() {
        // The clock moves after Begin, by one second more than the minute.
        // NothingGoesOutInTheFirstMinute checks both sides of that limit, at 59 and at 61 seconds.
        m_processing->Begin();
        m_context.Advance(61);
    }
    static bool Logged(const nb_log_test::LogCapture& log, const std::string& text) {
        const auto lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // Declared in the order of dependence: members are destroyed from the last to the first, so
    // the thread objects go before the context, and the database before its location.
    std::unique_ptr<nb_server_db_test::NBServerDbLocation> m_location;
    nb_server_db_test::NBTestServerDB m_db;
    CMailSendContext m_context;
    std::unique_ptr<CMaintThreadServerInterface> m_owner;
    std::unique_ptr<CMaintThreadServerProcessing> m_processing;
};

}  // namespace nb_mail_send_test

using namespace nb_mail_send_test;

TEST_P(MailSendTest, TheQueueDrainsOverOneConnection) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    UseHost(server.HostOption());
    Queue("one", {"a@example.com"});
    Queue("two", {"b@example.com", "c@example.com"});
    Queue("three", {"d@example.com"});
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    // The server runs beside the test, so its record of the mails is waited for before anything is
    // counted.
    ASSERT_TRUE(server.WaitForMails(3));
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_TRUE(Queued().empty());
    // The next pass finds nothing and stops looking.
    m_processing->PerformSendMail();
    EXPECT_FALSE(m_processing->IsMailWaiting());
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_P(MailSendTest, NothingGoesOutInTheFirstMinute) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    UseHost(server.HostOption());
    Queue("early", {"a@example.com"});
    m_processing->Begin();
    m_context.Advance(59);
    // At 59 seconds the pass must neither connect nor forget the mail: IsMailWaiting stays true,
    // and the pass at 59 + 2 = 61 seconds sends it.
    m_processing->RunPass();
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(m_processing->IsMailWaiting());
    m_context.Advance(2);
    m_processing->RunPass();
    EXPECT_TRUE(server.WaitForMails(1));
    EXPECT_TRUE(Queued().empty());
}

TEST_P(MailSendTest, AFailedConnectionMovesOnlyTheRetryTime) {
    NBSmtpScriptPeer peer;
    // The peer refuses in its greeting, so the failure comes before any message is offered.
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        return line == "<connect>" ? "554 go away\r\n" : "";
    }));
    UseHost("127.0.0.1:" + std::to_string(peer.Port()));
    Queue("kept", {"a@example.com"});
    nb_log_test::LogCapture log;
    BeginPastFirstMinute();
    // The waits after the 1st to 6th failure, in minutes.
    const int32_t waits[] = {5, 15, 30, 60, 60, 60};
    int connections = 0;
    // In the first round the send fails at 12:01:01 and the next is due at 12:06:01. After 299
    // seconds it is 12:06:00 and no connection may follow; two more seconds make it 12:06:02, and
    // the next round must connect. From the fourth failure on the wait stays at 60 minutes.
    for (const int32_t wait : waits) {
        m_processing->PerformSendMail();
        ASSERT_EQ(peer.Connections(), ++connections);
        CHVDateTime due = m_context.m_now;
        due.AddSeconds(wait * 60, 1);
        EXPECT_EQ(m_processing->GetSmtpRetry().m_time.Compare(due, true), 0) << wait;
        // Not before the retry time.
        m_context.Advance(wait * 60 - 1);
        m_processing->PerformSendMail();
        ASSERT_EQ(peer.Connections(), connections);
        m_context.Advance(2);
    }
    EXPECT_TRUE(Logged(log,
                       "3 Sending email failed while logging into the SMTP server.  The SMTP "
                       "host's reply code to the connection was 554"));
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    // A refused connection says nothing about the message, so neither its count of tries nor its
    // last try changes; only the thread's own retry time moves.
    EXPECT_EQ(queued[0]->GetNumOfTries(), 0);
    EXPECT_FALSE(queued[0]->GetLastTry().IsSet());

    // A reload of the options forgets the failures.
    m_processing->PerformReadOptionsFromDatabase();
    EXPECT_EQ(m_processing->GetSmtpRetry().m_count, 0);
    EXPECT_FALSE(m_processing->GetSmtpRetry().m_time.IsSet());
}

TEST_P(MailSendTest, AFailedSendCountsAnAttemptAndKeepsTheMessage) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::Plain)) << server.Error();
    // The attempt flag parts two kinds of failure. A bad reply to MAIL or to the body counts
    // against the message, whether 451 or 550; a failed login does not, as no message was offered
    // yet.
    const struct {
        const char* sender;
        const char* password;
        const char* warning;
        bool attempt;
    } cases[] = {
        {"mailfail4@example.com", NBSmtpFixture::kPassword,
         "3 Sending email via SMTP failed due to a send error.  The SMTP host's reply code to the "
         "MAIL command was 451",
         true},
        {"mailfail5@example.com", NBSmtpFixture::kPassword, "MAIL command was 550", true},
        {"datafail@example.com", NBSmtpFixture::kPassword,
         "After sending the message body, the SMTP host's reply code was 554", true},
        {"nimbra@example.com", "wrong",
         "3 Sending email failed while logging into the SMTP server.  Authentication of the SMTP "
         "username/password was unsuccessful.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        // User and password are set before UseHost, which makes the thread read them. That reload
        // also clears a retry time left by an earlier case.
        m_context.m_options.m_strSmtpUserName.Assign(NBSmtpFixture::kUser);
        m_context.m_options.m_strSmtpPassword.Assign(c.password);
        UseHost(server.HostOption());
        const int32_t id = Queue("fails", {"a@example.com"}, c.sender);
        nb_log_test::LogCapture log;
        BeginPastFirstMinute();
        m_processing->PerformSendMail();
        EXPECT_TRUE(Logged(log, c.warning));
        // No password, no AUTH line in the log.
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find(NBSmtpFixture::kPassword), std::string::npos);
            EXPECT_EQ(line.find("AUTH PLAIN "), std::string::npos);
        }
        const auto queued = Queued();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->GetRecordID(), id);
        EXPECT_EQ(queued[0]->GetNumOfTries(), c.attempt ? 1 : 0);
        EXPECT_EQ(queued[0]->GetLastTry().IsSet(), c.attempt);
        EXPECT_EQ(queued[0]->GetRecipientCount(), 1);
        // A failed message waits an hour; the queue shows nothing to send.
        CNBMailMessage next;
        // After the failed login no attempt was counted, so the queue still offers the message at
        // once; in the other cases it does not.
        EXPECT_EQ(m_db.GetNextMailMessageToSend(&next, 0, true), !c.attempt);
        // The message is removed so that the next case starts with an empty queue; otherwise its
        // check for a single message would fail.
        CAdvDynamicArray remove(4);
        remove.AddUnique(id);
        ASSERT_TRUE(m_db.ProcessMailMessages(&remove, true));
    }
    EXPECT_TRUE(server.ReadMails().empty());
}

TEST_P(MailSendTest, TheFourthFailedAttemptIsTheLast) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    UseHost(server.HostOption());
    Queue("fails", {"a@example.com"}, "mailfail5@example.com");
    BeginPastFirstMinute();
    // The fifth pass leaves the count at 4, which shows that the message is not tried again.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        m_processing->PerformSendMail();
        auto queued = Queued();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->GetNumOfTries(), std::min(attempt, 4)) << attempt;
        // The hour between attempts passes.
        CHVDateTime earlier(CHVBaseDateTime::kKindNow);
        // The stored last try is put back by 61 minutes, just over the hour, so the row looks old
        // enough while the context's clock stands still.
        earlier.AddSeconds(-61 * 60, 1);
        queued[0]->SetLastTry(earlier);
        m_db.SaveMailMessageChanges(queued[0].get());
    }
    CNBMailMessage next;
    // The last try is again over an hour old here, so only the count of four keeps the message
    // back.
    EXPECT_FALSE(m_db.GetNextMailMessageToSend(&next, 0, false));
}

TEST_P(MailSendTest, ARefusedRecipientKeepsItsRowAndTheOthersAreServed) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    UseHost(server.HostOption());
    Queue("partly", {"a@example.com", "refuse@example.com"});
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    ASSERT_TRUE(server.WaitForMails(1));
    // One refused address does not spoil the mail: the accepted one gets it, and its row leaves
    // the queue.
    EXPECT_EQ(server.ReadMails()[0].m_recipients, std::vector<std::string>{"a@example.com"});
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    ASSERT_EQ(queued[0]->GetRecipientCount(), 1);
    // Position 1 is the first recipient. The mark sits on the recipient and not on the message,
    // whose count of tries stays 0; with no other recipient left, the queue no longer offers the
    // message.
    const CNBMailRecipient* kept = queued[0]->GetRecipients().GetRecipientAt(1);
    EXPECT_STREQ(kept->GetAddress().GetText(), "refuse@example.com");
    EXPECT_TRUE(kept->CouldNotSend());
    EXPECT_EQ(queued[0]->GetNumOfTries(), 0);
    CNBMailMessage next;
    EXPECT_FALSE(m_db.GetNextMailMessageToSend(&next, 0, true));
}

TEST_P(MailSendTest, OneMessagePerRecipientAndConnectionMakesThreeConnections) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    m_context.m_options.m_bOneEmailPerConnection = true;
    UseHost(server.HostOption());
    // One message with three recipients, to be sent once for each. With one message per connection
    // that makes three connections, each mail naming a single recipient.
    Queue("each", {"a@example.com", "b@example.com", "c@example.com"}, "nimbra@example.com", true);
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    ASSERT_TRUE(server.WaitForMails(3));
    EXPECT_EQ(server.ConnectionCount(), 3);
    const auto mails = server.ReadMails();
    for (size_t i = 0; i < mails.size(); ++i) {
        EXPECT_EQ(mails[i].m_recipients.size(), 1u);
    }
    EXPECT_TRUE(Queued().empty());
}

TEST_P(MailSendTest, MessagesForOtherTransportsAreNotOfferedToSmtp) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    UseHost(server.HostOption());
    // Built by hand because Queue gives every recipient an Internet address, and this one needs
    // the MAPI kind.
    CNBMailMessage message;
    message.SetSenderAddr("nimbra@example.com");
    message.SetSubject("mapi only");
    message.AddRecipient("", "Kim Lee", kMailAddressMAPI, 1);
    ASSERT_NE(m_db.SaveMailMessageRecord(&message), -1);
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    // The message must stay queued as well: a transport that cannot serve a recipient may not drop
    // it.
    EXPECT_TRUE(server.ReadMails().empty());
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_P(MailSendTest, TheMapiOptionHandsEachMessageToTheSubmissionProgram) {
    // A submission program that keeps what it reads, one file a run.
    NBTempFolder folder;
    const std::string program = folder.Root() + "/sendmail";
    // In the script $0 is the program's own path and $$ the process id of the shell, so each run
    // writes a file of its own beside the program.
    WriteWholeFile(program, "#!/bin/sh\ncat > \"$0.$$\"\n");
    // Without the execute bit the program could not be started.
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    m_context.m_options.m_bSmtpEnabled = false;
    m_context.m_options.m_bMapiEnabled = true;
    m_context.m_strSendmail = program;
    // No SMTP host is needed here, so the options are read directly instead of through UseHost.
    m_processing->PerformReadOptionsFromDatabase();
    Queue("first", {"a@example.com"});
    Queue("second", {"b@example.com", "c@example.com"});
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    EXPECT_TRUE(Queued().empty());
    std::vector<std::string> mails;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) {
        // The program lies in the same folder as its output and is not a mail.
        if (entry.path().filename() != "sendmail") {
            mails.push_back(ReadWholeFile(entry.path().string()));
        }
    }
    ASSERT_EQ(mails.size(), 2u);
    // Directory order is unspecified, so the mail with the subject "first" is moved to the front
    // before the checks by index.
    std::sort(mails.begin(), mails.end(), [](const std::string& a, const std::string& b) {
        return a.find("Subject: first") != std::string::npos &&
               b.find("Subject: first") == std::string::npos;
    });
    // Lines end in a bare LF here, and the recipients of one message share a single To line.
    EXPECT_NE(mails[0].find("\nTo: <a@example.com>\n"), std::string::npos) << mails[0];
    EXPECT_NE(mails[1].find("\nTo: <b@example.com>, <c@example.com>\n"), std::string::npos)
        << mails[1];
}

TEST_P(MailSendTest, AMissingSubmissionProgramMovesOnlyTheMapiRetryTime) {
    m_context.m_options.m_bSmtpEnabled = false;
    m_context.m_options.m_bMapiEnabled = true;
    m_processing->PerformReadOptionsFromDatabase();
    Queue("kept", {"a@example.com"});
    nb_log_test::LogCapture log;
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    EXPECT_TRUE(Logged(log,
                       "3 Sending email failed due to an MAPI initialization error.  The mail "
                       "submission program is not available: /nonexistent/sendmail"));
    // Each transport keeps its own retry count, so a missing program does not hold up SMTP.
    EXPECT_EQ(m_processing->GetMapiRetry().m_count, 1);
    EXPECT_EQ(m_processing->GetSmtpRetry().m_count, 0);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->GetNumOfTries(), 0);
}

// Tests declared below this line take part too, since googletest pairs a suite's parameters with
// its tests at program start.
NB_BOTH_BACK_ENDS(MailSendTest);

TEST_P(MailSendTest, AShutdownStopsTheWalkAndLeavesTheRestQueued) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    UseHost(server.HostOption());
    Queue("one", {"a@example.com"});
    Queue("two", {"b@example.com"});
    Queue("three", {"c@example.com"});
    // The shutdown begins once the first mail is delivered.
    m_context.m_shuttingDown = [&server] { return !server.ReadMails().empty(); };
    BeginPastFirstMinute();
    // The thread has to ask about the shutdown between two messages: the first is delivered and
    // leaves the queue, the other two stay without a counted attempt.
    m_processing->PerformSendMail();
    EXPECT_EQ(server.ReadMails().size(), 1u);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    for (const auto& message : queued) {
        EXPECT_EQ(message->GetNumOfTries(), 0);
    }
}

// Only PostgreSQL can be made to refuse the delete (a trigger), as a lost
// connection would.
TEST_P(MailSendTest, RecipientRowsThatCannotBeRemovedEndThePass) {
    if (GetParam() != NBBackEnd::kPostgres) {
        GTEST_SKIP() << "the native tables cannot be made to refuse a delete";
    }
    // The cast holds because SetUp creates this type for the PostgreSQL back end, and the test has
    // skipped the other one.
    const auto& pg = static_cast<nb_server_db_test::NBPgServerDb&>(*m_location).Pg();
    // The trigger raises an error on each row deleted from MAILRECP. Saving still works, so the
    // messages can be queued and sent, and the failure comes only when a served recipient is to be
    // removed.
    ASSERT_TRUE(pg.Exec(
        "CREATE FUNCTION nb_refuse_recipient_delete() RETURNS trigger AS $$ BEGIN RAISE "
        "EXCEPTION 'refused'; END $$ LANGUAGE plpgsql; CREATE TRIGGER nb_refuse_recipient "
        "BEFORE DELETE ON MAILRECP FOR EACH ROW EXECUTE FUNCTION nb_refuse_recipient_delete()"));
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    m_context.m_options.m_bOneEmailPerConnection = true;
    UseHost(server.HostOption());
    Queue("one", {"a@example.com"});
    Queue("two", {"b@example.com"});
    // Without a stop the same mail went out again and again: end it there.
    m_context.m_shuttingDown = [&server] { return server.ReadMails().size() >= 3; };
    nb_log_test::LogCapture log;
    BeginPastFirstMinute();
    m_processing->PerformSendMail();
    const auto mails = server.ReadMails();
    // Exactly one mail may arrive. The delivered message still has its row, so going on would send
    // it again, and the pass must end before the second message too.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].m_recipients, std::vector<std::string>{"a@example.com"});
    EXPECT_TRUE(Logged(log, "its recipients could not be removed from the mail queue"));
    const auto queued = Queued();
    // Both messages remain, the delivered one included, and the failed delete is not counted as an
    // attempt to send.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->GetNumOfTries(), 0);
}
