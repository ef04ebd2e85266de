// Custom field definitions: the Windows client loads them with their lock
// (99) and saves the whole list (100); the web gateway edits the session's
// copy of the issue custom fields ('dfct', edit object 'cudf') or of the
// workflow's edited event ('wflw') one step at a time (163 to 168, 240,
// 241) and sets the number of custom fields the main window shows (239).

#include "common/req_buffer.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/message_texts.h"
#include "messages/web/web_event_messages.h"
#include "model/fields/field_definition.h"
#include "model/items/record_lock.h"
#include "model/options/db_options.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/tables/field_tables.h"

using namespace nb_user_session;

namespace {

// RefusedWithoutRight tests this right at the start of each request handler below. When it returns
// true the response already carries status 5, and the handler has to return it as it is.
constexpr int32_t kRightConfigureCustomFields = 29;
// The custom fields' lock is that of record 1.
constexpr int32_t kCustomFieldsLockRecord = 1;
// Applied by HandleAddCustomField to field types other than the edit control; the length sent by
// the client is then ignored.
constexpr int16_t kNonEditFieldMaxSize = 255;

// Right 29, checked before anything is locked or changed.
bool RefusedWithoutRight(const CNBUserSession& session, CNBRequestResponse& response) {
    if (session.HasSecurityRight(kRightConfigureCustomFields)) {
        return false;
    }
    Refuse(response, 5, kInsufficientRightsText);
    return true;
}

// A failed step: the status with the error flag and, unless the response
// has one already, the reasons with their line breaks as HTML breaks.
void AnswerCustomFieldFailure(CNBRequestResponse& response, uint8_t status, CNBString text) {
    // The status is overwritten in any case, but a message set earlier wins over the text. The
    // text is a by-value copy, so the replacement does not reach the caller's string: "a\r\nb" is
    // answered as "a<br>b".
    response.SetStatus(status);
    if (response.GetMessageText().IsEmpty()) {
        text.Replace("\r\n", "<br>");
        response.SetMessageText(text.GetText());
    }
}

// The issue custom fields not marked deleted; the edit object holds the
// fixed and event fields of issues too.
int32_t CountLiveFieldDefinitions(const CNBFieldDefinitionList& list) {
    int32_t live = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CNBFieldDefinition* field = list.GetDefinitionAt(i);
        // The conditional covers the whole && chain, so a definition adds 1 only if it passes all
        // three tests. With four custom fields of record 0, one of them deleted, plus three event
        // fields, the count is 3.
        live += !field->IsDeleted() && field->GetEntityRID() == 0 && field->IsCustomField() ? 1 : 0;
    }
    return live;
}

// The event's live fields that are not its basic ones.
int32_t CountLiveEventCustomFields(const CEventDefinitionEditObj& event) {
    const CNBFieldDefinitionList& list = event.GetFieldDefinitions();
    int32_t live = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CNBFieldDefinition* field = list.GetDefinitionAt(i);
        // Here the test is the other way round: a deleted or basic field adds 0, any other adds 1.
        live += field->IsDeleted() || event.IsBasicEventField(field->GetFieldID()) ? 0 : 1;
    }
    return live;
}

// The highest position an added field may take.
int32_t LastAddPosition(int32_t ownerKind, const CNBFieldDefinitionList& list,
                        const CWebDefectWorkflowEditObj* workflow) {
    // One more than the live count leaves room at the end: with three live fields the new one may
    // take positions 1 to 4. Without a workflow or an edited event the issue count is used, so the
    // pointers are not followed when null.
    if (ownerKind == kCustomFieldOwnerDefect || workflow == nullptr ||
        workflow->GetEditedEvent() == nullptr) {
        return CountLiveFieldDefinitions(list) + 1;
    }
    return CountLiveEventCustomFields(*workflow->GetEditedEvent()) + 1;
}

// Null means either that no definition has this position or that the one found is not an edit
// object, as dynamic_cast passes a null pointer through. Event fields are searched under the issue
// kind too, told apart by the owner.
CNBFieldDefinitionEditObj* FindEditObjAt(const CNBFieldDefinitionList& list, int32_t owner,
                                         int32_t position) {
    return dynamic_cast<CNBFieldDefinitionEditObj*>(
        list.FindByPosition(kCustomFieldOwnerDefect, owner, position));
}

