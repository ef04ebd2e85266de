/*
 * Runs a real dovecot for a test, from writing its configuration to ending the process. Start has
 * WriteConfiguration build the folders and a template once, then has Launch fill in a port and
 * spawn the server, with a new port for each further attempt. The owner ids settled while
 * configuring are used again when messages are dropped, so DropMail needs a successful Start
 * before it. Messages are put in and counted directly in the Maildir on disk, without going
 * through the server.
 */
#include "tests/support/pop3_fixture.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/daemon_process.h"
#include "tests/support/free_port.h"
#include "tests/support/test_certificates.h"

namespace {

constexpr const char* kDovecotProgram = "/usr/sbin/dovecot";

// The name is copied out at once, because getpwuid's entry lies in storage that a later lookup may
// reuse. A uid without an entry gives an empty name.
std::string UserName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::string();
}

// Changes the root itself, then everything below it, and gives up silently at the first refusal.
// With the error code, a root that cannot be opened gives an empty walk instead of an exception.
void ChownTree(const std::string& root, uid_t uid, gid_t gid) {
    std::error_code error;
    if (::chown(root.c_str(), uid, gid) != 0) {
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (::chown(entry.path().c_str(), uid, gid) != 0) {
            return;
        }
    }
}

}  // namespace

bool NBPop3Fixture::Fail(const std::string& text) {
    m_strError = text;
    return false;
}

