// The document's road to the server against a scripted peer: what goes out,
// what an answer's flags start, failures shown once, the cache in between,
// the keep-alive on an injected clock and a connection that is lost.

#include "client/shell/hv_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/items/item_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "messages/spelling/spelling_messages.h"
#include "model/defects/defect.h"
#include "model/items/change_notification.h"
#include "model/items/record_lock.h"
#include "model/items/reported_by.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_hv_doc_test {

using Reply = CNBScriptedPeer::Reply;
using Note = CNBScriptedPeer::Note;
using Script = std::function<Reply(CNBRequest&, const Note&)>;

constexpr int32_t kUserId = 4;
constexpr int32_t kSessionId = 77;
constexpr char kNoConnection[] = "There is not a connection with the server.";

// What the logon answer leaves out.
enum LogonGap { kComplete, kNoLookup, kNoOptions, kNoSettings, kNoDeniedCommands };

std::unique_ptr<CNBRequest> LogonAnswer(const CNBRequest& request, LogonGap gap) {
    auto answer = std::make_unique<CNBRequestLogonResp>(request);
    answer->SetSessionId(kSessionId);
    answer->m_nUserId = kUserId;
    answer->m_strProjectName = "Default";
    if (gap != kNoLookup) {
        answer->m_lookup.Make();
    }
    if (gap != kNoOptions) {
        answer->m_options.Make();
    }
    if (gap != kNoSettings) {
        answer->m_displaySettings.Make();
    }
    if (gap != kNoDeniedCommands) {
        answer->m_deniedCommands.Make(4);
    }
    answer->m_deniedEvents.Make(4);
    answer->m_deniedGlobalRights.Make(4);
    return answer;
}

Reply Answer(std::unique_ptr<CNBRequest> message) {
    Reply reply;
    reply.m_messages.push_back(std::move(message));
    return reply;
}

std::unique_ptr<CNBRequest> Plain(const CNBRequest& request, int32_t flags = 0,
                                  uint8_t status = 0) {
    auto answer = std::make_unique<CNBRequestResponse>(request);
    answer->SetStatus(status);
    answer->SetFlags(answer->GetFlags() | flags);
    return answer;
}

std::unique_ptr<CNBRequest> Changes(const CNBRequest& request,
                                    std::vector<CChangeNotification> notices, int32_t flags = 0) {
    auto answer = std::make_unique<CNBRequestGetChangeNotificationsResp>(request);
    auto list = std::make_unique<CChangeNotificationList>();
    for (const CChangeNotification& notice : notices) {
        list->AddNotification(notice.GetRecordId(), notice.GetRecordKind(), notice.GetChangeType());
    }
    answer->SetNotifications(std::move(list));
    answer->SetFlags(answer->GetFlags() | flags);
    return answer;
}

// A record of the kind as the server sends it for a fetch: with its group
// and issue history for a customer, the lock when one was asked for.
std::unique_ptr<CNBRequest> ItemAnswer(CNBRequest& request, bool links = false) {
    auto& get = dynamic_cast<CNBRequestGetItemToZaziz&>(request);
    auto answer = std::make_unique<CNBRequestGetItemToZazizResp>(request);
    answer->m_nRecordKind = get.GetRecordKind();
    std::unique_ptr<CItemToZaziz> item = NBMakeItemOfKind(get.GetRecordKind(), 0);
    item->SetRecordID(get.GetRecordId());
    if (auto* issue = dynamic_cast<CDefect*>(item.get())) {
        issue->SetLinkBytes(links, false, false, false, false, false);
    }
    if (auto* user = dynamic_cast<CUser*>(item.get())) {
        user->SetPhoneNumber(1, "555-0102");
    }
    answer->m_item.Own(std::move(item));
    if (get.GetRecordKind() == kItemKindCustomer) {
        answer->m_pRecordList = std::make_unique<CNBRecordList>();
        answer->m_bNotLoggedOn = true;
    }
    if (CNBRequestGetItemToZazizResp::KindCarriesGroup(get.GetRecordKind())) {
        answer->m_userGroup.Make().SetRecordID(9);
    }
    if (get.GetLock()) {
        answer->m_recordLock.Make().Init(get.GetRecordId(), get.GetRecordKind(), kUserId,
                                         kSessionId);
    }
    return answer;
}

