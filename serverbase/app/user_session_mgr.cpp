/*
 * Keeps the server's live sessions, finds them by cookie and ends those that are idle or no longer
 * wanted. m_sessions holds them in order of arrival and m_byCookie indexes the same pointers by
 * cookie; both change together under m_mutexUserSessionMgrLock, as do the cookies handed out but
 * not yet in use. A logon draws a cookie with GenerateSessionCookie, and Add turns that
 * reservation into an entry. A session to be ended is taken out under the manager lock with its
 * own mutex held, then logged out and deleted after the manager lock is released. Methods ending
 * in Locked expect the caller to hold the manager lock.
 */
#include "serverbase/app/user_session_mgr.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

#include "common/crypto/system_random.h"
#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/items/change_notification.h"
#include "serverbase/app/nb_session.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_session_mgr {

constexpr int32_t kShortMs = 25000;
constexpr int32_t kAddMs = 30000;
constexpr int32_t kFindCookieMs = 50000;
constexpr int32_t kFanOutMs = 60000;
// Short on purpose: a status report gives up after a second and says so in its text instead of
// waiting on a busy manager.
constexpr int32_t kReportMs = 1000;
// Random draws before a cookie is given up on; a clash is 1 in 65535.
constexpr int32_t kCookieDraws = 64;
// A logon past this has failed without releasing its cookie.
constexpr int64_t kCookieHoldMs = 10 * 60 * 1000;

// Uses the steady clock, so setting the system time neither expires held cookies early nor keeps
// them longer.
int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LogUnexpected(const char* operation, int32_t kind = kLogSevereError) {
    CNBString place;
    place.Format(200, "CNBUserSessionMgr::%s", operation);
    LogUnexpectedError(kind, place.GetText());
}

// Both callers hold the manager lock, so no timeout can take the session out and delete it while
// its fields are read.
void CopySessionInfo(const CNBSession& s, bool& web, CNBString& sessionText,
                     CNBString& clientAddress, CHVDateTime& logonTime,
                     CHVDateTime& lastActivityTime) {
    web = s.IsWebSession();
    sessionText = s.GetLoginText();
    clientAddress = s.GetClientAddress();
    logonTime = s.GetLogonTime();
    lastActivityTime = s.GetLastActivityTime();
}

bool IsWebKind(const CNBSession& s) {
    return s.IsWebSession() && !s.IsAdminSession() && !s.IsSoapSession() &&
           !s.HasFlag(CNBSession::kFlagReportBug);
}

}  // namespace nb_session_mgr

using namespace nb_session_mgr;

CNBUserSessionMgr::CNBUserSessionMgr() : m_road(*this) {}

CNBUserSessionMgr::~CNBUserSessionMgr() {
    // Clears the road only while it is still this manager's. One installed later by another
    // manager stays, and the pointer to m_road does not outlive this object.
    if (GetCacheSessionRoad() == &m_road) {
        SetCacheSessionRoad(nullptr);
    }
}

// The guard belongs to the caller, so a lock taken here lasts until the caller's scope ends. A
// timeout logs one line naming the operation.
bool CNBUserSessionMgr::Lock(CNBMutexMgr& guard, int32_t timeoutMs, const char* operation) {
    if (guard.GetLock(timeoutMs)) {
        return true;
    }
    CNBString text;
    text.Format(200, "Unable to get a User Session Manager lock in %s.", operation);
    LogServerMessage(kLogError, text.GetText());
    return false;
}

// For work that must not be skipped: a Remove that gave up would leave the list pointing at a
// session its owner may delete. Every 25 seconds of waiting logs another line.
void CNBUserSessionMgr::LockWithoutLimit(CNBMutexMgr& guard, const char* operation) {
    while (!Lock(guard, kShortMs, operation)) {
    }
}

namespace {

using NBCookieEntry = std::pair<int32_t, CNBSession*>;

// Compares cookies only, so sessions sharing a cookie form one run in the index and a search lands
// on the first of them.
bool CookieBefore(const NBCookieEntry& entry, int32_t cookie) {
    return entry.first < cookie;
}

}  // namespace

