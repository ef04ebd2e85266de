// The lookup's explanatory texts (mail reasons, web status codes, change
// origins, rule descriptions) and the checks rules pass before they are saved.

#include <cstdint>
#include <initializer_list>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "model/filters/filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/filter_rule.h"
#include "model/rules/notify_rule.h"
#include "model/rules/rule_manager.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"

namespace {

// Mail address types of a user's e-mail entry.
constexpr int32_t kMailTypeSmtp = 1;
constexpr int32_t kMailTypeMapi = 2;
constexpr int32_t kMailTypeOther = 3;

// Listed-users actions name at most this many users.
constexpr int32_t kMaxAssignUsers = 363;

// Action types that assign.
constexpr int32_t kAssignActionFirst = 1;
// DescribeAssignAction treats both types alike and describes an action of any other type as "not
// found".
constexpr int32_t kAssignActionSecond = 2;

// Notification choices from this id on stand for entering the state id - 101;
// 100 for entering any state.
constexpr int32_t kNotifyChoiceAnyState = 100;
// Choices from here on carry a state key, so the plain rule type ids that share the dropdown have
// to stay below 100. AppendRuleCounts would otherwise read such an id as a state.
constexpr int32_t kNotifyChoiceFirstState = 101;

// Rule descriptions use this text without brackets. The dropdown entry and SetNotFoundText use
// "<not found>" instead.
const char kNotFound[] = "not found";
const char kNoWorkflow[] = "The workflow configuration was unable to be retrieved.";
const char kInvalidRuleType[] = "Invalid rule type passed in for validation";

// One row serves all the codes in its list. An initializer_list only refers to its numbers, which
// live as long as the static table does, so a copy of the list must not outlive its row.
struct StatusRow {
    std::initializer_list<int32_t> codes;
    const char* title;
    // May be empty, as for code 107, which then yields a title without text.
    const char* text;
};

// clang-format off
const StatusRow kStatusRows[] = {
    {{0}, "No Error", "No Error occurred."},
    {{1}, "Error Opening Project", "Either the project is not open on the server or the project name is incorrect."},
    {{2}, "Parameter Error", "The web page you just accessed is not passing the proper parameters to Nimbra Web."},
    {{3, 4, 178}, "Unknown Username or Password", "The username or password you entered is not valid for the specified project."},
    {{5}, "Security Error", "You do not have sufficient security clearance to perform this function."},
    {{6}, "Database Error", "The specified record was not found."},
    {{7}, "Session Error", "The web page submitted a request for a record that is no longer in an active view/edit session. Possibly due to the use of the Back button to access a cached web page."},
    {{8}, "Login Error", "The specified user is already logged in on another browser or Nimbra client."},
    {{9}, "Server Error", "Cannot connect to Nimbra Web server. Either the server is down or the connection parameters are invalid."},
    {{10}, "Network Error", "An error occurred while transferring information between the web server plug-in and Nimbra Web server."},
    {{11}, "Parameter Error", "The web page you just accessed is passing invalid parameters to Nimbra Web."},
    {{12}, "Database Error", "An error occurred while accessing the database."},
    {{14}, "Missing Web Page", "A web page is missing. Please verify your configuration has all Nimbra web pages installed."},
    {{15}, "Unsupported Command", "A comment specified on a web page is not supported at this time."},
    {{16}, "Error", "An error occurred."},
    {{17}, "Not Logged In", "Cannot complete the request. You are not logged into the project. If you were logged in, it is possible your connection timed out."},
    {{18}, "Error during Multi-Select Operation", "An error occurred while processing one or more of the selected items."},
    {{22, 35}, "Project Lock Error", "Could not obtain record lock."},
    {{23}, "Data Validation Error", "Invalid data could not be saved."},
    {{24}, "Merge Warning", "Conflicts detected during merge."},
    {{68}, "Nimbra Pro", "There were no release notes to return."},
    {{86}, "Duplicate Name", "An item with that name already exists, please enter a unique name."},
    {{100}, "Report File Creation Failure", "The server encountered an error creating the report file."},
    {{101}, "No Style Sheet Available", "The stylesheet selected for the report no longer exists on the server."},
    {{102}, "Invalid Style Sheet", "The stylesheet selected for the report was invalid. Please verify that the selected stylesheet contains valid xsl for the report selected."},
    {{103}, "Report Building Error", "An error was encountered building the report. Please verify that the stylesheet selected for the report contains valid xsl for the report selected."},
    {{104}, "Generated File Too Large", "The generated report file was larger than the maximum report size set for the server."},
    {{105}, "Data validation error", "A data parameter for this chart is invalid."},
    {{107}, "Error", ""},
    {{108}, "Inactive User", "The user is marked inactive for this project."},
    {{127}, "Login Error", "The Nimbra Pro Server was unable to communicate with the Keyholm.  Please see your administrator for help."},
    {{148}, "Change Password", "Your password has expired.  You will need to enter a new one on the next screen."},
    {{157}, "Password Conflict", "Passwords must match."},
    {{158}, "Promote User Error", "The selected user is already a global user."},
    {{171}, "Check Spelling", "Unable to check spelling because spell checking has been disabled for the web client."},
    {{174}, "Invalid Hyperlink", "This Nimbra Pro hyperlink is not valid."},
    {{177}, "Hyperlink Logon Error", "You are already logged in to Nimbra Pro and editing an item. Please log out and then retry the hyperlink."},
    {{179}, "Hyperlink Logon Error", "The username specified does not match the username of the user the hyperlink is for."},
    {{184}, "Valid URL", "The Nimbra Pro CGI URL you entered is valid."},
    {{185}, "Invalid Signature", "The signature is invalid.  Please re-enter the signature component(s)."},
    {{187}, "Password Confirmation Failure", "Cannot save this user because the passwords do not match.  Make sure you have typed in the correct password to confirm your password."},
    {{196}, "Server is Busy", "The request could not be completed because the server was busy."},
    {{202}, "Too Many List Items Requested", "The list window cannot be displayed because too many items were requested. Try selecting a different filter."},
    {{204}, "Project Error", "The selected project is currently being loaded, upgraded, or converted. Try again when it has completed."},
    {{205}, "Login Error", "You cannot logon while an administrative user has the server database locked."},
    {{206}, "Server Database Conversion", "Unable to lock the server database."},
    {{207}, "Login Error", "Users cannot login to this server until it is restarted."},
    {{208}, "Login Error", "Users cannot login to this server while the server database is being converted."},
    {{215}, "Database Error", "The Nimbra Pro Server was unable to communicate with the RDBMS database server.  Please see your administrator for help."},
    {{216}, "Database Error", "The request could not be completed because there were no available RDBMS connections. Try again."},
    {{217}, "Database Error", "The request could not be completed because the RDBMS connection pool was busy. Try again."},
    {{218}, "Login Error", "Another user is attempting to start the server database conversion process on the keyholm. Logins are not allowed."},
    {{219}, "Project Creation Error.", "A project with the specified name already exists in the selected database."},
    {{221}, "Link Definition Error", "The selected link definition is currently in use and cannot be deleted."},
    {{255}, "Unknown Error", "An unknown error occurred"},
};

// The position is the stored number, counted from 1: 1 is "Win32 Client/Add-in" and 11 is "Nimbra
// Pro Server". Inserting or reordering entries would rename the origins of existing records, so
// new ones belong at the end.
const char* const kModificationSources[] = {
    "Win32 Client/Add-in", "Web Client", "SOAP Client", "Text Import", "XML Import",
    "Manual Fenlark Import", "Email Import", "Automatic Fenlark Import", "Postrill",
    "Tarnwell DLL", "Nimbra Pro Server",
};

// Numbered by position from 1 like the sources, but independently of them: "XML Import" is 10 here
// and 5 there.
const char* const kModificationTypes[] = {
    "Edit Defect Dialog", "List Window Defect Events", "List Window Renumbering",
    "List Window Bulk Field Changes", "List Window Merging Defects",
    "List Window Duplicating Defects", "List Window Deleting Defects",
    "Deleting Historical Information", "System deletion of merged defect", "XML Import",
    "Text Import", "Manually imported fenlark files", "Automatic imported E-mail",
    "Automatic imported fenlark files", "Postrill entry", "Defect Number Assignment",
    "Automatic from Tarnwell", "Automatic from Nimbra Pro",
};
// clang-format on

// The 1-based entry of a name table, or the fallback.
template <size_t N>
const char* NameAt(const char* const (&names)[N], int32_t number, const char* fallback) {
    // N comes from the array, so a longer table widens the range by itself. With the 11 sources,
    // number 11 reads names[10], while 0, negative numbers and 12 get the fallback.
    return number >= 1 && static_cast<size_t>(number) <= N ? names[number - 1] : fallback;
}

// A null record counts as not live, so the result of a failed search can be passed straight in.
bool IsLive(const CItemWithDBRecordId* record) {
    return record && !record->IsDeleted();
}

}  // namespace

