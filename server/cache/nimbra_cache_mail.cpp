// Notification mail of the issue-project cache: which changes trigger it,
// who receives it, and the messages built from the e-mail templates. None
// of the collectors or builders takes the cache lock; they run under the
// lock of the change that produced them. Messages leave through the server
// road, so without a server nothing is sent.

#include <memory>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/record_form.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_notification.h"
#include "model/mail/email_template.h"
#include "model/mail/mail_message.h"
#include "model/options/db_options.h"
#include "model/rules/notify_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/defect_merge_lists.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// BuildTemplateMessages looks for this token in the template itself. It ends up either as a
// recipient's own link or as empty text, and which of the two applies decides whether the
// recipients share one message or get separate copies.
constexpr const char* kHyperlinkToken = "%NURL%";
// The security command that lets a user log on through a mail's hyperlink.
constexpr int32_t kHyperlinkLogonCommand = 132;
constexpr int16_t kRecipientTo = 1;
// SetMessageSender compares the return-email rule option with these three values. A value outside
// them leaves the configured sender in place, as 0 does.
constexpr int32_t kSenderRuleConfigured = 0;
constexpr int32_t kSenderRuleNameOrAddress = 1;
constexpr int32_t kSenderRuleAddress = 2;
// SMCU: whose found-by users get the close notification.
constexpr int32_t kCloseMailUsersOnly = 1;
constexpr int32_t kCloseMailCustomersOnly = 2;

// A header value never carries a line break into the message it heads.
void BlankLineBreaks(CNBString& text) {
    // CR and LF are replaced one by one, so a CRLF pair turns into two blanks and the text keeps
    // its length.
    text.ReplaceChar('\r', ' ');
    text.ReplaceChar('\n', ' ');
}

// Rewrites the subject, the sender name and the recipient names in place; addresses and body are
// left as they are. It has to run after the last of these values is set, which is why it is called
// just before queueing rather than while a message is being built.
void BlankHeaderLineBreaks(CNBMailMessage& message) {
    CNBString text(message.GetSubject());
    BlankLineBreaks(text);
    message.SetSubject(text.GetText());
    text.Assign(message.GetSenderName());
    BlankLineBreaks(text);
    message.SetSenderName(text.GetText());
    CNBMailRecipientList& recipients = message.GetRecipients();
    for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
        if (CNBMailRecipient* recipient = recipients.GetRecipientAt(i)) {
            text.Assign(recipient->GetName());
            BlankLineBreaks(text);
            recipient->SetName(text.GetText());
        }
    }
}

// Values that go into an HTML body are encoded as the record tokens are.
CNBString EncodedFor(const char* value, bool html) {
    // Works on a copy, so the caller's text stays raw and can still go unencoded into a plain-text
    // subject.
    CNBString text(value);
    if (html) {
        text.EscapeXml();
    }
    return text;
}

// The issue as the one-issue list the recipient test takes, not owned.
struct NBOneIssueView {
    CDefectList list;
    explicit NBOneIssueView(const CDefect& issue) {
        // Ownership is switched off before the item is added, because the list would otherwise
        // delete the caller's issue when this view goes out of scope. The const_cast is there only
        // because the list takes non-const items. The view must not outlive the issue it was built
        // from.
        list.SetOwnsItems(false);
        list.AddItem(const_cast<CDefect*>(&issue));
    }
};

}  // namespace

// Three conditions must hold: a server road exists, the project's own mail option is set, and the
// road reports mail as enabled. The road pointer is tested first since the last condition is
// called through it. The collectors and builders rely on this as their early exit, so a project
// without mail pays for no rule or template work.
bool CNimbraDbCache::IsEmailNotificationEnabled() {
    CNBCacheServerRoad* road = GetCacheServerRoad();
    return road != nullptr && m_pOptions->GetFlag(kOptMailEnabled) &&
           road->IsEmailNotificationEnabled();
}

bool CNimbraDbCache::IsCommandAllowedForUser(const CUserBase& user, int32_t commandId) {
    // A group that can't be found, or that is not a CUserGroup, gives a null pointer and the
    // command counts as denied. Permission is thus granted only on a group that was actually read.
    const auto* group =
        dynamic_cast<const CUserGroup*>(GetLookup().FindUserGroup(user.GetGroupId()));
    return group != nullptr && !group->IsCommandDenied(commandId);
}

// ---- triggers and recipients

