// The SMTP transport against aiosmtpd (PLAIN, LOGIN, CRAM-MD5, STARTTLS,
// refusals) and against a scripted peer for the replies aiosmtpd will not
// give. What arrives is compared with bytes written out by hand.
#include "server/app/mail/smtp_mail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/mail/mail_message.h"
#include "server/app/mail/smtp_script_peer_test_support.h"
#include "tests/support/free_port.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_smtp_mail_test {

// Thursday 5 March 2026, 14:07:09 UTC.
constexpr time_t kSmtpMarch = 1772719629;

// The expected Date header ends in +0000 and the expected Message-Id carries 140709, so a test
// that compares whole headers holds one of these while it sends.
class SmtpZone {
public:
    // m_env is built before the constructor body runs, so tzset() reads the environment with TZ
    // already given as UTC.
    SmtpZone() : m_env("TZ", std::string("UTC")) { tzset(); }
    ~SmtpZone() { tzset(); }

private:
    NBScopedEnv m_env;
};

// The defaults match the envelope and headers in kSmtpPlainData. The recipient added here is
// number 1, since GetRecipientAt() counts from 1 in these tests, and those a test adds itself
// follow as 2, 3 and so on.
std::unique_ptr<CNBMailMessage> SmtpMessage(const char* to = "kim@example.com", bool html = false) {
    auto holder = std::make_unique<CNBMailMessage>();
    CNBMailMessage& message = *holder;
    message.SetSenderName("Nimbra Server");
    message.SetSenderAddr("nimbra@example.com");
    message.SetSubject("Issue 42 changed");
    // Both bodies break lines with a lone CR and have a line that starts with a dot.
    // "Hello\r.start\rend" must arrive as three lines ending in CR LF, with a single dot before
    // "start", which checks line-end conversion and dot-stuffing together.
    message.SetBody(html ? "<p>Seen &lt;done&gt;</p>\r.start"
                         : "Hello\r.start\r"
                           "end");
    message.SetHTML(html);
    message.AddRecipient("Kim Lee", to, kMailAddressInternet, 1);
    return holder;
}

// The number after the time stamp differs from message to message, so it is replaced with N before
// comparing: "<20260305140709.17%" becomes "<20260305140709.N%". Data without that pattern comes
// back unchanged and then fails the comparison, so the shape of the id is tested as well.
std::string SmtpWithoutCounter(const std::string& data) {
    return std::regex_replace(data, std::regex("(Message-Id: <\\d{14}\\.)\\d+%"), "$1N%");
}

// What aiosmtpd hands over after it undid the dot-stuffing.
const char kSmtpPlainData[] =
    "Date: Thu, 05 Mar 2026 14:07:09 +0000\r\n"
    "To: \"Kim Lee\" <kim@example.com>\r\n"
    "X-Mailer: Nimbra SMTP\r\n"
    "From: \"Nimbra Server\" <nimbra@example.com>\r\n"
    "Message-Id: <20260305140709.N%nimbra@example.com>\r\n"
    "Subject: Issue 42 changed\r\n"
    "Content-Type: text/plain; charset=windows-1252\r\n"
    "\r\n"
    "Hello\r\n"
    ".start\r\n"
    "end\r\n";

// One HTML body yields two parts. In the plain part the tags are gone and "&lt;done&gt;" reads
// "<done>"; in the HTML part the entities stay and the text is wrapped in <HTML>. The blank lines
// around the boundaries are part of the comparison.
const char kSmtpHtmlData[] =
    "Date: Thu, 05 Mar 2026 14:07:09 +0000\r\n"
    "To: \"Kim Lee\" <kim@example.com>\r\n"
    "X-Mailer: Nimbra SMTP\r\n"
    "From: \"Nimbra Server\" <nimbra@example.com>\r\n"
    "Message-Id: <20260305140709.N%nimbra@example.com>\r\n"
    "Subject: Issue 42 changed\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/alternative; boundary=\"==HVAlternativeBoundary_$2003\"\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "--==HVAlternativeBoundary_$2003\r\n"
    "Content-Type: text/plain; charset=windows-1252\r\n"
    "\r\n"
    "Seen <done>\r\n"
    ".start\r\n"
    "\r\n"
    "--==HVAlternativeBoundary_$2003\r\n"
    "Content-Type: text/html; charset=windows-1252\r\n"
    "\r\n"
    "<HTML><p>Seen &lt;done&gt;</p>\r\n"
    ".start</HTML>\r\n"
    "--==HVAlternativeBoundary_$2003--\r\n"
    "\r\n";

