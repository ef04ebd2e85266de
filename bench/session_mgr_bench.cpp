// The session manager's two per-request walks over live sessions: finding a
// session by its cookie among 2,000 (every routed request), against a
// std::unordered_map lookup; and handing one change notification to the 200
// user sessions of a project (every save), against pushing it onto 200
// vectors each under its own mutex.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

#include "model/items/change_notification.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/user_session_mgr.h"

namespace {

constexpr int32_t kProject = 3;

// Logged-on user sessions registered with their own cookies.
struct SSessions {
    explicit SSessions(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            auto session = std::make_unique<CNBUserSession>();
            session->SetSessionID(manager.GenerateSessionCookie(kProject));
            session->SetLoggedOnUser(kProject, i + 1, "login", "name");
            if (!manager.Add(session.get())) {
                std::abort();
            }
            cookies.push_back(session->GetSessionID());
            sessions.push_back(std::move(session));
        }
    }
    ~SSessions() {
        for (auto& session : sessions) {
            manager.Remove(session.get());
        }
    }
    CNBUserSessionMgr manager;
    std::vector<std::unique_ptr<CNBUserSession>> sessions;
    std::vector<int32_t> cookies;
};

void BM_CookieLookup(benchmark::State& state) {
    SSessions live(static_cast<int32_t>(state.range(0)));
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, live.cookies.size() - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            live.manager.FindUserSessionUsingCookie(live.cookies[pick(random)]));
    }
}
BENCHMARK(BM_CookieLookup)->Arg(2000);

void BM_Baseline_UnorderedMapLookup(benchmark::State& state) {
    SSessions live(static_cast<int32_t>(state.range(0)));
    std::unordered_map<int32_t, CNBSession*> index;
    for (auto& session : live.sessions) {
        index.emplace(session->GetSessionID(), session.get());
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, live.cookies.size() - 1);
    std::mutex mutex;
    for (auto _ : state) {
        std::lock_guard<std::mutex> guard(mutex);
        benchmark::DoNotOptimize(index.find(live.cookies[pick(random)]));
    }
}
BENCHMARK(BM_Baseline_UnorderedMapLookup)->Arg(2000);

void BM_NotificationFanOut(benchmark::State& state) {
    SSessions live(static_cast<int32_t>(state.range(0)));
    int32_t item = 0;
    for (auto _ : state) {
        // A new item each time, so no session finds it queued already; the
        // pending lists are emptied outside the timing every eight, as a client's
        // requests would empty them.
        CChangeNotification notification(++item, kItemKindDefect, kChangeChanged);
        live.manager.HandleChangeNotification(notification, kProject);
        if (item % 8 == 0) {
            state.PauseTiming();
            for (auto& session : live.sessions) {
                session->ProcessChangeNotificationsForNonWebSession();
            }
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_NotificationFanOut)->Arg(200);

void BM_Baseline_VectorPushUnderMutex(benchmark::State& state) {
    struct SQueue {
        std::mutex mutex;
        std::vector<CChangeNotification> pending;
    };
    std::vector<SQueue> queues(static_cast<size_t>(state.range(0)));
    int32_t item = 0;
    for (auto _ : state) {
        CChangeNotification notification(++item, kItemKindDefect, kChangeChanged);
        for (SQueue& queue : queues) {
            std::lock_guard<std::mutex> guard(queue.mutex);
            queue.pending.push_back(notification);
        }
        if (item % 8 == 0) {
            state.PauseTiming();
            for (SQueue& queue : queues) {
                queue.pending.clear();
            }
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Baseline_VectorPushUnderMutex)->Arg(200);

}  // namespace
