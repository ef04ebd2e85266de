// The issue workflow as the Windows client reads and edits it: the cached
// workflow (207), the dialog's copy opened (203) and dropped (204), and the
// whole copy the client sends back to be saved (205). Changing the workflow
// needs the 'wflw' lock and the project to oneself (the administrator lock,
// which keeps other logons out); every road that ends the editing gives
// both back.

#include "messages/workflow/workflow_messages.h"
#include "model/fields/field_definition.h"
#include "model/items/record_lock.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

constexpr int32_t kRightConfigureWorkflow = 125;
// The workflow's lock is that of record 1.
constexpr int32_t kWorkflowLockRecord = 1;

}  // namespace

void CNBUserSession::EndWindowsWorkflowEdit(CNimbraDbCache& cache) {
    m_pWorkflowEdit.reset();
    m_pPendingWorkflow.reset();
    if (GetUserRecordID() == 0) {
        return;
    }
    // Both releases take the cache's write side.
    UnlockDbCache();
    cache.ReleaseRecordLock(kWorkflowLockRecord, kLockTypeWorkflow, GetSessionID());
    cache.ReleaseProjectAdminLockForSession(GetSessionID());
}

// ------------------------------------------------------------ 207

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetDefectWorkflowDefinition(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestDefectWorkflowDefinitionResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || cache->GetWorkflow().GetStateList() == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        // The cache's own object, written while the read lock holds it still.
        response->m_workflow.Lend(&cache->GetWorkflow());
        FinishLentResponse(*response, "HandleGetDefectWorkflowDefinition");
    } catch (...) {
        LogHandlerException("HandleGetDefectWorkflowDefinition");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 203 and 204

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditWorkflow(CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditWorkflow&>(request);
    auto response = StartResponse<CNBRequestLoadEditWorkflowResp>(request);
    CNimbraDbCache* cache = nullptr;
    bool tookLocks = false;
    // A load that fails after taking the locks gives them back.
    const auto giveBack = [&] {
        if (tookLocks && cache != nullptr) {
            EndWindowsWorkflowEdit(*cache);
        }
        response->m_bExclusive = false;
    };
    try {
        response->m_nRecordType = load.m_nRecordType;
        if (load.m_nRecordType == 0) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        if (!HasSecurityRight(kRightConfigureWorkflow)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // The locks are taken under the cache's own locks.
        cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        bool exclusive = false;
        if (!load.m_bViewOnly) {
            // A second load of an exclusive edit keeps what it holds: the
            // session's own lock would refuse it.
            if (cache->GetProjectAdminLockSessionID() == GetSessionID() &&
                cache->IsRecordLockedBy(kWorkflowLockRecord, kLockTypeWorkflow, GetSessionID())) {
                exclusive = true;
            } else {
                std::unique_ptr<CRecordLock> holder;
                if (cache->GetRecordLockForUserSession(kWorkflowLockRecord, kLockTypeWorkflow,
                                                       GetUserRecordID(), GetSessionID(),
                                                       &holder)) {
                    exclusive = TakeAdminLockWhenAlone(*cache);
                    tookLocks = exclusive;
                    if (!exclusive) {
                        cache->ReleaseRecordLock(kWorkflowLockRecord, kLockTypeWorkflow,
                                                 GetSessionID());
                    }
                } else if (holder != nullptr) {
                    response->m_lock.Own(std::move(holder));
                }
            }
        }
        response->m_bExclusive = exclusive;
        if (m_pWorkflowEdit == nullptr) {
            auto copy = std::make_shared<CDefectWorkflowEditObj>();
            CNimbraDbCache* locked = GetNimbraDbCache();
            if (locked != nullptr && locked->BuildWorkflowEditObj(*copy, true)) {
                m_pWorkflowEdit = std::move(copy);
            }
        }
        if (m_pWorkflowEdit == nullptr) {
            giveBack();
            Refuse(*response, 125);
            return response;
        }
        if (GetNimbraDbCache() == nullptr) {
            throw NBRaisedStatus{106};
        }
        response->m_workflow.Lend(m_pWorkflowEdit.get());
        FinishLentResponse(*response, "HandleLoadEditWorkflow");
    } catch (const NBRaisedStatus& raised) {
        giveBack();
        Refuse(*response, raised.status);
    } catch (...) {
        giveBack();
        LogHandlerException("HandleLoadEditWorkflow");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditWorkflow(CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        m_pWorkflowEdit.reset();
        if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
            EndWindowsWorkflowEdit(*cache);
        }
        AddResponseNotificationFlags(*response);
    } catch (...) {
        LogHandlerException("HandleCancelEditWorkflow");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 205

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditWorkflow(CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveEditWorkflow&>(request);
    auto response = StartResponse<CNBRequestSaveEditWorkflowResp>(request);
    response->m_nRecordType = save.m_nRecordType;
    CNimbraDbCache* cache = nullptr;
    try {
        cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        const int32_t holder = cache->GetProjectAdminLockUserID();
        if (!HasSecurityRight(kRightConfigureWorkflow) || holder == 0 ||
            holder != GetUserRecordID()) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!IsWebSession()) {
            m_pPendingWorkflow.reset(save.m_workflow.Release().release());
        }
        const bool saved = SavePendingWorkflow(*cache, *response);
        EndWindowsWorkflowEdit(*cache);
        if (saved) {
            CNimbraDbCache* locked = GetNimbraDbCache();
            if (locked == nullptr) {
                throw NBRaisedStatus{106};
            }
            response->m_workflow.Lend(&locked->GetWorkflow());
        }
        FinishLentResponse(*response, "HandleSaveEditWorkflow");
    } catch (const NBRaisedStatus& raised) {
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleSaveEditWorkflow");
        Refuse(*response, 16, kProcessingErrorText);
        if (cache != nullptr) {
            EndWindowsWorkflowEdit(*cache);
        }
    }
    return response;
}

bool CNBUserSession::SavePendingWorkflow(CNimbraDbCache& cache, CNBRequestResponse& response) {
    CDefectWorkflowEditObj* pending = m_pPendingWorkflow.get();
    if (pending == nullptr) {
        Refuse(response, 11, kInvalidParametersText);
        return false;
    }
    CNimbraDbCache* locked = GetNimbraDbCache();
    if (locked == nullptr) {
        Refuse(response, 12, kDatabaseErrorText);
        return false;
    }
    // The client's in-use marks are its own: a stored state or event that
    // issues, reports or filters use must not go on its word.
    CDefectWorkflowEditObj serverCopy;
    if (!locked->BuildWorkflowEditObj(serverCopy, true)) {
        Refuse(response, 16, kProcessingErrorText);
        return false;
    }
    CNBString refusal;
    if (!pending->CheckAgainstServerCopy(serverCopy, refusal)) {
        Refuse(response, 11, refusal.GetText());
        return false;
    }
    // Owned: the pending copy outlives this request.
    auto fields = std::make_unique<CNBFieldDefinitionListEditObj>();
    locked->BuildFieldDefinitionListEditObjForTable(kRecordKindDefect, *fields);
    pending->SetFieldDefinitions(std::move(fields));
    // The save takes the cache's write lock itself.
    UnlockDbCache();
    const int32_t result = cache.SaveWorkflowDefinition(pending, GetSessionID());
    if (result != 0) {
        RefuseWithRecordError(response, result);
        return false;
    }
    ProcessChangeNotifications();
    return true;
}
