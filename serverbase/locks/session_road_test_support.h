#pragma once
// Test stand-in for the user-session manager, installed as the caches'
// session road while it lives. Sessions belong to projects; a fan-out queues
// a copy of the notifications for every session of the project, the
// originating one included, as the manager does. Every call fails the test
// when the calling thread holds a cache guard: the manager's mutex comes
// before the cache's.
//
//     NBFakeSessionRoad road;
//     road.AddSession(7, projectId);
//     cache.ReleaseRecordLock(5, NBKindCode("dfct"), 7);
//     road.PendingFor(7);   // (5, 'dfct', 6)

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "model/items/change_notification.h"
#include "serverbase/locks/cache_session_road.h"
#include "serverbase/locks/db_cache_lock.h"

class NBFakeSessionRoad : public CNBCacheSessionRoad {
public:
    struct Notice {
        int32_t recordId;
        int32_t recordKind;
        int16_t changeType;
        bool operator==(const Notice&) const = default;
    };

    NBFakeSessionRoad() : m_pPrevious(GetCacheSessionRoad()) { SetCacheSessionRoad(this); }
    ~NBFakeSessionRoad() override { SetCacheSessionRoad(m_pPrevious); }
    NBFakeSessionRoad(const NBFakeSessionRoad&) = delete;
    NBFakeSessionRoad& operator=(const NBFakeSessionRoad&) = delete;

    void AddSession(int32_t sessionId, int32_t projectId) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sessions[sessionId].projectId = projectId;
    }
    void RemoveSession(int32_t sessionId) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_sessions.erase(sessionId);
    }

    // What the session would hand its client, in arrival order.
    std::vector<Notice> PendingFor(int32_t sessionId) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<Notice> out;
        auto found = m_sessions.find(sessionId);
        if (found != m_sessions.end()) {
            const CChangeNotificationList& list = found->second.pending;
            for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
                const CChangeNotification* n = list.GetAt(i);
                out.push_back({n->GetRecordId(), n->GetRecordKind(), n->GetChangeType()});
            }
        }
        return out;
    }
    // The session ids FindUserSessionUsingCookie was asked about, in order.
    std::vector<int32_t> Questions() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_questions;
    }
    int32_t FanOutCount() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nFanOuts;
    }

    void HandleChangeNotifications(const CChangeNotificationList& list,
                                   int32_t projectId) override {
        ExpectNoCacheGuard("HandleChangeNotifications");
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_nFanOuts;
        for (auto& [id, session] : m_sessions) {
            if (projectId == 0 || session.projectId == projectId) {
                session.pending.AddCopies(list);
            }
        }
    }
    void HandleChangeNotification(const CChangeNotification& notification,
                                  int32_t projectId) override {
        CChangeNotificationList one;
        one.AddNotificationsFor({&notification, 1});
        HandleChangeNotifications(one, projectId);
    }
    bool FindUserSessionUsingCookie(int32_t sessionId) override {
        ExpectNoCacheGuard("FindUserSessionUsingCookie");
        std::lock_guard<std::mutex> guard(m_mutex);
        m_questions.push_back(sessionId);
        return m_sessions.count(sessionId) != 0;
    }

private:
    struct Session {
        int32_t projectId = 0;
        CChangeNotificationList pending;
    };

    static void ExpectNoCacheGuard(const char* call) {
        EXPECT_EQ(NBCacheGuardsHeldByCurrentThread(), 0) << call << " called under a cache guard";
    }

    CNBCacheSessionRoad* const m_pPrevious;
    mutable std::mutex m_mutex;
    std::map<int32_t, Session> m_sessions;
    std::vector<int32_t> m_questions;
    int32_t m_nFanOuts = 0;
};
