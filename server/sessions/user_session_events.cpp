// Workflow events entered on issues: a new event for one issue or many (27),
// an event of the issue being edited (28), the save of either (29), and the
// reported-by records of the issue being edited (24). The event lives in the
// session between its load and its save; a save on the issue being edited
// changes only the working copy, a save on many issues stores each at once.

#include "common/log_hook.h"
#include "messages/edit/item_window.h"
#include "messages/events/event_entry_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/electronic_signature.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace nb_session_events {

constexpr char kRecordsLockedText[] = "One or more records are locked by another user.";
// The %...% tokens in these texts are replaced by ReplaceLabelMacros before the text goes into a
// response. A text that holds such tokens must pass through it first, as each use below does.
constexpr char kInvalidActionText[] = "Invalid action specified for one or more %DFLP_L%.";
constexpr char kActionNotValidText[] = "Action not valid for selected %DFUM_L%.";
constexpr char kLinkRestrictionText[] =
    "The specified event is not valid for the selected items due to workflow restrictions set "
    "by item links.";
// Written with plain line breaks. The load handler puts the conflicting field labels between head
// and tail, then turns each break into <br/>.
constexpr char kConflictHeadText[] =
    "The event cannot be entered. One or more fields in the\nselected %DFLP_L% contain values "
    "that result in a\nfield relationship conflict for this event.\n\nConflicting Fields:\n\n";
constexpr char kConflictTailText[] = "\nEnter the event for each %DFUS_L% individually.\n";
constexpr char kMaximumValueText[] = "The maximum value for the %s field is %5.2lf.";
// Shown to two decimals by kMaximumValueText, so the message reads "... field is 2147483647.99."
constexpr double kMaximumNumber = 2147483647.99;

// Link restriction codes: 0 none, 1 reopening not allowed, 2 closing not
// allowed, 3 neither. Issues entered together add up to the strictest.
int32_t AddLinkRestriction(int32_t code, const CDefect& issue) {
    // A new issue adds no restriction, so the code gathered so far passes through unchanged.
    if (issue.IsNew()) {
        return code;
    }
    // At most one of these two can be true, because an issue is either closed or not. One issue
    // therefore adds 1 or 2 here, and 3 comes only from a mix of issues.
    const bool closedStaysClosed = issue.IsClosed() && !issue.GetLinkFlagA();
    const bool openStaysOpen = !issue.IsClosed() && !issue.GetLinkFlagB();
    if (code == 0) {
        return closedStaysClosed ? 1 : openStaysOpen ? 2 : 0;
    }
    // Example: a closed issue without link flag A turns 0 into 1, and an open issue without link
    // flag B then turns 1 into 3. Taken in the other order, the codes run 0, 2, 3 with the same
    // result. Once at 3, the code stays there.
    if ((code == 1 && openStaysOpen) || (code == 2 && closedStaysClosed)) {
        return 3;
    }
    return code;
}

// An event being edited is judged by what the issue's links allow, whatever
// its state.
int32_t LinkRestrictionOfEditedIssue(const CDefect& issue) {
    if (issue.IsNew()) {
        return 0;
    }
    const bool mayReopen = issue.GetLinkFlagA();
    const bool mayClose = issue.GetLinkFlagB();
    // Both flags give 0, only A gives 2 (closing barred), only B gives 1 (reopening barred),
    // neither gives 3. Unlike AddLinkRestriction, a single issue can reach 3 here.
    return mayReopen && mayClose ? 0 : mayReopen ? 2 : mayClose ? 1 : 3;
}

// Clone() returns its result under another pointer type, so ownership is released and taken up
// again as a CDefectEvent. The unchecked cast relies on the clone having the same class as its
// source.
std::unique_ptr<CDefectEvent> CloneEvent(const CDefectEvent& event) {
    return std::unique_ptr<CDefectEvent>(static_cast<CDefectEvent*>(event.Clone().release()));
}

