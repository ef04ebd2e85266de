// The event pages of the web workflow editor: the event page's buttons
// (234) with the values it posts, the upload of an event's Windows icon
// (236), and the page of one event field with its commit (238). The event
// being edited lives in the session's workflow copy until OK or cancel.

#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/message_texts.h"
#include "messages/web/web_event_messages.h"
#include "model/fields/field_definition.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// The largest Windows icon an event takes.
constexpr int64_t kWebWfEvMaxIconBytes = int64_t{1} << 20;

// The edited event a page names: by its key, or 0 while it has no record.
CEventDefinitionEditObj* WebWfEvEventFor(const CWebDefectWorkflowEditObj& workflow, int32_t id) {
    // The workflow copy holds at most one edited event, so a page can't reach any other event
    // through this lookup. Null means no event dialog is open, and the callers answer that with
    // status 12.
    CEventDefinitionEditObj* event = workflow.GetEditedEvent();
    if (event == nullptr) {
        return nullptr;
    }
    // The condition is grouped before the choice: a matching key, or a new event named by 0. With
    // a stored event of key 7 being edited, a page posting 7 gets it, while a page posting 8 gets
    // null.
    return event->GetKey() == id || (event->IsNew() && id == 0) ? event : nullptr;
}

// The text is taken by value, so the line breaks are turned into HTML only in this answer:
// "a\r\nb" goes out as "a<br>b".
void WebWfEvRefuse(CNBRequestResponse& response, uint8_t status, CNBString text) {
    text.Replace("\r\n", "<br>");
    Refuse(response, status, text.GetText());
}

// Works on its own copy, so the names in the edited event stay unencoded. Encoding them in place
// would encode them again each time the page is built.
CNBString WebWfEvEncoded(CNBString text) {
    text.EncodeHtmlChars();
    return text;
}

}  // namespace

