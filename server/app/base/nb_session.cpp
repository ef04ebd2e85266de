/*
 * Keeps a session's flags, activity times and cache read lock. GetLockedDbCache takes the lock on
 * first need and later calls reuse it until UnlockDbCache, which GetDbCache also calls before its
 * lookup.
 */
#include "server/app/base/nb_session.h"

#include "common/wire/message.h"
#include "server/cache/locks/db_cache_lock.h"

CNBSession::CNBSession()
    : m_strLoginText("Not Logged In"),
      m_logonTime(CHVBaseDateTime::kKindNow),
      m_lastActivityTime(CHVBaseDateTime::kKindNow),
      m_strClientAddress("unknown") {}

CNBSession::~CNBSession() = default;

// Null means that no answer was produced; the logon handler turns it into status 16.
std::unique_ptr<CNBRequestResponse> CNBSession::HandleRequest(CNBRequest&) {
    return nullptr;
}

void CNBSession::SetFlag(uint32_t bits, bool on) {
    if (on) {
        m_nFlags.fetch_or(bits);
    } else {
        m_nFlags.fetch_and(~bits);
    }
}

void CNBSession::NoteRequestStart(int16_t type) {
    m_lastActivityTime.SetNow();
    m_nLastRequestType = type;
}

bool CNBSession::AcquireCacheReadLock() {
    // Database ID 0 means there is no cache to lock.
    if (GetDatabaseID() == 0) {
        return false;
    }
    if (GetCacheReadLock() != nullptr) {
        return true;
    }
    CHVDbCacheLock* lock = CreateCacheReadLock();
    return lock != nullptr && lock->ReadLock();
}

bool CNBSession::UnlockDbCache() {
    if (CHVDbCacheLock* lock = GetCacheReadLock()) {
        lock->ReleaseLock();
        DeleteCacheReadLock();
    }
    return true;
}

CHalvornDbCacheCore* CNBSession::GetLockedDbCache() {
    if (GetCacheReadLock() == nullptr) {
        AcquireCacheReadLock();
    }
    // A failed attempt keeps its object, so the request does not wait twice.
    CHVDbCacheLock* lock = GetCacheReadLock();
    // The lock object alone proves nothing, since it remains after a failed ReadLock; only
    // IsReader shows that the cache may be handed out.
    return lock != nullptr && lock->IsReader() ? lock->GetBoundCache() : nullptr;
}

CHalvornDbCacheCore* CNBSession::GetDbCache() {
    UnlockDbCache();
    return FindProjectCache(GetDatabaseID());
}