// ---- mail

void CNBLookup::GetCannotMailReason(const CUser* user, bool isSelf, bool projectSendsMail,
                                    CNBString& text) const {
    // Cleared before anything else, so an empty text on return means either that no obstacle was
    // found or that there was no user to judge.
    text.Empty();
    if (!user) {
        return;
    }
    const int32_t type = user->GetEmailType();
    CNBString address;
    user->GetEmailAddress(address);
    const char* reason = nullptr;
    // The first matching reason wins, so the order decides what the reader is told. The checks go
    // from the user's own entry to the project and then to the server: an inactive user without an
    // address is told about the address, not about being inactive.
    if (type == kMailTypeOther) {
        reason = "the selected email address type is 'Other'.";
    } else if (address.IsEmpty()) {
        reason = "no email address is specified.";
    } else if (!user->IsActive()) {
        reason = "the user is marked as 'inactive'.";
    } else if (user->IsGlobal() && !user->IsEnabled()) {
        // The enabled flag counts for global users only. A local user who is not enabled passes on
        // to the next checks.
        reason = "the user is marked as 'globally inactive'.";
    } else if (!projectSendsMail) {
        reason = "the sending of mail is not enabled for this project.";
    } else if (type == kMailTypeSmtp && !IsServerMailConfigured()) {
        reason = "sending mail via SMTP or MAPI is not configured on the server.";
    } else if (type == kMailTypeMapi && !m_bMapiConfigured) {
        reason = "sending mail via MAPI is not configured on the server.";
    } else if (!IsServerMailConfigured()) {
        // An SMTP user has already been handled above. This catches the remaining types, such as a
        // MAPI user for whom m_bMapiConfigured is set while IsServerMailConfigured still says no.
        reason = "the sending of mail is not enabled on the server.";
    }
    if (!reason) {
        return;
    }
    // Being the reader outranks being a customer, so customers looking at their own record are
    // addressed as "You". Each opening ends in "because " and the reasons start in lower case, so
    // that the two parts join into one sentence.
    if (isSelf) {
        text.Assign("You cannot be sent email because ");
    } else if (user->IsCustomer()) {
        text.Assign("This customer cannot be sent email because ");
    } else {
        text.Assign("This user cannot be sent email because ");
    }
    text.Append(reason);
}