// Date and Message-Id both come from the clock, so it must be set before the message is sent for
// the two to match the expected bytes.
void SmtpFixedClock(CSMTPMail& smtp) {
    smtp.SetClock([] { return kSmtpMarch; });
}

// A substring match, so a test can give just the telling part of a line, and text the capture puts
// around it does not matter.
bool SmtpLogHas(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The scripted peer's answers for a server offering the given EHLO lines
// and taking AUTH PLAIN, LOGIN and CRAM-MD5.
std::string SmtpScriptedAuthAnswer(const std::string& line, const std::string& ehlo) {
    // rfind(text, 0) == 0 is a prefix test: the search may match only at position 0. The host name
    // that follows EHLO therefore plays no part.
    if (line.rfind("EHLO", 0) == 0) {
        return ehlo;
    }
    // AUTH LOGIN takes two rounds. This 334 asks for the user name, and the answer to the name
    // line below asks for the password.
    if (line == "AUTH LOGIN") {
        return "334 VXNlcm5hbWU6\r\n";
    }
    if (line == "dXNlcg==") {  // "user"
        return "334 UGFzc3dvcmQ6\r\n";
    }
    if (line == "AUTH CRAM-MD5") {
        return "334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n";
    }
    // The final step of each mechanism ends here with 235: PLAIN with its credentials on the
    // command line, the password line of LOGIN, and the CRAM-MD5 answer, of which only the start
    // is compared.
    if (line.rfind("AUTH PLAIN", 0) == 0 || line == "cGFzcw==" || line.rfind("dXNlciA", 0) == 0) {
        return "235 ok\r\n";
    }
    // An empty answer makes the peer use its default, so the greeting, MAIL, RCPT, DATA and QUIT
    // need no entries here.
    return "";
}

}  // namespace nb_smtp_mail_test

using namespace nb_smtp_mail_test;

// ---- against aiosmtpd

TEST(SmtpMailTest, EachMechanismDeliversTheExactBytes) {
    SmtpZone zone;
    // The modes alternate between the plain and the HTML body, so both expected texts are checked,
    // each in two modes. Only the StartTls row expects an encrypted connection.
    const struct {
        NBSmtpFixture::Mode mode;
        bool html;
        bool tls;
    } cases[] = {
        {NBSmtpFixture::Mode::Plain, false, false},
        {NBSmtpFixture::Mode::Login, true, false},
        {NBSmtpFixture::Mode::CramMd5, false, false},
        {NBSmtpFixture::Mode::StartTls, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each row gets its own server, so the count of exactly one mail below cannot include a
        // mail from an earlier row.
        NBSmtpFixture server;
        ASSERT_TRUE(server.Start(c.mode)) << server.Error();
        CSMTPMail smtp;
        SmtpFixedClock(smtp);
        NBMailTlsSettings tls;
        tls.m_strCACertFile = server.CACertFile();
        // The settings must be in place before Open(), because STARTTLS and the certificate check
        // take place inside it.
        smtp.SetTlsSettings(tls);
        ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, NBSmtpFixture::kUser,
                              NBSmtpFixture::kPassword))
            << smtp.GetLastErrorText().GetText();
        EXPECT_EQ(smtp.IsEncrypted(), c.tls);
        auto messageHolder = SmtpMessage("kim@example.com", c.html);
        CNBMailMessage& message = *messageHolder;
        ASSERT_TRUE(smtp.SendMailMessage(message)) << smtp.GetLastErrorText().GetText();
        smtp.Close();
        // The mail is taken in by a separate server, so the test waits for it to be recorded
        // before it reads the list.
        ASSERT_TRUE(server.WaitForMails(1));
        const auto mails = server.ReadMails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].m_strMailFrom, "nimbra@example.com");
        EXPECT_EQ(mails[0].m_recipients, std::vector<std::string>{"kim@example.com"});
        EXPECT_EQ(mails[0].m_strAuthUser, NBSmtpFixture::kUser);
        EXPECT_EQ(mails[0].m_bTls, c.tls);
        EXPECT_EQ(SmtpWithoutCounter(mails[0].m_strData), c.html ? kSmtpHtmlData : kSmtpPlainData);
        // The credentials cross only as the mechanism's own lines.
        EXPECT_EQ(server.ReadCommandLog().find(NBSmtpFixture::kPassword), std::string::npos);
    }
}

