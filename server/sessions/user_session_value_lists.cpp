// The value lists of the pop-up fields: the Windows client's whole-list load
// and save (65, 66), the web editor's steps on the session's copy (151 to
// 158), and the field labels (176 to 179).
#include <algorithm>

#include "messages/fields/custom_field_messages.h"
#include "messages/fields/field_default_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/message_texts.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/tables/field_tables.h"

using namespace nb_user_session;

namespace {

constexpr uint8_t kYes = 'Y';

bool IsCustomFieldCode(int32_t code) {
    return code == NBKindCode("dfct") || code == NBKindCode("wflw") || code == NBKindCode("zddc");
}

// The editor's heading of a value list; label macros stay for the lookup.
// The owner kind of the custom fields a list code edits values of.
int32_t CustomFieldOwnerOfCode(int32_t code) {
    return code == NBKindCode("wflw") ? kCustomFieldOwnerWorkflow : kCustomFieldOwnerDefect;
}

const char* PopupListTitle(int32_t code) {
    struct Title {
        int32_t code;
        const char* text;
    };
    static const Title kTitles[] = {
        {NBKindCode("comp"), "%COMP_L% Names"},      {NBKindCode("fres"), "Fixed Resolutions"},
        {NBKindCode("prio"), "%DFUS_L% Priorities"}, {NBKindCode("prod"), "%PROD_L% Names"},
        {NBKindCode("reso"), "Closed Resolutions"},  {NBKindCode("rpro"), "%REPR_L% Levels"},
        {NBKindCode("type"), "%DFUS_L% Types"},      {NBKindCode("usta"), "%DISP_L% Names"},
        {NBKindCode("vrsn"), "%VERS_L% Names"}};
    for (const Title& title : kTitles) {
        if (title.code == code) {
            return title.text;
        }
    }
    return "";
}

// A failed step's answer: the message with its line breaks as the web page
// shows them.
void RefuseWithPageMessage(CNBRequestResponse& response, uint8_t status, CNBString message) {
    if (response.GetMessageText().IsEmpty()) {
        message.Replace("\r\n", "<br>");
        message.Replace("\n", "<br>");
        response.SetMessageText(message.GetText());
    }
    response.SetStatus(status);
}

}  // namespace

bool CNBUserSession::IsPopupListCode(int32_t code) {
    static constexpr int32_t kCodes[] = {NBKindCode("comp"), NBKindCode("fres"), NBKindCode("prio"),
                                         NBKindCode("prod"), NBKindCode("reso"), NBKindCode("rpro"),
                                         NBKindCode("sevr"), NBKindCode("stat"), NBKindCode("type"),
                                         NBKindCode("usta"), NBKindCode("vrsn")};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

bool CNBUserSession::MayEditValueList(int32_t code) const {
    return HasSecurityRight(code == NBKindCode("vrsn") ? 93 : 29);
}

// ------------------------------------------------------------ the edited list

CNBFieldDefinitionList* CNBUserSession::GetEditedCustomFields(int32_t code) {
    CNBString text;
    uint8_t status = 0;
    return GetCustomFieldListForEdit(CustomFieldOwnerOfCode(code), text, status, nullptr, nullptr);
}

CNBFieldDefinition* CNBUserSession::FindEditedCustomField(int32_t code, int32_t owner,
                                                          int32_t field) {
    CNBFieldDefinitionList* fields = GetEditedCustomFields(code);
    if (fields == nullptr) {
        return nullptr;
    }
    for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
        CNBFieldDefinition* definition = fields->GetDefinitionAt(i);
        if (definition != nullptr && definition->GetEntityRID() == owner &&
            definition->GetFieldID() == static_cast<int16_t>(field & 0xFFFF)) {
            return definition;
        }
    }
    return nullptr;
}

