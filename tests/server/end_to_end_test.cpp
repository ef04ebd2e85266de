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

#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/items/item_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/users/user.h"
#include "tests/server/run_helper_support.h"

namespace nb_end_to_end_test {

constexpr int32_t kDefaultProjectId = 1;
constexpr int16_t kWindowsClient = 1;
constexpr int32_t kSummaryField = 2;
constexpr int32_t kTypeField = 4;

const CNBMessageFactory& ClientFactory() {
    static const CNBMessageFactory* factory = [] {
        auto* made = new CNBMessageFactory();
        RegisterServerMessages(*made);
        return made;
    }();
    return *factory;
}

struct SIssue {
    std::string summary;
    int32_t number = 0;
};

// One client's conversation; every step records what went wrong.
class CClient {
public:
    CClient() : m_backend(&ClientFactory()) { m_backend.Init(true); }

    bool Failed() const { return !m_strFailure.empty(); }
    const std::string& Failure() const { return m_strFailure; }

    bool ConnectAndLogOn(int32_t port, const std::string& user, const std::string& password) {
        if (!m_backend.Connect("127.0.0.1", port)) {
            return Fail("connect", nullptr);
        }
        CNBRequestConnect connect;
        connect.SetClientKind(kWindowsClient);
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&connect, answer)) {
            return Fail("connect request", answer.get());
        }
        CNBRequestLogon logon;
        logon.m_nProjectId = kDefaultProjectId;
        logon.m_strUserName = user.c_str();
        logon.m_strPassword = password.c_str();
        if (!m_backend.TransactDefault(&logon, answer)) {
            return Fail("logon", answer.get());
        }
        m_backend.SetSessionId(answer->GetSessionId());
        if (auto* logged = dynamic_cast<CNBRequestLogonResp*>(answer.get())) {
            m_nUserId = logged->m_nUserId;
        }
        return true;
    }

    // A new global user in the logged-on user's group, saved in the project
    // and at the account server.
    bool AddUserLikeMe(const std::string& login, const std::string& password) {
        CNBRequestGetItemToZaziz get;
        get.SetRecordId(m_nUserId);
        get.SetRecordKind(kItemKindUser);
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&get, answer)) {
            return Fail("get own user", answer.get());
        }
        auto* record = dynamic_cast<CNBRequestGetItemToZazizResp*>(answer.get());
        auto* me = record != nullptr ? dynamic_cast<const CUser*>(record->m_item.Get()) : nullptr;
        if (me == nullptr) {
            return Fail("own user answer", answer.get());
        }
        std::unique_ptr<CUser> user = me->CreateCopy();
        user->SetRecordID(-1);
        user->SetLoginName(login.c_str());
        user->SetFirstName("Client");
        user->SetLastName(login.c_str());
        user->SetPassword(password.c_str());
        user->SetGlobal(true);
        user->SetActive(true);
        user->SetEnabled(true);
        CNBRequestSaveItemToZaziz save;
        save.m_nRecordKind = kItemKindUser;
        save.m_item.Own(std::move(user));
        if (!m_backend.TransactDefault(&save, answer)) {
            return Fail("save user", answer.get());
        }
        return true;
    }

    // Issue id to the row's cells as texts of the list's columns.
    bool ListIssues(std::vector<int32_t>& ids) {
        CNBRequestGetRecordList list;
        list.m_nListKind = kItemKindDefect;
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&list, answer)) {
            return Fail("list", answer.get());
        }
        auto* rows = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        if (rows == nullptr || rows->GetRecordList() == nullptr) {
            return Fail("list answer", answer.get());
        }
        const CNBRecordList& received = *rows->GetRecordList();
        if (received.GetRowCount() != rows->m_nRowsSent ||
            received.GetRowCount() != rows->m_nItemCount) {
            return Fail("list row counts", answer.get());
        }
        ids.clear();
        for (int32_t row = 1; row <= received.GetRowCount(); ++row) {
            int32_t id = 0;
            received.GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            ids.push_back(id);
        }
        return true;
    }

    // Add mode, the summary, the save.
    bool AddIssue(const std::string& summary) {
        CNBRequestLoadEditDefect load;
        load.m_nRecordId = -1;
        load.m_nMode = kItemWindowAdd;
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&load, answer)) {
            return Fail("load in add mode", answer.get());
        }
        // The type is required: the first the pop-up offers after "<not set>", by its id.
        auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
        const CNBDropdownData* types =
            loaded != nullptr ? loaded->m_popups[CNBRequestLoadEditDefectResp::kPopupField4].Get()
                              : nullptr;
        int32_t type = 0;
        if (types == nullptr || !types->GetItem(2, &type, nullptr)) {
            return Fail("type pop-up", answer.get());
        }
        CNBRequestUpdateDefect update;
        update.m_nRecordId = -1;
        update.m_nOwner = 1;
        update.m_values.InsertItem(-1, kSummaryField, summary.c_str());
        update.m_values.InsertItem(-1, kTypeField, std::to_string(type).c_str());
        if (!m_backend.TransactDefault(&update, answer)) {
            return Fail("update", answer.get());
        }
        CNBRequestSaveEditRecord save;
        save.m_nRecordId = -1;
        save.m_nRecordType = kItemKindDefect;
        if (!m_backend.TransactDefault(&save, answer)) {
            return Fail("save", answer.get());
        }
        return true;
    }

    // The stored issue through the generic record road.
    bool GetIssue(int32_t id, SIssue& seen) {
        CNBRequestGetItemToZaziz get;
        get.SetRecordId(id);
        get.SetRecordKind(kItemKindDefect);
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&get, answer)) {
            return Fail("get record", answer.get());
        }
        auto* record = dynamic_cast<CNBRequestGetItemToZazizResp*>(answer.get());
        auto* issue =
            record != nullptr ? dynamic_cast<const CDefect*>(record->m_item.Get()) : nullptr;
        if (issue == nullptr) {
            return Fail("get record answer", answer.get());
        }
        seen.summary = issue->GetSummary().GetText();
        seen.number = issue->GetDefectNum();
        return true;
    }

    // The issue as the edit window opens it to view.
    bool ViewIssue(int32_t id, CNBString& summary) {
        CNBRequestLoadEditDefect load;
        load.m_nRecordId = id;
        load.m_nMode = kItemWindowView;
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&load, answer)) {
            return Fail("load in view mode", answer.get());
        }
        auto* loaded = dynamic_cast<CNBRequestLoadEditDefectResp*>(answer.get());
        if (loaded == nullptr || loaded->m_defect.Get() == nullptr) {
            return Fail("view answer", answer.get());
        }
        summary = loaded->m_defect->GetSummary();
        return true;
    }

    bool LogOff() {
        CNBRequestLogoff logoff;
        std::unique_ptr<CNBRequest> answer;
        if (!m_backend.TransactDefault(&logoff, answer)) {
            return Fail("logoff", answer.get());
        }
        m_backend.Disconnect();
        return true;
    }

private:
    bool Fail(const char* step, const CNBRequest* answer) {
        CNBString text;
        m_backend.GetStatusText(text);
        m_strFailure = std::string(step) + ": status " + std::to_string(m_backend.GetStatus()) +
                       " " + text.GetText();
        if (answer != nullptr) {
            m_strFailure += " (answer type " + std::to_string(answer->GetType()) + ")";
        }
        return false;
    }

    CNBBackendServer m_backend;
    std::string m_strFailure;
    int32_t m_nUserId = 0;
};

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
    ASSERT_TRUE(client.ViewIssue(added, viewed)) << client.Failure();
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
