#pragma once
// A suite over both servers whose mail leaves for aiosmtpd: SMTP on, the
// host aiosmtpd's, with an account that logs on by PLAIN (the password
// sealed as the server seals it). Nothing goes out in the server's first
// minute, so a test waits for its mail with a bound well past that.
//
//     class MyDeliveryTest : public NBMailDeliverySuite {};
//     ASSERT_TRUE(Smtp().WaitForMails(1, 180000));

#include <string>
#include <vector>

#include "common/crypto/base64.h"
#include "common/crypto/scramble.h"
#include "platform/registry/key_store.h"
#include "serverbase/tables/secret_columns.h"
#include "serverbase/tables/server_options_tables.h"
#include "tests/server/mail_queue_suite.h"
#include "tests/server/option_table_rows.h"
#include "tests/support/smtp_fixture.h"

namespace nb_record_road_client {

constexpr int32_t kSmtpUserNameOption = 22;
constexpr int32_t kSmtpPasswordOption = 23;
// The sealing strength of the SMTP password's row.
constexpr int32_t kSmtpPasswordStrength = 7;

class NBMailDeliverySuite : public NBMailQueueSuite {
public:
    static void SetUpTestSuite() {
        s_pSmtp = new NBSmtpFixture();
        s_bSmtpStarted = s_pSmtp->Start(NBSmtpFixture::Mode::Plain);
        NBMailQueueSuite::SetUpTestSuite();
        s_bPointed =
            s_bSmtpStarted && ChangeFilesOfStoppedServers([] {
                const std::string options = Servers().Home().Path("NBServDb/SERVOPTN.NBT");
                CNBString sealed;
                return SealForTheServer(NBSmtpFixture::kPassword, sealed) &&
                       NBSetOptionRow(options, kSmtpHostOption, s_pSmtp->HostOption().c_str()) &&
                       NBSetOptionRow(options, kSmtpUserNameOption, NBSmtpFixture::kUser) &&
                       NBSetOptionRow(options, kSmtpPasswordOption, sealed.GetText());
            });
    }
    static void TearDownTestSuite() {
        NBMailQueueSuite::TearDownTestSuite();
        delete s_pSmtp;
        s_pSmtp = nullptr;
    }
    void SetUp() override {
        NBMailQueueSuite::SetUp();
        ASSERT_TRUE(s_bSmtpStarted) << s_pSmtp->Error();
        ASSERT_TRUE(s_bPointed) << "the servers could not be pointed at aiosmtpd";
    }

    static NBSmtpFixture& Smtp() { return *s_pSmtp; }

    // The stored form of a server option's password under the password
    // store key the issue server made for its installation.
    static bool SealForTheServer(const char* password, CNBString& sealed) {
        CNBKeyStore machine(NBRegHive::kMachine, Servers().Home().Path("registry"));
        std::string key;
        if (!machine.GetText("Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server",
                             kPasswordStoreKeySetting, key)) {
            return false;
        }
        const CNBString ours = GetPasswordStoreKey();
        SetPasswordStoreKey(CNBString(key.c_str()));
        const bool ok = SealSecretColumn(password, kServerOptionSealedMinimum,
                                         kSmtpPasswordStrength, 255, sealed);
        SetPasswordStoreKey(ours);
        return ok;
    }

    // The texts no log may hold: the password, and the PLAIN answer in
    // Base64 (the AUTH line's argument).
    static std::vector<std::string> Secrets() {
        const std::string user = NBSmtpFixture::kUser;
        std::string plain = user + '\0' + user + '\0' + NBSmtpFixture::kPassword;
        char encoded[256] = {};
        Base64Encode(plain.data(), static_cast<int32_t>(plain.size()), encoded, sizeof encoded);
        return {NBSmtpFixture::kPassword, encoded, "AUTH PLAIN "};
    }

private:
    static inline NBSmtpFixture* s_pSmtp = nullptr;
    static inline bool s_bSmtpStarted = false;
    static inline bool s_bPointed = false;
};

}  // namespace nb_record_road_client
