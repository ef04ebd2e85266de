// The user session's editing slot: the working copy of the one record, or
// the one configuration edit object, that a client loaded for editing, with
// the record lock that keeps others from saving over it.
#include <algorithm>

#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nb_cache_read_lock.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/user_session_mgr.h"

namespace {

// Configuration kinds whose editing takes the project administrator lock
// when the session is alone on the project.
bool TakesAdminLock(int32_t kind) {
    static constexpr int32_t kKinds[] = {
        NBKindCode("comp"), NBKindCode("fres"), NBKindCode("prio"), NBKindCode("prod"),
        NBKindCode("reso"), NBKindCode("rpro"), NBKindCode("sevr"), NBKindCode("stat"),
        NBKindCode("type"), NBKindCode("usta"), NBKindCode("vrsn"), NBKindCode("cudf"),
        NBKindCode("eddi"), NBKindCode("ldfn"), NBKindCode("wflw")};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

bool IsPersonKind(int32_t kind) {
    return kind == NBKindCode("user") || kind == NBKindCode("cust");
}

// The wire form of a record, with an issue's transient edit flag cleared.
bool WriteComparable(const CItemToZaziz& record, CNBReqBuffer& buffer) {
    if (const auto* issue = dynamic_cast<const CDefect*>(&record)) {
        std::unique_ptr<CDefect> copy = issue->CreateCopy();
        if (copy == nullptr) {
            return false;
        }
        copy->ClearEditFlag();
        return copy->WriteMembersToReqBuffer(buffer);
    }
    return record.WriteMembersToReqBuffer(buffer);
}

}  // namespace

bool CNBUserSession::IsEditing() {
    // The web rule editor is bound only while a user or customer is edited.
    return m_pEditingRecord != nullptr || m_pEditingObject != nullptr;
}

void CNBUserSession::ReleaseEditRecordLock() {
    if (!m_bEditRecordLocked) {
        return;
    }
    const int32_t recordId = m_pEditingRecord != nullptr ? m_pEditingRecord->GetRecordID() : 0;
    if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
        cache->ReleaseRecordLock(recordId, m_nEditingKind, GetSessionID());
    }
    m_bEditRecordLocked = false;
}

CItemToZaziz* CNBUserSession::SetEditingRecord(int32_t kind, std::unique_ptr<CItemToZaziz> record) {
    try {
        if (kind != 0 && record != nullptr) {
            if (kind != m_nEditingKind || record.get() != m_pEditingRecord.get()) {
                SetEditingRecord(0, nullptr);
            }
            if (IsPersonKind(kind)) {
                if (auto* user = dynamic_cast<CUser*>(record.get())) {
                    if (user->GetRecordID() == -1) {
                        user->GetNotifyRules().SetOwnerId(-1);
                    }
                    m_webRuleEditor.BeginManagerEdit(&user->GetNotifyRules(), false);
                }
            }
            m_nEditingKind = kind;
            m_pEditingRecord = std::move(record);
            return m_pEditingRecord.get();
        }
        if (m_pEditingObject == nullptr) {
            ReleaseEditRecordLock();
        }
        if (IsPersonKind(m_nEditingKind)) {
            m_webRuleEditor.ReleaseManager();
        }
        m_pEditingRecord.reset();
        if (m_pEditingObject != nullptr) {
            SetEditingObject(0, 0, false);
        }
        m_nEditingKind = 0;
        return nullptr;
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", "SetEditingRecord",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
        throw;
    }
}

