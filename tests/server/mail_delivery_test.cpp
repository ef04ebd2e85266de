// Mail leaving the servers make run starts: SMTP on, to aiosmtpd, with an
// account that authenticates by PLAIN. Mail to project users (95) arrives
// as one message to the users with an address; the SMTP password, the AUTH
// line and its Base64 appear in no log, no MSGLOG row, no start-up log.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "messages/mail/mail_messages.h"
#include "tests/server/mail_delivery_suite.h"
#include "tests/server/mail_queue_reader.h"

namespace nb_mail_delivery_test {

using namespace nb_record_road_client;

class MailDeliveryTest : public NBMailDeliverySuite {};

TEST_F(MailDeliveryTest, MailToUsersArrivesAsOneMessageAndNoLogHoldsTheSecret) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    SMailToUsers mail;
    const std::string subject = Unique("Release ");
    int32_t status = -1;
    std::unique_ptr<CClient> client =
        SendMailToUsers(*admin, mail, subject, "Tonight at ten.\r\n.The team", status);
    ASSERT_EQ(status, 31) << "one user has no address; " << admin->Failure() << client->Failure();
    const std::string& sender = mail.sender;
    EXPECT_TRUE(client->LogOff()) << client->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    // Nothing leaves in the server's first minute; then the queue drains.
    ASSERT_TRUE(Smtp().WaitForMails(1, 180000)) << Servers().Log();
    const auto mails = Smtp().ReadMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].m_recipients, (std::vector<std::string>{mail.first, mail.second}));
    EXPECT_EQ(mails[0].m_strMailFrom, sender + "@example.org");
    EXPECT_EQ(mails[0].m_strAuthUser, NBSmtpFixture::kUser);
    const std::string& data = mails[0].m_strData;
    EXPECT_NE(data.find("\r\nSubject: " + subject + "\r\n"), std::string::npos) << data;
    EXPECT_NE(data.find("\r\nFrom: \"Client " + sender + "\" <" + sender + "@example.org>\r\n"),
              std::string::npos)
        << data;
    EXPECT_NE(data.find("\r\n\r\nTonight at ten.\r\n.The team"), std::string::npos) << data;

    Servers().Stop();
    const SQueuedMail left = NBFindQueuedMail(Servers().Home().Path("NBServDb"), subject);
    // Every file the servers wrote: the logs, the start-up log, MSGLOG.
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(Servers().Home().Root())) {
        if (entry.is_regular_file()) {
            const std::string name = entry.path().filename().string();
            if (entry.path().parent_path().filename() == "log" || name == "helper.out" ||
                name.rfind("MSGLOG", 0) == 0) {
                files.push_back(entry.path().string());
            }
        }
    }
    Servers().Restart();
    EXPECT_FALSE(left.found) << "the sent message left the queue";
    ASSERT_FALSE(files.empty());
    bool sawMsgLog = false;
    for (const std::string& file : files) {
        sawMsgLog = sawMsgLog || file.find("MSGLOG") != std::string::npos;
        const std::string text = ReadWholeFile(file);
        for (const std::string& secret : Secrets()) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << file;
        }
    }
    EXPECT_TRUE(sawMsgLog);
}

}  // namespace nb_mail_delivery_test
