// Promoting project users against the account server run as its users run
// it, its refusals through a fake one, and the global-user lists and adds
// over the cache's global users.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_test_server.h"
#include "common/log_test_support.h"
#include "common/registry/program_keys.h"
#include "common/wire/message_test_support.h"
#include "messages/message_texts.h"
#include "messages/workflow/workflow_messages.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "platform/registry/key_store.h"
#include "server/sessions/user_session_test_support.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {

class CPromotionLink : public CNBKeyholmLink {
public:
    void GetKeyholmAddress(CNBString& address, int32_t& port) override {
        address.Assign("127.0.0.1");
        port = m_nPort;
    }
    bool IsServerDbInitialized() override { return true; }
    bool GetKeyholmConnectionPassword(CNBString& password) override {
        password.Assign(m_strPassword.c_str());
        return true;
    }
    void SetKeyholmConnected(bool) override {}
    void WakeKeyholmCheck() override {}
    bool PerformUpdateFromKeyholm(const CHVDateTime&) override { return true; }

    int32_t m_nPort = 0;
    std::string m_strPassword;
};

std::unique_ptr<CHVUser> GlobalUser(int32_t id, const char* first, const char* last,
                                    const char* login, bool customer, bool enabled = true) {
    auto user = std::make_unique<CHVUser>();
    user->SetRecordID(id);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetLoginName(login);
    user->SetCustomer(customer);
    user->SetEnabled(enabled);
    return user;
}

std::vector<std::pair<int32_t, std::string>> Items(const CNBDropdownData& list) {
    std::vector<std::pair<int32_t, std::string>> items;
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        list.GetItem(i, &id, &text);
        items.emplace_back(id, text.GetText());
    }
    return items;
}

class PromotionTest : public UserSessionTest {
protected:
    void SetUp() override {
        UserSessionTest::SetUp();
        SetKeyholmLink(&m_link);
    }
    void TearDown() override {
        SetKeyholmLink(nullptr);
        UserSessionTest::TearDown();
    }
    // The administrator with both global-user rights.
    std::unique_ptr<CNBUserSession> GlobalAdmin(int32_t low16 = 0x1234) {
        auto session = LoggedOn(0, 0, low16);
        CAdvDynamicArray none(4);
        session->GetSecurity().SetDeniedGlobalUserRights(&none);
        return session;
    }
    void SetGlobalUsers(std::vector<std::unique_ptr<CHVUser>> users) {
        auto list = new CHVUserList();
        for (auto& user : users) {
            list->AddItem(user.release());
        }
        ASSERT_TRUE(Cache().UpdateGlobalUserList(list));
    }
    uint8_t Promote(CNBUserSession& session, int32_t userId, int32_t globalId, const char* login) {
        CNBRequestPromoteUser promote;
        promote.m_nUserId = userId;
        promote.m_nGlobalUserId = globalId;
        promote.m_strLoginName = login;
        return session.HandleRequest(promote)->GetStatus();
    }

    // The record road's fetch of a user with its lock.
    static uint8_t FetchLocked(CNBUserSession& session, int32_t userId) {
        CNBRequestGetItemToZaziz fetch;
        fetch.SetRecordKind(kItemKindUser);
        fetch.SetRecordId(userId);
        fetch.SetLock(true);
        return session.HandleRequest(fetch)->GetStatus();
    }

    // The account server's user of the login, or null.
    static std::unique_ptr<CHVUser> AccountServerUser(const char* login) {
        CKHRequestGetUserList named;
        named.m_loginNames.InsertItem(-1, 0, login);
        CNBKeyholmConnection connection;
        std::unique_ptr<CNBRequest> answer;
        connection.HandleSendRequest(&named, &answer, {}, false, false, nullptr);
        auto* list = dynamic_cast<CKHRequestGetUserListResp*>(answer.get());
        if (list == nullptr || !list->m_users || list->m_users->GetCount() != 1) {
            return nullptr;
        }
        auto user = std::make_unique<CHVUser>();
        CNBReqBuffer wire;
        list->m_users->GetUserAt(1)->WriteMembersToReqBuffer(wire);
        wire.RewindToBody();
        return user->ReadMembersFromReqBuffer(wire) ? std::move(user) : nullptr;
    }

