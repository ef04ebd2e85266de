// Saves, duplicates and deletions of users, security groups, test
// configurations, filters and tasks, and the per-user settings the sessions
// store: the database first, the cached list second, both under the write
// lock and the database mutex; notifications after the guard is gone.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/filters/defect_filter.h"
#include "model/items/change_notification.h"
#include "model/items/defect_history_event.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_cache_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// The three constants drive NBSaveUnderUniqueNames: the length is handed to MakeUniqueName with
// every candidate, and the last number bounds the attempts, so a duplicate gives up after 9999
// tries.
constexpr int32_t kUniqueNameLength = 32;
constexpr int32_t kLastUniqueNumber = 9999;
// The one save result that makes the duplicate loop try another name. It must stay equal to the
// code the name validators return for a name already taken, or duplicates would stop at the first
// clash.
constexpr int32_t kUniqueNameInUse = 6;

int32_t UserKind(const CUserBase& user) {
    return user.IsCustomer() ? kItemKindCustomer : kItemKindUser;
}

// Queues the notices of one save. A shortKind of 0 means the record has no short list. A new
// record with a short list gives two added notices; a changed one gives a changed notice, plus a
// second one only when shortListChanged is true.
void AddSavedNotifications(int32_t id, int32_t kind, int32_t shortKind, bool isNew,
                           bool shortListChanged, CChangeNotificationList& notifications) {
    notifications.AddNotification(id, kind, isNew ? kChangeAdded : kChangeChanged);
    if (shortKind != 0 && (isNew || shortListChanged)) {
        notifications.AddNotification(id, shortKind, isNew ? kChangeAdded : kChangeChanged);
    }
}

// The save of a named record with a short list: validate and write typed,
// then (id, kind, 1 or 2) and the short list's notice when it changed.
template <class T>
CNBRecordSave NamedRecordSave(int32_t kind, int32_t shortKind, CItemToZazizList* list,
                              std::function<int32_t(T&, T*)> validate,
                              std::function<int32_t(T*)> write,
                              std::function<bool(const T&, const T&)> differs,
                              std::function<void(T&, T*, CChangeNotificationList&)> extra = {}) {
    // The callbacks take the base type, so each wrapper casts back to T. That holds only while the
    // list and the copy handed to NBRunRecordSave both contain T objects, because static_cast does
    // not check it.
    CNBRecordSave save;
    save.lockType = kind;
    save.list = list;
    // The wrappers capture the std::function parameters by value, since they run after this
    // function has returned and its parameters are gone.
    save.validate = [validate](CItemToZaziz& item, CItemToZaziz* stored) {
        return validate(static_cast<T&>(item), static_cast<T*>(stored));
    };
    save.write = [write](CItemToZaziz& item) { return write(static_cast<T*>(&item)); };
    save.apply = [=](CItemToZaziz& item, CItemToZaziz* stored,
                     CChangeNotificationList& notifications) {
        auto& copy = static_cast<T&>(item);
        auto* previous = static_cast<T*>(stored);
        // The extra step runs before the notices of the record itself are queued, so the notices
        // it adds, such as those of moved group members, come first in the list.
        if (extra) {
            extra(copy, previous, notifications);
        }
        // A missing previous record is what marks the save as an addition. The test against
        // nullptr comes before differs, which dereferences previous and so must not run for a new
        // record.
        AddSavedNotifications(copy.GetRecordID(), kind, shortKind, previous == nullptr,
                              previous != nullptr && differs(*previous, copy), notifications);
    };
    return save;
}

// Clones through the base class and casts back to T. A clone of another type gives a null pointer,
// which NBRunRecordSave answers with 1 and the duplicate methods test before they touch the copy.
template <class T>
std::unique_ptr<T> CopyRecord(const T& record) {
    std::unique_ptr<CItemToZaziz> copy = record.Clone();
    return std::unique_ptr<T>(dynamic_cast<T*>(copy.release()));
}

}  // namespace

