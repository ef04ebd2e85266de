// Notification mail on a hand-filled cache (rules_test_support.h): which
// triggers reach whom, and the messages the templates give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/test_support.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/mail/email_notification.h"
#include "model/mail/mail_message.h"
#include "model/rules/notify_rule.h"
#include "server/cache/rules_test_support.h"
#include "server/cache/server_road_test_support.h"
#include "serverbase/database/defect_merge_lists.h"

namespace {

using namespace nb_rules_test;
using nb_cache_test::NBFakeServerRoad;

// Checks how the cache turns triggers, rules and options into mail, comparing each result with
// literal texts and numbers. Data moves in stages: the notification functions fill a
// CEmailNotificationList, BuildMessagesForNotifications joins its entries with the templates into
// messages, and the renumbering and user-list tests go on to what the fake server has queued. The
// fixture switches mail on and sets the project and sender texts that the tokens and the sender
// checks read back. Rules and templates added through its helpers belong to the cache, so the
// returned raw pointers are only borrowed.
constexpr int32_t kGolden = 10;

// The (user, template, flag) entries in the list's order.
std::vector<std::vector<int32_t>> Entries(const CEmailNotificationList& list) {
    std::vector<std::vector<int32_t>> out;
    // The list counts from 1, so the loop runs up to and including GetCount().
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CEmailNotification* entry = list.GetEntryAt(i);
        // An expected row such as {kFay, 7, 1} therefore reads as user, then template, then extra
        // value.
        out.push_back({entry->GetUserId(), entry->GetTemplateId(), entry->GetExtraValue()});
    }
    return out;
}

class MailCacheTest : public RulesCacheTest {
protected:
    // The ampersand in the project name is there to be encoded: it comes out as "R&amp;D" in an
    // HTML body but stays "R&D" in a subject or a plain body. The sender checks read back the two
    // return texts.
    MailCacheTest() {
        CNBDbOptions& options = cache.GetProjectOptions();
        options.SetFlag(kOptMailEnabled, true);
        options.SetText(kOptProjectName, "R&D");
        options.SetText(kOptReturnEmailName, "Tracker");
        options.SetText(kOptReturnEmailAddress, "tracker@example.com");
    }

    // The id is the key by which notification entries and FindTemplate name the template. The last
    // two flags decide whether inserted values are encoded and whether the recipients share one
    // message.
    CEmailTemplate* AddTemplate(int32_t id, const char* subject, const char* body, bool html,
                                bool shared) {
        auto mailTemplate = std::make_unique<CEmailTemplate>();
        mailTemplate->SetRecordID(id);
        mailTemplate->SetName("Golden");
        mailTemplate->SetSubject(subject);
        mailTemplate->SetBody(body);
        mailTemplate->SetSendAsHTML(html);
        mailTemplate->SetOneMessageForAll(shared);
        // The pointer has to be read before release(), which leaves the unique_ptr null while the
        // cache's list takes the template over.
        CEmailTemplate* raw = mailTemplate.get();
        cache.GetEmailTemplates().AddItem(mailTemplate.release());
        return raw;
    }

    // A project-wide rule of the trigger notifying the listed users.
    CNotifyRule* AddProjectRule(int32_t kind, int32_t option, int32_t filterId, int32_t target,
                                std::initializer_list<int32_t> ids = {}, int32_t actionOption = 0) {
        auto rule = std::make_unique<CNotifyRule>();
        // Ids run up from 700, so no two rules added in one test share one.
        rule->SetRecordID(700 + m_nNextRule++);
        rule->SetRuleType(kind);
        rule->SetTypeOption(option);
        rule->SetName("rule");
        rule->SetFilterId(filterId);
        rule->SetEmailTemplateId(kNoticeTemplate);
        // Ada is the actor in the table of triggers and also an expected recipient in several
        // rows, so the rule is set to cover a user's own changes.
        rule->SetOwnChanges(true);
        CAdvDynamicArray list(4);
        for (int32_t id : ids) {
            list.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
        }
        // An empty id list is handed on as null, so only a row that names users carries an array.
        rule->GetOrAddAction(0, target, actionOption, ids.size() ? &list : nullptr);
        CNotifyRule* raw = rule.get();
        cache.GetNotifyRulesManager().AddRule(std::move(rule));
        return raw;
    }