// Serves connect and logon; every other request goes to the script.
Script WithLogon(Script script, LogonGap gap = kComplete) {
    return [script, gap](CNBRequest& request, const Note& note) -> Reply {
        if (request.GetType() == kMsgTypeConnect) {
            auto answer = std::make_unique<CNBRequestConnectResp>(request);
            answer->GetList().AddItemSorted(1, "Default");
            return Answer(std::move(answer));
        }
        if (request.GetType() == kMsgTypeLogon) {
            return Answer(LogonAnswer(request, gap));
        }
        return script(request, note);
    };
}

Reply DefaultReply(CNBRequest&, const Note&) {
    return {};
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override { m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root()); }
    void TearDown() override {
        m_client.reset();
        m_peer.Stop();
    }

    bool Open(Script script, LogonGap gap = kComplete) {
        if (!m_peer.Start(WithLogon(std::move(script), gap))) {
            return false;
        }
        if (!m_client->ConnectAndLogOn(m_peer.GetPort(), "ann", "secret")) {
            return false;
        }
        Doc().SetClock([this] { return m_nNow.load(); });
        Doc().SetHandshakeTimeout(1);
        return true;
    }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    // The requests after connect and logon.
    std::vector<std::string> Sent() {
        std::vector<std::string> lines = m_peer.Received();
        lines.erase(lines.begin(), lines.begin() + std::min<size_t>(2, lines.size()));
        return lines;
    }
    std::vector<std::string> Boxes() { return m_client->m_boxes.Texts(); }

    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    CNBScriptedPeer m_peer;
    std::atomic<uint32_t> m_nNow{1000};
};