// Runs one save from lock to notification and takes ownership of the copy. Returns 0 on success, 1
// for a deleted or missing record or a lock that was not granted, 4 when the session does not hold
// the record, the validator's own code, or the database status when the write fails. idOut may be
// null and is filled only on success.
int32_t NBRunRecordSave(CHalvornDbCache& cache, std::unique_ptr<CItemToZaziz> copy,
                        int32_t sessionId, int32_t* idOut, const CNBRecordSave& save) {
    if (!copy || copy->IsDeleted()) {
        return 1;
    }
    // The notices and the replaced record are declared outside the guarded block, so both outlive
    // the lock.
    CChangeNotificationList notifications;
    std::unique_ptr<CItemToZaziz> previous;
    int32_t recordId = -1;
    {
        CHVDbCacheLock lock(&cache);
        // The intention lock covers the checks, which only read the cache. The full write lock is
        // taken further down, once the save is known to be allowed and valid.
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        const bool isNew = copy->IsNew();
        // An existing record can be saved only by the session that has it locked; a new one has no
        // lock to hold and passes.
        if (!cache.IsRecordNewOrLockedByUserSession(copy->GetRecordID(), save.lockType,
                                                    sessionId)) {
            return 4;
        }
        CItemToZaziz* stored = nullptr;
        if (!isNew) {
            // An existing record must still be in the cached list. One that has disappeared since
            // the caller read it is refused here and is not added again.
            stored = save.list->FindItemByRecordID(copy->GetRecordID());
            if (stored == nullptr) {
                return 1;
            }
        }
        if (save.validate) {
            // The validator may also alter the copy, as the user save does with the password, so
            // it has to run before the write. For a new record it gets a null stored pointer.
            if (const int32_t invalid = save.validate(*copy, stored); invalid != 0) {
                return invalid;
            }
        }
        // The write lock comes first and the database mutex second, the same order as in the other
        // methods here. Keep that order in new code, since two threads taking them the other way
        // round could block each other.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // Up to this point the cache is unchanged, so a failed write, reported as -1, leaves the
        // stored record in place and the copy is simply dropped.
        recordId = save.write(*copy);
        if (recordId == -1) {
            return cache.GetDatabaseStatus();
        }
        // A new record gets its id from the database, so the id has to be set before the copy
        // enters the list and before apply reads it for the notices.
        copy->SetRecordID(recordId);
        // A plain pointer is kept because the list takes the copy over below, while apply still
        // needs to reach it.
        CItemToZaziz* saved = copy.get();
        if (stored != nullptr) {
            // The false argument takes the old object out of the list without destroying it.
            // previous owns it from then on, so apply can compare old and new.
            save.list->DeleteItem(stored, false);
            previous.reset(stored);
        }
        save.list->AddItem(copy.release());
        // Runs with the new record already in the list and the old one already out, so lookups
        // made inside apply find the new version.
        save.apply(*saved, previous.get(), notifications);
        // Only an existing record was locked for editing. Its lock ends with a successful save,
        // whereas the failing returns above leave it with the session so the user can correct the
        // input and save again.
        if (!isNew) {
            cache.ReleaseRecordLockPrivate(lock, recordId, save.lockType, sessionId);
        }
    }
    // The old record is destroyed only after the guard has gone, so other threads do not wait for
    // its destructor.
    previous.reset();
    cache.SendOutChangeNotifications(notifications);
    if (idOut != nullptr) {
        *idOut = recordId;
    }
    return 0;
}

// Calls save with one candidate name after another until the result is something other than 'name
// in use'. With results 6, 6, 0 it makes three calls and returns 0. Another error, such as 1, ends
// the loop at once, and if all 9999 names are taken the caller gets 6.
int32_t NBSaveUnderUniqueNames(const char* baseName,
                               const std::function<int32_t(const char* name)>& save) {
    // Starts as 'in use' so that the loop condition lets the first attempt through.
    int32_t result = kUniqueNameInUse;
    CNBString name;
    for (int32_t n = 1; n <= kLastUniqueNumber && result == kUniqueNameInUse; ++n) {
        CHalvornDbCacheCore::MakeUniqueName(baseName, name, n, kUniqueNameLength);
        result = save(name.GetText());
    }
    return result;
}

// ------------------------------------------------------------------ users

int32_t CNimbraDbCache::SaveUserRecord(const CUser& user, int32_t sessionId, int32_t* idOut,
                                       bool saveFlag) {
    try {
        CNBRecordSave save;
        save.lockType = kItemKindUser;
        save.list = m_pUsers.get();
        save.validate = [&](CItemToZaziz& item, CItemToZaziz* stored) {
            auto& copy = static_cast<CUser&>(item);
            auto* cached = static_cast<CUser*>(stored);
            // The password lives in memory only; a placeholder keeps it.
            CNBString password(cached != nullptr ? cached->GetPassword() : CNBString());
            // Starts from the cached password, or an empty one for a new user, and lets the
            // incoming one replace it unless it is the placeholder. This happens during validation
            // so that the write below already sees the real password.
            password.AssignUnlessPlaceholder(copy.GetPassword());
            copy.SetPassword(password.GetText());
            return ValidateUserNames(copy, cached);
        };
        save.write = [&](CItemToZaziz& item) {
            return m_database.SaveUserRecord(static_cast<CUser*>(&item), saveFlag);
        };
        save.apply = [&](CItemToZaziz& item, CItemToZaziz* stored,
                         CChangeNotificationList& notifications) {
            auto& copy = static_cast<CUser&>(item);
            auto* previous = static_cast<CUser*>(stored);
            const int32_t id = copy.GetRecordID();
            // The rules carry their stored ids only once read back.
            copy.GetNotifyRules().Clear();
            m_database.ReadNotifyRulesManagerFor(&copy.GetNotifyRules(), id);
            // Read from the old record, because by now the list holds only the new one. A new user
            // counts as coming from group 0.
            const int32_t oldGroup = previous != nullptr ? previous->GetGroupId() : 0;
            if (previous != nullptr) {
                // The statistics carry over from the cached user. The caller's copy may hold older
                // counters, and the cached object is destroyed at the end of the save.
                copy.GetStats() = previous->GetStats();
                copy.SwapDisplaySettings(*previous, saveFlag);
                notifications.AddNotification(id, UserKind(*previous), kChangeChanged);
                // A user turned customer, or the reverse, is announced under the kind it had
                // before, so holders of the old kind's list learn that it moved. Only when the
                // kind is unchanged is the short list comparison made.
                if (previous->IsCustomer() != copy.IsCustomer()) {
                    notifications.AddNotification(id, UserKind(*previous), kChangeMovedToKind);
                } else if (previous->DiffersFrom(copy)) {
                    notifications.AddNotification(id, kItemKindUserBase, kChangeChanged);
                }
            } else {
                copy.GetStats().Reset();
                // A new user's total starts at the number of issues in the cache: with 250 issues
                // loaded, m_nTotal becomes 250.
                copy.GetStats().m_nTotal = static_cast<int32_t>(m_pDefects->GetCount());
                notifications.AddNotification(id, UserKind(copy), kChangeAdded);
                notifications.AddNotification(id, kItemKindUserBase, kChangeAdded);
            }
            // The groups keep their own lists of member ids, so they have to follow the user's
            // group field. An unchanged group is left alone.
            if (previous == nullptr || oldGroup != copy.GetGroupId()) {
                MoveUserToGroup(id, oldGroup, copy.GetGroupId());
            }
        };
        return NBRunRecordSave(*this, CopyRecord(user), sessionId, idOut, save);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveUserRecord");
        return 1;
    }
}