int32_t CNimbraDbCache::GetRulesBasedNotifications(CEmailNotificationList& list,
                                                   const CActionOnDefList& triggers,
                                                   int32_t actingUserId, const CDefect* issue) {
    // The rules are matched against the issue's fields, so without an issue there is nothing to
    // test and the list stays untouched.
    if (issue == nullptr || !IsEmailNotificationEnabled()) {
        return 0;
    }
    try {
        for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
            CUser* user = m_pUsers->GetUserAt(i);
            // Personal rules count only while their owner is active and not deleted. The owner's
            // record id is passed along, and it must not be 0, because CollectRuleNotifications
            // takes 0 to mean the project's rules.
            if (user != nullptr && !user->IsDeleted() && user->IsActive()) {
                CollectRuleNotifications(list, triggers, user->GetNotifyRules(), *issue,
                                         actingUserId, user->GetRecordID());
            }
        }
        // The project's rules run once, after the users' own, with owner 0.
        return CollectRuleNotifications(list, triggers, *m_pNotifyRules, *issue, actingUserId, 0);
    } catch (...) {
        // Errors end here so that failing mail can't fail the change that caused it. Entries added
        // before the error stay in the list, and the callers go on to build messages from them.
        LogUnexpectedError(kLogError, "CNimbraDbCache::GetRulesBasedNotifications", 0,
                           GetDatabaseDirectory());
        return 0;
    }
}

// Walks the trigger pairs in order, finds the rule list for each pair, and hands the rules whose
// filter matches the issue to AddRuleRecipients. The same code serves personal and project rules;
// ownerUserId tells them apart, with 0 for the project.
int32_t CNimbraDbCache::CollectRuleNotifications(CEmailNotificationList& list,
                                                 const CActionOnDefList& triggers,
                                                 CNotifyRulesManager& rules, const CDefect& issue,
                                                 int32_t actingUserId, int32_t ownerUserId) {
    if (!rules.HasRuleLists()) {
        return 0;
    }
    const bool projectRules = ownerUserId == 0;
    // Project rules have no owner of their own, so the acting user takes that place, both for
    // evaluating the filter and for the rule target that names the owner. With acting user 12, a
    // project rule aimed at its owner considers user 12.
    const int32_t owner = projectRules ? actingUserId : ownerUserId;
    const int32_t before = static_cast<int32_t>(list.GetCount());
    bool assignedDone = false;
    for (ArrayIndexT t = 1; t <= triggers.GetCount(); ++t) {
        int32_t kind = 0;
        int32_t value = 0;
        if (!triggers.GetPair(t, kind, value)) {
            continue;
        }
        // An assignment trigger carries the assigned user in its value. Take triggers for users 5
        // and 9: the personal rules of user 9 skip the pair for 5 and run on the pair for 9, while
        // the project rules run on the first pair and skip the second, so a project rule is not
        // applied again for every assignee.
        if (kind == kRuleTypeAssigned) {
            // A user's own rules for the user assigned; the project's once.
            if (projectRules ? assignedDone : value != ownerUserId) {
                continue;
            }
            assignedDone = true;
        }
        // Only state changes have lists per value; for other kinds the value is dropped and 0 is
        // looked up. A save that moves an issue to state 7 adds the pairs (state change, 7) and
        // (state change, 0), so rules for that state and rules listed under 0 are both found.
        const CFilterRuleList* rulesOfKind =
            rules.FindRuleList(kind, kind == kRuleTypeStateChange ? value : 0);
        if (rulesOfKind == nullptr) {
            continue;
        }
        for (ArrayIndexT r = 1; r <= rulesOfKind->GetCount(); ++r) {
            const auto* rule = dynamic_cast<const CNotifyRule*>(rulesOfKind->GetRuleAt(r));
            // The filter test comes last, after the cheap checks on the rule itself. It is
            // evaluated with the owner's id, so the same filter can give different results for
            // different owners.
            if (rule == nullptr || rule->IsDeleted() || rule->IsDisabled() ||
                !DoesFilterMatchIssue(rule->GetFilterId(), issue, owner)) {
                continue;
            }
            AddRuleRecipients(*rule, issue, owner, actingUserId, list);
        }
    }
    // The list may already hold entries from earlier passes, so the result is the growth since
    // entry, not the size.
    return static_cast<int32_t>(list.GetCount()) - before;
}