TEST_F(DocumentTest, OpeningTakesTheProjectAndStartsTheTimer) {
    ASSERT_TRUE(Open(DefaultReply)) << m_client->Failure();
    EXPECT_EQ(Doc().GetProjectID(), 1);
    EXPECT_EQ(Doc().GetUserID(), kUserId);
    EXPECT_EQ(Doc().GetSessionID(), kSessionId);
    EXPECT_NE(Doc().GetLookup(), nullptr);
    EXPECT_NE(Doc().GetProjectOptions(), nullptr);
    EXPECT_NE(Doc().GetUserDisplaySettings(), nullptr);
    EXPECT_TRUE(Doc().IsTimerActive());
    EXPECT_EQ(m_client->m_panes[1], "Logged in as: <not found>");
    EXPECT_EQ(m_client->m_panes[5], "");
    EXPECT_EQ(m_client->m_timerIntervals, std::vector<int32_t>{CHVDoc::kFirstTimerMs});
    EXPECT_EQ(m_client->GetWindows()->m_nListWindowOpenings, 1);
    EXPECT_EQ(CSecurity::GetCurrent(), Doc().GetSecurity());
    EXPECT_EQ(NBGetAppBase()->GetDocument(), &Doc());
    EXPECT_TRUE(m_client->CloseProject());
    EXPECT_EQ(CSecurity::GetCurrent(), nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5"}));  // the logoff
}

TEST_F(DocumentTest, AnIncompleteLogonAnswerOpensNothingAndLogsOff) {
    for (const LogonGap gap : {kNoLookup, kNoOptions, kNoSettings, kNoDeniedCommands}) {
        SCOPED_TRACE(gap);
        CNBScriptedPeer peer;
        ASSERT_TRUE(peer.Start(WithLogon(DefaultReply, gap)));
        CNBHeadlessClient client(m_prefs.Root());
        EXPECT_FALSE(client.ConnectAndLogOn(peer.GetPort(), "ann", "secret"));
        EXPECT_EQ(client.GetDBDoc(), nullptr);
        EXPECT_EQ(client.GetDocument(), nullptr);
        EXPECT_EQ(client.m_boxes.Texts(), std::vector<std::string>{CDBDoc::kIncompleteLogon});
        EXPECT_EQ(peer.ReceivedTypes(), (std::vector<int32_t>{1, 4, 5}));
    }
}

TEST_F(DocumentTest, AnAnswersFlagsRefreshTheLookupsFirstAndThenFetchTheChanges) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) -> Reply {
        switch (request.GetType()) {
            case kMsgTypeGetLookupObject: {
                auto answer = std::make_unique<CNBRequestGetLookupObjectResp>(request);
                answer->GetLookup().Make();
                return Answer(std::move(answer));
            }
            case kMsgTypeGetChangeNotifications:
                // Inside the fetch the same flag starts no second one.
                return Answer(Changes(request, {{17, kItemKindDefect, kChangeChanged}},
                                      kMsgFlagNotificationsWaiting | kMsgFlagLookupsChanged));
            default:
                return Answer(
                    Plain(request, kMsgFlagNotificationsWaiting | kMsgFlagLookupsChanged));
        }
    }));
    const CNBLookup* held = Doc().GetLookup();
    CNBRequestUnlockItemToZaziz unlock;
    std::unique_ptr<CNBRequest> response;
    EXPECT_TRUE(Doc().SendRequest(&unlock, response));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"67", "56", "68"}));
    EXPECT_EQ(Doc().GetLookup(), held) << "a merge keeps the held lookup";
    // The first notice is the opening's: the workflow was set.
    EXPECT_EQ(m_client->GetWindows()->m_notices,
              (std::vector<std::string>{"dbop -1 10", "dfct 17 2"}));
    EXPECT_EQ(m_client->GetWindows()->m_lookupChanges.size(), 1u);
    EXPECT_EQ(m_client->GetMostBusy(), 1);
    EXPECT_EQ(m_client->GetBusyDepth(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DocumentTest, AHandshakeLeavesTheWaitCursorAloneAndNestedRequestsBalanceIt) {
    ASSERT_TRUE(Open(DefaultReply));
    CNBRequestHandshake handshake;
    std::unique_ptr<CNBRequest> response;
    EXPECT_TRUE(Doc().SendRequest(&handshake, response));
    EXPECT_EQ(m_client->GetMostBusy(), 0);
    {
        CNBBusyScope outer(Doc());
        CNBRequestUnlockItemToZaziz unlock;
        EXPECT_TRUE(Doc().SendRequest(&unlock, response));
        EXPECT_EQ(m_client->GetMostBusy(), 2);
    }
    // An end without a beginning does not take the cursor below idle.
    Doc().EndBusy();
    EXPECT_EQ(m_client->GetBusyDepth(), 0);
}

TEST_F(DocumentTest, AfterTheServerEndsTheSessionOnlyTheFirstFailureShowsAndTheNextTickLogsOff) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) {
        return Answer(Plain(request, 0, kServerStatusNotLoggedOn));
    }));
    for (int i = 0; i < 3; ++i) {
        CNBRequestUnlockItemToZaziz unlock;
        std::unique_ptr<CNBRequest> response;
        EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("You are not logged into the project."), std::string::npos)
        << Boxes()[0];
    EXPECT_TRUE(Doc().IsConnectionLost());
    m_client->Tick();
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    EXPECT_EQ(m_client->m_events.front(), "force logoff");
    EXPECT_FALSE(m_client->GetBackend().IsConnected());
}