// Where page sessions share an id, this returns the one added last, because IndexLocked inserts in
// front of equal cookies.
CNBSession* CNBUserSessionMgr::FindLocked(int32_t cookie) const {
    const auto found = std::lower_bound(m_byCookie.begin(), m_byCookie.end(), cookie, CookieBefore);
    return found != m_byCookie.end() && found->first == cookie ? found->second : nullptr;
}

void CNBUserSessionMgr::IndexLocked(CNBSession* session) {
    const int32_t cookie = session->GetSessionID();
    // Inserting at the lower bound keeps the vector sorted, which the binary searches rely on:
    // with 5 and 9 present, 7 goes between them.
    m_byCookie.insert(std::lower_bound(m_byCookie.begin(), m_byCookie.end(), cookie, CookieBefore),
                      {cookie, session});
}

void CNBUserSessionMgr::UnindexLocked(CNBSession* session) {
    // The id must still be the one the session was indexed under; after a change the search would
    // miss the entry and leave it behind.
    const int32_t cookie = session->GetSessionID();
    // Page sessions share one id: the entry is this session's among them.
    for (auto it = std::lower_bound(m_byCookie.begin(), m_byCookie.end(), cookie, CookieBefore);
         it != m_byCookie.end() && it->first == cookie; ++it) {
        if (it->second == session) {
            m_byCookie.erase(it);
            // The erase invalidates the iterator, so the loop must not go on.
            return;
        }
    }
}

// Reserved cookies count as live too, or a second logon could draw the same one before the first
// reaches Add.
bool CNBUserSessionMgr::IsLiveCookieLocked(int32_t cookie) const {
    return FindLocked(cookie) != nullptr ||
           std::any_of(m_heldCookies.begin(), m_heldCookies.end(),
                       [cookie](const auto& held) { return held.first == cookie; });
}

void CNBUserSessionMgr::ReleaseCookieLocked(int32_t cookie) {
    // Every release also sweeps out reservations older than ten minutes. One made at 0 ms survives
    // a call at 600000, where stale is 0, and goes at 600001, where stale is 1.
    const int64_t stale = SteadyNowMs() - kCookieHoldMs;
    std::erase_if(m_heldCookies, [cookie, stale](const auto& held) {
        return held.first == cookie || held.second < stale;
    });
}

// Compares pointers and touches the session only once it is found, so a null or unknown pointer
// does nothing.
void CNBUserSessionMgr::EraseLocked(CNBSession* session) {
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (*it == session) {
            m_sessions.erase(it);
            UnindexLocked(session);
            return;
        }
    }
}

// Returns a cookie with highPart in its upper 16 bits and reserves it. 0 means failure: no lock,
// no random bytes, an exception, or no free value in 64 draws.
int32_t CNBUserSessionMgr::GenerateSessionCookie(int32_t highPart) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GenerateSessionCookie")) {
        return 0;
    }
    try {
        // A guessable or reused cookie routes requests into another user's
        // session, so the low bits are random and checked against live ones.
        const uint32_t high = static_cast<uint32_t>(highPart) << 16;
        for (int32_t draw = 0; draw < kCookieDraws; ++draw) {
            uint16_t low = 0;
            if (!GetSystemRandomBytes(&low, sizeof(low))) {
                return 0;
            }
            const int32_t cookie = static_cast<int32_t>(high | low);
            // 0 is the failure result and so can never be a cookie. The value -1 is ruled out
            // separately, since a high part of 0xFFFF with a low part of 0xFFFF would give it.
            if (low != 0 && cookie != 0 && cookie != -1 && !IsLiveCookieLocked(cookie)) {
                // 0 is never reserved, so this call only sweeps out expired reservations before
                // the new one is added.
                ReleaseCookieLocked(0);
                m_heldCookies.emplace_back(cookie, SteadyNowMs());
                return cookie;
            }
        }
    } catch (...) {
        LogUnexpected("GenerateSessionCookie");
    }
    return 0;
}

