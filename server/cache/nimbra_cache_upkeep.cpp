// Small upkeep of an issue project's cache: the sequence number, the audit
// log's archive step, the maintenance thread's wake-ups, the issues and
// groups after a workflow change, the workflow edit object, and the
// project-wide rules.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/items/change_notification.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

// Does the small locked writes and refreshes of a project's cache. The methods that save numbers,
// the audit log or rules take the cache write lock and then the database lock, write to the
// database first and bring the cached copy in line only after that succeeded. Failures come back
// as return values, and unexpected exceptions are logged at the outer methods. Both rule savers
// run through SaveProjectRules, which gets their database calls as callbacks. The steps that
// follow a workflow change take no lock themselves.
int32_t CNimbraDbCache::GetNextSequenceNumber() {
    try {
        CHVDbCacheLock lock(this);
        // The database lock is tried only once the write lock is held.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            lock.ReleaseLock();
            LogCacheMessage(kLogWarning,
                            "Unable to generate a new sequence number because a cache write lock "
                            "failed.",
                            0, -1);
            return 0;
        }
        const int32_t current = m_nNextSequenceNumber;
        // The table moves on before the number is handed out. If that fails, the cached number
        // stays as it was and the caller gets 0, which stands for no number.
        if (!m_database.UpdateNextSequenceNumber(current + 1)) {
            return 0;
        }
        // The member and the option must both match the table: with 57 current, the caller gets 57
        // and all three then hold 58.
        m_nNextSequenceNumber = current + 1;
        m_pOptions->SetNumber(kOptNextSequenceNumber, current + 1);
        return current;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GetNextSequenceNumber");
        return 0;
    }
}

// Returns 0 on success, 1 when a lock is missing or an exception was caught, and the database
// status when the archive step itself fails.
int32_t CNimbraDbCache::ArchiveAuditLog() {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        return m_database.ArchiveAuditLog() ? 0 : GetDatabaseStatus();
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ArchiveAuditLog");
        return 1;
    }
}

void CNimbraDbCache::WakeImportSteps() {
    // The bug-file import always, the mail import when POP3 is on.
    WakeMaintThread(
        kMaintWakeFenlark |
        (m_pOptions && m_pOptions->GetFlag(kOptMailImportEnabled) ? kMaintWakeMailImport : 0));
}

// Replays each issue's events against m_pWorkflow, so the changed workflow must already be in
// place there.
void CNimbraDbCache::UpdateDefectCacheListAfterWorkflowChange() {
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        if (CDefect* issue = m_pDefects->GetDefectAt(i)) {
            issue->UpdateStateFromEvents(m_pWorkflow.get());
        }
    }
}

void CNimbraDbCache::DenyEventsForAllGroups(const std::vector<CEventDefinitionEditObj*>& events,
                                            CChangeNotificationList& notifications) {
    CAdvDynamicArray ids(4);
    for (const CEventDefinitionEditObj* event : events) {
        if (event != nullptr) {
            // Null entries are skipped and a repeated event is kept once.
            ids.AddUnique(event->GetRecordID());
        }
    }
    // Without any event id no group is touched, saved or announced.
    if (ids.GetCount() == 0) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pUserGroups->GetCount(); ++i) {
        CUserGroup* group = m_pUserGroups->GetGroupAt(i);
        // DenyEvents comes last in the condition, so a deleted group is never altered. A result of
        // 0 skips the group, which avoids a needless save and notification.
        if (group == nullptr || group->IsDeleted() || group->DenyEvents(ids) == 0) {
            continue;
        }
        if (m_database.SaveUserGroupRecord(group) == -1) {
            LogCacheMessage(kLogError,
                            "Unable to deny the new workflow events to a security group because "
                            "the group could not be saved.",
                            0, -1);
        }
        notifications.AddNotification(group->GetRecordID(), kItemKindUserGroup, kChangeChanged);
    }
}

