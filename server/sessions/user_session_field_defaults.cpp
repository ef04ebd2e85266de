// The required fields and default values of issue fields: the Windows
// client loads one table's definitions under the 'fldd' lock and saves them
// whole (215, 216); the web gateway edits the session's copy group by group
// (133 load, 134 update, 135 save, 136 cancel).

#include <memory>

#include "common/dropdown_data.h"
#include "messages/fields/field_default_messages.h"
#include "messages/message_texts.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/record_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

constexpr int32_t kFieldDefaultsLock = kLockCodeFieldDefaults;
// The write mode of the web gateway's save: the definitions' settings only.
constexpr int32_t kSettingsOnlyMode = 2;
constexpr int32_t kDefaultsLockRecord = 1;

}  // namespace

CNBFieldDefinitionListEditObj* CNBUserSession::GetEditedFieldDefaults() const {
    return static_cast<CNBFieldDefinitionListEditObj*>(GetCachedListFor(kFieldDefaultsLock, 0));
}

void CNBUserSession::RefuseSaveResult(CNBRequestResponse& response, int32_t code) {
    CNBString message;
    const uint8_t status = GetRecordErrorText(code, message);
    Refuse(response, status, message.GetText());
}

uint8_t CNBUserSession::NoteLockHeldElsewhere(CNBConfigPageResponse& response) {
    CNBString holder;
    CHVDateTime lockTime;
    if (!GetEditRecordLockInfo(holder, lockTime)) {
        return 0;
    }
    holder.EncodeHtmlChars();
    response.m_nLocked = kConfigLockedElsewhere;
    response.m_strLockText = holder;
    return 22;
}

// ------------------------------------------------------------ 215 and 216

