/*
 * Checks CNBMailStream and the functions that read its settings, from splitting a host option up
 * to a whole mail sent over TLS. Tests of timing and hang-ups give one end of a socketpair to
 * Attach and play the mail server on the other end, from a thread where both sides have to move at
 * once. The stream owns the end it was given and closes it on failure or destruction, so these
 * tests close pair[1] alone. The MailStreamTls tests talk to an SMTP fixture instead:
 * MailStreamUpToStartTls brings the connection to the point of the hand-shake, StartTls follows,
 * and the fixture's command log shows what went in clear and what under TLS.
 */
#include "server/app/mail/mail_stream.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/log_hook.h"
#include "tests/support/free_port.h"
#include "tests/support/map_settings.h"
#include "tests/support/smtp_suite.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificates.h"

namespace {

// Reads one SMTP reply (up to its last line) off the stream.
std::string MailStreamReply(CNBMailStream& stream) {
    // Returns what has come in so far when a read fails or stays silent for 5 s, so the text can
    // be partial or empty; callers compare its first characters and fail on that. The limit of 100
    // reads ends the loop even if a peer keeps sending without ever finishing a reply.
    std::string text;
    char bytes[512];
    for (int reads = 0; reads < 100; ++reads) {
        const int64_t n = stream.Read(bytes, sizeof bytes, 5000);
        if (n <= 0) {
            break;
        }
        text.append(bytes, static_cast<size_t>(n));
        // Finds the start of the last line. The search begins before the final LF, so that one is
        // not found itself: in "250-a\r\n250 b\r\n" it finds the LF at 6, and the last line starts
        // at 7.
        const size_t lineStart = text.rfind('\n', text.size() - 2);
        const size_t last = lineStart == std::string::npos ? 0 : lineStart + 1;
        // A reply is complete when it ends in CR LF and its last line has a space after the
        // three-digit code; "250-a" announces more lines. In the example above, text[10] is the
        // space that ends the loop. The length check comes first because a read can stop anywhere,
        // even inside the code.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0 &&
            text.size() - last > 3 && text[last + 3] == ' ') {
            break;
        }
    }
    return text;
}

// Connects, greets and asks for STARTTLS; the stream is then ready for the
// hand-shake.
void MailStreamUpToStartTls(CNBMailStream& stream, int port) {
    // The ASSERT macros return from the function they stand in, which is why this helper has to be
    // void.
    ASSERT_EQ(stream.Open("127.0.0.1", port), CNBMailStream::Connect::Ok) << stream.GetErrorText();
    ASSERT_EQ(MailStreamReply(stream).substr(0, 3), "220");
    ASSERT_TRUE(stream.Write("EHLO client.nimbra.test\r\n"));
    const std::string ehlo = MailStreamReply(stream);
    ASSERT_NE(ehlo.find("STARTTLS"), std::string::npos) << ehlo;
    // The fixture offers AUTH under TLS only. The tests below look for it again after the
    // hand-shake, so its absence here is what gives that later check a meaning.
    ASSERT_EQ(ehlo.find("AUTH"), std::string::npos) << "no AUTH offered in clear";
    ASSERT_TRUE(stream.Write("STARTTLS\r\n"));
    // The whole 220 reply is read here. StartTls needs that: clear bytes left in the socket would
    // be taken for the start of the server's hand-shake.
    ASSERT_EQ(MailStreamReply(stream).substr(0, 3), "220");
}

