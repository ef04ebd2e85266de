// Deleting issues and the history of issues: the database first, the cached
// issue second, both under the write lock and the database mutex; the
// notifications after the lock is released.

#include <cstdint>
#include <memory>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/change_notification.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// The issue's signature becomes a copy of the one given with the request,
// or none: an entry must not name the signature of an earlier change.
void SignWith(CDefect& issue, const CElectronicSignature* signature) {
    // Copying leaves the request's signature with its caller, so one signature can serve many
    // issues when history is deleted in bulk.
    issue.SetElectronicSignature(signature ? signature->CreateCopy(false) : nullptr);
}

}  // namespace

// The callers hold the write lock and the database mutex, and come here only after the database
// has deleted the history. They pass the same cutoff to both, so that the cache follows the
// tables.
void CNimbraDbCache::RemoveCachedDefectHistory(CDefect& issue, int32_t userId,
                                               const CElectronicSignature* signature,
                                               const CHVBaseDateTime* cutoff) {
    // The copy and the count must both be taken before the list is cleared: the audit entry needs
    // the earlier state, and an issue that had no history gets no entry.
    std::unique_ptr<CDefect> before = issue.CreateCopy();
    const bool hadHistory = issue.GetHistoryEventCount() > 0;
    issue.GetHistoryList().Clear(cutoff);
    if (hadHistory && m_pOptions->GetFlag(kOptAuditTrailEnabled)) {
        SignWith(issue, signature);
        StoreDefectAuditEvent(issue, before.get(), userId, false, nullptr);
    }
}

// Answers 0 when done, 2 when someone holds the record, the database's status when its delete
// fails, and 1 for an invalid id, a lock not obtained, an issue not in the cache or an exception.
int32_t CNimbraDbCache::DeleteDefectRecord(int32_t issueId, int32_t userId,
                                           const CElectronicSignature* signature) {
    if (issueId == -1) {
        return 1;
    }
    // These three live outside the try block because they are used after the lock has ended with
    // it.
    CChangeNotificationList notifications;
    std::unique_ptr<CDefect> removed;
    CNBString logText;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // Checked under the write lock and before anything is changed.
        if (!IsRecordNotLocked(issueId, kItemKindDefect)) {
            return 2;
        }
        CDefect* issue = static_cast<CDefect*>(m_pDefects->FindItemByRecordID(issueId));
        // The cache mirrors the database: an issue it does not hold is not
        // there to delete, and the steps below need the cached one.
        if (!issue) {
            return 1;
        }
        // A failure here returns with the cached issue untouched.
        if (!m_database.DeleteDefectRecord(issueId, &GetAttachmentConverter())) {
            return GetDatabaseStatus();
        }
        // The issue is taken off the list without being destroyed, since the steps below still
        // read it. From the reset onwards "removed" owns it.
        m_pDefects->DeleteItem(issue, false);
        IndexDefectNumber(issueId, issue->GetDefectNum(), 0, -1);
        removed.reset(issue);
        ApplyUserStatsForDeletedDefect(issue, notifications);
        if (m_pOptions->GetFlag(kOptAuditTrailEnabled)) {
            SignWith(*issue, signature);
            // A deleted issue has no later state to compare with, so the same object is passed for
            // both sides.
            StoreDefectAuditEvent(*issue, issue, userId, false, nullptr);
        }
        if (issue->HasLinks()) {
            RemoveItemFromLinkManager(lock, kItemKindDefect, issueId, userId, notifications);
        }
        // Built now because it needs the issue and the lookup, but logged only after the lock is
        // gone.
        BuildDeletionLogText(*issue, logText);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteDefectRecord");
        return 1;
    }
    LogCacheMessage(kLogInformation, logText, 0, userId);
    removed.reset();
    notifications.AddNotification(issueId, kItemKindDefect, kChangeDeleted);
    SendOutChangeNotifications(notifications);
    return 0;
}

