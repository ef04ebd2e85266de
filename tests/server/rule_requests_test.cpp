// Editing the notification and auto-assignment rules, and the preferences
// load, answered over loopback by the issue server as make run starts it: a
// table of cases (a fresh logon of the Administrator each, which sends what
// it needs first, then one request), then the roads as a client walks them,
// and the mail an added issue queues under a rule and template saved there.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/wire/message_factory.h"
#include "messages/message_registry.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "messages/rules/rule_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/spelling/spell_language.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "tests/server/mail_delivery_suite.h"
#include "tests/server/mail_queue_reader.h"
#include "tests/server/mail_queue_suite.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"

namespace nb_rule_requests_test {

using namespace nb_record_road_client;

// The coverage test at the end of the table compares this set with the types of the rows in
// Cases(), and the two must be equal: a row for a type missing here fails it, and so does a type
// here that has no row. A new request needs both.
const std::set<int16_t> kServedHere = {35, 243, 244, 249, 251, 252, 253, 255, 257, 258};
// A filter id no project of these tests has.
constexpr int32_t kMissingFilter = 987654;

// Adds nothing to the session suite. RuleRequestTable derives from it too, so the table rows and
// the longer tests run with the same set-up.
class RuleRequestsTest : public NBSessionSuite {};

// The web pages are answers the desktop client's factory does not build;
// the server's builds every row.
const CNBMessageFactory& PageFactory() {
    // Built on the first call and then shared by the clients that read pages. It is never deleted,
    // so a client may keep the address it is given for as long as the process runs.
    static CNBMessageFactory* factory = [] {
        auto* made = new CNBMessageFactory;
        RegisterServerMessages(*made);
        return made;
    }();
    return *factory;
}

// The client reading web pages.
CClient& ReadsPages(CClient& client) {
    client.Backend().SetMessageFactory(&PageFactory());
    return client;
}

// Takes the client and hands it back, so it can wrap LogOnAdmin() or AddUserInGroup(). A null
// client passes through untouched, which leaves the caller's own check to report it.
std::unique_ptr<CClient> LogOnReadingPages(std::unique_ptr<CClient> client) {
    if (client != nullptr) {
        ReadsPages(*client);
    }
    return client;
}

// Null when the answer is of another class. The pointer is borrowed from the answer, so it dies
// when the answer is freed or replaced by that of a later request; copy out what is needed after
// that.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// Sends the request as a set-up step; the answer's status must be 0.
std::unique_ptr<CNBRequest> Step(CClient& client, CNBRequest& request, const char* step) {
    // A failed step does not stop the caller. It is noted in the client, and the test asserts on
    // Failed() once its steps are done, as RunRequestCase does after m_build. The answer comes
    // back even then and callers check it for null before they use As.
    std::unique_ptr<CNBRequest> answer;
    if (client.Send(request, answer) != 0) {
        client.Fail(step, answer.get());
    }
    return answer;
}

// Opens the rule edit on the server that the list and rule pages work within. Without it a list
// page is answered 7, as the row WebListPageWithoutABegin shows.
void BeginWeb(CClient& client, int32_t kind) {
    ReadsPages(client);
    CNBReqWebBeginEditFilterRulesManager begin;
    begin.SetOwnerId(0);
    begin.SetKind(kind);
    Step(client, begin, "begin the web rule edit");
}

// Only builds the request; the caller sends it. The rule type serves twice, as the list's key
// (with 0 as its second part) and as the entry selected on the rule sets page.
std::unique_ptr<CNBReqWebDispSetupFilterRuleListPage> ListPage(int32_t kind, int32_t ruleType) {
    auto open = std::make_unique<CNBReqWebDispSetupFilterRuleListPage>();
    open->SetOwnerId(0);
    open->SetKind(kind);
    open->SetListKey(ruleType, 0);
    open->SetSelectedEntry(ruleType);
    return open;
}

// The order counts: the begin first, then the list's page. The list commands and rule ends of the
// tests below act on the list left open here.
void OpenCreatedList(CClient& client) {
    BeginWeb(client, kRuleSetNotify);
    Step(client, *ListPage(kRuleSetNotify, kRuleTypeCreated), "open the created list");
}

// The rule is given by its place in the created list, the item id that the list page shows for its
// row. Commands that address no rule, such as add, OK and cancel, are sent with 0.
std::unique_ptr<CNBReqWebHandleSetupRuleSetCmd> ListCommand(int32_t command, int32_t rule,
                                                            int32_t kind = kRuleSetNotify) {
    auto cmd = std::make_unique<CNBReqWebHandleSetupRuleSetCmd>();
    cmd->SetOwnerId(0);
    cmd->SetKind(kind);
    cmd->SetListKey(kRuleTypeCreated, 0);
    cmd->SetRule(rule);
    cmd->SetCommand(command);
    return cmd;
}

// Place 0 ends the page of a new rule, any other place that of a rule already in the list. The
// request starts without page values; the caller inserts them, and may add more and send the same
// request again.
std::unique_ptr<CNBReqWebEndFilterRuleEdit> EndRule(bool save, int32_t place) {
    auto end = std::make_unique<CNBReqWebEndFilterRuleEdit>();
    end->SetListKey(kRuleTypeCreated, 0);
    end->SetOwnerId(0);
    end->SetKind(kRuleSetNotify);
    end->SetPlace(place);
    end->SetSave(save);
    return end;
}

// The first mail template the rule page of a new rule offers; 0 for none.
int32_t FirstTemplate(CClient& client) {
    // The web edit, the list and the new rule's page all stay open on return. A caller can end
    // that page at once with EndRule(true, 0), or must first end the whole edit if it wants to
    // start differently.
    OpenCreatedList(client);
    std::unique_ptr<CNBRequest> answer = Step(client, *ListCommand(kRuleListCmdAdd, 0), "add");
    auto* page = answer ? As<CNBReqWebDispFilterRuleResp>(*answer) : nullptr;
    if (page == nullptr) {
        return 0;
    }
    // The list counts from 1, and entries with an id of 0 or less are passed over: with the ids 0,
    // 7 and 9 the answer is 7.
    for (int32_t i = 1; i <= page->GetTemplatesOrEvents().GetCount(); ++i) {
        if (page->GetTemplatesOrEvents().GetItemId(i) > 0) {
            return page->GetTemplatesOrEvents().GetItemId(i);
        }
    }
    return 0;
}

// A page value's key as the gateway sends it: the characters in reading order.
int32_t PageKey(const char (&code)[5]) {
    // The parameter type admits just four characters and their terminator, so a key of another
    // length does not compile. The swap reverses the four bytes, 0x11223344 becoming 0x44332211;
    // the value is unsigned for that and turned signed at the end, as InsertItem is given it.
    uint32_t key = static_cast<uint32_t>(NBKindCode(code));
    SwapBytes32(key);
    return static_cast<int32_t>(key);
}

// A mail rule on new issues to whoever entered them.
std::unique_ptr<CNotifyRule> CreatedRule(const char* name, int32_t filter, int32_t mailTemplate) {
    // The two rules of the invalid filter test both come from here and differ only in name and
    // filter, so a mark on one of them can come only from its filter.
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetName(name);
    rule->SetRuleType(kRuleTypeCreated);
    rule->SetFilterId(filter);
    rule->SetEmailTemplateId(mailTemplate);
    rule->GetOrAddAction(kRuleSetNotify, kRuleTargetEnteredBy, 0);
    return rule;
}

// The project's notification rules as 243 hands them out, with their lock.
std::unique_ptr<CNotifyRulesManager> FetchNotifyRules(CClient& client) {
    // Null, with the failure noted in the client, when the answer brings no rules, which is also
    // what happens while another user holds the lock. The lock belongs to the session and not to
    // the returned object: dropping the rules does not release it, only 244 does so here.
    CNBReqGetNotifyRulesManagerForEdit get;
    get.SetOwnerId(0);
    std::unique_ptr<CNBRequest> answer = Step(client, get, "get the notification rules");
    auto* copy = answer ? As<CNBReqGetNotifyRulesManagerForEditResp>(*answer) : nullptr;
    if (copy == nullptr || copy->GetManager() == nullptr) {
        client.Fail("no notification rules", answer.get());
        return nullptr;
    }
    // The answer is freed on return, so the rules are taken out of it rather than pointed to.
    return copy->ReleaseManager();
}

// 244 saving the rules (the lock held).
uint8_t SaveNotifyRules(CClient& client, std::unique_ptr<CNotifyRulesManager> rules) {
    // The rules move into the request and are gone for the caller. The status is returned instead
    // of being noted in the client, so that the test can assert on it.
    CNBReqEndEditOfNotifyRulesManager end;
    end.SetOwnerId(0);
    end.SetSave(true);
    end.SetManager(std::move(rules));
    std::unique_ptr<CNBRequest> answer;
    return static_cast<uint8_t>(client.Send(end, answer));
}

// Called twice, once to instantiate the table and once by the coverage test. Building the rows
// sends nothing: the steps are plain functions that run only when RunRequestCase calls them with a
// logged-on client.
std::vector<SRequestCase> Cases() {
    return {
        {"NotifyRulesCopyWithItsLock", 243,
         [](CClient&) {
             return Make<CNBReqGetNotifyRulesManagerForEdit>([](auto& get) { get.SetOwnerId(0); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* copy = As<CNBReqGetNotifyRulesManagerForEditResp>(answer);
             ASSERT_NE(copy, nullptr);
             ASSERT_NE(copy->GetManager(), nullptr);
             EXPECT_EQ(copy->GetManager()->GetOwnerId(), 0);
             // The lock in the answer tells of somebody else's hold. When the caller gets the lock
             // itself the field is null and the rules are there; the test with a second client
             // shows the reverse.
             EXPECT_EQ(copy->GetLock(), nullptr);
         }},
        {"NotifyRulesEndWithoutTheLock",
         244,
         [](CClient&) { return Make<CNBReqEndEditOfNotifyRulesManager>(); },
         22,
         {}},
        {"NotifyRulesCommitWithoutRules",
         244,
         [](CClient& client) {
             // The fetched rules are dropped at once, but the lock stays. That is what makes the
             // answer 11, for the missing rules, and not the 22 of the row before.
             FetchNotifyRules(client);
             return Make<CNBReqEndEditOfNotifyRulesManager>([](auto& end) {
                 end.SetOwnerId(0);
                 end.SetSave(true);
             });
         },
         11,
         {}},
        {"NotifyRulesCancelReleasesTheLock",
         244,
         [](CClient& client) {
             FetchNotifyRules(client);
             // Without SetSave the request is a cancel, so it needs no rules, unlike the row
             // before.
             return Make<CNBReqEndEditOfNotifyRulesManager>([](auto& end) { end.SetOwnerId(0); });
         },
         0,
         {}},
        {"AutoAssignRulesForViewing", 257,
         [](CClient&) { return Make<CNBReqEditAutoAssignRulesManager>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* copy = As<CNBReqEditAutoAssignRulesManagerResp>(answer);
             ASSERT_NE(copy, nullptr);
             EXPECT_NE(copy->GetManager(), nullptr);
         }},
        {"AutoAssignRulesSaveWithoutTheLock",
         258,
         [](CClient&) {
             // The rules are supplied, though empty, so that their absence cannot be the reason
             // for the refusal; 22 is the status for a lock that is not held.
             return Make<CNBReqSaveCancelAutoAssignRulesManager>(
                 [](auto& save) { save.SetManager(std::make_unique<CAutoAssignRulesManager>()); });
         },
         22,
         {}},
        {"AutoAssignRulesCancelAfterEdit",
         258,
         [](CClient& client) {
             CNBReqEditAutoAssignRulesManager edit;
             edit.SetForEditing(true);
             // Editing has to be asked for before the cancel, which is the same request as a save
             // but with neither the save flag nor rules set.
             Step(client, edit, "edit the auto-assignment rules");
             return Make<CNBReqSaveCancelAutoAssignRulesManager>();
         },
         0,
         {}},
        {"WebBeginOfNotifyRules", 249,
         [](CClient& client) {
             ReadsPages(client);
             return Make<CNBReqWebBeginEditFilterRulesManager>(
                 [](auto& begin) { begin.SetKind(kRuleSetNotify); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             // The page has a type of its own and not 249, so the row ends with that type for
             // RunRequestCase to compare. Rows that leave it out expect the request's own type
             // back.
             auto* page = As<CNBReqWebDispEditFilterRulesManagerResp>(answer);
             ASSERT_NE(page, nullptr);
             CNBString text;
             EXPECT_TRUE(page->GetRuleLists().GetTextForId(kRuleTypeCreated, text));
             EXPECT_EQ(page->GetRuleLists().GetSelection(), 1);
             EXPECT_GT(page->GetFieldDisplayNames().GetCount(), 0);
         },
         false, kMsgTypeWebDispEditFilterRulesManager},
        {"WebBeginOfPersonalRules",
         249,
         [](CClient&) {
             // Even refused, this request is answered with the page's type, so the row names it
             // beside the status 11. The refused open of a missing rule further down comes back as
             // 253 instead.
             return Make<CNBReqWebBeginEditFilterRulesManager>(
                 [](auto& begin) { begin.SetKind(kRuleSetUserNotify); });
         },
         11,
         {},
         false,
         kMsgTypeWebDispEditFilterRulesManager},
        {"WebListPageWithoutABegin", 251,
         [](CClient& client) {
             ReadsPages(client);
             return ListPage(kRuleSetNotify, kRuleTypeCreated);
         },
         7,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          kObjectNotFoundText);
         },
         false, kMsgTypeWebDispSetupFilterRuleListPage},
        {"WebListPageOfNewIssues", 251,
         [](CClient& client) {
             BeginWeb(client, kRuleSetNotify);
             return ListPage(kRuleSetNotify, kRuleTypeCreated);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispSetupFilterRuleListPageResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->GetEditMode(), kRuleEditModeChange);
             // The title keeps the label macro unexpanded. The label's text travels separately, in
             // the display names that the begin page brings.
             EXPECT_STREQ(page->GetTitle().GetText(), "%DFUS_L% is created");
             EXPECT_EQ(page->GetDefaultRule(), nullptr);
             EXPECT_EQ(page->GetChoices(kRuleListUsers).GetCount(), 0);
         },
         false, kMsgTypeWebDispSetupFilterRuleListPage},
        {"WebEndWithoutCommit",
         252,
         [](CClient& client) {
             BeginWeb(client, kRuleSetNotify);
             return Make<CNBReqWebEndEditFilterRulesManager>(
                 [](auto& end) { end.SetKind(kRuleSetNotify); });
         },
         0,
         {}},
        {"WebCommitOfPersonalRules",
         252,
         [](CClient&) {
             // No begin is sent first: the row expects the kind itself to be turned down, as the
             // begin for personal rules is.
             return Make<CNBReqWebEndEditFilterRulesManager>([](auto& end) {
                 end.SetKind(kRuleSetUserNotify);
                 end.SetSave(true);
             });
         },
         11,
         {}},
        {"WebListAddOpensANewRule", 253,
         [](CClient& client) {
             OpenCreatedList(client);
             return ListCommand(kRuleListCmdAdd, 0);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispFilterRuleResp>(answer);
             ASSERT_NE(page, nullptr);
             // A new rule has no place in the list yet, which is what 0 says; EndRule takes the
             // same 0 to end its page.
             EXPECT_EQ(page->GetPlace(), 0);
             EXPECT_EQ(page->GetKind(), kRuleSetNotify);
             ASSERT_NE(page->GetRule(), nullptr);
             EXPECT_EQ(page->GetRule()->GetRuleType(), kRuleTypeCreated);
             EXPECT_GT(page->GetTemplatesOrEvents().GetCount(), 0);
         },
         false, kMsgTypeWebDispFilterRule},
        {"WebListOpenOfAMissingRule",
         253,
         [](CClient& client) {
             OpenCreatedList(client);
             // The row relies on no rule of the created list having the place 99.
             return ListCommand(kRuleListCmdOpen, 99);
         },
         12,
         {}},
        {"WebListCancelShowsTheRuleSets",
         253,
         [](CClient& client) {
             OpenCreatedList(client);
             return ListCommand(kRuleListCmdCancel, 0);
         },
         0,
         {},
         false,
         kMsgTypeWebDispEditFilterRulesManager},
        {"WebRuleEndWithoutAnEditedRule",
         255,
         [](CClient& client) {
             // The list is open but no add or open command was sent, so there is no rule page to
             // end.
             OpenCreatedList(client);
             return EndRule(true, 0);
         },
         12,
         {},
         false,
         kMsgTypeWebDispSetupFilterRuleListPage},
        {"PreferencesOfTheOwnRecord", 35,
         [](CClient&) {
             // The edit flag makes the server load the user's own record. The next row leaves it
             // off with no record being edited, and gets 7.
             return Make<CNBRequestLoadEditPrefs>([](auto& load) { load.m_bEdit = true; });
         },
         0,
         [](CNBRequest& answer, CClient& client) {
             auto* prefs = As<CNBRequestLoadEditPrefsResp>(answer);
             ASSERT_NE(prefs, nullptr);
             EXPECT_EQ(prefs->m_nUserId, client.GetUserId());
             EXPECT_TRUE(prefs->m_bMayEditNotification);
             EXPECT_GT(prefs->m_notificationRules.GetCount(), 0);
             EXPECT_TRUE(prefs->m_strPasswordPlaceholder.IsEmpty());
             EXPECT_GT(prefs->m_nRecordsPerPage, 0);
         }},
        {"PreferencesWithoutAnEditedRecord",
         35,
         [](CClient&) { return Make<CNBRequestLoadEditPrefs>(); },
         7,
         {}},
    };
}

class RuleRequestTable : public RuleRequestsTest,
                         public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(RuleRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    RunRequestCase(GetParam());
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only, as googletest asks.
INSTANTIATE_TEST_SUITE_P(Requests, RuleRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             return std::string(info.param.m_pName);
                         });

TEST(RuleRequestTableCoverage, SendsEveryRuleAndPreferenceRequest) {
    // A plain TEST without the fixture: it needs no logon and only reads the types from the rows.
    // Several rows of one type count once.
    std::set<int16_t> sent;
    for (const SRequestCase& c : Cases()) {
        sent.insert(c.m_nType);
    }
    EXPECT_EQ(sent, kServedHere);
}

TEST_F(RuleRequestsTest, ASecondWindowsClientGetsTheFirstsLockAndNoRules) {
    std::unique_ptr<CClient> first = LogOnAdmin();
    const int32_t group = AddGroup(*first, [](CUserGroup&) {});
    ASSERT_NE(group, 0) << first->Failure();
    std::unique_ptr<CClient> second = AddUserInGroup(*first, group);
    ASSERT_NE(second, nullptr) << first->Failure();
    ASSERT_FALSE(first->Failed() || second->Failed()) << first->Failure() << second->Failure();
    // The copy is thrown away on purpose; the first client now holds the lock, and that is all the
    // rest of the test needs.
    ASSERT_NE(FetchNotifyRules(*first), nullptr) << first->Failure();

    CNBReqGetNotifyRulesManagerForEdit get;
    get.SetOwnerId(0);
    std::unique_ptr<CNBRequest> answer;
    // Sent by hand because FetchNotifyRules would note a failure in the second client. Being
    // blocked is no error here: the status is 0, and the answer carries the holder's lock in place
    // of the rules.
    ASSERT_EQ(second->Send(get, answer), 0);
    auto* blocked = As<CNBReqGetNotifyRulesManagerForEditResp>(*answer);
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->GetManager(), nullptr);
    ASSERT_NE(blocked->GetLock(), nullptr);
    EXPECT_EQ(blocked->GetLock()->GetUserId(), first->GetUserId());
    // The second may not end what it does not hold.
    CNBReqEndEditOfNotifyRulesManager end;
    end.SetOwnerId(0);
    EXPECT_EQ(second->Send(end, answer), 22);

    // The same cancel that the second client was refused. It comes after that refusal to show that
    // the refusal left the first one's lock in place, and before the second fetch, which can
    // succeed only once the lock is free.
    EXPECT_EQ(first->Send(end, answer), 0);
    EXPECT_NE(FetchNotifyRules(*second), nullptr) << second->Failure();
    EXPECT_TRUE(first->LogOff() && second->LogOff());
}

TEST_F(RuleRequestsTest, ARuleWhoseFilterTheProjectLacksIsMarkedInvalid) {
    std::unique_ptr<CClient> admin = LogOnReadingPages(LogOnAdmin());
    const int32_t mailTemplate = FirstTemplate(*admin);
    ASSERT_GT(mailTemplate, 0) << admin->Failure();
    // FirstTemplate left a web edit open with a new rule in it. It is ended without saving before
    // the rules are fetched and changed the way the Windows client does it.
    CNBReqWebEndEditFilterRulesManager drop;
    drop.SetKind(kRuleSetNotify);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(drop, answer), 0);

