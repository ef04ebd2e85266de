// The client cache's three busy paths, each beside its baseline:
// - BM_ApplyChangeNotifications: 1,000 change notices (500 issues, 500
//   users, code 2) on a cache of 10,000 issues and 10,000 users holding 20
//   locks; each notice drops its record (deleted) and looks for its lock.
//   Baseline BM_Baseline_MapErase: std::unordered_map<int32_t, unique_ptr>
//   erases of the same ids from maps of the same records. Goal: within 3x.
// - BM_MergeLookupUsers: 5,000 changed users (every 10th id; with /new:10
//   one in ten of them new) received into a held lookup of 50,000 users
//   sorted by name. Baseline BM_Baseline_MapInsertOrAssign:
//   std::unordered_map::insert_or_assign of the same 5,000 users into a map
//   of the 50,000. Goal: within 3x.
// - BM_MergeRows: 1,000 rows of the record-list fixture appended to a list
//   of 100,000 (MergeRecordList, every row). Baseline
//   BM_Baseline_CopyCellsToVector: the same cells copied (Clone) into a
//   std::vector of rows. Goal: within 2x.
// What each iteration consumes is made again untimed. The heap keeps freed
// blocks as the client's does (32 MiB thresholds).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/record_list_fixture.h"
#include "client/shell/client_cache.h"
#include "client/shell/lookup_merge.h"
#include "client/shell/record_list_data.h"
#include "model/defects/defect.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/users/user_base.h"

namespace {

const bool g_bClientHeap = [] {
    constexpr int kClientHeapThreshold = 32 << 20;
    return mallopt(M_MMAP_THRESHOLD, kClientHeapThreshold) == 1 &&
           mallopt(M_TRIM_THRESHOLD, kClientHeapThreshold) == 1;
}();

// ---------------------------------------------------------------- notices

constexpr int32_t kCachedPerKind = 10000;
constexpr int32_t kNoticesPerKind = 500;

std::unique_ptr<CItemToZaziz> MakeIssue(int32_t id) {
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(id);
    return issue;
}

std::unique_ptr<CItemToZaziz> MakeUser(int32_t id) {
    auto user = std::make_unique<CUser>();
    user->SetRecordID(id);
    user->SetFirstName("Ann");
    user->SetLastName("Tester");
    return user;
}

// Spread over the whole id range.
int32_t NoticeId(int32_t i) {
    return 1 + (i * 7919) % kCachedPerKind;
}

CChangeNotificationList MakeNotices() {
    CChangeNotificationList notices;
    for (int32_t i = 0; i < kNoticesPerKind; ++i) {
        notices.AddNotification(NoticeId(i), kItemKindDefect, kChangeChanged);
        notices.AddNotification(NoticeId(i), kItemKindUser, kChangeChanged);
    }
    return notices;
}

void BM_ApplyChangeNotifications(benchmark::State& state) {
    benchmark::DoNotOptimize(g_bClientHeap);
    CNBCache cache;
    for (int32_t id = 1; id <= kCachedPerKind; ++id) {
        cache.StoreItem(kItemKindDefect, MakeIssue(id));
        cache.StoreItem(kItemKindUser, MakeUser(id));
    }
    for (int32_t i = 0; i < 20; ++i) {
        cache.GetRecordLockList().Append(
            std::make_unique<CRecordLock>(NoticeId(i * 31 + 5), kItemKindDefect, 1, 40));
    }
    const CChangeNotificationList notices = MakeNotices();
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < kNoticesPerKind; ++i) {
            cache.StoreItem(kItemKindDefect, MakeIssue(NoticeId(i)));
            cache.StoreItem(kItemKindUser, MakeUser(NoticeId(i)));
        }
        state.ResumeTiming();
        cache.ApplyChangeNotifications(notices);
        benchmark::ClobberMemory();
    }
}