// Updates the member lists on both sides. An id that finds no group gives a null pointer, and that
// half is skipped, so a user without an old or a new group needs no special case.
void CNimbraDbCache::MoveUserToGroup(int32_t userId, int32_t oldGroupId, int32_t newGroupId) {
    if (auto* group = dynamic_cast<CUserGroup*>(m_pLookup->FindUserGroup(oldGroupId))) {
        group->RemoveUserID(userId);
    }
    if (auto* group = dynamic_cast<CUserGroup*>(m_pLookup->FindUserGroup(newGroupId))) {
        group->AddUserID(userId);
    }
}

int32_t CNimbraDbCache::DuplicateUserRecord(const CUser& user, int32_t sessionId, int32_t* idOut) {
    try {
        std::unique_ptr<CUser> copy = CopyRecord(user);
        if (!copy) {
            return 1;
        }
        // Without a cleared id the save would take the copy for the original record and replace
        // it.
        copy->SetRecordID(-1);
        // Login name and password are not carried over, so the duplicate does not share its
        // credentials with the original.
        copy->SetLoginName("");
        copy->SetPassword("");
        copy->GetStats().Reset();
        const CNBString base(user.GetLastName());
        return NBSaveUnderUniqueNames(base.GetText(), [&](const char* name) {
            // Each attempt changes only the last name. SaveUserRecord clones what it is given, so
            // this copy keeps its id of -1 through all attempts.
            copy->SetLastName(name);
            return SaveUserRecord(*copy, sessionId, idOut, true);
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DuplicateUserRecord");
        return 1;
    }
}

int32_t CNimbraDbCache::DeleteUserRecord(int32_t userId, int32_t actingUserId) {
    // Filled by the apply step while the user object still exists, and logged only after
    // NBRunRecordDeletion has returned and let go of its lock.
    CNBString logText;
    try {
        CNBRecordDeletion del;
        del.lockType = kItemKindUser;
        del.list = m_pUsers.get();
        del.remove = [&](int32_t id) { return m_database.DeleteUserRecord(id); };
        // Brings the cache in line with the deleted user. It runs after the database deletion
        // succeeded and after the user left the cached list, but while the object itself is still
        // alive and both locks are held.
        del.apply = [&](CItemToZaziz& item, CChangeNotificationList& notifications) {
            auto& user = static_cast<CUser&>(item);
            if (auto* group =
                    dynamic_cast<CUserGroup*>(m_pLookup->FindUserGroup(user.GetGroupId()))) {
                group->RemoveUserID(userId);
                notifications.AddNotification(group->GetRecordID(), kItemKindUserGroup,
                                              kChangeChanged);
            }
            RemoveOwnedFiltersAndReports(userId, notifications);
            RemoveUserFromDefects(userId, notifications);
            // Walks from the end because entries are removed on the way: taking out entry 5 leaves
            // entries 1 to 4 where they were, so none is skipped.
            for (ArrayIndexT i = m_pTasks->GetCount(); i >= 1; --i) {
                CTask* task = m_pTasks->GetTaskAt(i);
                if (task != nullptr && task->GetAssignedToUserID() == userId) {
                    // The list only lets go of the task; it is deleted by hand below, after its id
                    // has been read for the notice.
                    m_pTasks->DeleteItem(task, false);
                    notifications.AddNotification(task->GetRecordID(), kItemKindTask,
                                                  kChangeDeleted);
                    delete task;
                }
            }
            // Every remaining user has notification rules of their own that may name the deleted
            // user. The project-wide rules and the assignment rules follow after the loop.
            for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
                if (CUser* other = m_pUsers->GetUserAt(i)) {
                    other->GetNotifyRules().RemoveUserFromActions(userId);
                }
            }
            m_pNotifyRules->RemoveUserFromActions(userId);
            m_pAutoAssignRules->RemoveUserFromActions(userId);

            // The name has to be read here, because NBRunRecordDeletion destroys the user before
            // it returns.
            CNBString name;
            user.GetFullNameFirstLast(name);
            logText.Assign(user.IsCustomer() ? "A customer was deleted from the project.  The "
                                               "customer's internal record ID was "
                                             : "A user was deleted from the project.  The user's "
                                               "internal record ID was ");
            logText.AppendUnsigned(static_cast<uint32_t>(userId));
            logText.Append(" and the first/last name was ");
            logText.Append(name.GetText());
            logText.Append(".");
            notifications.AddNotification(userId, UserKind(user), kChangeDeleted);
            notifications.AddNotification(userId, kItemKindUserBase, kChangeDeleted);
        };
        const int32_t result = NBRunRecordDeletion(*this, userId, del);
        // A refused or failed deletion leaves logText unused, so the log records only deletions
        // that took place.
        if (result == 0) {
            LogCacheMessage(kLogInformation, logText.GetText(), 0, actingUserId);
        }
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteUserRecord");
        return 1;
    }
}

// Filters and reports shared with everyone outlive their owner and pass to owner 0; the others are
// deleted with the user. Both loops run from the end since they remove entries, and both rely on
// the caller holding the write lock.
void CNimbraDbCache::RemoveOwnedFiltersAndReports(int32_t userId,
                                                  CChangeNotificationList& notifications) {
    for (ArrayIndexT i = m_pFilters->GetCount(); i >= 1; --i) {
        CFilter* filter = m_pFilters->GetFilterAt(i);
        if (filter == nullptr || filter->GetOwnerId() != userId) {
            continue;
        }
        if (filter->GetAccessStat() == kReportSharedWithEveryone) {
            filter->SetOwnerId(0);
            notifications.AddNotification(filter->GetRecordID(), kItemKindDefectFilter,
                                          kChangeChanged);
            continue;
        }
        m_pFilters->DeleteItem(filter, false);
        // Filters appear in a full list and in a short one, so a deletion needs two notices. The
        // owner change above sends only the full one. Both ids are read before the object is
        // deleted.
        notifications.AddNotification(filter->GetRecordID(), kItemKindDefectFilter, kChangeDeleted);
        notifications.AddNotification(filter->GetRecordID(), kItemKindFilterBase, kChangeDeleted);
        delete filter;
    }
    CReportList& reports = GetReports();
    for (ArrayIndexT i = reports.GetCount(); i >= 1; --i) {
        CReport* report = reports.GetRecordAt<CReport>(i);
        if (report == nullptr || report->GetOwnerId() != userId) {
            continue;
        }
        if (report->GetAccessStat() == kReportSharedWithEveryone) {
            report->SetOwnerId(0);
            notifications.AddNotification(report->GetRecordID(), kItemKindReport, kChangeChanged);
            continue;
        }
        reports.DeleteItem(report, false);
        notifications.AddNotification(report->GetRecordID(), kItemKindReport, kChangeDeleted);
        delete report;
    }
}

namespace {

// As the deletion leaves the stored event: its user and override user -1, the
// user out of its assigned users (every occurrence).
bool ClearUserFromEvent(CDefectEvent& event, int32_t userId) {
    // Collects whether anything was altered, so that the caller rebuilds the issue's state and
    // sends a notice only where needed.
    bool changed = false;
    if (event.GetUserID() == userId) {
        event.SetUserID(-1);
        changed = true;
    }
    if (event.GetOverrideUserID() == userId) {
        event.SetOverrideUserID(-1);
        changed = true;
    }
    // This refers to the event's own array, so the remaining ids are gathered in a separate one
    // and set at the end. Removing user 4 from 4, 7, 4, 9 leaves 7, 9.
    const CAdvDynamicArray& assigned = event.GetAssignedUsers();
    if (assigned.FindValue(userId) != 0) {
        CAdvDynamicArray kept(4);
        for (ArrayIndexT i = 1; i <= assigned.GetCount(); ++i) {
            if (assigned.GetValue(i) != userId) {
                kept.AddUnique(assigned.GetValue(i));
            }
        }
        event.SetAssignedUsers(kept);
        changed = true;
    }
    return changed;
}

}  // namespace

// Replaces the user by -1 wherever an issue names them: its own fields, the reported-by records,
// the history and the events. However many places change, an issue gets one notice, and an
// untouched issue gets none. The caller must hold the write lock.
void CNimbraDbCache::RemoveUserFromDefects(int32_t userId, CChangeNotificationList& notifications) {
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        CDefect* issue = m_pDefects->GetDefectAt(i);
        if (issue == nullptr) {
            continue;
        }
        // The issue's own users, as the deletion leaves its stored row.
        bool changed = false;
        if (issue->GetEnteredByID() == userId) {
            issue->SetEnteredByID(-1);
            changed = true;
        }
        if (issue->GetCreatedByID() == userId) {
            issue->SetCreatedByID(-1);
            changed = true;
        }
        if (issue->GetModifiedByID() == userId) {
            issue->SetModifiedByID(-1);
            changed = true;
        }
        bool foundBy = false;
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            CReportedByRecord* record = issue->GetReportedByRecord(r);
            if (record != nullptr && record->GetFoundByID() == userId) {
                record->SetFoundByID(-1);
                foundBy = true;
            }
        }
        if (foundBy) {
            // The issue carries fields of its own copied from the first reported-by record, so
            // they are refreshed once the records have changed.
            issue->CopyFirstReportedByFields();
            changed = true;
        }
        for (int32_t h = 1; h <= issue->GetHistoryEventCount(); ++h) {
            CDefectHistoryEvent* history = issue->GetHistoryEvent(h);
            if (history != nullptr && history->GetUserId() == userId) {
                history->SetUserId(-1);
                changed = true;
            }
        }
        bool events = false;
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            if (CDefectEvent* event = issue->GetEvent(e)) {
                // The call has to stand on the left of the ||. The other way round, the first
                // changed event would make the expression true early and the user would stay in
                // the later events.
                events = ClearUserFromEvent(*event, userId) || events;
            }
        }
        if (events) {
            // The state of an issue follows from its events and the workflow, so it is worked out
            // again once, after all events are done.
            issue->UpdateStateFromEvents(m_pWorkflow.get());
            changed = true;
        }
        if (changed) {
            notifications.AddNotification(issue->GetRecordID(), kItemKindDefect, kChangeChanged);
        }
    }
}

