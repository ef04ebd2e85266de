// ProcessMessage over hand-built mails with the recording importer: which
// decoder takes a mail, what becomes the issue's text and attachments, and
// that hostile parts are dropped or made harmless without losing the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "server/app/mail/fuzz/mail_import_check.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;
using nbmailfuzz::CRecordingImporter;
using nbmailfuzz::SRecordedIssue;

// The mail's lines joined by CR LF, as RETR gives them.
std::string CrLfMail(const std::vector<std::string>& lines) {
    // Every line gets its CR LF, the last one too, so an empty string in the list produces the
    // empty line that ends the headers.
    std::string mail;
    for (const std::string& line : lines) {
        mail += line + "\r\n";
    }
    return mail;
}

// What one import left behind, copied out so that tests can look at it after the importer, the log
// capture and the folder are gone.
struct ImportRun {
    std::vector<SRecordedIssue> issues;
    std::vector<std::string> log;
    bool leftTemporaryFiles = false;
};

// The importer lives in an inner scope, so the folder is examined only after its destructor has
// run; a file found then was left by the import. The folder is declared outside and outlives the
// importer that writes into it.
ImportRun ImportMail(const std::string& mail) {
    nb_log_test::LogCapture capture;
    NBTempFolder folder;
    ImportRun run;
    {
        CRecordingImporter importer;
        importer.SetTempFolder(folder.Root().c_str());
        EXPECT_TRUE(importer.ProcessMessage(mail.data(), mail.size()));
        run.issues = importer.Issues();
    }
    run.leftTemporaryFiles = !std::filesystem::is_empty(folder.Root());
    run.log = capture.Lines();
    return run;
}

// Counts matching lines, not matches: a line that holds the text twice counts once.
int CountLogged(const std::vector<std::string>& log, const std::string& part) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

// Ends with the empty line that closes the header block, so parts can be appended directly. Its
// boundary must stay the one that Part writes.
const std::string kMixedHeader =
    "From: Ann Lee <ann@example.com>\r\nSubject: parts\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";