    // The account server as its users run it, on free loopback ports under
    // the home (whose registry the caller's environment names), once its
    // start-up log says it accepts connections.
    void StartAccountServer(const NBTempFolder& home, NBServerProcess& server) {
        m_link.m_nPort = NBFreeLoopbackPort();
        const int32_t discovery = NBFreeLoopbackPort(SOCK_DGRAM);
        ASSERT_NE(m_link.m_nPort, 0);
        CNBKeyStore store(NBRegHive::kMachine, home.Path("registry"));
        const std::pair<const char*, std::string> values[] = {
            {"ServerPort", std::to_string(m_link.m_nPort)},
            {"DiscoveryPort", std::to_string(discovery)},
            {"ServerListenAddress", "127.0.0.1"},
        };
        for (const auto& [name, value] : values) {
            ASSERT_TRUE(store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer), name,
                                       CNBRegValue::Text(value)));
        }
        ASSERT_TRUE(server.Start(home.Root()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (ReadWholeFile(home.Path("log/KHStartup.log"))
                       .find("Keyholm initialized. Accepting connection requests.") ==
                   std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    CPromotionLink m_link;
};

TEST_F(PromotionTest, ANewGlobalAccountIsMadeAtTheAccountServerAndTheProjectUserFollows) {
    NBTempFolder home;
    ASSERT_TRUE(home.Ok());
    NBScopedEnv machine(kNBRegistryMachineEnv, home.Path("registry"));
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    StartAccountServer(home, server);

    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    auto session = GlobalAdmin();
    {
        SCOPED_TRACE("ann becomes the global user ann.g");
        EXPECT_EQ(Promote(*session, ann, kNewGlobalUserId, "ann.g"), 0);
        ASSERT_NE(User(1), nullptr);
        EXPECT_TRUE(User(1)->IsGlobal());
        EXPECT_STREQ(User(1)->GetLoginName().GetText(), "ann.g");
        EXPECT_EQ(User(1)->GetRecordID(), ann);
        // The promoted user stays the session's editing record, still locked.
        ASSERT_NE(session->GetEditingRecord(), nullptr);
        EXPECT_EQ(session->GetEditingRecord()->GetRecordID(), ann);

        std::unique_ptr<CHVUser> stored = AccountServerUser("ann.g");
        ASSERT_TRUE(stored);
        EXPECT_STREQ(stored->GetLastName().GetText(), User(1)->GetLastName().GetText());
        EXPECT_TRUE(stored->MustChangePassword());
    }
    {
        SCOPED_TRACE("bob under the same login: the account server refuses, bob stays");
        const uint8_t status = Promote(*session, bob, kNewGlobalUserId, "ANN.G");
        EXPECT_NE(status, 0);
        EXPECT_FALSE(User(2)->IsGlobal());
        EXPECT_TRUE(User(2)->GetLoginName().IsEmpty() ||
                    User(2)->GetLoginName().CompareString(CNBString("ANN.G"), true) != 0);
        EXPECT_EQ(session->GetEditingRecord(), nullptr);
        // The lock went with the editing record.
        auto other = GlobalAdmin(0x2222);
        EXPECT_TRUE(Cache().GetRecordLockForUserSession(bob, kItemKindUser, m_project.Users()[0],
                                                        other->GetSessionID(), nullptr));
    }
    {
        SCOPED_TRACE("ann saved again, then renamed: the account server's ann changes");
        std::unique_ptr<CUser> edited = User(1)->CreateCopy();
        edited->SetFirstName("Annette");
        // A user with a login needs a security group.
        edited->SetGroupId(User(0)->GetGroupId());
        ASSERT_EQ(FetchLocked(*session, ann), 0);
        auto saved = SaveUserAsClient(*session, *edited, "");
        EXPECT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
        std::unique_ptr<CHVUser> stored = AccountServerUser("ann.g");
        ASSERT_TRUE(stored);
        EXPECT_STREQ(stored->GetFirstName().GetText(), "Annette");
        EXPECT_EQ(User(1)->GetRecordID(), ann);
        EXPECT_STREQ(User(1)->GetFirstName().GetText(), "Annette");

        edited = User(1)->CreateCopy();
        edited->SetLoginName("ann.h");
        ASSERT_EQ(FetchLocked(*session, ann), 0);
        saved = SaveUserAsClient(*session, *edited, "ann.g");
        EXPECT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
        EXPECT_FALSE(AccountServerUser("ann.g"));
        stored = AccountServerUser("ann.h");
        ASSERT_TRUE(stored);
        EXPECT_STREQ(stored->GetFirstName().GetText(), "Annette");
        EXPECT_STREQ(User(1)->GetLoginName().GetText(), "ann.h");
        EXPECT_EQ(User(1)->GetRecordID(), ann);
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(std::chrono::seconds(90)), 0);
}

// A user save the project refuses, because another session holds the
// record or its names are another user's, changes the account server's
// record neither through the record road (63) nor through the item window (17).
TEST_F(PromotionTest, AUserSaveTheProjectRefusesLeavesTheAccountServersRecordAlone) {
    NBTempFolder home;
    ASSERT_TRUE(home.Ok());
    NBScopedEnv machine(kNBRegistryMachineEnv, home.Path("registry"));
    NBServerProcess server(KEYHOLM_SERVER_PROGRAM);
    StartAccountServer(home, server);

    const int32_t ann = m_project.Users()[1];
    auto session = GlobalAdmin();
    ASSERT_EQ(Promote(*session, ann, kNewGlobalUserId, "ann.g"), 0);
    session->SetEditingRecord(0, nullptr);
    std::unique_ptr<CHVUser> before = AccountServerUser("ann.g");
    ASSERT_TRUE(before);
    auto renamed = [&](const char* first, const char* last) {
        std::unique_ptr<CUser> edited = User(1)->CreateCopy();
        edited->SetFirstName(first);
        edited->SetLastName(last);
        edited->SetGroupId(User(0)->GetGroupId());
        return edited;
    };
    const CNBString bobFirst = User(2)->GetFirstName();
    const CNBString bobLast = User(2)->GetLastName();
    nb_log_test::LogCapture log;
    {
        SCOPED_TRACE("63 while another session holds the record");
        auto holder = GlobalAdmin(0x2222);
        ASSERT_TRUE(Cache().GetRecordLockForUserSession(ann, kItemKindUser, m_project.Users()[0],
                                                        holder->GetSessionID(), nullptr));
        auto saved = SaveUserAsClient(*session, *renamed("Annette", "Locked"), "");
        EXPECT_EQ(saved->GetStatus(), 12) << saved->GetMessageText().GetText();
        Cache().ReleaseRecordLock(ann, kItemKindUser, holder->GetSessionID());
    }
    {
        SCOPED_TRACE("63 under another user's names");
        ASSERT_EQ(FetchLocked(*session, ann), 0);
        auto saved = SaveUserAsClient(*session, *renamed(bobFirst.GetText(), bobLast.GetText()));
        EXPECT_EQ(saved->GetStatus(), 23) << saved->GetMessageText().GetText();
        Cache().ReleaseRecordLock(ann, kItemKindUser, session->GetSessionID());
    }
    {
        SCOPED_TRACE("17 under another user's names");
        uint8_t status = 0;
        auto* edited =
            static_cast<CUser*>(session->SetEditingRecord(kItemKindUser, ann, true, &status));
        ASSERT_NE(edited, nullptr);
        ASSERT_TRUE(session->HoldsEditRecordLock());
        edited->SetFirstName(bobFirst.GetText());
        edited->SetLastName(bobLast.GetText());
        edited->SetGroupId(User(0)->GetGroupId());
        CNBRequestSaveEditRecord save;
        save.m_nRecordId = ann;
        save.m_nRecordType = kItemKindUser;
        auto saved = session->HandleRequest(save);
        EXPECT_EQ(saved->GetStatus(), 23) << saved->GetMessageText().GetText();
    }
    std::unique_ptr<CHVUser> after = AccountServerUser("ann.g");
    ASSERT_TRUE(after);
    EXPECT_STREQ(after->GetFirstName().GetText(), before->GetFirstName().GetText());
    EXPECT_STREQ(after->GetLastName().GetText(), before->GetLastName().GetText());
    EXPECT_STREQ(User(1)->GetFirstName().GetText(), before->GetFirstName().GetText());
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("after the account server had"), std::string::npos)
            << "refused before the account server heard of it: " << line;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(std::chrono::seconds(90)), 0);
}

