/*
 * Lets a test read back from public fields what was called on a session. Notifications, the
 * timeout reason and the number of cache locks created are recorded, and the admin lock is a plain
 * flag that can always be taken. The cache pointer passed in serves both the lock and the project
 * lookup; it is not owned and must outlive the session.
 */
#pragma once
// A session of a chosen kind and project for the session base's and the
// session manager's tests: it records what the manager did to it and reads
// through a real cache lock on the cache it is given.

#include <memory>

#include "model/items/change_notification.h"
#include "serverbase/app/nb_session.h"
#include "serverbase/app/user_session_mgr.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_session_test {

// Global, because it is read after the sessions are gone. Nothing here resets it, so a test has to
// set it or compare with an earlier value.
inline int g_nDeleted = 0;

class FakeSession : public CNBSession, public CNBServerDbAdminLockHolder {
public:
    FakeSession(uint32_t flags, int32_t project, int32_t cookie,
                CHalvornDbCacheCore* cache = nullptr)
        : m_nProject(project), m_pCache(cache) {
        SetFlag(flags, true);
        SetSessionID(cookie);
    }
    ~FakeSession() override {
        // Done in this body because the lock overrides and m_pLock still exist here; they are gone
        // once the base destructor runs.
        UnlockDbCache();
        ++g_nDeleted;
    }
    int32_t GetDatabaseID() override { return m_nProject; }
    bool IsReportBugSession() const override { return HasFlag(kFlagReportBug); }
    void HandleWebTimeout(int32_t reason) override { m_nTimeoutReason = reason; }
    void HandleNonWebLogout() override {}
    void HandleChangeNotifications(const CChangeNotificationList& list) override {
        m_nNotified += static_cast<int32_t>(list.GetCount());
    }
    void HandleChangeNotification(const CChangeNotification&) override { ++m_nNotified; }
    void ReleaseCacheReadLock() override { UnlockDbCache(); }
    void ReleaseAllLocks() override {}
    void GetDatabaseAndUserName(CNBString&, CNBString&) override {}
    bool IsEditing() override { return m_bEditing; }
    CHVDbCacheLock* GetCacheReadLock() override { return m_pLock.get(); }
    CHVDbCacheLock* CreateCacheReadLock() override {
        ++m_nLocksCreated;
        // Replaces and destroys an earlier lock, so pointers to that one become invalid.
        m_pLock = std::make_unique<CHVDbCacheLock>(m_pCache);
        return m_pLock.get();
    }
    void DeleteCacheReadLock() override { m_pLock.reset(); }
    bool SetServerDbAdminLock(bool held) override {
        m_bAdminLock = held;
        return true;
    }
    bool HasServerDbAdminLock() const override { return m_bAdminLock; }

    int32_t m_nProject;
    CHalvornDbCacheCore* m_pCache;
    std::unique_ptr<CHVDbCacheLock> m_pLock;
    int32_t m_nLocksCreated = 0;
    // Keeps 99 until HandleWebTimeout stores a reason.
    int32_t m_nTimeoutReason = 99;
    int32_t m_nNotified = 0;
    bool m_bEditing = false;
    bool m_bAdminLock = false;

protected:
    CHalvornDbCacheCore* FindProjectCache(int32_t) override { return m_pCache; }
};

}  // namespace nb_session_test