    // The angle brackets are there to show how the page encodes a name; the other name has none
    // and can be compared as it is.
    const std::string good = Unique("every <new> issue");
    const std::string gone = Unique("gone filter");
    std::unique_ptr<CNotifyRulesManager> rules = FetchNotifyRules(*admin);
    ASSERT_NE(rules, nullptr) << admin->Failure();
    rules->AddRule(CreatedRule(good.c_str(), kRuleFilterEveryIssue, mailTemplate));
    rules->AddRule(CreatedRule(gone.c_str(), kMissingFilter, mailTemplate));
    // A rule with an unknown filter is accepted on saving. It is only marked later, when the list
    // page is built.
    ASSERT_EQ(SaveNotifyRules(*admin, std::move(rules)), 0);

    OpenCreatedList(*admin);
    // OpenCreatedList drops the answers of its steps, so the page is asked for once more to look
    // at it.
    ASSERT_EQ(admin->Send(*ListPage(kRuleSetNotify, kRuleTypeCreated), answer), 0);
    auto* page = As<CNBReqWebDispSetupFilterRuleListPageResp>(*answer);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetSomeRuleInvalid());
    // The name is expected encoded exactly once, so that <new> reads &lt;new&gt;. A row encoded
    // twice would have &amp;lt; there, would not match the start below, and would leave goodRow
    // empty.
    CNBString encoded(good.c_str());
    encoded.EncodeHtmlChars();
    const std::string goodStart = std::string(encoded.GetText()) + " [Not Filtered] [";
    std::string goodRow;
    std::string goneRow;
    for (int32_t i = 1; i <= page->GetRules().GetCount(); ++i) {
        const std::string row = page->GetRules().GetItemTextPtr(i)->GetText();
        // rfind with position 0 can only match at the start of the row, so this asks whether the
        // row begins with the text.
        if (row.rfind(goodStart, 0) == 0) {
            goodRow = row;
        } else if (row.rfind(gone, 0) == 0) {
            goneRow = row;
        }
    }
    // Encoded once; the rule without a filter fires on every issue.
    ASSERT_FALSE(goodRow.empty()) << goodStart;
    const std::string active = "] [Active]";
    EXPECT_EQ(goodRow.substr(goodRow.size() - active.size()), active) << goodRow;
    const std::string mark = "  [invalid]";
    // A row that was not found is empty, and 0 minus the mark's 11 characters would wrap round and
    // make substr throw. The good row needs no such check, as its matched start alone is longer
    // than the 10 characters of its ending.
    ASSERT_GE(goneRow.size(), mark.size()) << goneRow;
    EXPECT_EQ(goneRow.substr(goneRow.size() - mark.size()), mark);
    EXPECT_TRUE(admin->LogOff());
}

