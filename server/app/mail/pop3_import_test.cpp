// The mail import against a real dovecot and a real native project: a
// Maildir becomes issues, the mailbox is emptied, and refusals, TLS and a
// hostile mailbox behave as the server's administrator needs them to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/app/mail/importing_email.h"
#include "server/cache/cache_read_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/sessions/user_session_support.h"
#include "tests/support/pop3_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

// What a new issue of the import holds.
struct SImportedIssue {
    // Plain copies rather than pointers into the cache, so a test can look at them after the read
    // lock is released.
    std::string summary;
    std::string reference;
    int32_t enteredBy = 0;
    int16_t creationMethod = 0;
    std::string contact;
    std::string description;
    int32_t foundBy = 0;
    // Parallel to attachmentBytes: the same index names the file and gives its archived content.
    std::vector<std::string> attachmentNames;
    std::vector<std::string> attachmentBytes;
};

// Each test gets its own seeded project, cache and temporary folder, so issues, customers and
// sequence numbers from one test can't show up in another.
class Pop3ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running against a project that was not
        // loaded.
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Load(m_cache));
    }

    // One import run over the fixture's mailbox; the log it wrote.
    std::vector<std::string> Import(const NBPop3Fixture& pop3, const char* password,
                                    const NBMailTlsSettings& tls = {}, bool* found = nullptr) {
        // Created before the importer so that the lines of the whole run are captured.
        nb_log_test::LogCapture capture;
        CNBImportingEmail importer(&m_cache, -1, 4);
        importer.SetTlsSettings(tls);
        // A folder of the test's own, so that it can check afterwards that no temporary file was
        // left behind.
        importer.SetTempFolder(m_temporary.Root().c_str());
        const bool messages = importer.ImportDefects(1, pop3.HostOption().c_str(),
                                                     NBPop3Fixture::kUser, password, 5, 10);
        // Hands out the result of ImportDefects, which is false for an empty mailbox. Tests that
        // only need the log leave the pointer null.
        if (found != nullptr) {
            *found = messages;
        }
        return capture.Lines();
    }

    // The issues the import added, oldest first.
    std::vector<SImportedIssue> NewIssues() {
        std::vector<SImportedIssue> issues;
        // Held for the whole walk, because the loop uses pointers to issues that belong to the
        // cache's list.
        CNBCacheReadLockInd lock(&m_cache);
        EXPECT_TRUE(lock.ReadLock());
        const CDefectList& list = m_cache.GetDefectList();
        for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(list.GetCount()); ++i) {
            const CDefect* issue = list.GetDefectAt(i);
            const std::vector<int32_t>& seeded = m_project.Issues();
            // Skips the issues the project was seeded with, so only those added by the import
            // remain.
            if (std::find(seeded.begin(), seeded.end(), issue->GetRecordID()) != seeded.end()) {
                continue;
            }
            SImportedIssue out;
            out.summary = issue->GetSummary().GetText();
            out.reference = issue->GetReference().GetText();
            out.enteredBy = issue->GetEnteredByID();
            out.creationMethod = issue->GetCreationMethod();
            const CReportedByRecord* record = issue->GetReportedByRecord(1);
            // The import adds one reported-by record per issue and hangs the attachments on it, so
            // the first record is enough. If it were missing, contact and description would stay
            // empty and foundBy 0.
            if (record != nullptr) {
                out.contact = record->GetContact().GetText();
                out.description = record->GetDescription().GetText();
                out.foundBy = record->GetFoundByID();
                for (int32_t k = 1; k <= record->GetFileAttachmentCount(); ++k) {
                    const CFileAttachment* attachment = record->GetFileAttachment(k);
                    out.attachmentNames.emplace_back(attachment->GetFileName().GetText());
                    out.attachmentBytes.push_back(ArchiveBytes(*attachment));
                }
            }
            issues.push_back(std::move(out));
        }
        // The order is by summary text. The tests start their subjects with "1", "2" or "a", "b"
        // so that the index of each issue is known in advance.
        std::sort(issues.begin(), issues.end(),
                  [](const auto& a, const auto& b) { return a.summary < b.summary; });
        return issues;
    }

    std::string ArchiveBytes(const CFileAttachment& attachment) {
        CNBString path;
        bool temporary = false;
        if (m_cache.PrepareFileAttachmentForDownload(path, attachment.GetArchiveFile().GetText(),
                                                     temporary) == nullptr) {
            // A marker instead of an empty string, so a missing archive can't pass for an empty
            // file and shows in the failure message.
            return "(no archive)";
        }
        const std::string bytes = ReadWholeFile(path.GetText());
        // Only a copy made for the download is removed. Otherwise the path is a file the project
        // still needs.
        if (temporary) {
            std::filesystem::remove(path.GetText());
        }
        return bytes;
    }

    // The customers of the project with that address.
    std::vector<int32_t> CustomersWithAddress(const std::string& address) {
        // Collects every match rather than the first, so that a duplicate customer for one sender
        // shows up as a second id.
        std::vector<int32_t> ids;
        CNBCacheReadLockInd lock(&m_cache);
        EXPECT_TRUE(lock.ReadLock());
        const CUserList& users = m_cache.GetUserList();
        for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(users.GetCount()); ++i) {
            const CUser* user = users.GetUserAt(i);
            CNBString email;
            if (user->IsCustomer() && user->GetEmailAddress(email) && address == email.GetText()) {
                ids.push_back(user->GetRecordID());
            }
        }
        return ids;
    }

    // Declared before the cache, so it is destroyed after it and the project outlives the cache
    // that was loaded from it.
    nb_cache_test::NBSeededProject m_project;
    CNimbraDbCache m_cache;
    NBTempFolder m_temporary;
};