// ---- status codes and change origins

void CNBLookup::GetStatusTitleAndText(int32_t code, CNBString& title, CNBString& text) {
    // Rows are searched from the top and the first one listing the code wins, so a code repeated
    // further down would have no effect there. Codes 3, 4 and 178, for example, all end at the
    // same row.
    for (const StatusRow& row : kStatusRows) {
        for (int32_t listed : row.codes) {
            if (listed == code) {
                title.Assign(row.title);
                text.Assign(row.text);
                return;
            }
        }
    }
    // A code without a row keeps its number in the text: 13 gives "Unknown error 13 occurred."
    // Code 255 has the same title but a row of its own with a fixed text.
    title.Assign("Unknown Error");
    text.Assign("Unknown error ");
    text.AppendInt(code);
    text.Append(" occurred.");
}

void CNBLookup::GetModificationSourceName(int32_t source, CNBString& text) {
    text.Assign(NameAt(kModificationSources, source, "No Modification Source defined"));
}

void CNBLookup::GetModificationTypeName(int32_t type, CNBString& text) {
    text.Assign(NameAt(kModificationTypes, type, "No Modification Type defined"));
}

// Returns the caller's own string, so the call can stand where a string is expected. The reference
// is valid only as long as that string is.
const CNBString& CNBLookup::SetNotFoundText(CNBString& text) {
    text.Assign("<not found>");
    return text;
}

