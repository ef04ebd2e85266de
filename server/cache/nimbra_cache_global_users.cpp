// The account server's global users merged into a project's users: once
// with the full list after the project is loaded, then with the changes the
// server's update state holds, as the maintenance thread asks. The account
// data, password included, stays in memory: the project database stores no
// login password, and nothing here logs one.

#include <memory>

#include "common/log_hook.h"
#include "common/sync/mutex_mgr.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "server/cache/cache_server_road.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// Keeps a project's cached users in step with the account server's global users, either by
// replacing the whole global list or by applying changed entries to it. ProcessGlobalUserChanges
// fetches the changes made since the stored stamp, has them merged, and moves the stamp forward
// when the merge succeeds. Both merges pair users through one lookup, hand each pair to
// UpdateCacheUserFromGlobalUser, and gather notifications that go out once the cache guard is
// gone. Locks are taken in the order global-user mutex (in the change pass), cache write lock,
// database lock.
constexpr int32_t kSortByLoginName = 3;
constexpr int32_t kGlobalUserMutexMaxWaitMs = 60000;
constexpr const char* kNoWriteLock = "Unable to GetCacheWriteLock to update global user list";
constexpr const char* kNoDatabaseLock = "Unable to GetDatabaseLock to update global user list";
constexpr const char* kUserFailed =
    "An error was encountered trying to process global user changes for user with name: ";

// The write lock, then the database lock; a failure is logged.
bool TakeGlobalUserLocks(CHVDbCacheLock& lock, const char* directory) {
    // The guard belongs to the caller. If the second lock fails, the write lock already taken
    // stays with the guard, so a caller must leave its scope on false, as both callers do by
    // returning.
    if (!lock.WriteLock()) {
        LogServerMessage(kLogError, kNoWriteLock, 0, directory);
        return false;
    }
    if (!lock.ObtainDatabaseLock()) {
        LogServerMessage(kLogError, kNoDatabaseLock, 0, directory);
        return false;
    }
    return true;
}

// By login name, then by the former login names.
const CHVUser* FindGlobalUserFor(const CUser& user, const CHVUserList& byLogin,
                                 const CHVUserList& globals) {
    const char* login = user.GetLoginName().GetText();
    // A current login wins over a former one. A project user still stored as "build1" is found
    // after the global login became "build2", provided "build1" is kept as a former name and no
    // other global user has it now.
    if (const CHVUser* global = byLogin.FindUserByLoginName(login)) {
        return global;
    }
    ArrayIndexT index = 0;
    return globals.FindUserByOldUsername(login, index);
}

}  // namespace

void CNimbraDbCache::AddUserChangedNotifications(const CUser& user,
                                                 CChangeNotificationList& notifications) {
    // One user yields two entries with the same record id: a customer with id 7 is announced once
    // under the customer kind and once under the "usrb" kind.
    notifications.AddNotification(
        user.GetRecordID(), user.IsCustomer() ? kItemKindCustomer : kItemKindUser, kChangeChanged);
    notifications.AddNotification(user.GetRecordID(), NBKindCode("usrb"), kChangeChanged);
}

// The result tells whether the step succeeded, while changed tells whether a notification is due.
// As changed is set before the save, false can come back together with changed set.
bool CNimbraDbCache::UpdateCacheUserFromGlobalUser(CUser* user, const CHVUser* global,
                                                   bool& changed) {
    changed = false;
    if (user == nullptr) {
        return false;
    }
    try {
        if (global == nullptr || global->IsDeleted()) {
            // A user without a global counterpart is disabled, not removed. One that is neither
            // global nor has a login name is left as it is.
            if (user->IsGlobal() || !user->GetLoginName().IsEmpty()) {
                user->SetEnabled(false);
                changed = true;
            }
            return true;
        }
        // Must be compared before TakeGlobalUserData, which alters the user. Equal data spares the
        // database write; otherwise a positive result from SaveUserRecord means success.
        const bool sameData = global->HasSameData(*user);
        user->TakeGlobalUserData(global, !sameData);
        changed = true;
        return sameData || m_database.SaveUserRecord(user, false) > 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "UpdateCacheUserFromGlobalUser", 0, GetDatabaseDirectory());
        return false;
    }
}