// Turns a matched rule into user ids, one action at a time, and passes each id to
// AddRuleNotificationForUser, which decides whether that user is really added. Ids can therefore
// be handed on here unchecked, even when they no longer belong to a user.
void CNimbraDbCache::AddRuleRecipients(const CNotifyRule& rule, const CDefect& issue,
                                       int32_t ownerId, int32_t actingUserId,
                                       CEmailNotificationList& list) {
    auto addIds = [&](const CAdvDynamicArray& ids) {
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            AddRuleNotificationForUser(list, ids.GetValue(i), rule, issue, actingUserId);
        }
    };
    const CRuleActionList& actions = rule.GetActions();
    for (ArrayIndexT a = 1; a <= actions.GetCount(); ++a) {
        const CRuleAction* action = actions.GetActionAt(a);
        if (action == nullptr || action->IsDeleted()) {
            continue;
        }
        switch (action->GetTarget()) {
            case kRuleTargetEnteredBy:
                AddRuleNotificationForUser(list, issue.GetEnteredByID(), rule, issue, actingUserId);
                break;
            case kRuleTargetFoundBy: {
                const int32_t count = issue.GetReportedByCount();
                for (int32_t p = 1; p <= count; ++p) {
                    // The option picks the found-by records: 1 the first, 2 the last, 3 every one.
                    // With three records, option 2 selects p == 3. With a single record, options 1
                    // and 2 both select it, and since the tests are joined by "or" it is still
                    // handled once. Other options select nobody.
                    const bool wanted = action->GetOption() == 3 ||
                                        (action->GetOption() == 1 && p == 1) ||
                                        (action->GetOption() == 2 && p == count);
                    const CReportedByRecord* record = issue.GetReportedByRecord(p);
                    if (wanted && record != nullptr) {
                        AddRuleNotificationForUser(list, record->GetFoundByID(), rule, issue,
                                                   actingUserId);
                    }
                }
                break;
            }
            case kRuleTargetEventUsers:
                // For this target the action's option holds an event definition, and the user of
                // the last such event is notified. An issue without an event of that definition
                // adds nobody.
                if (const CHVEvent* event =
                        issue.GetEventList().FindLastEventOfDefinition(action->GetOption())) {
                    AddRuleNotificationForUser(list, event->GetUserID(), rule, issue, actingUserId);
                }
                break;
            case kRuleTargetListedUsers:
                addIds(action->GetUserIds());
                break;
            case kRuleTargetRulesOwner:
                AddRuleNotificationForUser(list, ownerId, rule, issue, actingUserId);
                break;
            case kRuleTargetAssignedUsers:
                // Only the most recent assignment event counts; users of earlier assignments are
                // not notified through this target.
                if (const CHVEvent* event = issue.GetEventList().GetLastAssignmentEvent()) {
                    addIds(event->GetAssignedUsers());
                }
                break;
            // An unknown target is passed over, and the remaining actions of the rule still run.
            default:
                break;
        }
    }
}

// The gate for rule-based entries: the user must exist, not be deleted, be able to receive mail at
// their own address, and pass the recipient test for this issue and rule. It returns false when
// one of these fails, but AddRuleRecipients ignores the result and simply goes on with the next
// user.
bool CNimbraDbCache::AddRuleNotificationForUser(CEmailNotificationList& list, int32_t userId,
                                                const CNotifyRule& rule, const CDefect& issue,
                                                int32_t actingUserId) {
    const CUserBase* user = GetLookup().FindUser(userId);
    if (user == nullptr || user->IsDeleted() || !user->CanReceiveEmail(false)) {
        return false;
    }
    NBOneIssueView view(issue);
    if (!CanUserReceiveNotification(*user, view.list, actingUserId, rule, true)) {
        return false;
    }
    return list.AddNotification(userId, rule.GetEmailTemplateId());
}

void CNimbraDbCache::AddIssueNotifyListUsers(CEmailNotificationList& list, const CDefect& issue,
                                             int32_t templateId) {
    // An issue may have no notify list at all, in which case nothing is added.
    if (const CAdvDynamicArray* watchers = issue.GetNotifyList()) {
        AddUsersNotifications(list, *watchers, templateId);
    }
}

