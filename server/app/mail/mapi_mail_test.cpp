/*
 * Runs CMAPIMail against submission programs that the tests write as shell scripts into a
 * temporary folder. For delivery the script starts msmtp, which passes the mail to the SMTP
 * fixture, and the tests compare the envelope and text that arrived there. For failures a small
 * script ends in the wanted way, or leaves a file behind that betrays a run. The order of calls
 * matters throughout: Logon before SendMailMessage, with Initialize either called first or left to
 * Logon.
 */
#include "server/app/mail/mapi_mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/dropdown_data.h"
#include "common/registry/nb_registry.h"
#include "common/test_support.h"
#include "model/mail/mail_message.h"
#include "tests/support/free_port.h"
#include "tests/support/map_settings.h"
#include "tests/support/smtp_suite.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kMapiMsmtp = "/usr/bin/msmtp";

// The mode is set after writing. Scripts need the execute bit to pass as a submission program,
// while the msmtp configuration gets 0600, as it is only read.
void MapiWriteProgram(const std::string& path, const std::string& text, mode_t mode = 0700) {
    WriteWholeFile(path, text);
    ::chmod(path.c_str(), mode);
}

// "SendmailPath" as an administrator would set it up: msmtp with its own
// configuration, taking the envelope sender from the From header; or, with
// a sender of its own, using that as sendmail does its user.
std::string MapiMsmtpWrapper(const NBTempFolder& folder, int port,
                             const std::string& ownSender = "") {
    // Writes the configuration and a script that uses it, and returns the script's path. Exactly
    // one source of the envelope sender is set up: a "from" line when ownSender is given, else the
    // option that reads it from the From header.
    const std::string config = folder.Path("msmtprc");
    MapiWriteProgram(config,
                     "account default\nhost 127.0.0.1\nport " + std::to_string(port) +
                         "\nauth off\ntls off\nlogfile\n" +
                         (ownSender.empty() ? "" : "from " + ownSender + "\n"),
                     0600);
    const std::string wrapper = folder.Path("sendmail");
    // Because of exec, msmtp takes the place of the shell, and its exit status is the one
    // CMAPIMail sees. The quoted "$@" passes on the arguments the transport gives, such as "-t"
    // and "-i".
    MapiWriteProgram(wrapper, "#!/bin/sh\nexec " + std::string(kMapiMsmtp) + " -C " + config +
                                  (ownSender.empty() ? " --read-envelope-from" : "") + " \"$@\"\n");
    return wrapper;
}

// The mail most tests send: two good recipients and a third whose address carries a line break and
// a Bcc header, so a send should resolve two of three.
std::unique_ptr<CNBMailMessage> MapiMessage() {
    auto message = std::make_unique<CNBMailMessage>();
    message->SetSenderName("Nimbra Server");
    message->SetSenderAddr("nimbra@nimbra.test");
    message->SetSubject("Issue 17 was assigned to you");
    // Line ends as queued: single CRs. A lone dot and a leading dot are text.
    message->SetBody("Hello Dana,\r.\r.leading dot\rBye");
    message->AddRecipient("Dana Wells", "dana@nimbra.test", 1, 1);
    message->AddRecipient("", "lee@nimbra.test", 1, 1);
    message->AddRecipient("Mallory", "mallory@nimbra.test\r\nBcc: eve@nimbra.test", 1, 1);
    return message;
}

class MapiMailTest : public NBSmtpSuite<NBSmtpFixture::Mode::NoAuth> {
protected:
    void SetUp() override {
        // Comes before the base SetUp, so a missing msmtp is reported as such and not as a failed
        // send later.
        ASSERT_EQ(::access(kMapiMsmtp, X_OK), 0) << "msmtp is not installed (scripts/install-deps)";
        NBSmtpSuite::SetUp();
    }
    NBTempFolder m_folder;
};

