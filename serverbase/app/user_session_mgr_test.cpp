/*
 * Drives one session manager through its public calls with fake sessions, and checks its answers,
 * the flags it leaves on sessions and the number it deleted. The fixture registers sessions; those
 * the test keeps are unregistered in TearDown and deleted with the fixture, while those the
 * manager is expected to end are left for it to delete. A helper thread makes a session busy by
 * holding its mutex, so the bounded waits run out without a real connection. Cookies and project
 * numbers are small literals, so an expected count can be traced by hand.
 */
#include "serverbase/app/user_session_mgr.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "common/dropdown_data.h"
#include "model/items/change_notification.h"
#include "model/items/tracked_item.h"
#include "serverbase/app/nb_session.h"
#include "serverbase/app/session_test_support.h"

namespace nb_session_mgr_test {

using nb_session_test::FakeSession;
using nb_session_test::g_nDeleted;

constexpr uint32_t kUser = CNBSession::kFlagUserSession;
constexpr uint32_t kAdmin = CNBSession::kFlagAdminSession;
constexpr uint32_t kWeb = CNBSession::kFlagWeb;
constexpr uint32_t kSoap = CNBSession::kFlagSoap;

// Holds a session's mutex on another thread, as a connection thread does
// while it serves the session.
class BusyHolder {
public:
    // Returns only once the other thread has the session's mutex. Without that wait the manager
    // could win the race and find the session idle.
    explicit BusyHolder(CNBSession& session) {
        m_thread = std::thread([this, &session] {
            session.GetSessionMutex().Lock(-1);
            // Taken after the session's mutex, so m_bHeld cannot be seen as true before the
            // session is really held.
            std::unique_lock<std::mutex> lock(m_lock);
            m_bHeld = true;
            m_changed.notify_all();
            // Waiting gives m_lock back, which lets the constructor see m_bHeld and the destructor
            // set m_bRelease. The predicate covers spurious wake-ups and a release set before the
            // wait begins.
            m_changed.wait(lock, [this] { return m_bRelease; });
            // Unlocked on the thread that locked it.
            session.GetSessionMutex().Unlock();
        });
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_bHeld; });
    }
    ~BusyHolder() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bRelease = true;
        }
        m_changed.notify_all();
        // After the join the session's mutex is free, so code following the holder's scope finds
        // the session idle again.
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bHeld = false;
    bool m_bRelease = false;
    std::thread m_thread;
};

class UserSessionMgrTest : public ::testing::Test {
protected:
    // The counter is global and the kept sessions are deleted after TearDown, in the fixture's
    // destructor, so it must be zeroed before each test rather than after.
    void SetUp() override { g_nDeleted = 0; }
    // Unregisters the kept sessions while they still exist, since the manager holds plain pointers
    // and m_kept deletes the objects soon after.
    void TearDown() override {
        for (FakeSession* s : m_owned) {
            m_mgr.Remove(s);
        }
    }
    // The manager does not own the result. Pass it to Keep, unless the test deletes it or expects
    // the manager to; keeping a session the manager ends would delete it twice.
    FakeSession* AddSession(uint32_t flags, int32_t project, int32_t cookie) {
        auto* s = new FakeSession(flags, project, cookie);
        EXPECT_TRUE(m_mgr.Add(s));
        return s;
    }
    // A session the test deletes unless the manager did.
    FakeSession* Keep(FakeSession* s) {
        m_kept.emplace_back(s);
        m_owned.push_back(s);
        return s;
    }
    // Gives ownership back to the test, which must then delete the session. The slot in m_kept
    // stays behind as null, and leaving m_owned stops TearDown from touching a deleted session.
    void Forget(FakeSession* s) {
        for (auto& p : m_kept) {
            if (p.get() == s) {
                (void)p.release();
            }
        }
        std::erase(m_owned, s);
    }

    // Declared first and so destroyed last: the manager outlives the sessions in m_kept.
    CNBUserSessionMgr m_mgr;
    std::vector<std::unique_ptr<FakeSession>> m_kept;
    std::vector<FakeSession*> m_owned;
};

