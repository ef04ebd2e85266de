// The one road by which an added or edited issue reaches the project
// database and the cache. The save works on a copy of what the client sent;
// everything before the database write can fail without leaving a trace,
// and a failed write leaves the cache and the session's record lock as they
// were.

#include <memory>

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/change_notification.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"

namespace {

// PrepareDefectForAdd joins this text with one of the reasons below into a single log line, so
// each reason has to read on from "because ". The tests compare that line to the letter.
constexpr const char* kPrepareAddFailed =
    "Preparing to add a defect failed. The defect was not added because ";
constexpr const char* kInvalidEvent = "a defect event record was invalid.";
constexpr const char* kInvalidReportedBy = "a defect reported by record was invalid.";
constexpr const char* kInvalidAttachment = "an attachment record was invalid.";
constexpr const char* kInvalidCustomValue = "a custom field record was invalid.";
constexpr const char* kInvalidSccFile = "an SCC file record was invalid.";
constexpr const char* kNoHistoryLog = "could not create history log";

// A child record of a new issue is stored as new: no id, not modified.
void MarkAsNew(CItemWithDBRecordId& record) {
    record.SetRecordID(-1);
    record.SetModified(false);
}

// Walks a child list from the last record to the first: a missing record
// stops the walk (false), a deleted one leaves the list, the others become
// new. get(position) answers the record, remove(position) takes it out.
template <class Get, class Remove>
bool PrepareChildrenForAdd(int32_t count, Get get, Remove remove) {
    // Counting down keeps the positions still to visit valid while records are taken out. With
    // three records of which the second is deleted, the walk marks 3, removes 2 and then marks 1;
    // the old third has moved to position 2, but its turn is over.
    for (int32_t position = count; position >= 1; --position) {
        CItemWithDBRecordId* record = get(position);
        // The records behind this one have been changed already, so false means that the whole
        // copy has to be given up.
        if (record == nullptr) {
            return false;
        }
        if (record->IsDeleted()) {
            remove(position);
        } else {
            MarkAsNew(*record);
        }
    }
    return true;
}

// A clone of a cached child that the database deletes with the save.
template <class T>
std::unique_ptr<T> MakeDeletedClone(const T& cached) {
    // The cached child itself stays as it is, because a failed write must leave the cache
    // unchanged; only the clone carries the deleted mark. When no copy can be made the null is
    // passed on, and the callers then add nothing.
    std::unique_ptr<T> clone = cached.CreateCopy();
    if (clone) {
        clone->SetDeleted(true);
    }
    return clone;
}

// Issues of these kinds may bring a number of their own, which ChooseNumberingForNewDefect keeps
// while their option is on.
bool IsNumberKeepingKind(int16_t kind) {
    return kind == kDefectAddedByTextImport || kind == kDefectAddedByXmlImport ||
           kind == kDefectAddedBySoap;
}

}  // namespace

// Answers whether the database is to give the issue a number; SaveDefectRecord hands the answer on
// to the write. The issue itself changes only for a number-keeping kind whose option is off. A
// text import with number 900 then ends with 0 and false; with the option on it keeps 900, also
// with false; one that came with 0 gets true.
bool CNimbraDbCache::ChooseNumberingForNewDefect(const CNBDbOptions& options, CDefect& issue) {
    const int16_t kind = issue.GetCreationMethod();
    switch (kind) {
        case kDefectAddedByWindow:
        case kDefectAddedByDuplication:
        case kDefectAddedByIntegration:
            return options.GetFlag(kOptNumberAddedByUsers);
        case kDefectAddedByWebPage:
            return options.GetFlag(kOptNumberPostrill);
        case kDefectAddedByFileImport:
            return options.GetFlag(kOptNumberFenlarkImport);
        case kDefectAddedByMailImport:
            return options.GetFlag(kOptNumberEmailImport);
        default:
            break;
    }
    // Kinds without an option of their own, such as kDefectAddedByTracker, end here and are
    // numbered whatever the options say.
    if (!IsNumberKeepingKind(kind)) {
        return true;
    }
    // Text and XML imports share one option; SOAP has its own.
    const bool on =
        options.GetFlag(kind == kDefectAddedBySoap ? kOptNumberSoap : kOptNumberTextImport);
    if (!on) {
        issue.SetDefectNum(0);
        return false;
    }
    // An imported number is kept; the database only numbers those without.
    return issue.GetDefectNum() == 0;
}