// Every live definition of the owner from the position on moves by step.
void ShiftPositionsFrom(CNBFieldDefinitionList& list, int32_t owner, int32_t position, int32_t step,
                        const CNBFieldDefinition* except) {
    // With step 1 from position 2, the positions 1, 2, 3 become 1, 3, 4 and 2 is free. Position 0
    // marks a definition outside the order, so it is not moved whatever the start. The except
    // pointer protects one definition that must keep its number.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CNBFieldDefinition* field = list.GetDefinitionAt(i);
        if (field != except && field->GetEntityRID() == owner && field->GetPosition() >= position &&
            field->GetPosition() > 0) {
            field->SetPosition(field->GetPosition() + step);
        }
    }
}

}  // namespace

// Asks the cache without taking the session's lock on it, so callers can use this whether or not
// they hold that lock. Having no cache counts as not holding the administrator lock.
bool CNBUserSession::HoldsProjectAdminLock() {
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    return cache != nullptr && cache->GetProjectAdminLockSessionID() == GetSessionID();
}

// ------------------------------------------------------------ 99 and 100

int32_t CNBUserSession::SaveIssueCustomFields(CNimbraDbCache& cache,
                                              CNBFieldDefinitionList& definitions,
                                              int16_t mainWindowCount) {
    // Only the holder of the exclusive lock changes what everyone's main
    // window shows.
    const int16_t count = HoldsProjectAdminLock() ? mainWindowCount : kMainWindowCountUnchanged;
    // Returns 0 on success; the two save handlers turn any other result into a status and text
    // with GetRecordErrorText. Without the administrator lock the definitions are still saved, and
    // only the main window count is left out, without an error.
    return cache.SaveFieldDefinitionList(kRecordKindDefect, &definitions, kFieldDefinitionPart,
                                         GetSessionID(), kLockCodeCustomFields, -1, count);
}