// Switches a user on or off without the caller holding the record. Returns 0 on success or when
// there is nothing to change, 1 for a bad id, a missing user or a lock failure, 2 when the record
// is locked, otherwise the database status.
int32_t CNimbraDbCache::ChangeUserActivation(int32_t userId, bool active, int32_t actingUserId) {
    if (userId == -1) {
        return 1;
    }
    CChangeNotificationList notifications;
    CNBString logText;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        // No session is passed, so a lock held by anyone blocks the change. Otherwise an editor's
        // later save could overwrite the new activation with the old value.
        if (!IsRecordNotLocked(userId, kItemKindUser)) {
            return 2;
        }
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId));
        if (user == nullptr) {
            // The guard is released early so that the message is not written while other threads
            // wait for the cache. The success message is likewise logged after the guard has gone.
            lock.ReleaseLock();
            LogCacheMessage(kLogError,
                            "Unable to change user activation because the record did not exist.", 0,
                            actingUserId);
            return 1;
        }
        // Asking for the state the user already has ends here, with no write, no log entry and no
        // notice.
        if (user->IsActive() == active) {
            return 0;
        }
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // The database gets a changed copy, so a failed write leaves the cached user as it was.
        // The cached object is switched only after the write has succeeded.
        std::unique_ptr<CUser> copy = user->CreateCopy();
        copy->SetActive(active);
        if (m_database.SaveUserRecord(copy.get(), false) == -1) {
            return GetDatabaseStatus();
        }
        user->SetActive(active);
        if (!active) {
            if (auto* group =
                    dynamic_cast<CUserGroup*>(m_pLookup->FindUserGroup(user->GetGroupId()))) {
                group->RemoveUserID(userId);
            }
        }
        // The text is put together under the lock, because the user object must not be read once
        // the guard has gone.
        CNBString name;
        user->GetFullNameFirstLast(name);
        logText.Assign(user->IsCustomer() ? "A customer, with a first/last name of "
                                          : "A user, with a first/last name of ");
        logText.Append(name.GetText());
        logText.Append(active ? ", was activated."
                              : ", was inactivated.  They will no longer be able to login or "
                                "receive email.");
        notifications.AddNotification(userId, UserKind(*user), kChangeChanged);
        notifications.AddNotification(userId, kItemKindUserBase, kChangeChanged);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ChangeUserActivation");
        return 1;
    }
    LogCacheMessage(kLogInformation, logText.GetText(), 0, actingUserId);
    SendOutChangeNotifications(notifications);
    return 0;
}