TEST_F(DocumentTest, WithoutAConnectionEachRequestSaysSoUnlessItIsQuiet) {
    ASSERT_TRUE(Open(DefaultReply));
    m_client->GetBackend().Disconnect();
    CNBRequestUnlockItemToZaziz unlock;
    std::unique_ptr<CNBRequest> response;
    EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    EXPECT_FALSE(Doc().SendRequest(&unlock, response, {}, 0, true));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kNoConnection, kNoConnection}));
    EXPECT_EQ(response, nullptr);
}

TEST_F(DocumentTest, ListsByIdsDropTheIdTheirKindDoesNotUseAndATooLongListStillShows) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note& note) {
        auto& list = dynamic_cast<CNBRequestGetRecordList&>(request);
        for (ArrayIndexT i = 1; i <= list.m_recordIds.GetCount(); ++i) {
            note(std::to_string(list.m_recordIds.GetValue(i)));
        }
        auto answer = std::make_unique<CNBRequestGetRecordListResp>(request);
        if (list.m_nListKind == kItemKindUser) {
            answer->SetStatus(202);
            answer->m_nItemCount = -1;
        }
        return Answer(std::move(answer));
    }));
    CAdvDynamicArray ids(4);
    for (const int32_t id : {-1, 0, 5}) {
        ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    Doc().GetRecordList(kItemKindTask, &ids, true);
    Doc().GetRecordList(kItemKindDefect, &ids, true);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"7", "> -1", "> 5", "7", "> 0", "> 5"}));
    // By ids merges into held data only: none is held yet.
    EXPECT_EQ(Doc().GetCache()->GetListData(kItemKindDefect), nullptr);

    EXPECT_NE(Doc().RefreshRecordList(kItemKindDefect, nullptr, false, false), nullptr);
    CNBRecordListData* held = Doc().GetCache()->GetListData(kItemKindDefect);
    EXPECT_EQ(Doc().RefreshRecordList(kItemKindDefect, nullptr, false, false), held);
    EXPECT_EQ(Sent().size(), 7u) << "held data is answered without a request";

    m_client->m_boxes.Clear();
    Doc().GetRecordList(kItemKindUser, nullptr, false);
    EXPECT_NE(Doc().GetCache()->GetListData(kItemKindUser), nullptr);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1],
              "The list window cannot be displayed because too many items were requested. Try "
              "selecting a different filter.");
}

TEST_F(DocumentTest, FetchesGoThroughTheCache) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note& note) {
        auto& get = dynamic_cast<CNBRequestGetItemToZaziz&>(request);
        note(std::to_string(get.GetRecordId()) + (get.GetLock() ? " lock" : ""));
        return Answer(ItemAnswer(request, get.GetRecordId() == 21));
    }));
    CNBRetrieveExtra extra;
    CItemToZaziz* customer = Doc().GetItem(kItemKindCustomer, 8, kItemModeView, &extra);
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(extra.m_bNotLoggedOn);
    EXPECT_NE(Doc().GetCache()->GetCustomerHistoryList().GetEntry(8), nullptr);
    EXPECT_NE(Doc().FindCachedItem(kItemKindUserGroup, 9), nullptr);
    // Cached: no second request; an issue with links is asked again.
    EXPECT_EQ(Doc().GetItem(kItemKindCustomer, 8, kItemModeView, nullptr), customer);
    Doc().GetItem(kItemKindDefect, 21, kItemModeView, nullptr);
    Doc().GetItem(kItemKindDefect, 21, kItemModeView, nullptr);
    // Edit always asks, with the lock, and leaves one lock of the record.
    Doc().GetItem(kItemKindDefect, 30, kItemModeEdit, nullptr);
    Doc().GetItem(kItemKindDefect, 30, kItemModeEdit, nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"62", "> 8", "62", "> 21", "62", "> 21", "62",
                                                "> 30 lock", "62", "> 30 lock"}));
    EXPECT_EQ(Doc().GetCache()->GetRecordLockList().GetEntryCount(), 1);
    EXPECT_NE(Doc().GetCache()->FindRecordLock(kItemKindDefect, 30), nullptr);
    Doc().ForgetLock(30, kItemKindDefect);
    EXPECT_EQ(Doc().GetCache()->GetRecordLockList().GetEntryCount(), 0);
}