TEST_F(UserSessionMgrTest, CookiesCarryTheProjectAndNeverRepeatALiveOne) {
    std::set<int32_t> seen;
    // Enough draws to make a clash likely: 2000 picks from 65535 low halves hold about 2000 * 1999
    // / 2 / 65535, or 30, repeating pairs if nothing checks for them.
    for (int i = 0; i < 2000; ++i) {
        const int32_t cookie = m_mgr.GenerateSessionCookie(7);
        ASSERT_NE(cookie, 0);
        // The cast to unsigned keeps the shift from copying a sign bit down when the high half is
        // 0x8000 or more.
        EXPECT_EQ(static_cast<uint32_t>(cookie) >> 16, 7u);
        EXPECT_NE(cookie & 0xFFFF, 0);
        EXPECT_TRUE(seen.insert(cookie).second) << "cookie of a live session drawn again";
        Keep(AddSession(kUser, 7, cookie));
    }
    EXPECT_EQ(m_mgr.GetCountOfSessions(), 2000);
    EXPECT_EQ(static_cast<uint32_t>(m_mgr.GenerateSessionCookie(0)) >> 16, 0u);
}

TEST_F(UserSessionMgrTest, CookiesDrawnBeforeAnyLogonFinishesNeverRepeat) {
    // Logons draw their cookies together and register later; a repeat would
    // refuse one of them as busy.
    std::set<int32_t> drawn;
    // Nothing is registered during this loop, so only the manager's record of handed-out cookies
    // can prevent a repeat.
    for (int i = 0; i < 2000; ++i) {
        const int32_t cookie = m_mgr.GenerateSessionCookie(7);
        ASSERT_NE(cookie, 0);
        EXPECT_TRUE(drawn.insert(cookie).second) << "cookie handed out twice";
    }
    auto cookie = drawn.begin();
    // One logon is given up and the other 1999 cookies are added, which gives the count below.
    m_mgr.ReleaseSessionCookie(*cookie++);
    for (; cookie != drawn.end(); ++cookie) {
        Keep(AddSession(kUser, 7, *cookie));
    }
    EXPECT_EQ(m_mgr.GetCountOfSessions(), 1999);
}

TEST_F(UserSessionMgrTest, AddRefusesAnIdAlreadyLive) {
    Keep(AddSession(kUser, 1, 0x10005));
    // On the stack and not kept, because a refused Add leaves no pointer to it in the manager.
    FakeSession twin(kUser, 1, 0x10005);
    EXPECT_FALSE(m_mgr.Add(&twin));
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(0x10005), 0x10005);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(0x10006), 0);
}

TEST_F(UserSessionMgrTest, SubmissionPageSessionsShareTheirIdAndLeaveOneByOne) {
    constexpr int32_t kPageId = static_cast<int32_t>(0xFEFEFEFE);
    constexpr uint32_t kPage = kUser | kWeb | CNBSession::kFlagReportBug;
    FakeSession* first = AddSession(kPage, 0, kPageId);
    // Report-bug sessions are let in with an id that is already live, unlike the twin in the test
    // above. Removal must therefore go by session and not by id, or the second would be lost with
    // the first.
    FakeSession* second = AddSession(kPage, 0, kPageId);
    EXPECT_EQ(m_mgr.GetCountOfSessions(), 2);
    m_mgr.Remove(first);
    delete first;
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(kPageId), kPageId) << "the other one is still live";
    m_mgr.Remove(second);
    delete second;
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(kPageId), 0);
    EXPECT_EQ(m_mgr.GetCountOfSessions(), 0);
}

TEST_F(UserSessionMgrTest, TimeoutWebSessionEndsIdleMarksBusyAndLeavesOthers) {
    FakeSession* idle = AddSession(kUser | kWeb, 1, 11);
    FakeSession* busy = Keep(AddSession(kUser | kWeb, 1, 12));
    FakeSession* windows = Keep(AddSession(kUser, 1, 13));

    // Deletes the session, so idle dangles from here on and is not read again.
    EXPECT_EQ(m_mgr.TimeoutWebSession(11, 1), 0);
    EXPECT_EQ(g_nDeleted, 1);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(11), 0);
    (void)idle;

    {
        BusyHolder hold(*busy);
        // The wait for the session's mutex runs out, so the session is marked and stays registered
        // even after the holder lets go.
        EXPECT_EQ(m_mgr.TimeoutWebSession(12, 1), -1);
    }
    EXPECT_TRUE(busy->HasFlag(CNBSession::kFlagLogoffRequested));
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(12), 12);

    // A session that is neither web nor SOAP gives the same -1 as an unknown cookie, and is not
    // marked.
    EXPECT_EQ(m_mgr.TimeoutWebSession(13, 1), -1);
    EXPECT_FALSE(windows->HasFlag(CNBSession::kFlagLogoffRequested));
    EXPECT_EQ(m_mgr.TimeoutWebSession(99, 1), -1);
    EXPECT_EQ(g_nDeleted, 1);
}