TEST_F(MapiMailTest, AMailReachesTheSmtpServerThroughMsmtp) {
    CMAPIMail mapi(false, MapiMsmtpWrapper(m_folder, Smtp().Port()));
    ASSERT_TRUE(mapi.Initialize()) << mapi.GetLastErrorText().GetText();
    // The profile and password are made up on purpose: Logon has to accept them.
    ASSERT_TRUE(mapi.Logon("any profile", "any password"));
    auto message = MapiMessage();
    ASSERT_TRUE(mapi.SendMailMessage(*message)) << mapi.GetLastErrorText().GetText();
    EXPECT_TRUE(mapi.Logoff());

    CNBMailRecipientList& recipients = message->GetRecipients();
    EXPECT_FALSE(recipients.GetRecipientAt(1)->CouldNotSend());
    EXPECT_FALSE(recipients.GetRecipientAt(2)->CouldNotSend());
    EXPECT_TRUE(recipients.GetRecipientAt(3)->CouldNotSend()) << "an address with a line break";

    ASSERT_TRUE(Smtp().WaitForMails(1));
    const auto mails = Smtp().ReadMails();
    ASSERT_EQ(mails.size(), 1u);
    // This address reached the envelope by way of the From header, which msmtp was told to read.
    EXPECT_EQ(mails[0].m_strMailFrom, "nimbra@nimbra.test");
    EXPECT_EQ(mails[0].m_recipients,
              (std::vector<std::string>{"dana@nimbra.test", "lee@nimbra.test"}));
    const std::string& data = mails[0].m_strData;
    EXPECT_NE(data.find("Subject: Issue 17 was assigned to you\r\n"), std::string::npos) << data;
    EXPECT_NE(data.find("X-Mailer: Nimbra SMTP\r\n"), std::string::npos) << data;
    // The refused address appears neither as an envelope recipient nor as a Bcc line in the text.
    EXPECT_EQ(data.find("eve@"), std::string::npos) << data;
    // Line ends change three times on the way: single CR in the queued body, CR LF from the
    // composer, LF for the program, and CR LF again from msmtp. Handing over CR LF unchanged could
    // give a doubled CR here.
    EXPECT_EQ(data.find("\r\r"), std::string::npos) << "no doubled line ends: " << data;
    // The empty line in front is the end of the header. The lone dot neither ended the mail early
    // nor came out doubled, and the text after it is there.
    EXPECT_NE(data.find("\r\n\r\nHello Dana,\r\n.\r\n.leading dot\r\nBye"), std::string::npos)
        << data;
}

// Mail without a sender (a project with no return address) is sent, as SMTP
// sends it with the null reverse-path: no "-f" and no From header, so the
// program puts in its own sender, as "sendmail -t" does.
TEST_F(MapiMailTest, AnEmptySenderLeavesTheSenderToTheProgram) {
    CMAPIMail mapi(false, MapiMsmtpWrapper(m_folder, Smtp().Port(), "server@nimbra.test"));
    // No Initialize before this: Logon makes up for it.
    ASSERT_TRUE(mapi.Logon("sendmail", ""));
    auto message = MapiMessage();
    message->SetSenderAddr("");
    ASSERT_TRUE(mapi.SendMailMessage(*message)) << mapi.GetLastErrorText().GetText();
    ASSERT_TRUE(Smtp().WaitForMails(1));
    const auto mails = Smtp().ReadMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].m_strMailFrom, "server@nimbra.test");
    const std::string& data = mails[0].m_strData;
    EXPECT_EQ(data.find("<>"), std::string::npos) << data;
    EXPECT_EQ(data.find("Nimbra Server"), std::string::npos) << "a name is no mailbox: " << data;
    // Finds the From header the program added, then looks for a second one behind it; the composer
    // must not have written its own.
    const size_t from = data.find("From: ");
    ASSERT_NE(from, std::string::npos) << data;
    EXPECT_NE(data.find("server@nimbra.test", from), std::string::npos) << data;
    EXPECT_EQ(data.find("From: ", from + 1), std::string::npos) << "one From: " << data;
}

TEST_F(MapiMailTest, AnExitStatusFailsTheSendWithItsText) {
    // msmtp's own status when its server refuses the connection: EX_TEMPFAIL.
    CMAPIMail mapi(false, MapiMsmtpWrapper(m_folder, NBFreeLoopbackPort()));
    ASSERT_TRUE(mapi.Initialize());
    ASSERT_TRUE(mapi.Logon("", ""));
    auto message = MapiMessage();
    EXPECT_FALSE(mapi.SendMailMessage(*message));
    EXPECT_STREQ(mapi.GetLastErrorText().GetText(),
                 "The mail submission program ended with exit status 75.");
    EXPECT_EQ(mapi.GetLastErrorCode(), 75);
    CNBString failure;
    // The text shown to users puts the transport's name and a general reason before the error text
    // of the send.
    mapi.GetSendFailureText(failure);
    EXPECT_STREQ(failure.GetText(),
                 "Sending email via MAPI failed due to a send error.  The mail submission "
                 "program ended with exit status 75.");
}