// The port cases sit on both sides of the limits: 1 and 65535 pass, 0 and 65536 do not. A sign,
// trailing letters, a missing port and a second colon are refused as well, rather than cut down to
// something usable.
TEST(MailStream, HostOptionsSplitIntoHostAndPort) {
    struct Case {
        const char* option;
        bool ok;
        const char* host;
        int32_t port;
    } const cases[] = {
        {"mail.nimbra.test", true, "mail.nimbra.test", 25},
        {"  mail.nimbra.test  ", true, "mail.nimbra.test", 25},
        {"127.0.0.1:2525", true, "127.0.0.1", 2525},
        {"relay:1", true, "relay", 1},
        {"relay:65535", true, "relay", 65535},
        {"relay:0", false, "", 0},
        {"relay:65536", false, "", 0},
        {"relay:099999", false, "", 0},
        {"relay:", false, "", 0},
        {":25", false, "", 0},
        {"relay:25x", false, "", 0},
        {"relay:-25", false, "", 0},
        {"a:b:25", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        // Start values that no case expects, so an accepted option passes only if the call has
        // written both outputs. After a refusal the outputs are not looked at.
        std::string host = "unchanged";
        int32_t port = -7;
        EXPECT_EQ(NBSplitMailHost(c.option, 25, host, port), c.ok) << c.option;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.option;
            EXPECT_EQ(port, c.port) << c.option;
        }
    }
}

// A value that is not a plain zero leaves the check on, so a word such as "no" cannot switch it
// off by accident. Blanks around the zero are ignored.
TEST(MailStream, OnlyZeroTurnsTheCertificateCheckOff) {
    struct Case {
        std::map<std::string, std::string> values;
        bool verify;
        const char* caFile;
    } const cases[] = {
        {{}, true, ""},
        {{{"MailTLSVerify", "0"}}, false, ""},
        {{{"MailTLSVerify", " 0 "}}, false, ""},
        {{{"MailTLSVerify", "1"}}, true, ""},
        {{{"MailTLSVerify", "no"}}, true, ""},
        {{{"MailTLSVerify", ""}}, true, ""},
        {{{"MailCACertFile", "/etc/nimbra/ca.pem"}}, true, "/etc/nimbra/ca.pem"},
    };
    for (const Case& c : cases) {
        NBMapSettings settings(c.values);
        const NBMailTlsSettings read = NBReadMailTlsSettings(settings);
        EXPECT_EQ(read.m_bVerify, c.verify);
        EXPECT_EQ(read.m_strCACertFile, c.caFile);
    }
}

// Filled by MailStreamLogHook with the kind and text of each message. A test clears it before
// installing the hook, since it outlives the single test.
std::vector<std::pair<int32_t, std::string>> g_mailStreamLog;

void MailStreamLogHook(int32_t kind, const char* text, int32_t, const char*, const char*) {
    g_mailStreamLog.emplace_back(kind, text);
}

TEST(MailStream, AnUncheckedCertificateIsWarnedOfAtStart) {
    g_mailStreamLog.clear();
    // The hook is process-wide, so the previous one is put back before the results are checked; a
    // failing ASSERT then cannot leave it installed for later tests.
    const NBLogHook previous = SetLogServerMessageHook(MailStreamLogHook);
    NBMapSettings checked;
    NBWarnIfMailTlsUnverified(NBReadMailTlsSettings(checked));
    EXPECT_TRUE(g_mailStreamLog.empty());
    NBMapSettings unchecked(NBMapSettings::Values{{"MailTLSVerify", "0"}});
    NBWarnIfMailTlsUnverified(NBReadMailTlsSettings(unchecked));
    SetLogServerMessageHook(previous);
    ASSERT_EQ(g_mailStreamLog.size(), 1u);
    EXPECT_EQ(g_mailStreamLog[0].first, kLogWarning);
    EXPECT_NE(g_mailStreamLog[0].second.find("MailTLSVerify is 0"), std::string::npos);
}

// Settings that count how often they are read.
class MailStreamCountedSettings : public NBMapSettings {
public:
    using NBMapSettings::NBMapSettings;
    // Counts the call before passing it on, so a lookup of a setting that is not there counts too.
    bool GetValue(const CNBString& name, CNBString& value, int32_t flags) override {
        ++m_nReads;
        return NBMapSettings::GetValue(name, value, flags);
    }
    int m_nReads = 0;
};