// "The following field(s) are required:" and the short label of each.
bool PassesRequiredEventFields(const CDefectEvent& event, const CNBLookup& lookup,
                               CNBString& message) {
    CAdvDynamicArray missing(4);
    // True means nothing is missing, and the message is then left as the caller passed it.
    if (event.ListMissingRequiredFields(&lookup, missing)) {
        return true;
    }
    message = "The following field(s) are required:";
    for (ArrayIndexT i = 1; i <= missing.GetCount(); ++i) {
        CNBString label;
        lookup.GetFieldName(kItemKindDefect, missing.GetValue(i), label, true);
        message += " <BR> ";
        message += label.GetText();
    }
    return false;
}

// The attachments uploaded into the working copy while the event was edited
// join the event that is saved; removals made there mark its attachments.
void MergeWorkingAttachments(const CDefectEvent& working, CDefectEvent& saved) {
    // The two events are matched by attachment position, counted from 1, so the saved event must
    // list its attachments in the same order as the working one.
    for (int32_t i = 1; i <= working.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = working.GetFileAttachment(i);
        CFileAttachment* own = saved.GetFileAttachment(i);
        if (attachment == nullptr) {
            continue;
        }
        // A new attachment is copied only when the saved event has no new one of its own in that
        // position, which keeps an upload already present from being added twice. The copy leaves
        // the working event's attachment with its owner.
        if (attachment->IsNew() && (own == nullptr || !own->IsNew())) {
            saved.AddFileAttachment(attachment->CreateCopy());
        } else if (attachment->IsDeleted() && own != nullptr) {
            // The attachment is marked, not taken out of the list, so the positions still to be
            // compared do not shift.
            own->SetDeleted(true);
        }
    }
}

}  // namespace nb_session_events

using namespace nb_session_events;

// Null when no record is being edited, when the record is not an issue, or when its id differs.
// Otherwise the result is the session's working copy itself, so changes made through it show up in
// the edited issue.
CDefect* CNBUserSession::GetEditedIssue(int32_t recordId) const {
    auto* issue = dynamic_cast<CDefect*>(GetEditedRecordOfKind(kItemKindDefect));
    return issue != nullptr && issue->GetRecordID() == recordId ? issue : nullptr;
}

// The working copy comes before the cached record, so checks and field values see changes the user
// has not saved yet. Callers must expect null for an unknown or deleted cached issue.
CDefect* CNBUserSession::ResolveIssue(int32_t recordId) {
    if (CDefect* edited = GetEditedIssue(recordId)) {
        return edited;
    }
    auto* issue = dynamic_cast<CDefect*>(FindCacheRecord(kItemKindDefect, recordId));
    return issue != nullptr && !issue->IsDeleted() ? issue : nullptr;
}

// Destroys the event held before, so a pointer or reference to it must not be used after this
// call. Passing nullptr just drops it.
void CNBUserSession::SetEditingEvent(std::unique_ptr<CDefectEvent> event) {
    m_pEditingEvent = std::move(event);
}

// Merges the parent field values of all listed issues into the entries of values. It returns 0, or
// 11 for a kind other than issues, and raises status 106 when the cache or lookup cannot be had,
// which the calling handlers turn into a busy answer.
uint8_t CNBUserSession::CollectParentFieldValues(CParentFieldValuesList& values,
                                                 const CAdvDynamicArray& ids, int32_t kind,
                                                 int32_t eventDefinitionId) {
    if (kind != kItemKindDefect) {
        return 11;
    }
    if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    const CRelationalFieldRecordList* relations = m_lookup.GetRelationalFieldRecords();
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const CDefect* issue = ResolveIssue(ids.GetValue(i));
        // An issue that cannot be resolved is passed over and has no say in whether values
        // conflict.
        if (issue == nullptr) {
            continue;
        }
        for (ArrayIndexT f = 1; f <= values.GetCount(); ++f) {
            CParentFieldValue* entry = values.GetAt(f);
            // Each entry gathers one value per issue. Whether these values agree is asked later
            // through HasNoConflicts.
            entry->MergeValue(issue->GetValueId(entry->GetFieldKey(), 1), eventDefinitionId,
                              relations);
        }
    }
    return 0;
}

