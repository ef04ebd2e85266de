// Both servers as make run starts them and a real dovecot: the Administrator
// turns the project's mail import on through the project options (70), the
// project's maintenance thread empties the mailbox, and the mail's issue is
// what a client then lists.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/options/db_options.h"
#include "tests/server/project_options_client.h"
#include "tests/server/session_suite.h"
#include "tests/support/pop3_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_mail_import_end_to_end_test {

using namespace nb_record_road_client;

class MailImportEndToEndTest : public NBSessionSuite {};

TEST_F(MailImportEndToEndTest, MailDroppedIntoTheMailboxBecomesAListedIssue) {
    NBPop3Fixture pop3;
    ASSERT_TRUE(pop3.Start(NBPop3Fixture::Mode::Clear)) << pop3.Error();
    const std::string summary = Unique("Mailed in ");
    ASSERT_TRUE(
        pop3.DropMail("From: \"Reporter, Mail\" <mail.reporter@example.com>\r\n"
                      "Subject: " +
                      summary + "\r\n\r\nIt broke.\r\n"));

    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::vector<int32_t> before;
    ASSERT_TRUE(admin->ListIssues(before)) << admin->Failure();
    // Saving the options wakes the project's thread, which imports at once.
    ASSERT_TRUE(NBStoreProjectOptions(*admin, [&](CNBDbOptions& options) {
        options.SetFlag(kOptMailImportEnabled, true);
        options.SetText(kOptMailImportHost, pop3.HostOption().c_str());
        options.SetText(kOptMailImportAccount, NBPop3Fixture::kUser);
        options.SetText(kOptMailImportPassword, NBPop3Fixture::kPassword);
        options.SetNumber(kOptMailImportInterval, 1);  // every 5 minutes, and at once
        options.SetNumber(kOptMailImportWaitInitial, 10);
        options.SetNumber(kOptMailImportWaitOther, 20);
    })) << admin->Failure();

    std::vector<int32_t> added;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (added.empty() || pop3.MailCount() != 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(NewIds(*admin, kItemKindDefect, before, added)) << admin->Failure();
    }
    ASSERT_EQ(added.size(), 1u) << pop3.LogText();
    SIssue issue;
    ASSERT_TRUE(admin->GetIssue(added[0], issue)) << admin->Failure();
    EXPECT_EQ(issue.summary, summary);
    EXPECT_EQ(pop3.MailCount(), 0);
    // The mailbox password is in no log and in no file of the servers' as it was typed.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(Servers().Home().Root())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadWholeFile(entry.path().string()).find(NBPop3Fixture::kPassword),
                      std::string::npos)
                << entry.path();
        }
    }

    // Off again for the suites after this one.
    EXPECT_TRUE(NBStoreProjectOptions(*admin, [](CNBDbOptions& options) {
        options.SetFlag(kOptMailImportEnabled, false);
        options.SetText(kOptMailImportHost, "");
        options.SetText(kOptMailImportAccount, "");
        options.SetText(kOptMailImportPassword, "");
    })) << admin->Failure();
    EXPECT_TRUE(admin->LogOff());
}

}  // namespace nb_mail_import_end_to_end_test
