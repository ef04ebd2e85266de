// Both servers as make run starts them, and 64 clients over loopback TCP at
// once that log on through the account server, list issues, add some and
// read them back. The desktop client's single road is tests/client's.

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

#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"

namespace nb_end_to_end_test {

using namespace nb_record_road_client;

// Runs 64 clients in parallel, a thread each, then checks that each of their 192 issues is listed
// once and that no id or number repeats. One administrator session makes the accounts and logs off
// before the threads start. The threads write only to their own slots of the client vector, and
// nothing reads those slots until every thread is joined. A second administrator session then
// reads the whole list back.
class EndToEndTest : public NBRunHelperSuite {
protected:
    // The caller's pointer owns the client and the returned one only borrows it. The logon result
    // is not returned, so callers ask Failed() before going on.
    static CClient* LoggedOn(std::unique_ptr<CClient>& client,
                             const std::string& user = "Administrator",
                             const std::string& password = Servers().GetAdminPassword()) {
        client = std::make_unique<CClient>();
        client->ConnectAndLogOn(Servers().GetIssueServerPort(), user, password);
        return client.get();
    }
};

}  // namespace nb_end_to_end_test

using namespace nb_end_to_end_test;

TEST_F(EndToEndTest, SixtyFourClientsListAndAddIssuesAtOnceAndNothingIsLost) {
    constexpr int kClients = 64;
    constexpr int kIssuesEach = 3;
    // A user logs on once at a time: one user a client, named for this run.
    const std::string run = std::to_string(getpid());
    // With process id 4711, client 5 is "client4711-5"; the dash keeps the two numbers apart.
    const auto login = [&](int c) { return "client" + run + "-" + std::to_string(c); };
    std::unique_ptr<CClient> admin;
    ASSERT_FALSE(LoggedOn(admin)->Failed()) << admin->Failure();
    for (int c = 0; c < kClients; ++c) {
        ASSERT_TRUE(admin->AddUserLikeMe(login(c), "pass" + std::to_string(c))) << admin->Failure();
    }
    ASSERT_TRUE(admin->LogOff()) << admin->Failure();

    // Sized before the threads start, so no slot moves while they run, and the clients outlive
    // their threads for the checks after the join.
    std::vector<std::unique_ptr<CClient>> clients(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            CClient* client = LoggedOn(clients[c], login(c), "pass" + std::to_string(c));
            std::vector<int32_t> ids;
            for (int i = 0; i < kIssuesEach && !client->Failed(); ++i) {
                // A failed listing skips the add, and the loop condition then sees Failed() and
                // ends the loop.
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
            // A summary missing from the map counts as 0, so a lost issue fails here as well as a
            // doubled one. Issues with other summaries are not judged.
            EXPECT_EQ(summaries[summary], 1) << summary;
        }
    }
    EXPECT_TRUE(reader.LogOff()) << reader.Failure();
}