std::unique_ptr<CNBRequestResponse>
CNBUserSession::HandleRequestGetFieldDefListForReqFldsDefValsEdit(CNBRequest& request) {
    auto response = StartResponse<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(request);
    try {
        if (!HasSecurityRight(119)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const int32_t tableCode =
            static_cast<CNBRequestGetFieldDefListForReqFldsDefValsEdit&>(request).m_nValue;
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        std::unique_ptr<CRecordLock> holder;
        if (!cache->GetRecordLockForUserSession(kDefaultsLockRecord, kFieldDefaultsLock,
                                                GetUserRecordID(), GetSessionID(), &holder)) {
            if (holder == nullptr) {
                Refuse(*response, 12);
            } else {
                response->m_lock.Own(std::move(holder));
            }
            return response;
        }
        CNimbraDbCache* locked = GetNimbraDbCache();
        if (locked == nullptr) {
            cache->ReleaseRecordLock(kDefaultsLockRecord, kFieldDefaultsLock, GetSessionID());
            Refuse(*response, 12);
            return response;
        }
        auto definitions = std::make_unique<CNBFieldDefinitionListEditObj>();
        locked->BuildFieldDefinitionListEditObjForTable(tableCode, *definitions);
        response->m_definitions.Own(std::move(definitions));
    } catch (...) {
        LogHandlerException("HandleRequestGetFieldDefListForReqFldsDefValsEdit");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveReqFldsDefValsEdit(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto& save = static_cast<CNBRequestSaveReqFldsDefValsEdit&>(request);
        if (!HasSecurityRight(119)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        if (!save.m_definitions) {
            Refuse(*response, 11);
            return response;
        }
        // The cache gives the 'fldd' lock back whatever the outcome.
        const int32_t code = cache->SaveFieldDefinitionList(
            kItemKindDefect, save.m_definitions.GetOwned(), save.m_nSaveFlags, GetSessionID(),
            kFieldDefaultsLock, -1);
        if (code != 0) {
            RefuseSaveResult(*response, code);
            return response;
        }
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleSaveReqFldsDefValsEdit");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 133 to 136

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditFieldDefaultListRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBResponseLoadEditFieldDefaultList>(request);
    try {
        const int16_t group =
            static_cast<CNBRequestLoadEditFieldDefaultList&>(request).m_nFieldGroup;
        if (!HasSecurityRight(119)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        uint8_t status = 0;
        if (SetEditingObject(kFieldDefaultsLock, 0, true, &status) == nullptr) {
            Refuse(*response, status);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        auto groups = std::make_unique<CNBDropdownData>();
        m_lookup.FillFieldGroupDropdown(*groups, nullptr, true);
        response->m_fieldGroups.Own(std::move(groups));
        if (const uint8_t held = NoteLockHeldElsewhere(*response); held != 0) {
            Refuse(*response, held);
            return response;
        }
        if (group != kFieldGroupNone) {
            CNBListboxData fields;
            m_lookup.FillFieldGroupListbox(fields, group, nullptr);
            const CNBFieldDefinitionListEditObj* edited = GetEditedFieldDefaults();
            auto chosen = std::make_unique<CNBFieldDefinitionListEditObj>();
            for (int32_t i = 1; i <= fields.GetCount(); ++i) {
                int32_t key = 0;
                int16_t kind = 0;
                if (!fields.GetItem(i, &key, &kind, nullptr) || kind != 0) {
                    continue;
                }
                const auto* definition = static_cast<const CNBFieldDefinitionEditObj*>(
                    edited->FindFieldByKey(kItemKindDefect, key));
                if (definition == nullptr) {
                    continue;
                }
                std::unique_ptr<CNBFieldDefinitionEditObj> copy = definition->Clone();
                if (copy == nullptr) {
                    throw NBRaisedStatus{255};
                }
                if (copy->GetItemList() == nullptr) {
                    // The copy's list takes edit objects; the lookup fills plain items.
                    CFieldItemNameList values(0, 0);
                    m_lookup.FillDefaultValueList(kItemKindDefect, key, values);
                    copy->CreateItemList();
                    for (ArrayIndexT v = 1; v <= values.GetCount(); ++v) {
                        const CFieldItemName* value = values.GetItemNameAt(v);
                        copy->AddPopupItem(new CFieldItemName(
                            value->GetName().GetText(), value->GetOrder(), value->GetRecordID()));
                    }
                }
                chosen->AddDefinition(copy.release());
            }
            response->m_definitions.Own(std::move(chosen));
        }
        FinishLentResponse(*response, "HandleLoadEditFieldDefaultListRequest");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_relationship_texts::kLoadDefaultsBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditFieldDefaultListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateFieldDefaultListRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto& update = static_cast<CNBRequestUpdateFieldDefaultList&>(request);
        if (!HasSecurityRight(119)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        CNBFieldDefinitionListEditObj* edited = GetEditedFieldDefaults();
        if (edited == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        CNBString holder;
        CHVDateTime lockTime;
        if (GetEditRecordLockInfo(holder, lockTime)) {
            Refuse(*response, 22);
            return response;
        }
        const CNBFieldDefinitionListEditObj* sent = update.m_definitions.Get();
        for (ArrayIndexT i = sent != nullptr ? sent->GetCount() : 0; i >= 1; --i) {
            const CNBFieldDefinition* changed = sent->GetDefinitionAt(i);
            // The second flag byte marks what the page changed.
            if (changed == nullptr || !changed->GetEdtReqDflt()) {
                continue;
            }
            CNBFieldDefinition* definition =
                edited->FindFieldByKey(changed->GetEntityType(), changed->GetFieldKey());
            if (definition == nullptr) {
                continue;
            }
            definition->SetRequired(changed->IsRequired());
            definition->SetAllowDeflt(changed->GetAllowDeflt());
            definition->SetDefaultVal(changed->GetDefaultVal());
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_relationship_texts::kUpdateDefaultsBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleUpdateFieldDefaultListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditFieldDefaultListRequest(
    CNBRequest& request) {
    SEditedSave kind;
    kind.pszHandler = "HandleSaveEditFieldDefaultListRequest";
    kind.refusedWithoutRight = RightCheck(119);
    kind.findEdited = [this](CNBRequestResponse& response) {
        if (GetEditedFieldDefaults() != nullptr) {
            return true;
        }
        Refuse(response, 7);
        return false;
    };
    kind.save = [this](CNimbraDbCache& cache) {
        return cache.SaveFieldDefinitionList(kItemKindDefect, GetEditedFieldDefaults(),
                                             kSettingsOnlyMode, GetSessionID(), kFieldDefaultsLock,
                                             -1);
    };
    kind.endEditing = [this] { SetEditingObject(0, 0, false); };
    return SaveEditedConfiguration(request, kind);
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelWebEditFieldDefaultsList(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(119)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        SetEditingObject(0, 0, false);
    } catch (...) {
        LogHandlerException("HandleCancelWebEditFieldDefaultsList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
