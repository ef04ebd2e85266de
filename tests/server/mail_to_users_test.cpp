// Mail to project users (95) sent over loopback to the servers make run
// starts, read back from the server database's mail queue: one message to
// the users who have an address, from the sender's own name and address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/mail/mail_messages.h"
#include "model/users/user.h"
#include "tests/server/mail_queue_reader.h"
#include "tests/server/mail_queue_suite.h"

namespace nb_mail_to_users_test {

using namespace nb_record_road_client;

class MailToUsersTest : public NBMailQueueSuite {};

TEST_F(MailToUsersTest, OneMessageGoesToTheUsersWithAnAddressFromTheSender) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    SMailToUsers mail;
    const std::string subject = Unique("Release ");
    int32_t status = -1;
    std::unique_ptr<CClient> client =
        SendMailToUsers(*admin, mail, subject, "Tonight at ten.\r\nThe team", status);
    ASSERT_EQ(status, 31) << "one user has no address; " << admin->Failure() << client->Failure();
    const std::string& sender = mail.sender;
    SetProjectMail(*admin, false);
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(client->Send(mail.request, answer), 30) << "mail off queues nothing";
    EXPECT_TRUE(client->LogOff()) << client->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    Servers().Stop();
    const SQueuedMail queued = NBFindQueuedMail(Servers().Home().Path("NBServDb"), subject);
    Servers().Restart();
    ASSERT_TRUE(queued.found) << subject;
    EXPECT_EQ(queued.count, 1);
    EXPECT_EQ(queued.recipients, (std::vector<std::string>{mail.first, mail.second}));
    EXPECT_EQ(queued.sender, sender + "@example.org");
    EXPECT_EQ(queued.senderName, "Client " + sender);
    EXPECT_EQ(queued.body, "Tonight at ten.\r\nThe team");
}

}  // namespace nb_mail_to_users_test