// Goes through events, reports with their attachments, custom values and SCC files in this order.
// The first reason found skips the later steps, is logged and gives 1. The copy is then only half
// prepared and must not be saved. Options, lookup and workflow are read here, so the caller holds
// the cache lock.
int32_t CNimbraDbCache::PrepareDefectForAdd(CDefect& copy, int32_t userId) {
    const char* reason = nullptr;
    if (!PrepareChildrenForAdd(
            copy.GetEventCount(), [&](int32_t p) { return copy.GetEvent(p); },
            [&](int32_t p) { copy.RemoveEvent(p); })) {
        reason = kInvalidEvent;
    }
    const int32_t reports = copy.GetReportedByCount();
    // The condition ends the walk as soon as a reason is set, be it by the events before, a null
    // report or one of its attachments. A report that stays needs its attachments prepared as
    // well, which is why this walk is written out. A deleted report leaves with its attachments
    // unvisited.
    for (int32_t p = reports; reason == nullptr && p >= 1; --p) {
        CReportedByRecord* report = copy.GetReportedByRecord(p);
        if (report == nullptr) {
            reason = kInvalidReportedBy;
        } else if (report->IsDeleted()) {
            copy.RemoveReportedByRecord(p);
        } else {
            MarkAsNew(*report);
            if (!PrepareChildrenForAdd(
                    report->GetFileAttachmentCount(),
                    [&](int32_t a) { return report->GetFileAttachment(a); },
                    [&](int32_t a) { report->RemoveFileAttachment(a); })) {
                reason = kInvalidAttachment;
            }
        }
    }
    if (reason == nullptr) {
        CCustomValueList& values = *copy.GetCustomValueList();
        for (int32_t p = static_cast<int32_t>(values.GetCount()); p >= 1; --p) {
            CCustomValue* value = values.GetValueAt(static_cast<ArrayIndexT>(p));
            if (value == nullptr) {
                reason = kInvalidCustomValue;
                break;
            }
            // Values are never removed: a deleted value still stores its field.
            MarkAsNew(*value);
        }
    }
    if (reason == nullptr &&
        !PrepareChildrenForAdd(
            copy.GetSCCFileCount(), [&](int32_t p) { return copy.GetSCCFile(p); },
            [&](int32_t p) { copy.RemoveSCCFile(p); })) {
        reason = kInvalidSccFile;
    }
    // One moment serves the history text and both dates of the issue, so that they agree exactly.
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    // Only an issue entered in the window gets history for its add; a web submission or an import
    // starts without any. The building call stands last, so it runs only when the other conditions
    // hold.
    if (reason == nullptr && GetDbOptions().GetFlag(kOptLogHistory) &&
        copy.GetCreationMethod() == kDefectAddedByWindow &&
        !CDefect::BuildDefectAddedItemsText(&GetLookup(), copy, userId, now, &GetWorkflow())) {
        reason = kNoHistoryLog;
    }
    if (reason != nullptr) {
        LogJoinedCacheMessage(kLogError, kPrepareAddFailed, reason, 0);
        return 1;
    }
    // Whatever dates the client sent are replaced here, and only once nothing can refuse the copy
    // any more.
    copy.SetDateCreated(now);
    copy.SetDateModified(now);
    return 0;
}