// Counts the lines that contain the text, not its occurrences: a line with two hits counts once.
int CountLines(const std::vector<std::string>& log, const std::string& part) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

// The Error entries ("2 ...") of a log.
std::vector<std::string> Errors(const std::vector<std::string>& log) {
    std::vector<std::string> errors;
    std::copy_if(log.begin(), log.end(), std::back_inserter(errors),
                 [](const std::string& line) { return line.starts_with("2 "); });
    return errors;
}

std::string JoinLog(const std::vector<std::string>& log) {
    std::string all;
    for (const std::string& line : log) {
        all += line + "\n";
    }
    return all;
}

// The header block has to end with its own CRLF. The one added here is then the empty line that
// separates header and body.
std::string Mail(const std::string& header, const std::string& body) {
    return header + "\r\n" + body;
}

// The boundary "p" has to match the "--p" that Attached writes and the closing "--p--" in the
// tests.
const std::string kMimeMixed =
    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"p\"\r\n";

// The headers are given without a final CRLF, unlike those for Mail. The CRLF after the body
// belongs to the next boundary line under MIME, so "up" arrives without a line end.
std::string Attached(const std::string& headers, const std::string& body) {
    return "--p\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

// Five mails cover the ways into an issue: plain text, a known sender, HTML only, multipart and
// uuencode. The checks below rely on the leading digits of the subjects for their order.
TEST_F(Pop3ImportTest, MaildirBecomesIssuesAndTheMailboxIsEmptied) {
    NBPop3Fixture pop3;
    ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Clear)) << pop3.Error();
    const std::string longSubject(300, 'S');
    ASSERT_TRUE(pop3.DropMail(
        Mail("From: \"Doe, Jane\" <jane@example.com>\r\nSubject: 1 " + longSubject + "\r\n",
             "first line\r\n.dotted\r\n..two\r\n")));
    ASSERT_TRUE(pop3.DropMail(
        Mail("From: jane@example.com\r\nSubject: 2 again\r\n", "from the same sender\r\n")));
    ASSERT_TRUE(
        pop3.DropMail(Mail("From: Ann <ann@example.com>\r\nSubject: 3 html\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: text/html; charset=us-ascii\r\n",
                           "<p>Only <b>HTML</b></p>\r\n")));
    ASSERT_TRUE(pop3.DropMail(Mail(
        "From: mac@example.com\r\nSubject: 4 parts\r\n" + kMimeMixed,
        Attached("Content-Type: text/plain", "see the parts") +
            Attached("Content-Type: application/mac-binhex40; name=\"old.sit\"", "(BinHex 4.0)") +
            Attached("Content-Type: application/octet-stream\r\n"
                     "Content-Transfer-Encoding: base64",
                     "AAH/eg==") +
            "--p--\r\n")));
    // The first sign of a uuencoded line gives its length: ',' is 44, less 32 makes 12 bytes, the
    // size of "hello notes\n". The doubled backslash is a single one in the mail.
    ASSERT_TRUE(pop3.DropMail(Mail("From: uu@example.com\r\nSubject: 5 uu\r\n",
                                   "see attached\r\nbegin 644 notes.txt\r\n"
                                   ",:&5L;&\\@;F]T97,*\r\n`\r\nend\r\n")));

    bool found = false;
    const std::vector<std::string> log = Import(pop3, NBPop3Fixture::kPassword, {}, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(pop3.MailCount(), 0) << JoinLog(log) << pop3.LogText();

    const std::vector<SImportedIssue> issues = NewIssues();
    ASSERT_EQ(issues.size(), 5u) << JoinLog(log);
    // A set would swallow repeated numbers, so the comparison below also proves that all five
    // references differ.
    std::set<std::string> references;
    for (const SImportedIssue& issue : issues) {
        references.insert(issue.reference);
        EXPECT_EQ(issue.enteredBy, -1);
        EXPECT_EQ(issue.creationMethod, 4);
        EXPECT_GT(issue.foundBy, 0) << issue.summary;
    }
    // The project's next sequence numbers go into the reference field.
    EXPECT_EQ(references, (std::set<std::string>{"57", "58", "59", "60", "61"}));
    // The subject has 2 + 300 = 302 characters, of which the first 255 remain.
    EXPECT_EQ(issues[0].summary, ("1 " + longSubject).substr(0, 255));
    EXPECT_EQ(issues[0].contact, "jane@example.com");
    EXPECT_EQ(issues[0].description, "first line\r\n.dotted\r\n..two\r\n");
    // One customer for the sender, found again for the second mail.
    EXPECT_EQ(CustomersWithAddress("jane@example.com"), std::vector<int32_t>{issues[0].foundBy});
    EXPECT_EQ(issues[1].foundBy, issues[0].foundBy);

    EXPECT_EQ(issues[2].description,
              "There was no plain/text portion of this imported email.\r\nPlease refer to the "
              "Email.htm attachment for the html/text portion of the email.");
    // An ASSERT, because the next check reads element 0.
    ASSERT_EQ(issues[2].attachmentNames, std::vector<std::string>{"Email.htm"});
    EXPECT_NE(issues[2].attachmentBytes[0].find("<p>Only <b>HTML</b></p>"), std::string::npos);

    // The plain text part became the description and is not listed. The part without a name is
    // stored as "Unknown".
    EXPECT_EQ(issues[3].attachmentNames, (std::vector<std::string>{"old.sit.hqx", "Unknown"}));
    // The s suffix keeps the leading NUL, at which a C string would end. With NUL and 0xFF in the
    // data, any treatment as text would show.
    EXPECT_EQ(issues[3].attachmentBytes[1], "\0\x01\xFFz"s);
    EXPECT_EQ(CountLines(log, "Decoding failed for this e-mail attachment: old.sit"), 1);

    EXPECT_EQ(issues[4].attachmentNames, std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(issues[4].attachmentBytes[0], "hello notes\n");
    // The decoded files are gone once each message is done, without any clean-up by the test.
    EXPECT_TRUE(std::filesystem::is_empty(m_temporary.Root()));
}

TEST_F(Pop3ImportTest, EmptyMailboxIsLeftWithQuitAfterStat) {
    NBPop3Fixture pop3;
    ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Clear)) << pop3.Error();
    // Starts as true, so the false expected below can only come from the import.
    bool found = true;
    const std::vector<std::string> log = Import(pop3, NBPop3Fixture::kPassword, {}, &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(Errors(log).empty()) << JoinLog(log);
    // The account travelled in clear: said once for this server.
    EXPECT_EQ(CountLines(log, "does not offer TLS"), 1) << JoinLog(log);
    // Import makes a new importer each time, so the note that this server was already reported
    // must outlive the object.
    EXPECT_EQ(CountLines(Import(pop3, NBPop3Fixture::kPassword), "does not offer TLS"), 0);
    // QUIT ends the session as a logout, with nothing retrieved.
    EXPECT_NE(pop3.LogText().find("Logged out top=0/0, retr=0/0"), std::string::npos)
        << pop3.LogText();
    EXPECT_TRUE(NewIssues().empty());
}