// Record id 57 and number 12 give "... internal record ID was 57 and the ... number was 12.";
// number 0 gives "not set".
void CNimbraDbCache::BuildDeletionLogText(const CDefect& issue, CNBString& text) const {
    text.Assign("A %DFLS_L% was deleted from the project.  The %DFLS_L%'s internal record ID was ");
    text.AppendUnsigned(static_cast<uint32_t>(issue.GetRecordID()));
    text.Append(" and the %DFLS_L% number was ");
    if (issue.GetDefectNum() != 0) {
        text.AppendUnsigned(static_cast<uint32_t>(issue.GetDefectNum()));
    } else {
        text.Append("not set");
    }
    text.Append(".");
    // Comes last, so that one call replaces the label macro in all the places where it was
    // appended.
    m_pLookup->ReplaceLabelMacros(text);
}

int32_t CNimbraDbCache::DeleteDefectHistoryForDefect(int32_t userId, int32_t issueId,
                                                     const CElectronicSignature* signature,
                                                     const CHVBaseDateTime* cutoff) {
    try {
        CHVDbCacheLock lock(this);
        // An id of -1 is also answered with 1, before the database is touched.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock() || issueId == -1) {
            return 1;
        }
        if (!m_database.DeleteDefectHistoryRecordByDefectID(issueId, cutoff)) {
            return GetDatabaseStatus();
        }
        // An issue missing from the cache is no error here, unlike in DeleteDefectRecord: its
        // history is already gone from the database, and the change is still announced.
        if (CDefect* issue = static_cast<CDefect*>(m_pDefects->FindItemByRecordID(issueId))) {
            RemoveCachedDefectHistory(*issue, userId, signature, cutoff);
        }
        // Released by hand, so that the notification below is sent without the lock.
        lock.ReleaseLock();
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteDefectHistoryForDefect");
        return 1;
    }
    SendOutChangeNotifications(CChangeNotification(issueId, kItemKindDefect, kChangeChanged));
    return 0;
}

// The result reads the other way round from what one might expect: true means that something
// failed, false that all went well.
bool CNimbraDbCache::DeleteHistoryOfClosedDefects(int32_t userId,
                                                  const CElectronicSignature* signature,
                                                  const CHVBaseDateTime* cutoff) {
    CChangeNotificationList notifications;
    bool failed = false;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return true;
        }
        for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
            CDefect* issue = m_pDefects->GetDefectAt(i);
            // Positions run from 1 and may yield null, so the pointer is tested before the issue
            // is asked whether it is closed.
            if (!issue || !issue->IsClosed()) {
                continue;
            }
            // One issue's failure leaves the others to be done, and is
            // answered.
            if (!m_database.DeleteDefectHistoryRecordByDefectID(issue->GetRecordID(), cutoff)) {
                // The status itself is not passed on, as the caller learns only that there was a
                // failure.
                GetDatabaseStatus();
                failed = true;
                continue;
            }
            RemoveCachedDefectHistory(*issue, userId, signature, cutoff);
            notifications.AddNotification(issue->GetRecordID(), kItemKindDefect, kChangeChanged);
        }
        lock.ReleaseLock();
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteHistoryOfClosedDefects");
        return true;
    }
    // Sent even if some issues failed, because the list names just those whose history was
    // deleted.
    SendOutChangeNotifications(notifications);
    return failed;
}

// One database call covers the whole project, so a failure there returns before any cached issue
// is changed, whereas DeleteHistoryOfClosedDefects goes issue by issue and carries on.
int32_t CNimbraDbCache::DeleteAllDefectHistory(int32_t userId,
                                               const CElectronicSignature* signature,
                                               const CHVBaseDateTime* cutoff) {
    CChangeNotificationList notifications;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        if (!m_database.DeleteAllDefectHistory(cutoff)) {
            return GetDatabaseStatus();
        }
        for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
            // Open and closed issues alike are cleared and announced, including those that had no
            // history.
            if (CDefect* issue = m_pDefects->GetDefectAt(i)) {
                RemoveCachedDefectHistory(*issue, userId, signature, cutoff);
                notifications.AddNotification(issue->GetRecordID(), kItemKindDefect,
                                              kChangeChanged);
            }
        }
        lock.ReleaseLock();
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteAllDefectHistory");
        return 1;
    }
    SendOutChangeNotifications(notifications);
    return 0;
}