bool NBPop3Fixture::WriteConfiguration(Mode mode) {
    if (::access(kDovecotProgram, X_OK) != 0) {
        return Fail("dovecot is not installed (scripts/install-deps)");
    }
    const std::string root = m_folder.Root();
    // The login and mail processes run as other users and must reach the
    // sockets, the passwd file and the mailbox.
    ::chmod(root.c_str(), 0755);
    std::string internalUser = UserName(::getuid());
    std::string loginUser = internalUser;
    // Not root: dovecot's sockets cannot be given to its own group.
    std::string internalGroup;
    // A gid without a group entry leaves the setting out, so dovecot's own default group applies.
    if (const group* own = ::getgrgid(::getgid())) {
        internalGroup = "default_internal_group = " + std::string(own->gr_name) + "\n";
    }
    m_nMailUid = ::getuid();
    m_nMailGid = ::getgid();
    // A root-run dovecot switches to its own unprivileged accounts, so both must exist, and the
    // group line is dropped because that default group then fits.
    if (::getuid() == 0) {
        const passwd* dovecot = ::getpwnam("dovecot");
        if (dovecot == nullptr || ::getpwnam("dovenull") == nullptr) {
            return Fail("the users dovecot and dovenull are missing (dovecot-core)");
        }
        internalUser = "dovecot";
        loginUser = "dovenull";
        internalGroup.clear();
        m_nMailUid = dovecot->pw_uid;
        m_nMailGid = dovecot->pw_gid;
    }
    std::error_code error;
    for (const char* folder :
         {"run", "state", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"}) {
        std::filesystem::create_directories(m_folder.Path(folder), error);
    }
    ChownTree(m_folder.Path("home"), m_nMailUid, m_nMailGid);
    // One line in passwd-file form, user:{PLAIN}password. A colon ends a field there, so the
    // password must not contain one.
    WriteWholeFile(m_folder.Path("passwd"), std::string(kUser) + ":{PLAIN}" + kPassword + "\n");
    ::chmod(m_folder.Path("passwd").c_str(), 0644);

    std::string ssl = "ssl = no\n";
    if (mode == Mode::Tls) {
        NBTestCertificates certs;
        std::string reason;
        if (!NBMakeTestCertificates(root, certs, reason)) {
            return Fail(reason);
        }
        m_strCert = certs.m_strCert;
        m_strOtherCert = certs.m_strOtherCert;
        // The "<" makes dovecot read the value from the named file. With "yes" TLS is offered but
        // not demanded, as plaintext logins stay allowed further down.
        ssl = "ssl = yes\nssl_cert = <" + certs.m_strCert + "\nssl_key = <" + certs.m_strKey + "\n";
    }
    // The first_valid ids are set to the mailbox owner's, since dovecot refuses users below its
    // built-in minimum uid. The empty chroot settings matter when not running as root, where
    // chroot is not permitted.
    const std::string config =
        "protocols = pop3\n"
        "listen = 127.0.0.1\n"
        "base_dir = " +
        root +
        "/run\n"
        "state_dir = " +
        root +
        "/state\n"
        "log_path = " +
        root + "/dovecot.log\n" + ssl +
        "disable_plaintext_auth = no\n"
        "auth_mechanisms = plain\n"
        "default_internal_user = " +
        internalUser +
        "\n"
        "default_login_user = " +
        loginUser + "\n" + internalGroup +
        "passdb {\n"
        "  driver = passwd-file\n"
        "  args = scheme=PLAIN username_format=%u " +
        root +
        "/passwd\n"
        "}\n"
        "userdb {\n"
        "  driver = static\n"
        "  args = uid=" +
        std::to_string(m_nMailUid) + " gid=" + std::to_string(m_nMailGid) + " home=" + root +
        "/home\n"
        "}\n"
        "mail_location = maildir:~/Maildir\n"
        "first_valid_uid = " +
        std::to_string(m_nMailUid) +
        "\n"
        "first_valid_gid = " +
        std::to_string(m_nMailGid) +
        "\n"
        "service pop3-login {\n"
        "  chroot =\n"
        // The implicit-TLS listener stays closed: 995 is no test's to take.
        "  inet_listener pop3s {\n"
        "    port = 0\n"
        "  }\n"
        "  inet_listener pop3 {\n"
        "    port = @PORT@\n"
        "  }\n"
        "}\n"
        "service anvil {\n"
        "  chroot =\n"
        "}\n";
    // The port is still a placeholder here, so each launch can start from the same template.
    WriteWholeFile(m_folder.Path("dovecot.conf.in"), config);
    return true;
}

bool NBPop3Fixture::Launch() {
    std::string config = ReadWholeFile(m_folder.Path("dovecot.conf.in"));
    const std::string port = std::to_string(m_nPort);
    // Six is the length of the placeholder: "port = @PORT@" becomes, say, "port = 41234". A
    // template without it would make replace throw.
    config.replace(config.find("@PORT@"), 6, port);
    WriteWholeFile(m_folder.Path("dovecot.conf"), config);
    const std::string output = m_folder.Path("dovecot.out");
    // With -F dovecot stays in the foreground, so the pid kept here is the server's own and can be
    // watched and stopped.
    if (!NBSpawnDaemon({kDovecotProgram, "-F", "-c", m_folder.Path("dovecot.conf")},
                       {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, output, m_nPid)) {
        return Fail("dovecot could not be started");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        // Asked before the port is probed: if another process holds the port, dovecot exits, and
        // that process accepting connections must not pass for success.
        if (NBDaemonEnded(m_nPid)) {
            return Fail("dovecot ended at start: " + ReadWholeFile(output) + LogText());
        }
        if (NBLoopbackPortAccepts(m_nPort)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stopped before reporting, as the next attempt overwrites m_nPid and would leave this process
    // running.
    Stop();
    return Fail("dovecot did not listen within 15 s: " + LogText());
}

bool NBPop3Fixture::Start(Mode mode) {
    if (!m_folder.Ok()) {
        return Fail("no temporary folder");
    }
    if (!WriteConfiguration(mode)) {
        return false;
    }
    // A port found free can be taken before dovecot binds it, hence the retries. Each launch waits
    // up to 15 s, so a server that never listens costs about 75 s. Error() keeps the text of the
    // latest failure.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_nPort = NBFreeLoopbackPort();
        if (m_nPort > 0 && Launch()) {
            return true;
        }
    }
    return false;
}

// The destructor calls this too, so m_nPid may still be -1 here.
void NBPop3Fixture::Stop() {
    NBStopDaemon(m_nPid);
}

bool NBPop3Fixture::DropMail(const std::string& bytes) {
    // Written in tmp and moved into new, as a delivery does, so dovecot never
    // sees half a message.
    char name[64];
    // The leading number rises by one per message, so sorting by name gives the drop order. With
    // m_nDropped at 2 and pid 812 the name is "1700000002.M2P812.nimbra".
    std::snprintf(name, sizeof name, "%010d.M%dP%d.nimbra", 1700000000 + m_nDropped, m_nDropped,
                  static_cast<int>(::getpid()));
    ++m_nDropped;
    const std::string temporary = m_folder.Path(std::string("home/Maildir/tmp/") + name);
    const std::string target = m_folder.Path(std::string("home/Maildir/new/") + name);
    WriteWholeFile(temporary, bytes);
    // Owner and mode are set while the file is still in tmp; the rename keeps them, so the message
    // is accessible to the mail user once it appears.
    if (::chown(temporary.c_str(), m_nMailUid, m_nMailGid) != 0) {
        return false;
    }
    ::chmod(temporary.c_str(), 0644);
    // Reading the file back catches an incomplete write before the message becomes visible in new.
    return ReadWholeFile(temporary) == bytes && ::rename(temporary.c_str(), target.c_str()) == 0;
}

// Both folders count, because dovecot moves messages from new to cur once it has seen them. POP3
// removes deleted messages only at QUIT, so the number drops when the session ends, not at DELE.
int NBPop3Fixture::MailCount() const {
    int count = 0;
    std::error_code error;
    for (const char* folder : {"home/Maildir/new", "home/Maildir/cur"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(m_folder.Path(folder), error)) {
            count += entry.is_regular_file() ? 1 : 0;
        }
    }
    return count;
}

std::string NBPop3Fixture::LogText() const {
    return ReadWholeFile(m_folder.Path("dovecot.log"));
}