TEST_F(Pop3ImportTest, WrongPasswordIsLoggedWithoutThePassword) {
    NBPop3Fixture pop3;
    ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Clear)) << pop3.Error();
    ASSERT_TRUE(pop3.DropMail(Mail("From: a@example.com\r\nSubject: kept\r\n", "x\r\n")));
    // An unusual text, so that finding it in the log could only mean that the password was written
    // there.
    const char* wrong = "Wrong-Secret-9931";
    const std::vector<std::string> all = Import(pop3, wrong);
    // Searches the complete log, not just the error entries.
    EXPECT_EQ(JoinLog(all).find(wrong), std::string::npos);
    const std::vector<std::string> log = Errors(all);
    ASSERT_EQ(log.size(), 1u) << JoinLog(all);
    // rfind with position 0 tests only the start of the string, so 0 means that the line begins
    // with this text.
    EXPECT_EQ(log[0].rfind("2 Error importing defects via email.  The error occurred sending "
                           "information to the POP3 server.  Status=0  Response code=-1",
                           0),
              0u)
        << log[0];
    // The entry ends with the bare command name, without the argument that was sent with it.
    EXPECT_TRUE(log[0].ends_with("Command='PASS'")) << log[0];
    // A refused logon must leave the mail for a later run.
    EXPECT_EQ(pop3.MailCount(), 1);
    EXPECT_TRUE(NewIssues().empty());
}