// CRAM-MD5 answers with the user name and an HMAC-MD5 of the server's challenge, keyed with the
// password. With challenge, user and password all fixed, the answer line is a constant that can be
// compared in full.
TEST(SmtpMailTest, CramMd5AnswersRfc2195sExample) {
    NBSmtpFixture::Options options;
    options.m_mode = NBSmtpFixture::Mode::CramMd5;
    options.m_strCramChallenge = "<1896.697170952@postoffice.reston.mci.net>";
    options.m_strUser = "tim";
    options.m_strPassword = "tanstaaftanstaaf";
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(options)) << server.Error();
    CSMTPMail smtp;
    ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, "tim", "tanstaaftanstaaf"))
        << smtp.GetLastErrorText().GetText();
    smtp.Close();
    // RFC 2195: "tim b913a602c7eda7a495b4e6e7334d3890" in Base64.
    EXPECT_NE(
        server.ReadCommandLog().find("clear dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw"),
        std::string::npos)
        << server.ReadCommandLog();
}

TEST(SmtpMailTest, AWrongPasswordFailsTheOpenWithTheServersCode) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::Plain)) << server.Error();
    CSMTPMail smtp;
    // The host, port and user are those of a login that works, so the refusal can come from the
    // password alone.
    EXPECT_FALSE(smtp.Open(server.HostOption().c_str(), 25, NBSmtpFixture::kUser, "wrong"));
    EXPECT_EQ(smtp.GetLastErrorCode(), 535);
    // Only the beginning is compared: after the opening quote comes the server's own wording,
    // which the test leaves open.
    EXPECT_EQ(std::string(smtp.GetLastErrorText().GetText())
                  .rfind("Authentication of the SMTP username/password was unsuccessful.  The "
                         "reply code to the AUTH command was 535, but it was expected to be 235.  "
                         "The reply text was \"",
                         0),
              0u)
        << smtp.GetLastErrorText().GetText();
    // A failed login must leave no half-open connection behind for a later send.
    EXPECT_FALSE(smtp.IsOpen());
}

TEST(SmtpMailTest, WithAnUntrustedCertificateNothingFollowsStartTlsInClear) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::StartTls)) << server.Error();
    CSMTPMail smtp;
    NBMailTlsSettings tls;
    // The client is given a CA other than the one the first test uses for this fixture, so the
    // server's certificate cannot be verified and the handshake has to fail.
    tls.m_strCACertFile = server.OtherCACertFile();
    smtp.SetTlsSettings(tls);
    EXPECT_FALSE(
        smtp.Open(server.HostOption().c_str(), 25, NBSmtpFixture::kUser, NBSmtpFixture::kPassword));
    EXPECT_NE(std::string(smtp.GetLastErrorText().GetText()).find("TLS"), std::string::npos);
    const std::string log = server.ReadCommandLog();
    // Log entries for commands sent without encryption begin with "clear ". Searching from one
    // character past the STARTTLS entry skips that entry itself, so a hit means something was sent
    // in clear afterwards.
    const size_t starttls = log.find("clear STARTTLS");
    ASSERT_NE(starttls, std::string::npos) << log;
    EXPECT_EQ(log.find("clear ", starttls + 1), std::string::npos) << log;
    // This covers the whole log, so it also rules out an AUTH sent before STARTTLS or under TLS.
    EXPECT_EQ(log.find("AUTH"), std::string::npos) << log;
    EXPECT_TRUE(server.ReadMails().empty());
}