// For a logon that fails after drawing its cookie; Add gives up the reservation itself. Releasing
// a cookie that is not held does no harm to the others.
void CNBUserSessionMgr::ReleaseSessionCookie(int32_t cookie) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    LockWithoutLimit(guard, "ReleaseSessionCookie");
    ReleaseCookieLocked(cookie);
}

// Once added, a session may be deleted by EndSessions, so it must have been created with new.
// Null, a lock timeout and a cookie already in use are refused with false.
bool CNBUserSessionMgr::Add(CNBSession* session) {
    if (session == nullptr) {
        return false;
    }
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kAddMs, "Add")) {
        return false;
    }
    try {
        // Every submission page session has the page's id; other ids are
        // unique among the live and the handed-out ones.
        ReleaseCookieLocked(session->GetSessionID());
        if (!session->IsReportBugSession() && FindLocked(session->GetSessionID()) != nullptr) {
            return false;
        }
        m_sessions.push_back(session);
        IndexLocked(session);
        return true;
    } catch (...) {
        LogUnexpected("Add");
    }
    return false;
}

// Takes the session out but does not delete it; that stays with the caller.
void CNBUserSessionMgr::Remove(CNBSession* session) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    LockWithoutLimit(guard, "Remove");
    EraseLocked(session);
}

void CNBUserSessionMgr::RemoveSession(CHVThreadSession* session) {
    // A thread session of another kind casts to null, which matches no entry because Add refuses
    // null.
    Remove(dynamic_cast<CNBSession*>(session));
}

// Finds the session and returns it with its mutex locked, so the caller must unlock it when done.
// Null means an unknown cookie, a session busy for longer than the wait, or no manager lock.
CNBSession* CNBUserSessionMgr::LockUserSessionUsingCookie(int32_t cookie,
                                                          int32_t sessionTimeoutMs) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "LockUserSessionUsingCookie")) {
        return nullptr;
    }
    try {
        CNBSession* session = FindLocked(cookie);
        const int32_t waitMs = sessionTimeoutMs == -1 ? kDefaultLockSessionMs : sessionTimeoutMs;
        // The manager lock is kept during this wait, so no timeout can take the session out and
        // delete it between the lookup and the lock.
        if (session != nullptr && session->GetSessionMutex().Lock(waitMs)) {
            return session;
        }
    } catch (...) {
        LogUnexpected("LockUserSessionUsingCookie");
    }
    return nullptr;
}

int32_t CNBUserSessionMgr::FindUserSessionUsingCookie(int32_t cookie) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kFindCookieMs, "FindUserSessionUsingCookie")) {
        return 0;
    }
    // Gives the cookie back rather than the session, which is neither locked nor held: it may be
    // gone by the caller's next step.
    return FindLocked(cookie) != nullptr ? cookie : 0;
}

bool CNBUserSessionMgr::IsSessionEditing(int32_t cookie) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "IsSessionEditing")) {
        return false;
    }
    try {
        CNBSession* session = FindLocked(cookie);
        return session != nullptr && session->IsEditing();
    } catch (...) {
        LogUnexpected("IsSessionEditing");
    }
    return false;
}

int32_t CNBUserSessionMgr::FindUserSessionUsingUserRecordID(int32_t userRecordId,
                                                            int32_t databaseId, bool skipAddIn,
                                                            bool skipTarnwell, bool skipSoap) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "FindUserSessionUsingUserRecordID")) {
        return 0;
    }
    try {
        // Searches from the newest session, so a user logged on twice to the same database gets
        // the later cookie.
        for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
            CNBSession& s = **it;
            if (!s.IsUserSession() || s.GetDatabaseID() != databaseId ||
                s.GetUserRecordID() != userRecordId) {
                continue;
            }
            // Skipped kinds do not end the search: an older session of a wanted kind can still be
            // the answer.
            if ((skipAddIn && s.HasFlag(CNBSession::kFlagAddIn)) ||
                (skipTarnwell && s.HasFlag(CNBSession::kFlagTarnwell)) ||
                (skipSoap && s.IsSoapSession())) {
                continue;
            }
            return s.GetSessionID();
        }
    } catch (...) {
        LogUnexpected("FindUserSessionUsingUserRecordID");
    }
    return 0;
}