TEST_F(Pop3ImportTest, StlsComesBeforeTheLogonAndAWrongCaSendsNothingInClear) {
    NBPop3Fixture pop3;
    ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Tls)) << pop3.Error();
    ASSERT_TRUE(pop3.DropMail(Mail("From: t@example.com\r\nSubject: over tls\r\n", "x\r\n")));

    NBMailTlsSettings wrongCa;
    // A CA other than the server's own, so the certificate check has to fail.
    wrongCa.m_strCACertFile = pop3.OtherCACertFile();
    const std::vector<std::string> refused = Import(pop3, NBPop3Fixture::kPassword, wrongCa);
    EXPECT_EQ(CountLines(refused, "The TLS set-up with the POP3 server failed."), 1)
        << JoinLog(refused);
    EXPECT_EQ(pop3.MailCount(), 1);
    // No logon reached the server, encrypted or not.
    EXPECT_EQ(pop3.LogText().find("Login: user=<importer>"), std::string::npos);

    NBMailTlsSettings rightCa;
    rightCa.m_strCACertFile = pop3.CACertFile();
    const std::vector<std::string> log = Import(pop3, NBPop3Fixture::kPassword, rightCa);
    // Not even the note about a server without TLS may appear here.
    EXPECT_TRUE(log.empty()) << JoinLog(log);
    EXPECT_EQ(pop3.MailCount(), 0);
    ASSERT_EQ(NewIssues().size(), 1u);
    const std::string server = pop3.LogText();
    const size_t login = server.find("Login: user=<importer>");
    ASSERT_NE(login, std::string::npos) << server;
    // Looks at the login line alone, cut at its line end, so that "TLS" elsewhere in the server's
    // log doesn't satisfy the check.
    EXPECT_NE(server.substr(login, server.find('\n', login) - login).find("TLS"), std::string::npos)
        << server;
}