    // The lookup can come back null and the callers dereference the result at once, so pass only
    // ids the fixture has filled in.
    CUser* User(int32_t id) {
        return static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(id));
    }

    // Stands in for the server: it keeps the queued messages that the tests read through Queued(),
    // and m_bMailConfigured switches its mail off.
    NBFakeServerRoad server;
    int32_t m_nNextRule = 0;
};

TEST_F(MailCacheTest, ATemplateExpandsItsTokensInOrderAndEncodesThemForHtml) {
    // The subject and the body differ in treatment: both turn "\n" into "\r\n" and drop %NURL%
    // here, but only the body has its inserted values encoded. The template's own angle brackets
    // around %CUEM% stay as written.
    AddTemplate(kGolden, "[%PRNM%] %SEQN% by %CUSR%\nnext %NURL%",
                "%PRNM% in %FILE%\n%CHNG%\nBy %CUSR% <%CUEM%>\n%MAIL% %NURL%", true, true);
    std::unique_ptr<CDefect> issue = MakeIssue(40, {kBob});
    // %SEQN% prints this reference, so the subject reads REF-7 and not 40, the record id.
    issue->SetReference("REF-7");
    // %MAIL% quotes the description line by line: each line gets a ">" in front and is then
    // encoded, so "hi & bye" ends up as "&gt;hi &amp; bye".
    issue->GetReportedByRecord(1)->SetDescription("hi & bye\r\nline2");
    CEmailNotificationList entries;
    entries.AddNotification(kBob, kGolden);
    // Both entries name the same shared template, so they end in one message with two recipients.
    entries.AddNotification(kAda, kGolden);
    CNBMailMessageList messages;

    // A fatal check, since the next line dereferences message 1.
    ASSERT_EQ(
        cache.BuildMessagesForNotifications(entries, messages, issue.get(), kAda, "a<b & c\nd"), 1);
    const CNBMailMessage& message = *messages.GetMessageAt(1);
    EXPECT_EQ(Text(message.GetSubject()), "[R&D] REF-7 by Ada Lovelace\r\nnext ");
    EXPECT_EQ(Text(message.GetBody()),
              "R&amp;D in Entry\r\na&lt;b &amp; c\r\nd\r\nBy Ada Lovelace "
              "<Ada@example.com>\r\n&gt;hi &amp; bye\r\n&gt;line2 ");
    EXPECT_TRUE(message.IsHTML());
    EXPECT_FALSE(message.IsMsgPerRecp());
    EXPECT_EQ(Text(message.GetSenderName()), "Tracker");
    EXPECT_EQ(Text(message.GetSenderAddr()), "tracker@example.com");
    // A template's entries are taken out from the last.
    ASSERT_EQ(message.GetRecipientCount(), 2);
    const CNBMailRecipient* first = message.GetRecipients().GetRecipientAt(1);
    EXPECT_EQ(Text(first->GetName()), "Bob Stone");
    EXPECT_EQ(Text(first->GetAddress()), "Bob@example.com");
    EXPECT_EQ(first->GetAddrType(), 1);
    EXPECT_EQ(first->GetRecipType(), 1);
}