// Shared walk behind the counts and dropdowns. The test runs for each session under the manager
// lock. A result of 0 can also mean that the lock was not had, and after an exception the count
// reached so far is returned.
int32_t CNBUserSessionMgr::CountWhere(const char* operation,
                                      const std::function<bool(CNBSession&)>& match,
                                      CNBDropdownData* dropdown) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, operation)) {
        return 0;
    }
    int32_t count = 0;
    try {
        for (CNBSession* s : m_sessions) {
            if (!match(*s)) {
                continue;
            }
            if (dropdown != nullptr) {
                // The item carries the cookie as its id and the login text as its label. It is
                // added before the count goes up, so the count does not run ahead of the list.
                dropdown->AppendItemString(s->GetSessionID(), &s->GetLoginText());
            }
            ++count;
        }
    } catch (...) {
        LogUnexpected(operation);
    }
    return count;
}

int32_t CNBUserSessionMgr::GetCountOfWebSessions() {
    return CountWhere("GetCountOfWebSessions",
                      [](CNBSession& s) { return IsWebKind(s) && !s.IsReportBugSession(); });
}

int32_t CNBUserSessionMgr::GetCountOfSoapSessions() {
    return CountWhere("GetCountOfSoapSessions", [](CNBSession& s) { return s.IsSoapSession(); });
}

int32_t CNBUserSessionMgr::GetDropdownOfWebSessions(CNBDropdownData& dropdown, int32_t databaseId) {
    return CountWhere(
        "GetDropdownOfWebSessions",
        [databaseId](CNBSession& s) {
            // Database 0 stands for all databases. SOAP sessions are listed together with the web
            // ones, and submission page sessions are left out.
            return s.IsUserSession() && (s.IsWebSession() || s.IsSoapSession()) &&
                   (databaseId == 0 || s.GetDatabaseID() == databaseId) && !s.IsReportBugSession();
        },
        &dropdown);
}

int32_t CNBUserSessionMgr::GetDropdownOfNonWebSessions(CNBDropdownData& dropdown,
                                                       int32_t databaseId) {
    return CountWhere(
        "GetDropdownOfNonWebSessions",
        [databaseId](CNBSession& s) {
            // The user sessions that the web dropdown passes over for being neither web nor SOAP.
            return s.IsUserSession() && !s.IsWebSession() && !s.IsSoapSession() &&
                   (databaseId == 0 || s.GetDatabaseID() == databaseId);
        },
        &dropdown);
}

int32_t CNBUserSessionMgr::GetCountOfAdminSessions() {
    return CountWhere("GetCountOfAdminSessions", [](CNBSession& s) { return s.IsAdminSession(); });
}

int32_t CNBUserSessionMgr::GetCountOfSessionsUsingDB(int32_t databaseId) {
    return CountWhere("GetCountOfSessionsUsingDB", [databaseId](CNBSession& s) {
        // Here 0 is no wildcard: it matches only sessions whose database id is 0.
        return s.IsUserSession() && s.GetDatabaseID() == databaseId;
    });
}

int32_t CNBUserSessionMgr::GetCountOfSessions() {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GetCountOfSessions")) {
        return 0;
    }
    // Counts every kind, so admin and submission page sessions are included.
    return static_cast<int32_t>(m_sessions.size());
}