TEST_F(UserSessionMgrTest, InactivityTimeOutsTakeOnlyStrictlyEarlierIdleSessions) {
    CHVDateTime limit(CHVBaseDateTime::kKindNow);
    CHVDateTime earlier = limit;
    earlier.AddMinutes(-1);

    FakeSession* old = AddSession(kUser | kWeb, 1, 21);
    old->SetLastActivityTime(earlier);
    FakeSession* atLimit = Keep(AddSession(kUser | kWeb, 1, 22));
    atLimit->SetLastActivityTime(limit);
    FakeSession* oldBusy = Keep(AddSession(kUser | kWeb, 1, 23));
    oldBusy->SetLastActivityTime(earlier);
    FakeSession* oldSoap = AddSession(kUser | kSoap, 1, 24);
    oldSoap->SetLastActivityTime(earlier);
    FakeSession* oldWindows = Keep(AddSession(kUser, 1, 25));
    oldWindows->SetLastActivityTime(earlier);

    {
        BusyHolder hold(*oldBusy);
        // Only 21 counts: 22 is exactly at the limit, 23 is busy, 24 is SOAP and 25 is neither
        // kind.
        EXPECT_EQ(m_mgr.TimeoutWebSessionsInactiveSince(limit, 0), 1);
    }
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(21), 0);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(22), 22);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(23), 23);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(24), 24);
    EXPECT_EQ(m_mgr.TimeoutSoapSessionsInactiveSince(limit, -1), 1);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(24), 0);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(25), 25);
    EXPECT_EQ(g_nDeleted, 2);
}

TEST_F(UserSessionMgrTest, UnloadingAProjectEndsItsIdleWebSessionsAndMarksBusyOnes) {
    FakeSession* idle = AddSession(kUser | kWeb, 3, 71);
    FakeSession* busy = Keep(AddSession(kUser | kSoap, 3, 72));
    FakeSession* windows = Keep(AddSession(kUser, 3, 73));
    FakeSession* otherProject = Keep(AddSession(kUser | kWeb, 4, 74));
    (void)idle;
    {
        BusyHolder hold(*busy);
        // The result counts sessions found, not sessions ended: 71 is deleted, 72 is marked and 73
        // is left to its thread, while 74 belongs to project 4.
        EXPECT_EQ(m_mgr.LogoutSessionsUsingDB(3), 3);
    }
    EXPECT_EQ(g_nDeleted, 1);
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(71), 0);
    EXPECT_TRUE(busy->HasFlag(CNBSession::kFlagLogoffRequested));
    EXPECT_EQ(m_mgr.FindUserSessionUsingCookie(73), 73) << "its thread logs it off";
    EXPECT_FALSE(windows->HasFlag(CNBSession::kFlagLogoffRequested));
    EXPECT_FALSE(otherProject->HasFlag(CNBSession::kFlagLogoffRequested));
}

TEST_F(UserSessionMgrTest, CountsListsAndFindsByKind) {
    Keep(AddSession(kUser | kWeb, 1, 31));
    Keep(AddSession(kUser | kWeb | CNBSession::kFlagReportBug, 1, 32));
    Keep(AddSession(kUser | kSoap, 2, 33));
    Keep(AddSession(kAdmin | kSoap, 0, 34));
    Keep(AddSession(kAdmin | kWeb, 0, 35));
    Keep(AddSession(kUser, 1, 36))->SetUserRecordID(5);
    Keep(AddSession(kUser | CNBSession::kFlagAddIn, 1, 37))->SetUserRecordID(5);

    // Only 31 counts, as report-bug session 32 and administration session 35 are passed over. The
    // SOAP count does include administration session 34.
    EXPECT_EQ(m_mgr.GetCountOfWebSessions(), 1);
    EXPECT_EQ(m_mgr.GetCountOfSoapSessions(), 2);
    EXPECT_EQ(m_mgr.GetCountOfAdminSessions(), 2);
    // Sessions 31, 32, 36 and 37: here the kind does not matter, only the project.
    EXPECT_EQ(m_mgr.GetCountOfSessionsUsingDB(1), 4);
    CNBDropdownData web;
    EXPECT_EQ(m_mgr.GetDropdownOfWebSessions(web, 0), 2);  // 31 and the SOAP user 33
    CNBDropdownData nonWeb;
    EXPECT_EQ(m_mgr.GetDropdownOfNonWebSessions(nonWeb, 1), 2);
    EXPECT_EQ(nonWeb.GetItemId(1), 36);

    // The last registered match wins; skip flags pass over kinds.
    EXPECT_EQ(m_mgr.FindUserSessionUsingUserRecordID(5, 1, false, false, false), 37);
    EXPECT_EQ(m_mgr.FindUserSessionUsingUserRecordID(5, 1, true, false, false), 36);
    EXPECT_EQ(m_mgr.FindUserSessionUsingUserRecordID(5, 2, false, false, false), 0);

    CNBString report;
    m_mgr.GenerateReportString(report);
    EXPECT_NE(std::string(report.GetText()).find("Number of UserSessions: 7 \r\n"),
              std::string::npos);
    // Cookies are reported in hexadecimal: 0x23 is session 35.
    EXPECT_NE(std::string(report.GetText()).find(" Session: 0x23 [admin] [web] "),
              std::string::npos);
}