// The order matters: first the right, then the record lock, then the administrator lock, and only
// then the read lock under which the list is built. The client gets either the definitions, with
// the locks left in place for its save, or the lock of whoever is editing.
std::unique_ptr<CNBRequestResponse>
CNBUserSession::HandleGetCustomFieldDefinitionEditObjListRequest(CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetCustomFieldDefinitionEditObjListResp>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        // Taking the lock writes the cache: not under the session's read lock.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        if (!cache->GetRecordLockForUserSession(kCustomFieldsLockRecord, kLockCodeCustomFields,
                                                GetUserRecordID(), GetSessionID(), &holder)) {
            // A failed lock has two meanings. With a holder another editor is at work, which is a
            // normal answer without definitions; without one the lock could not be dealt with at
            // all, and status 12 is returned.
            if (holder == nullptr) {
                Refuse(*response, 12, kDatabaseErrorText);
                return response;
            }
            // The response takes over the lock object, so holder is empty from here on.
            response->m_lock.Own(std::move(holder));
            AddResponseNotificationFlags(*response);
            return response;
        }
        // Alone on the project: the administrator lock keeps others out
        // until the definitions are saved.
        response->m_bHoldGranted = TakeAdminLockWhenAlone(*cache);
        CNimbraDbCache* locked = GetNimbraDbCache();
        if (locked == nullptr) {
            // The client will get no definitions and so will not send the save that ends the
            // editing. Both locks are therefore given back here, the administrator lock only if
            // this request was granted it.
            cache->ReleaseRecordLock(kCustomFieldsLockRecord, kLockCodeCustomFields,
                                     GetSessionID());
            if (response->m_bHoldGranted) {
                cache->ReleaseProjectAdminLockForSession(GetSessionID());
            }
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        auto definitions = std::make_unique<CNBFieldDefinitionListEditObj>();
        locked->BuildCustomFieldDefsEditObjList(*definitions, response->m_bHoldGranted);
        // Read under the same cache lock as the definitions, so that the count and the list
        // describe the same state of the project.
        response->m_nMainWindowCount =
            static_cast<int16_t>(locked->GetProjectOptions().GetNumber(kOptCustomFieldsOnMain));
        UnlockDbCache();
        response->m_definitions.Own(std::move(definitions));
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleGetCustomFieldDefinitionEditObjListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse>
CNBUserSession::HandleSaveCustomFieldDefinitionEditObjListRequest(CNBRequest& request) {
    // The cast is unchecked, so this handler may only be called with a request of this type. The
    // same holds for the other handlers that cast their request.
    auto& save = static_cast<CNBRequestSaveCustomFieldDefinitionEditObjList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        CNBFieldDefinitionListEditObj* definitions = save.m_definitions.GetOwned();
        // A request that brought no list is refused before anything is saved; an empty list is not
        // caught here and goes on to the cache.
        if (definitions == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // The save takes the cache's write lock itself.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        const int32_t result = SaveIssueCustomFields(*cache, *definitions, save.m_nMainWindowCount);
        // The cache gave the 'cudf' lock back whatever the outcome: the
        // editing has ended either way.
        cache->ReleaseProjectAdminLockForSession(GetSessionID());
        // A failed save does not return here: the change notifications are still processed, and
        // the refused answer gets its notification flags as well.
        if (result != 0) {
            CNBString text;
            const uint8_t status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
        }
        ProcessChangeNotificationsForNonWebSession();
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleSaveCustomFieldDefinitionEditObjListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 163, 164, 165

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditCustomFields(
    CNBRequest& request) {
    // Prepares the rows from one of two sources. For issues it starts editing a copy under the
    // custom fields' lock; for a workflow it uses the event that is already being edited and takes
    // a snapshot for the cancel. Both paths then meet to read the main window count and fill the
    // rows.
    auto& load = static_cast<CNBRequestLoadEditCustomFields&>(request);
    auto response = StartResponse<CNBResponseLoadEditCustomFields>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        if (GetNimbraDbCache() == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        CNBFieldDefinitionList* fields = nullptr;
        int32_t owner = 0;
        if (load.m_nOwnerKind == kCustomFieldOwnerDefect) {
            // Editing starts under the cache's own locks.
            UnlockDbCache();
            uint8_t status = 0;
            // Kind and key are the pair that GetCustomFieldListForEdit looks for in the later
            // steps, so they must stay the same in both places.
            fields = static_cast<CNBFieldDefinitionList*>(
                SetEditingObject(kLockCodeCustomFields, 0, true, &status));
            if (fields == nullptr) {
                // If no object came back and no reason was given, status 12 is used, so that the
                // refusal is not sent with status 0.
                Refuse(*response, status != 0 ? status : 12, kObjectNotFoundText);
                return response;
            }
            CNBString holder;
            CHVDateTime since;
            // Another session has the lock. The answer names the holder, encoded for the page, and
            // ends with status 22 before any rows are filled.
            if (!HoldsEditRecordLock()) {
                GetEditRecordLockInfo(holder, since);
                holder.EncodeHtmlChars();
                response->m_nLocked = kConfigAnswerYes;
                response->m_strLockText = holder;
                response->SetStatus(22);
                AddResponseNotificationFlags(*response);
                return response;
            }
            response->m_nEditMode = kConfigEditModeChange;
        } else if (load.m_nOwnerKind == kCustomFieldOwnerWorkflow) {
            CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
            if (workflow == nullptr) {
                return response;
            }
            CEventDefinitionEditObj* event = workflow->GetEditedEvent();
            if (event == nullptr) {
                Refuse(*response, nb_field_texts::kFieldNotFoundStatus, kObjectNotFoundText);
                return response;
            }
            // What the cancel puts back: the fields as the page first showed them.
            if (!m_bEventFieldsSnapshotTaken || m_nEventFieldsSnapshotKey != event->GetKey()) {
                // Taken once per event, not on each load. The page is loaded again between steps,
                // and a new snapshot then would hold the half-edited fields, leaving the cancel
                // nothing to go back to. A different event key means another event is being
                // edited, so the old snapshot is replaced.
                workflow->SnapshotEventFields(event->GetFieldDefinitions());
                m_bEventFieldsSnapshotTaken = true;
                m_nEventFieldsSnapshotKey = event->GetKey();
            }
            fields = &event->GetFieldDefinitions();
            // Event fields are looked up by the event's key; for issues the owner stays 0.
            owner = event->GetKey();
            response->m_nLocked = kConfigAnswerNo;
            response->m_nEditMode = workflow->GetDialogMode();
        } else {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        response->m_nHold = HoldsProjectAdminLock() ? kConfigAnswerYes : kConfigAnswerNo;
        // The flag goes false as soon as a move, a delete or the options request brings a count of
        // its own. From then on the session's unsaved number is shown instead of the project's, so
        // reloading the page does not undo the user's choice.
        if (m_bCustomFieldCountFromCache) {
            if (CNimbraDbCache* cache = GetNimbraDbCache()) {
                m_nCustomFieldsOnMainWindow = static_cast<int16_t>(
                    cache->GetProjectOptions().GetNumber(kOptCustomFieldsOnMain));
            }
        }
        response->m_nMainWindowCount = m_nCustomFieldsOnMainWindow;
        // The last argument selects the event form of the rows, which hides the basic fields and
        // adds the active mark.
        FillCustomFieldRows(response->m_fields, *fields, owner,
                            load.m_nOwnerKind == kCustomFieldOwnerWorkflow);
        UnlockDbCache();
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleLoadEditCustomFields");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditCustomFields(
    CNBRequest& request) {
    auto& cancel = static_cast<CNBRequestCancelEditCustomFields&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        ResetCustomFieldCount();
        if (cancel.m_nValue == kCustomFieldOwnerWorkflow) {
            // Cleared before the workflow is fetched, so it is reset even when that fails; the
            // next load then takes a new snapshot.
            m_bEventFieldsSnapshotTaken = false;
            CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
            if (workflow == nullptr) {
                return response;
            }
            if (CEventDefinitionEditObj* event = workflow->GetEditedEvent()) {
                // The snapshot is put back only if the event's fields have changed. The workflow
                // copy itself stays open, as only this page's edits are being dropped.
                if (workflow->AreEventFieldsChanged(event->GetFieldDefinitions())) {
                    workflow->RestoreEventFields(event->GetFieldDefinitions());
                }
            }
            // The cancel leads back to the event page, so that page is the answer in place of the
            // plain response. The -1 asks for the edited event, and if there is none the builder
            // itself returns the refusal.
            std::unique_ptr<CNBRequestResponse> page =
                BuildEventDefinitionDlgResp(request, *workflow, -1);
            AddResponseNotificationFlags(*page);
            return page;
        }
        if (cancel.m_nValue != kCustomFieldOwnerDefect) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // The session may be editing something else by now, and that object must not be dropped.
        // In that case, or when nothing is being edited, the cancel still succeeds.
        if (m_nEditingKind == kLockCodeCustomFields) {
            // The lock's release writes the cache.
            UnlockDbCache();
            SetEditingObject(0, 0, false);
        }
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleCancelEditCustomFields");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditCustomFields(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveEditCustomFields&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        if (save.m_nOwnerKind == kCustomFieldOwnerWorkflow) {
            // The event's fields stay in the workflow copy until it is saved.
            CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
            ResetCustomFieldCount();
            // This is what accepts the edits: with the flag cleared the next load takes the
            // present fields as its snapshot, so a later cancel returns to this state and not to
            // the earlier one. Like the count, it is reset even if the workflow is missing.
            m_bEventFieldsSnapshotTaken = false;
            if (workflow == nullptr) {
                return response;
            }
            std::unique_ptr<CNBRequestResponse> page =
                BuildEventDefinitionDlgResp(request, *workflow, -1);
            AddResponseNotificationFlags(*page);
            return page;
        }
        if (save.m_nOwnerKind != kCustomFieldOwnerDefect) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        CNBString text;
        uint8_t status = 0;
        CNBFieldDefinitionListEditObj* fields = nullptr;
        SEditedSave kind;
        // The callback passes its results out through the captured locals fields, text and status.
        // The save below dereferences fields, so a non-null cache from BeginEditedSave has to mean
        // that this callback ran and returned true.
        kind.findEdited = [&](CNBRequestResponse& refused) {
            fields =
                GetCustomFieldListForEdit(kCustomFieldOwnerDefect, text, status, nullptr, nullptr);
            if (fields != nullptr) {
                return true;
            }
            Refuse(refused, status, text.GetText());
            return false;
        };
        kind.pszNoCacheText = kDatabaseErrorText;
        // A null cache means that the response already holds the refusal, so it is returned
        // unchanged.
        CNimbraDbCache* cache = BeginEditedSave(*response, kind);
        if (cache == nullptr) {
            return response;
        }
        const int32_t result = SaveIssueCustomFields(*cache, *fields, save.m_nMainWindowCount);
        // The cache released the lock whatever the outcome: editing ends.
        SetEditingObject(0, 0, false);
        ResetCustomFieldCount();
        // Editing is already over when the result is examined. After a failed save the user has to
        // load the fields again, and no change notifications are processed.
        if (result != 0) {
            status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
            return response;
        }
        if (IsWebSession()) {
            ProcessChangeNotificationsForWebSession();
        } else {
            ProcessChangeNotificationsForNonWebSession();
        }
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleSaveEditCustomFields");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 166, 167, 168

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleMoveEditCustomFields(
    CNBRequest& request) {
    auto& move = static_cast<CNBRequestMoveEditCustomFields&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        CNBString text;
        uint8_t status = 0;
        int32_t owner = 0;
        CNBFieldDefinitionListEditObj* fields =
            GetCustomFieldListForEdit(move.m_nOwnerKind, text, status, nullptr, &owner);
        if (fields == nullptr) {
            Refuse(*response, status, text.GetText());
            return response;
        }
        // Remembered before the field is looked up, so the number typed on the page survives even
        // if the move itself is refused. It stays in the session until the fields are saved.
        m_nCustomFieldsOnMainWindow = move.m_nMainWindowCount;
        m_bCustomFieldCountFromCache = false;
        CNBFieldDefinitionEditObj* field = FindEditObjAt(*fields, owner, move.m_nPosition);
        if (field == nullptr) {
            Refuse(*response, nb_field_texts::kFieldNotFoundStatus, kObjectNotFoundText);
            return response;
        }
        const int32_t position = field->GetPosition();
        // Position 0 belongs to a stored field that was deleted and taken out of the order. It has
        // no neighbour to change places with.
        if (position == 0) {
            Refuse(*response, 16);
            return response;
        }
        // For issues this is the number of custom fields. For an event it is the size of the whole
        // list, which may exceed the last position in use; a target without a field is then caught
        // by the null neighbour.
        const int32_t last = owner == 0 ? fields->CountCustomFieldsOfOwner(kRecordKindDefect, 0)
                                        : static_cast<int32_t>(fields->GetCount());
        int32_t target = 0;
        if (move.m_bTowardsFirst) {
            // A target of 0 means that the field stays put. With last at 4, position 3 moves to 2
            // or 4, while position 1 towards the first and position 4 towards the last both give
            // 0.
            target = position > 1 ? position - 1 : 0;
        } else {
            target = position < last ? position + 1 : 0;
        }
        CNBFieldDefinitionEditObj* neighbour =
            target != 0 ? FindEditObjAt(*fields, owner, target) : nullptr;
        // The two fields exchange numbers, so the order keeps neither a gap nor a duplicate:
        // moving 3 towards the first gives the neighbour 3 and the field 2.
        if (neighbour != nullptr && neighbour != field) {
            neighbour->SetPosition(position);
            field->SetPosition(target);
        }
        // The message text carries the resulting position as a number. A field already at the end
        // of its way answers with its old position, which is not an error.
        CNBString moved;
        moved.AppendInt(field->GetPosition());
        response->SetMessageText(moved.GetText());
    } catch (...) {
        LogHandlerException("HandleMoveEditCustomFields");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// The definition is built completely and checked before the list is touched, so a refusal leaves
// the other fields as they were. Until it is handed over, the unique_ptr frees it on every early
// return.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddCustomField(CNBRequest& request) {
    auto& add = static_cast<CNBRequestAddCustomField&>(request);
    auto response = StartResponse<CNBResponseAddCustomField>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        CNBString text;
        uint8_t status = 0;
        int32_t owner = 0;
        CNBFieldDefinitionListEditObj* fields =
            GetCustomFieldListForEdit(add.m_nOwnerKind, text, status, nullptr, &owner);
        if (fields == nullptr) {
            AnswerCustomFieldFailure(*response, status, text);
            return response;
        }
        const auto type = static_cast<int16_t>(add.m_nFieldType & 0xFFFF);
        auto field = std::make_unique<CNBFieldDefinitionEditObj>();
        field->SetEntityType(kRecordKindDefect);
        field->GetShortName() = add.m_strName;
        field->GetLongName() = add.m_strLongLabel;
        field->GetFieldCode() = add.m_strCode;
        field->GetFieldCode().MakeUpper();
        field->SetFieldType(type);
        // A maximum length of -1 also discards the options sent with it.
        field->SetFieldOpts(add.m_nMaxLength == -1 ? 0 : add.m_nFieldOptions);
        // Event fields number their own: only the owner's count.
        CNBFieldDefinitionList ownFields;
        // The definitions gathered here still belong to the edited list; this local must not
        // delete them when it ends.
        ownFields.m_bOwnsItems = false;
        fields->GetCustomFieldsOfOwner(ownFields, kRecordKindDefect, owner);
        // The next ID is worked out from this owner's custom fields alone, so fields of different
        // events may share an ID. The owner's record tells them apart.
        field->SetFieldID(static_cast<int16_t>(ownFields.NextCustomFieldId(kFirstCustomFieldId)));
        // An edit control sent with 80 gets 80, and a negative length becomes 0. Any other type
        // gets the fixed size.
        field->SetMaxSize(type == kFieldControlEdit
                              ? static_cast<int16_t>(add.m_nMaxLength < 0 ? 0 : add.m_nMaxLength)
                              : kNonEditFieldMaxSize);
        CWebDefectWorkflowEditObj* workflow =
            add.m_nOwnerKind == kCustomFieldOwnerWorkflow ? GetWorkflowEditObj() : nullptr;
        const int32_t last = LastAddPosition(add.m_nOwnerKind, *fields, workflow);
        // Out-of-range positions mean the end of the list: with last at 4, a request for 0 or 9
        // gives 4, while 2 stays 2.
        field->SetPosition(add.m_nPosition < 1 || add.m_nPosition > last ? last : add.m_nPosition);
        // The client's code has no prefix yet: 30 characters are left for it.
        if (!field->ValidateLengths(text, false, kMaxFieldNameLength)) {
            AnswerCustomFieldFailure(*response, 11, text);
            return response;
        }
        // Added before the owner's check below, so that the code is compared in the form in which
        // it will be stored.
        AddGeneratedNamePrefix(field->GetFieldCode());
        // Kept in a local because the field is given away below, released to the list or moved
        // into the event, and the answer still needs the number.
        const int32_t position = field->GetPosition();
        if (add.m_nOwnerKind == kCustomFieldOwnerDefect) {
            status = CheckIssueCustomFieldUniqueness(*field, *fields, text);
            if (status != 0) {
                AnswerCustomFieldFailure(*response, status, text);
                return response;
            }
            field->SetEntityRID(0);
            // The others make room before the new field joins the list. If it were added first, it
            // would already hold this position and be shifted along with them. Adding at 2 to
            // positions 1, 2, 3 gives 1, 3, 4 and then the new 2.
            ShiftPositionsFrom(*fields, 0, position, 1, nullptr);
            // From here the list owns the definition, and field is empty.
            fields->AddDefinition(field.release());
            response->m_nOwnerRecordId = 0;
        } else if (add.m_nOwnerKind == kCustomFieldOwnerWorkflow && workflow != nullptr) {
            // Not tested for null, because GetCustomFieldListForEdit has already refused a
            // workflow without an edited event.
            CEventDefinitionEditObj* event = workflow->GetEditedEvent();
            if (!workflow->ValidateEventField(event, field.get(), text)) {
                AnswerCustomFieldFailure(*response, 11, text);
                return response;
            }
            field->SetEntityRID(event->GetKey());
            // The event puts the field at its position and moves the ones
            // from there on.
            if (!event->AddCustomField(std::move(field))) {
                // The field was moved into the call, so it may not be used here even though the
                // event did not accept it.
                AnswerCustomFieldFailure(*response, 16, CNBString(kProcessingErrorText));
                return response;
            }
            response->m_nOwnerRecordId = event->GetKey();
        } else {
            AnswerCustomFieldFailure(*response, 11, CNBString(kInvalidParametersText));
            return response;
        }
        response->m_nPosition = position;
    } catch (...) {
        // The uniqueness check holds the cache lock while it compares, and an exception there
        // would skip its own unlock.
        UnlockDbCache();
        LogHandlerException("HandleAddCustomField");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteEditCustomFields(
    CNBRequest& request) {
    auto& remove = static_cast<CNBRequestDeleteEditCustomFields&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        CNBString text;
        uint8_t status = 0;
        int32_t owner = 0;
        int32_t mode = kConfigEditModeChange;
        CNBFieldDefinitionListEditObj* fields =
            GetCustomFieldListForEdit(remove.m_nOwnerKind, text, status, &mode, &owner);
        if (fields == nullptr) {
            Refuse(*response, status, text.GetText());
            return response;
        }
        // As with a move, the count is kept before the field is checked, whatever becomes of the
        // deletion.
        m_nCustomFieldsOnMainWindow = remove.m_nMainWindowCount;
        m_bCustomFieldCountFromCache = false;
        CNBFieldDefinitionEditObj* field = FindEditObjAt(*fields, owner, remove.m_nPosition);
        // This comes before the test for a missing field, so a view-only workflow answers with
        // status 5 even if the position is wrong.
        if (remove.m_nOwnerKind == kCustomFieldOwnerWorkflow) {
            if (mode == kConfigEditModeView) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
            // An event field in use cannot be deleted, but switching its active state is still
            // allowed, hence the exception for the toggle. The definition itself supplies the
            // reason shown to the user.
            if (field != nullptr && !remove.m_bToggleActive && !field->IsNotInUse()) {
                field->GetInUseMessage(text);
                Refuse(*response, 5, text.GetText());
                return response;
            }
        }
        if (field == nullptr) {
            Refuse(*response, nb_field_texts::kFieldNotFoundStatus, kObjectNotFoundText);
            return response;
        }
        if (remove.m_bToggleActive) {
            field->SetDeleted(!field->IsDeleted());
            return response;
        }
        // Read now, because the deletion may destroy the field and the later fields still have to
        // close up behind this position.
        const int32_t position = field->GetPosition();
        CItemWithDBRecordId* item = field;
        // DeleteItem takes the address of the pointer so that it can report the outcome: item is
        // null afterwards if the object is gone and still set if it was only marked. After this
        // call field may be used only when item is not null.
        if (!fields->DeleteItem(&item)) {
            return response;
        }
        // A field never stored is gone; a stored one stays, marked, out of the order.
        ShiftPositionsFrom(*fields, owner, position + 1, -1, item != nullptr ? field : nullptr);
        // Deleting position 2 of 4 turns 3 and 4 into 2 and 3. The marked field then gets 0, which
        // ShiftPositionsFrom passes over, so later steps do not pull it back into the order.
        if (item != nullptr) {
            field->SetPosition(0);
        }
    } catch (...) {
        LogHandlerException("HandleDeleteEditCustomFields");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 239, 240, 241

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateCustomFieldsOptionsRequest(
    CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateCustomFieldsOptions&>(request);
    // A plain answer of its own: the request's header is not copied.
    auto response = std::make_unique<CNBRequestResponse>(request);
    response->SetStatus(0);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        // Only the holder of the administrator lock may change the count. For anyone else the
        // number is dropped, and the answer still has status 0.
        if (GetNimbraDbCache() != nullptr && HoldsProjectAdminLock()) {
            m_nCustomFieldsOnMainWindow = update.m_nMainWindowCount;
            m_bCustomFieldCountFromCache = false;
        }
        // Pairs with the GetNimbraDbCache call in the condition, and is reached whether or not the
        // count was taken.
        UnlockDbCache();
    } catch (...) {
        LogHandlerException("HandleUpdateCustomFieldsOptionsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Sends one definition to the edit page together with the mode, the lock state and the field
// labels. Nothing in the definition changes here; the page's input comes back through
// HandleEditCustomFieldEdit.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEditCustomField(CNBRequest& request) {
    auto& edit = static_cast<CNBReqEditCustomField&>(request);
    auto response = StartResponse<CNBReqEditCustomFieldResp>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        CNBString text;
        uint8_t status = 0;
        int32_t owner = 0;
        int32_t mode = kConfigEditModeChange;
        CNBFieldDefinitionListEditObj* fields =
            GetCustomFieldListForEdit(edit.GetOwnerKind(), text, status, &mode, &owner);
        if (fields == nullptr) {
            AnswerCustomFieldFailure(*response, status, text);
            return response;
        }
        CNBFieldDefinitionEditObj* field = FindEditObjAt(*fields, owner, edit.GetPosition());
        if (field == nullptr) {
            AnswerCustomFieldFailure(*response, nb_field_texts::kEditFieldNotFoundStatus,
                                     CNBString(kObjectNotFoundText));
            return response;
        }
        response->m_nEditMode = mode;
        response->m_bHoldsConfiguration = HoldsProjectAdminLock();
        response->m_nFeatureFlags = GetWebNavigationFlags();
        // The labels used next come from the session's lookup, so it has to be set up first, with
        // the cache at hand. If either is missing, the page cannot be built and the request fails
        // with 16.
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            UnlockDbCache();
            AnswerCustomFieldFailure(*response, 16, CNBString(kProcessingErrorText));
            return response;
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        // The response only borrows the definition, which still belongs to the session's edited
        // list. This differs from the lock request above, whose response owns the list it sends.
        response->m_definition.Lend(field);
        FinishLentResponse(*response, "HandleEditCustomField");
        UnlockDbCache();
    } catch (...) {
        // The exception may have come between taking the cache lock and releasing it above.
        UnlockDbCache();
        LogHandlerException("HandleEditCustomField");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEditCustomFieldEdit(CNBRequest& request) {
    auto& end = static_cast<CNBReqEndCustomFieldEdit&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (RefusedWithoutRight(*this, *response)) {
            return response;
        }
        // Tested here because GetCustomFieldListForEdit takes any kind other than the workflow for
        // the issue fields, so an unknown value would end up editing those.
        if (end.m_nOwnerKind != kCustomFieldOwnerDefect &&
            end.m_nOwnerKind != kCustomFieldOwnerWorkflow) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        CNBString text;
        uint8_t status = 0;
        int32_t owner = 0;
        int32_t mode = kConfigEditModeChange;
        CNBFieldDefinitionListEditObj* fields =
            GetCustomFieldListForEdit(end.m_nOwnerKind, text, status, &mode, &owner);
        if (fields == nullptr) {
            AnswerCustomFieldFailure(*response, status, text);
            return response;
        }
        // Only the low 16 bits count, read as a signed number: 65537 becomes 1.
        const int32_t current = static_cast<int16_t>(end.m_nCurrentPosition & 0xFFFF);
        CNBFieldDefinitionEditObj* field = FindEditObjAt(*fields, owner, current);
        if (field == nullptr) {
            AnswerCustomFieldFailure(*response, nb_field_texts::kFieldNotFoundStatus,
                                     CNBString(kObjectNotFoundText));
            return response;
        }
        CNBReqBuffer snapshot;
        // The new values are written straight into the live definition, because the checks work on
        // the definition itself. This copy of its members, taken before the first change, is the
        // way back if they fail.
        field->WriteMembersToReqBuffer(snapshot);
        // The field is already in the list, so the last allowed position is the live count itself,
        // without the extra one that adding has. For a workflow that extra one is taken off again.
        int32_t last = CountLiveFieldDefinitions(*fields);
        if (end.m_nOwnerKind == kCustomFieldOwnerWorkflow) {
            last = LastAddPosition(end.m_nOwnerKind, *fields, GetWorkflowEditObj()) - 1;
        }
        // Saved before the new position is set, since MoveToPosition needs to know where the field
        // came from.
        const int32_t previous = field->GetPosition();
        field->GetShortName() = end.m_strName;
        field->GetLongName() = end.m_strLongLabel;
        field->GetFieldCode() = end.m_strCode;
        field->GetFieldCode().MakeUpper();
        // Zero or a negative number leaves the position alone. With four live fields, a request
        // for 9 gives 4.
        if (end.m_nNewPosition > 0) {
            field->SetPosition(end.m_nNewPosition > last ? last : end.m_nNewPosition);
        }
        field->SetFieldOpts(end.m_nFieldOptions);
        field->SetMaxSize(static_cast<int16_t>(end.m_nMaxSize & 0xFFFF));
        // Stored as "Z_" and at most 30; checked so against the stored codes.
        AddGeneratedNamePrefix(field->GetFieldCode());
        if (!ValidateCustomFieldDefinition(field, fields, end.m_nOwnerKind, text, status)) {
            // The buffer was just written, so it has to be rewound before the members can be read
            // back from it. The user's input is lost from the session's copy, and the answer
            // carries the reasons.
            snapshot.RewindToBody();
            field->ReadMembersFromReqBuffer(snapshot);
            AnswerCustomFieldFailure(*response, status, text);
            return response;
        }
        // Done only after the checks have passed. Until this call the field may share its new
        // number with another one, and the old position passed here lets the list put the rest in
        // order.
        fields->MoveToPosition(field, previous);
    } catch (...) {
        // The checks may have taken the cache lock before the exception, so it is released here
        // too.
        UnlockDbCache();
        LogHandlerException("HandleEditCustomFieldEdit");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