CItemToZaziz* CNBUserSession::SetEditingRecord(int32_t kind, int32_t recordId, bool takeLock,
                                               uint8_t* status) {
    auto answer = [status](uint8_t value, CItemToZaziz* record) {
        if (status != nullptr) {
            *status = value;
        }
        return record;
    };
    if (m_pEditingRecord != nullptr && m_nEditingKind == kind &&
        m_pEditingRecord->GetRecordID() == recordId) {
        if (takeLock == m_bEditRecordLocked || recordId == -1) {
            return answer(0, m_pEditingRecord.get());
        }
    }
    SetEditingRecord(0, nullptr);
    if (recordId == -1) {
        return answer(6, nullptr);
    }
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (takeLock && cache != nullptr) {
        std::unique_ptr<CRecordLock> holder;
        m_bEditRecordLocked = cache->GetRecordLockForUserSession(recordId, kind, GetUserRecordID(),
                                                                 GetSessionID(), &holder);
        // Refused with a holder: the record is loaded without the lock.
        if (!m_bEditRecordLocked && holder == nullptr) {
            return answer(12, nullptr);
        }
    }
    std::unique_ptr<CItemToZaziz> copy;
    if (const CItemToZaziz* stored = FindCacheRecord(kind, recordId)) {
        if (!stored->IsDeleted()) {
            copy = stored->Clone();
        }
    }
    m_nEditingKind = kind;  // the lock release below needs the kind
    if (copy != nullptr && IsPersonKind(kind)) {
        auto* user = dynamic_cast<CUser*>(copy.get());
        if (user != nullptr && m_bEditRecordLocked && !user->IsActive()) {
            m_pEditingRecord = std::move(copy);
            ReleaseEditRecordLock();
            copy = std::move(m_pEditingRecord);
        }
        if (user != nullptr) {
            m_webRuleEditor.BeginManagerEdit(&user->GetNotifyRules(), false);
        }
    }
    if (copy == nullptr) {
        if (m_bEditRecordLocked && cache != nullptr) {
            UnlockDbCache();
            cache->ReleaseRecordLock(recordId, kind, GetSessionID());
            m_bEditRecordLocked = false;
        }
        m_nEditingKind = 0;
        return answer(6, nullptr);
    }
    m_pEditingRecord = std::move(copy);
    return answer(0, m_pEditingRecord.get());
}

namespace {

// The holder's display name and the lock's time, each when asked.
void DescribeRecordLock(CNimbraDbCache& cache, const CRecordLock& lock, CNBString* holder,
                        CHVDateTime* lockTime) {
    if (holder != nullptr) {
        holder->Empty();
        if (const auto* user = static_cast<const CUser*>(
                cache.GetUserList().FindItemByRecordID(lock.GetUserId()))) {
            user->GetDisplayName(*holder);
        }
    }
    if (lockTime != nullptr) {
        *lockTime = lock.GetLockTime();
    }
}

}  // namespace

bool CNBUserSession::GetEditRecordLockInfo(CNBString& holder, CHVDateTime& lockTime) {
    if (m_bEditRecordLocked || m_nEditingKind == 0) {
        return false;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    const int32_t recordId = m_pEditingRecord != nullptr ? m_pEditingRecord->GetRecordID() : 1;
    std::unique_ptr<CRecordLock> lock;
    if (!cache->IsRecordLocked(recordId, m_nEditingKind, &lock) || lock == nullptr ||
        lock->GetSessionId() == GetSessionID()) {
        return false;
    }
    DescribeRecordLock(*cache, *lock, &holder, &lockTime);
    return true;
}

bool CNBUserSession::GetRecordLockInfo(int32_t recordId, int32_t kind, CNBString* holder,
                                       CHVDateTime* lockTime) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    std::unique_ptr<CRecordLock> lock;
    if (cache == nullptr || !cache->IsRecordLocked(recordId, kind, &lock) || lock == nullptr) {
        return false;
    }
    DescribeRecordLock(*cache, *lock, holder, lockTime);
    return true;
}

bool CNBUserSession::GetNBDbOptionsCopyFromCache(CNBDbOptions& options) {
    try {
        CNBCacheReadLock lock(m_nDatabaseId);
        if (!lock.ReadLock()) {
            LogServerMessage(kLogError, "Unable to get a read lock on the database cache in method "
                                        "GetNBDbOptionsCopyFromCache.");
            return false;
        }
        CNimbraDbCache* cache = lock.GetNimbraDbCache();
        if (cache == nullptr) {
            LogServerMessage(kLogError,
                             "Read lock was timed out during method GetNBDbOptionsCopyFromCache.");
            return false;
        }
        return cache->GetProjectOptions().Clone(options);
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.",
                    "GetNBDbOptionsCopyFromCache", GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
        return false;
    }
}