// One good recipient, one the server refuses and one the client holds back go in the same message.
// The send still succeeds, and the outcome for each is read from its CouldNotSend() mark.
TEST(SmtpMailTest, ARefusedRecipientIsMarkedAndLeftOutOfTo) {
    SmtpZone zone;
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    CSMTPMail smtp;
    ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, "", ""));
    auto messageHolder = SmtpMessage();
    CNBMailMessage& message = *messageHolder;
    message.AddRecipient("No One", "refuse-me@example.com", kMailAddressInternet, 1);
    // An address with a line break never reaches the server.
    message.AddRecipient("", "x@example.com>\r\nRCPT TO:<y@example.com", kMailAddressInternet, 1);
    ASSERT_TRUE(smtp.SendMailMessage(message));
    smtp.Close();
    EXPECT_FALSE(message.GetRecipients().GetRecipientAt(1)->CouldNotSend());
    EXPECT_TRUE(message.GetRecipients().GetRecipientAt(2)->CouldNotSend());
    EXPECT_TRUE(message.GetRecipients().GetRecipientAt(3)->CouldNotSend());
    ASSERT_TRUE(server.WaitForMails(1));
    const auto mails = server.ReadMails();
    EXPECT_EQ(mails[0].m_recipients, std::vector<std::string>{"kim@example.com"});
    // The line breaks on both sides pin the complete To line, so neither of the other two
    // recipients can be in it. This works because RCPT comes before DATA: the refusals are known
    // when the header is sent.
    EXPECT_NE(mails[0].m_strData.find("\r\nTo: \"Kim Lee\" <kim@example.com>\r\n"),
              std::string::npos);
    // Sent as it stands, the third address would have ended its own line and begun a second RCPT
    // command, which would show up in the log.
    EXPECT_EQ(server.ReadCommandLog().find("y@example.com"), std::string::npos);
}

// aiosmtpd refuses a line past 1000 characters ("500 Line too long."), as
// strict relays do: long To, From and Subject headers must be folded.
TEST(SmtpMailTest, AMailToManyRecipientsGoesWholeWithFoldedHeaders) {
    SmtpZone zone;
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    CSMTPMail smtp;
    ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, "", ""));
    auto messageHolder = SmtpMessage();
    CNBMailMessage& message = *messageHolder;
    std::string subject = "Issue 42 changed:";
    std::string sender = "Nimbra";
    // The 150 words bring the subject to 1257 characters and the sender's name to 1396, so each is
    // past the 1000 limit on its own.
    for (int i = 0; i < 150; ++i) {
        subject += " field" + std::to_string(i);
        sender += " Server" + std::to_string(i);
    }
    message.SetSubject(subject.c_str());
    message.SetSenderName(sender.c_str());
    std::vector<std::string> expected = {"kim@example.com"};
    // An entry in To takes about 50 characters, so the 41 recipients come to about 2000 and this
    // header needs folding as well.
    for (int i = 0; i < 40; ++i) {
        const std::string address = "recipient.number." + std::to_string(i) + "@example.com";
        message.AddRecipient(("Recipient " + std::to_string(i)).c_str(), address.c_str(),
                             kMailAddressInternet, 1);
        expected.push_back(address);
    }
    ASSERT_TRUE(smtp.SendMailMessage(message)) << smtp.GetLastErrorText().GetText();
    smtp.Close();
    ASSERT_TRUE(server.WaitForMails(1));
    const auto mails = server.ReadMails();
    // The comparison covers the order too: the RCPT commands must follow the order in which the
    // recipients were added.
    EXPECT_EQ(mails[0].m_recipients, expected);
    std::string data = mails[0].m_strData;
    // Undoes the folding: the two characters CR LF go and the space after them stays, so
    // "field9\r\n field10" becomes "field9 field10". The next search starts at the same offset,
    // which now holds that space.
    for (size_t at = data.find("\r\n "); at != std::string::npos; at = data.find("\r\n ", at)) {
        data.erase(at, 2);
    }
    // The match against the original subject shows that folding broke lines only at existing
    // spaces and neither added nor lost a character.
    EXPECT_NE(data.find("\r\nSubject: " + subject + "\r\n"), std::string::npos);
    EXPECT_NE(data.find("\r\nFrom: \"" + sender + "\" <nimbra@example.com>\r\n"),
              std::string::npos);
    EXPECT_NE(data.find(", \"Recipient 39\" <recipient.number.39@example.com>\r\n"),
              std::string::npos);
}

// The first message gets as far as MAIL before its only recipient is refused. A server rejects a
// second MAIL inside an open transaction, so the next send on this connection works only if the
// first transaction was ended.
TEST(SmtpMailTest, AMessageNoneOfWhoseRecipientsIsTakenDoesNotBlockTheNext) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    CSMTPMail smtp;
    ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, "", ""));
    auto refusedHolder = SmtpMessage("refuse@example.com");
    CNBMailMessage& refused = *refusedHolder;
    // True here means the exchange with the server went through, not that anyone got the mail. A
    // caller has to look at CouldNotSend() to learn that.
    EXPECT_TRUE(smtp.SendMailMessage(refused));
    EXPECT_TRUE(refused.GetRecipients().GetRecipientAt(1)->CouldNotSend());
    auto nextHolder = SmtpMessage();
    CNBMailMessage& next = *nextHolder;
    EXPECT_TRUE(smtp.SendMailMessage(next))
        << next.GetSubject().GetText() << " " << smtp.GetLastErrorText().GetText();
    smtp.Close();
    EXPECT_TRUE(server.WaitForMails(1));
}

