// The desktop client's road without windows, against the account server and
// the issue server as make run starts them: a logon, the issue list, an
// issue opened for edit, changed, saved and read back; the change notices a
// second client's work sends; the issue server killed under a request.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "common/wire/backend.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/user_base.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_headless_client_test {

using nb_record_road_client::CClient;
using nb_record_road_client::SIssue;

// Each test gets a fresh client over its own folder, not yet logged on. The test logs it on, works
// through Doc(), and checks the outcome from a second side: a CClient with its own session, or the
// notices, panes and boxes the client recorded.
class HeadlessClientTest : public NBRunHelperSuite {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    }
    void TearDown() override {
        // The client goes here and not with the fixture's members: m_nNow is declared after it and
        // so destroyed before it, and a test's clock lambda reads m_nNow through the fixture.
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    static const std::string& AdminPassword() { return Servers().GetAdminPassword(); }

    // Returns the result instead of asserting, so that the caller's ASSERT_TRUE ends the test
    // itself and can print Failure().
    bool LogOnAsAdministrator() {
        return m_client->ConnectAndLogOn(Port(), "Administrator", AdminPassword());
    }
    // Valid only between a successful logon and CloseProject or a forced logoff; outside that
    // GetDBDoc() is null.
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // A second client in this process: a user of its own (a user logs on
    // once at a time), made by the administrator through the record road.
    static void LogOnLoadClient(CClient& load, const std::string& login) {
        // A failed assertion below leaves only this helper, not the test that called it; the test
        // then stops at its own check of AddIssue's id.
        CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
            << admin.Failure();
        ASSERT_TRUE(admin.AddUserLikeMe(login, login + "-pass")) << admin.Failure();
        // The administrator must be off again before the test logs the headless client on under
        // the same name.
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
        ASSERT_TRUE(load.ConnectAndLogOn(Port(), login, login + "-pass")) << load.Failure();
    }
    // Finds the new id by comparing the list before and after: {4, 7} and then {4, 7, 9} gives 9.
    // Returns 0 when a request fails or nothing new is listed. It relies on no other client adding
    // an issue in between.
    static int32_t AddIssue(CClient& client, const std::string& summary) {
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        if (!client.ListIssues(before) || !client.AddIssue(summary) || !client.ListIssues(after)) {
            return 0;
        }
        for (const int32_t id : after) {
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                return id;
            }
        }
        return 0;
    }
    // The process id keeps the logins of separate runs apart: "load-edit" in process 4711 becomes
    // "load-edit4711".
    static std::string Login(const char* what) { return what + std::to_string(getpid()); }

    // The issues the held list data shows.
    std::vector<int32_t> ListedIssues() {
        std::vector<int32_t> ids;
        // Reads only what the cache holds and asks the server nothing, so GetRecordList has to
        // come first. With no list data the result is empty.
        CNBRecordListData* data = Doc().GetCache()->GetListData(kItemKindDefect);
        const CNBRecordList* list = data != nullptr ? data->GetRecordList() : nullptr;
        // Rows count from 1 up to and including GetRowCount(). The null arguments are row details
        // not wanted here.
        for (int32_t row = 1; list != nullptr && row <= list->GetRowCount(); ++row) {
            int32_t id = 0;
            list->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            ids.push_back(id);
        }
        return ids;
    }
    // One handshake now, whose answer carries what the server holds for
    // this session.
    void HandshakeNow() {
        // Moves the clock by a whole keep-alive interval, so the handshake is due at the next
        // Tick. This works only after the test has given the document m_nNow as its clock and
        // started the timer.
        m_nNow += CHVDoc::kKeepAliveSeconds;
        m_client->Tick();
    }

    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    // Changes only in HandshakeNow, so for a document using this clock time stands still between
    // those calls.
    std::atomic<uint32_t> m_nNow{5000};
};

