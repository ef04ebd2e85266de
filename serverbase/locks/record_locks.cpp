/*
 * Grants, checks and releases record locks in the cache's lock list, and keeps the separate
 * project administrator lock. A request's type and record id are normalised first, so that lookups
 * and stored entries use the same pair. The list is then read or changed under a cache lock, which
 * some methods take themselves and others expect from their caller. Two types stand for whole
 * groups that are taken and released together, and the field definitions exclude their parts
 * although the types differ. Release notifications go out only after the guard has ended. The
 * administrator lock uses neither the list nor the cache lock, only its own mutex.
 */
#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <vector>

#include "common/log_hook.h"
#include "model/items/change_notification.h"
#include "model/items/tracked_item.h"
#include "serverbase/locks/cache_lock_test_hooks.h"
#include "serverbase/locks/cache_session_road.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

namespace {

// Configuration is locked per type, not per record: requests for prio 3 and prio 8 both become
// prio 1 and compete for one entry.
constexpr int32_t kConfigurationRecordId = 1;

// Both groups end with fdef, so they exclude each other. With only the workflow group held, a
// request for fldr appends nine entries, meets the held fdef as the tenth member and takes the
// nine back.
constexpr int32_t kWorkflowGroup[] = {NBKindCode("wflw"), NBKindCode("wste"), NBKindCode("wevt"),
                                      NBKindCode("wtrn"), NBKindCode("fdef")};
constexpr int32_t kRelationshipGroup[] = {
    NBKindCode("fldr"), NBKindCode("type"), NBKindCode("prio"), NBKindCode("sevr"),
    NBKindCode("prod"), NBKindCode("comp"), NBKindCode("usta"), NBKindCode("rpro"),
    NBKindCode("vrsn"), NBKindCode("fdef")};

constexpr int32_t kFieldDefinitions = NBKindCode("fdef");
// Each conflicts with the field definitions, and they with each of these.
constexpr int32_t kFieldDefinitionParts[] = {NBKindCode("cudf"), NBKindCode("fldn"),
                                             NBKindCode("fldd"), NBKindCode("eddi")};

// These keep the caller's record id, so different records of one type can be locked at the same
// time.
constexpr int32_t kSingleRecordTypes[] = {
    NBKindCode("dfct"), NBKindCode("user"), NBKindCode("scfg"),
    NBKindCode("task"), NBKindCode("ugrp"), NBKindCode("rprt"),
    NBKindCode("dflt"), NBKindCode("link"), NBKindCode("ntfy")};
// Group members and field definition parts have to be listed here, because their conflicts are
// looked up under record id 1.
constexpr int32_t kConfigurationTypes[] = {
    NBKindCode("wflw"), NBKindCode("wste"), NBKindCode("wevt"), NBKindCode("wtrn"),
    NBKindCode("fdef"), NBKindCode("fldr"), NBKindCode("fldn"), NBKindCode("fldd"),
    NBKindCode("eddi"), NBKindCode("cudf"), NBKindCode("etmp"), NBKindCode("dbop"),
    NBKindCode("aass"), NBKindCode("ldfn"), NBKindCode("scpp"), NBKindCode("type"),
    NBKindCode("prio"), NBKindCode("sevr"), NBKindCode("prod"), NBKindCode("comp"),
    NBKindCode("usta"), NBKindCode("rpro"), NBKindCode("vrsn"), NBKindCode("fres"),
    NBKindCode("reso")};

template <size_t N>
bool IsLockTypeIn(const int32_t (&types)[N], int32_t type) {
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// The types a group lock takes, in order; empty for a type that is no group.
std::span<const int32_t> GroupOf(int32_t type) {
    // Only the first member names its group. A request for wste locks wste alone, yet it is
    // refused while the workflow group is held, because the group has its own wste entry.
    if (type == NBKindCode("wflw")) {
        return kWorkflowGroup;
    }
    if (type == NBKindCode("fldr")) {
        return kRelationshipGroup;
    }
    return {};
}

// The lock that keeps (recordId, type) from being taken, or null.
const CRecordLock* FindBlockingLock(const CRecordLockList& locks, int32_t recordId, int32_t type) {
    // Conflicts across types are looked up before the pair's own entry. A request for cudf is
    // blocked by an fdef entry, also by one that came with a group, while cudf and fldn do not
    // block each other.
    std::vector<int32_t> order;
    if (type == kFieldDefinitions) {
        order.assign(std::begin(kFieldDefinitionParts), std::end(kFieldDefinitionParts));
    } else if (IsLockTypeIn(kFieldDefinitionParts, type)) {
        order.push_back(kFieldDefinitions);
    }
    for (int32_t other : order) {
        if (const CRecordLock* lock = locks.FindLock(kConfigurationRecordId, other)) {
            return lock;
        }
    }
    return locks.FindLock(recordId, type);
}

// The holder is handed out as a copy, because the entry in the list may be removed as soon as the
// guard has ended.
void CopyHolderLock(const CRecordLock* lock, std::unique_ptr<CRecordLock>* holder) {
    if (lock && holder) {
        *holder = std::make_unique<CRecordLock>(*lock);
    }
}

constexpr const char* kInvalidRequestedType = "An invalid lock record type was requested.";
constexpr const char* kInvalidCheckedType = "An invalid lock record type was being checked.";

// Normalises a pair that is about to be checked; an invalid type is logged.
bool NormalizeCheckedType(CHalvornDbCacheCore& cache, int32_t& type, int32_t& recordId) {
    // Both arguments are rewritten in place, so lookups after this call must use them and not the
    // values the caller started with.
    if (cache.IsValidRecordLockType(type, recordId)) {
        return true;
    }
    cache.LogCacheMessage(kLogError, kInvalidCheckedType, 0, -1);
    return false;
}

// kNotChecked stands for an invalid type or a read lock that was not obtained. It is kept apart
// from kFree so that each caller decides how a failed check counts.
enum class LockCheck { kFree, kLocked, kNotChecked };

// locks are the cache's own, read under its read lock.
LockCheck CheckRecordLock(CHalvornDbCacheCore& cache, const CRecordLockList& locks,
                          int32_t recordId, int32_t type, std::unique_ptr<CRecordLock>* holder) {
    // Emptied before the first return, so that a reused pointer does not show the holder of an
    // earlier call.
    if (holder) {
        holder->reset();
    }
    if (!NormalizeCheckedType(cache, type, recordId)) {
        return LockCheck::kNotChecked;
    }
    CHVDbCacheLock lock(&cache);
    if (!lock.ReadLock()) {
        return LockCheck::kNotChecked;
    }
    const CRecordLock* blocking = FindBlockingLock(locks, recordId, type);
    CopyHolderLock(blocking, holder);
    return blocking ? LockCheck::kLocked : LockCheck::kFree;
}

}  // namespace

// Rewrites the pair to the form in which locks are stored: (cust, 42) becomes (user, 42) and
// collides with a lock on that user, while (prio, 42) becomes (prio, 1). An unknown type gives
// false and leaves both values as they were.
bool CHalvornDbCacheCore::NormalizeStandardRecordLockType(int32_t& type, int32_t& recordId) {
    if (type == NBKindCode("cust")) {
        // Customers and users share one lock space.
        type = NBKindCode("user");
        return true;
    }
    if (IsLockTypeIn(kSingleRecordTypes, type)) {
        return true;
    }
    if (IsLockTypeIn(kConfigurationTypes, type)) {
        recordId = kConfigurationRecordId;
        return true;
    }
    return false;
}

// Lookup and append run under one guard. It starts with intention to write and asks for the write
// lock only when there is an entry to add, so a conflict on a single type is answered without it.
// False with an empty holder means that the request failed for another reason than a conflict,
// such as an invalid type or a cache lock not obtained.
bool CHalvornDbCacheCore::GetRecordLockForUserSession(int32_t recordId, int32_t type,
                                                      int32_t userId, int32_t sessionId,
                                                      std::unique_ptr<CRecordLock>* holder) {
    try {
        if (holder) {
            holder->reset();
        }
        if (!IsValidRecordLockType(type, recordId)) {
            LogCacheMessage(kLogError, kInvalidRequestedType, 0, -1);
            return false;
        }
        CHVDbCacheLock lock(this);
        if (!lock.IntentionToWriteLock()) {
            return false;
        }
        std::span<const int32_t> group = GroupOf(type);
        const bool isGroup = !group.empty();
        // A single type becomes a span of one over the already normalised parameter, so both cases
        // share the loop below.
        if (!isGroup) {
            group = std::span<const int32_t>(&type, 1);
        }
        // A group is taken whole or not at all: on a conflict the locks this
        // request added go again, and locks held before stay.
        size_t added = 0;
        bool taken = true;
        for (int32_t member : group) {
            const CRecordLock* conflict = isGroup
                                              ? m_recordLocks.FindLock(recordId, member)
                                              : FindBlockingLock(m_recordLocks, recordId, member);
            if (conflict) {
                CopyHolderLock(conflict, holder);
                taken = false;
                break;
            }
            if (!lock.WriteLock() || !m_recordLocks.Append(std::make_unique<CRecordLock>(
                                         recordId, member, userId, sessionId))) {
                taken = false;
                break;
            }
            // Counts the entries this request appended, which are the first ones of the group in
            // order. With prio locked by somebody, a request for fldr appends fldr and type, stops
            // with a count of 2, and the loop below removes just those two.
            ++added;
        }
        for (size_t i = 0; !taken && i < added; ++i) {
            m_recordLocks.RemoveLock(recordId, group[i], sessionId);
        }
        return taken;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::GetRecordLockForUserSession", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

void CHalvornDbCacheCore::ReleaseRecordLockPrivate(const CHVDbCacheLock& heldGuard,
                                                   int32_t recordId, int32_t type,
                                                   int32_t sessionId) {
    // The list changes only under intention-to-write or write.
    assert(heldGuard.GetWriteState() != 0);
    (void)heldGuard;
    // The test for -1 has to come before the normalisation, which would turn the id of a new
    // configuration record into 1 and so release the lock on that type.
    if (recordId == -1 || !IsValidRecordLockType(type, recordId)) {
        return;
    }
    // Mirrors the request: releasing wflw drops the five entries taken with it, while releasing
    // wste drops that one only.
    std::span<const int32_t> group = GroupOf(type);
    if (group.empty()) {
        m_recordLocks.RemoveLock(recordId, type, sessionId);
        return;
    }
    for (int32_t member : group) {
        m_recordLocks.RemoveLock(recordId, member, sessionId);
    }
}

bool CHalvornDbCacheCore::ReleaseRecordLock(int32_t recordId, int32_t type, int32_t sessionId) {
    if (recordId == -1) {
        return false;
    }
    try {
        {
            // The inner block ends the guard before the notification is sent, since sending is not
            // allowed under a cache lock.
            CHVDbCacheLock lock(this);
            if (!lock.WriteLock()) {
                return false;
            }
            ReleaseRecordLockPrivate(lock, recordId, type, sessionId);
        }
        SendOutChangeNotifications(CChangeNotification(recordId, type, kChangeLockReleased));
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::ReleaseRecordLock", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

bool CHalvornDbCacheCore::ReleaseAllRecordLocksForUserSession(int32_t sessionId) {
    try {
        // Declared outside the guarded block because it is filled under the write lock and sent
        // after it. A session that held nothing sends nothing and still gets true.
        CChangeNotificationList released;
        {
            CHVDbCacheLock lock(this);
            if (!lock.WriteLock()) {
                // The sweep removes them later.
                return false;
            }
            m_recordLocks.RemoveLocksIf([&](const CRecordLock& held) {
                if (held.GetSessionId() != sessionId) {
                    return false;
                }
                // Noted before true is returned, because the entry is gone afterwards.
                released.AddNotification(held.GetRecordId(), held.GetRecordType(),
                                         kChangeLockReleased);
                return true;
            });
        }
        if (released.GetEntryCount() > 0) {
            SendOutChangeNotifications(released);
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::ReleaseAllRecordLocksForUserSession", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// False also covers an invalid type, a read lock not obtained and an exception, so it does not
// prove that the record is free. IsRecordNotLocked gives that answer.
bool CHalvornDbCacheCore::IsRecordLocked(int32_t recordId, int32_t type,
                                         std::unique_ptr<CRecordLock>* holder) {
    try {
        return CheckRecordLock(*this, m_recordLocks, recordId, type, holder) == LockCheck::kLocked;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::IsRecordLocked", 0, GetDatabaseDirectory());
        return false;
    }
}

// Guards deletions: a record counts as free only when the check was made.
bool CHalvornDbCacheCore::IsRecordNotLocked(int32_t recordId, int32_t type) {
    try {
        return CheckRecordLock(*this, m_recordLocks, recordId, type, nullptr) == LockCheck::kFree;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::IsRecordNotLocked", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

bool CHalvornDbCacheCore::IsRecordLockedBy(int32_t recordId, int32_t type, int32_t sessionId) {
    try {
        if (!NormalizeCheckedType(*this, type, recordId)) {
            return false;
        }
        CHVDbCacheLock lock(this);
        // Asks for the pair's own entry only: a session that holds fdef is not reported as holding
        // cudf, although its lock keeps cudf from being taken.
        return lock.ReadLock() && m_recordLocks.IsLockedBySession(recordId, type, sessionId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::IsRecordLockedBy", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// The type is compared as given, without normalising, so locks on customers are found under user
// and not under cust. List positions run from 1 up to and including the count.
void CHalvornDbCacheCore::CollectLockedRecordIds(int32_t type, std::vector<int32_t>& ids) const {
    ids.clear();
    for (int32_t i = 1; i <= m_recordLocks.GetEntryCount(); ++i) {
        const CRecordLock* lock = m_recordLocks.GetAt(i);
        if (lock != nullptr && lock->GetRecordType() == type) {
            ids.push_back(lock->GetRecordId());
        }
    }
    std::sort(ids.begin(), ids.end());
}

bool CHalvornDbCacheCore::IsRecordNewOrLockedByUserSession(int32_t recordId, int32_t type,
                                                           int32_t sessionId) {
    // Normalising a copy keeps the caller's -1 visible for the test below; for a configuration
    // type it would otherwise have become 1. An invalid type is refused even for a new record.
    int32_t lockedId = recordId;
    if (!NormalizeCheckedType(*this, type, lockedId)) {
        return false;
    }
    return recordId == -1 || m_recordLocks.IsLockedBySession(lockedId, type, sessionId);
}

void CHalvornDbCacheCore::SetProjectAdminLock(int32_t sessionId, int32_t userId) {
    // Built before the mutex is taken, which keeps the allocation outside it. A lock already set
    // is replaced without a check.
    auto lock = std::make_unique<CRecordLock>(kConfigurationRecordId, 0, userId, sessionId);
    std::lock_guard<std::mutex> guard(m_adminLockMutex);
    m_pProjectAdminLock = std::move(lock);
}

int32_t CHalvornDbCacheCore::GetProjectAdminLockUserID() const {
    std::lock_guard<std::mutex> guard(m_adminLockMutex);
    return m_pProjectAdminLock ? m_pProjectAdminLock->GetUserId() : 0;
}

// Each getter takes the mutex by itself, so a user id and a session id read by two calls may
// belong to different locks if one was set in between.
int32_t CHalvornDbCacheCore::GetProjectAdminLockSessionID() const {
    std::lock_guard<std::mutex> guard(m_adminLockMutex);
    return m_pProjectAdminLock ? m_pProjectAdminLock->GetSessionId() : 0;
}

void CHalvornDbCacheCore::ClearProjectAdminLock() {
    std::lock_guard<std::mutex> guard(m_adminLockMutex);
    m_pProjectAdminLock.reset();
}

void CHalvornDbCacheCore::ReleaseProjectAdminLockForSession(int32_t sessionId) {
    // Comparison and reset share one hold of the mutex, so a lock that another session sets
    // meanwhile is not dropped.
    std::lock_guard<std::mutex> guard(m_adminLockMutex);
    if (m_pProjectAdminLock && m_pProjectAdminLock->GetSessionId() == sessionId) {
        m_pProjectAdminLock.reset();
    }
}

// The session manager is asked with no cache lock held (it takes its own
// mutex, which comes before the cache's), so the list may change meanwhile:
// only locks that existed before the question go, because a gone session's
// id may have been given to a new session that has taken locks since.
void CHalvornDbCacheCore::CleanUpLocksOfDeadSessions() {
    try {
        std::vector<int32_t> sessions;
        uint64_t askedUpTo = 0;
        {
            CHVDbCacheLock lock(this);
            if (!lock.ReadLock()) {
                return;
            }
            // Collects each session id once, so a session with many locks is asked about a single
            // time.
            for (int32_t i = 1; i <= m_recordLocks.GetEntryCount(); ++i) {
                const int32_t session = m_recordLocks.GetAt(i)->GetSessionId();
                if (std::find(sessions.begin(), sessions.end(), session) == sessions.end()) {
                    sessions.push_back(session);
                }
            }
            // Read under the same guard as the ids. If this is 120, an entry appended later has a
            // higher number and survives the sweep, even when its session id is among the gone
            // ones.
            askedUpTo = m_recordLocks.GetLastSequence();
        }
        CNBCacheSessionRoad* road = GetCacheSessionRoad();
        std::vector<int32_t> gone;
        for (int32_t session : sessions) {
            // With no road set, the sessions collected above all count as gone.
            if (!road || !road->FindUserSessionUsingCookie(session)) {
                gone.push_back(session);
            }
        }
        if (gone.empty()) {
            return;
        }
        // Lets a test hold the sweep between the answer and the write lock, where the list can
        // change.
        NBCacheStepPoint(kStepSweepAsked);
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock()) {
            return;
        }
        m_recordLocks.RemoveLocksIf([&](const CRecordLock& held) {
            return held.GetListSequence() <= askedUpTo &&
                   std::find(gone.begin(), gone.end(), held.GetSessionId()) != gone.end();
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::CleanUpLocksOfDeadSessions", 0,
                           GetDatabaseDirectory());
    }
}