// Takes what the event page posted into the edited event and returns 0, or a status with the
// reason in message. The button handler calls it ahead of the command itself, so OK files the
// values just typed.
uint8_t CNBUserSession::HandleUpdateEventDefinitionEditRequest(
    const CNBReqUpdateEventDefinitionEdit& page, CWebDefectWorkflowEditObj& workflow,
    CNBString& message) {
    try {
        // A request that applies nothing leaves the remembered tab and selected field alone as
        // well, since this return comes before both.
        if (!page.m_bApply) {
            return 0;
        }
        CEventDefinitionEditObj* event = WebWfEvEventFor(workflow, page.m_nEventId);
        if (event == nullptr) {
            message = kEventDefinitionNotFoundText;
            return 12;
        }
        // Read before the tab changes, because the posted values belong to the tab the user was
        // leaving. On a switch from the fields tab to another, ApplyWebForm must still get the
        // fields tab.
        const int32_t shownTab = workflow.GetEventDialogTab();
        if (shownTab == kEventTabFields) {
            workflow.SetEventDialogField(page.m_nSelectedFieldId);
        }
        if (page.m_bChangeTab) {
            workflow.SetEventDialogTab(page.m_nNewTab);
        }
        // Placed after the tab handling on purpose: in view mode the user can still move between
        // tabs, but no posted value reaches the event.
        if (workflow.GetDialogMode() == kWorkflowEditModeViewOnly) {
            return 0;
        }
        // Resulting states must be states of this workflow.
        return event->ApplyWebForm(page.m_values, shownTab, &message, workflow.GetStateList()) ? 0
                                                                                               : 16;
    } catch (...) {
        LogHandlerException("HandleUpdateEventDefinitionEditRequest");
        return 0;
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::BuildEventDefFieldEditDlgResp(
    const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t eventId,
    int16_t fieldId) {
    auto page = StartResponse<CNBReqDispEventDefFieldEditDlgResp>(request);
    const CEventDefinitionEditObj* event = WebWfEvEventFor(workflow, eventId);
    if (event == nullptr) {
        Refuse(*page, 12, kEventDefinitionNotFoundText);
        return page;
    }
    // A field marked deleted is still found by its id, so it needs its own test to be answered
    // like a missing one.
    const CNBFieldDefinitionEditObj* field = event->FindEventField(fieldId);
    if (field == nullptr || field->IsDeleted()) {
        Refuse(*page, 12, kObjectNotFoundText);
        return page;
    }
    page->m_nEventId = eventId;
    page->m_nFieldId = fieldId;
    page->m_nEditMode = workflow.GetDialogMode();
    page->m_strFieldName = WebWfEvEncoded(field->GetShortName());
    page->m_strLongLabel = WebWfEvEncoded(field->GetLongName());
    // The prefix is stripped from a copy, so the field keeps its stored code. A code stored as
    // "Z_CHECKBY" is shown as "CHECKBY", and HandleEventDefFieldEditAction puts the prefix back on
    // saving.
    CNBString code(field->GetFieldCode());
    page->m_strFieldCode = WebWfEvEncoded(StripGeneratedNamePrefix(code));
    FillWorkflowPageLabels(*page, page->m_nFeatureFlags, page->m_fieldDisplayNames);
    return page;
}

// ------------------------------------------------------------ 234

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEventDefinitionEditAction(
    CNBRequest& request) {
    // The cast is unchecked, so this handler must be called only with the request type of the
    // event page's buttons.
    auto& action = static_cast<CNBReqEventDefinitionEditAction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        if (!action.IsValidAction()) {
            Refuse(*response, 15);
            return response;
        }
        CEventDefinitionEditObj* event = WebWfEvEventFor(*workflow, action.m_nEventId);
        if (event == nullptr) {
            Refuse(*response, 12, kEventDefinitionNotFoundText);
            return response;
        }
        const bool viewOnly = workflow->GetDialogMode() == kWorkflowEditModeViewOnly;
        int32_t command = action.m_nCommand;
        // In view mode OK merely closes the dialog. As a cancel it skips the posted values, the
        // informational notice and the commit below.
        if (command == kEventCommandOk && viewOnly) {
            command = kEventCommandCancel;
        }
        // Cancel and redisplay ignore the posted values; the other commands apply them first. If
        // they are refused the command isn't carried out, and the event stays open for correction.
        if (command != kEventCommandCancel && command != kEventCommandRedisplay) {
            CNBString message;
            const uint8_t status =
                HandleUpdateEventDefinitionEditRequest(action, *workflow, message);
            if (status != 0) {
                WebWfEvRefuse(*response, status, message);
                return response;
            }
        }
        // The cases that return keep the event open for editing. Only a successful OK and cancel
        // break out, to the shared closing steps after the switch.
        switch (command) {
            case kEventCommandApply:
                return response;
            case kEventCommandClearIcon:
                event->ClearIcon();
                return BuildEventDefinitionDlgResp(request, *workflow, -1);
            case kEventCommandRedisplay:
            case kEventCommandApplyAndRedisplay:
                return BuildEventDefinitionDlgResp(request, *workflow, -1);
            case kEventCommandOpenField:
                return BuildEventDefFieldEditDlgResp(request, *workflow, action.m_nEventId,
                                                     action.m_nSelectedFieldId);
            case kEventCommandOk: {
                // The notice is given only when the event became informational during this edit.
                // The posted values are already applied by then and the event stays open, so a
                // second OK with m_bConfirmed set goes on to the commit.
                if (!action.m_bConfirmed && event->IsInformational() &&
                    !m_bWebEventBeganInformational) {
                    return BuildWorkflowWarningResp(request,
                                                    CNBString(GetInformationalEventNotice()));
                }
                CNBString message;
                bool done = false;
                // A new event belongs to the edit slot until the list accepts it. AddEvent gets
                // the owning pointer by reference, and after a refusal ownership goes back to the
                // slot, so the dialog keeps its event.
                if (workflow->OwnsEditedEvent()) {
                    std::unique_ptr<CEventDefinitionEditObj> added = workflow->TakeEditedEvent();
                    done = workflow->AddEvent(added, true, &message, false);
                    if (!done) {
                        workflow->ReturnEditedEvent(std::move(added));
                    }
                } else {
                    // An existing event is already in the workflow, so it is updated in place.
                    // Priorities are synchronised only after the update succeeds, and a failure of
                    // either step refuses the OK.
                    done = workflow->UpdateEvent(event, &message) &&
                           workflow->SyncPrioritiesForEvent(event);
                }
                if (!done) {
                    WebWfEvRefuse(*response, 11, message);
                    return response;
                }
                break;
            }
            default:  // cancel
                // Values applied by earlier commands, such as a tab change, are already in the
                // event, so cancel has to undo them. In view mode none were applied.
                if (!viewOnly && workflow->IsEventChanged(event)) {
                    workflow->RestoreEvent(event);
                }
                break;
        }
        // The edit slot is emptied before the main page is built, so later requests that name this
        // event find none open. The fields snapshot belonged to this edit and is marked as not
        // taken.
        workflow->ReleaseEditedEvent();
        m_bEventFieldsSnapshotTaken = false;
        return BuildDispConfigWorkflowDlgResp(request, *workflow);
    } catch (...) {
        LogHandlerException("HandleWebEventDefinitionEditAction");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 236

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateEventDefWinIconFile(
    CNBRequest& request) {
    auto& upload = static_cast<CNBReqUploadEventDefWinIconFile&>(request);
    CNBFileTransferData& transfer = upload.GetTransfer();
    // The received file goes on every road out of here.
    NBReceivedFileGuard guard(transfer);
    auto response = StartResponse<CNBReqDispEventDefinitionDlgResp>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        CEventDefinitionEditObj* event = WebWfEvEventFor(*workflow, upload.m_nEventId);
        if (event == nullptr) {
            Refuse(*response, 12, kEventDefinitionNotFoundText);
            return response;
        }
        // The name comes back without its folder: "C:\\icons\\check.ico" gives "check.ico", and
        // ".." leaves nothing, which is refused with 11.
        const CNBString name = upload.GetIconName();
        CNBFile* received = ReceivedFile(transfer);
        if (name.IsEmpty() || received == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // Both the announced count and the real length are tested, since they need not agree. A
        // file of 1048576 bytes passes, one of 1048577 is refused, and this happens before the
        // file is loaded.
        if (transfer.GetByteCount() > kWebWfEvMaxIconBytes ||
            received->GetLength() > kWebWfEvMaxIconBytes) {
            Refuse(*response, 16, nb_web_workflow_texts::kIconTooLarge);
            return response;
        }
        // Loaded into a local bitmap, so a file that can't be read leaves the event's present icon
        // untouched.
        CNBBitmap icon;
        if (!icon.LoadFromFile(*received)) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // The name is set before the assignment so that it reaches the event together with the
        // image.
        icon.SetName(name.GetText());
        event->ClearIcon();
        event->GetIcon() = icon;
        return BuildEventDefinitionDlgResp(request, *workflow, -1);
    } catch (...) {
        LogHandlerException("HandleUpdateEventDefWinIconFile");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 238

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEventDefFieldEditAction(
    CNBRequest& request) {
    auto& edit = static_cast<CNBReqEventDefFieldEditAction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        CEventDefinitionEditObj* event = WebWfEvEventFor(*workflow, edit.m_nEventId);
        if (event == nullptr) {
            Refuse(*response, 12, kEventDefinitionNotFoundText);
            return response;
        }
        // Leaving without saving and any answer in view mode lead back to the event page before
        // the field is even looked up.
        if (!edit.m_bSave || workflow->GetDialogMode() == kWorkflowEditModeViewOnly) {
            return BuildEventDefinitionDlgResp(request, *workflow, -1);
        }
        CNBFieldDefinitionEditObj* field = event->FindEventField(edit.m_nFieldId);
        if (field == nullptr || field->IsDeleted()) {
            Refuse(*response, 12, kObjectNotFoundText);
            return response;
        }
        // The members as they were before the edit. The snapshot serves twice: to put the field
        // back when validation fails, and to tell whether anything changed.
        CNBReqBuffer snapshot;
        field->WriteMembersToReqBuffer(snapshot);
        field->GetShortName() = edit.m_strFieldName;
        field->GetLongName() = edit.m_strLongLabel;
        // Typed as "checkby", the code becomes "CHECKBY" and then "Z_CHECKBY", the form in which
        // the other fields' codes are compared with it.
        field->GetFieldCode() = edit.m_strFieldCode;
        field->GetFieldCode().MakeUpper();
        // Stored codes carry the generated prefix, so the check sees it too.
        AddGeneratedNamePrefix(field->GetFieldCode());
        CNBString text;
        uint8_t status = 0;
        if (!ValidateCustomFieldDefinition(field, &event->GetFieldDefinitions(),
                                           kCustomFieldOwnerWorkflow, text, status)) {
            // The new values are already in the field, so a refusal has to read the old ones back,
            // from the start of the snapshot's body.
            snapshot.RewindToBody();
            field->ReadMembersFromReqBuffer(snapshot);
            WebWfEvRefuse(*response, 11, text);
            return response;
        }
        CNBReqBuffer now;
        field->WriteMembersToReqBuffer(now);
        // Saving the page with nothing altered gives equal buffers, because the stripped prefix
        // was added again, and the field isn't marked as modified.
        if (!now.IsEqual(snapshot)) {
            field->SetModified(true);
        }
        return BuildEventDefinitionDlgResp(request, *workflow, -1);
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleEventDefFieldEditAction");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