uint8_t CNBUserSession::BeginEditPopupList(int32_t code, int32_t owner, int32_t field,
                                           CNBString& message) {
    auto lockedElsewhere = [&]() -> bool {
        CHVDateTime since;
        return !HoldsEditRecordLock() && GetEditRecordLockInfo(message, since);
    };
    uint8_t status = 0;
    if (IsPopupListCode(code) || code == NBKindCode("eddi")) {
        if (code == NBKindCode("eddi")) {
            // The slot keeps one event field: another one starts afresh.
            auto* edited =
                static_cast<CNBFieldDefinition*>(GetCachedListFor(NBKindCode("eddi"), 0));
            if (edited != nullptr && (edited->GetEntityRID() != owner ||
                                      edited->GetFieldID() != static_cast<int16_t>(field))) {
                SetEditingObject(0, 0, false);
            }
        }
        if (SetEditingObject(code, owner, true, &status, nullptr, field & 0xFFFF) == nullptr) {
            return status != 0 ? status : 12;
        }
        return lockedElsewhere() ? 22 : 0;
    }
    if (!IsCustomFieldCode(code)) {
        return 7;
    }
    if (code == NBKindCode("zddc") &&
        SetEditingObject(NBKindCode("cudf"), 0, true, &status) == nullptr) {
        return status != 0 ? status : 12;
    }
    CNBFieldDefinition* definition = FindEditedCustomField(code, owner, field);
    if (definition == nullptr) {
        message = kObjectNotFoundText;
        return 7;
    }
    if (code != NBKindCode("wflw") && lockedElsewhere()) {
        return 22;
    }
    if (definition->GetItemList() == nullptr) {
        definition->CreateItemList();
    }
    auto copy = std::make_shared<CFieldItemNameEditObjList>(definition->GetFieldKey(), 0);
    definition->GetItemList()->CopyTo(*copy, true);
    m_pPopupItemsCopy = std::move(copy);
    m_nPopupItemsCode = code;
    m_nPopupItemsOwner = owner;
    m_nPopupItemsField = field;
    return 0;
}

CNBUserSession::SPopupListEdit CNBUserSession::GetEditPopupList(int32_t code, int32_t owner,
                                                                int32_t field) {
    SPopupListEdit edit;
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    edit.holdsAdminLock =
        cache != nullptr && cache->GetProjectAdminLockSessionID() == GetSessionID();
    edit.viewOnly = !HoldsEditRecordLock();
    if (IsPopupListCode(code)) {
        edit.list = static_cast<CFieldItemNameEditObjList*>(GetCachedListFor(code, 0));
    } else if (IsCustomFieldCode(code)) {
        if (m_pPopupItemsCopy != nullptr && m_nPopupItemsOwner == owner &&
            m_nPopupItemsField == field) {
            edit.list = m_pPopupItemsCopy.get();
        }
        if (code == NBKindCode("wflw")) {
            edit.viewOnly = GetWorkflowEditObj() == nullptr || !HoldsEditRecordLock();
        }
    } else if (code == NBKindCode("eddi")) {
        auto* definition = static_cast<CNBFieldDefinition*>(GetCachedListFor(code, 0));
        if (definition != nullptr && definition->GetEntityRID() == owner &&
            definition->GetFieldID() == static_cast<int16_t>(field)) {
            if (definition->GetItemList() == nullptr) {
                definition->CreateItemList();
            }
            edit.list = dynamic_cast<CFieldItemNameEditObjList*>(definition->GetItemList());
        }
    } else {
        edit.status = 11;
        edit.message = kInvalidParametersText;
        return edit;
    }
    if (edit.list == nullptr) {
        edit.status = 12;
        edit.message = kObjectNotFoundText;
    }
    UnlockDbCache();
    return edit;
}