// Collects the mail that depends on project options instead of rules: the close notification to
// the found-by users, the change mail to the notify list, and the acknowledgement to whoever
// reported a new issue. A null previous issue means the issue is new, so callers must pass null
// for an added issue even if they hold an older copy.
void CNimbraDbCache::GetNonRulesBasedNotifications(CEmailNotificationList& list,
                                                   const CDefect& issue, const CDefect* previous) {
    try {
        const CNBDbOptions& options = GetDbOptions();
        const bool isNew = previous == nullptr;
        // Mail goes out when a closed issue has changed state, not whenever a closed issue is
        // saved. Editing the description of a closed issue sends nothing, while moving it from one
        // closed state to another does. An issue added already closed counts as a change unless
        // the option against notifying on add is set. The isNew test must stay ahead of the read
        // through previous, which is null for new issues.
        if (options.GetFlag(kOptSendCloseNotification) && issue.IsClosed() &&
            (isNew || previous->GetCurrentState() != issue.GetCurrentState()) &&
            !(options.GetFlag(kOptNoCloseNotifyOnAdd) && isNew)) {
            const int32_t userKind = options.GetNumber(kOptCloseMailUserType);
            for (int32_t p = 1; p <= issue.GetReportedByCount(); ++p) {
                const CReportedByRecord* record = issue.GetReportedByRecord(p);
                const CUserBase* user =
                    record != nullptr ? GetLookup().FindUser(record->GetFoundByID()) : nullptr;
                // Kind 1 skips customers and kind 2 skips users who are not customers; with
                // another value, such as 0, both groups get the mail.
                if (user == nullptr || (userKind == kCloseMailUsersOnly && user->IsCustomer()) ||
                    (userKind == kCloseMailCustomersOnly && !user->IsCustomer())) {
                    continue;
                }
                AddUserNotification(list, user->GetRecordID(), options.GetNumber(kOptCloseTemplate),
                                    0);
            }
        }
        AddIssueNotifyListUsers(list, issue, options.GetNumber(kOptChangeTemplate));
        if (isNew) {
            // Mail import supplies the starting values, so its case below has nothing to change.
            // The web page and file import cases swap in their own option pair, and the flag and
            // the template must be swapped together. Other ways of creating an issue clear
            // acknowledged and send nothing.
            NBDbOptionMember ack = kOptMailImportSendAck;
            NBDbOptionMember ackTemplate = kOptMailImportAckTemplate;
            bool acknowledged = true;
            switch (issue.GetCreationMethod()) {
                case kDefectAddedByWebPage:
                    ack = kOptPostrillSendAck;
                    ackTemplate = kOptPostrillAckTemplate;
                    break;
                case kDefectAddedByFileImport:
                    ack = kOptFenlarkSendAck;
                    ackTemplate = kOptFenlarkAckTemplate;
                    break;
                case kDefectAddedByMailImport:
                    break;
                default:
                    acknowledged = false;
                    break;
            }
            // The acknowledgement goes to the finder in the first found-by record alone, even if
            // the issue was added with several.
            const CReportedByRecord* first = issue.GetReportedByRecord(1);
            const CUserBase* finder =
                first != nullptr ? GetLookup().FindUser(first->GetFoundByID()) : nullptr;
            // The record's own address may stand in: the user's may be empty.
            if (acknowledged && options.GetFlag(ack) && finder != nullptr && !finder->IsDeleted() &&
                finder->IsActive() && finder->CanReceiveEmail(true)) {
                // The flag 1 matches the record read above: FindEntryRecipient treats an extra
                // value of 1 or more as the number of the found-by record whose contact address
                // replaces the user's own. Changing which record is used here means changing this
                // number too.
                list.AddNotificationWithFlag(finder->GetRecordID(), options.GetNumber(ackTemplate),
                                             1);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GetNonRulesBasedNotifications", 0,
                           GetDatabaseDirectory());
    }
}

// ---- the runs of a save, a number assignment, a merge and a renumbering

void CNimbraDbCache::BuildDefectSaveMail(const CDefect& saved, const CDefect* previous, bool isNew,
                                         bool eventsChanged, int32_t userId) {
    // Cleared before the early return and before anything can throw, so mail left over from an
    // earlier save can't be taken as the result of this one.
    m_pSaveMail.reset();
    if (!IsEmailNotificationEnabled()) {
        return;
    }
    try {
        CActionOnDefList triggers;
        // The triggers describe the save in pairs of kind and value. A plain edit yields one
        // "changed" pair; an edit that also alters events and moves the issue to state 7 adds the
        // event pair, the pairs for new assignments, and two state change pairs, for 7 and for 0.
        triggers.Add(isNew ? kRuleTypeCreated : kRuleTypeChanged, 0);
        if (eventsChanged) {
            triggers.Add(kRuleTypeEventChanged, 0);
        }
        DetermineAssignmentChangeActions(triggers, saved, isNew ? nullptr : previous);
        if (isNew || previous == nullptr ||
            previous->GetCurrentState() != saved.GetCurrentState()) {
            triggers.Add(kRuleTypeStateChange, saved.GetCurrentState());
            triggers.Add(kRuleTypeStateChange, 0);
        }
        CEmailNotificationList entries;
        GetRulesBasedNotifications(entries, triggers, userId, &saved);
        GetNonRulesBasedNotifications(entries, saved, isNew ? nullptr : previous);
        CNBString change;
        // A new issue has nothing to be compared with, so its change text stays empty.
        if (!isNew && previous != nullptr) {
            bool changedRecords = false;
            CDefect::BuildDefectChangeText(&GetLookup(), *previous, saved, change, &GetWorkflow(),
                                           changedRecords, nullptr);
        }
        // Built in a local list and stored only when it holds at least one message. An exception
        // halfway through leaves the member null, and a caller of TakeDefectSaveMail can read null
        // as nothing to send.
        auto messages = std::make_shared<CNBMailMessageList>();
        if (BuildMessagesForNotifications(entries, *messages, &saved, userId, change.GetText()) >
            0) {
            m_pSaveMail = std::move(messages);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::BuildDefectSaveMail", 0,
                           GetDatabaseDirectory());
    }
}

std::shared_ptr<CNBMailMessageList> CNimbraDbCache::TakeDefectSaveMail() {
    // The move leaves the member null, so a second call returns null and the same mail can't be
    // queued twice.
    return std::move(m_pSaveMail);
}

// The way out for prepared lists: line breaks in the headers are blanked first, then the list goes
// to the road. The list is emptied in either case, also when there is no road, so the caller must
// not expect to find its messages afterwards.
void CNimbraDbCache::QueueMailMessages(CNBMailMessageList& messages) {
    for (ArrayIndexT i = 1; i <= messages.GetCount(); ++i) {
        if (CNBMailMessage* message = messages.GetMessageAt(i)) {
            BlankHeaderLineBreaks(*message);
        }
    }
    if (CNBCacheServerRoad* road = GetCacheServerRoad(); road != nullptr && messages.GetCount()) {
        road->QueueMailMessageList(messages);
    }
    messages.RemoveAll();
}

void CNimbraDbCache::HandleAssignedNumberDefectEmailNotifications(const CDefect& issue,
                                                                  const CDefect* previous,
                                                                  int32_t actingUserId) {
    if (!IsEmailNotificationEnabled()) {
        return;
    }
    try {
        CActionOnDefList triggers;
        // Numbering has a trigger of its own. The close notification and the acknowledgement are
        // left out here; just the rules and the notify list are consulted.
        triggers.Add(kRuleTypeNumbered, 0);
        CEmailNotificationList entries;
        GetRulesBasedNotifications(entries, triggers, actingUserId, &issue);
        AddIssueNotifyListUsers(entries, issue, GetDbOptions().GetNumber(kOptChangeTemplate));
        CNBString change;
        bool changedRecords = false;
        // Without a previous issue, the issue is compared with itself, which keeps the reference
        // argument valid.
        CDefect::BuildDefectChangeText(&GetLookup(), previous != nullptr ? *previous : issue, issue,
                                       change, &GetWorkflow(), changedRecords, nullptr);
        CNBMailMessageList messages;
        BuildMessagesForNotifications(entries, messages, &issue, actingUserId, change.GetText());
        QueueMailMessages(messages);
    } catch (...) {
        LogUnexpectedError(kLogError,
                           "CNimbraDbCache::HandleAssignedNumberDefectEmailNotifications", 0,
                           GetDatabaseDirectory());
    }
}

// Appends to the caller's list and queues nothing, so one list can gather the mail of several
// merges. The caller has to send it on, and header line breaks are still present until
// QueueMailMessages blanks them.
void CNimbraDbCache::MergedDefectEmailNotification(const CDefect& merged, int32_t actingUserId,
                                                   const char* changeText,
                                                   CNBMailMessageList& messages) {
    if (!IsEmailNotificationEnabled()) {
        return;
    }
    try {
        CActionOnDefList triggers;
        triggers.Add(kRuleTypeMerged, 0);
        CEmailNotificationList entries;
        GetRulesBasedNotifications(entries, triggers, actingUserId, &merged);
        BuildMessagesForNotifications(entries, messages, &merged, actingUserId, changeText);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::MergedDefectEmailNotification", 0,
                           GetDatabaseDirectory());
    }
}