TEST_F(UserSessionMgrTest, LockByCookieTakesTheSessionMutexWithinItsBound) {
    FakeSession* s = Keep(AddSession(kUser | kWeb, 1, 41));
    CNBSession* locked = m_mgr.LockUserSessionUsingCookie(41, 100);
    ASSERT_EQ(locked, s);
    locked->GetSessionMutex().Unlock();
    EXPECT_EQ(m_mgr.LockUserSessionUsingCookie(42, 100), nullptr);
    // Declared after the checks on the free mutex, and released at the end of the test, before
    // TearDown removes the session.
    BusyHolder hold(*s);
    EXPECT_EQ(m_mgr.LockUserSessionUsingCookie(41, 50), nullptr);
}

TEST_F(UserSessionMgrTest, NotificationsReachTheProjectsUserSessionsOnly) {
    FakeSession* one = Keep(AddSession(kUser, 1, 51));
    FakeSession* two = Keep(AddSession(kUser | kWeb, 2, 52));
    FakeSession* admin = Keep(AddSession(kAdmin, 1, 53));
    CChangeNotificationList list;
    list.AddNotification(4, kItemKindDefect, 2);
    list.AddNotification(5, kItemKindDefect, 2);
    m_mgr.InstallAsCacheSessionRoad();
    GetCacheSessionRoad()->HandleChangeNotifications(list, 1);
    // Project 0 reaches both user sessions, so one ends with 2 + 1 = 3 and two with 1. The null
    // list that follows adds nothing.
    m_mgr.HandleChangeNotification(CChangeNotification(1, kItemKindUser, 2), 0);
    m_mgr.HandleChangeNotifications(nullptr, 0);
    EXPECT_TRUE(GetCacheSessionRoad()->FindUserSessionUsingCookie(52));
    // The installed road is a member of this fixture's manager, so it must be taken out before the
    // manager is destroyed.
    CNBUserSessionMgr::UninstallCacheSessionRoad();
    EXPECT_EQ(one->m_nNotified, 3);
    EXPECT_EQ(two->m_nNotified, 1);
    EXPECT_EQ(admin->m_nNotified, 0);
}

TEST_F(UserSessionMgrTest, ServerDbAdminLockOnlyForTheOneRegisteredSession) {
    FakeSession* admin = Keep(AddSession(kAdmin, 0, 61));
    FakeSession* user = Keep(AddSession(kUser, 1, 62));
    EXPECT_EQ(m_mgr.GetServerDbAdminLockFor(admin), 2);
    // Remove, Forget, then delete: the manager and the fixture must both drop the pointer before
    // the object goes.
    m_mgr.Remove(user);
    Forget(user);
    delete user;
    EXPECT_EQ(m_mgr.GetServerDbAdminLockFor(admin), 0);
    bool held = false;
    ASSERT_TRUE(m_mgr.DoesSessionHaveLock(admin, held));
    EXPECT_TRUE(held);
    // Starts as true to show that the call itself clears it.
    bool error = true;
    EXPECT_EQ(m_mgr.GetAdminSessionWithServerDbAdminLock(error), admin);
    EXPECT_FALSE(error);
    EXPECT_TRUE(m_mgr.ReleaseTheServerDbAdminLock(admin));
    EXPECT_EQ(m_mgr.GetAdminSessionWithServerDbAdminLock(error), nullptr);

    // Not registered, so it is refused with 1, although another session is registered and the lock
    // is free.
    FakeSession other(kAdmin, 0, 63);
    EXPECT_EQ(m_mgr.GetServerDbAdminLockFor(&other), 1);
}

}  // namespace nb_session_mgr_test