// The Warning is logged at start only, so the check it speaks of may not be
// turned off later: the transports get what start read, and nothing reads
// the settings again.
TEST(MailStream, TheTlsSettingsHoldFromStartToEnd) {
    struct Case {
        const char* verify;
        bool checked;
        size_t warnings;
    } const cases[] = {{"1", true, 0}, {"0", false, 1}};
    for (const Case& c : cases) {
        g_mailStreamLog.clear();
        const NBLogHook previous = SetLogServerMessageHook(MailStreamLogHook);
        MailStreamCountedSettings registry(NBMapSettings::Values{
            {"MailTLSVerify", c.verify}, {"MailCACertFile", "/etc/nimbra/ca.pem"}});
        CNBMailTlsStartSettings atStart;
        atStart.Read(registry);
        // Proves that Read goes through the counting override. Without this, the count of zero
        // expected at the end would hold even if nothing were being counted.
        EXPECT_GT(registry.m_nReads, 0);
        registry.m_nReads = 0;
        // Repeated calls of Get have to give the same values without going back to the registry,
        // and without logging the Warning again: for "0" the log still holds exactly one entry
        // afterwards.
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_EQ(atStart.Get().m_bVerify, c.checked) << c.verify;
            EXPECT_EQ(atStart.Get().m_strCACertFile, "/etc/nimbra/ca.pem");
        }
        SetLogServerMessageHook(previous);
        EXPECT_EQ(registry.m_nReads, 0) << c.verify;
        EXPECT_EQ(g_mailStreamLog.size(), c.warnings) << c.verify;
    }
}

// Covers the three results of Read: 0 for silence, with the stream still open; a byte count; and
// -1 once the peer has closed, which closes the stream too.
TEST(MailStream, ReadsWaitTheirBoundAndTellAClosedPeerFromSilence) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CNBMailStream stream;
    stream.Attach(pair[0]);
    char bytes[16];
    EXPECT_EQ(stream.Read(bytes, sizeof bytes, 50), 0) << "silence is not an error";
    EXPECT_TRUE(stream.IsOpen());
    ASSERT_EQ(::write(pair[1], "220 hi\r\n", 8), 8);
    EXPECT_EQ(stream.Read(bytes, sizeof bytes, 1000), 8);
    ::close(pair[1]);
    // The 8 bytes sent before the close were taken by the read above, so this one meets the end of
    // the stream and not leftover data.
    EXPECT_EQ(stream.Read(bytes, sizeof bytes, 1000), -1);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetErrorText(), "The mail server closed the connection.");
    // Writing to a closed stream fails by its result; the caller needs no IsOpen check first.
    EXPECT_FALSE(stream.Write("QUIT\r\n"));
}

TEST(MailStream, WritesAreWholeOrFailWithinTheirBound) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CNBMailStream stream;
    stream.Attach(pair[0]);
    // 8 << 20 is 8,388,608 bytes, far more than a socket pair normally buffers, so Write has to
    // send in parts and wait for the reader in between.
    const std::string big(8 << 20, 'x');
    std::string received;
    std::thread reader([&] {
        char bytes[65536];
        for (ssize_t n; (n = ::read(pair[1], bytes, sizeof bytes)) > 0;) {
            received.append(bytes, static_cast<size_t>(n));
            // The stream stays open after the write, so no end of file would end this loop; the
            // byte count has to. If the write fails, the stream closes and read returns 0 instead.
            if (received.size() == big.size()) {
                break;
            }
        }
    });
    EXPECT_TRUE(stream.Write(big));
    // The join comes before received is looked at, as the reader thread appends to it without a
    // lock.
    reader.join();
    EXPECT_EQ(received.size(), big.size());

    // Nobody reads now: the write gives up after its bound instead of hanging.
    stream.SetWriteSeconds(1);
    // pair[1] is still open here, so the failure comes from the time bound and not from a peer
    // that has gone. Part of the text may already be in the buffer, which is why the stream
    // closes: the connection could not be used for another command.
    EXPECT_FALSE(stream.Write(big));
    EXPECT_EQ(stream.GetErrorText(), "Sending to the mail server timed out.");
    EXPECT_FALSE(stream.IsOpen());
    ::close(pair[1]);
}