// A client removes a child by leaving it out, which the database could not notice by itself. Each
// stored child of the cached issue is therefore looked up in the copy by record id. With events 11
// and 12 cached and only 11 in the copy, a clone of 12 marked deleted is added. New children of
// the cached issue are passed over, as they have no stored record to delete.
void CNimbraDbCache::AddDeletedClonesOfRemovedChildren(CDefect& copy, const CDefect& cached) {
    for (int32_t p = 1; p <= cached.GetEventCount(); ++p) {
        const CDefectEvent* event = cached.GetEvent(p);
        // The search fills this in, but only its answer counts here.
        ArrayIndexT position = 0;
        if (event == nullptr || event->IsNew() ||
            copy.GetEventList().FindEventByRecordID(event->GetRecordID(), position) != nullptr) {
            continue;
        }
        // Clone answers the base type, so the cast below relies on it keeping the class of the
        // object it was called on, a CDefectEvent.
        std::unique_ptr<CHVEvent> clone = event->Clone();
        if (clone) {
            clone->SetDeleted(true);
            copy.AddEvent(
                std::unique_ptr<CDefectEvent>(static_cast<CDefectEvent*>(clone.release())), false,
                nullptr);
        }
    }
    for (int32_t p = 1; p <= cached.GetReportedByCount(); ++p) {
        const CReportedByRecord* report = cached.GetReportedByRecord(p);
        if (report == nullptr || report->IsNew()) {
            continue;
        }
        CReportedByRecord* kept = nullptr;
        // More than a yes or no is needed: the report found is the one that takes the deleted
        // attachment clones further down.
        for (int32_t q = 1; q <= copy.GetReportedByCount() && kept == nullptr; ++q) {
            CReportedByRecord* candidate = copy.GetReportedByRecord(q);
            if (candidate != nullptr && candidate->GetRecordID() == report->GetRecordID()) {
                kept = candidate;
            }
        }
        // A removed report is added as one deleted clone. Its attachments are not compared, since
        // the copy has no report to hang them on.
        if (kept == nullptr) {
            if (std::unique_ptr<CReportedByRecord> clone = MakeDeletedClone(*report)) {
                copy.AddReportedByRecord(std::move(clone), false);
            }
            continue;
        }
        // A report that stayed may still have lost single attachments.
        for (int32_t a = 1; a <= report->GetFileAttachmentCount(); ++a) {
            const CFileAttachment* attachment = report->GetFileAttachment(a);
            if (attachment != nullptr && !attachment->IsNew() &&
                kept->FindFileAttachmentByRecordID(attachment->GetRecordID()) == nullptr) {
                if (std::unique_ptr<CFileAttachment> clone = MakeDeletedClone(*attachment)) {
                    kept->AddFileAttachment(std::move(clone));
                }
            }
        }
    }
    for (int32_t p = 1; p <= cached.GetSCCFileCount(); ++p) {
        const SCCFileRecord* file = cached.GetSCCFile(p);
        if (file != nullptr && !file->IsNew() &&
            copy.GetSCCFileList().FindFileByRecordID(file->GetRecordID()) == nullptr) {
            if (std::unique_ptr<SCCFileRecord> clone = MakeDeletedClone(*file)) {
                copy.AddSCCFile(std::move(clone));
            }
        }
    }
}

// Hands the cached issue and its place in the list back through cached and index. Both hold only
// while the caller keeps its lock, and the cached issue still belongs to the list. Answers 1 when
// the issue is not in the cache or its change summary cannot be built.
int32_t CNimbraDbCache::PrepareDefectForUpdate(CDefect& copy, CDefect*& cached, ArrayIndexT& index,
                                               bool& eventsChanged, int32_t userId) {
    cached = static_cast<CDefect*>(
        GetDefectList().FindItemByRecordIDAndIndex(copy.GetRecordID(), index));
    if (cached == nullptr) {
        return 1;
    }
    // What the client cannot change comes from the cached issue.
    copy.SetDefectNum(cached->GetDefectNum());
    copy.SetCreatedByID(cached->GetCreatedByID());
    copy.SetDateCreated(cached->GetDateCreated());
    // The clones have to be in the copy before the summary is built and the events are checked: a
    // removed event is noticed below only through its deleted clone.
    AddDeletedClonesOfRemovedChildren(copy, *cached);
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    // The call is made with the history option off as well; the option is handed on, and a false
    // answer refuses the save either way.
    if (!CDefect::BuildDefectChangeSummary(&GetLookup(), copy, *cached, userId, now,
                                           GetDbOptions().GetFlag(kOptLogHistory),
                                           &GetWorkflow())) {
        return 1;
    }
    copy.SetDateModified(now);
    eventsChanged = false;
    for (int32_t p = 1; p <= copy.GetEventCount() && !eventsChanged; ++p) {
        const CDefectEvent* event = copy.GetEvent(p);
        eventsChanged =
            event != nullptr && (event->IsDeleted() || event->IsNew() || event->IsModified());
    }
    // This follows the check above because it marks events that nobody edited. Done earlier, a
    // mere renumbering would set eventsChanged, and the mail is built with that flag.
    MarkRenumberedEventsModified(copy, *cached);
    return 0;
}

