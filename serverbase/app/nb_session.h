#pragma once
// CNBSession: what every session of a server shares (user, administration
// and server sessions of the issue server, the account server's sessions):
// the session mutex that the serving connection thread holds, the flags word,
// the ids and times the session manager reads, the back pointers set at
// logon, the per-request read lock on the session's project cache, and the
// virtual operations through which threads, the session manager and the
// caches talk to any session.
//
//     if (CHalvornDbCacheCore* cache = session.GetLockedDbCache()) {
//         ...   // read; the dispatcher calls UnlockDbCache after the request
//     }
//
// The lock object itself belongs to the derived session (GetCacheReadLock,
// CreateCacheReadLock, DeleteCacheReadLock), which knows its cache's kind.

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"
#include "serverbase/app/hv_thread.h"

class CChangeNotification;
class CChangeNotificationList;
class CHalvornDbCacheCore;
class CHalvornServerDB;
class CHVDbCacheLock;
class CNBRequest;
class CNBRequestResponse;
class CNBUserSessionMgr;

class CNBSession : public CHVThreadSession {
public:
    // Flag bits.
    static constexpr uint32_t kFlagWeb = 0x1;
    static constexpr uint32_t kFlagReportBug = 0x2;
    static constexpr uint32_t kFlagAddIn = 0x4;
    static constexpr uint32_t kFlagSoap = 0x8;
    static constexpr uint32_t kFlagLookupsChanged = 0x10;
    static constexpr uint32_t kFlagNotificationsWaiting = 0x20;
    static constexpr uint32_t kFlagTarnwell = 0x40;
    static constexpr uint32_t kFlagServerSession = 0x01000000;
    static constexpr uint32_t kFlagLogoffRequested = 0x04000000;
    static constexpr uint32_t kFlagUserSession = 0x10000000;
    static constexpr uint32_t kFlagAdminSession = 0x20000000;
    static constexpr uint32_t kFlagEndsWithConnection = 0x40000000;

    static constexpr int32_t kReadLockTimeoutMs = 30000;

    CNBSession();
    ~CNBSession() override;
    CNBSession(const CNBSession&) = delete;
    CNBSession& operator=(const CNBSession&) = delete;