TEST(MailStream, ConnectFailuresSayWhy) {
    CNBMailStream stream;
    // The port comes from NBFreeLoopbackPort and has no listener, so the connection is refused at
    // once instead of running into the connect bound.
    EXPECT_EQ(stream.Open("127.0.0.1", NBFreeLoopbackPort()),
              CNBMailStream::Connect::ConnectFailed);
    EXPECT_FALSE(stream.GetErrorText().empty());
    EXPECT_NE(stream.GetErrorNumber(), 0);
    EXPECT_FALSE(stream.IsOpen());
    // The top-level domain "invalid" is reserved and does not resolve. The same stream object is
    // used again, so a failed Open must not stand in the way of the next one.
    EXPECT_EQ(stream.Open("no-such-host.invalid", 25), CNBMailStream::Connect::ConnectFailed);
}

// A peer that answers the hand-shake with clear text: the set-up fails, and
// after the ClientHello not one more byte reaches the peer.
TEST(MailStream, AFailedHandshakeSendsNothingMoreInClear) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string seen;
    std::thread peer([&] {
        char bytes[4096];
        // Takes the ClientHello before answering, so the clear-text answer arrives while the
        // client waits for the ServerHello.
        const ssize_t hello = ::read(pair[1], bytes, sizeof bytes);
        if (hello > 0) {
            seen.append(bytes, static_cast<size_t>(hello));
        }
        (void)!::write(pair[1], "250 ok, carry on\r\n", 18);
        // Collects whatever else the client sends until its end closes. If a failed StartTls left
        // the socket open, this loop would keep waiting and the join below would hang.
        for (ssize_t n; (n = ::read(pair[1], bytes, sizeof bytes)) > 0;) {
            seen.append(bytes, static_cast<size_t>(n));
        }
    });
    CNBMailStream stream;
    stream.Attach(pair[0]);
    NBMailTlsSettings settings;
    // With the check off, a refused certificate cannot be the reason for the failure; it has to
    // come from the hand-shake itself.
    settings.m_bVerify = false;
    EXPECT_FALSE(stream.StartTls("127.0.0.1", settings));
    EXPECT_FALSE(stream.IsOpen()) << "a failed set-up closes the connection";
    EXPECT_NE(stream.GetErrorText().find("The TLS set-up with the mail server failed"),
              std::string::npos);
    // The command a transport would send next. It has to fail here and must also be missing from
    // what the peer saw.
    EXPECT_FALSE(stream.Write("AUTH PLAIN c2VjcmV0\r\n"));
    // The thread owns seen until it ends, so the join has to come before the checks on it.
    peer.join();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(static_cast<unsigned char>(seen[0]), 0x16) << "a TLS record, the ClientHello";
    EXPECT_EQ(seen.find("AUTH"), std::string::npos);
    ::close(pair[1]);
}

TEST(MailStream, AHandshakeWithASilentPeerEndsAtItsBound) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CNBMailStream stream;
    stream.Attach(pair[0]);
    // The peer's end stays open and silent, so neither an error nor an end of file can end the
    // hand-shake; only the bound of 1 s does. The default of 20 s would make the test slow.
    EXPECT_FALSE(stream.StartTls("127.0.0.1", NBMailTlsSettings(), 1));
    EXPECT_NE(stream.GetErrorText().find("did not answer in time"), std::string::npos)
        << stream.GetErrorText();
    ::close(pair[1]);
}

