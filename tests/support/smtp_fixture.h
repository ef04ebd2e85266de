#pragma once
// A real SMTP server for the mail tests: aiosmtpd (Debian's, run by
// /usr/bin/python3) through tests/support/smtp_fixture_server.py, on
// 127.0.0.1 at a port of its own, in a temporary folder, started and ended by
// its pid. Every mail it takes is written to the folder, and the tests read
// what arrived:
//
//     NBSmtpFixture smtp;
//     ASSERT_TRUE(smtp.Start(NBSmtpFixture::Mode::Plain)) << smtp.Error();
//     ... send to 127.0.0.1:smtp.Port() as kUser / kPassword ...
//     ASSERT_TRUE(smtp.WaitForMails(1));
//     const auto mails = smtp.ReadMails();   // envelope and raw DATA bytes
//
// Behaviour the tests can ask for by address:
// - a recipient whose local part starts with "refuse" gets 550 to RCPT;
// - a sender whose local part is "mailfail4" / "mailfail5" gets 451 / 550 to MAIL;
// - a sender whose local part is "datafail" gets 554 after the data.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/test_certificates.h"

class NBSmtpFixture {
public:
    static constexpr const char* kUser = "mailer";
    static constexpr const char* kPassword = "s3cret word";

    enum class Mode {
        NoAuth,    // no AUTH offered, any sender accepted
        Plain,     // only AUTH PLAIN, offered in clear
        Login,     // only AUTH LOGIN, offered in clear
        CramMd5,   // only AUTH CRAM-MD5, offered in clear
        StartTls,  // STARTTLS with the throw-away certificate; PLAIN and LOGIN only after it
    };

    struct Options {
        Mode m_mode = Mode::NoAuth;
        // CRAM-MD5's challenge; empty: a fresh one per AUTH.
        std::string m_strCramChallenge;
        // The account AUTH accepts.
        std::string m_strUser = kUser;
        std::string m_strPassword = kPassword;
    };

    // One mail as it arrived.
    struct Mail {
        std::string m_strMailFrom;
        std::vector<std::string> m_recipients;
        // The DATA bytes after the server removed the dot-stuffing, CR LF kept.
        std::string m_strData;
        bool m_bTls = false;        // the mail came over TLS
        std::string m_strAuthUser;  // empty when the session did not authenticate
    };

    NBSmtpFixture() = default;
    ~NBSmtpFixture() { Stop(); }
    NBSmtpFixture(const NBSmtpFixture&) = delete;
    NBSmtpFixture& operator=(const NBSmtpFixture&) = delete;

    // Starts aiosmtpd and waits until it listens; false with Error().
    bool Start(const Options& options);
    bool Start(Mode mode);
    // Ends the server by its pid and waits for it (also the destructor).
    void Stop();

    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    // "127.0.0.1:port", as the host options take it.
    std::string HostOption() const;
    // The certificate the server presents (StartTls), and a CA that did not sign it.
    const std::string& CACertFile() const { return m_certs.m_strCert; }
    const std::string& OtherCACertFile() const { return m_certs.m_strOtherCert; }

    // The mails taken so far, in arrival order.
    std::vector<Mail> ReadMails() const;
    // Waits (bounded) until at least count mails arrived.
    bool WaitForMails(size_t count, int32_t timeoutMs = 20000) const;
    // Every command line the server read, in order, one a line: "tls " or
    // "clear " then the line without CR LF; AUTH answers included, DATA not.
    std::string ReadCommandLog() const;
    // The number of connections the server accepted.
    int32_t ConnectionCount() const;
    // Forgets the mails and the command log.
    void Clear();

private:
    bool Fail(const std::string& text);

    NBTempFolder m_folder;
    NBTestCertificates m_certs;
    std::string m_strError;
    pid_t m_nPid = -1;
    int m_nPort = 0;
    // Mails up to this number were taken before the last Clear.
    size_t m_nMailBase = 0;
};
