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

class MailToUsersTest : public NBMailQueueSuite {
protected:
    // A new user with the address (none when empty); his id, or 0.
    static int32_t AddUser(CClient& admin, const std::string& login, const std::string& address) {
        std::vector<int32_t> before;
        if (!admin.ListRecords(kItemKindUser, before) ||
            !admin.AddUserLikeMe(login, "pass-" + login, [&](CUser& user) {
                user.SetEmailType(kSmtpAddressType);
                user.SetEmailAddress(address.c_str());
            })) {
            return 0;
        }
        std::vector<int32_t> added;
        return NewIds(admin, kItemKindUser, before, added) && added.size() == 1 ? added[0] : 0;
    }
};

TEST_F(MailToUsersTest, OneMessageGoesToTheUsersWithAnAddressFromTheSender) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    const std::string sender = Unique("sender");
    const std::string first = Unique("first") + "@example.org";
    const std::string second = Unique("second") + "@example.org";
    ASSERT_NE(AddUser(*admin, sender, sender + "@example.org"), 0) << admin->Failure();
    CNBRequestSendEmail request;
    for (const std::string& address : {first, second, std::string()}) {
        const int32_t id = AddUser(*admin, Unique("recipient"), address);
        ASSERT_NE(id, 0) << admin->Failure();
        request.GetUserIds().AppendItem(static_cast<uint32_t>(id));
    }
    SetProjectMail(*admin, true);
    ASSERT_FALSE(admin->Failed()) << admin->Failure();

    const std::string subject = Unique("Release ");
    request.GetSubject() = subject.c_str();
    request.GetBody() = "Tonight at ten.\r\nThe team";
    std::unique_ptr<CClient> client = LogOn(sender, "pass-" + sender);
    ASSERT_FALSE(client->Failed()) << client->Failure();
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(client->Send(request, answer), 31) << "one user has no address";
    SetProjectMail(*admin, false);
    EXPECT_EQ(client->Send(request, answer), 30) << "mail off queues nothing";
    EXPECT_TRUE(client->LogOff()) << client->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    Servers().Stop();
    const SQueuedMail mail = NBFindQueuedMail(Servers().Home().Path("NBServDb"), subject);
    Servers().Restart();
    ASSERT_TRUE(mail.found) << subject;
    EXPECT_EQ(mail.count, 1);
    EXPECT_EQ(mail.recipients, (std::vector<std::string>{first, second}));
    EXPECT_EQ(mail.sender, sender + "@example.org");
    EXPECT_EQ(mail.senderName, "Client " + sender);
    EXPECT_EQ(mail.body, "Tonight at ten.\r\nThe team");
}

}  // namespace nb_mail_to_users_test