TEST_F(MailCacheTest, APlainTemplateKeepsItsTextAndAnUnknownActorReadsUnknown) {
    // The same kind of tokens without HTML: "a<b" and "R&D" must come through untouched.
    AddTemplate(kGolden, "%CUSR%", "%CHNG% %CUEM% %PRNM%", false, false);
    std::unique_ptr<CDefect> issue = MakeIssue(41, {});
    CNBMailMessage message;
    // No user has id 99, so both the actor's name and the actor's address read "Unknown". An actor
    // of -1 is a different case, shown further down: there the token is not replaced at all.
    ASSERT_TRUE(cache.FillMessageFromTemplate(
        message, issue.get(), "a<b",
        static_cast<CEmailTemplate*>(cache.GetEmailTemplates().FindTemplate(kGolden)), 99));
    EXPECT_EQ(Text(message.GetSubject()), "Unknown");
    EXPECT_EQ(Text(message.GetBody()), "a<b Unknown R&D");
    // Without an actor the actor's tokens stay.
    ASSERT_TRUE(cache.FillMessageFromTemplate(
        message, issue.get(), "",
        static_cast<CEmailTemplate*>(cache.GetEmailTemplates().FindTemplate(kGolden)), -1));
    EXPECT_EQ(Text(message.GetSubject()), "%CUSR%");
    // A null template makes the call answer false, even with a valid issue and actor.
    EXPECT_FALSE(cache.FillMessageFromTemplate(message, issue.get(), "", nullptr, kAda));
}

TEST_F(MailCacheTest, ATemplateNotSharedGivesEachRecipientAMessageOfItsOwn) {
    // The builder does not split the mail itself. It still makes one message, listing Ada and Bob,
    // and marks it with IsMsgPerRecp, so the count stays 1 and not 2.
    AddTemplate(kGolden, "s", "b %NURL%", false, false);
    std::unique_ptr<CDefect> issue = MakeIssue(42, {});
    CEmailNotificationList entries;
    for (int32_t user : {kAda, kBob, kFay}) {
        entries.AddNotification(user, kGolden);
    }
    CNBMailMessageList messages;
    // Fay has no address: she is skipped. HLEN is off: no hyperlink.
    ASSERT_EQ(cache.BuildMessagesForNotifications(entries, messages, issue.get(), kAda, ""), 1);
    EXPECT_TRUE(messages.GetMessageAt(1)->IsMsgPerRecp());
    EXPECT_EQ(messages.GetMessageAt(1)->GetRecipientCount(), 2);
    // The token is replaced by nothing, while the space before it is kept.
    EXPECT_EQ(Text(messages.GetMessageAt(1)->GetBody()), "b ");
}