// Writes the logout time to the database first and then to the cached user. It needs no record
// lock, as this is not an edit of the record. Statistics watchers get the notice.
int32_t CNimbraDbCache::SetUserLastLogoutDate(int32_t userId, const CHVDateTime& when) {
    std::unique_ptr<CChangeNotification> notification;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        if (!m_database.SetUserLastLogoutDate(userId, when)) {
            return GetDatabaseStatus();
        }
        // A user missing from the cached list still counts as success, since the date is stored.
        // The notification then stays null and nothing is sent.
        if (auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId))) {
            user->SetLastLogout(when);
            notification = std::make_unique<CChangeNotification>(userId, UserKind(*user),
                                                                 kChangeUserStatistics);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SetUserLastLogoutDate");
        return 1;
    }
    if (notification) {
        SendOutChangeNotifications(*notification);
    }
    return 0;
}

// Adds words to a user's dictionary. Returns 3 for an unknown user, the database status when the
// write fails, and 1 for other failures.
int32_t CNimbraDbCache::AddUserLexiconWords(const CLexiconWordList& words, int32_t userId) {
    try {
        // The dictionary changes, so the write lock, not a read lock.
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId));
        if (user == nullptr) {
            return 3;
        }
        // The enlarged dictionary is built in a second object, filled by writing the cached one to
        // a buffer and reading it back. If reading, adding or storing fails, the cached dictionary
        // has not been touched.
        CUserLexiconInfo grown;
        CNBReqBuffer buffer;
        user->GetLexiconInfo().WriteMembersToReqBuffer(buffer);
        // Writing leaves the buffer position at the end, so it has to go back to the start of the
        // body before the members can be read.
        buffer.RewindToBody();
        if (!grown.ReadMembersFromReqBuffer(buffer) || !grown.AddToUserDictionaryWords(words)) {
            return 1;
        }
        if (!m_database.WriteUserSpellChkOptions(&grown, userId)) {
            return GetDatabaseStatus();
        }
        // Only now, with the database done, does the cached dictionary get the same words. The id
        // is taken from the stored object so that both refer to the same row.
        user->GetLexiconInfo().AddToUserDictionaryWords(words);
        user->GetLexiconInfo().SetRecordID(grown.GetRecordID());
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::AddUserLexiconWords");
        return 1;
    }
    return 0;
}

