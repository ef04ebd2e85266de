// Renumbering, number assignment and merging of issues. Each plans under the
// intention-to-write lock, lets the database change the issues in one
// transaction under the write lock and the database mutex, then updates the
// cached issues, their audit entries, links and mail; the change
// notifications go out once the guard is gone.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/change_notification.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/mail_message.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/defect_merge_lists.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// Kept in 64 bits because the counters compared with it are 64-bit too: they can reach 2147483648,
// one past the limit, and be caught before they are narrowed to 32 bits.
constexpr int64_t kLargestNumber = std::numeric_limits<int32_t>::max();

// A copy of the request's signature on the issue, for its audit entry.
void SignIssueForAudit(CDefect& issue, const CElectronicSignature* signature) {
    // Each issue gets a copy of its own, since one request may cover many issues. Without a
    // signature the issue's earlier one is cleared, so that it does not end up in the new audit
    // entry.
    issue.SetElectronicSignature(signature ? signature->CreateCopy(false) : nullptr);
}

// The cached issue takes its new number, with an audit entry against its
// version before when asked; answers that version, without its signature.
std::unique_ptr<CDefect> TakeNewNumber(CNimbraDbCache& cache, const CRenumberEntry& entry,
                                       const CElectronicSignature* signature, int32_t userId,
                                       bool audit) {
    CDefect& issue = *entry.m_pDefect;
    // Must come before SetDefectNum: the old number is read from this copy for the index, and the
    // audit entry compares the issue with it.
    std::unique_ptr<CDefect> before = issue.CreateCopy();
    before->SetElectronicSignature(nullptr);
    issue.SetDefectNum(entry.m_nNewNumber);
    // Moves the issue from its old number to the new one in the number index. The last argument is
    // 0 because the issue stays; a merged source passes 0 as its new number and -1 here.
    cache.IndexDefectNumber(issue.GetRecordID(), before->GetDefectNum(), entry.m_nNewNumber, 0);
    if (audit) {
        // The signature goes on first, because the audit event is built from the issue as passed.
        SignIssueForAudit(issue, signature);
        cache.StoreDefectAuditEvent(issue, before.get(), userId, false, nullptr);
    }
    return before;
}

void AppendNumber(CNBString& text, int32_t number) {
    // The cast suits numbers from 0 upwards; a -1 would turn into 4294967295.
    text.AppendUnsigned(static_cast<uint32_t>(number));
}

}  // namespace

// Replaces macros such as %DFLP_L% in place with the labels from the project's lookup, so texts
// for the log and mail use the project's own wording.
void CNimbraDbCache::ExpandLabels(CNBString& text) const {
    m_pLookup->ReplaceLabelMacros(text);
}