// A template because the add and the edit response are filled through members of the same names.
// It raises status 106 instead of returning a failure, so it must be called where that is caught,
// as both load handlers do.
template <class Response>
void CNBUserSession::FillEventWindow(Response& response, const CDefectEvent& event, int32_t mode,
                                     const CAdvDynamicArray& issueIds) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    const int32_t definitionId = event.GetEventDefinitionID();
    response.m_nEventDefinitionId = definitionId;
    // The event, and below it the field security and the workflow, are lent to the response, not
    // owned by it. They must stay alive and in place until FinishLentResponse has run.
    response.m_event.Lend(&event);
    m_lookup.GetFieldDefinitionsOfOwner(response.m_fieldDefinitions.Make(), kItemKindDefect,
                                        definitionId);
    // People the event already assigns stay offered whatever their group.
    m_lookup.FillUserAndCustomerDropdowns(response.m_users.Make(), true,
                                          response.m_customers.Make(), true, true,
                                          &event.GetAssignedUsers());
    m_lookup.FillItemDropdown(NBKindCode("vrsn"), response.m_versions.Make(), -2, false, false, -1);
    const CNBDbOptions& options = cache->GetDbOptions();
    response.m_nProjectOption = static_cast<int16_t>(options.GetNumber(kOptVersionFormat));
    response.m_bProjectOption = options.GetFlag(kOptSignaturesRequired);
    response.m_bSpellingOff = options.GetFlag(kOptWebSpellCheckOff);
    response.m_fieldSecurity.Lend(&m_fieldSecurity);
    response.m_workflow.Lend(&cache->GetWorkflow());
    response.m_nTimeZoneChoice = m_displaySettings.GetWebTimeZoneOption();
    response.m_nTimeOffset = m_displaySettings.GetWebTimeZoneOffset();
    // One bit per right, put together for the client: a user who may view and add attachments but
    // not remove them gets 0x80 | 0x20 = 0xA0 from these three lines.
    int32_t rights = 0;
    rights |= HasSecurityRight(event.GetViewAttachmentsRight()) ? 0x80 : 0;
    rights |= HasSecurityRight(event.GetAddAttachmentsRight()) ? 0x20 : 0;
    rights |= HasSecurityRight(event.GetRemoveAttachmentsRight()) ? 0x40 : 0;
    rights |= HasSecurityRight(134) ? 0x10000 : 0;
    response.m_nEventRights = rights;
    // A view window ends here and gets neither relationship data nor allowed values, which serve
    // only windows where fields can be changed.
    if (mode == kItemWindowView) {
        return;
    }
    auto& scripts = response.m_relationshipData.Make();
    const bool forceNotSet =
        options.GetFlag(mode == kItemWindowAdd ? kOptAddForceRelNotSet : kOptEditForceRelNotSet);
    // The entry keyed -1, -1 carries the option as "1" or "0" and goes in ahead of the
    // relationship data.
    scripts.InsertItem(-1, -1, forceNotSet ? "1" : "0");
    PopulateRelationalDataDropdown(scripts, m_lookup, false,
                                   mode == kItemWindowAdd ? kFieldSecurityAdd : kFieldSecurityEdit,
                                   m_fieldSecurity, nullptr, kItemKindDefect, true);
    CParentFieldValuesList parents;
    if (parents.AddParentFieldsOf(definitionId, m_lookup)) {
        // The returned status needs no check, because the only nonzero one is for a kind other
        // than issues and the kind is fixed here.
        CollectParentFieldValues(parents, issueIds, kItemKindDefect, definitionId);
        response.m_allowedValues.Build(parents, definitionId, m_lookup.GetRelationalFieldRecords());
    }
}