void CNBLookup::AddNotFoundEntry(CNBDropdownData& dropdown) {
    dropdown.InsertItem(-1, -1, "<not found>");
}

const char* CNBLookup::GetNotSetText() {
    return "<not set>";
}

const char* CNBLookup::GetNoAutoAssignStatesMessage() {
    return "Auto-assignment rules cannot be configured because no states are in transition "
           "with an active event that results in a new assignment and only allows <No State "
           "Change> as the resulting state.";
}

// ---- rule choices

void CNBLookup::FillRuleManagerChoices(CNBDropdownData& dropdown,
                                       const CFilterRulesManager* manager, int32_t days) const {
    // The manager's class selects the list. A null manager fails both casts, as does any other
    // class, and the dropdown is then left as it was. Only the notification list makes use of
    // days.
    if (dynamic_cast<const CNotifyRulesManager*>(manager)) {
        FillNotifyRuleChoices(dropdown, days);
    } else if (dynamic_cast<const CAutoAssignRulesManager*>(manager)) {
        FillAutoAssignRuleChoices(dropdown);
    } else {
        return;
    }
    // Has to follow the filling, because the counts are added to the texts of entries that already
    // exist.
    AppendRuleCounts(manager, dropdown);
}

void CNBLookup::FillNotifyRuleChoices(CNBDropdownData& dropdown, int32_t days) const {
    CNBString text;
    CNBString daysText;
    daysText.SetInt(days);
    // Added apart from the loop below because it is the one trigger described with the number of
    // days.
    dropdown.AppendItemString(kRuleTypeAssigned,
                              &DescribeNotifyTrigger(text, kRuleTypeAssigned, nullptr, daysText));
    // Walks the rule type values from created to event changed, so it depends on their staying
    // consecutive. The value serves as the entry's id, which AppendRuleCounts uses as the rule
    // type.
    for (int32_t kind = kRuleTypeCreated; kind <= kRuleTypeEventChanged; ++kind) {
        dropdown.AppendItemString(kind, &DescribeNotifyTrigger(text, kind, nullptr, nullptr));
    }
    dropdown.AppendItemString(kNotifyChoiceAnyState,
                              &DescribeNotifyTrigger(text, kRuleTypeStateChange, nullptr, nullptr));
    const CStateDefinitionList* states = m_pWorkflow ? m_pWorkflow->GetStateList() : nullptr;
    // These lists count from 1. Without a workflow states is null and the loop does not run,
    // leaving just the general choices above.
    for (ArrayIndexT i = 1; states && i <= states->GetCount(); ++i) {
        const auto* state = states->GetRecordAt<CStateDefinition>(i);
        if (!IsLive(state) || !state->IsActive()) {
            continue;
        }
        DescribeNotifyTrigger(text, kRuleTypeStateChange, state->GetName(), nullptr);
        // The offset keeps state keys apart from rule type ids. A state with key 5 becomes choice
        // 106, and AppendRuleCounts subtracts 101 again to get 5.
        dropdown.AppendItemString(state->GetKey() + kNotifyChoiceFirstState, &text);
    }
    // Entries count from 1, so this selects the first one.
    dropdown.SetSelection(1);
}

// Adds one choice for each state that FillAssignmentStates supplies, worded as entering that
// state. Without a workflow it adds nothing.
void CNBLookup::FillAutoAssignRuleChoices(CNBDropdownData& dropdown) const {
    if (!m_pWorkflow) {
        return;
    }
    CNBDropdownData states;
    m_pWorkflow->FillAssignmentStates(states);
    CNBString text;
    for (int32_t i = 1; i <= states.GetCount(); ++i) {
        const CNBString* name = states.GetItemTextPtr(i);
        DescribeNotifyTrigger(text, kRuleTypeStateChange, name ? name->GetText() : "", nullptr);
        // The state's id is used without the offset of the notification choices, since no rule
        // type ids share this list. AppendRuleCounts relies on this difference and looks the id up
        // unchanged.
        dropdown.AppendItemString(states.GetItemId(i), &text);
    }
}