CFieldItemNameEditObjList* CNBUserSession::StartPopupListStep(CNBRequest& request,
                                                              bool needsAdminLock,
                                                              CNBRequestResponse& response) {
    const auto& step = static_cast<const CNBPopupListRequest&>(request);
    if (!MayEditValueList(step.m_nListCode)) {
        Refuse(response, 5, kInsufficientRightsText);
        return nullptr;
    }
    const SPopupListEdit edit =
        GetEditPopupList(step.m_nListCode, step.m_nOwnerRecordId, step.m_nFieldPosition);
    if (edit.status == 0 && !edit.viewOnly && (!needsAdminLock || edit.holdsAdminLock)) {
        return edit.list;
    }
    // The deleting steps' refusal carries no text.
    Refuse(response, 16, edit.status != 0 ? edit.message.GetText() : "");
    return nullptr;
}

// ------------------------------------------------------------ 65 and 66

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetFieldItemNameEditObjListRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetFieldItemNameEditObjList&>(request);
    auto response = StartResponse<CNBRequestGetFieldItemNameEditObjListResp>(request);
    try {
        const int32_t code = get.GetCode();
        if (!IsPopupListCode(code)) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if (!MayEditValueList(code)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // The record lock is taken under the cache's own locks.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        if (!cache->GetRecordLockForUserSession(1, code, GetUserRecordID(), GetSessionID(),
                                                &holder)) {
            if (holder == nullptr) {
                Refuse(*response, 12, kDatabaseErrorText);
                return response;
            }
            response->SetLock(std::move(holder));
            FinishLentResponse(*response, "HandleGetFieldItemNameEditObjListRequest");
            return response;
        }
        const bool exclusive = TakeAdminLockWhenAlone(*cache);
        CNimbraDbCache* locked = GetNimbraDbCache();
        CFieldItemNameList* cached = nullptr;
        if (locked != nullptr) {
            locked->GetFieldItemListForType(cached, code);
        }
        if (cached == nullptr) {
            UnlockDbCache();
            cache->ReleaseRecordLock(1, code, GetSessionID());
            if (exclusive) {
                cache->ReleaseProjectAdminLockForSession(GetSessionID());
            }
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        auto values = std::make_unique<CFieldItemNameEditObjList>(code, 0);
        locked->BuildFieldItemEditObjList(*values, code, exclusive);
        response->SetExactUseMarks(exclusive);
        response->GetValues().SetList(code, std::move(values));
        FinishLentResponse(*response, "HandleGetFieldItemNameEditObjListRequest");
    } catch (...) {
        LogHandlerException("HandleGetFieldItemNameEditObjListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveFieldItemNameEditObjListRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveFieldItemNameEditObjList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const int32_t code = save.GetValues().GetCode();
        CFieldItemNameEditObjList* list = save.GetValues().GetOwnedList();
        // The list's own kind names the table written, so it must be the
        // code the right was checked for.
        if (list == nullptr || !IsPopupListCode(code) || list->GetItemKind() != code) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if (!MayEditValueList(code)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 16, kDatabaseErrorText);
            return response;
        }
        const int32_t result = cache->SaveFieldItemNameList(list, GetSessionID());
        if (result != 0) {
            CNBString text;
            const uint8_t status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
            return response;
        }
        cache->ReleaseProjectAdminLockForSession(GetSessionID());
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleSaveFieldItemNameEditObjListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 151 and 152

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditPopupList(CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditPopupList&>(request);
    auto response = StartResponse<CNBResponseLoadEditPopupList>(request);
    try {
        const int32_t code = load.m_nListCode;
        response->m_nListCode = code;
        response->m_nOwnerRecordId = load.m_nOwnerRecordId;
        response->m_nFieldPosition = load.m_nFieldPosition;
        if (!MayEditValueList(code)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNBString message;
        const uint8_t begun =
            BeginEditPopupList(code, load.m_nOwnerRecordId, load.m_nFieldPosition, message);
        if (begun == 22) {
            response->m_nLocked = kYes;
            response->m_strLockText = message;
            response->m_strLockText.EncodeHtmlChars();
            response->SetStatus(22);
            return response;
        }
        if (begun != 0) {
            RefuseWithPageMessage(*response, 16, message);
            response->SetStatus(begun);
            return response;
        }
        const SPopupListEdit edit =
            GetEditPopupList(code, load.m_nOwnerRecordId, load.m_nFieldPosition);
        if (edit.status != 0) {
            RefuseWithPageMessage(*response, 16, edit.message);
            response->SetStatus(edit.status);
            return response;
        }
        response->m_nHold = edit.holdsAdminLock ? kYes : 0;
        response->m_nEditMode = edit.viewOnly ? kConfigEditModeView : kConfigEditModeChange;
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            RefuseWithPageMessage(*response, 16, kProcessingErrorText);
            response->SetStatus(106);
            return response;
        }
        int32_t fieldKey = MakeFieldKey(0, FieldIdForListType(code));
        if (IsCustomFieldCode(code)) {
            const CNBFieldDefinition* definition =
                FindEditedCustomField(code, load.m_nOwnerRecordId, load.m_nFieldPosition);
            if (definition == nullptr) {
                RefuseWithPageMessage(*response, 16, kObjectNotFoundText);
                response->SetStatus(12);
                return response;
            }
            fieldKey = definition->GetFieldKey();
            response->m_strTitle = definition->GetShortName();
            response->m_strLongLabel = definition->GetLongName();
            response->m_strFieldCode = definition->GetFieldCode();
            StripGeneratedNamePrefix(response->m_strFieldCode);
            response->m_nPosition = definition->GetPosition();
        } else {
            CFieldDisplayNameLookupList tokens;
            m_lookup.BuildFieldLabelTokens(tokens);
            response->m_strTitle = PopupListTitle(code);
            tokens.ReplaceTokens(response->m_strTitle, true);
        }
        int32_t roles = cache->GetFieldRelationships().GetFieldRoles(fieldKey, &m_lookup);
        if (roles == CRelationalFieldRecordList::kRoleParent && !HasSecurityRight(105)) {
            roles = 0;
        }
        response->m_nFieldRole = roles;
        // The session's copy, sent before the handler returns.
        response->m_items.Lend(edit.list);
        FinishLentResponse(*response, "HandleLoadEditPopupList");
    } catch (...) {
        LogHandlerException("HandleLoadEditPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditPopupList(CNBRequest& request) {
    auto& cancel = static_cast<CNBRequestCancelEditPopupList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const int32_t code = cancel.m_nValue;
        UnlockDbCache();
        if (IsCustomFieldCode(code)) {
            m_pPopupItemsCopy.reset();
            m_nPopupItemsCode = m_nPopupItemsOwner = m_nPopupItemsField = 0;
        }
        // The custom fields' own editing stays open behind their lists.
        if (code != NBKindCode("dfct") && code != NBKindCode("wflw")) {
            SetEditingObject(0, 0, false);
        }
    } catch (...) {
        LogHandlerException("HandleCancelEditPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 153

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditPopupList(CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveEditPopupList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    const int32_t code = save.m_nListCode;
    uint8_t status = 0;
    CNBString message;
    try {
        if (!MayEditValueList(code)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        SPopupListEdit edit = GetEditPopupList(code, save.m_nOwnerRecordId, save.m_nFieldPosition);
        status = edit.status != 0 ? edit.status : (edit.viewOnly ? 5 : 0);
        message = edit.status != 0 ? edit.message : CNBString();
        if (status == 0) {
            edit.list->SetOption(static_cast<uint8_t>(save.m_nListOption));
            UnlockDbCache();
            CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
            int32_t result = 0;
            if (cache == nullptr) {
                status = 12;
                message = kDatabaseErrorText;
            } else if (code == NBKindCode("eddi")) {
                auto* definition = static_cast<CNBFieldDefinition*>(GetCachedListFor(code, 0));
                CNBFieldDefinitionList definitions;
                definitions.m_bOwnsItems = false;
                definitions.AddItem(definition);
                result = cache->SaveEventDropdownFieldItems(&definitions, GetSessionID());
            } else if (IsCustomFieldCode(code)) {
                status = SaveCustomFieldValues(save, edit, message);
            } else {
                result = cache->SaveFieldItemNameList(edit.list, GetSessionID());
            }
            if (result != 0) {
                status = GetRecordErrorText(result, message);
            } else if (status == 0 && !IsCustomFieldCode(code)) {
                SetEditingObject(0, 0, false);
            }
            if (result == 0 && status == 0) {
                ProcessChangeNotifications();
            }
        }
    } catch (...) {
        LogHandlerException("HandleSaveEditPopupList");
        status = 16;
        message = kProcessingErrorText;
    }
    // A view-only copy is refused as such; every other failure as the
    // page's processing error with its reason.
    if (status == 5) {
        Refuse(*response, 5, kInsufficientRightsText);
    } else if (status != 0) {
        RefuseWithPageMessage(*response, 16, message);
    }
    return response;
}

uint8_t CNBUserSession::SaveCustomFieldValues(CNBRequest& request, SPopupListEdit& edit,
                                              CNBString& message) {
    auto& save = static_cast<CNBRequestSaveEditPopupList&>(request);
    const int32_t code = save.m_nListCode;
    CNBFieldDefinitionList* fields = GetEditedCustomFields(code);
    CNBFieldDefinition* definition =
        FindEditedCustomField(code, save.m_nOwnerRecordId, save.m_nFieldPosition);
    if (fields == nullptr || definition == nullptr) {
        message = kObjectNotFoundText;
        return 7;
    }
    if (edit.holdsAdminLock && code != NBKindCode("zddc")) {
        CNBFieldDefinitionEditObj before;
        before.CopyFrom(*definition);
        const int32_t previous = definition->GetPosition();
        definition->GetShortName() = save.m_strName;
        definition->GetShortName().Trim();
        definition->GetLongName() = save.m_strLongLabel;
        definition->GetLongName().Trim();
        definition->GetFieldCode() = save.m_strCode;
        definition->GetFieldCode().Trim();
        AddGeneratedNamePrefix(definition->GetFieldCode());
        if (save.m_nNewPosition > 0) {
            const int32_t live = fields->CountCustomFieldsOfOwner(definition->GetEntityType(),
                                                                  definition->GetEntityRID());
            definition->SetPosition(std::min(save.m_nNewPosition, std::max(live, 1)));
        }
        uint8_t status = 0;
        if (!ValidateCustomFieldDefinition(definition, fields, CustomFieldOwnerOfCode(code),
                                           message, status)) {
            definition->CopyFrom(before);
            return status;
        }
        fields->MoveToPosition(definition, previous);
    }
    // An event field may keep its values in a plain list: they go in all the same.
    CFieldItemNameList& values = *definition->GetItemList();
    if (dynamic_cast<CFieldItemNameEditObjList*>(&values) != nullptr) {
        edit.list->CopyTo(values, true);
    } else {
        edit.list->CFieldItemNameList::CopyTo(values, true);
    }
    m_pPopupItemsCopy.reset();
    m_nPopupItemsCode = m_nPopupItemsOwner = m_nPopupItemsField = 0;
    if (code != NBKindCode("zddc")) {
        return 0;
    }
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr) {
        message = kDatabaseErrorText;
        return 12;
    }
    const int32_t result = cache->SaveFieldDefinitionList(
        kRecordKindDefect, fields, kFieldDefinitionPart, GetSessionID(), NBKindCode("cudf"), -1);
    // The cache gave the lock back whatever the outcome.
    SetEditingObject(0, 0, false);
    return result != 0 ? GetRecordErrorText(result, message) : 0;
}

// ------------------------------------------------------------ 154 to 158

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleMoveEditPopupList(CNBRequest& request) {
    auto& move = static_cast<CNBRequestMoveEditPopupList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CFieldItemNameEditObjList* edited = StartPopupListStep(request, false, *response);
        if (edited == nullptr) {
            return response;
        }
        CFieldItemNameEditObjList& list = *edited;
        CFieldItemNameEditObj* item = move.m_nItem >= 1 ? list.GetEditObjAt(move.m_nItem) : nullptr;
        if (item == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (!move.m_strNewName.IsEmpty()) {
            if (list.IsNameUsedElsewhere(move.m_strNewName.GetText(), move.m_nItem)) {
                Refuse(*response, 86);
                return response;
            }
            item->SetName(move.m_strNewName.GetText());
        }
        list.Move(move.m_nItem,
                  std::clamp(move.m_nNewIndex, 1, static_cast<int32_t>(list.GetCount())));
        list.RenumberOrders();
    } catch (...) {
        LogHandlerException("HandleMoveEditPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSortEditPopupList(CNBRequest& request) {
    auto& sort = static_cast<CNBRequestSortEditPopupList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CFieldItemNameEditObjList* edited = StartPopupListStep(request, false, *response);
        if (edited == nullptr) {
            return response;
        }
        edited->SortByName(sort.m_nItem != 1);
    } catch (...) {
        LogHandlerException("HandleSortEditPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddEditPopupList(CNBRequest& request) {
    auto& add = static_cast<CNBRequestAddEditPopupList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CFieldItemNameEditObjList* edited = StartPopupListStep(request, false, *response);
        if (edited == nullptr) {
            return response;
        }
        CFieldItemNameEditObjList& list = *edited;
        if (list.IsNameUsedElsewhere(add.m_strName.GetText(), 0)) {
            Refuse(*response, 86);
            return response;
        }
        const int32_t last = static_cast<int32_t>(list.GetCount()) + 1;
        const int32_t position = std::clamp(add.m_nItem, 1, last);
        // Order 0 until renumbered, so no deleted value's replacement names it.
        auto* item = new CFieldItemNameEditObj();
        item->SetName(add.m_strName.GetText());
        const auto value = reinterpret_cast<ListValue>(item);
        list.InsertItems(1, position, &value);
        list.RenumberOrders();
    } catch (...) {
        LogHandlerException("HandleAddEditPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteEditPopupList(CNBRequest& request) {
    auto& remove = static_cast<CNBRequestDeleteEditPopupList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CFieldItemNameEditObjList* edited = StartPopupListStep(request, true, *response);
        if (edited == nullptr) {
            return response;
        }
        CFieldItemNameEditObjList& list = *edited;
        CFieldItemNameEditObj* item =
            remove.m_nItem >= 1 ? list.GetEditObjAt(remove.m_nItem) : nullptr;
        if (item == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        const int32_t replacement = remove.m_nReplacement;
        if (replacement != 0) {
            if (replacement != kReassignNone) {
                CFieldItemNameEditObj* target =
                    replacement >= 1 ? list.GetEditObjAt(replacement) : nullptr;
                if (target == nullptr) {
                    Refuse(*response, 6);
                    return response;
                }
                target->SetInUse(true);
            }
            item->SetReassignTo(replacement);
        }
        item->SetDeleted(true);
        // Values that were to take the deleted one's place take its replacement.
        list.ReplaceReassignTarget(item->GetOrder(), replacement);
        list.Move(remove.m_nItem, static_cast<int32_t>(list.GetCount()));
        list.RenumberOrders();
    } catch (...) {
        LogHandlerException("HandleDeleteEditPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteCheckPopupList(
    CNBRequest& request) {
    auto& check = static_cast<CNBRequestDeleteCheckPopupList&>(request);
    auto response = StartResponse<CNBResponseDeleteCheckPopupList>(request);
    try {
        CFieldItemNameEditObjList* edited = StartPopupListStep(request, true, *response);
        if (edited == nullptr) {
            return response;
        }
        const CFieldItemNameEditObj* item =
            check.m_nItem >= 1 ? edited->GetEditObjAt(check.m_nItem) : nullptr;
        if (item == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        response->m_nValue = item->IsInUse() ? 1 : 0;
    } catch (...) {
        LogHandlerException("HandleDeleteCheckPopupList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 176 to 179

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetFieldDisplayNameListRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetFieldDisplayNameListResp>(request);
    try {
        if (!HasSecurityRight(118)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        if (!cache->GetRecordLockForUserSession(1, NBKindCode("fldn"), GetUserRecordID(),
                                                GetSessionID(), &holder)) {
            if (holder == nullptr) {
                Refuse(*response, 12, kDatabaseErrorText);
                return response;
            }
            response->m_recordLock.Own(std::move(holder));
            return response;
        }
        CNimbraDbCache* locked = GetNimbraDbCache();
        if (locked == nullptr) {
            cache->ReleaseRecordLock(1, NBKindCode("fldn"), GetSessionID());
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        auto labels = std::make_unique<CFieldDisplayNameList>();
        locked->BuildFieldDisplayNameList(*labels);
        response->m_labels.Own(std::move(labels));
        UnlockDbCache();
    } catch (...) {
        LogHandlerException("HandleGetFieldDisplayNameListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveFieldDisplayNameListRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveFieldDisplayNameList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(118)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CFieldDisplayNameList* labels = save.m_labels.GetOwned();
        if (labels == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        CNimbraDbCache* locked = GetNimbraDbCache();
        if (locked == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        CFieldDisplayNameList current;
        locked->BuildFieldDisplayNameList(current);
        // The save takes the write lock itself.
        UnlockDbCache();
        const int32_t result = GetNimbraDbCacheWithoutLock()->SaveFieldDisplayNameRecord(
            &current, labels, GetSessionID());
        if (result != 0) {
            CNBString text;
            const uint8_t status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
        } else if (IsWebSession()) {
            SetEditingObject(0, 0, false);
        }
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleSaveFieldDisplayNameListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditFieldDisplayNameList(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadEditFieldDisplayNameListResp>(request);
    try {
        if (!HasSecurityRight(118)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        uint8_t status = 0;
        auto* labels = static_cast<CFieldDisplayNameList*>(
            SetEditingObject(NBKindCode("fldn"), 0, true, &status));
        if (labels == nullptr) {
            Refuse(*response, status != 0 ? status : 12, kDatabaseErrorText);
            return response;
        }
        CNBString holder;
        CHVDateTime since;
        if (GetEditRecordLockInfo(holder, since)) {
            response->m_nLocked = kYes;
            response->m_strLockText = holder;
            response->m_strLockText.EncodeHtmlChars();
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        UnlockDbCache();
        // The session's copy, sent before the handler returns.
        response->m_labels.Lend(labels);
        FinishLentResponse(*response, "HandleLoadEditFieldDisplayNameList");
    } catch (...) {
        LogHandlerException("HandleLoadEditFieldDisplayNameList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetSessionSecurityAndRenamableFields(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetSessionSecurityAndRenamableFieldsResp>(request);
    try {
        response->SetStatus(17);
        const CUser* user = GetCurrentUser();
        CNimbraDbCache* cache = GetNimbraDbCache();
        const auto* group =
            user != nullptr && cache != nullptr
                ? static_cast<const CUserGroup*>(
                      cache->GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                : nullptr;
        if (group != nullptr) {
            response->m_deniedCommands.CopyFrom(group->GetDeniedCommands());
            response->m_fieldSecurity.CopyFrom(&group->GetFieldSecurityList());
            if (SetUpLookup()) {
                m_lookup.BuildFieldLabelTokens(response->m_fieldDisplayNames);
                response->SetStatus(0);
            } else {
                response->SetStatus(12);
            }
        }
        SetUpSecurity();
        UnlockDbCache();
    } catch (...) {
        LogHandlerException("HandleGetSessionSecurityAndRenamableFields");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