void CNimbraDbCache::HandleReNumberDefectEmailNotifications(const CRenumberList& renumbered,
                                                            int32_t actingUserId,
                                                            const char* reportText) {
    if (!IsEmailNotificationEnabled()) {
        return;
    }
    try {
        CActionOnDefList triggers;
        triggers.Add(kRuleTypeRenumbered, 0);
        CEmailNotificationList entries;
        const int32_t watchTemplate = GetDbOptions().GetNumber(kOptChangeTemplate);
        // Entries of the renumbered issues are gathered in one list before messages are built, so
        // the mail is formed per template and not per issue. This list counts from 0, unlike the
        // array types in the other loops here, which count from 1.
        for (int32_t i = 0; i < renumbered.GetCount(); ++i) {
            const CRenumberEntry* entry = renumbered.GetEntry(i);
            const CDefect* issue = entry != nullptr ? entry->m_pDefect : nullptr;
            if (issue == nullptr) {
                continue;
            }
            AddIssueNotifyListUsers(entries, *issue, watchTemplate);
            GetRulesBasedNotifications(entries, triggers, actingUserId, issue);
        }
        CNBMailMessageList messages;
        // The mail covers many issues, so no single one is passed. The issue number token
        // therefore becomes empty text and no personal hyperlinks are made; the details come from
        // the report text.
        BuildMessagesForNotifications(entries, messages, nullptr, actingUserId, reportText);
        QueueMailMessages(messages);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::HandleReNumberDefectEmailNotifications", 0,
                           GetDatabaseDirectory());
    }
}

// ---- messages from templates

int32_t CNimbraDbCache::BuildMessagesForNotifications(CEmailNotificationList& entries,
                                                      CNBMailMessageList& messages,
                                                      const CDefect* issue, int32_t actingUserId,
                                                      const char* changeText) {
    USortedList templateIds;
    // The second id of an entry is its template. Entries are split by template because each
    // template gives its own subject, body and format. The result is the size of the whole message
    // list, including messages the caller had put in before.
    entries.CollectSecondIds(templateIds);
    for (ArrayIndexT i = 1; i <= templateIds.GetCount(); ++i) {
        const auto templateId = static_cast<int32_t>(templateIds.GetValueAt(i));
        CEmailNotificationList ofTemplate;
        entries.MoveEntriesForId(ofTemplate, templateId);
        BuildTemplateMessages(messages, ofTemplate, templateId, actingUserId, issue, changeText);
    }
    return static_cast<int32_t>(messages.GetCount());
}