TEST(SmtpMailTest, RefusedMailAndDataGiveThePartsTexts) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    // Each row fails at a different stage: temporary and permanent refusal of MAIL, refusal after
    // the body, and a sender address with a space. The last reports code 0, as no server reply is
    // behind it.
    const struct {
        const char* sender;
        const char* start;
        int code;
    } cases[] = {
        {"mailfail4@example.com",
         "The SMTP host's reply code to the MAIL command was 451, but "
         "it was expected to be 250.  The reply text was \"",
         451},
        {"mailfail5@example.com", "The SMTP host's reply code to the MAIL command was 550", 550},
        {"datafail@example.com",
         "After sending the message body, the SMTP host's reply code was 554, but it was "
         "expected to be 250.",
         554},
        {"bad sender@example.com", "The sender's address is not valid.", 0},
    };
    for (const auto& c : cases) {
        // A new connection for each row keeps a refused transaction or an old error text from
        // affecting the next one.
        CSMTPMail smtp;
        ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, "", ""));
        auto messageHolder = SmtpMessage();
        CNBMailMessage& message = *messageHolder;
        message.SetSenderAddr(c.sender);
        EXPECT_FALSE(smtp.SendMailMessage(message));
        EXPECT_EQ(std::string(smtp.GetLastErrorText().GetText()).rfind(c.start, 0), 0u)
            << smtp.GetLastErrorText().GetText();
        EXPECT_EQ(smtp.GetLastErrorCode(), c.code);
        smtp.Close();
    }
}

// SMTP allows MAIL FROM:<>, which bounces use, so an empty sender must not be treated like the
// invalid address in the test above.
TEST(SmtpMailTest, AnEmptySenderGoesAsTheNullReversePath) {
    NBSmtpFixture server;
    ASSERT_TRUE(server.Start(NBSmtpFixture::Mode::NoAuth)) << server.Error();
    CSMTPMail smtp;
    ASSERT_TRUE(smtp.Open(server.HostOption().c_str(), 25, "", ""));
    auto holder = SmtpMessage();
    holder->SetSenderAddr("");
    EXPECT_TRUE(smtp.SendMailMessage(*holder)) << smtp.GetLastErrorText().GetText();
    smtp.Close();
    ASSERT_TRUE(server.WaitForMails(1));
    EXPECT_EQ(server.ReadMails()[0].m_strMailFrom, "<>");
}

TEST(SmtpMailTest, AnUnreachableServerFailsTheOpen) {
    CSMTPMail smtp;
    const int32_t port = NBFreeLoopbackPort();
    // A port in the host string wins over the port argument: the expected error names this port
    // and not 25, and gives the host without it.
    const std::string host = "127.0.0.1:" + std::to_string(port);
    EXPECT_FALSE(smtp.Open(host.c_str(), 25, "", ""));
    EXPECT_EQ(
        std::string(smtp.GetLastErrorText().GetText())
            .rfind("Unable to establish the socket connection to port " + std::to_string(port) +
                       " on host 127.0.0.1.  Please verify the host IP address is correct.",
                   0),
        0u)
        << smtp.GetLastErrorText().GetText();
    // 70000 is above 65535, the highest TCP port, so the open must fail here too.
    EXPECT_FALSE(smtp.Open("127.0.0.1:70000", 25, "", ""));
}

// ---- against the scripted peer

