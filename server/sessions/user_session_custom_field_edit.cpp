// What the custom-field requests share: the definition list a request
// addresses (the issue custom fields being edited or the fields of the
// workflow's edited event), the check of one changed definition, the rows
// the web pages list the fields in, and the workflow's event page.

#include "messages/fields/custom_field_messages.h"
#include "messages/message_texts.h"
#include "messages/web/web_event_messages.h"
#include "model/fields/field_definition.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// The returned list belongs to the session's edit object or to the workflow's event, so callers
// must neither delete it nor keep it past the end of editing. On null, status holds the reason,
// but errorText is written only for the workflow. editMode and owningId are optional and are set
// only on success, which lets callers preset a default.
CNBFieldDefinitionListEditObj* CNBUserSession::GetCustomFieldListForEdit(int32_t ownerKind,
                                                                         CNBString& errorText,
                                                                         uint8_t& status,
                                                                         int32_t* editMode,
                                                                         int32_t* owningId) {
    status = 0;
    if (ownerKind == kCustomFieldOwnerWorkflow) {
        // GetWorkflowEditObj reports its refusal into a response, and this helper has none. The
        // scratch one catches status and text so that they can be handed back through the two
        // reference parameters.
        CNBRequestResponse scratch;
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(&scratch);
        if (workflow == nullptr) {
            status = scratch.GetStatus();
            errorText = scratch.GetMessageText();
            return nullptr;
        }
        CEventDefinitionEditObj* event = workflow->GetEditedEvent();
        if (event == nullptr) {
            status = nb_field_texts::kFieldNotFoundStatus;
            errorText = kObjectNotFoundText;
            return nullptr;
        }
        if (editMode != nullptr) {
            *editMode = workflow->GetDialogMode();
        }
        if (owningId != nullptr) {
            *owningId = event->GetKey();
        }
        return &event->GetFieldDefinitions();
    }
    // The kind and the key 0 match what HandleLoadEditCustomFields passes to SetEditingObject. The
    // cast at the end relies on this kind test, since the editing object could otherwise be of
    // another type. Status 7 leaves errorText as the caller passed it.
    if (m_nEditingKind != kLockCodeCustomFields || m_nEditingKey != 0 ||
        m_pEditingObject == nullptr) {
        status = 7;
        return nullptr;
    }
    if (editMode != nullptr) {
        // Opened while another session held the lock: a copy to look at.
        *editMode = m_bEditRecordLocked ? kConfigEditModeChange : kConfigEditModeView;
    }
    // Owner 0 stands for the issues' own fields, while an event's fields carry the event's key.
    // The position lookups need this number to tell the two apart.
    if (owningId != nullptr) {
        *owningId = 0;
    }
    return static_cast<CNBFieldDefinitionListEditObj*>(m_pEditingObject.get());
}

// Compares the definition with the edited list and with the event fields in the cache. Returns 0
// when it is unique, 86 when it clashes and 12 when there is no cache; in that last case errorText
// stays untouched.
uint8_t CNBUserSession::CheckIssueCustomFieldUniqueness(const CNBFieldDefinition& definition,
                                                        const CNBFieldDefinitionList& list,
                                                        CNBString& errorText) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return 12;
    }
    CNBFieldDefinitionList eventFields;
    // The pointers collected here belong to the cache. As an owning list, this local would delete
    // the cache's definitions when it goes out of scope.
    eventFields.m_bOwnsItems = false;
    const CNBFieldDefinitionList& project = cache->GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= project.GetCount(); ++i) {
        CNBFieldDefinition* field = project.GetDefinitionAt(i);
        // Definitions with record 0 are left out because their edited versions are in the list
        // already; a changed field would otherwise be compared with its own stored copy.
        if (field->GetEntityType() == kCustomFieldOwnerDefect && field->GetEntityRID() != 0) {
            eventFields.AddItem(field);
        }
    }
    const bool unique = list.ValidateUniqueness(&definition, &eventFields, errorText,
                                                ", including event custom fields");
    // Released only after the comparison, because eventFields points straight into the cache.
    UnlockDbCache();
    return unique ? 0 : 86;
}

// Runs the checks as one chain in which the first failure sets the status; true means that status
// is still 0. The code must already have its prefix, as the true passed to ValidateLengths counts
// on it, while HandleAddCustomField passes false before adding the prefix.
bool CNBUserSession::ValidateCustomFieldDefinition(const CNBFieldDefinition* definition,
                                                   CNBFieldDefinitionList* list, int32_t ownerKind,
                                                   CNBString& errorText, uint8_t& status) {
    status = 0;
    if (definition == nullptr || list == nullptr ||
        !definition->ValidateLengths(errorText, true, kMaxFieldNameLength)) {
        status = 11;
    } else if (ownerKind == kCustomFieldOwnerDefect) {
        status = CheckIssueCustomFieldUniqueness(*definition, *list, errorText);
    } else if (ownerKind == kCustomFieldOwnerWorkflow) {
        CNBRequestResponse scratch;
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(&scratch);
        if (workflow == nullptr) {
            status = scratch.GetStatus();
            errorText = scratch.GetMessageText();
        } else if (workflow->GetDialogMode() == kConfigEditModeView) {
            // A workflow opened for viewing is refused with 5 before its event is looked at, and
            // errorText is not filled in for this case.
            status = 5;
        } else if (workflow->GetEditedEvent() == nullptr) {
            status = nb_field_texts::kFieldNotFoundStatus;
            errorText = kObjectNotFoundText;
        } else if (!workflow->ValidateEventField(workflow->GetEditedEvent(), definition,
                                                 errorText)) {
            status = 11;
        }
    } else {
        status = 11;
    }
    if (status != 0) {
        UnlockDbCache();
    }
    return status == 0;
}