// ------------------------------------------------------------ 27

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandledLoadAddDefectActionRequest(
    CNBRequest& request) {
    // Checks run from the request itself to field conflicts, then rights, then link restrictions,
    // and only then does a new event become the session's event. An event already held for the
    // same definition is used again, so what was entered in it survives a reload of the window.
    auto& load = static_cast<CNBRequestLoadAddDefectAction&>(request);
    auto response = StartResponse<CNBRequestLoadAddDefectActionResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        const int32_t definitionId = load.m_nEventDefinitionId;
        if (load.m_issueIds.GetCount() == 0 || definitionId == 0) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        response->m_issueIds.CopyFrom(load.m_issueIds);
        // The issues share one event, so their parent field values must allow a common choice. A
        // definition without parent fields skips this check.
        CParentFieldValuesList parents;
        if (parents.AddParentFieldsOf(definitionId, m_lookup)) {
            const uint8_t status =
                CollectParentFieldValues(parents, load.m_issueIds, kItemKindDefect, definitionId);
            if (status != 0) {
                Refuse(*response, status, kInvalidParametersText);
                return response;
            }
            // One conflict refuses the whole load with status 18, before any event is created or
            // replaced.
            if (!parents.HasNoConflicts()) {
                CNBString text(kConflictHeadText);
                parents.AppendConflictLabels(text, m_lookup);
                text += kConflictTailText;
                m_lookup.ReplaceLabelMacros(text);
                text.Replace("\n", "<br/>");
                Refuse(*response, 18, text.GetText());
                return response;
            }
        }
        response->m_nItemWindowFlags = GetWebNavigationFlags();
        // One issue that accepts the event is enough to open the window: with three issues of
        // which one qualifies, allowed is 1. SaveEventOnIssues asks MayAddEvent again for each
        // issue and refuses the others there.
        int32_t allowed = 0;
        int32_t restriction = 0;
        for (ArrayIndexT i = 1; i <= load.m_issueIds.GetCount(); ++i) {
            const CDefect* issue = ResolveIssue(load.m_issueIds.GetValue(i));
            if (issue == nullptr) {
                continue;
            }
            allowed += MayAddEvent(definitionId, *issue) ? 1 : 0;
            restriction = AddLinkRestriction(restriction, *issue);
        }
        // Also reached when none of the ids could be resolved, since skipped issues are not
        // counted.
        if (allowed == 0) {
            CNBString text(kActionNotValidText);
            m_lookup.ReplaceLabelMacros(text);
            Refuse(*response, 11, text.GetText());
            return response;
        }
        // A held event of another definition belongs to a window the client
        // left without cancelling.
        if (m_pEditingEvent == nullptr || m_pEditingEvent->GetEventDefinitionID() != definitionId) {
            const CEventDefinition* definition =
                cache->GetWorkflow().FindEventDefinition(definitionId);
            if (definition == nullptr) {
                LogServerMessage(kLogError,
                                 "Failed to get a valid workflow object from the cache.");
                SetEditingEvent(nullptr);
                Refuse(*response, 16, kProcessingErrorText);
                return response;
            }
            auto event = std::make_unique<CDefectEvent>();
            // Record id -1 is what this code gives to every event or reported-by record that is
            // being added.
            event->SetRecordID(-1);
            event->SetEventDefinition(*definition);
            event->ApplyFieldDefaults(&m_lookup, GetUserRecordID(), definition);
            // The restriction is the one combined over all selected issues, so a single
            // restricting issue can rule the event out for the whole selection.
            if (!cache->GetWorkflow().IsEventAllowedForLinkRestriction(definition, restriction)) {
                SetEditingEvent(nullptr);
                Refuse(*response, 16, kLinkRestrictionText);
                return response;
            }
            // The workflow override applies only while the record being edited is an issue that is
            // itself new, and it is entered under the current user's id.
            const CDefect* edited = dynamic_cast<const CDefect*>(GetEditingRecord());
            if (GetEditingKind() == kItemKindDefect && edited != nullptr && edited->IsNew()) {
                event->SetOverrideWorkflow(true);
                event->SetOverrideUserID(GetUserRecordID());
            }
            // The session must own the event before FillEventWindow lends it out, as the local
            // pointer ends with this block.
            SetEditingEvent(std::move(event));
        }
        FillEventWindow(*response, *m_pEditingEvent, load.m_nMode, load.m_issueIds);
        response->m_nOpenClosedState = restriction;
        if (!FinishLentResponse(*response, "HandledLoadAddDefectActionRequest")) {
            // Nothing lent may stay in an answer written after the request.
            response->Init();
            Refuse(*response, 16, kProcessingErrorText);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to add a defect event because the server was busy.");
        // Init comes before Refuse so that the status is set on the cleared response and is not
        // wiped again.
        response->Init();
        Refuse(*response, raised.status);
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered while creating a new defect action to be added.");
        response->Init();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 28

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEditDefectActionRequest(
    CNBRequest& request) {
    // Works only on an event of the issue being edited. Every failure below drops the held event,
    // so a later save without an event of its own cannot pick up a stale one.
    auto& edit = static_cast<CNBRequestEditDefectAction&>(request);
    auto response = StartResponse<CNBRequestEditDefectActionResp>(request);
    try {
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        CDefect* issue = GetEditedIssue(edit.m_nRecordId);
        // The event number is a position in the working copy's event list, not a record id.
        const CDefectEvent* stored =
            issue != nullptr ? issue->GetEvent(static_cast<int16_t>(edit.m_nEventNumber)) : nullptr;
        if (stored == nullptr) {
            SetEditingEvent(nullptr);
            Refuse(*response, 7);
            return response;
        }
        // The user's own event needs right 76, an event entered by someone else right 77. The save
        // checks the same pair again.
        if (!HasSecurityRight(stored->GetUserID() == GetUserRecordID() ? 76 : 77)) {
            SetEditingEvent(nullptr);
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        response->m_nItemWindowFlags = GetWebNavigationFlags();
        // When the held event already stands for this one, it is kept together with the changes
        // made to it. Otherwise a clone is taken, so the issue's own event stays as it is until
        // the save.
        const bool sameEvent =
            m_pEditingEvent != nullptr && m_pEditingEvent->GetRecordID() == stored->GetRecordID() &&
            m_pEditingEvent->GetEventDefinitionID() == stored->GetEventDefinitionID();
        if (!sameEvent) {
            SetEditingEvent(CloneEvent(*stored));
        }
        // FillEventWindow takes a list of issues, so the edited issue is passed as a list of one.
        CAdvDynamicArray ids(4);
        ids.AppendItem(issue->GetRecordID());
        FillEventWindow(*response, *m_pEditingEvent, edit.m_nMode, ids);
        response->m_nOpenClosedState = LinkRestrictionOfEditedIssue(*issue);
        if (!FinishLentResponse(*response, "HandleEditDefectActionRequest")) {
            response->Init();
            Refuse(*response, 16, kProcessingErrorText);
            SetEditingEvent(nullptr);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to edit a defect event because the server was busy.");
        SetEditingEvent(nullptr);
        response->Init();
        Refuse(*response, raised.status);
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered while editing a defect action.");
        SetEditingEvent(nullptr);
        response->Init();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 29

uint8_t CNBUserSession::ApplyWebEventValues(CDefectEvent& event, const CNBDropdownData& values,
                                            int16_t mode, CNBString& message) {
    // Writes the submitted values straight into the event. It returns 0, or 23 with a message at
    // the first number that is too large; values applied before that one remain in the event.
    const int32_t definitionId = event.GetEventDefinitionID();
    auto mayChange = [&](int32_t key) {
        return m_fieldSecurity.GetAccessLevel(key, mode) == kFieldAccessReadWrite;
    };
    // A web form leaves out what is unticked: those fields start empty.
    if (mayChange((definitionId << 16) | kEventFieldAssignTo)) {
        event.SetAssignedUsers(CAdvDynamicArray(4));
    }
    if (const CNBFieldDefinitionList* fields = m_lookup.GetFieldDefinitions()) {
        for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
            const CNBFieldDefinition* field = fields->GetDefinitionAt(i);
            if (field != nullptr && !field->IsDeleted() &&
                field->GetEntityType() == kItemKindDefect &&
                field->GetEntityRID() == definitionId &&
                field->GetFieldType() == kFieldControlCheckBox && mayChange(field->GetFieldKey())) {
                // This reset has to come before the submitted values are applied. A ticked box is
                // then set again by its own entry, while an unticked one keeps "N".
                event.SetFieldFromText(field->GetFieldKey(), "N", &m_lookup);
            }
        }
    }
    // Runs from the last entry to the first, so if a key occurs twice, the entry nearer the front
    // is applied last.
    for (int32_t i = values.GetCount(); i >= 1; --i) {
        int32_t key = 0;
        CNBString text;
        values.GetItem(i, &key, &text);
        // A submitted value for a field the user may not write is skipped without an error, so the
        // request alone cannot change it.
        if (!mayChange(key)) {
            continue;
        }
        if (event.SetFieldFromText(key, text.GetText(), &m_lookup) == 4) {
            CNBString label;
            m_lookup.GetFieldName(kItemKindDefect, key, label, true);
            // The fixed text takes 37 characters and the number 13, so 80 on top of the label
            // length leaves room to spare.
            message.Format(static_cast<int32_t>(label.GetLength() + 80), kMaximumValueText,
                           label.GetText(), kMaximumNumber);
            return 23;
        }
    }
    return 0;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveDefectActionRequest(
    CNBRequest& request) {
    // Leads to one of three outcomes: an event of the edited issue is replaced, a new event is
    // added to the edited issue, or the event is stored on each listed issue by SaveEventOnIssues.
    auto& save = static_cast<CNBRequestSaveDefectAction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Checked before anything is changed, so a bad signature leaves the event and the issue
        // untouched. It stays null when the request asks for no validation.
        std::unique_ptr<CElectronicSignature> signature;
        if (save.m_bValidateSignature) {
            uint8_t status = 0;
            signature = ValidateElectronicSignature(
                save.m_signature.Get(),
                "User %s tried to save an event to a defect with an invalid electronic signature.",
                status);
            if (status != 0) {
                Refuse(*response, status, kProcessingErrorText);
                return response;
            }
        }
        // An event sent with the request takes precedence over the one held in the session. This
        // pointer owns nothing, so the held event must not be dropped while it is in use.
        CDefectEvent* event =
            save.m_event.IsHeld() ? save.m_event.GetOwned() : m_pEditingEvent.get();
        if (save.m_issueIds.GetCount() == 0 || event == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        // A nonzero event number means a change to an existing event, zero means a new one. This
        // also selects the edit or add level of field security for web values.
        const bool existing = save.m_nEventNumber != 0;
        CNBString message;
        if (IsWebSession()) {
            const uint8_t status =
                ApplyWebEventValues(*event, save.m_fieldValues,
                                    existing ? kFieldSecurityEdit : kFieldSecurityAdd, message);
            if (status != 0) {
                Refuse(*response, status, message.GetText());
                return response;
            }
        }
        const CDefectWorkflow& workflow = cache->GetWorkflow();
        // Only the first id is compared with the issue being edited, and for an existing event the
        // other ids are not used.
        const int32_t firstId = save.m_issueIds.GetValue(1);
        CDefect* edited = GetEditedIssue(firstId);
        if (existing) {
            if (edited == nullptr) {
                Refuse(*response, 7);
                return response;
            }
            const int16_t position = static_cast<int16_t>(save.m_nEventNumber);
            const CDefectEvent* stored = edited->GetEvent(position);
            // The position alone could point to a different event if the list has changed, so the
            // definition must match as well.
            if (stored == nullptr || stored->GetEventDefinitionID() != save.m_nEventDefinitionId) {
                Refuse(*response, 6);
                return response;
            }
            if (!HasSecurityRight(stored->GetUserID() == GetUserRecordID() ? 76 : 77)) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
            // Working on a clone lets the checks below refuse without having touched the issue. It
            // takes over the stored event's record id and add order, so it replaces that event and
            // does not count as a new one.
            std::unique_ptr<CDefectEvent> changed = CloneEvent(*event);
            changed->SetRecordID(stored->GetRecordID());
            changed->SetAddOrder(stored->GetAddOrder());
            changed->SetModified(true);
            // Needed only when the event came with the request. If the held event itself is being
            // saved, the clone already has its attachments.
            if (m_pEditingEvent != nullptr && m_pEditingEvent.get() != event) {
                MergeWorkingAttachments(*m_pEditingEvent, *changed);
            }
            if (!PassesRequiredEventFields(*changed, m_lookup, message)) {
                Refuse(*response, 23, message.GetText());
                return response;
            }
            // Everything needed from the stored event has been read by now; its pointer must not
            // be used once the event is removed.
            edited->RemoveEvent(position);
            edited->AddEvent(std::move(changed), false, &workflow);
            edited->SetElectronicSignature(std::move(signature));
            // Runs after the event list is final, because the issue's state is worked out from its
            // events.
            edited->UpdateStateFromEvents(&workflow);
        } else {
            if (!PassesRequiredEventFields(*event, m_lookup, message)) {
                Refuse(*response, 23, message.GetText());
                return response;
            }
            // A single id counts as an edit of the working copy only if that issue is open in the
            // session. One issue that is not being edited goes through SaveEventOnIssues and is
            // stored at once.
            if (save.m_issueIds.GetCount() == 1 && edited != nullptr) {
                if (!MayAddEvent(event->GetEventDefinitionID(), *edited)) {
                    Refuse(*response, 5, kInsufficientRightsText);
                    return response;
                }
                std::unique_ptr<CDefectEvent> added = CloneEvent(*event);
                added->SetRecordID(-1);
                edited->AddEvent(std::move(added), true, &workflow);
                edited->SetElectronicSignature(std::move(signature));
                edited->UpdateStateFromEvents(&workflow);
            } else {
                SaveEventOnIssues(*event, save.m_issueIds, signature.get(), *response);
            }
        }
        // After a refusal the event stays in the session, so the user can correct it and save
        // again. A save on many issues in which just one failed keeps it too.
        if (response->GetStatus() == 0) {
            SetEditingEvent(nullptr);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to save a defect event because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered while saving a defect action.");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Opens, changes, saves and releases one issue at a time. A failure marks the response with 18 but
// does not stop the loop, and issues saved before it stay saved, so a refused response can still
// mean that some issues have the event.
void CNBUserSession::SaveEventOnIssues(const CDefectEvent& event, const CAdvDynamicArray& ids,
                                       const CElectronicSignature* signature,
                                       CNBRequestResponse& response) {
    CAdvDynamicArray visible(4);
    VisibleIssueIds(ids, visible);
    const int32_t count = static_cast<int32_t>(visible.GetCount());
    CNBString invalidText(kInvalidActionText);
    m_lookup.ReplaceLabelMacros(invalidText);
    for (int32_t i = 1; i <= count; ++i) {
        // The cache lock may still be held from the caller or from a pass that ended in a refusal.
        // It is given up before the next record is opened, and the cache is fetched anew further
        // down.
        UnlockDbCache();
        uint8_t status = 0;
        auto* issue = static_cast<CDefect*>(
            SetEditingRecord(kItemKindDefect, visible.GetValue(i), true, &status));
        // Having the record is not enough: without the edit lock another user could be changing
        // it, so the issue is left alone.
        if (issue == nullptr || !HoldsEditRecordLock()) {
            Refuse(response, 18, kRecordsLockedText);
        } else if (CNimbraDbCache* cache = GetNimbraDbCache();
                   cache != nullptr && MayAddEvent(event.GetEventDefinitionID(), *issue)) {
            // Each issue takes ownership of its event, so each gets a clone of its own. The
            // signature is copied per issue for the same reason, and the caller keeps the
            // original.
            std::unique_ptr<CDefectEvent> added = CloneEvent(event);
            added->SetRecordID(-1);
            issue->AddEvent(std::move(added), true, &cache->GetWorkflow());
            issue->SetElectronicSignature(signature != nullptr ? signature->CreateCopy(false)
                                                               : nullptr);
            issue->UpdateStateFromEvents(&cache->GetWorkflow());
            // The lock is released before the save, which is why the cache is then reached through
            // the call that takes no lock.
            UnlockDbCache();
            const int32_t result = GetNimbraDbCacheWithoutLock()->SaveDefectRecord(
                *issue, GetUserRecordID(), GetSessionID(), nullptr);
            if (result != 0) {
                CNBString text;
                GetRecordErrorText(result, text);
                Refuse(response, 18, text.GetText());
            }
        } else {
            Refuse(response, 18, invalidText.GetText());
        }
        // Done on every pass, saved or not, so that no issue stays open in the session when the
        // next one is loaded or the loop ends.
        SetEditingRecord(0, nullptr);
        // Progress goes out after every fifth issue. With 20 visible issues the first text, at i =
        // 5, is "% 25", as the number is padded to three places.
        if (i % 5 == 0) {
            CNBString progress;
            progress.Format(20, "%%%3.0f", i * 100.0 / count);
            // If the progress text cannot be sent, the remaining issues are not processed and the
            // session is flagged to end with its connection.
            if (!SendProgressText(progress.GetText())) {
                Refuse(response, 18);
                SetFlag(kFlagEndsWithConnection, true);
                break;
            }
        }
        if (HasFlag(kFlagLogoffRequested)) {
            Refuse(response, 18, kSessionDroppedText);
            break;
        }
    }
    // Both early exits also arrive here, so the lock is released and notifications for the issues
    // already saved are still processed.
    UnlockDbCache();
    ProcessChangeNotifications();
}

// ------------------------------------------------------------ 24

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddRemoveReportedByRequest(
    CNBRequest& request) {
    // Changes only the working copy of the edited issue; nothing is stored here. The response
    // carries the position of the record to show next.
    auto& change = static_cast<CNBRequestAddRemoveReportedBy&>(request);
    auto response = StartResponse<CNBRequestAddRemoveReportedByResp>(request);
    try {
        CDefect* issue = GetEditedIssue(change.GetDefectId());
        if (issue == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        const bool remove = change.GetRemove();
        // Removing needs right 100, adding right 99.
        if (!HasSecurityRight(remove ? 100 : 99)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        auto addEmpty = [&]() {
            auto record = std::make_unique<CReportedByRecord>();
            record->SetRecordID(-1);
            record->ApplyFieldDefaults(&m_lookup, GetUserRecordID());
            issue->AddReportedByRecord(std::move(record), true);
        };
        if (remove) {
            const int32_t position = change.GetReportedBy();
            if (issue->GetReportedByRecord(position) == nullptr) {
                Refuse(*response, 6);
                return response;
            }
            issue->RemoveReportedByRecord(position);
            // An issue always has one reported-by record.
            if (issue->GetReportedByCount() == 0) {
                addEmpty();
            }
            // Stays at the same position, or moves to the new last one. Removing record 3 of 3
            // gives min(3, 2) = 2, removing record 1 of 3 gives 1, and removing the only record
            // gives 1, the empty one just added.
            response->m_nValue = std::min<int32_t>(position, issue->GetReportedByCount());
        } else {
            addEmpty();
            response->m_nValue = issue->GetReportedByCount();
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to add or remove a reported by record because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleAddRemoveReportedByRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