// Seven mails arrive. The one with the long line and the one over the limit must stay in the
// mailbox, and the other five must become issues despite their oddities.
TEST_F(Pop3ImportTest, HostileMailboxImportsTheGoodMailsAndKeepsTheBadOnes) {
    // The limit is set through a global function, so the old value is kept and put back after the
    // import for the tests that follow.
    const int64_t limit = nb_user_session::GetMaxAttachmentBytes();
    nb_user_session::SetMaxAttachmentBytes(3 << 20);
    NBPop3Fixture pop3;
    ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Clear)) << pop3.Error();
    std::string padding;
    // Each line adds 11 + 90 + 2 = 103 bytes until 2 MiB are reached. The header is huge but the
    // mail stays below the 3 MiB limit, so it has to be imported.
    while (padding.size() < (2u << 20)) {
        padding += "X-Padding: " + std::string(90, 'p') + "\r\n";
    }
    ASSERT_TRUE(pop3.DropMail(Mail("From: good@example.com\r\nSubject: a good\r\n", "fine\r\n")));
    ASSERT_TRUE(pop3.DropMail(Mail("From: pad@example.com\r\nSubject: b huge header\r\n" + padding,
                                   "after the padding\r\n")));
    ASSERT_TRUE(pop3.DropMail(
        Mail("From: nul@example.com\r\nSubject: c nul\0byte\r\n"s, "body\0nul\r\n"s)));
    ASSERT_TRUE(pop3.DropMail(
        Mail("From: long@example.com\r\nSubject: long line\r\n", std::string(1500, 'L') + "\r\n")));
    std::string big;
    // Lines of 100 bytes up to at least 4 MiB, which is over the 3 MiB limit. They are short
    // enough that only the size is at issue.
    while (big.size() < (4u << 20)) {
        big += std::string(98, 'B') + "\r\n";
    }
    ASSERT_TRUE(pop3.DropMail(Mail("From: big@example.com\r\nSubject: over the limit\r\n", big)));
    ASSERT_TRUE(pop3.DropMail(
        Mail("From: names@example.com\r\nSubject: d names\r\n" + kMimeMixed,
             Attached("Content-Type: text/plain", "names") +
                 Attached("Content-Type: text/plain; name=\"../../../escape.txt\"", "up") +
                 Attached("Content-Type: text/plain; name=\"..\\\\..\\\\win.txt\"", "back") +
                 Attached("Content-Type: text/plain; name=\"..\"", "dots") + "--p--\r\n")));
    // There is no closing boundary, and the second part names an unknown transfer encoding. The
    // text of the first part must survive both.
    ASSERT_TRUE(
        pop3.DropMail(Mail("From: broken@example.com\r\nSubject: e broken mime\r\n" + kMimeMixed,
                           Attached("Content-Type: text/plain", "no end boundary") +
                               Attached("Content-Type: application/octet-stream; name=\"x.bin\"\r\n"
                                        "Content-Transfer-Encoding: x-strange",
                                        "????"))));

    const std::vector<std::string> log = Import(pop3, NBPop3Fixture::kPassword);
    nb_user_session::SetMaxAttachmentBytes(limit);

    EXPECT_EQ(pop3.MailCount(), 2) << JoinLog(log);
    EXPECT_EQ(CountLines(log, "because the SMTP line is too long.  Length is 1501"), 1)
        << JoinLog(log);
    EXPECT_EQ(CountLines(log, "larger than the attachment limit"), 1) << JoinLog(log);
    const std::vector<SImportedIssue> issues = NewIssues();
    ASSERT_EQ(issues.size(), 5u) << JoinLog(log);
    EXPECT_EQ(issues[0].description, "fine\r\n");
    EXPECT_EQ(issues[1].summary, "b huge header");
    EXPECT_EQ(issues[2].summary.find('\0'), std::string::npos);
    // Folder parts are stripped with either kind of slash. Nothing usable remains of "..", so it
    // is stored as "Unknown".
    EXPECT_EQ(issues[3].attachmentNames,
              (std::vector<std::string>{"escape.txt", "win.txt", "Unknown"}));
    EXPECT_NE(issues[4].description.find("no end boundary"), std::string::npos);
    // Nothing was written outside the temporary folder and the archive.
    EXPECT_TRUE(std::filesystem::is_empty(m_temporary.Root()));
    // Starts two levels above the project folder, so a file that climbed out of the project would
    // also be found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(m_project.Dir()).parent_path().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name != "escape.txt" && name != "win.txt") << entry.path();
    }
}

}  // namespace
