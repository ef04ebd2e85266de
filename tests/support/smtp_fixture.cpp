/*
 * Runs a Python SMTP server as a child process and exchanges everything with it through files in
 * one temporary folder: the port it chose, a numbered pair of files per mail, and logs of commands
 * and connections. Start clears what an earlier run left, spawns the server and waits for the port
 * file. The reading methods look at the files afresh on each call, and m_nMailBase tells them
 * which mails a Clear has already put behind.
 */
#include "tests/support/smtp_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/daemon_process.h"

namespace {

constexpr const char* kSmtpPython = "/usr/bin/python3";

// The names are the values of the script's --mode option, so both sides must change together. The
// return after the switch serves only a value outside the enumeration.
const char* SmtpModeName(NBSmtpFixture::Mode mode) {
    switch (mode) {
        case NBSmtpFixture::Mode::NoAuth:
            return "none";
        case NBSmtpFixture::Mode::Plain:
            return "plain";
        case NBSmtpFixture::Mode::Login:
            return "login";
        case NBSmtpFixture::Mode::CramMd5:
            return "cram-md5";
        case NBSmtpFixture::Mode::StartTls:
            return "starttls";
    }
    return "none";
}

// The path without its extension: index 7 gives /mail-0007 below the folder, to which callers add
// .env or .eml. The number is padded to four digits and simply grows wider from 10000 on.
std::string SmtpMailBase(const std::string& folder, size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "/mail-%04zu", index);
    return folder + name;
}

}  // namespace

bool NBSmtpFixture::Fail(const std::string& text) {
    m_strError = text;
    return false;
}

bool NBSmtpFixture::Start(Mode mode) {
    Options options;
    options.m_mode = mode;
    return Start(options);
}