TEST_F(PromotionTest, RefusalsOfTheAccountServerAndOfTheRightsLeaveTheUserAlone) {
    NBTempFolder records;
    NBFakeKeyholmOptions options;
    options.m_strRecordFile = records.Path("record");
    CNBFakeKeyholm fake;
    ASSERT_TRUE(fake.Start(options));
    m_link.m_nPort = fake.GetPort();
    const int32_t bob = m_project.Users()[2];
    auto session = GlobalAdmin();
    // The fake knows no user saves: its refusal is the answer.
    EXPECT_EQ(Promote(*session, bob, kNewGlobalUserId, "bob.g"), 15);
    EXPECT_FALSE(User(2)->IsGlobal());
    fake.Stop();
    // No account server at all: the connection's failure is the answer.
    EXPECT_NE(Promote(*session, bob, kNewGlobalUserId, "bob.g"), 0);
    EXPECT_FALSE(User(2)->IsGlobal());

    struct Case {
        const char* name;
        std::initializer_list<int32_t> rights;
        bool globalRight;
    };
    const Case cases[] = {
        {"no global-user right", {7, 58}, false},
        {"no right to edit users", {5, 56, 58}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto narrow = LoggedOn(0, 0, 0x3333);
        GrantOnly(*narrow, c.rights);
        CAdvDynamicArray none(4);
        narrow->GetSecurity().SetDeniedGlobalUserRights(c.globalRight ? &none : nullptr);
        EXPECT_EQ(Promote(*narrow, bob, kNewGlobalUserId, "bob.g"), 5);
        CNBRequestLoadEditPromoteUser list;
        list.m_nUserId = bob;
        list.m_nRecordType = kItemKindUser;
        EXPECT_EQ(narrow->HandleRequest(list)->GetStatus(), 5);
    }
}

TEST_F(PromotionTest, AnExistingGlobalUserLendsItsLoginAndAMissingOneIsRefused) {
    std::vector<std::unique_ptr<CHVUser>> globals;
    globals.push_back(GlobalUser(501, "Robert", "Bee", "rbee", false));
    SetGlobalUsers(std::move(globals));
    const int32_t bob = m_project.Users()[2];
    auto session = GlobalAdmin();
    EXPECT_EQ(Promote(*session, bob, 777, ""), 6);
    EXPECT_FALSE(User(2)->IsGlobal());
    EXPECT_EQ(Promote(*session, bob, 501, ""), 0);
    EXPECT_TRUE(User(2)->IsGlobal());
    EXPECT_STREQ(User(2)->GetLoginName().GetText(), "rbee");
    EXPECT_STREQ(User(2)->GetFirstName().GetText(), "Robert");
}

TEST_F(PromotionTest, ThePromotionListOffersTheFreeGlobalUsersOfTheKindAfterTheNewEntry) {
    const CNBString bobLogin = User(2)->GetLoginName();
    CNBString annFirst = User(1)->GetFirstName();
    CNBString annLast = User(1)->GetLastName();
    std::vector<std::unique_ptr<CHVUser>> globals;
    globals.push_back(GlobalUser(601, "Zed", "Last", "zlast", false));
    globals.push_back(GlobalUser(602, annFirst.GetText(), annLast.GetText(), "ann.other", false));
    globals.push_back(GlobalUser(603, "Carl", "Cust", "ccust", true));
    globals.push_back(GlobalUser(604, "Dora", "Cust", "dcust", true));
    ASSERT_FALSE(bobLogin.IsEmpty());
    // Already a project user's login: never offered.
    globals.push_back(GlobalUser(605, "Taken", "Login", bobLogin.GetText(), false));
    SetGlobalUsers(std::move(globals));
    auto session = GlobalAdmin();
    session->GetDisplaySettings().SetNameOrder(kNameOrderFirstLast);
    CNBRequestLoadEditPromoteUser users;
    users.m_nUserId = m_project.Users()[1];
    users.m_nRecordType = kItemKindUser;
    std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(users);
    auto* list = dynamic_cast<CNBRequestLoadEditPromoteUserResp*>(answer.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetStatus(), 0);
    CNBString annName;
    User(1)->GetFullName(annName, kNameOrderFirstLast);
    const auto items = Items(list->m_globalUsers);
    ASSERT_EQ(items.size(), 3u) << "601, 602 and the new entry";
    EXPECT_EQ(items[0], (std::pair<int32_t, std::string>{-1, "<New Global User>"}));
    EXPECT_EQ(items[1].second, annName.GetText());
    EXPECT_EQ(items[2].second, "Zed Last");
    // The global user of the same name is chosen.
    EXPECT_EQ(list->m_globalUsers.GetSelection(), 2);

    CNBRequestLoadEditPromoteUser customers;
    customers.m_nUserId = m_project.Users()[2];
    customers.m_nRecordType = kItemKindCustomer;
    answer = session->HandleRequest(customers);
    list = dynamic_cast<CNBRequestLoadEditPromoteUserResp*>(answer.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Items(list->m_globalUsers),
              (std::vector<std::pair<int32_t, std::string>>{
                  {-1, "<New Global Customer>"}, {603, "Carl Cust"}, {604, "Dora Cust"}}));
    EXPECT_FALSE(WireBytes(*list).empty());
    EXPECT_EQ(list->m_globalUsers.GetSelection(), 1);

    customers.m_nRecordType = NBKindCode("ugrp");
    EXPECT_EQ(session->HandleRequest(customers)->GetStatus(), 11);
}

TEST_F(PromotionTest, TheAddListNamesLoginAndMailAndLeavesDisabledOnesOutUnlessAsked) {
    std::vector<std::unique_ptr<CHVUser>> globals;
    auto mailed = GlobalUser(701, "Eve", "Mail", "email", false);
    auto mail = std::make_unique<CEmail>();
    mail->SetText("eve@example.org");
    mailed->GetEmails().AddItem(mail.release());
    globals.push_back(std::move(mailed));
    globals.push_back(GlobalUser(702, "Fay", "Off", "foff", false, false));
    globals.push_back(GlobalUser(703, "Gus", "Cust", "gcust", true));
    SetGlobalUsers(std::move(globals));
    auto session = GlobalAdmin();
    ASSERT_EQ(session->GetDisplaySettings().GetNameOrder(), kNameOrderLastFirst);
    CNBRequestLoadEditAddGlobalUser load;
    load.m_nRecordType = kItemKindUser;
    std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(load);
    auto* list = dynamic_cast<CNBRequestLoadEditAddGlobalUserResp*>(answer.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Items(list->m_globalUsers), (std::vector<std::pair<int32_t, std::string>>{
                                              {701, "Mail, Eve [email] [eve@example.org] "}}));
    load.m_bIncludeInactive = true;
    answer = session->HandleRequest(load);
    list = dynamic_cast<CNBRequestLoadEditAddGlobalUserResp*>(answer.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Items(list->m_globalUsers),
              (std::vector<std::pair<int32_t, std::string>>{
                  {701, "Mail, Eve [email] [eve@example.org] "}, {702, "Off, Fay [foff] [ ] "}}));
}

TEST_F(PromotionTest, AddingGlobalUsersReportsEveryFiftyAndStopsWhenTheClientIsGone) {
    std::vector<std::unique_ptr<CHVUser>> globals;
    for (int32_t i = 0; i < 120; ++i) {
        const std::string login = "g" + std::to_string(i);
        globals.push_back(GlobalUser(1000 + i, "Global", login.c_str(), login.c_str(), false));
    }
    SetGlobalUsers(std::move(globals));
    auto session = GlobalAdmin();
    std::vector<std::string> progress;
    session->SetProgressObserver([&](const char* text) {
        progress.push_back(text);
        return true;
    });
    CNBRequestSaveAddGlobalUsers add;
    for (int32_t i = 0; i < 120; ++i) {
        add.m_globalUserIds.AppendItem(static_cast<uint32_t>(1000 + i));
    }
    add.m_globalUserIds.AppendItem(99999u);  // unknown: skipped
    EXPECT_EQ(session->HandleRequest(add)->GetStatus(), 0);
    EXPECT_EQ(progress, (std::vector<std::string>{"Adding global users...  41% complete.",
                                                  "Adding global users...  83% complete."}));
    ASSERT_NE(Cache().GetUserList().FindUserByLoginName("g119"), nullptr);
    EXPECT_TRUE(Cache().GetUserList().FindUserByLoginName("g0")->IsGlobal());

    std::vector<std::unique_ptr<CHVUser>> more;
    for (int32_t i = 0; i < 120; ++i) {
        const std::string login = "h" + std::to_string(i);
        more.push_back(GlobalUser(2000 + i, "Other", login.c_str(), login.c_str(), false));
    }
    SetGlobalUsers(std::move(more));
    nb_log_test::LogCapture log;
    auto gone = GlobalAdmin(0x4444);
    gone->SetProgressObserver([](const char*) { return false; });
    CNBRequestSaveAddGlobalUsers rest;
    for (int32_t i = 0; i < 120; ++i) {
        rest.m_globalUserIds.AppendItem(static_cast<uint32_t>(2000 + i));
    }
    EXPECT_EQ(gone->HandleRequest(rest)->GetStatus(), 18);
    EXPECT_NE(Cache().GetUserList().FindUserByLoginName("h49"), nullptr);
    EXPECT_EQ(Cache().GetUserList().FindUserByLoginName("h50"), nullptr);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "4 Adding global users stopped at  42% complete because the client "
                        "connection was closed."),
              lines.end());

    // An administrator's logout stops the adds between two users.
    auto dropped = GlobalAdmin(0x5555);
    dropped->SetProgressObserver([&](const char*) {
        dropped->SetFlag(CNBSession::kFlagLogoffRequested, true);
        return true;
    });
    CNBRequestSaveAddGlobalUsers later;
    for (int32_t i = 50; i < 120; ++i) {
        later.m_globalUserIds.AppendItem(static_cast<uint32_t>(2000 + i));
    }
    std::unique_ptr<CNBRequestResponse> stopped = dropped->HandleRequest(later);
    EXPECT_EQ(stopped->GetStatus(), 18);
    EXPECT_STREQ(stopped->GetMessageText().GetText(),
                 "Your session has been dropped by an administrator.");
    EXPECT_NE(Cache().GetUserList().FindUserByLoginName("h99"), nullptr);
    EXPECT_EQ(Cache().GetUserList().FindUserByLoginName("h100"), nullptr);
}

}  // namespace nb_user_session_test
