#pragma once
// CKHSession: what the account server's sessions share on the session base:
// the account cache they read and save through, and the texts of the
// cache's save codes. Nothing of a project cache is used here.
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "server/app/base/nb_session.h"

class CHVUser;
class CKeyholmDbCache;
class CKHConnectedProductList;
class CNBPasswordOptions;

class CKHSession : public CNBSession {
public:
    CKHSession() = default;
    ~CKHSession() override;

    // The status of a save code and its message.
    virtual uint8_t GetSaveErrorResult(int32_t code, CNBString& text);
    // The must-change flag, or a password at least the expiry period old in
    // whole days (a period of 0 never expires).
    static bool IsPasswordChangeRequired(const CHVUser& user, const CNBPasswordOptions& options,
                                         const CHVBaseDateTime& now);

    // Null: no usable account database.
    CKeyholmDbCache* GetKHDbCache() const { return m_pDbCache; }
    void SetKHDbCache(CKeyholmDbCache* cache) { m_pDbCache = cache; }

    // ---- the session base's operations; an account session has no
    // project, no web pages and no change notifications.
    int32_t GetDatabaseID() override { return 0; }
    bool IsReportBugSession() const override { return false; }
    void HandleWebTimeout(int32_t /*reason*/) override {}
    void HandleNonWebLogout() override {}
    void HandleChangeNotifications(const CChangeNotificationList& /*list*/) override {}
    void HandleChangeNotification(const CChangeNotification& /*notification*/) override {}
    void ReleaseCacheReadLock() override {}
    void ReleaseAllLocks() override {}
    void GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) override;
    CHVDbCacheLock* GetCacheReadLock() override { return nullptr; }
    CHVDbCacheLock* CreateCacheReadLock() override { return nullptr; }
    void DeleteCacheReadLock() override {}

protected:
    CHalvornDbCacheCore* FindProjectCache(int32_t /*projectId*/) override { return nullptr; }

private:
    CKeyholmDbCache* m_pDbCache = nullptr;
};