void CNimbraDbCache::BuildTemplateMessages(CNBMailMessageList& messages,
                                           CEmailNotificationList& entries, int32_t templateId,
                                           int32_t actingUserId, const CDefect* issue,
                                           const char* changeText) {
    const auto* mailTemplate =
        dynamic_cast<const CEmailTemplate*>(GetEmailTemplates().FindTemplate(templateId));
    if (mailTemplate == nullptr || entries.GetCount() == 0) {
        return;
    }
    // Personal copies are needed only if there is an issue to link to, the template contains the
    // token, the project allows hyperlinks, and at least one recipient may log on through one. If
    // one of these fails, a single message serves all the entries.
    const bool personal = issue != nullptr && mailTemplate->ContainsToken(kHyperlinkToken) &&
                          GetDbOptions().GetFlag(kOptHyperlinkEnabled) &&
                          AnyUserAllowedHyperlinkLogon(entries);
    auto message = std::make_unique<CNBMailMessage>();
    if (!FillMessageFromTemplate(*message, issue, changeText, mailTemplate, actingUserId)) {
        CNBString text(
            "There was a problem generating a notification email message from "
            "template named ");
        text.Append(mailTemplate->GetName());
        LogServerMessage(kLogWarning, text.GetText(), 0, GetDatabaseDirectory());
        return;
    }
    if (!personal) {
        message->ReplaceToken(kHyperlinkToken, "");
    }
    message->SetMsgPerRecp(!mailTemplate->IsOneMessageForAll());
    message->SetHTML(mailTemplate->IsSendAsHTML());
    // Sender, format and delivery mode are set before the split below, because the personal copies
    // are taken from this message and would otherwise lack them.
    SetMessageSender(*message, actingUserId);
    if (personal) {
        BuildPersonalMessages(*message, entries, issue, messages);
    } else {
        AddRecipientsToMessage(std::move(message), entries, issue, messages);
    }
}

bool CNimbraDbCache::FillMessageFromTemplate(CNBMailMessage& message, const CDefect* issue,
                                             const char* changeText,
                                             const CEmailTemplate* mailTemplate,
                                             int32_t actingUserId) {
    if (mailTemplate == nullptr) {
        return false;
    }
    const bool html = mailTemplate->IsSendAsHTML();
    auto expand = [&](const CNBString& source, bool htmlMode) {
        CNBString text(source);
        // Line ends are converted before the length is read, since the conversion can make the
        // text longer.
        text.ToCRLF();
        CRecordForm form;
        ExpandNotificationTemplate(form, issue, text.GetText(), text.GetLength(), htmlMode);
        return CNBString(form.GetText());
    };
    // The subject is expanded as plain text even for an HTML template, as a mail header is not
    // HTML and encoded characters would show up literally. For the same reason the values put into
    // the subject below are not encoded, while those for the body are.
    CNBString subject = expand(mailTemplate->GetSubject(), false);
    CNBString body = expand(mailTemplate->GetBody(), html);

    CNBString change(changeText);
    change.ToCRLF();
    body.Replace("%CHNG%", EncodedFor(change.GetText(), html).GetText());
    const char* sequence = issue != nullptr ? issue->GetReference().GetText() : "";
    subject.Replace("%SEQN%", sequence);
    body.Replace("%SEQN%", sequence);
    if (issue != nullptr) {
        CNBString quoted;
        // Only the first found-by record is quoted. If the issue has none, the quoted text is
        // empty and the token disappears from the body.
        if (const CReportedByRecord* first = issue->GetReportedByRecord(1)) {
            QuoteTextLines(first->GetDescription().GetText(), quoted);
        }
        body.Replace("%MAIL%", EncodedFor(quoted.GetText(), html).GetText());
    }
    // The ids 0 and -1 are not looked up, and the replacements in this block are skipped for them.
    // For another id that does not lead to a CUser, the tokens become "Unknown".
    if (actingUserId != 0 && actingUserId != -1) {
        CNBString name("Unknown");
        CNBString address("Unknown");
        if (const auto* acting = dynamic_cast<const CUser*>(GetLookup().FindUser(actingUserId))) {
            acting->GetFullNameFirstLast(name);
            acting->GetEmailAddress(address);
        }
        subject.Replace("%CUSR%", name.GetText());
        subject.Replace("%CUEM%", address.GetText());
        body.Replace("%CUSR%", EncodedFor(name.GetText(), html).GetText());
        body.Replace("%CUEM%", EncodedFor(address.GetText(), html).GetText());
    }
    message.SetSubject(subject.GetText());
    message.SetBody(body.GetText());
    return true;
}

void CNimbraDbCache::ExpandNotificationTemplate(CRecordForm& form, const CDefect* issue,
                                                const char* text, int32_t length, bool html) {
    form.ExpandTemplate(issue, text, length, &GetLookup(), html);
    form.ReplaceAll("%PRNM%", EncodedFor(GetDbOptions().GetText(kOptProjectName), html));
    CNBString entryName;
    // The road may be absent or not know the project's entry name; the token is then left as it
    // stands.
    if (CNBCacheServerRoad* road = GetCacheServerRoad();
        road != nullptr && road->GetProjectEntryName(GetProjectId(), entryName)) {
        form.ReplaceAll("%FILE%", EncodedFor(entryName.GetText(), html));
    }
    // Label macros are replaced in the finished text, so it is copied out of the form, changed,
    // and put back.
    CNBString expanded(form.GetText());
    GetLookup().ReplaceLabelMacros(expanded);
    form.SetText(expanded.GetText());
}