void BM_Baseline_MapErase(benchmark::State& state) {
    std::unordered_map<int32_t, std::unique_ptr<CItemToZaziz>> issues;
    std::unordered_map<int32_t, std::unique_ptr<CItemToZaziz>> users;
    for (int32_t id = 1; id <= kCachedPerKind; ++id) {
        issues.emplace(id, MakeIssue(id));
        users.emplace(id, MakeUser(id));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < kNoticesPerKind; ++i) {
            issues.insert_or_assign(NoticeId(i), MakeIssue(NoticeId(i)));
            users.insert_or_assign(NoticeId(i), MakeUser(NoticeId(i)));
        }
        state.ResumeTiming();
        for (int32_t i = 0; i < kNoticesPerKind; ++i) {
            issues.erase(NoticeId(i));
            users.erase(NoticeId(i));
        }
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------- lookup merge

constexpr int32_t kHeldUsers = 50000;
constexpr int32_t kChangedUsers = 5000;

CUserBase* MakeUserBase(int32_t id) {
    auto* user = new CUserBase;
    user->SetRecordID(id);
    CNBString last;
    last.Format(32, "Tester%05d", (id * 37) % kHeldUsers);
    user->SetFirstName("Ann");
    user->SetLastName(last.GetText());
    return user;
}

// Every tenth held id; with a share of new ones (ids past the held ones).
int32_t ChangedUserId(int32_t i, int32_t newEvery) {
    return newEvery > 0 && i % newEvery == 0 ? kHeldUsers + 1 + i : 1 + i * 10;
}

void BM_MergeLookupUsers(benchmark::State& state) {
    const auto newEvery = static_cast<int32_t>(state.range(0));
    CNBLookup held;
    for (auto _ : state) {
        state.PauseTiming();
        // The held lookup as the logon gave it, so every run adds the same.
        auto* users = new CUserBaseList;
        for (int32_t id = 1; id <= kHeldUsers; ++id) {
            users->AddItem(MakeUserBase(id));
        }
        held.SetList(kItemKindUser, users, true);
        auto received = std::make_unique<CNBLookup>();
        auto* changed = new CUserBaseList;
        for (int32_t i = 0; i < kChangedUsers; ++i) {
            changed->AddItem(MakeUserBase(ChangedUserId(i, newEvery)));
        }
        received->SetList(kItemKindUser, changed, true);
        state.ResumeTiming();
        MergeLookupIntoCache(&held, received.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        received.reset();
        held.SetList(kItemKindUser, nullptr, false);
        state.ResumeTiming();
    }
}

void BM_Baseline_MapInsertOrAssign(benchmark::State& state) {
    const auto newEvery = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto held = std::make_unique<std::unordered_map<int32_t, std::unique_ptr<CUserBase>>>();
        for (int32_t id = 1; id <= kHeldUsers; ++id) {
            held->emplace(id, MakeUserBase(id));
        }
        std::vector<std::unique_ptr<CUserBase>> received;
        received.reserve(kChangedUsers);
        for (int32_t i = 0; i < kChangedUsers; ++i) {
            received.emplace_back(MakeUserBase(ChangedUserId(i, newEvery)));
        }
        state.ResumeTiming();
        for (auto& user : received) {
            const int32_t id = user->GetRecordID();
            held->insert_or_assign(id, std::move(user));
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------- rows

constexpr int32_t kListRows = 100000;
constexpr int32_t kMergedRows = 1000;
// The shown list is made again after this many merges.
constexpr int32_t kMergesPerList = 10;

void BM_MergeRows(benchmark::State& state) {
    benchmark::DoNotOptimize(g_bClientHeap);
    CNBRecordList fresh;
    FillBenchRecordList(fresh, kMergedRows);
    std::unique_ptr<CNBRecordList> shown;
    int32_t merges = 0;
    for (auto _ : state) {
        if (merges++ % kMergesPerList == 0) {
            state.PauseTiming();
            shown.reset();
            shown = std::make_unique<CNBRecordList>();
            FillBenchRecordList(*shown, kListRows);
            state.ResumeTiming();
        }
        if (!MergeRecordList(shown.get(), &fresh, 0)) {
            state.SkipWithError("merge refused");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.PauseTiming();
    shown.reset();
    state.ResumeTiming();
}

void BM_Baseline_CopyCellsToVector(benchmark::State& state) {
    CNBRecordList fresh;
    FillBenchRecordList(fresh, kMergedRows);
    std::unique_ptr<std::vector<CNBRecordListCells>> shown;
    int32_t merges = 0;
    for (auto _ : state) {
        if (merges++ % kMergesPerList == 0) {
            state.PauseTiming();
            shown = std::make_unique<std::vector<CNBRecordListCells>>();
            shown->resize(kListRows);
            state.ResumeTiming();
        }
        for (int32_t row = 1; row <= fresh.GetRowCount(); ++row) {
            const CNBRecordListCells* cells = nullptr;
            fresh.GetRowInfo(row, nullptr, nullptr, &cells, nullptr, nullptr);
            CNBRecordListCells& copy = shown->emplace_back();
            copy.reserve(cells->size());
            for (const CNBRecordListCell& cell : *cells) {
                copy.push_back(cell.Clone());
            }
        }
        benchmark::ClobberMemory();
    }
    state.PauseTiming();
    shown.reset();
    state.ResumeTiming();
}

void Settings(benchmark::internal::Benchmark* b) {
    b->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ApplyChangeNotifications)->Apply(Settings);
BENCHMARK(BM_Baseline_MapErase)->Apply(Settings);
BENCHMARK(BM_MergeLookupUsers)->ArgName("new_every")->Arg(0)->Arg(10)->Apply(Settings);
BENCHMARK(BM_Baseline_MapInsertOrAssign)->ArgName("new_every")->Arg(0)->Arg(10)->Apply(Settings);
BENCHMARK(BM_MergeRows)->Apply(Settings);
BENCHMARK(BM_Baseline_CopyCellsToVector)->Apply(Settings);

}  // namespace