TEST(SmtpMailTest, TheServersWordsPickTheMechanism) {
    // Where several known mechanisms are offered, the first one listed is used. The "AUTH=" form
    // counts in row three, on the last line of the reply, but not in row four, where SIZE follows.
    // Offering only unknown mechanisms fails the open when a user is given, and AUTH later in a
    // line is no offer. After a 502 the open succeeds without logging in.
    const struct {
        const char* ehlo;
        const char* user;
        bool opens;
        const char* firstAuth;  // the start of the first AUTH line, "" for none
    } cases[] = {
        {"250-peer\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n", "user", true, "AUTH LOGIN"},
        {"250-peer\r\n250 AUTH CRAM-MD5 PLAIN\r\n", "user", true, "AUTH CRAM-MD5"},
        {"250-peer\r\n250 AUTH=PLAIN LOGIN\r\n", "user", true, "AUTH PLAIN "},
        {"250-peer\r\n250-AUTH=PLAIN\r\n250 SIZE 100\r\n", "user", true, ""},
        {"250-peer\r\n250 AUTH GSSAPI NTLM\r\n", "user", false, ""},
        {"250-peer\r\n250 AUTH GSSAPI NTLM\r\n", "", true, ""},
        {"250-auth.example.com AUTH PLAIN\r\n250 SIZE 100\r\n", "user", true, ""},
        {"502 not here\r\n", "user", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ehlo);
        NBSmtpScriptPeer peer;
        const std::string ehlo = c.ehlo;
        ASSERT_TRUE(peer.Start(
            [ehlo](const std::string& line, int) { return SmtpScriptedAuthAnswer(line, ehlo); }));
        CSMTPMail smtp;
        // A step that gets no answer fails after seconds, so a broken exchange does not hold up
        // the run.
        smtp.SetReplyWaitSeconds(5);
        EXPECT_EQ(smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, c.user,
                            *c.user != '\0' ? "pass" : ""),
                  c.opens)
            << smtp.GetLastErrorText().GetText();
        smtp.Close();
        const auto lines = peer.Lines();
        // The lines are in the order sent, so this finds the mechanism tried first, not a later
        // attempt.
        const auto auth = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("AUTH", 0) == 0;
        });
        if (*c.firstAuth == '\0') {
            // No AUTH line at all may have been sent, even in the rows where a user name was
            // given.
            EXPECT_EQ(auth, lines.end());
        } else {
            ASSERT_NE(auth, lines.end());
            EXPECT_EQ(auth->rfind(c.firstAuth, 0), 0u) << *auth;
        }
        if (!c.opens) {
            EXPECT_STREQ(smtp.GetLastErrorText().GetText(),
                         "The SMTP host does not support any of the SMTP authentication mechanisms "
                         "that we support. We will not be able to perform authentication on this "
                         "SMTP host.");
        }
    }
}

TEST(SmtpMailTest, EhloRefusedFallsBackToHeloWithoutAuthentication) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        if (line.rfind("EHLO", 0) == 0) {
            return "502 EHLO not implemented\r\n";
        }
        // 251 is a success code, though not the expected 250. The client must go on and only log
        // the difference.
        if (line.rfind("HELO", 0) == 0) {
            return "251 odd but fine\r\n";
        }
        return "";
    }));
    nb_log_test::LogCapture log;
    CSMTPMail smtp;
    ASSERT_TRUE(
        smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "user", "pass"));
    EXPECT_FALSE(smtp.UsesEhlo());
    auto messageHolder = SmtpMessage();
    CNBMailMessage& message = *messageHolder;
    EXPECT_TRUE(smtp.SendMailMessage(message));
    smtp.Close();
    const auto lines = peer.Lines();
    // Without this check a short list would make the indexed reads below run past its end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("EHLO", 0), 0u);
    EXPECT_EQ(lines[1].rfind("HELO", 0), 0u);
    // MAIL follows HELO directly, so no AUTH was sent even though Open() was given a user and
    // password.
    EXPECT_EQ(lines[2], "MAIL FROM:<nimbra@example.com>");
    EXPECT_TRUE(SmtpLogHas(log.Lines(),
                           "3 The SMTP host returned an unexpected reply code to the HELO command, "
                           "but we were still able to continue communications with the SMTP "
                           "host.  The reply code was 251, but it was expected to be 250.  The "
                           "reply text was \"odd but fine\"."));
}