// Asks the same source as FillAutoAssignRuleChoices, so it is true exactly when that method has
// states to offer. The two need to keep using the same call.
bool CNBLookup::HasAutoAssignStates() const {
    if (!m_pWorkflow) {
        return false;
    }
    CNBDropdownData states;
    m_pWorkflow->FillAssignmentStates(states);
    return states.GetCount() > 0;
}

// Turns each entry's id back into the rule type and option under which the manager keeps its
// rules, then adds the counts to the entry's text. It must therefore follow the id scheme of the
// two methods that fill the dropdown.
void CNBLookup::AppendRuleCounts(const CFilterRulesManager* manager, CNBDropdownData& dropdown) {
    const bool notify = dynamic_cast<const CNotifyRulesManager*>(manager) != nullptr;
    if (!notify && !dynamic_cast<const CAutoAssignRulesManager*>(manager)) {
        return;
    }
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        const int32_t id = dropdown.GetItemId(i);
        // These starting values are already right for auto-assignment, where each entry is a
        // state. Only notification ids need the translation below.
        int32_t ruleType = kRuleTypeStateChange;
        int32_t typeOption = id;
        if (notify) {
            if (id >= kNotifyChoiceFirstState) {
                // Choice 106 becomes a state change with option 5, choice 100 a state change with
                // option 0, and another rule type id is looked up as that type with option 0.
                typeOption = id - kNotifyChoiceFirstState;
            } else if (id == kNotifyChoiceAnyState) {
                typeOption = 0;
            } else if (id != kRuleTypeStateChange) {
                ruleType = id;
                typeOption = 0;
            } else {
                // A bare state change id says nothing about which state is meant, so such an entry
                // gets no count.
                continue;
            }
        }
        const CFilterRuleList* list = manager->FindRuleList(ruleType, typeOption);
        int32_t enabled = 0;
        // CountRules returns the total and reports the enabled rules through its argument. A
        // combination without a list counts as zero, and its entry keeps the plain text.
        const int32_t count = list ? list->CountRules(&enabled) : 0;
        if (count == 0) {
            continue;
        }
        CNBString text;
        dropdown.GetItem(i, nullptr, &text);
        text.Append(" [");
        text.AppendInt(count);
        text.Append(" rules, ");
        text.AppendInt(enabled);
        text.Append(" enabled]");
        // Replaces the entry's text with the extended one, for instance "... [3 rules, 2
        // enabled]". Since the suffix is added to whatever text is there, running this twice on
        // one dropdown would add it twice.
        dropdown.SetItemText(i, text);
    }
}

// Mode 1 words the entries for assigning, any other mode for sending. Without a workflow nothing
// is added.
void CNBLookup::AddLastEventUserChoices(CNBDropdownData& dropdown, int32_t mode) const {
    const CEventDefinitionList* events = m_pWorkflow ? m_pWorkflow->GetEventList() : nullptr;
    const char* prefix = mode == 1 ? "Assign to the last user(s) to enter a(n) "
                                   : "Send to the last user(s) to enter a(n) ";
    for (ArrayIndexT i = 1; events && i <= events->GetCount(); ++i) {
        const auto* event = events->GetRecordAt<CEventDefinition>(i);
        // Only active events are offered for choosing. DescribeAssignAction is more lenient and
        // still names an inactive event, so a rule that already uses one stays readable.
        if (!IsLive(event) || !event->IsActive()) {
            continue;
        }
        CNBString text(prefix);
        text.AppendString(event->GetName());
        text.Append(" event");
        dropdown.AppendItemString(event->GetKey(), &text);
    }
}

// ---- rule descriptions