// Expects sessions that are already out of both lists and whose mutexes this thread holds. It runs
// without the manager lock, so a slow logout does not hold up lookups for other users.
void CNBUserSessionMgr::EndSessions(std::vector<CNBSession*>& sessions, int32_t reason,
                                    const char* operation) {
    for (CNBSession* session : sessions) {
        try {
            // A logout that throws is logged for that session alone; the session is still unlocked
            // and deleted, and the next one gets its turn.
            session->HandleWebTimeout(reason);
        } catch (...) {
            CNBString place;
            place.Format(200, "Timing out a websession in CNBUserSessionMgr::%s", operation);
            LogUnexpectedError(kLogSevereError, place.GetText());
        }
        // The mutex belongs to the session, so it has to be released before the delete.
        session->GetSessionMutex().Unlock();
        delete session;
    }
    sessions.clear();
}

// Returns 0 when the session was ended here. It returns -1 when no web or SOAP session has the
// cookie, when the session is busy, and when the manager lock was not had.
int32_t CNBUserSessionMgr::TimeoutWebSession(int32_t cookie, int32_t reason) {
    std::vector<CNBSession*> ended;
    {
        CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
        if (!Lock(guard, kShortMs, "TimeoutWebSession")) {
            return -1;
        }
        try {
            CNBSession* session = nullptr;
            // Walks the list instead of the index because only user and admin sessions qualify,
            // and the index knows nothing of kinds.
            for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
                if ((*it)->GetSessionID() == cookie &&
                    ((*it)->IsUserSession() || (*it)->IsAdminSession())) {
                    session = *it;
                    break;
                }
            }
            if (session == nullptr || !(session->IsWebSession() || session->IsSoapSession())) {
                return -1;
            }
            if (!session->GetSessionMutex().Lock(kTrySessionMs)) {
                // Busy: it logs itself out when its request is answered.
                session->SetFlag(CNBSession::kFlagLogoffRequested, true);
                return -1;
            }
            EraseLocked(session);
            // The session's mutex stays locked from here until EndSessions, so no request can
            // start on it in between.
            ended.push_back(session);
        } catch (...) {
            LogUnexpected("TimeoutWebSession");
            return -1;
        }
    }
    EndSessions(ended, reason, "TimeoutWebSession");
    return 0;
}

int32_t CNBUserSessionMgr::TimeoutInactiveSince(const CHVBaseDateTime& limit, int32_t reason,
                                                uint32_t kindBit, const char* operation) {
    std::vector<CNBSession*> ended;
    {
        CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
        // Takes the lock directly, so a timeout is not logged; the call ends nothing and returns
        // 0.
        if (!guard.GetLock(kShortMs)) {
            return 0;
        }
        try {
            // The index moves on only past sessions that stay. When the one at index 1 is erased,
            // the one from index 2 moves into its place and must be looked at next.
            for (size_t i = 0; i < m_sessions.size();) {
                CNBSession* s = m_sessions[i];
                // kindBit only selects the test: kFlagWeb takes web sessions of users and admins,
                // and anything else takes SOAP sessions.
                const bool kind =
                    kindBit == CNBSession::kFlagWeb
                        ? s->IsWebSession() && (s->IsUserSession() || s->IsAdminSession())
                        : s->IsSoapSession();
                // A session whose mutex is taken is in use, so it is passed over without being
                // marked for logoff.
                if (!kind || !s->GetSessionMutex().Lock(kTrySessionMs)) {
                    ++i;
                    continue;
                }
                // Read with the session's mutex held. Activity exactly at the limit still counts
                // as recent enough.
                if (s->GetLastActivityTime().IsEarlier(limit)) {
                    m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(i));
                    UnindexLocked(s);
                    ended.push_back(s);
                } else {
                    s->GetSessionMutex().Unlock();
                    ++i;
                }
            }
        } catch (...) {
            LogUnexpected(operation);
        }
    }
    // Taken before EndSessions, which empties the vector.
    const int32_t count = static_cast<int32_t>(ended.size());
    try {
        EndSessions(ended, reason, operation);
    } catch (...) {
        CNBString place;
        place.Format(200, "Processing web session timeouts in CNBUserSessionMgr::%s", operation);
        LogUnexpectedError(kLogSevereError, place.GetText());
    }
    return count;
}

