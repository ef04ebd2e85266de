// Both servers as make run starts them, and clients over loopback TCP that
// log on through the account server, list issues, add one and read it back,
// alone and 64 at once.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "messages/edit/issue_edit_messages.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"

namespace nb_end_to_end_test {

using namespace nb_record_road_client;

// The issue as the edit window opens it to view (8 in view mode).
bool ViewIssue(CClient& client, int32_t id, CNBString& summary) {
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowView;
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(load, answer, "load in view mode")) {
        return false;
    }
    auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
    if (loaded == nullptr || loaded->m_defect.Get() == nullptr) {
        return client.Fail("view answer", answer.get());
    }
    summary = loaded->m_defect->GetSummary();
    return true;
}

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pServers = new NBRunHelperServers();
        s_pServers->Start();
    }
    static void TearDownTestSuite() {
        delete s_pServers;
        s_pServers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_pServers->IsRunning()) << s_pServers->Output() << s_pServers->Log();
    }
    void TearDown() override {
        if (HasFailure()) {
            const std::string output = s_pServers->ServerOutput();
            std::cerr << "The issue server's output:\n"
                      << output.substr(output.size() > 8000 ? output.size() - 8000 : 0);
        }
    }

    static CClient* LoggedOn(std::unique_ptr<CClient>& client,
                             const std::string& user = "Administrator",
                             const std::string& password = s_pServers->GetAdminPassword()) {
        client = std::make_unique<CClient>();
        client->ConnectAndLogOn(s_pServers->GetIssueServerPort(), user, password);
        return client.get();
    }

    static inline NBRunHelperServers* s_pServers = nullptr;
};

}  // namespace nb_end_to_end_test

using namespace nb_end_to_end_test;

TEST_F(EndToEndTest, AClientLogsOnAddsAnIssueReadsItBackAndLogsOff) {
    std::unique_ptr<CClient> owner;
    CClient& client = *LoggedOn(owner);
    ASSERT_FALSE(client.Failed()) << client.Failure();
    std::vector<int32_t> before;
    ASSERT_TRUE(client.ListIssues(before)) << client.Failure();

    ASSERT_TRUE(client.AddIssue("The first issue over the wire")) << client.Failure();
    std::vector<int32_t> after;
    ASSERT_TRUE(client.ListIssues(after)) << client.Failure();
    ASSERT_EQ(after.size(), before.size() + 1);
    int32_t added = 0;
    for (int32_t id : after) {
        if (std::find(before.begin(), before.end(), id) == before.end()) {
            added = id;
        }
    }
    ASSERT_GT(added, 0);

    SIssue issue;
    ASSERT_TRUE(client.GetIssue(added, issue)) << client.Failure();
    EXPECT_EQ(issue.summary, "The first issue over the wire");
    EXPECT_GT(issue.number, 0);
    CNBString viewed;
    ASSERT_TRUE(ViewIssue(client, added, viewed)) << client.Failure();
    EXPECT_STREQ(viewed.GetText(), "The first issue over the wire");
    EXPECT_TRUE(client.LogOff()) << client.Failure();

    // A wrong password is refused by the account server.
    CClient stranger;
    EXPECT_FALSE(stranger.ConnectAndLogOn(s_pServers->GetIssueServerPort(), "Administrator",
                                          "not the password"));
}

TEST_F(EndToEndTest, SixtyFourClientsListAndAddIssuesAtOnceAndNothingIsLost) {
    constexpr int kClients = 64;
    constexpr int kIssuesEach = 3;
    // A user logs on once at a time: one user a client, named for this run.
    const std::string run = std::to_string(getpid());
    const auto login = [&](int c) { return "client" + run + "-" + std::to_string(c); };
    std::unique_ptr<CClient> admin;
    ASSERT_FALSE(LoggedOn(admin)->Failed()) << admin->Failure();
    for (int c = 0; c < kClients; ++c) {
        ASSERT_TRUE(admin->AddUserLikeMe(login(c), "pass" + std::to_string(c))) << admin->Failure();
    }
    ASSERT_TRUE(admin->LogOff()) << admin->Failure();

    std::vector<std::unique_ptr<CClient>> clients(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            CClient* client = LoggedOn(clients[c], login(c), "pass" + std::to_string(c));
            std::vector<int32_t> ids;
            for (int i = 0; i < kIssuesEach && !client->Failed(); ++i) {
                client->ListIssues(ids) &&
                    client->AddIssue(login(c) + " issue " + std::to_string(i));
            }
            if (!client->Failed()) {
                client->LogOff();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int c = 0; c < kClients; ++c) {
        EXPECT_FALSE(clients[c]->Failed()) << "client " << c << ": " << clients[c]->Failure();
    }

    std::unique_ptr<CClient> owner;
    CClient& reader = *LoggedOn(owner);
    ASSERT_FALSE(reader.Failed()) << reader.Failure();
    std::vector<int32_t> ids;
    ASSERT_TRUE(reader.ListIssues(ids)) << reader.Failure();
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "an issue twice";
    std::map<std::string, int> summaries;
    std::set<int32_t> numbers;
    for (int32_t id : ids) {
        SIssue issue;
        ASSERT_TRUE(reader.GetIssue(id, issue)) << reader.Failure();
        ++summaries[issue.summary];
        EXPECT_TRUE(numbers.insert(issue.number).second) << "number " << issue.number << " twice";
    }
    for (int c = 0; c < kClients; ++c) {
        for (int i = 0; i < kIssuesEach; ++i) {
            const std::string summary = login(c) + " issue " + std::to_string(i);
            EXPECT_EQ(summaries[summary], 1) << summary;
        }
    }
    EXPECT_TRUE(reader.LogOff()) << reader.Failure();
}