// Merges a partial list that the caller keeps owning. An empty list counts as success, which lets
// ProcessGlobalUserChanges advance its stamp.
bool CNimbraDbCache::UpdateFromGlobalUserChangeList(const CHVUserList* changed) {
    if (m_pGlobalUsers == nullptr || changed == nullptr) {
        return false;
    }
    if (changed->GetCount() == 0) {
        return true;
    }
    CChangeNotificationList notifications;
    bool ok = true;
    try {
        CHVDbCacheLock lock(this);
        if (!TakeGlobalUserLocks(lock, GetDatabaseDirectory())) {
            return false;
        }
        m_pGlobalUsers->UpdateUsersFrom(*changed, nullptr);
        const std::unique_ptr<CHVUserList> byLogin =
            changed->CreateSortedView(kSortByLoginName, kSortAscending, nullptr);
        const int32_t changedCount = static_cast<int32_t>(changed->GetCount());
        int32_t processed = 0;
        for (ArrayIndexT i = 1; i <= m_pUsers->GetCount() && processed < changedCount; ++i) {
            CUser* user = m_pUsers->GetUserAt(i);
            if (user == nullptr || user->IsDeleted()) {
                continue;
            }
            const CHVUser* global = FindGlobalUserFor(*user, *byLogin, *changed);
            // In a partial list, absence means "not changed". Passing the null on would disable
            // every project user the server did not mention.
            if (global == nullptr) {
                continue;
            }
            ++processed;
            bool userChanged = false;
            // A failure ends the walk. If the second matched user cannot be saved, the first is
            // still announced, and the false result keeps the old stamp, so a later pass asks for
            // the same changes again.
            if (!UpdateCacheUserFromGlobalUser(user, global, userChanged)) {
                CNBString text(kUserFailed);
                CNBString name;
                user->GetFullNameFirstLast(name);
                text.Append(name);
                LogServerMessage(kLogError, text.GetText(), 0, GetDatabaseDirectory());
                ok = false;
                break;
            }
            if (userChanged) {
                AddUserChangedNotifications(*user, notifications);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "UpdateFromGlobalUserChangeList", 0, GetDatabaseDirectory());
        ok = false;
    }
    // After the guard has gone: nothing is sent under a cache lock.
    SendOutChangeNotifications(notifications);
    return ok;
}

// On true this object owns globalUsers; on false, from a null list or a lock not obtained,
// ownership stays with the caller. Errors with single users are logged and do not change the
// result, because the new list is already in place.
bool CNimbraDbCache::UpdateGlobalUserList(CHVUserList* globalUsers) {
    if (globalUsers == nullptr) {
        return false;
    }
    CChangeNotificationList notifications;
    std::unique_ptr<CHVUserList> previous;
    {
        CHVDbCacheLock lock(this);
        if (!TakeGlobalUserLocks(lock, GetDatabaseDirectory())) {
            return false;
        }
        // The old list is moved out so that it can be destroyed after the guard's scope, which
        // shortens the time the locks are held.
        previous = std::move(m_pGlobalUsers);
        m_pGlobalUsers.reset(globalUsers);
        try {
            const std::unique_ptr<CHVUserList> byLogin =
                m_pGlobalUsers->CreateSortedView(kSortByLoginName, kSortAscending, nullptr);
            for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
                CUser* user = m_pUsers->GetUserAt(i);
                if (user == nullptr) {
                    continue;
                }
                bool userChanged = false;
                // The lookup may give null here on purpose: this list is complete, so a user
                // missing from it has lost its account and gets disabled. A failing user is logged
                // and the walk goes on.
                if (!UpdateCacheUserFromGlobalUser(
                        user, FindGlobalUserFor(*user, *byLogin, *m_pGlobalUsers), userChanged)) {
                    CNBString text(kUserFailed);
                    text.Append(user->GetLoginName());
                    LogServerMessage(kLogError, text.GetText(), 0, GetDatabaseDirectory());
                }
                if (userChanged) {
                    AddUserChangedNotifications(*user, notifications);
                }
            }
        } catch (...) {
            LogUnexpectedError(kLogError, "UpdateGlobalUserList", 0, GetDatabaseDirectory());
        }
    }
    try {
        previous.reset();
        SendOutChangeNotifications(notifications);
    } catch (...) {
        LogUnexpectedError(kLogError, "UpdateGlobalUserList Cleanup", 0, GetDatabaseDirectory());
    }
    return true;
}