TEST_F(DocumentTest, ItemWindowsOpenWithTheirRecordOrSayItCouldNotBeFetched) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) {
        return Answer(Plain(request, 0, 5));  // every fetch fails
    }));
    // Add and add-and-close alike need no record.
    for (const int32_t mode : {kItemModeAdd, kItemModeAddOnce}) {
        Doc().OpenItemWindow(kItemKindDefect, mode, nullptr, 0, false, nullptr);
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(m_client->GetWindows()->m_openedItems.size(), 2u);
    EXPECT_EQ(m_client->GetWindows()->m_openedItems[0].m_pRecord, nullptr);
    EXPECT_EQ(m_client->GetWindows()->m_openedItems[1].m_nMode, kItemModeAddOnce);

    CAdvDynamicArray ids(4);
    ids.AppendItem(12);
    m_client->m_boxes.Clear();
    Doc().OpenItemWindow(kItemKindDefect, kItemModeView, &ids, 1, false, nullptr);
    EXPECT_EQ(m_client->GetWindows()->m_openedItems.size(), 2u);
    ASSERT_EQ(Boxes().size(), 2u);  // the failure, then the window's text
    EXPECT_EQ(Boxes()[1], "Could not retrieve item from server");
}

TEST_F(DocumentTest, ChangeNoticesDropStaleRecordsAndANewAssignmentIsAnnounced) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) {
        if (request.GetType() == kMsgTypeGetItemToZaziz) {
            return Answer(ItemAnswer(request));
        }
        return Answer(Changes(request, {{17, kItemKindDefect, kChangeChanged},
                                        {3, kItemKindDefect, kChangeNewlyAssigned}}));
    }));
    Doc().GetItem(kItemKindDefect, 17, kItemModeEdit, nullptr);
    Doc().GetItem(kItemKindDefect, 18, kItemModeView, nullptr);
    Doc().CheckForChanges();
    EXPECT_EQ(Doc().FindCachedItem(kItemKindDefect, 17), nullptr);
    EXPECT_EQ(Doc().GetCache()->FindRecordLock(kItemKindDefect, 17), nullptr);
    EXPECT_NE(Doc().FindCachedItem(kItemKindDefect, 18), nullptr);
    EXPECT_EQ(m_client->m_desktop.m_events.front(), "tray 243 New Bug Assignment");
}

TEST_F(DocumentTest, TheKeepAliveHandshakesWhenDueAndIdleOnlyAndIgnoresAClockSetBack) {
    ASSERT_TRUE(Open(DefaultReply));
    const auto handshakes = [this] {
        int n = 0;
        for (const int32_t type : m_peer.ReceivedTypes()) {
            n += type == kMsgTypeHandshake;
        }
        return n;
    };
    Doc().StartTimer();
    m_client->Tick();  // due at once
    EXPECT_EQ(handshakes(), 1);
    EXPECT_EQ(m_client->m_timerIntervals.back(), CHVDoc::kTimerMs);
    m_nNow += 29;
    m_client->Tick();
    EXPECT_EQ(handshakes(), 1);
    m_nNow += 1;
    m_client->Tick();
    EXPECT_EQ(handshakes(), 2);
    // Set back an hour: due now, not in an hour.
    m_nNow -= 3600;
    m_client->Tick();
    EXPECT_EQ(handshakes(), 3);
    m_nNow += 30;
    m_client->Tick();
    EXPECT_EQ(handshakes(), 4);
    EXPECT_EQ(m_client->GetMostBusy(), 0);
}

// A back end whose busy state the test sets.
class CBusyBackend : public CNBBackendServer {
public:
    CBusyBackend() : CNBBackendServer(&GetClientMessageFactory()) { Init(true); }
    bool IsBusy() const override { return m_bForcedBusy; }
    bool m_bForcedBusy = false;
};

