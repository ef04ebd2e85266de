#pragma once
// CNBUserSessionMgr: the one registry of a server's live sessions (user,
// administration and server sessions). It hands out session cookies, finds
// sessions by cookie or user, counts and lists them, times web and SOAP
// sessions out, logs out the sessions of an unloaded project, fans change
// notifications out to the sessions of a project, and guards the
// server-database administration lock.
//
//     const int32_t cookie = manager.GenerateSessionCookie(projectId);
//     session->SetSessionID(cookie);
//     if (!manager.Add(session)) ...              // the server was busy
//     (a logon refused before Add: manager.ReleaseSessionCookie(cookie))
//     ...
//     manager.Remove(session);                     // the caller deletes it
//
// The list does not own its sessions, except that the time-out and logout
// operations delete the sessions they remove. Every operation takes the
// manager mutex with a bound; the order is the manager mutex, then a
// session's own mutex, never the reverse, and no session is timed out while
// the manager mutex is held.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "serverbase/app/hv_thread.h"
#include "serverbase/locks/cache_session_road.h"

class CChangeNotification;
class CChangeNotificationList;
class CHVBaseDateTime;
class CHVDateTime;
class CNBDropdownData;
class CNBSession;

// The server-database administration lock lives in the administration
// session; the manager sets and reads it through this face.
class CNBServerDbAdminLockHolder {
public:
    virtual ~CNBServerDbAdminLockHolder() = default;
    // False when the flag cannot be set.
    virtual bool SetServerDbAdminLock(bool held) = 0;
    virtual bool HasServerDbAdminLock() const = 0;
};

class CNBUserSessionMgr : public CHVThreadSessionMgr {
public:
    static constexpr int32_t kDefaultLockSessionMs = 5000;
    // How long a time-out tries a session's own mutex before it marks it.
    static constexpr int32_t kTrySessionMs = 100;

    CNBUserSessionMgr();
    ~CNBUserSessionMgr() override;
    CNBUserSessionMgr(const CNBUserSessionMgr&) = delete;
    CNBUserSessionMgr& operator=(const CNBUserSessionMgr&) = delete;

    // A new cookie: the high part in the high 16 bits, random low bits that
    // are never 0 and neither a live session's nor one handed out and not
    // yet added or released. 0 when none could be made.
    int32_t GenerateSessionCookie(int32_t highPart);
    // A handed-out cookie whose session will not be added.
    void ReleaseSessionCookie(int32_t cookie);
    // False when the manager is busy or a live session has the same id. The
    // session's cookie is no longer held for it either way.
    bool Add(CNBSession* session);
    void Remove(CNBSession* session);
    void RemoveSession(CHVThreadSession* session) override;
    // The threads' manager, which logs off a busy non-web session.
    void SetThreadMgr(CHVThreadMgr* threads) { m_pThreadMgr = threads; }
    // The session with its own mutex taken (the caller unlocks it), or null.
    CNBSession* LockUserSessionUsingCookie(int32_t cookie, int32_t sessionTimeoutMs = -1);
    // The cookie when a session has it, else 0.
    int32_t FindUserSessionUsingCookie(int32_t cookie);
    bool IsSessionEditing(int32_t cookie);
    int32_t FindUserSessionUsingUserRecordID(int32_t userRecordId, int32_t databaseId,
                                             bool skipAddIn, bool skipTarnwell, bool skipSoap);
    int32_t GetCountOfWebSessions();
    int32_t GetCountOfSoapSessions();
    int32_t GetDropdownOfWebSessions(CNBDropdownData& dropdown, int32_t databaseId);
    int32_t GetDropdownOfNonWebSessions(CNBDropdownData& dropdown, int32_t databaseId);
    int32_t GetCountOfAdminSessions();
    int32_t GetCountOfSessionsUsingDB(int32_t databaseId);
    int32_t GetCountOfSessions();
    // 0 done, -1 not done (none, not web or SOAP, or busy and marked).
    int32_t TimeoutWebSession(int32_t cookie, int32_t reason);
    int32_t TimeoutWebSessionsInactiveSince(const CHVBaseDateTime& limit, int32_t reason);
    int32_t TimeoutSoapSessionsInactiveSince(const CHVBaseDateTime& limit, int32_t reason);
    // Ends the sessions of an unloaded project: idle web and SOAP sessions
    // here, busy ones when free, others through their threads. Their count.
    int32_t LogoutSessionsUsingDB(int32_t databaseId);
    // databaseId 0: every user session.
    void HandleChangeNotification(const CChangeNotification& notification, int32_t databaseId);
    void HandleChangeNotifications(const CChangeNotificationList* list, int32_t databaseId);
    bool GetClientIPAddr(int32_t cookie, CNBString& address);
    // 0 granted, 1 refused, 2 other sessions are registered.
    int32_t GetServerDbAdminLockFor(CNBSession* adminSession);
    bool DoesSessionHaveLock(CNBSession* adminSession, bool& held);
    bool ReleaseTheServerDbAdminLock(CNBSession* adminSession);
    CNBSession* GetAdminSessionWithServerDbAdminLock(bool& error);
    void GenerateReportString(CNBString& text);
    bool GetExistingAdminSessionInfo(bool& web, int32_t& cookie, CNBString& sessionText,
                                     CNBString& clientAddress, CHVDateTime& logonTime,
                                     CHVDateTime& lastActivityTime);
    bool GetExistingUserSessionInfo(int32_t cookie, bool& web, CNBString& sessionText,
                                    CNBString& clientAddress, CHVDateTime& logonTime,
                                    CHVDateTime& lastActivityTime);