int32_t CNimbraDbCache::SaveUserDisplaySettings(const CUserDisplaySettings& settings,
                                                int32_t sessionId) {
    // The record id of display settings is the id of their user, so settings without an id cannot
    // be matched to anyone.
    if (settings.IsDeleted() || settings.IsNew()) {
        return 1;
    }
    const int32_t userId = settings.GetRecordID();
    std::unique_ptr<CChangeNotification> notification;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        // The display settings are covered by the lock on the user record; they have none of their
        // own. New settings were refused above, so what counts here is that this session holds the
        // user.
        if (!IsRecordNewOrLockedByUserSession(userId, kItemKindUser, sessionId)) {
            return 4;
        }
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId));
        if (user == nullptr || !lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        CUserDisplaySettings copy;
        if (!settings.CopyTo(copy) || !m_database.SaveUserSettingRecord(&copy)) {
            return GetDatabaseStatus();
        }
        // The cached settings change only after the copy has been stored. The lock on the user is
        // then given up, which ends the session's edit.
        copy.CopyTo(user->GetDisplaySettings());
        ReleaseRecordLockPrivate(lock, userId, kItemKindUser, sessionId);
        notification =
            std::make_unique<CChangeNotification>(userId, UserKind(*user), kChangeChanged);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveUserDisplaySettings");
        return 1;
    }
    // Each path that leaves the pointer null has already returned, so it can be dereferenced
    // without a test.
    SendOutChangeNotifications(*notification);
    return 0;
}

// Stores the layout of one list window for a user. It asks for no record lock and sends no
// notification.
int32_t CNimbraDbCache::SaveListWindowAttributes(int32_t userId, int32_t windowKind,
                                                 const CListWindowAttribute& attributes) {
    try {
        // The cached settings change: the write lock, as every save takes.
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId));
        if (user == nullptr) {
            return 1;
        }
        // Looked up before the write, so a window kind the settings do not know returns 1 without
        // anything reaching the database.
        CListWindowAttribute* cached =
            user->GetDisplaySettings().GetListWindowAttribute(windowKind);
        if (cached == nullptr) {
            return 1;
        }
        if (!m_database.SaveListWindowAttributeRecord(userId, windowKind, &attributes)) {
            return GetDatabaseStatus();
        }
        attributes.CopyTo(*cached);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveListWindowAttributes");
        return 1;
    }
    return 0;
}

// ------------------------------------------------------- security groups

int32_t CNimbraDbCache::SaveUserGroupRecord(const CUserGroup& group, int32_t sessionId,
                                            int32_t* idOut) {
    try {
        const CNBRecordSave save = NamedRecordSave<CUserGroup>(
            kItemKindUserGroup, kItemKindUserGroupBase, m_pUserGroups.get(),
            [&](CUserGroup& copy, CUserGroup* stored) {
                return ValidateUserGroupName(copy, stored);
            },
            [&](CUserGroup* copy) { return m_database.SaveUserGroupRecord(copy); },
            [](const CUserGroup& a, const CUserGroup& b) { return a.DiffersFrom(b); },
            [&](CUserGroup& copy, CUserGroup* previous, CChangeNotificationList& notifications) {
                ApplyGroupMembers(copy, previous, notifications);
            });
        return NBRunRecordSave(*this, CopyRecord(group), sessionId, idOut, save);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveUserGroupRecord");
        return 1;
    }
}

// A user's group is kept twice, as an id in the user and as a member id in the group; this makes
// the users match the saved group. If the members were 3 and 5 and are now 5 and 8, user 5 is
// skipped, 8 leaves its former group for this one, and 3 falls back to group 0.
void CNimbraDbCache::ApplyGroupMembers(CUserGroup& group, const CUserGroup* previous,
                                       CChangeNotificationList& notifications) {
    const int32_t groupId = group.GetRecordID();
    auto announce = [&](const CUser& user) {
        notifications.AddNotification(user.GetRecordID(), UserKind(user), kChangeChanged);
        notifications.AddNotification(user.GetRecordID(), kItemKindUserBase, kChangeChanged);
    };
    const CAdvDynamicArray& members = group.GetMemberIds();
    for (ArrayIndexT i = 1; i <= members.GetCount(); ++i) {
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(members.GetValue(i)));
        if (user == nullptr || user->GetGroupId() == groupId) {
            continue;
        }
        // The former group has to drop the user before the user's own group id is overwritten, as
        // that id is the only way to find it.
        if (auto* former =
                dynamic_cast<CUserGroup*>(m_pLookup->FindUserGroup(user->GetGroupId()))) {
            former->RemoveUserID(user->GetRecordID());
        }
        user->SetGroupId(groupId);
        announce(*user);
    }
    // A new group had no members before, so there is nobody to let go.
    if (previous == nullptr) {
        return;
    }
    const CAdvDynamicArray& before = previous->GetMemberIds();
    for (ArrayIndexT i = 1; i <= before.GetCount(); ++i) {
        const int32_t userId = before.GetValue(i);
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId));
        // Only users who still point to this group are reset. One who has meanwhile been given
        // another group keeps it.
        if (user != nullptr && !group.HasUserID(userId) && user->GetGroupId() == groupId) {
            user->SetGroupId(0);
            announce(*user);
        }
    }
}