void CNimbraDbCache::SetMessageSender(CNBMailMessage& message, int32_t actingUserId) {
    const CNBDbOptions& options = GetDbOptions();
    // The configured sender is set first and stays unless the acting user qualifies, so each early
    // return below leaves a message with the project's own sender. With rule 2 and an acting user
    // who has a name but no address, for instance, the configured name and address both remain.
    message.SetSenderName(options.GetText(kOptReturnEmailName).GetText());
    message.SetSenderAddr(options.GetText(kOptReturnEmailAddress).GetText());
    const int32_t rule = options.GetNumber(kOptReturnEmailRule);
    if (rule == kSenderRuleConfigured || actingUserId == -1) {
        return;
    }
    const auto* acting = dynamic_cast<const CUser*>(GetLookup().FindUser(actingUserId));
    if (acting == nullptr) {
        return;
    }
    CNBString name;
    CNBString address;
    acting->GetFullNameFirstLast(name);
    acting->GetEmailAddress(address);
    if ((name.IsEmpty() && address.IsEmpty()) ||
        !(rule == kSenderRuleNameOrAddress || (rule == kSenderRuleAddress && !address.IsEmpty()))) {
        return;
    }
    message.SetSenderName(name.GetText());
    message.SetSenderAddr(address.GetText());
}

// Decides which address an entry is mailed to. The result points either to the cached user or to
// standIn, so the caller must keep standIn alive while using it; both callers declare a new one
// for each entry, which also keeps values from one entry out of the next. Null means no mail: the
// user is unknown or the address is empty.
const CUser* CNimbraDbCache::FindEntryRecipient(const CEmailNotification& entry,
                                                const CDefect* issue, CUser& standIn) {
    const auto* user = dynamic_cast<const CUser*>(GetLookup().FindUser(entry.GetUserId()));
    if (user == nullptr) {
        return nullptr;
    }
    const CUser* recipient = user;
    // An extra value of 1 or more is a found-by record number. If that record has a contact, the
    // mail goes there under the user's name. If the record is gone or its contact empty, the
    // user's own address is used.
    if (entry.GetExtraValue() >= 1 && issue != nullptr) {
        const CReportedByRecord* record = issue->GetReportedByRecord(entry.GetExtraValue());
        if (record != nullptr && !record->GetContact().IsEmpty()) {
            standIn.SetFirstName(user->GetFirstName().GetText());
            standIn.SetLastName(user->GetLastName().GetText());
            standIn.SetEmailType(1);
            standIn.SetEmailAddress(record->GetContact().GetText());
            recipient = &standIn;
        }
    }
    CNBString address;
    return recipient->GetEmailAddress(address) && !address.IsEmpty() ? recipient : nullptr;
}

namespace {

void AddUserAsRecipient(CNBMailMessage& message, const CUser& user) {
    CNBString name;
    CNBString address;
    user.GetFullNameFirstLast(name);
    user.GetEmailAddress(address);
    message.AddRecipient(name.GetText(), address.GetText(),
                         static_cast<int16_t>(user.GetEmailType()), kRecipientTo);
}

}  // namespace

void CNimbraDbCache::AddRecipientsToMessage(std::unique_ptr<CNBMailMessage> message,
                                            const CEmailNotificationList& entries,
                                            const CDefect* issue, CNBMailMessageList& messages) {
    for (ArrayIndexT i = 1; i <= entries.GetCount(); ++i) {
        CUser standIn;
        const CEmailNotification* entry = entries.GetEntryAt(i);
        if (const CUser* recipient =
                entry != nullptr ? FindEntryRecipient(*entry, issue, standIn) : nullptr) {
            AddUserAsRecipient(*message, *recipient);
        }
    }
    // Without a usable recipient the message is not added, and the unique_ptr frees it on return.
    // Otherwise release() hands it to the list.
    if (message->GetRecipientCount() > 0) {
        messages.AddItem(message.release());
    }
}

// Asks whether personal copies are worth making at all, and stops at the first user who qualifies.
// BuildPersonalMessages applies stricter conditions per user, so a user who passes here, but is
// inactive, still gets a copy without a link.
bool CNimbraDbCache::AnyUserAllowedHyperlinkLogon(const CEmailNotificationList& entries) {
    for (ArrayIndexT i = 1; i <= entries.GetCount(); ++i) {
        const CEmailNotification* entry = entries.GetEntryAt(i);
        const CUserBase* user =
            entry != nullptr ? GetLookup().FindUser(entry->GetUserId()) : nullptr;
        if (user != nullptr && !user->IsDeleted() &&
            IsCommandAllowedForUser(*user, kHyperlinkLogonCommand)) {
            return true;
        }
    }
    return false;
}