TEST_F(HeadlessClientTest, AnIssueIsListedOpenedForEditChangedSavedAndReadBack) {
    CClient load;
    LogOnLoadClient(load, Login("load-edit"));
    const int32_t id = AddIssue(load, "Before the edit");
    ASSERT_GT(id, 0) << load.Failure();

    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    // A prefix test: rfind from position 0 can match only at the start. The next check is needed
    // because the text for an unknown user has the same prefix.
    EXPECT_EQ(m_client->m_panes[1].rfind("Logged in as: ", 0), 0u) << m_client->m_panes[1];
    EXPECT_NE(m_client->m_panes[1], "Logged in as: <not found>");
    Doc().GetRecordList(kItemKindDefect, nullptr, false);
    const std::vector<int32_t> listed = ListedIssues();
    EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end());

    // Edit mode takes the server's lock along with the issue; the load client's LockHolderOf below
    // confirms it from another session.
    auto* issue =
        dynamic_cast<CDefect*>(Doc().GetItem(kItemKindDefect, id, kItemModeEdit, nullptr));
    ASSERT_NE(issue, nullptr) << m_client->m_boxes.Texts().size();
    EXPECT_STREQ(issue->GetSummary().GetText(), "Before the edit");
    int32_t holder = -1;
    ASSERT_TRUE(load.LockHolderOf(id, holder)) << load.Failure();
    EXPECT_EQ(holder, Doc().GetSessionID()) << "the second client sees the edit lock";

    issue->SetSummary("After the edit");
    // The first flag is false for an issue that already exists; the test that adds a new one
    // passes true. The issue pointer is not used after this call, as the cached copy is dropped.
    ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, issue, false, false, nullptr))
        << (m_client->m_boxes.Texts().empty() ? "" : m_client->m_boxes.Texts().back());
    // The save's own notice came back with it: the cached copy is gone.
    EXPECT_EQ(Doc().FindCachedItem(kItemKindDefect, id), nullptr);
    const std::vector<std::string>& notices = m_client->GetWindows()->m_notices;
    // A recorded notice is the kind, the id and the action: a changed issue 12 reads "dfct 12 2",
    // an added one ends in 1.
    EXPECT_NE(std::find(notices.begin(), notices.end(), "dfct " + std::to_string(id) + " 2"),
              notices.end());
    // With no cached copy left, this text cannot be the object edited above.
    auto* reread =
        dynamic_cast<CDefect*>(Doc().GetItem(kItemKindDefect, id, kItemModeView, nullptr));
    ASSERT_NE(reread, nullptr);
    EXPECT_STREQ(reread->GetSummary().GetText(), "After the edit");

    // The lock is given back by a request of its own. The check after it asks only that this
    // session is no longer the holder.
    CNBRequestUnlockItemToZaziz unlock;
    unlock.SetRecordType(kItemKindDefect);
    unlock.SetRecordId(id);
    std::unique_ptr<CNBRequest> response;
    EXPECT_TRUE(Doc().SendRequest(&unlock, response));
    ASSERT_TRUE(load.LockHolderOf(id, holder)) << load.Failure();
    EXPECT_NE(holder, Doc().GetSessionID()) << "unlocked";
    SIssue seen;
    ASSERT_TRUE(load.GetIssue(id, seen)) << load.Failure();
    EXPECT_EQ(seen.summary, "After the edit");

    EXPECT_TRUE(m_client->CloseProject());
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    // The streamed front() is evaluated only when the check fails, and then there is at least one
    // text.
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
    EXPECT_TRUE(load.LogOff()) << load.Failure();
}

TEST_F(HeadlessClientTest, ANewIssueIsAddedListedAndReadBackAndAWrongPasswordIsRefused) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
    auto* issue = dynamic_cast<CDefect*>(made.get());
    ASSERT_NE(issue, nullptr);
    issue->SetSummary("The first issue of the desktop client");
    // release() hands the item over to SaveItem. The issue pointer still aims at the same object,
    // so it must not be used from here on.
    ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr))
        << (m_client->m_boxes.Texts().empty() ? "" : m_client->m_boxes.Texts().back());
    int32_t added = 0;
    // The new id is learned from the addition's notice. For "dfct 37 1" the last two characters
    // match " 1", substr(5) leaves "37 1", and stoi stops at the blank with 37.
    for (const std::string& notice : m_client->GetWindows()->m_notices) {
        if (notice.rfind("dfct ", 0) == 0 && notice.size() > 2 &&
            notice.compare(notice.size() - 2, 2, " 1") == 0) {
            added = std::stoi(notice.substr(5));
        }
    }
    ASSERT_GT(added, 0) << "the addition's own notice";
    Doc().GetRecordList(kItemKindDefect, nullptr, false);
    const std::vector<int32_t> listed = ListedIssues();
    EXPECT_NE(std::find(listed.begin(), listed.end(), added), listed.end());
    auto* read =
        dynamic_cast<CDefect*>(Doc().GetItem(kItemKindDefect, added, kItemModeView, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetSummary().GetText(), "The first issue of the desktop client");
    EXPECT_GT(read->GetDefectNum(), 0);
    EXPECT_TRUE(m_client->CloseProject());

    // The first session is closed and a new client made, so the refusal cannot come from the
    // administrator still being logged on.
    m_client.reset();
    m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    EXPECT_FALSE(m_client->ConnectAndLogOn(Port(), "Administrator", "not the password"));
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    // The failure has to name the logon, which tells a refused password from a server that was not
    // reached.
    EXPECT_NE(m_client->Failure().find("logon"), std::string::npos) << m_client->Failure();
}