TEST(SmtpMailTest, RepliesSplitAcrossReadsWithLoneCrAndManyLinesAreRead) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        if (line == "<connect>") {
            // The literal is split because a hex escape takes in every hex digit that follows:
            // "\x010" would be read as one escape. The pause falls inside the reply code, so the
            // client first reads "22" and then the rest.
            return "22\x01"
                   "0-first\rline\r\n220 second\r\n";
        }
        if (line == "NOOP") {
            // The client sees three bursts: "250-a\rb" with the "25" of the next line, then "0-c",
            // then "251 d" together with a surplus line. The reply ends at the first line with a
            // space after its code.
            return "250-a\rb\r\n25\x01"
                   "0-c\r\n"
                   "\x01"
                   "251 d\r\n"
                   "250 dropped\r\n";
        }
        if (line == "RSET") {
            return "250 next\r\n";
        }
        return "";
    }));
    CSMTPMail smtp;
    ASSERT_TRUE(smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "", ""));
    ASSERT_TRUE(smtp.SendCommand("NOOP"));
    int32_t code = 0;
    CNBString text;
    ASSERT_TRUE(smtp.ReadReply(code, &text));
    // The code is that of the last line, 251, not the 250 of the lines before it. In the text the
    // lone CR is dropped, giving "ab", and the lines are joined with a line feed.
    EXPECT_EQ(code, 251);
    EXPECT_STREQ(text.GetText(), "ab\nc\nd");
    // Bytes after the last line in the same read are not taken as a reply.
    ASSERT_TRUE(smtp.SendCommand("RSET"));
    ASSERT_TRUE(smtp.ReadReply(code, &text));
    // Had the surplus line been kept, this reply would read "dropped", and each later reply would
    // belong to the command before it.
    EXPECT_STREQ(text.GetText(), "next");
    smtp.Close();
}

TEST(SmtpMailTest, AGreetingOtherThan220FailsTheOpen) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        return line == "<connect>" ? "554 no service here\r\n" : "";
    }));
    CSMTPMail smtp;
    EXPECT_FALSE(smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "", ""));
    EXPECT_EQ(smtp.GetLastErrorCode(), 554);
    EXPECT_STREQ(smtp.GetLastErrorText().GetText(),
                 "The SMTP host's reply code to the connection was 554, but it was expected to be "
                 "220.  The reply text was \"no service here\".");
    const auto lines = peer.Lines();
    // After a refused greeting the client must not introduce itself. The peer does not log its own
    // "<connect>" step, so the list holds only what the client sent.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("EHLO", 0) == 0 || l.rfind("HELO", 0) == 0;
    }));
}

TEST(SmtpMailTest, NoReplyAfterHelloFailsTheOpenWithTheFirstSentence) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        // The connection stays open and merely goes quiet, so this is a missing reply, unlike the
        // 502 that leads to HELO. The error text says HELO although the unanswered command is
        // EHLO.
        return line.rfind("EHLO", 0) == 0 ? "<silent>" : "";
    }));
    nb_log_test::LogCapture log;
    CSMTPMail smtp;
    smtp.SetReplyWaitSeconds(1);
    EXPECT_FALSE(smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "", ""));
    EXPECT_STREQ(
        smtp.GetLastErrorText().GetText(),
        "Unable to read the reply code after sending the HELO command to the SMTP server.");
    EXPECT_TRUE(SmtpLogHas(log.Lines(),
                           "3 Unable to read the reply code after sending the HELO "
                           "command to the SMTP server."));
    // The remark about carrying on belongs to an open that succeeds, so it must not appear after
    // one that failed.
    EXPECT_FALSE(SmtpLogHas(log.Lines(), "We were able to continue"));
    EXPECT_FALSE(smtp.IsOpen());
}

TEST(SmtpMailTest, SilencePastTheReplyWaitIsATimeOut) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        // The greeting and EHLO get their default answers, so Open() succeeds and the silence
        // begins with the first command of the message.
        return line.rfind("MAIL", 0) == 0 ? "<silent>" : "";
    }));
    nb_log_test::LogCapture log;
    CSMTPMail smtp;
    smtp.SetReplyWaitSeconds(1);
    ASSERT_TRUE(smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "", ""));
    auto messageHolder = SmtpMessage();
    CNBMailMessage& message = *messageHolder;
    EXPECT_FALSE(smtp.SendMailMessage(message));
    // With no reply there is no code, so the text reports 0 and has no quoted reply. That the
    // cause was a time-out is found only in the log.
    EXPECT_STREQ(smtp.GetLastErrorText().GetText(),
                 "The SMTP host's reply code to the MAIL command was 0, but it was expected to be "
                 "250.");
    EXPECT_TRUE(SmtpLogHas(log.Lines(),
                           "3 Sending an outgoing email failed because the Nimbra Server timed out "
                           "while waiting for the SMTP host's reply."));
    smtp.Close();
}