    // Makes this manager the one the project caches notify (null: none).
    void InstallAsCacheSessionRoad();
    static void UninstallCacheSessionRoad();

private:
    class CCacheRoad : public CNBCacheSessionRoad {
    public:
        explicit CCacheRoad(CNBUserSessionMgr& manager) : m_manager(manager) {}
        void HandleChangeNotifications(const CChangeNotificationList& list,
                                       int32_t projectId) override;
        void HandleChangeNotification(const CChangeNotification& notification,
                                      int32_t projectId) override;
        bool FindUserSessionUsingCookie(int32_t sessionId) override;

    private:
        CNBUserSessionMgr& m_manager;
    };

    // Takes the manager mutex; a failure is logged with the operation's name.
    bool Lock(CNBMutexMgr& guard, int32_t timeoutMs, const char* operation);
    // Takes it in bounded waits until it has it, logging each time-out.
    void LockWithoutLimit(CNBMutexMgr& guard, const char* operation);
    // Null when none matches. Under the mutex.
    CNBSession* FindLocked(int32_t cookie) const;
    bool IsLiveCookieLocked(int32_t cookie) const;
    // Drops the hold on the cookie, and holds older than a logon can take.
    void ReleaseCookieLocked(int32_t cookie);
    // The sessions that match, each also appended to the pop-up list when
    // one is given.
    int32_t CountWhere(const char* operation, const std::function<bool(CNBSession&)>& match,
                       CNBDropdownData* dropdown = nullptr);
    void EraseLocked(CNBSession* session);
    void IndexLocked(CNBSession* session);
    void UnindexLocked(CNBSession* session);
    int32_t TimeoutInactiveSince(const CHVBaseDateTime& limit, int32_t reason, uint32_t kindBit,
                                 const char* operation);
    // Ends each session: its time-out, then deletion, one failure not
    // stopping the rest.
    static void EndSessions(std::vector<CNBSession*>& sessions, int32_t reason,
                            const char* operation);

    CNBMutex m_mutexUserSessionMgrLock;
    std::vector<CNBSession*> m_sessions;  // under the mutex, registration order
    // The same sessions sorted by cookie (live cookies are unique, and a
    // session's cookie is set before it registers): every routed request
    // looks one up.
    std::vector<std::pair<int32_t, CNBSession*>> m_byCookie;
    // Cookies handed out whose logons have not finished: two logons drawing
    // together must not get the same one. Under the mutex.
    std::vector<std::pair<int32_t, int64_t>> m_heldCookies;  // cookie, when (steady ms)
    CCacheRoad m_road;
    CHVThreadMgr* m_pThreadMgr = nullptr;
};