bool CNBLookup::DescribeAssignAction(const CRuleAction* action, CNBString& text) const {
    // Text is only ever appended, here and in the cases below, so that DescribeAssignActions can
    // collect several actions in one string. A false result means that "not found" was added in
    // place of something.
    if (!action || (action->GetActionType() != kAssignActionFirst &&
                    action->GetActionType() != kAssignActionSecond)) {
        text.Append(kNotFound);
        return false;
    }
    switch (action->GetTarget()) {
        case kRuleTargetNobody:
            text.Append("Make it unassigned");
            return true;
        case kRuleTargetEnteredBy:
            text.Append("Entered by user");
            return true;
        case kRuleTargetFoundBy: {
            const int32_t option = action->GetOption();
            // Option 1 is the first user and 2 the last; any other value reads as every user.
            // GetFoundByUserChoices offers 1, 2 and 3 to match.
            CNBString part(option == 1 ? "First" : option == 2 ? "Last" : "Every");
            part.Append(" %FNDB_L% user");
            // The label is replaced in this separate piece, so what the caller's text already
            // holds is not touched.
            ReplaceLabelMacros(part);
            text.AppendString(part);
            return true;
        }
        case kRuleTargetEventUsers: {
            const CEventDefinition* event =
                m_pWorkflow ? m_pWorkflow->FindEventDefinition(action->GetOption()) : nullptr;
            if (!IsLive(event)) {
                text.Append(kNotFound);
                return false;
            }
            text.Append("Last user(s) to enter a(n) ");
            text.AppendString(event->GetName());
            text.Append(" event");
            return true;
        }
        case kRuleTargetListedUsers: {
            const CAdvDynamicArray& ids = action->GetUserIds();
            CNBString name;
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                const int32_t id = ids.GetValue(i);
                if (i > 1) {
                    text.Append(";");
                }
                // The first unknown user ends the list. If the second of three ids is unknown, the
                // text is the first name followed by ";not found", and the third is not looked at.
                if (!FindUser(id)) {
                    text.Append(kNotFound);
                    return false;
                }
                GetUserName(name, id);
                text.AppendString(name);
            }
            return true;
        }
        case kRuleTargetAssignedUsers:
            text.Append("All assigned users");
            return true;
        default:
            // A target without a case of its own adds no text and still counts as described.
            return true;
    }
}

// Joins the descriptions of the live actions with "; ". Returns false if one of them could not be
// resolved, though the text is still complete up to the length limit. A null list adds nothing and
// counts as success.
bool CNBLookup::DescribeAssignActions(const CRuleActionList* actions, CNBString& text,
                                      int32_t maxLength) const {
    if (!actions) {
        return true;
    }
    bool ok = true;
    // Collected separately so that the length limit applies to the actions alone and cannot cut
    // into what the caller has already written to text.
    CNBString joined;
    bool first = true;
    for (ArrayIndexT i = 1; i <= actions->GetCount(); ++i) {
        const CRuleAction* action = actions->GetActionAt(i);
        if (!IsLive(action)) {
            continue;
        }
        // A flag is used instead of the index because deleted actions are skipped: if the first
        // action is deleted, the second must not start with a separator.
        if (!first) {
            joined.Append("; ");
        }
        first = false;
        // The call stands before "&& ok" so that it runs even after an earlier failure. The other
        // way round, the actions after an unresolved one would be missing from the text.
        ok = DescribeAssignAction(action, joined) && ok;
    }
    // A negative length means no limit.
    if (maxLength >= 0) {
        joined.TruncateWithEllipsis(maxLength);
    }
    text.AppendString(joined);
    return ok;
}

// Writes the event name, " to " and the actions. Without a rule or a workflow the text stays
// unchanged.
bool CNBLookup::DescribeAutoAssignRule(const CAutoAssignRule* rule, CNBString& text,
                                       int32_t maxLength) const {
    if (!rule || !m_pWorkflow) {
        return true;
    }
    CNBString name;
    m_pWorkflow->GetEventName(name, rule->GetEventId());
    text.AppendString(name);
    text.Append(" to ");
    // maxLength limits only the actions, so the whole description can be longer than that by the
    // event name and " to ".
    DescribeAssignActions(&rule->GetActions(), text, maxLength);
    return true;
}