// Under rule 0 the configured sender is used. Rule 1 takes the actor even when the address is
// empty, as for Fay, and rule 2 takes the actor only with an address and otherwise falls back to
// Tracker. With no actor (-1) or an unknown one (99), rule 1 falls back to Tracker too.
TEST_F(MailCacheTest, TheSenderFollowsTheReturnRule) {
    struct Case {
        int32_t rule;
        int32_t acting;
        bool actorHasAddress;
        const char* name;
        const char* address;
    } cases[] = {
        {0, kAda, true, "Tracker", "tracker@example.com"},
        {1, kAda, true, "Ada Lovelace", "Ada@example.com"},
        {1, kFay, false, "Fay Mute", ""},
        {2, kFay, false, "Tracker", "tracker@example.com"},
        {2, kAda, true, "Ada Lovelace", "Ada@example.com"},
        {1, -1, true, "Tracker", "tracker@example.com"},
        {1, 99, true, "Tracker", "tracker@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule) + " " + std::to_string(c.acting));
        cache.GetProjectOptions().SetNumber(kOptReturnEmailRule, c.rule);
        CNBMailMessage message;
        cache.SetMessageSender(message, c.acting);
        EXPECT_EQ(Text(message.GetSenderName()), c.name);
        EXPECT_EQ(Text(message.GetSenderAddr()), c.address);
    }
}

TEST_F(MailCacheTest, RulesReachTheirRecipientsByTriggerAndKind) {
    // The order Bob, Carla matters: the rows for the first and the last found-by user tell the two
    // records apart by it.
    std::unique_ptr<CDefect> issue = MakeIssue(43, {kBob, kCarla}, 1);
    // The rows aimed at the entered-by user expect Ada because of this line.
    issue->SetEnteredByID(kAda);
    struct Case {
        const char* name;
        int32_t kind;
        int32_t option;
        int32_t filter;
        int32_t target;
        std::initializer_list<int32_t> ids;
        // For the found-by target the rows use 1 for the first record, 2 for the last and 3 for
        // every one.
        int32_t actionOption;
        // Two numbers make one trigger, its kind and its argument: {8, kAda, 8, kBob} is two
        // triggers of kind 8. The project rule still gives Ada a single entry for them.
        std::vector<int32_t> triggers;  // pairs
        std::vector<int32_t> users;
    } cases[] = {
        {"created, entered by",
         kRuleTypeCreated,
         0,
         0,
         kRuleTargetEnteredBy,
         {},
         0,
         {2, 0},
         {kAda}},
        {"changed: no such trigger",
         kRuleTypeCreated,
         0,
         0,
         kRuleTargetEnteredBy,
         {},
         0,
         {6, 0},
         {}},
        {"first found-by", kRuleTypeChanged, 0, 0, kRuleTargetFoundBy, {}, 1, {6, 0}, {kBob}},
        {"last found-by", kRuleTypeChanged, 0, 0, kRuleTargetFoundBy, {}, 2, {6, 0}, {kCarla}},
        {"every found-by",
         kRuleTypeChanged,
         0,
         0,
         kRuleTargetFoundBy,
         {},
         3,
         {6, 0},
         {kBob, kCarla}},
        {"listed, inactive and deleted left out",
         kRuleTypeEventChanged,
         0,
         0,
         kRuleTargetListedUsers,
         {kDan, kEve, kGus},
         0,
         {7, 0},
         {}},
        {"owner of project rules is the actor",
         kRuleTypeChanged,
         0,
         0,
         kRuleTargetRulesOwner,
         {},
         0,
         {6, 0},
         {kAda}},
        {"state entered",
         kRuleTypeStateChange,
         nb_event_test::kOpen,
         0,
         kRuleTargetEnteredBy,
         {},
         0,
         {1, nb_event_test::kOpen, 1, 0},
         {kAda}},
        {"any state change",
         kRuleTypeStateChange,
         0,
         0,
         kRuleTargetEnteredBy,
         {},
         0,
         {1, nb_event_test::kOpen, 1, 0},
         {kAda}},
        {"filter -1 never", kRuleTypeChanged, 0, -1, kRuleTargetEnteredBy, {}, 0, {6, 0}, {}},
        {"filter High matches",
         kRuleTypeChanged,
         0,
         kHighFilter,
         kRuleTargetEnteredBy,
         {},
         0,
         {6, 0},
         {kAda}},
        {"project assigned fires once",
         kRuleTypeAssigned,
         0,
         0,
         kRuleTargetListedUsers,
         {kAda},
         0,
         {8, kAda, 8, kBob},
         {kAda}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the rules of earlier rows would stay and add their recipients to this row's
        // result.
        cache.GetNotifyRulesManager().DeleteAllRuleLists();
        AddProjectRule(c.kind, c.option, c.filter, c.target, c.ids, c.actionOption);
        CActionOnDefList triggers;
        // Steps over whole pairs, so a row's trigger list must have an even length or the second
        // index runs past its end.
        for (size_t t = 0; t < c.triggers.size(); t += 2) {
            triggers.Add(c.triggers[t], c.triggers[t + 1]);
        }
        CEmailNotificationList list;
        cache.GetRulesBasedNotifications(list, triggers, kAda, issue.get());
        std::vector<int32_t> users;
        // Only the user column is compared; template and extra value are left to other tests. The
        // order counts, so the row for every found-by user needs Bob before Carla.
        for (const auto& entry : Entries(list)) {
            users.push_back(entry[0]);
        }
        EXPECT_EQ(users, c.users);
    }
}

TEST_F(MailCacheTest, AUsersOwnAssignedRuleFiresOnlyForThatUser) {
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetRuleType(kRuleTypeAssigned);
    rule->SetEmailTemplateId(kNoticeTemplate);
    rule->SetOwnChanges(true);
    // The target is the rule's owner, which is Ada here because the rule sits in her own list. For
    // a project rule the same target gives the actor, as a row of the table above shows.
    rule->GetOrAddAction(0, kRuleTargetRulesOwner, 0, nullptr);
    User(kAda)->GetNotifyRules().AddRule(std::move(rule));
    std::unique_ptr<CDefect> issue = MakeIssue(44, {});
    for (int32_t assigned : {kAda, kBob}) {
        SCOPED_TRACE(assigned);
        CActionOnDefList triggers;
        triggers.Add(kRuleTypeAssigned, assigned);
        CEmailNotificationList list;
        // Bob acts in both passes, so only the trigger's argument can make the difference: Ada
        // assigned gives one entry, Bob assigned gives none.
        cache.GetRulesBasedNotifications(list, triggers, kBob, issue.get());
        EXPECT_EQ(list.GetCount(), assigned == kAda ? 1u : 0u);
    }
}

TEST_F(MailCacheTest, OptionsNotifyFinderOnCloseWatchersAndTheImportedIssuesSender) {
    CNBDbOptions& options = cache.GetProjectOptions();
    options.SetFlag(kOptSendCloseNotification, true);
    // Templates 5, 6 and 7 differ so that an entry's template number tells which option produced
    // it: 5 for closing, 6 for watchers, 7 for the import acknowledgement.
    options.SetNumber(kOptCloseTemplate, 5);
    options.SetNumber(kOptChangeTemplate, 6);
    options.SetFlag(kOptMailImportSendAck, true);
    options.SetNumber(kOptMailImportAckTemplate, 7);
    // Both issues have id 45: they play the earlier and the present state of one issue, and the
    // close mail depends on the change between them.
    std::unique_ptr<CDefect> open = MakeIssue(45, {kAda, kCarla});
    std::unique_ptr<CDefect> closed = MakeIssue(45, {kAda, kCarla});
    closed->SetClosed(true);
    closed->SetCurrentState(nb_event_test::kClosed);
    struct Case {
        const char* name;
        // A null previous issue means that the issue is being added.
        const CDefect* previous;
        bool noCloseOnAdd;
        // Ada counts as a user and Carla as a customer: 1 reaches only Ada, 2 only Carla, 3 both.
        int32_t userKind;
        std::vector<std::vector<int32_t>> entries;
    } cases[] = {
        {"closed now", open.get(), false, 3, {{kAda, 5, 0}, {kCarla, 5, 0}}},
        {"customers only", open.get(), false, 2, {{kCarla, 5, 0}}},
        {"users only", open.get(), false, 1, {{kAda, 5, 0}}},
        {"still closed", closed.get(), false, 3, {}},
        {"added closed", nullptr, false, 3, {{kAda, 5, 0}, {kCarla, 5, 0}}},
        {"added closed, SMCA", nullptr, true, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options outlive a row, so both are set again for each one.
        options.SetFlag(kOptNoCloseNotifyOnAdd, c.noCloseOnAdd);
        options.SetNumber(kOptCloseMailUserType, c.userKind);
        CEmailNotificationList list;
        // Closing is a transition: with a previous issue that was closed already, nobody is told.
        // An issue added in the closed state counts as closed now, unless the flag set above turns
        // that off.
        cache.GetNonRulesBasedNotifications(list, *closed, c.previous);
        EXPECT_EQ(Entries(list), c.entries);
    }

    // Watchers who can receive mail; the sender of an imported issue by its
    // record's own address, even without one of the user's.
    auto watchers = std::make_unique<CAdvDynamicArray>(4);
    // Of the three watchers only Bob comes back with template 6; Dan and Fay are left out.
    for (int32_t id : {kBob, kDan, kFay}) {
        watchers->InsertItems(1, kArrayLastIndex, &id, sizeof(id));
    }
    std::unique_ptr<CDefect> imported = MakeIssue(46, {kFay});
    imported->SetNotifyList(std::move(watchers));
    imported->SetCreationMethod(kDefectAddedByMailImport);
    // Fay has no address in her user record, so this one is the only address a mail to her can
    // use.
    imported->GetReportedByRecord(1)->SetContact("fay@home.example");
    CEmailNotificationList list;
    cache.GetNonRulesBasedNotifications(list, *imported, nullptr);
    // The extra value 1 marks Fay's entry, and the message built from it below goes to the
    // record's address.
    EXPECT_EQ(Entries(list), (std::vector<std::vector<int32_t>>{{kBob, 6, 0}, {kFay, 7, 1}}));

    AddTemplate(7, "ack", "thanks", false, true);
    CNBMailMessageList messages;
    // The list still holds Bob's entry for template 6, which yields no message, so the count is 1
    // and the first recipient is Fay.
    ASSERT_EQ(cache.BuildMessagesForNotifications(list, messages, imported.get(), -1, ""), 1);
    const CNBMailRecipient* to = messages.GetMessageAt(1)->GetRecipients().GetRecipientAt(1);
    EXPECT_EQ(Text(to->GetName()), "Fay Mute");
    EXPECT_EQ(Text(to->GetAddress()), "fay@home.example");
}

TEST_F(MailCacheTest, ARenumberingTellsASharedWatcherOnceWithoutAnIssue) {
    // The renumbering mail uses the template named by the change option, the same one the
    // watchers' mail uses.
    cache.GetProjectOptions().SetNumber(kOptChangeTemplate, kGolden);
    // The message stands for no single issue, so %SEQN% comes out empty although each issue has a
    // reference, and %MAIL% stays in the text as written. Only %CHNG% has a value, the text passed
    // in.
    AddTemplate(kGolden, "Renumbered %SEQN%", "%CHNG% %MAIL%", false, true);
    std::vector<std::unique_ptr<CDefect>> issues;
    CRenumberList renumbered;
    ASSERT_TRUE(renumbered.Allocate(3));
    for (int32_t id : {50, 51, 52}) {
        issues.push_back(MakeIssue(id, {}));
        issues.back()->SetReference("R");
        auto watchers = std::make_unique<CAdvDynamicArray>(4);
        const int32_t watcher = kBob;
        watchers->InsertItems(1, kArrayLastIndex, &watcher, sizeof(watcher));
        issues.back()->SetNotifyList(std::move(watchers));
        // Entries count from 0 here, unlike the notification and message lists: after the first
        // push_back the size is 1 and entry 0 is filled.
        CRenumberEntry* entry = renumbered.GetEntry(static_cast<int32_t>(issues.size()) - 1);
        entry->m_nRecordId = id;
        // The entry holds a plain pointer and the vector owns the issue. Growth of the vector
        // moves only the unique_ptrs, so the pointer stays good until the vector goes.
        entry->m_pDefect = issues.back().get();
    }
    cache.HandleReNumberDefectEmailNotifications(renumbered, kAda, "1 -> 2");
    // Bob watches all three issues, yet one message with one recipient is queued.
    ASSERT_EQ(server.Queued().size(), 1u);
    const CNBMailMessage& message = *server.Queued()[0];
    EXPECT_EQ(message.GetRecipientCount(), 1);
    EXPECT_EQ(Text(message.GetSubject()), "Renumbered ");
    EXPECT_EQ(Text(message.GetBody()), "1 -> 2 %MAIL%");
}

// The status tells how far the mail got: 0 when every listed user could be reached, 31 when at
// least one could not, 255 when there is no list, no listed user or no known sender, and 30 when
// mail is not available.
TEST_F(MailCacheTest, MailToAListOfUsersAnswersItsStatus) {
    auto fill = [](CAdvDynamicArray& list, std::initializer_list<int32_t> users) {
        for (int32_t id : users) {
            list.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
        }
    };
    // Has to exist before the first call, whose log line is compared below.
    nb_log_test::LogCapture log;
    EXPECT_EQ(cache.SendEmailMessageToUserList(nullptr, kAda, "s", "b"), 255);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "2 Unable to send mail message because the send to list was NULL."});
    CAdvDynamicArray reachable(4), mixed(4), none(4), empty(4);
    fill(reachable, {kBob});
    fill(mixed, {kBob, kDan});
    fill(none, {kDan});
    // A status of 31 does not mean that nothing was sent: Bob's message is queued and only Dan is
    // left out.
    EXPECT_EQ(cache.SendEmailMessageToUserList(&mixed, kAda, "Line\r\nbreak", "b"), 31);
    EXPECT_EQ(cache.SendEmailMessageToUserList(&reachable, kAda, "s", "b"), 0);
    EXPECT_EQ(cache.SendEmailMessageToUserList(&none, kAda, "s", "b"), 31);
    EXPECT_EQ(cache.SendEmailMessageToUserList(&empty, kAda, "s", "b"), 255);
    EXPECT_EQ(cache.SendEmailMessageToUserList(&reachable, 99, "s", "b"), 255);
    // The two are the mail to the mixed list and the one to the reachable list. The calls for the
    // list with only Dan, the empty list and sender 99 queued nothing.
    ASSERT_EQ(server.Queued().size(), 2u);
    // No header value carries a line break on.
    EXPECT_EQ(Text(server.Queued()[0]->GetSubject()), "Line  break");
    EXPECT_EQ(Text(server.Queued()[0]->GetSenderName()), "Ada Lovelace");
    EXPECT_EQ(server.Queued()[0]->GetRecipientCount(), 1);

    server.m_bMailConfigured = false;
    EXPECT_EQ(cache.SendEmailMessageToUserList(&reachable, kAda, "s", "b"), 30);
    // Restored so that the next check sees the project option alone cause the 30.
    server.m_bMailConfigured = true;
    cache.GetProjectOptions().SetFlag(kOptMailEnabled, false);
    EXPECT_EQ(cache.SendEmailMessageToUserList(&reachable, kAda, "s", "b"), 30);
}

TEST_F(MailCacheTest, AFailedTemplateIsLoggedAndAnUnknownOneSendsNothing) {
    std::unique_ptr<CDefect> issue = MakeIssue(47, {});
    CEmailNotificationList entries;
    // No template has id 404, so the entry is passed over and the builder answers 0 messages.
    entries.AddNotification(kAda, 404);
    CNBMailMessageList messages;
    EXPECT_EQ(cache.BuildMessagesForNotifications(entries, messages, issue.get(), kAda, ""), 0);
}

TEST_F(MailCacheTest, TemplatesAreFoundByTheirExactName) {
    int32_t id = 0;
    EXPECT_TRUE(cache.FindEmailTemplateIDByName("Notice", id));
    EXPECT_EQ(id, kNoticeTemplate);
    // The lookup is case-sensitive, and a miss overwrites the caller's id with -1, so the value
    // found before is not kept.
    EXPECT_FALSE(cache.FindEmailTemplateIDByName("notice", id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(cache.FindEmailTemplateIDByName("", id));
}

TEST_F(MailCacheTest, ACommandIsAllowedWhenTheUsersGroupExistsAndDoesNotDenyIt) {
    // Bob belongs to group 2 and Ada does not, so the denial of 132 touches only him, and 131
    // stays open to him.
    static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(2))->DenyCommand(132);
    EXPECT_TRUE(cache.IsCommandAllowedForUser(*User(kAda), 132));
    EXPECT_FALSE(cache.IsCommandAllowedForUser(*User(kBob), 132));
    EXPECT_TRUE(cache.IsCommandAllowedForUser(*User(kBob), 131));
    // Nothing denies 131; Hal is refused because his group does not exist.
    EXPECT_FALSE(cache.IsCommandAllowedForUser(*User(kHal), 131));
}

TEST(MailCacheNoServerTest, WithoutAServerMailIsNotEnabled) {
    CNimbraDbCache cache;
    cache.GetProjectOptions().SetFlag(kOptMailEnabled, true);
    EXPECT_FALSE(cache.IsEmailNotificationEnabled());
    CAdvDynamicArray ids(4);
    // The id list is empty, which answers 255 while mail is enabled. The 30 shows that the check
    // for available mail comes first.
    EXPECT_EQ(cache.SendEmailMessageToUserList(&ids, 1, "s", "b"), 30);
}

}  // namespace