// Gives the listed issues consecutive numbers from startNumber, in list order, stepping over
// numbers held by other issues. Answers 0 when done or when there was nothing to do, 1 when a
// lock, the list or an unexpected error stopped it, 8 for a refused conflict, 12 when the numbers
// run out, and otherwise the database status. Up to the database call a return leaves the issues
// unchanged.
int32_t CNimbraDbCache::RenumberDefects(const CAdvDynamicArray& issueIds, int32_t startNumber,
                                        bool refuseOnConflict, int32_t userId,
                                        const CElectronicSignature* signature) {
    CChangeNotificationList notifications;
    CNBString logText;
    try {
        // The entries below hold plain pointers to cached issues, so this guard has to last from
        // the lookup to the last use of the list.
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        const int32_t requested = static_cast<int32_t>(issueIds.GetCount());
        if (requested == 0) {
            return 0;
        }
        CRenumberList list;
        if (!list.Allocate(requested)) {
            lock.ReleaseLock();
            LogCacheMessage(
                kLogError,
                "Unable to renumber defects because the renumber list could not be initialized.", 0,
                userId);
            return 1;
        }
        int32_t count = 0;
        for (ArrayIndexT i = 1; i <= issueIds.GetCount(); ++i) {
            auto* issue =
                static_cast<CDefect*>(m_pDefects->FindItemByRecordID(issueIds.GetValue(i)));
            // IDs that are no longer in the cache are passed over. The entries are filled by count
            // from 0, not by the 1-based position in the request, so no gap is left between them.
            if (issue == nullptr) {
                continue;
            }
            CRenumberEntry* entry = list.GetEntry(count++);
            entry->m_nRecordId = issue->GetRecordID();
            entry->m_nOldNumber = issue->GetDefectNum();
            entry->m_pDefect = issue;
        }
        // The list was allocated for the number requested; this cuts it to the entries filled,
        // before FindEntry and the database go through it.
        list.SetCount(count);
        if (count == 0) {
            return 0;
        }
        // Numbers at or above the next one are free; below it, those of the
        // issues outside the list are taken.
        const int32_t next = m_database.GetNextDefectNumber();
        std::vector<int32_t> taken;
        if (startNumber < next) {
            for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
                const CDefect* issue = m_pDefects->GetDefectAt(i);
                // Smaller numbers cannot be hit, since the numbering only counts upwards from
                // startNumber. Issues in the list do not count either, because they give up their
                // old numbers.
                if (issue != nullptr && issue->GetDefectNum() >= startNumber &&
                    list.FindEntry(issue->GetRecordID()) == nullptr) {
                    taken.push_back(issue->GetDefectNum());
                }
            }
            std::sort(taken.begin(), taken.end());
            // After sorting, the front is the smallest taken number. With start 10 and 3
            // requested, the block is 10 to 12: a front of 13 is no conflict and clears the list,
            // a front of 12 keeps it. The sum is made in 64 bits so that a start near the limit
            // does not overflow.
            if (!taken.empty() && static_cast<int64_t>(taken.front()) >=
                                      static_cast<int64_t>(startNumber) + requested) {
                taken.clear();
            }
        }
        // Reached with a non-empty list when a taken number lies within the requested block. A
        // caller that does not refuse gets the gaps instead.
        if (!taken.empty() && refuseOnConflict) {
            return 8;
        }
        int64_t number = startNumber;
        for (int32_t i = 0; i < count; ++i) {
            // With start 10, next number 30 and 12 taken, three issues get 10, 11 and 13. From the
            // next number on nothing can be taken, so the search is skipped there. The binary
            // search relies on the sort above.
            while (number < next && std::binary_search(taken.begin(), taken.end(), number)) {
                ++number;
            }
            // Checked before the value is narrowed; since the database has not been called yet, 12
            // means that no issue was renumbered.
            if (number > kLargestNumber) {
                return 12;
            }
            list.GetEntry(i)->m_nNewNumber = static_cast<int32_t>(number++);
        }

        // The write lock comes first, then the database mutex. If either is not obtained, the plan
        // is dropped and nothing has changed.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        const CNBDbOptions& options = *m_pOptions;
        // The database goes first: when it fails, the cached issues still have their old numbers
        // and match what is stored.
        if (!m_database.RenumberDefectRecord(&list, userId, m_pLookup.get(),
                                             options.GetFlag(kOptLogHistory), true)) {
            return GetDatabaseStatus();
        }
        // Two texts grow side by side: the report, one line per issue with old and new number,
        // goes into the mail, and the shorter log text lists the old numbers. Labels are expanded
        // before the numbers are added.
        CNBString report("The following %DFLP_L% were renumbered:\r");
        logText.Assign("The following %DFLP_L% were renumbered: #");
        ExpandLabels(report);
        ExpandLabels(logText);
        for (int32_t i = 0; i < count; ++i) {
            const CRenumberEntry& entry = *list.GetEntry(i);
            CDefect& issue = *entry.m_pDefect;
            const std::unique_ptr<CDefect> before = TakeNewNumber(
                *this, entry, signature, userId, options.GetFlag(kOptAuditTrailEnabled));
            // Links hold data of the issues they join, so a linked issue is passed to the link
            // manager after its number has changed.
            if (issue.HasLinks()) {
                UpdateLinkedItemInManager(kItemKindDefect, entry.m_nRecordId, &issue, &issue,
                                          notifications);
            }
            // An old number of 0 means the issue had none. Renumbering is then its first
            // assignment and sends the same mail as AssignDefectNumbers.
            if (entry.m_nOldNumber == 0) {
                HandleAssignedNumberDefectEmailNotifications(issue, before.get(), userId);
            }
            notifications.AddNotification(entry.m_nRecordId, kItemKindDefect, kChangeChanged);
            report.Append("    #");
            AppendNumber(report, entry.m_nOldNumber);
            report.Append(" is now ");
            AppendNumber(report, entry.m_nNewNumber);
            report.Append("\r");
            if (i > 0) {
                logText.Append(", ");
            }
            AppendNumber(logText, entry.m_nOldNumber);
        }
        // Renumbering may have moved the next number on, so the cached option is read back from
        // the database, which decides it.
        m_pOptions->SetNumber(kOptNextDefectNumber, m_database.GetNextDefectNumber());
        HandleReNumberDefectEmailNotifications(list, userId, report.GetText());
    } catch (...) {
        // The guard was destroyed on the way out of the try block, so the error is logged without
        // the locks. The notifications collected so far are dropped with the return.
        LogUnexpectedError(kLogError, "CNimbraDbCache::RenumberDefects");
        return 1;
    }
    LogCacheMessage(kLogInformation, logText.GetText(), 0, userId);
    SendOutChangeNotifications(notifications);
    return 0;
}