bool CNimbraDbCache::BuildPersonalMessages(const CNBMailMessage& filled,
                                           const CEmailNotificationList& entries,
                                           const CDefect* issue, CNBMailMessageList& messages) {
    for (ArrayIndexT i = 1; i <= entries.GetCount(); ++i) {
        CUser standIn;
        const CEmailNotification* entry = entries.GetEntryAt(i);
        const CUser* recipient =
            entry != nullptr ? FindEntryRecipient(*entry, issue, standIn) : nullptr;
        if (recipient == nullptr) {
            continue;
        }
        auto copy = std::make_unique<CNBMailMessage>();
        // Each recipient gets a full copy, because the hyperlink is made for one user's record id
        // and must not reach another recipient.
        copy->CopyFrom(filled);
        // The account behind the hyperlink is the cached user's.
        const auto* user = static_cast<const CUser*>(GetLookup().FindUser(entry->GetUserId()));
        if (user->IsActive() && user->IsGlobal() && user->IsEnabled() &&
            IsCommandAllowedForUser(*user, kHyperlinkLogonCommand)) {
            AddHyperlinkToMessage(*copy, *user, issue);
        } else {
            copy->ReplaceToken(kHyperlinkToken, "");
        }
        AddUserAsRecipient(*copy, *recipient);
        messages.AddItem(copy.release());
    }
    return true;
}

void CNimbraDbCache::AddHyperlinkToMessage(CNBMailMessage& message, const CUser& recipient,
                                           const CDefect* issue) {
    CNBString url;
    if (issue != nullptr) {
        CreateDefectHyperlinkURL(recipient.GetRecordID(), issue->GetRecordID(), url);
    }
    // Without an issue the URL is still empty, so the token is removed rather than shown to the
    // reader.
    message.ReplaceToken(kHyperlinkToken, url.GetText());
}

// ---- plain mail to users, template lookup

int32_t CNimbraDbCache::SendEmailMessageToUserList(const CAdvDynamicArray* userIds,
                                                   int32_t senderUserId, const char* subject,
                                                   const char* body) {
    try {
        if (!IsEmailNotificationEnabled()) {
            return 30;
        }
        if (userIds == nullptr) {
            LogServerMessage(kLogError,
                             "Unable to send mail message because the send to list was NULL.", 0,
                             GetDatabaseDirectory());
            return 255;
        }
        // Unlike the collectors above, this method is not run as part of a change, so it takes the
        // read lock itself before looking up users.
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return 255;
        }
        auto message = std::make_unique<CNBMailMessage>();
        bool unreachable = false;
        for (ArrayIndexT i = 1; i <= userIds->GetCount(); ++i) {
            const auto* user =
                dynamic_cast<const CUser*>(GetLookup().FindUser(userIds->GetValue(i)));
            if (user != nullptr && !user->IsDeleted() && user->CanReceiveEmail(false)) {
                AddUserAsRecipient(*message, *user);
            } else {
                unreachable = true;
            }
        }
        // An empty id list leaves unreachable false and gives 255; a list in which nobody can be
        // mailed gives 31.
        if (message->GetRecipientCount() == 0) {
            return unreachable ? 31 : 255;
        }
        const auto* sender = dynamic_cast<const CUser*>(GetLookup().FindUser(senderUserId));
        if (sender == nullptr) {
            LogServerMessage(kLogError,
                             "Unable to send mail message because the sender's user record could "
                             "not be found.",
                             0, GetDatabaseDirectory());
            return 255;
        }
        CNBString name;
        CNBString address;
        sender->GetFullNameFirstLast(name);
        sender->GetEmailAddress(address);
        message->SetSenderName(name.GetText());
        message->SetSenderAddr(address.GetText());
        message->SetSubject(subject != nullptr ? subject : "");
        message->SetBody(body != nullptr ? body : "");
        message->SetMsgPerRecp(false);
        // This message goes straight to the road and does not pass through QueueMailMessages, so
        // its header line breaks have to be blanked here.
        BlankHeaderLineBreaks(*message);
        CNBCacheServerRoad* road = GetCacheServerRoad();
        if (road == nullptr || !road->QueueMailMessage(std::move(message))) {
            return 255;
        }
        return unreachable ? 31 : 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SendEmailMessageToUserList", 0,
                           GetDatabaseDirectory());
        return 255;
    }
}

bool CNimbraDbCache::FindEmailTemplateIDByName(const char* name, int32_t& idOut) {
    // Set before the first check, so a caller sees -1 whenever the name is missing or no template
    // matches.
    idOut = -1;
    try {
        if (name == nullptr || *name == '\0') {
            return false;
        }
        CEmailTemplateList& templates = GetEmailTemplates();
        for (ArrayIndexT i = 1; i <= templates.GetCount(); ++i) {
            const CEmailTemplateBase* entry = templates.GetTemplateAt(i);
            // Deleted templates are skipped, so a live one with the same name can still be found.
            // If several match, the first in list order wins.
            if (entry != nullptr && !entry->IsDeleted() && entry->GetName().Compare(name) == 0) {
                idOut = entry->GetRecordID();
                return true;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::FindEmailTemplateIDByName", 0,
                           GetDatabaseDirectory());
    }
    return false;
}