bool CNBLookup::DescribeRuleActions(const CRuleActionList* actions, CNBString& text,
                                    int32_t maxLength) const {
    // Mail and assignment actions read alike; one description serves both.
    return DescribeAssignActions(actions, text, maxLength);
}

int32_t CNBLookup::FillRuleFilterDropdown(CNBDropdownData& dropdown, int32_t userId,
                                          bool userIsCustomer, int32_t selectedId,
                                          bool addMissing) const {
    FillFilterDropdownWithSelection(dropdown, userId, userIsCustomer, selectedId, addMissing);
    const int32_t selection = dropdown.GetSelection();
    // Reports the id that is selected after filling, or 0 if the selection lies outside the
    // entries. Callers should use this result and not assume that selectedId was found.
    return selection >= 1 && selection <= dropdown.GetCount() ? dropdown.GetItemId(selection) : 0;
}

// A rulesKind of 1 words the entries for assigning, any other for sending. The numbers 1, 2 and 3
// are the options DescribeAssignAction reads back as first, last and every. The label macro is
// passed on unreplaced.
void CNBLookup::GetFoundByUserChoices(CNBDropdownData& dropdown, int32_t rulesKind) {
    const bool assigns = rulesKind == 1;
    dropdown.InsertItem(-1, 3,
                        assigns ? "Assign to all %FNDB_L% users" : "Send to all %FNDB_L% users");
    dropdown.InsertItem(
        -1, 1, assigns ? "Assign to the first %FNDB_L% user" : "Send to the first %FNDB_L% user");
    dropdown.InsertItem(
        -1, 2, assigns ? "Assign to the last %FNDB_L% user" : "Send to the last %FNDB_L% user");
}

namespace {

// Whom a rule set's check boxes name: the project's rules the person who
// made the change, one's own rules oneself, a record's rules its person.
const char* RulesPerson(int32_t rulesKind, const char* self) {
    // The word for oneself comes from the caller because it depends on the sentence: "I" made the
    // change, but assigned to "me". Kind 2 reads "current user", kind 3 uses that word, and the
    // rest read "user".
    return rulesKind == 2 ? "current user" : rulesKind == 3 ? self : "user";
}

}  // namespace

CNBString CNBLookup::GetOwnChangeText(int32_t rulesKind) {
    CNBString text("Don't send email if ");
    text.Append(RulesPerson(rulesKind, "I"));
    text.Append(" made the change");
    return text;
}

// The text still contains the label macro, so it needs replacing before it is shown.
CNBString CNBLookup::GetAssignedOnlyText(int32_t rulesKind) {
    CNBString text("Only send email if %DFLS_L% is assigned to ");
    text.Append(RulesPerson(rulesKind, "me"));
    return text;
}

// ---- rule checks

bool CNBLookup::ValidateRule(const CFilterRule* rule, const CFilterRuleList* list,
                             const CFilterRulesManager* manager, CNBStringList& messages,
                             bool skipOwnChecks) const {
    // Each failed check ends the method, so at most one message is added here besides those from
    // the manager. The list and the manager are tested first because the later steps call them.
    if (!list || !manager) {
        messages.AddText("Invalid parameters were passed to the CNBLookup::ValidateRule(...).");
        return false;
    }
    if (!m_pWorkflow) {
        messages.AddText(kNoWorkflow);
        return false;
    }
    // The manager gets the same message list, so when it refuses a rule nothing more is added
    // here.
    if (!manager->ValidateRule(rule, true, messages, skipOwnChecks)) {
        return false;
    }
    // skipOwnChecks leaves out the name and filter checks, but the actions further down are
    // examined either way.
    if (!skipOwnChecks) {
        if (!list->IsNameUnique(*rule)) {
            messages.AddText(
                "The rule name you entered is not unique within this rule set.  Please enter a "
                "unique rule name.");
            return false;
        }
        // kRuleFilterEveryIssue stands for no particular filter, so there is nothing to look up.
        // ValidateAutoAssignRule refuses it separately.
        if (rule->GetFilterId() != kRuleFilterEveryIssue && !FindFilter(rule->GetFilterId())) {
            messages.AddText("This rule has an invalid filter specified.");
            return false;
        }
    }
    const CRuleActionList& actions = rule->GetActions();
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        const CRuleAction* action = actions.GetActionAt(i);
        // Deleted actions may refer to things that are gone, so they must not make the rule fail.
        if (!IsLive(action)) {
            continue;
        }
        if (action->GetTarget() == kRuleTargetEventUsers) {
            const CEventDefinition* event = m_pWorkflow->FindEventDefinition(action->GetOption());
            if (!IsLive(event) || !event->IsActive()) {
                messages.AddText("This rule's action is referencing an invalid state.");
                return false;
            }
        } else if (action->GetTarget() == kRuleTargetListedUsers &&
                   action->GetUserIds().GetCount() > kMaxAssignUsers) {
            // Reached only above the limit: 363 listed users pass, 364 do not.
            CNBString message;
            message.Format(96,
                           "The maximum number of users that may be specified to assign to is %d.",
                           kMaxAssignUsers);
            messages.AddText(message);
            return false;
        }
    }
    return true;
}