// Builds rows such as "[2] Cost [type] [%Z_COST%]", with " [Active]" or " [Inactive]" added for an
// event's fields. Rows are appended, so anything already in the list stays.
void CNBUserSession::FillCustomFieldRows(CNBDropdownData& rows,
                                         const CNBFieldDefinitionList& fields, int32_t ownerId,
                                         bool eventFields) {
    // Live positions run from 1 without gaps, so the list's size bounds them.
    const auto count = static_cast<int32_t>(fields.GetCount());
    const int32_t before = rows.GetCount();
    for (int32_t position = 1; position <= count; ++position) {
        // The entity kind is that of issues even for event fields, which are stored under the same
        // kind; only ownerId separates them.
        const CNBFieldDefinition* field =
            fields.FindByPosition(kCustomFieldOwnerDefect, ownerId, position);
        // An event's list also holds its basic fields, recognised by the ID range. They are
        // skipped here, but for issue fields the range is not tested.
        if (field == nullptr || field->IsDeleted() ||
            (eventFields && field->GetFieldID() >= kEventFieldBy &&
             field->GetFieldID() <= kEventFieldReleaseVersion)) {
            continue;
        }
        CNBString name(field->GetShortName());
        // The encoding works on a copy, so the definition keeps the plain text.
        name.EncodeHtmlChars();
        CNBString code("%");
        code += field->GetFieldCode();
        code += "%";
        code.EncodeHtmlChars();
        CNBString type;
        field->GetControlDescription(type);
        CNBString text("[");
        text.AppendInt(position);
        text += "] ";
        text += name;
        text += " [";
        text += type;
        text += "] [";
        text += code;
        text += "]";
        if (eventFields) {
            text += field->IsActive() ? " [Active]" : " [Inactive]";
        }
        // The row's ID is the position, which is also how the move, delete and edit requests name
        // a field.
        rows.AppendItemString(position, &text);
    }
    // Compared with the count at entry, not with zero, since rows may have arrived filled. The
    // placeholder gets ID 0, which no field row can have because positions start at 1.
    if (rows.GetCount() == before) {
        rows.InsertItem(-1, 0, kNoneDefinedItemText);
    }
}

// The result is never null: a missing event or an unknown tab comes back as a refused response. An
// eventId of -1 selects the event now being edited. Besides the common values, only the data of
// the current tab is filled in.
std::unique_ptr<CNBReqDispEventDefinitionDlgResp> CNBUserSession::BuildEventDefinitionDlgResp(
    const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t eventId) {
    auto response = StartResponse<CNBReqDispEventDefinitionDlgResp>(request);
    CEventDefinitionEditObj* event =
        eventId == -1 ? workflow.GetEditedEvent() : workflow.GetEditedEvent(eventId);
    if (event == nullptr) {
        Refuse(*response, nb_field_texts::kFieldNotFoundStatus, kObjectNotFoundText);
        return response;
    }
    response->m_strName = event->GetName();
    response->m_strDescription = event->GetDescription();
    response->m_bNewEvent = event->IsNew();
    response->m_nEventId = event->IsNew() ? 0 : event->GetKey();
    response->m_bEnableForAllGroups = event->IsEnableForAllGroups();
    // The tab is taken from the workflow copy, not from the request, so the page reopens where the
    // session left it.
    response->m_nTab = workflow.GetEventDialogTab();
    switch (response->m_nTab) {
        case kEventTabDetails:
            response->m_bInformational = event->IsInformational();
            response->m_bAllowAttachments = event->IsAllowAttachments();
            response->m_bTimeTracking = event->IsTimeTracking();
            response->m_bReleaseNotes = event->IsIncludeInReleaseNotes();
            response->m_nTimeTrackingOption = event->GetTimeTrackingOption();
            response->m_nAssignmentEffect = event->GetAssignmentEffect();
            if (const CStateDefinitionList* states = workflow.GetStateList()) {
                states->FillDropdown(response->m_activeStates, true, 0);
            }
            response->m_resultingStates.CopyFrom(event->GetResultingStates());
            break;
        case kEventTabIcon: {
            response->m_bIncludeIcon = event->IsIncludeEventIcon();
            response->m_strQuickLinkIcon = event->GetQuickLinkIconPath();
            const CNBString& icon = event->GetIcon().GetName();
            response->m_windowsIcon.InsertItem(
                -1, kEventIconItemId,
                icon.IsEmpty() ? nb_lookup_fill::kTextLiteralNotSet : icon.GetText());
            break;
        }
        case kEventTabFields:
            workflow.FillEventFieldList(response->m_fields, event);
            // The workflow remembers a field ID, while the selection is set by row index, hence
            // the lookup.
            response->m_fields.SetSelection(
                response->m_fields.FindIndexById(workflow.GetEventDialogField()));
            break;
        default:
            Refuse(*response, nb_field_texts::kFieldNotFoundStatus, kObjectNotFoundText);
            return response;
    }
    // View-only is tested first and so wins over new: a new event in a view-only workflow still
    // gets the view-only mode.
    response->m_nPageMode = workflow.GetDialogMode() == kWorkflowEditModeViewOnly
                                ? kWorkflowEditModeViewOnly
                            : event->IsNew() ? kWorkflowPageModeNew
                                             : kWorkflowEditModeChange;
    FillWorkflowPageLabels(*response, response->m_nFeatureFlags, response->m_fieldDisplayNames);
    return response;
}