bool NBSmtpFixture::Start(const Options& options) {
    // Makes Start usable as a restart: the old server is ended and its port file removed before
    // the folder is cleaned.
    Stop();
    if (!m_folder.Ok()) {
        return Fail("no temporary folder");
    }
    // A second run numbers its mails from 1 again.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Root(), ignored)) {
        const std::string name = entry.path().filename().string();
        // Only mails and logs go. Certificate files stay, because m_certs still refers to them and
        // they are not made again for a later StartTls run.
        if (name.rfind("mail-", 0) == 0 || name == "commands.log" || name == "connections.log") {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
    m_nMailBase = 0;
    if (::access(kSmtpPython, X_OK) != 0) {
        return Fail("/usr/bin/python3 is not installed");
    }
    // Certificates are made at the first StartTls start only. A failure writes its text straight
    // into m_strError, so Fail is not needed here.
    if (options.m_mode == Mode::StartTls && m_certs.m_strCert.empty() &&
        !NBMakeTestCertificates(m_folder.Root(), m_certs, m_strError)) {
        return false;
    }
    std::vector<std::string> arguments = {
        kSmtpPython,  NB_SMTP_FIXTURE_SCRIPT,       "--folder",         m_folder.Root(),
        "--mode",     SmtpModeName(options.m_mode), "--user",           options.m_strUser,
        "--password", options.m_strPassword,        "--cram-challenge", options.m_strCramChallenge};
    if (options.m_mode == Mode::StartTls) {
        arguments.insert(arguments.end(), {"--cert", m_certs.m_strCert, "--key", m_certs.m_strKey});
    }
    const std::string log = m_folder.Path("server.log");
    if (!NBSpawnDaemon(arguments,
                       {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + m_folder.Root(),
                        "PYTHONDONTWRITEBYTECODE=1"},
                       log, m_nPid)) {
        return Fail("aiosmtpd could not be started");
    }
    const std::string portFile = m_folder.Path("port");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (NBDaemonEnded(m_nPid)) {
            return Fail("aiosmtpd ended at start (python3-aiosmtpd, scripts/install-deps): " +
                        ReadWholeFile(log));
        }
        // The port file doubles as the ready signal: the server picks its own port, and the
        // fixture learns it from here. Text that is not a number reads as 0 and is reported as a
        // failure.
        if (std::filesystem::exists(portFile)) {
            m_nPort = std::atoi(ReadWholeFile(portFile).c_str());
            return m_nPort > 0 || Fail("aiosmtpd wrote no port");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return Fail("aiosmtpd did not listen within 20 s: " + ReadWholeFile(log));
}

void NBSmtpFixture::Stop() {
    if (m_nPid <= 0) {
        return;
    }
    NBStopDaemon(m_nPid);
    m_nPort = 0;
    std::error_code ignored;
    // A port file left behind would make the next Start return at once with the old server's port.
    std::filesystem::remove(m_folder.Path("port"), ignored);
}

std::string NBSmtpFixture::HostOption() const {
    return "127.0.0.1:" + std::to_string(m_nPort);
}

std::vector<NBSmtpFixture::Mail> NBSmtpFixture::ReadMails() const {
    std::vector<Mail> mails;
    // Numbers are taken to be consecutive, so the first missing .env file ends the list. With
    // m_nMailBase at 2, reading begins at mail-0003.
    for (size_t index = m_nMailBase + 1;; ++index) {
        const std::string base = SmtpMailBase(m_folder.Root(), index);
        if (!std::filesystem::exists(base + ".env")) {
            break;
        }
        Mail mail;
        std::istringstream envelope(ReadWholeFile(base + ".env"));
        for (std::string line; std::getline(envelope, line);) {
            // The value is what follows the first space: "RCPT a@b" has it at 4, so the value
            // starts at 5 and is "a@b". Without a space, npos + 1 wraps to 0 and the whole line is
            // taken, but no prefix below matches such a line.
            const std::string value = line.substr(std::min(line.size(), line.find(' ') + 1));
            if (line.rfind("FROM ", 0) == 0) {
                mail.m_strMailFrom = value;
            } else if (line.rfind("RCPT ", 0) == 0) {
                mail.m_recipients.push_back(value);
            } else if (line.rfind("TLS ", 0) == 0) {
                mail.m_bTls = value == "1";
            } else if (line.rfind("AUTH ", 0) == 0) {
                mail.m_strAuthUser = value;
            }
        }
        mail.m_strData = ReadWholeFile(base + ".eml");
        mails.push_back(std::move(mail));
    }
    return mails;
}

bool NBSmtpFixture::WaitForMails(size_t count, int32_t timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looking for the last expected mail is enough, as the numbers run without gaps. After a
        // Clear that left m_nMailBase at 2, a count of 1 waits for mail-0003.env. The file is
        // checked before the deadline, so even a timeout of 0 gets one look.
        if (std::filesystem::exists(SmtpMailBase(m_folder.Root(), m_nMailBase + count) + ".env")) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string NBSmtpFixture::ReadCommandLog() const {
    const std::string path = m_folder.Path("commands.log");
    return std::filesystem::exists(path) ? ReadWholeFile(path) : std::string();
}

int32_t NBSmtpFixture::ConnectionCount() const {
    const std::string path = m_folder.Path("connections.log");
    if (!std::filesystem::exists(path)) {
        return 0;
    }
    const std::string text = ReadWholeFile(path);
    // The log holds one line per connection, so the line ends are counted; a last line still
    // without its end is not included.
    return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

void NBSmtpFixture::Clear() {
    // Mails are skipped rather than deleted, so the running server can go on numbering: with
    // mail-0001 and mail-0002 present, the base moves from 0 to 2. A mail that arrives after this
    // loop counts as new.
    while (std::filesystem::exists(SmtpMailBase(m_folder.Root(), m_nMailBase + 1) + ".env")) {
        ++m_nMailBase;
    }
    std::error_code ignored;
    std::filesystem::remove(m_folder.Path("commands.log"), ignored);
    // The connection count starts again too, since a missing log reads as 0.
    std::filesystem::remove(m_folder.Path("connections.log"), ignored);
}