int32_t CNBUserSessionMgr::TimeoutWebSessionsInactiveSince(const CHVBaseDateTime& limit,
                                                           int32_t reason) {
    return TimeoutInactiveSince(limit, reason, CNBSession::kFlagWeb,
                                "TimeoutWebSessionsInactiveSince");
}

int32_t CNBUserSessionMgr::TimeoutSoapSessionsInactiveSince(const CHVBaseDateTime& limit,
                                                            int32_t reason) {
    return TimeoutInactiveSince(limit, reason, CNBSession::kFlagSoap,
                                "TimeoutSoapSessionsInactiveSince");
}

// Ends or asks to end every user session of a database. The count covers all of them, including
// those that are only marked or handed to the thread manager and so may still be running on
// return.
int32_t CNBUserSessionMgr::LogoutSessionsUsingDB(int32_t databaseId) {
    std::vector<CNBSession*> ended;
    std::vector<int32_t> threadLogoffs;
    int32_t count = 0;
    {
        CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
        LockWithoutLimit(guard, "LogoutSessionsUsingDB");
        try {
            for (size_t i = 0; i < m_sessions.size();) {
                CNBSession* s = m_sessions[i];
                if (!s->IsUserSession() || s->GetDatabaseID() != databaseId) {
                    ++i;
                    continue;
                }
                ++count;
                if (!(s->IsWebSession() || s->IsSoapSession())) {
                    // Sessions that are neither web nor SOAP are ended through their thread. The
                    // cookie is kept instead of the pointer because the session may be gone once
                    // the manager lock is released.
                    threadLogoffs.push_back(s->GetSessionID());
                } else if (s->GetSessionMutex().Lock(kTrySessionMs)) {
                    m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(i));
                    UnindexLocked(s);
                    ended.push_back(s);
                    // Skips the increment at the end of the loop, because the erase has already
                    // moved the next session to this index.
                    continue;
                } else {
                    // Busy with a request: it stays in the list and is only marked.
                    s->SetFlag(CNBSession::kFlagLogoffRequested, true);
                }
                ++i;
            }
        } catch (...) {
            LogUnexpected("LogoutSessionsUsingDB");
        }
    }
    // The thread manager takes its own lock: never under this one.
    for (int32_t cookie : threadLogoffs) {
        if (m_pThreadMgr != nullptr) {
            m_pThreadMgr->LogoffSessionThread(cookie);
        }
    }
    try {
        EndSessions(ended, 3, "LogoutSessionsUsingDB");
    } catch (...) {
        LogUnexpectedError(kLogSevereError,
                           "Processing web session timeouts in "
                           "CNBUserSessionMgr::LogoutSessionsUsingDB");
    }
    return count;
}

void CNBUserSessionMgr::HandleChangeNotification(const CChangeNotification& notification,
                                                 int32_t databaseId) {
    // A session works its notifications under a cache read lock of its own:
    // queueing while this thread holds a cache guard could wait on a writer.
    assert(NBCacheGuardsHeldByCurrentThread() == 0);
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kFanOutMs, "HandleChangeNotification")) {
        return;
    }
    try {
        for (CNBSession* s : m_sessions) {
            // Database 0 reaches the user sessions of all databases. Admin sessions that are not
            // user sessions get nothing.
            if (s->IsUserSession() && (databaseId == 0 || s->GetDatabaseID() == databaseId)) {
                s->HandleChangeNotification(notification);
            }
        }
    } catch (...) {
        LogUnexpected("HandleChangeNotification");
    }
}

