#pragma once
// A real POP3 server for the mail-import tests: dovecot in the foreground
// with its whole configuration, state and log in a temporary folder, a pop3
// listener on 127.0.0.1 at a free port, one mailbox (a passwd-file user
// with a Maildir) and, when asked for, TLS with a throw-away certificate so
// that STLS is offered. Tests drop message files into the Maildir:
//
//     NBPop3Fixture pop3;
//     ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Clear)) << pop3.Error();
//     pop3.DropMail("From: ann@example.com\r\nSubject: Hi\r\n\r\nBody\r\n");
//     ... ImportDefects(id, pop3.HostOption().c_str(), NBPop3Fixture::kUser, kPassword ...)
//     EXPECT_EQ(pop3.MailCount(), 0);
//     pop3.Stop();   // also in the destructor
//
// Run as root, dovecot's own internal and login users serve the mailbox;
// otherwise the test's user does.

#include <sys/types.h>

#include <string>

#include "tests/support/temp_folder.h"

class NBPop3Fixture {
public:
    enum class Mode { Clear, Tls };
    static constexpr const char* kUser = "importer";
    static constexpr const char* kPassword = "pop3 Secret-4711";

    NBPop3Fixture() = default;
    ~NBPop3Fixture() { Stop(); }
    NBPop3Fixture(const NBPop3Fixture&) = delete;
    NBPop3Fixture& operator=(const NBPop3Fixture&) = delete;

    // Writes the configuration and starts dovecot; false with Error().
    bool Start(Mode mode);
    // Ends dovecot by its pid and waits for it.
    void Stop();

    const std::string& Error() const { return m_strError; }
    int Port() const { return m_nPort; }
    // "127.0.0.1:port", as the project's POP3 host option takes it.
    std::string HostOption() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    // The certificate dovecot presents (Tls), and one that did not sign it.
    std::string CACertFile() const { return m_strCert; }
    std::string OtherCACertFile() const { return m_strOtherCert; }

    // A message file in Maildir/new holding exactly these bytes; the name
    // keeps the order in which they were dropped. False when not written.
    bool DropMail(const std::string& bytes);
    // Messages left in the mailbox.
    int MailCount() const;
    // dovecot's log, for a failing test's message.
    std::string LogText() const;

private:
    bool Fail(const std::string& text);
    bool WriteConfiguration(Mode mode);
    bool Launch();

    NBTempFolder m_folder;
    std::string m_strError;
    std::string m_strCert;
    std::string m_strOtherCert;
    pid_t m_nPid = -1;
    int m_nPort = 0;
    int m_nDropped = 0;
    uid_t m_nMailUid = 0;
    gid_t m_nMailGid = 0;
};