bool CNBLookup::ValidateNotifyRule(const CFilterRule* rule, const CFilterRuleList* list,
                                   const CFilterRulesManager* manager, CNBStringList& messages,
                                   bool skipOwnChecks) const {
    // The cast gives null for a rule of another class and for a null rule alike, so both are
    // turned away before ValidateRule is called.
    const auto* notify = dynamic_cast<const CNotifyRule*>(rule);
    if (!notify) {
        messages.AddText(kInvalidRuleType);
        return false;
    }
    if (!ValidateRule(rule, list, manager, messages, skipOwnChecks)) {
        return false;
    }
    // Checked only once the shared checks have passed. Without a template list the template cannot
    // be judged and the rule is accepted; with one, a missing or deleted template fails.
    if (m_pEmailTemplates &&
        !IsLive(m_pEmailTemplates->FindTemplate(notify->GetEmailTemplateId()))) {
        messages.AddText("This rule has an invalid email template specified.");
        return false;
    }
    return true;
}

bool CNBLookup::ValidateAutoAssignRule(const CFilterRule* rule, const CFilterRuleList* list,
                                       const CFilterRulesManager* manager, CNBStringList& messages,
                                       bool skipOwnChecks) const {
    const auto* assign = dynamic_cast<const CAutoAssignRule*>(rule);
    if (!assign) {
        messages.AddText(kInvalidRuleType);
        return false;
    }
    // Unlike the notification check, this one goes on after a failure, so the user can see several
    // problems at once. Later steps must therefore not assume that earlier ones succeeded.
    bool ok = true;
    // The list is tested here because ValidateRule, which reports a null one, runs only
    // afterwards.
    if (!skipOwnChecks && list && !list->IsFilterUnique(*rule)) {
        messages.AddText("The selected filter is not unique within this rule set.");
        ok = false;
    }
    // The call comes before "&& ok" so that the shared checks still run and report when the filter
    // is already known to be a duplicate.
    ok = ValidateRule(rule, list, manager, messages, skipOwnChecks) && ok;
    if (!skipOwnChecks && rule->GetFilterId() == kRuleFilterEveryIssue) {
        messages.AddText("A filter must be selected");
        ok = false;
    }
    const CRuleActionList& actions = rule->GetActions();
    bool hasLiveAction = false;
    // Stops at the first live action; a rule whose actions are all deleted counts as having none
    // and needs no event.
    for (ArrayIndexT i = 1; i <= actions.GetCount() && !hasLiveAction; ++i) {
        hasLiveAction = IsLive(actions.GetActionAt(i));
    }
    // An event is required only if the rule has a live action and none that makes the item
    // unassigned.
    if (hasLiveAction && !actions.FindByType(kRuleTargetNobody)) {
        // Tested again because a failed ValidateRule does not end this method, so the workflow can
        // still be null here.
        if (!m_pWorkflow) {
            messages.AddText(kNoWorkflow);
            ok = false;
        } else if (!IsLive(m_pWorkflow->FindEventDefinition(assign->GetEventId()))) {
            messages.AddText("An assignment type event must be selected");
            ok = false;
        }
    }
    return ok;
}