// The copy came through the wire, which numbers its events 1, 2, 3, ... in
// list order. A stored event whose add order so changed is written again, or
// the next load would order events of one day differently from the cache.
void CNimbraDbCache::MarkRenumberedEventsModified(CDefect& copy, const CDefect& cached) {
    for (int32_t p = 1; p <= copy.GetEventCount(); ++p) {
        CDefectEvent* event = copy.GetEvent(p);
        // New events are written and deleted ones removed in any case, so neither needs the mark.
        if (event == nullptr || event->IsNew() || event->IsDeleted()) {
            continue;
        }
        ArrayIndexT position = 0;
        const CHVEvent* stored =
            cached.GetEventList().FindEventByRecordID(event->GetRecordID(), position);
        // Stored orders 1, 2 and 4 come back from the wire as 1, 2 and 3, so only the third event
        // is marked.
        if (stored != nullptr && stored->GetAddOrder() != event->GetAddOrder()) {
            event->SetModified(true);
        }
    }
}

// Without a previous version, as for a new issue, every assigned user gets a notice. If Ann was
// assigned before and Ann and Bob are now, only Bob gets one. Users who are no longer assigned get
// none here.
void CNimbraDbCache::AddNewAssigneeNotifications(const CDefect& saved, const CDefect* previous,
                                                 CChangeNotificationList& notifications) {
    const CAdvDynamicArray& assigned = saved.GetAssignedUsers();
    for (ArrayIndexT i = 1; i <= assigned.GetCount(); ++i) {
        const int32_t userId = assigned.GetValue(i);
        if (previous == nullptr || !previous->IsAssignedToUser(userId)) {
            notifications.AddNotification(userId, kItemKindUser, kChangeNewlyAssigned);
        }
    }
}

