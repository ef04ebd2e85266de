#pragma once
// A suite over both servers whose mail may leave: SMTP on, with a host, in
// the stopped servers' files. Nothing here drains the queue, so what the
// requests queue stays for NBFindQueuedMail.
//
//     class MyMailTest : public NBMailQueueSuite {};
//     SetProjectMail(*admin, true);

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/mail/mail_messages.h"
#include "messages/options/option_messages.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "tests/server/option_table_rows.h"
#include "tests/server/session_suite.h"

namespace nb_record_road_client {

// The server options that let mail leave, and a user's SMTP address type.
constexpr int32_t kSmtpEnabledOption = 6;
constexpr int32_t kSmtpHostOption = 7;
constexpr int32_t kSmtpAddressType = 1;

class NBMailQueueSuite : public NBSessionSuite {
public:
    static void SetUpTestSuite() {
        NBSessionSuite::SetUpTestSuite();
        s_bSmtpOn = ChangeFilesOfStoppedServers([] {
            const std::string options = Servers().Home().Path("NBServDb/SERVOPTN.NBT");
            return NBSetOptionRow(options, kSmtpEnabledOption, "Y") &&
                   NBSetOptionRow(options, kSmtpHostOption, "mail.example.org");
        });
    }
    void SetUp() override {
        NBSessionSuite::SetUp();
        ASSERT_TRUE(s_bSmtpOn) << "SMTP could not be turned on in the stopped servers' files";
    }

    // A new user with the SMTP address (none when empty); his id, or 0.
    static int32_t AddUserWithAddress(CClient& admin, const std::string& login,
                                      const std::string& address) {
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

    // Mail to users (95) from a new user with an address to two new users
    // with addresses and a third without one.
    struct SMailToUsers {
        std::string sender;  // the login; the address is sender + "@example.org"
        std::string first;   // the two recipients' addresses
        std::string second;
        CNBRequestSendEmail request;  // the three users; no subject or body yet
    };
    // False when a user could not be added (noted in the client).
    static bool PrepareMailToUsers(CClient& admin, SMailToUsers& mail) {
        mail.sender = Unique("sender");
        mail.first = Unique("first") + "@example.org";
        mail.second = Unique("second") + "@example.org";
        if (AddUserWithAddress(admin, mail.sender, mail.sender + "@example.org") == 0) {
            return false;
        }
        for (const std::string& address : {mail.first, mail.second, std::string()}) {
            const int32_t id = AddUserWithAddress(admin, Unique("recipient"), address);
            if (id == 0) {
                return false;
            }
            mail.request.GetUserIds().AppendItem(static_cast<uint32_t>(id));
        }
        return true;
    }

    // The users made, mail on for the project, then 95 with the subject and
    // body sent by the sender, who stays logged on; the answer's status goes
    // to status (-1 when a step before it failed).
    static std::unique_ptr<CClient> SendMailToUsers(CClient& admin, SMailToUsers& mail,
                                                    const std::string& subject, const char* body,
                                                    int32_t& status) {
        status = -1;
        if (!PrepareMailToUsers(admin, mail)) {
            return std::make_unique<CClient>();
        }
        SetProjectMail(admin, true);
        mail.request.GetSubject() = subject.c_str();
        mail.request.GetBody() = body;
        std::unique_ptr<CClient> client = LogOn(mail.sender, "pass-" + mail.sender);
        std::unique_ptr<CNBRequest> answer;
        status = admin.Failed() || client->Failed() ? -1 : client->Send(mail.request, answer);
        return client;
    }

    // 69 with its lock, then 70 with the project's mail notification on or
    // off; a failure is noted in the client.
    static void SetProjectMail(CClient& client, bool on) {
        CNBRequestGetNBDbOptions get;
        get.m_bLock = true;
        std::unique_ptr<CNBRequest> answer;
        if (client.Send(get, answer) != 0) {
            client.Fail("fetch the options", answer.get());
            return;
        }
        auto* got = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
        if (got == nullptr || !got->m_options) {
            client.Fail("no options", answer.get());
            return;
        }
        CNBRequestSaveNBDbOptions save;
        got->m_options->Clone(save.m_options.Make());
        save.m_options.GetOwned()->SetFlag(kOptMailEnabled, on);
        std::unique_ptr<CNBRequest> saved;
        if (client.Send(save, saved) != 0) {
            client.Fail("store the options", saved.get());
        }
    }

private:
    static inline bool s_bSmtpOn = false;
};

}  // namespace nb_record_road_client
