// Mail leaving the servers make run starts: SMTP on, to aiosmtpd, with an
// account that authenticates by PLAIN. Mail to project users (95) arrives
// as one message to the users with an address; the SMTP password, the AUTH
// line and its Base64 appear in no log, no MSGLOG row, no start-up log.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto/base64.h"
#include "common/crypto/scramble.h"
#include "messages/mail/mail_messages.h"
#include "platform/registry/key_store.h"
#include "server/tables/secret_columns.h"
#include "server/tables/server_options_tables.h"
#include "tests/server/mail_queue_reader.h"
#include "tests/server/mail_queue_suite.h"
#include "tests/server/option_table_rows.h"
#include "tests/support/smtp_fixture.h"

namespace nb_mail_delivery_test {

using namespace nb_record_road_client;

constexpr int32_t kSmtpUserNameOption = 22;
constexpr int32_t kSmtpPasswordOption = 23;
// The sealing strength of the SMTP password's row.
constexpr int32_t kSmtpPasswordStrength = 7;

class MailDeliveryTest : public NBMailQueueSuite {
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