// Answers 0 when saved, 4 when the session does not hold the record lock, the database status when
// the write fails, and 1 otherwise. The order of steps matters: checks and preparation, the write
// locks, the database write, the swap in the cache, the release of the locks, and last the wait
// for the disk and the notices. recordIdOut may be null and is set only together with 0.
int32_t CNimbraDbCache::SaveDefectRecord(const CDefect& issue, int32_t userId, int32_t sessionId,
                                         int32_t* recordIdOut) {
    try {
        if (issue.IsDeleted()) {
            return 1;
        }
        // The guard lives as long as the try block, so the early returns below need no release of
        // their own.
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        if (!IsRecordNewOrLockedByUserSession(issue.GetRecordID(), kItemKindDefect, sessionId)) {
            return 4;
        }
        std::unique_ptr<CDefect> copy = issue.CreateCopy();
        // The state is worked out again from the events. That fails, for one, when the workflow
        // has no initial state to start from.
        if (!copy || !copy->UpdateStateFromEvents(&GetWorkflow())) {
            return 1;
        }
        ApplyValueReplacements(*copy);
        // History never comes from the client; the server writes its own.
        copy->GetHistoryList().RemoveAll();

        // Asked once and kept, because the write gives a new issue its record id and the copy
        // could answer differently afterwards.
        const bool isNew = copy->IsNew();
        bool numberIt = false;
        bool eventsChanged = false;
        CDefect* cached = nullptr;
        ArrayIndexT index = 0;
        if (isNew) {
            numberIt = ChooseNumberingForNewDefect(GetDbOptions(), *copy);
            copy->SetCreatedByID(userId);
            copy->SetModifiedByID(userId);
            if (const int32_t result = PrepareDefectForAdd(*copy, userId); result != 0) {
                return result;
            }
        } else {
            copy->SetModifiedByID(userId);
            if (const int32_t result =
                    PrepareDefectForUpdate(*copy, cached, index, eventsChanged, userId);
                result != 0) {
                return result;
            }
        }
        const int16_t kind = copy->GetCreationMethod();
        const bool imported = kind == kDefectAddedByTextImport || kind == kDefectAddedByXmlImport;
        // Imports and duplicates keep the assignment they came with, but only when they are added:
        // a later edit of the same issue does pass through the rules. The call stands before the
        // write so that an assignment it makes is stored.
        if (!isNew || (!imported && kind != kDefectAddedByDuplication)) {
            ApplyAutoAssignment(*copy, userId);
        }

        // The database lock is asked for only once the write lock is held.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        const CNBDbOptions& options = GetDbOptions();
        const bool inDatabase = options.GetFlag(kOptAttachmentsInDatabase);
        // The commit is ordered in the log here and reaches the disk once the
        // locks are gone, together with the saves of other sessions.
        CDbCommitWait durable;
        {
            // The scope ends with this block, straight after the write; the wait taken from it
            // lives on in durable until the locks are gone.
            CHVCommitLaterScope later(m_database);
            // The converter goes along only when attachments live in the database. On -1 the
            // method leaves before it touches the cached list or the record lock, so the session
            // can try again.
            if (m_database.SaveDefectRecord(copy.get(), numberIt,
                                            inDatabase ? &GetAttachmentConverter() : nullptr,
                                            options.GetNumber(kOptAttachmentSizeLimit)) == -1) {
                return GetDatabaseStatus();
            }
            durable = later.TakeWait();
        }
        copy->CopyFirstReportedByFields();
        // A temporary key only names an event until it is stored.
        for (int32_t p = 1; p <= copy->GetEventCount(); ++p) {
            if (CDefectEvent* event = copy->GetEvent(p)) {
                event->SetTemporaryKey(-1);
            }
        }

        const int32_t recordId = copy->GetRecordID();
        CChangeNotificationList notifications;
        // This pointer stays good after the release below, since the list then holds the object
        // and the write lock keeps it there.
        CDefect* saved = copy.get();
        std::unique_ptr<CDefect> previous;
        if (isNew) {
            GetDefectList().AddItem(copy.release());
            IndexDefectNumber(recordId, 0, saved->GetDefectNum(), 1);
            notifications.AddNotification(recordId, kItemKindDefect, kChangeAdded);
            // The counter is read back from the database because a kept number raises it too: an
            // import that keeps 901 makes 902 the next.
            GetProjectOptions().SetNumber(kOptNextDefectNumber, m_database.GetNextDefectNumber());
            ApplyUserStatsForAddedDefect(saved, notifications);
        } else {
            // previous takes over the old issue before its place in the list is overwritten.
            // Statistics, audit, mail and notices still compare it with the saved one.
            previous.reset(cached);
            GetDefectList().SetValueAt(index, reinterpret_cast<ListValue>(copy.release()));
            IndexDefectNumber(recordId, previous->GetDefectNum(), saved->GetDefectNum(), 0);
            notifications.AddNotification(recordId, kItemKindDefect, kChangeChanged);
            ApplyUserStatsForEditedDefect(previous.get(), saved, notifications);
            UpdateLinkedItemInManager(kItemKindDefect, recordId, saved, saved, notifications);
        }
        if (options.GetFlag(kOptAuditTrailEnabled)) {
            StoreDefectAuditEvent(*saved, previous.get(), userId, isNew, nullptr);
        }
        // A new issue had no id before the save and so no record lock to give back.
        if (!isNew) {
            ReleaseRecordLockPrivate(lock, recordId, kItemKindDefect, sessionId);
        }
        // Adding by text or XML import sends no mail; editing such an issue later does.
        const bool mailed = !(isNew && imported);
        if (mailed) {
            BuildDefectSaveMail(*saved, previous.get(), isNew, eventsChanged, userId);
        }
        AddNewAssigneeNotifications(*saved, previous.get(), notifications);
        // A conversion that could not register leaves the guard holding
        // nothing: the cached issue may then not be read.
        std::shared_ptr<CNBMailMessageList> mail;
        // The conversion stands first in the condition so that it takes place even when no mail is
        // due.
        if (lock.ConvertWriteLockToReadLock(true) && mailed) {
            mail = TakeDefectSaveMail();
        }
        lock.ReleaseLock();
        // The old issue left the list under the write lock, so no lock is needed to free it.
        previous.reset();
        // Readers and the next writers go on meanwhile: a later save, whatever
        // it read of this one, reaches the disk after it. This session, the
        // others and the mail hear of the save once it is there.
        if (!durable.Wait()) {
            return 1;
        }
        if (mail) {
            QueueMailMessages(*mail);
        }
        SendOutChangeNotifications(notifications);
        // Works with the flag read under the lock; the options themselves are not read again out
        // here.
        if (IsRDBMSConnectionType(GetConnectionType()) && inDatabase) {
            GetAttachmentConverter().SpawnThread();
        }
        if (recordIdOut != nullptr) {
            *recordIdOut = recordId;
        }
        return 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveDefectRecord");
        return 1;
    }
}