TEST(SmtpMailTest, AReplyThatDribblesPastItsBoundIsATimeOut) {
    // Each byte comes within the reply wait, the whole greeting after twice it.
    std::string greeting = "220 slow";
    // Forty pauses of 100 ms hold back the closing CR LF for about 4 seconds while a dot arrives
    // every tenth of a second. A limit that started afresh with each byte would not run out at a
    // wait of 1 second.
    for (int i = 0; i < 40; ++i) {
        greeting += "\x01.";
    }
    greeting += "\r\n";
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([greeting](const std::string& line, int) -> std::string {
        return line == "<connect>" ? greeting : "";
    }));
    nb_log_test::LogCapture log;
    CSMTPMail smtp;
    smtp.SetReplyWaitSeconds(1);
    EXPECT_FALSE(smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "", ""));
    EXPECT_EQ(
        std::string(smtp.GetLastErrorText().GetText())
            .rfind("Unable to read the reply code while establishing the socket connection.", 0),
        0u)
        << smtp.GetLastErrorText().GetText();
    EXPECT_TRUE(SmtpLogHas(log.Lines(), "timed out while waiting for the SMTP host's reply."));
}

TEST(SmtpMailTest, AFailedHandshakeSendsNothingMoreInClear) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) -> std::string {
        if (line.rfind("EHLO", 0) == 0) {
            return "250-peer\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n";
        }
        if (line == "STARTTLS") {
            // The text after the 220 arrives where the client expects the server's side of the
            // handshake, so TLS setup fails at once instead of waiting for an answer.
            return "220 go ahead\r\nthis is not a handshake\r\n";
        }
        return "";
    }));
    CSMTPMail smtp;
    smtp.SetReplyWaitSeconds(2);
    EXPECT_FALSE(
        smtp.Open(("127.0.0.1:" + std::to_string(peer.Port())).c_str(), 25, "user", "pass"));
    EXPECT_EQ(std::string(smtp.GetLastErrorText().GetText())
                  .rfind("Unable to set up TLS with the SMTP host.", 0),
              0u)
        << smtp.GetLastErrorText().GetText();
    // The client's own TLS hello may reach the peer before the handshake
    // fails, depending on timing: only a plain command after STARTTLS is a
    // fault.
    const auto lines = peer.Lines();
    // Everything before this point was rightly sent in clear, so the check starts with the line
    // after STARTTLS.
    const auto starttls = std::find(lines.begin(), lines.end(), "STARTTLS");
    ASSERT_NE(starttls, lines.end());
    for (auto line = starttls + 1; line != lines.end(); ++line) {
        for (const char* command :
             {"EHLO", "HELO", "AUTH", "MAIL", "RCPT", "DATA", "RSET", "QUIT"}) {
            // QUIT is in the list too: the client must drop the connection without even a polite
            // goodbye.
            EXPECT_NE(line->rfind(command, 0), 0u) << *line;
        }
    }
}

TEST(SmtpMailTest, CredentialsInClearAreWarnedOncePerStart) {
    NBSmtpScriptPeer peer;
    ASSERT_TRUE(peer.Start([](const std::string& line, int) {
        return SmtpScriptedAuthAnswer(line, "250-peer\r\n250 AUTH PLAIN\r\n");
    }));
    // The mark that the warning was given is shared by all CSMTPMail objects in the process. An
    // earlier test that logged in without TLS may have set it, and the count below would then be
    // 0.
    CSMTPMail::ResetClearCredentialsWarning();
    nb_log_test::LogCapture log;
    const std::string host = "127.0.0.1:" + std::to_string(peer.Port());
    // Two separate objects each log in, yet one warning is expected, which shows that the mark
    // outlives the object that set it.
    for (int i = 0; i < 2; ++i) {
        CSMTPMail smtp;
        ASSERT_TRUE(smtp.Open(host.c_str(), 25, "user", "s3cr3t-pw"));
        smtp.Close();
    }
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("unencrypted") != std::string::npos; }),
              1);
    // Neither the password nor its AUTH line is in the log.
    for (const std::string& line : lines) {
        // The PLAIN line is looked for as well, because it carries the password in Base64, where a
        // search for the plain text finds nothing.
        EXPECT_EQ(line.find("s3cr3t-pw"), std::string::npos) << line;
        EXPECT_EQ(line.find("AUTH PLAIN "), std::string::npos) << line;
    }
}