// Fills the edit object from the stored workflow. Without withUsage the issues, reports and
// filters are passed as null.
bool CNimbraDbCache::BuildWorkflowEditObj(CWorkflowEditObj& workflow, bool withUsage) {
    try {
        // Any other kind of edit object gives null here and the method returns false.
        auto* issueWorkflow = dynamic_cast<CDefectWorkflowEditObj*>(&workflow);
        if (issueWorkflow == nullptr) {
            return false;
        }
        CHVDbCacheLock lock(this);
        if (!lock.ObtainDatabaseLock()) {
            return false;
        }
        // The tables' last read stands for them until a save writes them.
        CDefectWorkflow read;
        const CDefectWorkflow* stored = m_pStoredWorkflow.get();
        if (stored == nullptr) {
            if (!read.CreateLists() || !m_database.ReadWorkflowDefinition(&read)) {
                return false;
            }
            stored = &read;
        }
        // The same marks CheckAgainstServerCopy later compares a client's
        // copy with.
        return issueWorkflow->BuildWorkflowEditObj(
            *stored, &GetFieldDefinitions(), withUsage ? m_pDefects.get() : nullptr,
            withUsage ? &GetReports() : nullptr, withUsage ? m_pFilters.get() : nullptr, withUsage);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::BuildWorkflowEditObj");
        return false;
    }
}

// Returns 0 when saved, 1 for rules with an owner, a record id of -1 or a missing lock, 4 when the
// session does not hold the record, and otherwise the database status.
int32_t CNimbraDbCache::SaveProjectRules(CFilterRulesManager& rules, int32_t lockType,
                                         int32_t recordId, int32_t sessionId,
                                         const std::function<bool()>& write,
                                         const std::function<bool()>& reread) {
    if (rules.GetOwnerId() != 0 || recordId == -1) {
        return 1;
    }
    CHVDbCacheLock lock(this);
    if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
        return 1;
    }
    // Asked with the cache lock already held and before anything is written.
    if (!IsRecordNewOrLockedByUserSession(recordId, lockType, sessionId)) {
        return 4;
    }
    if (!write()) {
        return GetDatabaseStatus();
    }
    // The cached rules are read back from the database instead of being copied from the caller's
    // object.
    if (!reread()) {
        // Fetched before the lock is released, ahead of any later database work.
        const int32_t status = GetDatabaseStatus();
        lock.ReleaseLock();
        LogCacheMessage(kLogError, "Unable to refresh notification rules object after edit save.",
                        0, -1);
        return status;
    }
    // Reached only after both the write and the reread succeeded.
    ReleaseRecordLockPrivate(lock, recordId, lockType, sessionId);
    return 0;
}

int32_t CNimbraDbCache::SaveSystemNotifyRules(CNotifyRulesManager& rules, int32_t lockType,
                                              int32_t recordId, int32_t sessionId) {
    try {
        // The callbacks run before SaveProjectRules returns, so capturing by reference is fine. An
        // exception from them ends in the handler below and gives 1.
        return SaveProjectRules(
            rules, lockType, recordId, sessionId,
            [&] { return m_database.SaveSystemNotifyRulesManager(&rules); },
            [&] {
                // Emptied first so that rules dropped by the save cannot linger. The manager
                // object stays the same and is refilled in place.
                m_pNotifyRules->Clear();
                return m_database.ReadNotifyRulesManagerFor(m_pNotifyRules.get(), 0);
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveSystemNotifyRules");
        return 1;
    }
}

// Follows the same path as the notification rules, with the auto-assign tables and manager.
int32_t CNimbraDbCache::SaveSystemAutoAssignRules(CAutoAssignRulesManager& rules, int32_t lockType,
                                                  int32_t recordId, int32_t sessionId) {
    try {
        return SaveProjectRules(
            rules, lockType, recordId, sessionId,
            [&] { return m_database.SaveSystemAutoAssignRulesManager(&rules); },
            [&] {
                // Runs only after the write succeeded, so a failed write leaves the cached rules
                // as they were.
                m_pAutoAssignRules->Clear();
                return m_database.ReadAutoAssignRulesManager(m_pAutoAssignRules.get());
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveSystemAutoAssignRules");
        return 1;
    }
}