TEST_F(HeadlessClientTest, AnotherClientsSavesAndNewUsersReachTheCacheAndTheLookup) {
    CClient load;
    LogOnLoadClient(load, Login("load-notice"));
    const int32_t id = AddIssue(load, "Seen by both");
    ASSERT_GT(id, 0) << load.Failure();
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    // The clock is set before the timer starts, so that real time and m_nNow do not mix.
    Doc().SetClock([this] { return m_nNow.load(); });
    Doc().StartTimer();
    m_client->Tick();

    // Puts a copy into the cache. Without it, finding none after the handshake would prove
    // nothing.
    ASSERT_NE(Doc().GetItem(kItemKindDefect, id, kItemModeView, nullptr), nullptr);
    ASSERT_TRUE(load.SaveIssueSummary(id, "Changed by the other client")) << load.Failure();
    HandshakeNow();
    EXPECT_EQ(Doc().FindCachedItem(kItemKindDefect, id), nullptr);
    auto* issue =
        dynamic_cast<CDefect*>(Doc().GetItem(kItemKindDefect, id, kItemModeView, nullptr));
    ASSERT_NE(issue, nullptr);
    EXPECT_STREQ(issue->GetSummary().GetText(), "Changed by the other client");

    // Kept to compare addresses later: a lookup fetched anew would be another object, a merged one
    // stays where it is.
    const CNBLookup* held = Doc().GetLookup();
    const std::string login = Login("new-user");
    ASSERT_TRUE(load.AddUserLikeMe(login, "new-pass")) << load.Failure();
    HandshakeNow();
    EXPECT_EQ(Doc().GetLookup(), held) << "the changes were merged into the held lookup";
    bool found = false;
    CItemToZazizList* users = Doc().GetLookup()->GetListByCode(kItemKindUser);
    // List positions count from 1. Entries that are not a CUserBase are passed over, and one match
    // is enough.
    for (ArrayIndexT i = 1; users != nullptr && i <= users->GetCount(); ++i) {
        const auto* user = dynamic_cast<const CUserBase*>(users->GetItemAt(i));
        found |= user != nullptr && login == user->GetLoginName().GetText();
    }
    EXPECT_TRUE(found) << "the new user is in the held lookup";
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
    EXPECT_TRUE(m_client->CloseProject());
    EXPECT_TRUE(load.LogOff()) << load.Failure();
}

// Last: it kills the issue server and starts both servers again.
TEST_F(HeadlessClientTest, TheIssueServerKilledUnderARequestLogsTheClientOffUntilItIsBack) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    const pid_t server = Servers().GetPid("issue-server");
    // kill() with 0 or a negative number would signal a process group instead of the one server.
    ASSERT_GT(server, 0);
    // Frozen, the server reads nothing; killed, its end of the socket closes
    // while the request waits for the answer.
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    // SendRequest blocks this thread, so the kill needs another. The half second lets the request
    // go out and start waiting first.
    std::thread killer([server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(server, SIGKILL);
    });
    CNBRequestUnlockItemToZaziz unlock;
    unlock.SetRecordType(kItemKindDefect);
    unlock.SetRecordId(1);
    std::unique_ptr<CNBRequest> response;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    const auto waited = std::chrono::steady_clock::now() - started;
    // A thread still joinable when destroyed ends the program, so only EXPECT checks, which do not
    // return, may stand between its start and this join.
    killer.join();
    // Staying under the timeout shows that the closed socket ended the wait, not the timeout.
    EXPECT_LT(waited, std::chrono::seconds(kBackendDefaultTimeout)) << "no hang";
    EXPECT_FALSE(m_client->GetBackend().IsConnected());
    EXPECT_TRUE(Doc().IsConnectionLost());
    // With the connection known to be lost, this request fails as well and adds the second box.
    EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    const std::vector<std::string> boxes = m_client->m_boxes.Texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Socket closed"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "There is not a connection with the server.");

    // The lost connection only marks the document; it is this Tick that logs off and removes it.
    m_client->Tick();
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    EXPECT_EQ(m_client->m_events.front(), "force logoff");

    Servers().Restart();
    ASSERT_TRUE(Servers().IsRunning()) << Servers().Output();
    // The same client object logs on again, so nothing from the lost session may stand in its way.
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    Doc().GetRecordList(kItemKindDefect, nullptr, false);
    EXPECT_NE(Doc().GetCache()->GetListData(kItemKindDefect), nullptr);
    EXPECT_TRUE(m_client->CloseProject());
}

}  // namespace nb_headless_client_test