bool CNBUserSession::GetHasEditRecordChanged() {
    if (!m_bEditRecordLocked || m_pEditingRecord == nullptr) {
        return true;
    }
    const CItemToZaziz* stored = FindCacheRecord(m_nEditingKind, m_pEditingRecord->GetRecordID());
    if (stored == nullptr) {
        return true;
    }
    CNBReqBuffer edited;
    CNBReqBuffer cached;
    if (!WriteComparable(*m_pEditingRecord, edited) || !WriteComparable(*stored, cached)) {
        return true;
    }
    return !edited.IsEqual(cached);
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleHasDefectEditRecordChanged(
    CNBRequest& request) {
    auto response = std::make_unique<CNBRequestHasDefectEditRecordChangedResp>(request);
    response->CopyHeaderFrom(request);
    try {
        response->m_bChanged = GetHasEditRecordChanged();
        response->SetStatus(0);
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.",
                    "HandleHasDefectEditRecordChanged", GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
        response->SetStatus(16);
    }
    return response;
}

void* CNBUserSession::GetCachedListFor(int32_t kind, int32_t key) const {
    return m_nEditingKind == kind && m_nEditingKey == key ? m_pEditingObject.get() : nullptr;
}

// Usage marks need the administrator lock: without it other sessions may
// use a value meanwhile, so the builders mark every value as in use.
std::shared_ptr<void> CNBUserSession::BuildEditingObject(CNimbraDbCache& cache, int32_t kind,
                                                         int32_t key, int32_t extra, bool admin,
                                                         uint8_t& failure) {
    if (kind == NBKindCode("eddi")) {
        // The builder takes its own read lock.
        UnlockDbCache();
        std::shared_ptr<CNBFieldDefinitionEditObj> field =
            cache.BuildFieldDefinitionEditObjWithUsage(key, extra, false);
        failure = 12;
        return field;
    }
    CNimbraDbCache* locked = GetNimbraDbCache();
    if (locked == nullptr) {
        failure = 12;
        return nullptr;
    }
    if (IsPopupListCode(kind)) {
        CFieldItemNameList* cached = nullptr;
        locked->GetFieldItemListForType(cached, kind);
        if (cached == nullptr) {
            failure = 12;
            return nullptr;
        }
        auto values = std::make_shared<CFieldItemNameEditObjList>(kind, 0);
        locked->BuildFieldItemEditObjList(*values, kind, admin);
        return values;
    }
    if (kind == NBKindCode("cudf") || kind == NBKindCode("fldd")) {
        auto fields = std::make_shared<CNBFieldDefinitionListEditObj>();
        if (kind == NBKindCode("cudf")) {
            locked->BuildCustomFieldDefsEditObjList(*fields, admin);
        } else {
            locked->BuildFieldDefinitionListEditObjForTable(kRecordKindDefect, *fields);
        }
        return fields;
    }
    if (kind == NBKindCode("dbop")) {
        auto options = std::make_shared<CNBDbOptions>();
        failure = 12;
        return locked->GetProjectOptions().Clone(*options) ? options : nullptr;
    }
    if (kind == NBKindCode("etmp")) {
        // Full templates, copied through their list's wire form.
        auto templates = std::make_shared<CEmailTemplateList>();
        CNBReqBuffer buffer;
        failure = 12;
        if (!locked->GetEmailTemplates().WriteToReqBuffer(buffer)) {
            return nullptr;
        }
        buffer.RewindToBody();
        return templates->ReadFromReqBuffer(buffer) ? templates : nullptr;
    }
    if (kind == NBKindCode("fldn")) {
        failure = 12;
        return std::shared_ptr<CFieldDisplayNameList>(locked->GetFieldDisplayNames().Clone());
    }
    if (kind == NBKindCode("fldr")) {
        failure = 12;
        return std::shared_ptr<CRelationalFieldRecordList>(locked->GetFieldRelationships().Clone());
    }
    if (kind == NBKindCode("ldfn")) {
        UnlockDbCache();  // the copy takes its own read lock
        std::unique_ptr<CLinkDefinitionList> copy = cache.GetLinkDefinitionsCopy();
        if (copy == nullptr) {
            failure = 106;
            return nullptr;
        }
        if (admin && GetNimbraDbCache() != nullptr) {
            GetNimbraDbCache()->MarkLinkDefinitionsInUse(*copy);
        }
        return std::shared_ptr<CLinkDefinitionList>(std::move(copy));
    }
    if (kind == NBKindCode("wflw")) {
        auto workflow = std::make_shared<CWebDefectWorkflowEditObj>();
        failure = 16;
        if (!locked->BuildWorkflowEditObj(*workflow, admin)) {
            return nullptr;
        }
        if (admin) {
            auto fields = std::make_unique<CNBFieldDefinitionListEditObj>();
            locked->BuildFieldDefinitionListEditObjForTable(kRecordKindDefect, *fields);
            workflow->SetFieldDefinitions(std::move(fields));
        }
        return workflow;
    }
    failure = 12;
    return nullptr;
}

void* CNBUserSession::SetEditingObject(int32_t kind, int32_t key, bool takeLock, uint8_t* status,
                                       bool* adminLock, int32_t extra) {
    auto answer = [&](uint8_t value, bool admin, void* object) {
        if (status != nullptr) {
            *status = value;
        }
        if (adminLock != nullptr) {
            *adminLock = admin;
        }
        return object;
    };
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (kind == 0) {
        if (m_pEditingRecord != nullptr) {
            // Ends record editing, which comes back here for the object.
            auto object = std::move(m_pEditingObject);
            SetEditingRecord(0, nullptr);
            m_pEditingObject = std::move(object);
        }
        if (m_pEditingObject == nullptr) {
            return nullptr;
        }
        // Configuration locks are taken on record 1; the administrator lock
        // goes back whichever way the editing started.
        if (cache != nullptr) {
            if (m_bEditRecordLocked) {
                cache->ReleaseRecordLock(1, m_nEditingKind, GetSessionID());
            }
            if (cache->GetProjectAdminLockSessionID() == GetSessionID()) {
                cache->ReleaseProjectAdminLockForSession(GetSessionID());
            }
        }
        m_bEditRecordLocked = false;
        m_pEditingObject.reset();
        m_nEditingKind = 0;
        m_nEditingKey = 0;
        return nullptr;
    }
    const bool holdsAdmin =
        cache != nullptr && cache->GetProjectAdminLockSessionID() == GetSessionID();
    if (kind == m_nEditingKind && m_pEditingObject != nullptr) {
        if (takeLock == m_bEditRecordLocked) {
            return answer(0, holdsAdmin, m_pEditingObject.get());
        }
    }
    SetEditingObject(0, 0, false);
    SetEditingRecord(0, nullptr);
    if (cache == nullptr) {
        return answer(12, false, nullptr);
    }
    if (takeLock) {
        std::unique_ptr<CRecordLock> holder;
        m_bEditRecordLocked =
            cache->GetRecordLockForUserSession(1, kind, GetUserRecordID(), GetSessionID(), &holder);
        if (!m_bEditRecordLocked && holder == nullptr) {
            return answer(12, false, nullptr);
        }
    }
    // Alone on the project: the administrator lock keeps others out while
    // the configuration changes. A view-only copy takes none.
    const bool admin =
        m_bEditRecordLocked && TakesAdminLock(kind) && TakeAdminLockWhenAlone(*cache);
    uint8_t failure = 12;
    std::shared_ptr<void> object = BuildEditingObject(*cache, kind, key, extra, admin, failure);
    UnlockDbCache();
    if (object == nullptr) {
        if (m_bEditRecordLocked) {
            cache->ReleaseRecordLock(1, kind, GetSessionID());
            m_bEditRecordLocked = false;
        }
        if (admin) {
            cache->ReleaseProjectAdminLockForSession(GetSessionID());
        }
        return answer(failure != 0 ? failure : 12, false, nullptr);
    }
    m_nEditingKind = kind;
    m_nEditingKey = kind == NBKindCode("eddi") ? 0 : key;
    m_pEditingObject = std::move(object);
    return answer(0, admin, m_pEditingObject.get());
}

CWebDefectWorkflowEditObj* CNBUserSession::GetWorkflowEditObj(CNBRequestResponse* response) {
    auto refuse = [response](uint8_t status, const char* text) -> CWebDefectWorkflowEditObj* {
        if (response != nullptr) {
            response->SetStatus(status);
            if (text != nullptr) {
                response->SetMessageText(text);
            }
        }
        return nullptr;
    };
    if (GetNimbraDbCacheWithoutLock() == nullptr) {
        return refuse(12, nullptr);
    }
    if (!HasSecurityRight(125)) {
        return refuse(5, nullptr);
    }
    if (m_nEditingKind == NBKindCode("wflw") && m_nEditingKey == 0 && m_pEditingObject != nullptr) {
        return static_cast<CWebDefectWorkflowEditObj*>(m_pEditingObject.get());
    }
    return refuse(12, "The workflow editing object was unable to be retrieved");
}
