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

#include "messages/options/option_messages.h"
#include "model/options/db_options.h"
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