TEST_F(MapiMailTest, ASignalOrTheTimeLimitStopsTheProgram) {
    // The first script kills itself with a signal, the second sleeps far past the limit of 500 ms.
    // Both have to end in the same error text.
    for (const char* ending : {"kill -KILL $$", "sleep 30"}) {
        const std::string program = m_folder.Path("stopped");
        // The script reads the whole mail first, so the send fails by how the program ends and not
        // by a pipe that breaks during writing.
        MapiWriteProgram(program, std::string("#!/bin/sh\ncat > /dev/null\n") + ending + "\n");
        CMAPIMail mapi(false, program);
        mapi.SetTimeLimitMs(500);
        ASSERT_TRUE(mapi.Logon("sendmail", ""));
        auto message = MapiMessage();
        EXPECT_FALSE(mapi.SendMailMessage(*message)) << ending;
        EXPECT_STREQ(mapi.GetLastErrorText().GetText(), "The mail submission program was stopped.")
            << ending;
    }
}

TEST_F(MapiMailTest, NothingRunsForABadSenderOrWhenNoRecipientResolves) {
    const std::string program = m_folder.Path("recording");
    // "$0.ran" is a file next to the script, created as soon as the script runs. Its absence at
    // the end shows that no call started the program, Logon included.
    MapiWriteProgram(program, "#!/bin/sh\ncat > \"$0.ran\"\n");
    CMAPIMail mapi(false, program);
    ASSERT_TRUE(mapi.Logon("", ""));

    auto badSender = MapiMessage();
    badSender->SetSenderAddr("nimbra@nimbra.test>\r\nRCPT TO:<eve@nimbra.test");
    EXPECT_FALSE(mapi.SendMailMessage(*badSender));
    EXPECT_STREQ(mapi.GetLastErrorText().GetText(), "The sender's address is not valid.");

    CNBMailMessage nobody;
    nobody.SetSenderAddr("nimbra@nimbra.test");
    // One address without an "@" and one that is empty: both get the mark, and with nobody left
    // the send returns true before anything is composed.
    nobody.AddRecipient("", "dana at nimbra.test", 1, 1);
    nobody.AddRecipient("", "", 1, 1);
    EXPECT_TRUE(mapi.SendMailMessage(nobody)) << "counts as sent";
    EXPECT_TRUE(nobody.GetRecipients().GetRecipientAt(1)->CouldNotSend());
    EXPECT_TRUE(nobody.GetRecipients().GetRecipientAt(2)->CouldNotSend());
    EXPECT_FALSE(std::filesystem::exists(program + ".ran"));
}

TEST_F(MapiMailTest, TheProfileListIsSendmailWhenTheProgramIsThere) {
    const std::string missing = m_folder.Path("no-sendmail");
    CMAPIMail absent(false, missing);
    EXPECT_FALSE(absent.Initialize());
    EXPECT_EQ(Text(absent.GetLastErrorText()),
              "The mail submission program is not available: " + missing);
    // Logon tries Initialize again, as the first attempt failed, and fails with it. The object is
    // therefore not logged on, which is the error the send below reports instead of the missing
    // program.
    EXPECT_FALSE(absent.Logon("sendmail", ""));
    CNBDropdownData none;
    EXPECT_FALSE(absent.GetProfileNames(none));
    EXPECT_EQ(none.GetCount(), 0);
    CNBString name;
    EXPECT_FALSE(absent.GetDefaultProfileName(name));
    auto message = MapiMessage();
    EXPECT_FALSE(absent.SendMailMessage(*message));
    EXPECT_STREQ(absent.GetLastErrorText().GetText(),
                 "CMAPIMail::SendMailMessage had a NULL MAPI Session pointer");

    // Neither Initialize nor Logon is called on this object; the profile queries have to work on
    // their own check of the file.
    CMAPIMail present(true, MapiMsmtpWrapper(m_folder, Smtp().Port()));
    CNBDropdownData list;
    ASSERT_TRUE(present.GetProfileNames(list));
    EXPECT_EQ(EntriesOf(list), (Entries{{1, "sendmail"}}));
    ASSERT_TRUE(present.GetDefaultProfileName(name));
    EXPECT_STREQ(name.GetText(), "sendmail");
}

TEST(MapiMailSettings, SendmailPathDefaultsToUsrSbinSendmail) {
    NBMapSettings unset;
    EXPECT_EQ(CMAPIMail::ReadSendmailPath(unset), "/usr/sbin/sendmail");
    NBMapSettings blank(NBMapSettings::Values{{"SendmailPath", "  "}});
    EXPECT_EQ(CMAPIMail::ReadSendmailPath(blank), "/usr/sbin/sendmail");
    // The path is returned as set, without a look at whether such a file exists; that is left to
    // Initialize.
    NBMapSettings set(NBMapSettings::Values{{"SendmailPath", "/opt/mail/bin/submit"}});
    EXPECT_EQ(CMAPIMail::ReadSendmailPath(set), "/opt/mail/bin/submit");
}

}  // namespace