    // Virtual operations in their slot order.
    virtual int32_t GetDatabaseID() = 0;
    bool IsReportBugSession() const override = 0;
    // reason: 0 inactivity, 1 replaced by a new logon, 3 project unloaded,
    // -1 server shutdown.
    virtual void HandleWebTimeout(int32_t reason) = 0;
    void HandleNonWebLogout() override = 0;
    virtual void HandleChangeNotifications(const CChangeNotificationList& list) = 0;
    virtual void HandleChangeNotification(const CChangeNotification& notification) = 0;
    void ReleaseCacheReadLock() override = 0;
    void ReleaseAllLocks() override = 0;
    virtual void GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) = 0;
    virtual bool IsEditing() { return false; }
    // The response is the caller's; null when the session has none.
    virtual std::unique_ptr<CNBRequestResponse> HandleRequest(CNBRequest& request);
    virtual CHVDbCacheLock* GetCacheReadLock() = 0;
    // Kept until DeleteCacheReadLock; null when the project has no cache.
    virtual CHVDbCacheLock* CreateCacheReadLock() = 0;
    virtual void DeleteCacheReadLock() = 0;

    // True while the session holds a read lock on its project's cache.
    bool AcquireCacheReadLock();
    // Releases a kept read lock; always true.
    bool UnlockDbCache();
    // Sends a progress text to the client ahead of the response; false
    // without a connection thread.
    bool SendStatusMessage(const char* text);

    // What the connection thread asks of its session.
    int32_t GetSessionId() const override { return m_nSessionId; }
    uint32_t GetSessionFlags() const override { return m_nFlags.load(); }
    void SetSessionFlags(uint32_t flags) override { m_nFlags.store(flags); }
    void ClearThread() override { m_pThread = nullptr; }
    void UnlockSessionMutex() override { m_mutexSession.Unlock(); }
    // The login text as the user; the project is the derived session's.
    void GetLogNames(CNBString& project, CNBString& user) const override;
    // The cache, read-locked for the rest of the request; null when the lock
    // could not be had (not tried again before UnlockDbCache).
    CHalvornDbCacheCore* GetLockedDbCache();
    // The cache without a read lock (a held one is given up first).
    CHalvornDbCacheCore* GetDbCache();

    // The status and the message of a cache save's error code; the text is
    // left as it is for the relational-database codes.
    uint8_t GetRecordErrorText(int32_t code, CNBString& text) const;

    CNBMutex& GetSessionMutex() { return m_mutexSession; }
    uint32_t GetFlags() const { return m_nFlags.load(); }
    bool HasFlag(uint32_t bits) const { return (m_nFlags.load() & bits) != 0; }
    // Other threads set bits (the logoff request), so changes are atomic.
    void SetFlag(uint32_t bits, bool on);
    bool IsWebSession() const { return HasFlag(kFlagWeb); }
    bool IsSoapSession() const { return HasFlag(kFlagSoap); }
    bool IsUserSession() const { return HasFlag(kFlagUserSession); }
    bool IsAdminSession() const { return HasFlag(kFlagAdminSession); }

    const CNBString& GetLoginText() const { return m_strLoginText; }
    void SetLoginText(const char* text) { m_strLoginText = text; }
    int32_t GetSessionID() const { return m_nSessionId; }
    void SetSessionID(int32_t id) { m_nSessionId = id; }
    const CHVDateTime& GetLogonTime() const { return m_logonTime; }
    const CHVDateTime& GetLastActivityTime() const { return m_lastActivityTime; }
    void SetLastActivityTime(const CHVDateTime& time) { m_lastActivityTime = time; }
    // The start of a request: activity now, and the request's type.
    void NoteRequestStart(int16_t type);
    int16_t GetLastRequestType() const { return m_nLastRequestType; }
    int32_t GetUserRecordID() const { return m_nUserRecordId; }
    void SetUserRecordID(int32_t id) { m_nUserRecordId = id; }
    const CNBString& GetClientAddress() const { return m_strClientAddress; }
    void SetClientAddress(const char* address) { m_strClientAddress = address; }

    CHalvornServerDB* GetServerDB() const { return m_pServerDb; }
    void SetServerDB(CHalvornServerDB* serverDb) { m_pServerDb = serverDb; }
    CNBUserSessionMgr* GetUserSessionMgr() const { return m_pSessionMgr; }
    void SetUserSessionMgr(CNBUserSessionMgr* manager) { m_pSessionMgr = manager; }
    CHVThreadMgr* GetThreadMgr() const { return m_pThreadMgr; }
    void SetThreadMgr(CHVThreadMgr* manager) { m_pThreadMgr = manager; }
    CHVThread* GetThread() const { return m_pThread; }
    void SetThread(CHVThread* thread) { m_pThread = thread; }

protected:
    // The loaded cache of the project from the session's server database;
    // null without a server database or a loaded project. Only the derived
    // session knows the cache's kind.
    virtual CHalvornDbCacheCore* FindProjectCache(int32_t projectId) = 0;

private:
    CNBMutex m_mutexSession;
    std::atomic<uint32_t> m_nFlags{0};
    CNBString m_strLoginText;
    int32_t m_nSessionId = 0;
    CHVDateTime m_logonTime;
    CHVDateTime m_lastActivityTime;
    CHalvornServerDB* m_pServerDb = nullptr;
    CNBUserSessionMgr* m_pSessionMgr = nullptr;
    CHVThreadMgr* m_pThreadMgr = nullptr;
    CHVThread* m_pThread = nullptr;
    int32_t m_nUserRecordId = 0;
    CNBString m_strClientAddress;
    int16_t m_nLastRequestType = 0;
};