TEST_F(DocumentTest, ABusyConnectionSendsNoHandshakeAndLeavesItDue) {
    m_client.reset();  // a document of its own, without an application
    ASSERT_TRUE(m_peer.Start(WithLogon(DefaultReply)));
    CBusyBackend backend;
    ASSERT_TRUE(backend.Connect("127.0.0.1", m_peer.GetPort()));
    CNBRequestConnect connect;
    CNBRequestLogon logon;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(backend.TransactDefault(&connect, answer));
    ASSERT_TRUE(backend.TransactDefault(&logon, answer));
    CDBDoc document;
    ASSERT_TRUE(document.OpenDocument(1, dynamic_cast<CNBRequestLogonResp&>(*answer), &backend));
    document.SetClock([this] { return m_nNow.load(); });
    document.StartTimer();
    const auto handshakes = [this] {
        const std::vector<int32_t> types = m_peer.ReceivedTypes();
        return std::count(types.begin(), types.end(), kMsgTypeHandshake);
    };
    backend.m_bForcedBusy = true;
    document.OnTimer();
    EXPECT_EQ(handshakes(), 0);
    EXPECT_EQ(document.GetNextKeepAlive(), m_nNow.load()) << "still due";
    backend.m_bForcedBusy = false;
    document.OnTimer();
    EXPECT_EQ(handshakes(), 1);
    EXPECT_EQ(document.GetNextKeepAlive(), m_nNow.load() + CHVDoc::kKeepAliveSeconds);
}

TEST_F(DocumentTest, AHandshakeLeftUnansweredLosesTheConnection) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) {
        Reply reply;
        reply.m_bSilent = request.GetType() == kMsgTypeHandshake;
        return reply;
    }));
    Doc().StartTimer();
    m_client->Tick();
    EXPECT_FALSE(m_client->GetBackend().IsConnected());
    EXPECT_TRUE(Doc().IsConnectionLost());
    m_client->Tick();
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
    EXPECT_EQ(m_client->m_events.front(), "force logoff");
}

TEST_F(DocumentTest, APeerThatClosesAfterARequestIsToldOnceThenTheClientLogsOff) {
    ASSERT_TRUE(Open([](CNBRequest&, const Note&) {
        Reply reply;
        reply.m_bClose = true;
        return reply;
    }));
    CNBRequestUnlockItemToZaziz unlock;
    std::unique_ptr<CNBRequest> response;
    EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    EXPECT_FALSE(Doc().SendRequest(&unlock, response));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], kNoConnection);
    EXPECT_TRUE(Doc().IsConnectionLost());
    m_client->Tick();
    EXPECT_EQ(m_client->GetDBDoc(), nullptr);
}

TEST_F(DocumentTest, LookupsAreMergedIntoTheHeldOneOrReplaceIt) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) {
        auto answer = std::make_unique<CNBRequestGetLookupObjectResp>(request);
        CNBLookup& lookup = answer->GetLookup().Make();
        lookup.SetNameFormat(1);
        return Answer(std::move(answer));
    }));
    const CNBLookup* held = Doc().GetLookup();
    Doc().RefreshLookups(true, 0);
    EXPECT_EQ(Doc().GetLookup(), held);
    Doc().RefreshLookups(false, 0x2000);
    EXPECT_NE(Doc().GetLookup(), held);
    EXPECT_EQ(Doc().GetLookup()->GetWorkflow(), Doc().GetWorkflow());
    EXPECT_EQ(m_client->m_events, std::vector<std::string>{"rebuild project menus"});
    EXPECT_EQ(m_client->GetWindows()->m_lookupChanges.size(), 2u);
}

