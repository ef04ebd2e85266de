// Change notifications fanned out from a project cache to its sessions,
// through the session road as the session manager builds it: the manager's
// mutex around the walk, and for each session of the project its own mutex
// and its pending CChangeNotificationList, merged with AddUnique.
// Baseline in the same run: the same walk with each session's std::mutex and
// a std::vector::push_back of every notification (no merging).
// - 1 change to 256 sessions (one save seen by a busy project);
// - 10k changes to 64 sessions (a renumbering), where each session's pending
//   list grows long and AddUnique goes through its index by record.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "model/items/change_notification.h"
#include "model/items/tracked_item.h"
#include "serverbase/locks/cache_session_road.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

namespace {

constexpr int32_t kProject = 1;

class BenchCache : public CHalvornDbCacheCore {
public:
    BenchCache() { SetProjectId(kProject); }
    bool IsValidRecordLockType(int32_t& type, int32_t& recordId) override {
        return NormalizeStandardRecordLockType(type, recordId);
    }
    void LookupUserNameByID(int32_t, CNBString& nameOut) override { nameOut.Empty(); }
};

// Pending is a CChangeNotificationList (merging) or a vector (baseline).
template <class Pending>
class BenchRoad : public CNBCacheSessionRoad {
public:
    explicit BenchRoad(int32_t sessions) : m_sessions(static_cast<size_t>(sessions)) {}

    void HandleChangeNotifications(const CChangeNotificationList& list,
                                   int32_t projectId) override {
        std::lock_guard<std::mutex> manager(m_managerMutex);
        for (Session& session : m_sessions) {
            if (session.projectId == projectId) {
                std::lock_guard<std::mutex> guard(session.mutex);
                Queue(session.pending, list);
            }
        }
    }
    void HandleChangeNotification(const CChangeNotification& notification,
                                  int32_t projectId) override {
        CChangeNotificationList one;
        one.AddNotificationsFor({&notification, 1});
        HandleChangeNotifications(one, projectId);
    }
    bool FindUserSessionUsingCookie(int32_t) override { return true; }

    // What the sessions hand their clients with their next responses.
    int64_t TakePending() {
        int64_t count = 0;
        for (Session& session : m_sessions) {
            std::lock_guard<std::mutex> guard(session.mutex);
            count += Drain(session.pending);
        }
        return count;
    }

private:
    struct Session {
        int32_t projectId = kProject;
        std::mutex mutex;
        Pending pending;
    };

    static void Queue(CChangeNotificationList& pending, const CChangeNotificationList& list) {
        pending.AddCopies(list);
    }
    static void Queue(std::vector<CChangeNotification>& pending,
                      const CChangeNotificationList& list) {
        for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
            pending.push_back(*list.GetAt(i));
        }
    }
    static int64_t Drain(CChangeNotificationList& pending) {
        const int64_t count = pending.GetEntryCount();
        pending.EmptyListAndDeleteContents();
        return count;
    }
    static int64_t Drain(std::vector<CChangeNotification>& pending) {
        const int64_t count = static_cast<int64_t>(pending.size());
        pending.clear();
        return count;
    }

    std::mutex m_managerMutex;
    std::vector<Session> m_sessions;
};

// One delivery per iteration of `changes` distinct issue changes to
// `sessions` sessions; the sessions' lists are emptied between deliveries.
template <class Pending>
void FanOut(benchmark::State& state) {
    const int32_t sessions = static_cast<int32_t>(state.range(0));
    const int32_t changes = static_cast<int32_t>(state.range(1));
    BenchRoad<Pending> road(sessions);
    SetCacheSessionRoad(&road);
    BenchCache cache;
    CChangeNotificationList list;
    for (int32_t id = 1; id <= changes; ++id) {
        list.AddNotification(id, NBKindCode("dfct"), kChangeChanged);
    }
    int64_t delivered = 0;
    for (auto _ : state) {
        cache.SendOutChangeNotifications(list);
        state.PauseTiming();
        delivered += road.TakePending();
        state.ResumeTiming();
    }
    SetCacheSessionRoad(nullptr);
    if (delivered != static_cast<int64_t>(sessions) * changes * state.iterations()) {
        state.SkipWithError("a session missed notifications");
    }
    state.counters["notices/s"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}

void BM_FanOut_ChangeNotificationList(benchmark::State& state) {
    FanOut<CChangeNotificationList>(state);
}
void BM_FanOut_MutexVector(benchmark::State& state) {
    FanOut<std::vector<CChangeNotification>>(state);
}

BENCHMARK(BM_FanOut_ChangeNotificationList)
    ->Args({256, 1})
    ->Args({64, 10000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FanOut_MutexVector)->Args({256, 1})->Args({64, 10000})->Unit(benchmark::kMicrosecond);

}  // namespace