// Numbers the listed issues that have none, from the next free number up. No search for conflicts
// is needed, as the numbers from there on are unused. The result codes are those of
// RenumberDefects without the 8.
int32_t CNimbraDbCache::AssignDefectNumbers(const CAdvDynamicArray& issueIds, int32_t userId,
                                            const CElectronicSignature* signature) {
    CChangeNotificationList notifications;
    CNBString logText;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        const int32_t requested = static_cast<int32_t>(issueIds.GetCount());
        if (requested == 0) {
            return 0;
        }
        CRenumberList list;
        if (!list.Allocate(requested)) {
            CNBString text(
                "Unable to assign %DFLS_L% numbers because the record list could not be "
                "initialized.");
            ExpandLabels(text);
            lock.ReleaseLock();
            LogCacheMessage(kLogError, text.GetText(), 0, userId);
            return 1;
        }
        int64_t number = m_database.GetNextDefectNumber();
        int32_t count = 0;
        for (ArrayIndexT i = 1; i <= issueIds.GetCount(); ++i) {
            auto* issue =
                static_cast<CDefect*>(m_pDefects->FindItemByRecordID(issueIds.GetValue(i)));
            // An issue that already has a number keeps it. With next number 41 and issues numbered
            // 0, 7 and 0, the first gets 41, the third 42, and the second is left out.
            if (issue == nullptr || issue->GetDefectNum() != 0 ||
                list.FindEntry(issue->GetRecordID()) != nullptr) {
                continue;
            }
            // Tested for each issue that needs a number, before it is narrowed. One issue too many
            // refuses the whole request, since nothing has been written so far.
            if (number > kLargestNumber) {
                return 12;
            }
            CRenumberEntry* entry = list.GetEntry(count++);
            entry->m_nRecordId = issue->GetRecordID();
            entry->m_nOldNumber = 0;
            entry->m_nNewNumber = static_cast<int32_t>(number++);
            entry->m_pDefect = issue;
        }
        list.SetCount(count);
        if (count == 0) {
            return 0;
        }
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        const CNBDbOptions& options = *m_pOptions;
        // The last argument is false here and true in RenumberDefects; otherwise both use the same
        // database call and the same kind of list.
        if (!m_database.RenumberDefectRecord(&list, userId, m_pLookup.get(),
                                             options.GetFlag(kOptLogHistory), false)) {
            return GetDatabaseStatus();
        }
        logText.Assign("The following %DFLP_L% were assigned a %DFLS_L% number: #");
        ExpandLabels(logText);
        for (int32_t i = 0; i < count; ++i) {
            const CRenumberEntry& entry = *list.GetEntry(i);
            CDefect& issue = *entry.m_pDefect;
            const std::unique_ptr<CDefect> before = TakeNewNumber(
                *this, entry, signature, userId, options.GetFlag(kOptAuditTrailEnabled));
            // Sent for each entry without a test, because the list holds just issues whose old
            // number was 0.
            HandleAssignedNumberDefectEmailNotifications(issue, before.get(), userId);
            notifications.AddNotification(entry.m_nRecordId, kItemKindDefect, kChangeChanged);
            if (i > 0) {
                logText.Append(", ");
            }
            // Lists the new numbers, where RenumberDefects lists the old ones: here those are all
            // 0 and would say nothing.
            AppendNumber(logText, entry.m_nNewNumber);
        }
        m_pOptions->SetNumber(kOptNextDefectNumber, m_database.GetNextDefectNumber());
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::AssignDefectNumbers");
        return 1;
    }
    LogCacheMessage(kLogInformation, logText.GetText(), 0, userId);
    SendOutChangeNotifications(notifications);
    return 0;
}