// A server that hangs up without close_notify, in the hand-shake or later,
// has closed the connection: the text must not come from a stale errno.
TEST(MailStream, APeerThatHangsUpUnderTlsClosedTheConnection) {
    NBTempFolder folder;
    NBTestCertificates certs;
    std::string error;
    ASSERT_TRUE(NBMakeTestCertificates(folder.Root(), certs, error)) << error;
    NBMailTlsSettings settings;
    // The peer below presents this same certificate, so naming it as the CA file lets the second
    // hand-shake pass with the check on.
    settings.m_strCACertFile = certs.m_strCert;

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::thread peer([&] {
        // The whole ClientHello is read first: unread bytes would make the
        // close a reset.
        char bytes[4096];
        (void)!::read(pair[1], bytes, sizeof bytes);
        ::close(pair[1]);
    });
    CNBMailStream stream;
    stream.Attach(pair[0]);
    EXPECT_FALSE(stream.StartTls("127.0.0.1", settings, 5));
    peer.join();
    EXPECT_EQ(stream.GetErrorText(),
              "The TLS set-up with the mail server failed: the server closed the connection.");

    // Both descriptors of the first pair are closed by now, one by the failed StartTls and one by
    // the thread, so the array can take a new pair.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::thread tlsPeer([&] {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(context, certs.m_strCert.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(context, certs.m_strKey.c_str(), SSL_FILETYPE_PEM);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, pair[1]);
        char bytes[16];
        if (SSL_accept(ssl) == 1) {
            // Waits for the client's "ping" and takes it off the socket, so the close that follows
            // is a plain end of stream and comes after the hand-shake.
            SSL_read(ssl, bytes, sizeof bytes);
        }
        SSL_free(ssl);  // no close_notify
        SSL_CTX_free(context);
        ::close(pair[1]);
    });
    stream.Attach(pair[0]);
    ASSERT_TRUE(stream.StartTls("127.0.0.1", settings, 5)) << stream.GetErrorText();
    ASSERT_TRUE(stream.Write("ping"));
    // EAGAIN would read as "nothing yet" if the stream looked at errno after the peer's end of
    // file, where no system call has set it. The read has to return -1 with the text for a closed
    // connection.
    errno = EAGAIN;  // as an earlier wait leaves it
    char bytes[16];
    EXPECT_EQ(stream.Read(bytes, sizeof bytes, 5000), -1);
    tlsPeer.join();
    EXPECT_EQ(stream.GetErrorText(), "The mail server closed the connection.");
    EXPECT_FALSE(stream.IsOpen());
}

// Runs its tests against the SMTP fixture in STARTTLS mode, reached through Smtp().
class MailStreamTls : public NBSmtpSuite<NBSmtpFixture::Mode::StartTls> {};