void CNBUserSessionMgr::HandleChangeNotifications(const CChangeNotificationList* list,
                                                  int32_t databaseId) {
    // Nothing to deliver: returns before the cache guard check and without taking the manager
    // lock.
    if (list == nullptr || list->GetCount() == 0) {
        return;
    }
    assert(NBCacheGuardsHeldByCurrentThread() == 0);
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kFanOutMs, "HandleChangeNotifications")) {
        return;
    }
    try {
        for (CNBSession* s : m_sessions) {
            if (s->IsUserSession() && (databaseId == 0 || s->GetDatabaseID() == databaseId)) {
                s->HandleChangeNotifications(*list);
            }
        }
    } catch (...) {
        LogUnexpected("HandleChangeNotifications");
    }
}

bool CNBUserSessionMgr::GetClientIPAddr(int32_t cookie, CNBString& address) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GetClientIPAddr")) {
        return false;
    }
    CNBSession* session = FindLocked(cookie);
    if (session == nullptr) {
        return false;
    }
    // Copied out under the manager lock. When the method returns false, the caller's text is left
    // as it was.
    address = session->GetClientAddress();
    return true;
}

// Returns 0 when the lock was granted, 2 when the number of sessions is not exactly one, and 1 for
// every other failure. The manager lock is held throughout, so no session can be added between the
// count and the grant.
int32_t CNBUserSessionMgr::GetServerDbAdminLockFor(CNBSession* adminSession) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GetServerDbAdminLockFor")) {
        return 1;
    }
    try {
        // The admin must be alone on the server: with one user also logged on the size is 2 and
        // the request is refused.
        if (m_sessions.size() != 1) {
            return 2;
        }
        auto* holder = dynamic_cast<CNBServerDbAdminLockHolder*>(adminSession);
        // The order matters: the flag is set only after the caller has proved to be the one
        // registered session and able to hold the lock.
        if (m_sessions.front() != adminSession || holder == nullptr ||
            !holder->SetServerDbAdminLock(true)) {
            return 1;
        }
        return 0;
    } catch (...) {
        LogUnexpected("GetServerDbAdminLockFor", kLogError);
    }
    return 1;
}

// The result tells whether the question could be answered, and held carries the answer; on false,
// held is not written.
bool CNBUserSessionMgr::DoesSessionHaveLock(CNBSession* adminSession, bool& held) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "DoesSessionHaveLock")) {
        return false;
    }
    auto* holder = dynamic_cast<CNBServerDbAdminLockHolder*>(adminSession);
    if (holder == nullptr) {
        return false;
    }
    held = holder->HasServerDbAdminLock();
    return true;
}

bool CNBUserSessionMgr::ReleaseTheServerDbAdminLock(CNBSession* adminSession) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "ReleaseTheServerDbAdminLock")) {
        return false;
    }
    auto* holder = dynamic_cast<CNBServerDbAdminLockHolder*>(adminSession);
    // A null session or one of a kind that cannot hold the lock gives false.
    return holder != nullptr && holder->SetServerDbAdminLock(false);
}

// Null with error false means that nobody holds the lock; with error true the answer is not
// certain.
CNBSession* CNBUserSessionMgr::GetAdminSessionWithServerDbAdminLock(bool& error) {
    error = false;
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GetAdminSessionWithServerDbAdminLock")) {
        error = true;
        return nullptr;
    }
    for (CNBSession* s : m_sessions) {
        if (!s->IsAdminSession()) {
            continue;
        }
        auto* holder = dynamic_cast<CNBServerDbAdminLockHolder*>(s);
        if (holder == nullptr) {
            // An admin session that cannot be asked makes the answer uncertain, but the search
            // goes on, since another one may hold the lock.
            error = true;
        } else if (holder->HasServerDbAdminLock()) {
            return s;
        }
    }
    return nullptr;
}