TEST_F(RuleRequestsTest, AWebRuleIsAddedCommittedAndSavedWhileMovesAreRefused) {
    std::unique_ptr<CClient> admin = LogOnReadingPages(LogOnAdmin());
    const int32_t mailTemplate = FirstTemplate(*admin);
    ASSERT_GT(mailTemplate, 0) << admin->Failure();

    // The rule page's values, with a problem first: no name.
    std::unique_ptr<CNBReqWebEndFilterRuleEdit> end = EndRule(true, 0);
    end->GetValues().InsertItem(-1, PageKey("EMTM"), std::to_string(mailTemplate).c_str());
    end->GetValues().InsertItem(-1, PageKey("CUBE"), "1");
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(*end, answer), 11);
    const std::string problems = As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    EXPECT_EQ(problems.rfind(nb_rule_texts::kProblemsHeader, 0), 0u) << problems;

    const std::string name = Unique("web rule");
    // The refused end has kept the rule page open, so the same request, now with a name added,
    // goes through.
    end->GetValues().InsertItem(-1, PageKey("NAME"), name.c_str());
    ASSERT_EQ(admin->Send(*end, answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    auto* page = As<CNBReqWebDispSetupFilterRuleListPageResp>(*answer);
    ASSERT_NE(page, nullptr);
    const int32_t row = page->GetRules().GetSelection();
    ASSERT_GT(row, 0);
    EXPECT_EQ(std::string(page->GetRules().GetItemTextPtr(row)->GetText()).rfind(name, 0), 0u);
    // Copied out now, since the next Send replaces the answer that the page points into.
    const int32_t place = page->GetRules().GetItemId(row);

    // This cannot be a row of the table, because RunRequestCase takes status 15 to mean that the
    // request is not served. The list stays usable after the refusal, as the OK that follows
    // shows.
    EXPECT_EQ(admin->Send(*ListCommand(kRuleListCmdMoveUp, place), answer), 15);
    // The changes pass through three levels in order: the rule's end puts it in the list, OK takes
    // the list into the edited rule set, and the commit with 252 stores the set. The fetch that
    // follows reads back what was stored.
    ASSERT_EQ(admin->Send(*ListCommand(kRuleListCmdOk, 0), answer), 0);
    EXPECT_NE(As<CNBReqWebDispEditFilterRulesManagerResp>(*answer), nullptr);
    CNBReqWebEndEditFilterRulesManager commit;
    commit.SetKind(kRuleSetNotify);
    commit.SetSave(true);
    ASSERT_EQ(admin->Send(commit, answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();

    std::unique_ptr<CNotifyRulesManager> stored = FetchNotifyRules(*admin);
    ASSERT_NE(stored, nullptr);
    const CFilterRuleList* list = stored->FindRuleList(kRuleTypeCreated, 0);
    ASSERT_NE(list, nullptr);
    bool found = false;
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        const auto* rule = static_cast<const CNotifyRule*>(list->GetRuleAt(i));
        if (rule->GetName().Compare(name.c_str()) == 0) {
            found = true;
            EXPECT_EQ(rule->GetEmailTemplateId(), mailTemplate);
            // Once stored, a rule no longer counts as new.
            EXPECT_FALSE(rule->IsNew());
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(admin->LogOff());
}

TEST_F(RuleRequestsTest, ANewRuleDeletedWhileItsPageIsOpenLeavesThePageNothing) {
    std::unique_ptr<CClient> admin = LogOnReadingPages(LogOnAdmin());
    const int32_t mailTemplate = FirstTemplate(*admin);
    ASSERT_GT(mailTemplate, 0) << admin->Failure();
    const std::string name = Unique("short-lived rule");
    std::unique_ptr<CNBReqWebEndFilterRuleEdit> end = EndRule(true, 0);
    end->GetValues().InsertItem(-1, PageKey("NAME"), name.c_str());
    end->GetValues().InsertItem(-1, PageKey("EMTM"), std::to_string(mailTemplate).c_str());
    end->GetValues().InsertItem(-1, PageKey("CUBE"), "1");
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(*end, answer), 0);
    auto* page = As<CNBReqWebDispSetupFilterRuleListPageResp>(*answer);
    ASSERT_NE(page, nullptr);
    const int32_t place = page->GetRules().GetItemId(page->GetRules().GetSelection());
    // A place of 0 would mean a new rule in the requests below, not the one just added.
    ASSERT_GT(place, 0);
    // The unsaved rule's page opened, then the rule deleted under it: the
    // deletion frees it, so a commit of the page finds nothing.
    ASSERT_EQ(admin->Send(*ListCommand(kRuleListCmdOpen, place), answer), 0);
    ASSERT_EQ(admin->Send(*ListCommand(kRuleListCmdDelete, place), answer), 0);
    std::unique_ptr<CNBReqWebEndFilterRuleEdit> again = EndRule(true, place);
    again->GetValues().InsertItem(-1, PageKey("NAME"), name.c_str());
    // Only a refusal is asked for, not a particular status.
    EXPECT_NE(admin->Send(*again, answer), 0);
    // The list can still be cancelled after the refused end. No commit is sent in this test, so
    // the project's rules stay as they were.
    ASSERT_EQ(admin->Send(*ListCommand(kRuleListCmdCancel, 0), answer), 0);
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(RuleRequestsTest, AutoAssignRulesCommitWithTheirRightAlone) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    // The denied command takes away the right to the notification rules but leaves the one for
    // auto-assignment: the same begin is answered 5 for the first kind and 0 for the second.
    const int32_t group = AddGroup(*admin, [](CUserGroup& g) { g.DenyCommand(126); });
    ASSERT_NE(group, 0) << admin->Failure();
    std::unique_ptr<CClient> assigner = LogOnReadingPages(AddUserInGroup(*admin, group));
    ASSERT_NE(assigner, nullptr) << admin->Failure();
    ASSERT_FALSE(assigner->Failed()) << assigner->Failure();

    CNBReqWebBeginEditFilterRulesManager begin;
    begin.SetKind(kRuleSetNotify);
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(assigner->Send(begin, answer), 5);
    begin.SetKind(kRuleSetAutoAssign);
    ASSERT_EQ(assigner->Send(begin, answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    CNBReqWebEndEditFilterRulesManager commit;
    commit.SetKind(kRuleSetAutoAssign);
    commit.SetSave(true);
    // Nothing was changed, so this checks the right to commit and the release of the lock, not the
    // storing of rules.
    EXPECT_EQ(assigner->Send(commit, answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    // The lock went with the commit: the Windows client may edit now.
    CNBReqEditAutoAssignRulesManager edit;
    edit.SetForEditing(true);
    ASSERT_EQ(admin->Send(edit, answer), 0);
    auto* copy = As<CNBReqEditAutoAssignRulesManagerResp>(*answer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLock(), nullptr);
    EXPECT_NE(copy->GetManager(), nullptr);
    EXPECT_TRUE(assigner->LogOff() && admin->LogOff());
}

TEST_F(RuleRequestsTest, PreferencesListTheInstalledLexicon) {
    const CSpellLanguage* installed = FindSpellLexiconEntry("ssceam2.clx");
    ASSERT_NE(installed, nullptr);
    std::unique_ptr<CClient> admin = LogOnAdmin();
    CNBRequestLoadEditPrefs load;
    load.m_bEdit = true;
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(admin->Send(load, answer), 0);
    auto* prefs = As<CNBRequestLoadEditPrefsResp>(*answer);
    ASSERT_NE(prefs, nullptr);
    ASSERT_TRUE(prefs->m_bSpellingAvailable);
    EXPECT_FALSE(prefs->m_bSpellingOffInProject);
    // The first entry of the list has the id 0, so the installed lexicon is looked up by its id.
    // The lookup gives an index counted from 1, and 0 when the id is not there.
    EXPECT_EQ(prefs->m_lexicons.GetItemId(1), 0);
    const int32_t at = prefs->m_lexicons.FindIndexById(installed->m_nLanguageId);
    ASSERT_NE(at, 0) << prefs->m_lexicons.GetCount() << " " << installed->m_nLanguageId;
    EXPECT_STREQ(prefs->m_lexicons.GetItemTextPtr(at)->GetText(), installed->m_szName);

    EXPECT_TRUE(admin->LogOff());
}

// Nothing here drains the queue, so what the saves queue stays.
class RuleMailQueueTest : public NBMailQueueSuite {};

// A template stored through the editor: 129 opens it, 130 appends, 131 saves.
void SaveTemplateThroughTheEditor(CClient& client, const std::string& name,
                                  const std::string& subject) {
    // The three requests work on one edit and must come in this order. Failures are only noted in
    // the client, so the caller has to check Failed() afterwards.
    CNBRequestLoadEditEmailTemplates load;
    Step(client, load, "open the template editor");
    auto added = std::make_unique<CEmailTemplate>();
    added->SetName(name.c_str());
    added->SetSubject(subject.c_str());
    added->SetBody("%SUMM_L%: %SUMM%");
    CNBRequestUpdateEmailTemplates update;
    update.m_nTemplatePosition = -1;
    // The request owns the template from here on, so its fields are filled in before.
    update.m_template.Own(std::move(added));
    Step(client, update, "add the template");
    CNBRequestSaveEditEmailTemplates save;
    Step(client, save, "save the templates");
}

// A user with an address, a template saved through the editor (131) and a
// web rule on added issues (252) that mails him with it, then an issue
// added: the mail's subject and the user's address come back.
void AddIssueMailedByAWebRule(CClient& admin, std::string& subject, std::string& address) {
    // Listed before the user is added: NewIds compares with this list afterwards to find the one
    // id that is new. The function uses ASSERT, which only leaves the function itself, hence the
    // out parameters and the ASSERT_NO_FATAL_FAILURE round each call.
    std::vector<int32_t> users;
    ASSERT_TRUE(admin.ListRecords(kItemKindUser, users)) << admin.Failure();
    const std::string login = NBMailQueueSuite::Unique("mailed");
    address = login + "@example.org";
    ASSERT_TRUE(admin.AddUserLikeMe(login, "pass-" + login, [&](CUser& user) {
        user.SetEmailType(kSmtpAddressType);
        user.SetEmailAddress(address.c_str());
    })) << admin.Failure();
    std::vector<int32_t> added;
    ASSERT_TRUE(NBMailQueueSuite::NewIds(admin, kItemKindUser, users, added)) << admin.Failure();
    ASSERT_EQ(added.size(), 1u);
    const int32_t recipient = added[0];

    NBMailQueueSuite::SetProjectMail(admin, true);
    const std::string name = NBMailQueueSuite::Unique("rule mail");
    // A subject of its own lets the test find this mail among whatever else the queue holds.
    const std::string stem = NBMailQueueSuite::Unique("Subject ");
    SaveTemplateThroughTheEditor(admin, name, stem + " %DFUS_L% added");
    ASSERT_FALSE(admin.Failed()) << admin.Failure();

    // The web rule on added issues, its template chosen from the rule page.
    CNBReqWebBeginEditFilterRulesManager begin;
    begin.SetKind(kRuleSetNotify);
    std::unique_ptr<CNBRequest> answer = Step(admin, begin, "begin the web rule edit");
    auto* manager = answer ? As<CNBReqWebDispEditFilterRulesManagerResp>(*answer) : nullptr;
    ASSERT_NE(manager, nullptr) << admin.Failure();
    // The issue label as the project's label macros give it.
    std::string label;
    const CFieldDisplayNameLookupList& labels = manager->GetFieldDisplayNames();
    for (ArrayIndexT i = 1; i <= labels.GetCount(); ++i) {
        // The template's subject holds this macro, so its text is needed to foretell the subject
        // of the finished mail.
        if (labels.GetItemAt(i)->m_strToken.Compare("%DFUS_L%") == 0) {
            label = labels.GetItemAt(i)->m_strText.GetText();
        }
    }
    ASSERT_FALSE(label.empty());
    Step(admin, *ListPage(kRuleSetNotify, kRuleTypeCreated), "open the created list");
    // Replacing the answer frees the begin page and the labels in it, which is why the label was
    // copied out first.
    answer = Step(admin, *ListCommand(kRuleListCmdAdd, 0), "add");
    auto* page = answer ? As<CNBReqWebDispFilterRuleResp>(*answer) : nullptr;
    ASSERT_NE(page, nullptr) << admin.Failure();
    // The template is found by its name, which the rule will share; an index of 0 means that the
    // page does not offer it.
    const int32_t offered = page->GetTemplatesOrEvents().FindIndexByCText(name.c_str());
    ASSERT_NE(offered, 0) << "the saved template is offered";
    const int32_t mailTemplate = page->GetTemplatesOrEvents().GetItemId(offered);

    std::unique_ptr<CNBReqWebEndFilterRuleEdit> end = EndRule(true, 0);
    end->GetValues().InsertItem(-1, PageKey("NAME"), name.c_str());
    end->GetValues().InsertItem(-1, PageKey("EMTM"), std::to_string(mailTemplate).c_str());
    end->GetValues().InsertItem(-1, PageKey("CRUT"), "1");
    // The value is the id of the user added above, whose address the tests then look for.
    end->GetValues().InsertItem(-1, PageKey("RSUT"), std::to_string(recipient).c_str());
    Step(admin, *end, "end the rule");
    Step(admin, *ListCommand(kRuleListCmdOk, 0), "take the list");
    CNBReqWebEndEditFilterRulesManager commit;
    commit.SetKind(kRuleSetNotify);
    commit.SetSave(true);
    Step(admin, commit, "commit the rules");
    ASSERT_FALSE(admin.Failed()) << admin.Failure();

    // The issue has to come after the commit, since the rule works on issues added once it is
    // stored.
    const std::string summary = NBMailQueueSuite::Unique("mailed issue ");
    ASSERT_TRUE(admin.AddIssue(summary)) << admin.Failure();
    // The template's subject with its macro filled in: the stem "Subject X" and the label "Issue"
    // give "Subject X Issue added".
    subject = stem + " " + label + " added";
}

TEST_F(RuleMailQueueTest, AnAddedIssueQueuesTheMailOfTheRuleAndTemplateSavedOnTheWeb) {
    std::unique_ptr<CClient> admin = LogOnReadingPages(LogOnAdmin());
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::string subject;
    std::string address;
    ASSERT_NO_FATAL_FAILURE(AddIssueMailedByAWebRule(*admin, subject, address));
    SetProjectMail(*admin, false);
    EXPECT_FALSE(admin->Failed()) << admin->Failure();
    EXPECT_TRUE(admin->LogOff());

    // The queue is read straight from the database files, so the servers are stopped around the
    // reading.
    Servers().Stop();
    const SQueuedMail mail = NBFindQueuedMail(Servers().Home().Path("NBServDb"), subject);
    // Restarted before the checks, so that a failed one does not leave the servers down for the
    // tests that follow.
    Servers().Restart();
    ASSERT_TRUE(mail.found) << subject;
    // Comparing the whole vector also shows that nobody else gets the mail.
    EXPECT_EQ(mail.recipients, std::vector<std::string>{address});
}

// The same rule's mail leaves for aiosmtpd with the template's subject.
class RuleMailDeliveryTest : public NBMailDeliverySuite {};

TEST_F(RuleMailDeliveryTest, TheRulesMailArrivesWithTheTemplatesSubject) {
    std::unique_ptr<CClient> admin = LogOnReadingPages(LogOnAdmin());
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::string subject;
    std::string address;
    ASSERT_NO_FATAL_FAILURE(AddIssueMailedByAWebRule(*admin, subject, address));
    EXPECT_TRUE(admin->LogOff());
    // If no mail comes in time, the server's log and output are printed to show how far it got.
    ASSERT_TRUE(Smtp().WaitForMails(1, 180000)) << Servers().Log() << Servers().ServerOutput();
    const auto mails = Smtp().ReadMails();
    // Exactly one mail may arrive, so a second one from another rule would fail the test as well.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].m_recipients, std::vector<std::string>{address});
    // The line breaks on both sides make this match the whole header line, so a longer subject
    // that merely contains the text does not pass.
    EXPECT_NE(mails[0].m_strData.find("\r\nSubject: " + subject + "\r\n"), std::string::npos)
        << mails[0].m_strData;
}

}  // namespace nb_rule_requests_test