TEST_F(DocumentTest, ANewIssueIsReportedByTheUserWithTheFirstContactTheUserHas) {
    ASSERT_TRUE(Open([](CNBRequest& request, const Note&) { return Answer(ItemAnswer(request)); }));
    std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
    auto* issue = dynamic_cast<CDefect*>(made.get());
    ASSERT_NE(issue, nullptr);
    ASSERT_EQ(issue->GetReportedByList().GetEntryCount(), 1);
    EXPECT_STREQ(issue->GetReportedByList().GetAt(1)->GetContact().GetText(), "555-0102");
    EXPECT_EQ(Doc().CreateNewItem(kItemKindUser), nullptr);
    EXPECT_EQ(Doc().CreateNewItem(kItemKindReport), nullptr);
}

TEST_F(DocumentTest, ANewTaskIsTheUsersOwnOfTheTaskTypeAssignedToday) {
    ASSERT_TRUE(Open(DefaultReply));
    std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindTask);
    const auto* task = dynamic_cast<const CTask*>(made.get());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetType(), CTask::kTypeReminder);
    EXPECT_EQ(task->GetStatus(), 2);
    EXPECT_EQ(task->GetAssignedToUserID(), kUserId);
    EXPECT_EQ(task->GetAssignedByID(), kUserId);
    CHVDate today;
    today.SetToday();
    EXPECT_TRUE(task->GetAssignedDate().IsSameDay(today));
}

TEST_F(DocumentTest, ChangedDisplaySettingsTellTheWindowsWhatTheLookupMirrors) {
    ASSERT_TRUE(Open(DefaultReply));
    CUserDisplaySettings same;
    Doc().GetUserDisplaySettings()->CopyTo(same);
    Doc().ApplyUserDisplaySettings(same);
    EXPECT_TRUE(m_client->GetWindows()->m_lookupChanges.empty());
    const int16_t order = same.GetNameOrder() == 0 ? 1 : 0;
    same.SetNameOrder(order);
    Doc().ApplyUserDisplaySettings(same);
    EXPECT_EQ(m_client->GetWindows()->m_lookupChanges, std::vector<int32_t>{0x20000000});
    EXPECT_EQ(Doc().GetLookup()->GetNameFormat(), order);
}

TEST_F(DocumentTest, ClosingStoresTheLayoutAndForgetsTheProject) {
    ASSERT_TRUE(Open(DefaultReply));
    EXPECT_TRUE(Doc().SaveWorkspace());
    EXPECT_EQ(Doc().GetProjectID(), -1);
    EXPECT_EQ(m_client->GetPrefs().GetWindowLayout(), (std::vector<uint8_t>{0, 0}));
}

TEST_F(DocumentTest, WordsForTheUserLexiconGoAsTheyAreAndARefusalAnswersFalse) {
    // The peer refuses a single word.
    ASSERT_TRUE(Open([](CNBRequest& request, const Note& note) -> Reply {
        if (request.GetType() != kMsgTypeAddWordsToUserLexicon) {
            return {};
        }
        const CLexiconWordList& words =
            static_cast<CNBRequestAddWordsToUserLexicon&>(request).m_words;
        std::string text;
        for (int32_t i = 1; i <= words.GetEntryCount(); ++i) {
            text += std::string(i > 1 ? " " : "") + words.GetAt(i)->GetWord();
        }
        note(text);
        return Answer(Plain(request, 0, words.GetEntryCount() > 1 ? 0 : 9));
    }));
    CLexiconWordList words;
    words.AddWord("frobnicate");
    words.AddWord("Nimbra");
    EXPECT_TRUE(Doc().AddWordsToUserLexicon(words));
    EXPECT_EQ(words.GetEntryCount(), 2);
    CLexiconWordList one;
    one.AddWord("teh");
    EXPECT_FALSE(Doc().AddWordsToUserLexicon(one));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"268", "> frobnicate Nimbra", "268", "> teh"}));
    EXPECT_EQ(Boxes().size(), 1u);
}

}  // namespace nb_hv_doc_test