void CNBUserSessionMgr::GenerateReportString(CNBString& text) {
    text = "";
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!guard.GetLock(kReportMs)) {
        // The timeout message becomes the report itself, so whoever reads it sees why the sessions
        // are missing.
        text = "\r\nTimeout getting m_mutexUserSessionMgrLock lock GenerateReportString";
        return;
    }
    try {
        CNBString line;
        line.Format(64, "Number of UserSessions: %d \r\n", static_cast<int>(m_sessions.size()));
        text += line;
        for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
            CNBSession& s = **it;
            line.Format(64, " Session: 0x%lx ",
                        static_cast<unsigned long>(static_cast<uint32_t>(s.GetSessionID())));
            text += line;
            if (s.IsAdminSession()) {
                text += "[admin] ";
            }
            if (s.IsWebSession()) {
                text += "[web] ";
            }
            if (s.IsSoapSession()) {
                text += "[SOAP] ";
            }
            CNBString when;
            s.GetLogonTime().FormatLocalDateTime(when, true, false);
            text += when;
            text += "\r\n      ";
            text += s.GetLoginText();
            text += "  [";
            text += s.GetClientAddress();
            text += "] [";
            text.AppendInt(s.GetLastRequestType());
            text += "  ";
            s.GetLastActivityTime().FormatLocalDateTime(when, true, false);
            text += when;
            text += "]\r\n";
        }
    } catch (...) {
        // Appended, so the sessions listed before the failure stay in the report.
        text += "Exception encountered in CNBUserSessionMgr::GenerateReportString";
    }
}

bool CNBUserSessionMgr::GetExistingAdminSessionInfo(bool& web, int32_t& cookie,
                                                    CNBString& sessionText,
                                                    CNBString& clientAddress,
                                                    CHVDateTime& logonTime,
                                                    CHVDateTime& lastActivityTime) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GetExistingAdminSessionInfo")) {
        return false;
    }
    // Starts at the newest session, so the latest admin logon is the one reported. When there is
    // none, the output arguments are left untouched.
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
        CNBSession& s = **it;
        if (s.IsAdminSession()) {
            cookie = s.GetSessionID();
            CopySessionInfo(s, web, sessionText, clientAddress, logonTime, lastActivityTime);
            return true;
        }
    }
    return false;
}

bool CNBUserSessionMgr::GetExistingUserSessionInfo(int32_t cookie, bool& web,
                                                   CNBString& sessionText, CNBString& clientAddress,
                                                   CHVDateTime& logonTime,
                                                   CHVDateTime& lastActivityTime) {
    CNBMutexMgr guard(&m_mutexUserSessionMgrLock);
    if (!Lock(guard, kShortMs, "GetExistingUserSessionInfo")) {
        return false;
    }
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
        CNBSession& s = **it;
        // The cookie alone is not enough: an admin session with this id that is not a user session
        // is passed over.
        if (s.IsUserSession() && s.GetSessionID() == cookie) {
            CopySessionInfo(s, web, sessionText, clientAddress, logonTime, lastActivityTime);
            return true;
        }
    }
    return false;
}

void CNBUserSessionMgr::InstallAsCacheSessionRoad() {
    // The cache code then holds a pointer into this object, so the road must be taken out before
    // the manager goes; the destructor sees to it.
    SetCacheSessionRoad(&m_road);
}

void CNBUserSessionMgr::UninstallCacheSessionRoad() {
    // Clears whichever road is installed, without the ownership test the destructor makes.
    SetCacheSessionRoad(nullptr);
}

void CNBUserSessionMgr::CCacheRoad::HandleChangeNotifications(const CChangeNotificationList& list,
                                                              int32_t projectId) {
    // Takes the manager lock, so the cache code has to call this with no cache guard held by its
    // thread; the manager asserts that.
    m_manager.HandleChangeNotifications(&list, projectId);
}

void CNBUserSessionMgr::CCacheRoad::HandleChangeNotification(
    const CChangeNotification& notification, int32_t projectId) {
    m_manager.HandleChangeNotification(notification, projectId);
}

bool CNBUserSessionMgr::CCacheRoad::FindUserSessionUsingCookie(int32_t sessionId) {
    // Turns "cookie or 0" into a yes or no. A manager lock that could not be had also reads as no.
    return m_manager.FindUserSessionUsingCookie(sessionId) != 0;
}