// Opens with the delimiter line and does not close the multipart: the caller appends "--b--" after
// the last part, or leaves it out to test a mail that breaks off.
std::string Part(const std::string& headers, const std::string& body) {
    return "--b\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

TEST(MailImportProcessTest, SubjectAndSenderComeFromTheHeaderBlockOnly) {
    // The encoded word holds UTF-8, and the import yields one byte per character: C3 BC becomes FC
    // and C3 9F becomes DF. The expected text is split after \xDF because the following "e" is a
    // hex digit and would join the escape. The s suffix keeps the bytes after the embedded NUL.
    struct Case {
        const char* what;
        std::string mail;
        const char* subject;
        const char* name;
        const char* address;
    } cases[] = {
        {"fields in the body are body",
         CrLfMail({"To: bugs@example.com", "", "Subject: not this", "From: evil@example.com"}), "",
         "", ""},
        {"case and folding",
         CrLfMail({"FROM: \"Lee, Ann\"", " <ann@example.com>", "subject: first", "\tsecond", "",
                   "body"}),
         "first second", "Lee, Ann", "ann@example.com"},
        {"a field name that only starts alike",
         CrLfMail({"Subjects: no", "X-From: x@example.com", "Subject: yes", "", "b"}), "yes", "",
         ""},
        {"encoded words and NUL",
         "Subject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?= a\0b\r\nFrom: j@example.com\r\n\r\nx\r\n"s,
         "Gr\xFC\xDF"
         "e a?b",
         "j@example.com", "j@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportRun run = ImportMail(c.mail);
        // Stops here when there is no issue, since the lines below index the first one.
        ASSERT_EQ(run.issues.size(), 1u);
        EXPECT_EQ(run.issues[0].subject, c.subject);
        EXPECT_EQ(run.issues[0].senderName, c.name);
        EXPECT_EQ(run.issues[0].senderAddress, c.address);
    }
}

TEST(MailImportProcessTest, PlainMailKeepsItsBodyWithNulBytesMadeVisible) {
    // The s suffix matters: as a plain literal the mail would end at the NUL, and the second half
    // of the line would never be tested.
    const std::string mail = "From: a@example.com\r\n\r\nline one\r\nnul\0here\r\n"s;
    const ImportRun run = ImportMail(mail);
    ASSERT_EQ(run.issues.size(), 1u);
    EXPECT_EQ(run.issues[0].body, "line one\r\nnul?here\r\n");
    EXPECT_TRUE(run.issues[0].attachmentNames.empty());
}

TEST(MailImportProcessTest, HtmlOnlyMailPointsToItsHtmlAttachment) {
    const ImportRun run = ImportMail(
        CrLfMail({"From: a@example.com", "Subject: html", "MIME-Version: 1.0",
                  "Content-Type: text/html; charset=us-ascii", "", "<p>Only <b>HTML</b></p>"}));
    ASSERT_EQ(run.issues.size(), 1u);
    EXPECT_EQ(run.issues[0].body,
              "There was no plain/text portion of this imported email.\nPlease refer to the "
              "Email.htm attachment for the html/text portion of the email.");
    ASSERT_EQ(run.issues[0].attachmentNames, std::vector<std::string>{"Email.htm"});
    // Looks for the markup inside the attachment instead of comparing it whole, so bytes around
    // it, such as a line end, do not matter.
    EXPECT_NE(run.issues[0].attachmentBytes[0].find("<p>Only <b>HTML</b></p>"), std::string::npos);
    EXPECT_FALSE(run.leftTemporaryFiles);
}

TEST(MailImportProcessTest, AttachmentsAreNamedSafelyAndKeepTheirBytes) {
    // "AAH/" stands for the values 0, 0, 7, 63, which pack into 00 01 FF; "eg" adds 30 and 32,
    // giving 7A, the "z". NUL and a high byte show that decoding is not cut short or converted as
    // text.
    const std::string binary = "\0\x01\xFFz"s;  // "AAH/eg==" in base64
    const std::string mail =
        kMixedHeader + Part("Content-Type: text/plain", "See the files.") +
        Part(
            "Content-Type: application/octet-stream; name=\"../../etc/passwd\"\r\n"
            "Content-Transfer-Encoding: base64",
            "AAH/eg==") +
        Part("Content-Type: application/octet-stream; name=\"..\\\\win.ini\"", "w") +
        Part("Content-Type: application/octet-stream; name=\"..\"", "dots") +
        Part("Content-Type: application/octet-stream", "nameless") +
        Part("Content-Type: application/mac-binhex40; name=\"old.sit\"", "(BinHex)") + "--b--\r\n";
    const ImportRun run = ImportMail(mail);
    ASSERT_EQ(run.issues.size(), 1u);
    const SRecordedIssue& issue = run.issues[0];
    // Only the first 14 characters, the length of "See the files.", are compared, so text after
    // them is allowed.
    EXPECT_EQ(issue.body.substr(0, 14), "See the files.");
    // The name ".." and the missing name both end as "Unknown", and the second does not replace
    // the first. The BinHex part is not decoded: it is kept under its name plus ".hqx", with one
    // warning in the log.
    EXPECT_EQ(issue.attachmentNames,
              (std::vector<std::string>{"passwd", "win.ini", "Unknown", "Unknown", "old.sit.hqx"}));
    ASSERT_EQ(issue.attachmentBytes.size(), 5u);
    EXPECT_EQ(issue.attachmentBytes[0], binary);
    EXPECT_EQ(CountLogged(run.log,
                          "Decoding failed for this e-mail attachment: old.sit "
                          "application/mac-binhex40"),
              1);
    EXPECT_FALSE(run.leftTemporaryFiles);
}

TEST(MailImportProcessTest, UuencodedMailAndBrokenMimeStillBecomeIssues) {
    // The leading comma of the data line is 44 - 32 = 12, the byte count of "hello notes\n". Its
    // first group ":&5L" gives 26, 6, 21, 44, which pack into "hel". The backquote is a line of
    // length zero and ends the data.
    const ImportRun uu =
        ImportMail(CrLfMail({"From: u@example.com", "Subject: uu", "", "see attached",
                             "begin 644 notes.txt", ",:&5L;&\\@;F]T97,*", "`", "end", "bye"}));
    ASSERT_EQ(uu.issues.size(), 1u);
    EXPECT_EQ(uu.issues[0].attachmentNames, std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(uu.issues[0].attachmentBytes[0], "hello notes\n");
    EXPECT_NE(uu.issues[0].body.find("see attached"), std::string::npos);

    // No closing boundary and a part that is not base64: the mail is kept.
    const ImportRun broken =
        ImportMail(kMixedHeader + Part("Content-Type: text/plain", "no closing boundary") +
                   Part("Content-Type: application/octet-stream; name=\"a.bin\"\r\n"
                        "Content-Transfer-Encoding: x-unknown",
                        "!!!!"));
    ASSERT_EQ(broken.issues.size(), 1u);
    EXPECT_NE(broken.issues[0].body.find("no closing boundary"), std::string::npos);
    EXPECT_FALSE(broken.leftTemporaryFiles);
}

TEST(MailImportProcessTest, AnUnknownCharsetIsWarnedOncePerMail) {
    const std::string part =
        "Content-Type: text/plain; charset=x-nimbra-unknown\r\n\r\n"
        "caf\xE9 na\xEFve\r\n";
    // The unknown character set is named three times, by the subject and by both parts, yet the
    // log may hold one warning. The empty last line in the list closes the headers before the
    // first delimiter.
    const ImportRun run = ImportMail(
        CrLfMail({"From: c@example.com", "Subject: =?x-nimbra-unknown?Q?=E9?=", "MIME-Version: 1.0",
                  "Content-Type: multipart/mixed; boundary=\"b\"", ""}) +
        "--b\r\n" + part + "--b\r\n" + part + "--b--\r\n");
    ASSERT_EQ(run.issues.size(), 1u);
    // The raw byte must not get through; a question mark stands in its place, so "caf\xE9" reads
    // "caf?".
    EXPECT_EQ(run.issues[0].body.find('\xE9'), std::string::npos);
    EXPECT_NE(run.issues[0].body.find("caf?"), std::string::npos);
    EXPECT_EQ(CountLogged(run.log,
                          "3 An imported email uses a character set the server does "
                          "not know (\"x-nimbra-unknown\")"),
              1);
}

// The bug-file import's stand-in: takes files named *.bug.
std::vector<std::string> g_offeredBodies;
// Notes the body before it decides, so refused files show up in g_offeredBodies too. A null body
// is stored as "(none)" to tell it from an empty one. Returning true takes the file away from the
// mail's issue.
bool TakeBugFiles(int32_t, const char*, const char* name, int32_t enteredBy, const char* body,
                  const CFileAttachment*) {
    g_offeredBodies.push_back(body != nullptr ? body : "(none)");
    return enteredBy == -1 && std::string(name).ends_with(".bug");
}

TEST(MailImportProcessTest, BugFilesGoToTheirImportAndMakeNoIssueOfTheirOwn) {
    const auto bugPart = [](const char* name) {
        return Part(std::string("Content-Type: application/octet-stream; name=\"") + name + "\"",
                    "BUG");
    };
    // The hook is global to the process, so the earlier one is put back below. No ASSERT stands in
    // between, as its early return would leave this hook set for later tests.
    const NBImportFenlarkMailAttachmentHook previous =
        SetImportFenlarkMailAttachmentHook(TakeBugFiles);
    g_offeredBodies.clear();
    const ImportRun onlyBugs = ImportMail(kMixedHeader + Part("Content-Type: text/plain", "text") +
                                          bugPart("a.bug") + bugPart("b.bug") + "--b--\r\n");
    // The mail's text goes with the first bug file only.
    const std::vector<std::string> offered = g_offeredBodies;
    // The first run's bodies are copied before this import, which appends to the same global list.
    const ImportRun mixed =
        ImportMail(kMixedHeader + bugPart("c.bug") + bugPart("log.txt") + "--b--\r\n");
    SetImportFenlarkMailAttachmentHook(previous);

    // Both files were taken, so nothing is left to make an issue of, and the mail's text does not
    // make one by itself.
    EXPECT_TRUE(onlyBugs.issues.empty());
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].substr(0, 4), "text");
    EXPECT_EQ(offered[1], "(none)");
    // The hook refused log.txt, so that file still gets an issue, without c.bug among its
    // attachments.
    ASSERT_EQ(mixed.issues.size(), 1u);
    EXPECT_EQ(mixed.issues[0].attachmentNames, std::vector<std::string>{"log.txt"});
    EXPECT_FALSE(onlyBugs.leftTemporaryFiles || mixed.leftTemporaryFiles);
}

}  // namespace