int32_t CNimbraDbCache::DuplicateUserGroupRecord(const CUserGroup& group, int32_t sessionId,
                                                 int32_t* idOut) {
    try {
        std::unique_ptr<CUserGroup> copy = CopyRecord(group);
        if (!copy) {
            return 1;
        }
        copy->SetRecordID(-1);
        // The copy starts without members. With them, ApplyGroupMembers would move every user from
        // the original group to the duplicate, since a user has only one group.
        copy->ClearUserIDs();
        const CNBString base(group.GetName());
        return NBSaveUnderUniqueNames(base.GetText(), [&](const char* name) {
            copy->SetName(name);
            return SaveUserGroupRecord(*copy, sessionId, idOut);
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DuplicateUserGroupRecord");
        return 1;
    }
}

int32_t CNimbraDbCache::DeleteUserGroupRecord(int32_t groupId, int32_t actingUserId) {
    CNBString logText;
    try {
        CNBRecordDeletion del;
        del.lockType = kItemKindUserGroup;
        del.list = m_pUserGroups.get();
        del.kinds = {kItemKindUserGroup, kItemKindUserGroupBase};
        del.remove = [&](int32_t id) { return m_database.DeleteUserGroupRecord(id); };
        del.apply = [&](CItemToZaziz& item, CChangeNotificationList& notifications) {
            // The group is already out of the list, so users still pointing to it are set to group
            // 0, the value used here for a user without a group.
            for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
                CUser* user = m_pUsers->GetUserAt(i);
                if (user != nullptr && user->GetGroupId() == groupId) {
                    user->SetGroupId(0);
                }
            }
            // Templates can name groups too. One changed notice with id -1 stands for the template
            // list as a whole, so the search stops at the first template that names the group.
            CEmailTemplateList& templates = GetEmailTemplates();
            for (ArrayIndexT i = 1; i <= templates.GetCount(); ++i) {
                const CEmailTemplateBase* mailTemplate = templates.GetTemplateAt(i);
                if (mailTemplate != nullptr && !mailTemplate->IsDeleted() &&
                    mailTemplate->HasGroup(groupId)) {
                    notifications.AddNotification(-1, NBKindCode("etmp"), kChangeChanged);
                    break;
                }
            }
            logText.Assign(
                "A security group was deleted from the project.  The user group's internal record "
                "ID was ");
            logText.AppendUnsigned(static_cast<uint32_t>(groupId));
            logText.Append(" and the group name was ");
            // The item is still alive here, although it is already out of the list, so its name
            // can go into the log text.
            logText.Append(static_cast<CUserGroup&>(item).GetName().GetText());
            logText.Append(".");
        };
        const int32_t result = NBRunRecordDeletion(*this, groupId, del);
        if (result == 0) {
            LogCacheMessage(kLogInformation, logText.GetText(), 0, actingUserId);
        }
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteUserGroupRecord");
        return 1;
    }
}

// ------------------------------------------- test configurations, filters

int32_t CNimbraDbCache::SaveTestConfigRecord(const CSystem& config, int32_t sessionId,
                                             int32_t* idOut) {
    try {
        // No extra step is passed: saving a configuration changes no other cached record. The
        // short list notice goes out only when DiffersFrom reports a difference.
        const CNBRecordSave save = NamedRecordSave<CSystem>(
            kItemKindSystem, kItemKindSystemBase, m_pSystems.get(),
            [&](CSystem& copy, CSystem* stored) { return ValidateTestConfigName(copy, stored); },
            [&](CSystem* copy) { return m_database.SaveTestConfigRecord(copy); },
            [](const CSystem& a, const CSystem& b) { return a.DiffersFrom(b); });
        return NBRunRecordSave(*this, CopyRecord(config), sessionId, idOut, save);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveTestConfigRecord");
        return 1;
    }
}

int32_t CNimbraDbCache::DuplicateTestConfigRecord(const CSystem& config, int32_t sessionId,
                                                  int32_t* idOut) {
    try {
        std::unique_ptr<CSystem> copy = CopyRecord(config);
        if (!copy) {
            return 1;
        }
        // Cleared so that the save adds a record; with the old id it would be an edit of the
        // original configuration and need its lock.
        copy->SetRecordID(-1);
        const CNBString base(config.GetName());
        return NBSaveUnderUniqueNames(base.GetText(), [&](const char* name) {
            copy->SetName(name);
            return SaveTestConfigRecord(*copy, sessionId, idOut);
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DuplicateTestConfigRecord");
        return 1;
    }
}

int32_t CNimbraDbCache::SaveFilterRecord(const CFilter& filter, int32_t sessionId, int32_t* idOut) {
    try {
        const CNBRecordSave save = NamedRecordSave<CFilter>(
            kItemKindDefectFilter, kItemKindFilterBase, m_pFilters.get(),
            [&](CFilter& copy, CFilter* stored) { return ValidateFilterName(copy, stored); },
            [&](CFilter* copy) { return m_database.SaveFilterRecord(copy); },
            [](const CFilter& a, const CFilter& b) { return a.Differs(b); });
        // CloneFilter already returns the right type, so the cast in CopyRecord is not needed
        // here.
        return NBRunRecordSave(*this, filter.CloneFilter(), sessionId, idOut, save);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveFilterRecord");
        return 1;
    }
}

int32_t CNimbraDbCache::DuplicateFilterRecord(const CFilter& filter, int32_t newOwnerId,
                                              int32_t sessionId, int32_t* idOut) {
    try {
        std::unique_ptr<CFilter> copy = filter.CloneFilter();
        if (!copy) {
            return 1;
        }
        copy->SetRecordID(-1);
        // The duplicate belongs to the given owner and not to the owner of the source, so a user
        // can copy a filter shared by someone else.
        copy->SetOwnerId(newOwnerId);
        const CNBString base(filter.GetName());
        return NBSaveUnderUniqueNames(base.GetText(), [&](const char* name) {
            copy->SetName(name);
            return SaveFilterRecord(*copy, sessionId, idOut);
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DuplicateFilterRecord");
        return 1;
    }
}

// ------------------------------------------------------------------ tasks

int32_t CNimbraDbCache::SaveTask(const CTask& task, int32_t sessionId, int32_t* idOut) {
    try {
        CNBRecordSave save;
        save.lockType = kItemKindTask;
        save.list = m_pTasks.get();
        // Tasks need no unique name, only a summary. It is trimmed first, so one made of blanks
        // alone is refused with 19 like an empty one. The trimming works on a local copy and the
        // summary is stored as entered.
        save.validate = [](CItemToZaziz& item, CItemToZaziz*) {
            CNBString text(static_cast<CTask&>(item).GetSummary());
            text.Trim();
            return text.IsEmpty() ? 19 : 0;
        };
        save.write = [&](CItemToZaziz& item) {
            return m_database.SaveTaskRecord(static_cast<CTask*>(&item));
        };
        save.apply = [](CItemToZaziz& item, CItemToZaziz* stored,
                        CChangeNotificationList& notifications) {
            // Tasks have no short list. The 0 leaves a single notice, whatever the false after it
            // says.
            AddSavedNotifications(item.GetRecordID(), kItemKindTask, 0, stored == nullptr, false,
                                  notifications);
        };
        return NBRunRecordSave(*this, CopyRecord(task), sessionId, idOut, save);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveTask");
        return 1;
    }
}

// --------------------------------------------------------------- deletions

int32_t NBRunRecordDeletion(CHalvornDbCache& cache, int32_t recordId,
                            const CNBRecordDeletion& del) {
    if (recordId == -1) {
        return 1;
    }
    CChangeNotificationList notifications;
    std::unique_ptr<CItemToZaziz> removed;
    {
        CHVDbCacheLock lock(&cache);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // A record locked by any session, the caller's own included, cannot be deleted, because an
        // edit in progress would lose its record.
        if (!cache.IsRecordNotLocked(recordId, del.lockType)) {
            return 2;
        }
        CItemToZaziz* stored = del.list->FindItemByRecordID(recordId);
        if (stored == nullptr) {
            return 1;
        }
        // The database goes first: if it refuses, the record stays in the cached list and nothing
        // has changed.
        if (!del.remove(recordId)) {
            return cache.GetDatabaseStatus();
        }
        // Taken out of the list but kept alive in removed, so that apply can still read its name
        // or group. It is destroyed below, after the guard has gone.
        del.list->DeleteItem(stored, false);
        removed.reset(stored);
        if (del.apply) {
            del.apply(*stored, notifications);
        }
    }
    removed.reset();
    // A kind of 0 marks an unused place. DeleteTask passes its own kind and 0 and so sends one
    // notice, while a filter sends two.
    for (const int32_t kind : del.kinds) {
        if (kind != 0) {
            notifications.AddNotification(recordId, kind, kChangeDeleted);
        }
    }
    cache.SendOutChangeNotifications(notifications);
    return 0;
}

int32_t CNimbraDbCache::DeleteTask(int32_t taskId) {
    try {
        CNBRecordDeletion del;
        del.lockType = kItemKindTask;
        del.list = m_pTasks.get();
        del.kinds = {kItemKindTask, 0};
        del.remove = [&](int32_t id) { return m_database.DeleteTaskRecord(id); };
        // Without an apply step only the record itself leaves the cache.
        return NBRunRecordDeletion(*this, taskId, del);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteTask");
        return 1;
    }
}

int32_t CNimbraDbCache::DeleteTestConfig(int32_t configId) {
    try {
        CNBRecordDeletion del;
        del.lockType = kItemKindSystem;
        del.list = m_pSystems.get();
        del.kinds = {kItemKindSystem, kItemKindSystemBase};
        del.remove = [&](int32_t id) { return m_database.DeleteTestConfigRecord(id); };
        return NBRunRecordDeletion(*this, configId, del);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteTestConfig");
        return 1;
    }
}

int32_t CNimbraDbCache::DeleteFilter(int32_t filterId) {
    try {
        CNBRecordDeletion del;
        del.lockType = kItemKindDefectFilter;
        del.list = m_pFilters.get();
        del.kinds = {kItemKindDefectFilter, kItemKindFilterBase};
        del.remove = [&](int32_t id) { return m_database.DeleteFilterRecord(id); };
        // Rules refer to filters by id, so the deleted id has to be replaced in the assignment
        // rules, the project-wide notification rules and the rules of each user.
        del.apply = [&](CItemToZaziz&, CChangeNotificationList&) {
            // -1 matches no issue; 0 would match every one.
            m_pAutoAssignRules->ReplaceFilterID(filterId, -1);
            m_pNotifyRules->ReplaceFilterID(filterId, -1);
            for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
                if (CUser* user = m_pUsers->GetUserAt(i)) {
                    user->GetNotifyRules().ReplaceFilterID(filterId, -1);
                }
            }
        };
        return NBRunRecordDeletion(*this, filterId, del);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteFilter");
        return 1;
    }
}