// Folds the other listed issues into one target, which keeps its record ID, and removes them.
// Answers 0 when done or when there is nothing to merge, 1 for a lock, list or unexpected error, 2
// when an issue is locked, otherwise the database status. A 9 is different: the merge was carried
// out, but MergeFrom reported a failure for at least one source.
int32_t CNimbraDbCache::MergeDefects(const CAdvDynamicArray& issueIds, int32_t userId,
                                     const CElectronicSignature* signature, int32_t* mergedIdOut) {
    // Set before any return, so a caller that reads -1 knows that no merge was completed.
    if (mergedIdOut != nullptr) {
        *mergedIdOut = -1;
    }
    // Taken once, so the modified date and the history event carry the same time.
    CHVDateTime now;
    now.SetNow();
    CChangeNotificationList notifications;
    CNBString summary;
    int32_t result = 0;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        const int32_t requested = static_cast<int32_t>(issueIds.GetCount());
        if (requested < 2) {
            return 0;
        }
        CMergeList merge;
        if (!merge.Allocate(requested)) {
            CNBString text(
                "Unable to merge %DFLM_L% because the record list could not be initialized.");
            ExpandLabels(text);
            lock.ReleaseLock();
            LogCacheMessage(kLogError, text.GetText(), 0, userId);
            return 1;
        }
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= issueIds.GetCount(); ++i) {
            ids.push_back(issueIds.GetValue(i));
        }
        // Sorting brings equal IDs together for unique. An ID listed twice would otherwise be
        // entered twice, and each source entry is later deleted. A request of 5 and 5 becomes one
        // issue, leaves no source and ends with 0 below.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        bool locked = false;
        bool anyLinks = false;
        for (const int32_t id : ids) {
            // One locked issue stops the whole merge with 2, even if the rest are free: a partial
            // merge would not be what was asked for.
            if (!IsRecordNotLocked(id, kItemKindDefect)) {
                locked = true;
                continue;
            }
            ArrayIndexT index = 0;
            auto* issue = static_cast<CDefect*>(m_pDefects->FindItemByRecordIDAndIndex(id, index));
            if (issue != nullptr) {
                merge.AddDefect(issue, static_cast<int32_t>(index));
                anyLinks = anyLinks || issue->HasLinks();
            }
        }
        if (locked) {
            return 2;
        }
        const CMergeEntry* target = merge.GetMergeTarget();
        if (target == nullptr || merge.GetCount() == 0) {
            return 0;
        }
        CDefect* cachedTarget = target->m_pDefect;
        const int32_t targetId = target->m_nRecordId;

        // The texts, and the merged copy of the target.
        summary.Assign("The following %DFLM_L% were merged into %DFLS_L% #");
        AppendNumber(summary, target->m_nNumber);
        summary.Append(": ");
        CNBString detail("\rMore detail:\r");
        CNBString sourceNumbers;
        // The merge is built on a copy. The cached target stays as it was until the database has
        // accepted the result, so the returns in between need no undoing.
        std::unique_ptr<CDefect> merged = cachedTarget->CreateCopy();
        CAdvDynamicArray mergedIds(4);
        for (int32_t i = 0; i < merge.GetCount(); ++i) {
            const CMergeEntry& source = *merge.GetEntry(i);
            if (i > 0) {
                sourceNumbers.Append(", ");
            }
            AppendNumber(sourceNumbers, source.m_nNumber);
            mergedIds.AddUnique(source.m_nRecordId);
            // The source's reports are numbered after those already there. With 2 in the target
            // and 3 in the first source, the text names reports 3, 4 and 5, and the next source
            // starts at 6.
            const int32_t before = merged->GetReportedByCount();
            // A failure is remembered, not acted on: the loop goes on and the merge is still
            // saved. A later lock or database error replaces the 9 with its own code.
            if (!merged->MergeFrom(*source.m_pDefect, m_pLookup.get(), m_pWorkflow.get())) {
                result = 9;
            }
            detail.Append("   Reported by record(s) for %DFLS_L% #");
            AppendNumber(detail, source.m_nNumber);
            detail.Append(" are now in the merged %DFLS_L% as report(s) ");
            const int32_t added = source.m_pDefect->GetReportedByCount();
            for (int32_t r = 1; r <= added; ++r) {
                if (r > 1) {
                    detail.Append(", ");
                }
                AppendNumber(detail, before + r);
            }
            detail.Append("\r");
        }
        summary.Append(sourceNumbers.GetText());
        ExpandLabels(summary);
        ExpandLabels(detail);
        merged->SetDateModified(now);
        merged->SetModifiedByID(userId);
        const CNBDbOptions& options = *m_pOptions;
        if (options.GetFlag(kOptLogHistory)) {
            CNBString text("%DFUM_L% #");
            text.Append(sourceNumbers.GetText());
            text.Append(" were merged into this %DFLS_L%");
            ExpandLabels(text);
            auto history = std::make_unique<CDefectHistoryEvent>();
            history->SetUserId(userId);
            history->SetDate(now);
            history->SetText(text.GetText());
            merged->AddHistoryEvent(std::move(history));
        }
        // Comes after the loop, when the merged copy has the reports of every source.
        merged->CopyFirstReportedByFields();

        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // The converter is handed over just when attachments are kept in the database; otherwise
        // the call gets null.
        const bool inDatabase = options.GetFlag(kOptAttachmentsInDatabase);
        if (!m_database.MergeDefectRecords(merged.get(), &merge,
                                           inDatabase ? &GetAttachmentConverter() : nullptr)) {
            return GetDatabaseStatus();
        }
        ArrayIndexT targetIndex = 0;
        m_pDefects->FindItemByRecordIDAndIndex(targetId, targetIndex);
        // Takes over the old target, which the list still points to until SetValueAt replaces it.
        // It must live on for the index, statistics and audit calls, which compare it with the
        // survivor.
        std::unique_ptr<CDefect> previous(cachedTarget);
        // Taken before release() empties merged. From then on the list holds the object and
        // survivor merely points to it.
        CDefect* survivor = merged.get();
        m_pDefects->SetValueAt(targetIndex, reinterpret_cast<ListValue>(merged.release()));
        IndexDefectNumber(targetId, previous->GetDefectNum(), survivor->GetDefectNum(), 0);
        ApplyUserStatsForEditedDefect(previous.get(), survivor, notifications);
        // Set when at least one collected issue had links, the target included, so the link
        // manager is left out for a merge without any.
        if (anyLinks) {
            UpdateMergedItemInManager(lock, kItemKindDefect, targetId, userId, survivor, mergedIds,
                                      notifications);
        }
        if (options.GetFlag(kOptAuditTrailEnabled)) {
            SignIssueForAudit(*survivor, signature);
            StoreDefectAuditEvent(*survivor, previous.get(), userId, false, nullptr);
        }
        // Frees the old target. The merge list's target entry and cachedTarget point to it, so
        // neither may be used from here on.
        previous.reset();
        notifications.AddNotification(targetId, kItemKindDefect, kChangeChanged);

        for (int32_t i = 0; i < merge.GetCount(); ++i) {
            const CMergeEntry& entry = *merge.GetEntry(i);
            // Takes ownership before the issue leaves the list. DeleteItem is called with false
            // and the object is still read for the index, statistics and audit below; it is freed
            // at the end of each round.
            std::unique_ptr<CDefect> source(entry.m_pDefect);
            m_pDefects->DeleteItem(source.get(), false);
            // New number 0 and -1 take the source out of the number index, where the survivor's
            // call above passed 0 as the last argument.
            IndexDefectNumber(source->GetRecordID(), source->GetDefectNum(), 0, -1);
            ApplyUserStatsForDeletedDefect(source.get(), notifications);
            if (options.GetFlag(kOptAuditTrailEnabled)) {
                // A merged source gets a signature record even if the request has none: a blank
                // one is made, so there is something to carry the record kind and ID set below.
                std::unique_ptr<CElectronicSignature> signed_ =
                    signature != nullptr ? signature->CreateCopy(false)
                                         : std::make_unique<CElectronicSignature>();
                signed_->SetRecordKind(kItemKindDefect);
                signed_->SetRecord(entry.m_nRecordId);
                signed_->SetReservedB(9);
                source->SetElectronicSignature(std::move(signed_));
                // The source is passed as both versions, since its content did not change; it is
                // leaving the project.
                StoreDefectAuditEvent(*source, source.get(), userId, false, nullptr);
            }
            notifications.AddNotification(entry.m_nRecordId, kItemKindDefect, kChangeDeleted);
        }

        // A copy, so that the mail gets the summary with the details while the log message at the
        // end gets the summary alone.
        CNBString changeText(summary);
        changeText.Append(detail.GetText());
        CNBMailMessageList messages;
        MergedDefectEmailNotification(*survivor, userId, changeText.GetText(), messages);
        QueueMailMessages(messages);
        // Set last, after the cache, audit and mail steps, so an exception in any of them leaves
        // the caller's ID at -1.
        if (mergedIdOut != nullptr) {
            *mergedIdOut = targetId;
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::MergeDefects");
        return 1;
    }
    // Both calls come after the try block, when the guard and its locks are gone.
    SendOutChangeNotifications(notifications);
    LogCacheMessage(kLogInformation, summary.GetText(), 0, userId);
    return result;
}