// True means that changes were fetched and merged; false covers "nothing to do" as well as a
// failure. A timeout of 0 is kept, while -1 or 70000 becomes 60000.
bool CNimbraDbCache::ProcessGlobalUserChanges(int32_t timeoutMs) {
    // Every wait has a bound: a holder stuck past it lets the next pass try.
    if (timeoutMs < 0 || timeoutMs > kGlobalUserMutexMaxWaitMs) {
        timeoutMs = kGlobalUserMutexMaxWaitMs;
    }
    CNBMutexMgr guard(&m_globalUserMutex);
    if (!guard.GetLock(timeoutMs)) {
        LogServerMessage(kLogUnusualActivity,
                         "Could not get lock to check for and/or process global user updates.", 0,
                         GetDatabaseDirectory());
        return false;
    }
    try {
        CNBCacheServerRoad* road = GetCacheServerRoad();
        // Read while the mutex is held, so two passes cannot start from the same stamp and merge
        // the same changes twice.
        const CHVDateTime since = GetGlobalUserUpdateStamp();
        if (road == nullptr || !road->IsUpdateNeeded(since)) {
            return false;
        }
        CHVDateTime stamp;
        const std::unique_ptr<CHVUserList> changed = road->CloneChangedUserList(since, stamp);
        if (changed && UpdateFromGlobalUserChangeList(changed.get())) {
            // Stored after the merge only. Moving it earlier would lose the changes of a failed
            // merge, since the next request starts from this stamp.
            SetGlobalUserUpdateStamp(stamp);
            return true;
        }
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ProcessGlobalUserChanges", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

void CNimbraDbCache::SetGlobalUserUpdateStamp(const CHVDateTime& when) {
    // The stamp has its own small mutex, so reading or setting it needs no cache lock.
    std::lock_guard<std::mutex> guard(m_globalUserStampMutex);
    m_globalUserUpdateTime = when;
}

CHVDateTime CNimbraDbCache::GetGlobalUserUpdateStamp() {
    std::lock_guard<std::mutex> guard(m_globalUserStampMutex);
    return m_globalUserUpdateTime;
}

bool CNimbraDbCache::FindGlobalUserByLoginName(const char* loginName) {
    try {
        CHVDbCacheLock lock(this);
        // ReadLock comes first in the chain, so the list pointer is looked at only under the lock.
        // Former login names do not count here, unlike in GetGlobalUserIdByLoginName.
        return lock.ReadLock() && m_pGlobalUsers != nullptr && loginName != nullptr &&
               m_pGlobalUsers->FindUserByLoginName(loginName) != nullptr;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::FindGlobalUserByLoginName(...)", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

int32_t CNimbraDbCache::GetGlobalUserIdByLoginName(const char* loginName) {
    try {
        CHVDbCacheLock lock(this);
        // -1 stands for an unknown name and also for a failed lock, a missing list or an
        // exception.
        if (!lock.ReadLock() || m_pGlobalUsers == nullptr || loginName == nullptr) {
            return -1;
        }
        const CHVUser* global = m_pGlobalUsers->FindUserByLoginName(loginName);
        ArrayIndexT index = 0;
        if (global == nullptr) {
            global = m_pGlobalUsers->FindUserByOldUsername(loginName, index);
        }
        return global != nullptr ? global->GetRecordID() : -1;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::GetGlobalUserIdByLoginName(...)", 0,
                           GetDatabaseDirectory());
        return -1;
    }
}

std::unique_ptr<CUser> CNimbraDbCache::GetUserCopy(int32_t userId) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return nullptr;
        }
        const auto* user = dynamic_cast<const CUser*>(m_pUsers->FindItemByRecordID(userId));
        // The caller gets its own copy because the cached user may change once the read lock is
        // released. A missing id, or an item that is no CUser, gives null.
        return user != nullptr ? user->CreateCopy() : nullptr;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::GetUserCopy(...)", 0,
                           GetDatabaseDirectory());
        return nullptr;
    }
}