// Each refused case breaks one condition: the CA, the host name, the address or the CA file
// itself. The last case has both a CA that did not sign and a foreign host name, so it passes only
// if turning the check off covers the two.
TEST_F(MailStreamTls, TheCertificateAndTheHostNameAreChecked) {
    struct Case {
        const char* what;
        std::string caFile;
        bool verify;
        const char* host;
        bool ok;
        const char* why;
    } const cases[] = {
        {"the signing CA", Smtp().CACertFile(), true, "127.0.0.1", true, ""},
        {"the name in the certificate", Smtp().CACertFile(), true, "localhost", true, ""},
        {"a CA that did not sign it", Smtp().OtherCACertFile(), true, "127.0.0.1", false,
         "certificate was refused (self-signed certificate)"},
        {"the system store", "", true, "127.0.0.1", false,
         "certificate was refused (self-signed certificate)"},
        {"another host name", Smtp().CACertFile(), true, "mail.nimbra.test", false,
         "certificate was refused (hostname mismatch)"},
        {"another address", Smtp().CACertFile(), true, "127.0.0.2", false,
         "certificate was refused (IP address mismatch)"},
        {"a CA file that is not there", "/nonexistent/ca.pem", true, "127.0.0.1", false,
         "the CA certificates could not be read from /nonexistent/ca.pem"},
        {"no check", Smtp().OtherCACertFile(), false, "mail.nimbra.test", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log checks below need the commands of this case alone: those of an earlier case
        // would put another clear exchange behind the first STARTTLS.
        Smtp().Clear();
        CNBMailStream stream;
        MailStreamUpToStartTls(stream, Smtp().Port());
        NBMailTlsSettings settings;
        settings.m_bVerify = c.verify;
        settings.m_strCACertFile = c.caFile;
        EXPECT_EQ(stream.StartTls(c.host, settings), c.ok) << stream.GetErrorText();
        EXPECT_NE(stream.GetErrorText().find(c.why), std::string::npos) << stream.GetErrorText();
        // Encrypted and open must both match the expected result, which rules out a stream that is
        // still open but unencrypted after StartTls.
        EXPECT_EQ(stream.IsEncrypted(), c.ok);
        EXPECT_EQ(stream.IsOpen(), c.ok);
        if (c.ok) {
            ASSERT_TRUE(stream.Write("EHLO client.nimbra.test\r\n"));
            const std::string ehlo = MailStreamReply(stream);
            EXPECT_NE(ehlo.find("AUTH"), std::string::npos) << "AUTH once under TLS: " << ehlo;
            ASSERT_TRUE(stream.Write("QUIT\r\n"));
            EXPECT_EQ(MailStreamReply(stream).substr(0, 3), "221");
        } else {
            EXPECT_FALSE(stream.Write("EHLO client.nimbra.test\r\n"));
        }
        stream.Close();
        // What the server read: all in clear up to STARTTLS, nothing after it
        // but over TLS.
        const std::string log = Smtp().ReadCommandLog();
        const size_t starttls = log.find("clear STARTTLS\n");
        ASSERT_NE(starttls, std::string::npos) << log;
        // 15 is the length of "clear STARTTLS\n", so after begins with the next logged command.
        const std::string after = log.substr(starttls + 15);
        EXPECT_EQ(after.find("clear "), std::string::npos) << log;
        // Commands must have been logged after STARTTLS exactly when the hand-shake passed. For
        // those cases it shows that the search for "clear " had something to look through.
        EXPECT_EQ(after.empty(), !c.ok) << log;
    }
}

// A whole mail over TLS, bigger than any TLS record and socket buffer.
TEST_F(MailStreamTls, AMailGoesThroughTlsWhole) {
    CNBMailStream stream;
    MailStreamUpToStartTls(stream, Smtp().Port());
    NBMailTlsSettings settings;
    settings.m_strCACertFile = Smtp().CACertFile();
    ASSERT_TRUE(stream.StartTls("127.0.0.1", settings)) << stream.GetErrorText();
    std::string body;
    for (int line = 0; body.size() < 600000; ++line) {
        body += "line " + std::to_string(line) + std::string(70, 'a' + line % 26) + "\r\n";
    }
    const std::string auth =
        "AUTH PLAIN AG1haWxlcgBzM2NyZXQgd29yZA==\r\n";  // \0mailer\0s3cret word
    for (const std::string& command :
         {std::string("EHLO client.nimbra.test\r\n"), auth,
          std::string("MAIL FROM:<nimbra@nimbra.test>\r\n"),
          std::string("RCPT TO:<dana@nimbra.test>\r\n"), std::string("DATA\r\n")}) {
        // One command at a time, each waiting for its reply. DATA is answered with a 3xx code and
        // the others with 2xx, hence the two digits allowed below.
        ASSERT_TRUE(stream.Write(command));
        const std::string reply = MailStreamReply(stream);
        ASSERT_TRUE(reply[0] == '2' || reply[0] == '3') << command << reply;
    }
    // The body ends in CR LF, so adding a dot line gives the end mark that DATA needs.
    ASSERT_TRUE(stream.Write(body + ".\r\n"));
    EXPECT_EQ(MailStreamReply(stream).substr(0, 3), "250");
    ASSERT_TRUE(Smtp().WaitForMails(1));
    const auto mails = Smtp().ReadMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].m_bTls);
    EXPECT_EQ(mails[0].m_strAuthUser, NBSmtpFixture::kUser);
    EXPECT_EQ(mails[0].m_strData, body);
}

}  // namespace
