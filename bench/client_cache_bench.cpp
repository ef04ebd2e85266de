// The client cache's three busy paths, each beside its baseline:
// - BM_ApplyChangeNotifications: 1,000 change notices (500 issues, 500
//   users, code 2) on a cache of 10,000 issues and 10,000 users holding 20
//   locks; each notice drops its record (deleted) and looks for its lock.
//   Baseline BM_Baseline_MapErase: std::unordered_map<int32_t, unique_ptr>
//   erases of the same ids from maps of the same records. Goal: within 3x.
// - BM_MergeLookupUsers: 5,000 changed users (every 10th id; with /new:10
//   one in ten of them new) received into a held lookup of 50,000 users
//   sorted by name. Baseline BM_Baseline_MapInsertOrAssign:
//   std::unordered_map::insert_or_assign of the same 5,000 users, read the
//   same way and in the same order, into a map of the same 50,000. Goal:
//   within 3x.
// - BM_MergeRows: 1,000 rows of the record-list fixture appended to a list
//   of 100,000 (MergeRecordList, every row). Baseline
//   BM_Baseline_CopyCellsToVector: the same cells copied (Clone) into a
//   std::vector holding copies of the same 100,000 rows. Goal: within 2x.
//   Both are timed around the append alone (manual time), the list made
//   again every 10 appends.
// What each iteration consumes is made again untimed. The heap keeps freed
// blocks as the client's does (32 MiB thresholds).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/record_list_fixture.h"
#include "client/shell/client_cache.h"
#include "client/shell/lookup_merge.h"
#include "client/shell/record_list_data.h"
#include "common/req_buffer.h"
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

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

void MakeNotices(CChangeNotificationList& notices) {
    for (int32_t i = 0; i < kNoticesPerKind; ++i) {
        notices.AddNotification(NoticeId(i), kItemKindDefect, kChangeChanged);
        notices.AddNotification(NoticeId(i), kItemKindUser, kChangeChanged);
    }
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
    CChangeNotificationList notices;
    MakeNotices(notices);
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

// A user list's wire form; read back, its records lie in memory in list
// order as a lookup read from the server has them.
std::unique_ptr<CNBReqBuffer> UserListBytes(int32_t count, int32_t (*idOf)(int32_t, int32_t),
                                            int32_t newEvery) {
    CUserBaseList users;
    for (int32_t i = 0; i < count; ++i) {
        users.AddItem(MakeUserBase(idOf(i, newEvery)));
    }
    auto buffer = std::make_unique<CNBReqBuffer>();
    users.WriteToReqBuffer(*buffer);
    return buffer;
}

CUserBaseList* ReadUserList(CNBReqBuffer& buffer) {
    buffer.RewindToBody();
    auto* users = new CUserBaseList;
    users->ReadFromReqBuffer(buffer);
    return users;
}

int32_t HeldUserId(int32_t i, int32_t) {
    return i + 1;
}

void BM_MergeLookupUsers(benchmark::State& state) {
    const auto newEvery = static_cast<int32_t>(state.range(0));
    const std::unique_ptr<CNBReqBuffer> heldBytes = UserListBytes(kHeldUsers, HeldUserId, 0);
    const std::unique_ptr<CNBReqBuffer> changedBytes =
        UserListBytes(kChangedUsers, ChangedUserId, newEvery);
    CNBLookup held;
    for (auto _ : state) {
        state.PauseTiming();
        // The held lookup as the logon gave it, so every run adds the same.
        held.SetList(kItemKindUser, ReadUserList(*heldBytes), true);
        auto received = std::make_unique<CNBLookup>();
        received->SetList(kItemKindUser, ReadUserList(*changedBytes), true);
        state.ResumeTiming();
        MergeLookupIntoCache(&held, received.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        received.reset();
        held.SetList(kItemKindUser, nullptr, false);
        state.ResumeTiming();
    }
}

// The same users read the same way, put in the map in the list's order.
void BM_Baseline_MapInsertOrAssign(benchmark::State& state) {
    const auto newEvery = static_cast<int32_t>(state.range(0));
    const std::unique_ptr<CNBReqBuffer> heldBytes = UserListBytes(kHeldUsers, HeldUserId, 0);
    const std::unique_ptr<CNBReqBuffer> changedBytes =
        UserListBytes(kChangedUsers, ChangedUserId, newEvery);
    using UserMap = std::unordered_map<int32_t, std::unique_ptr<CItemToZaziz>>;
    const auto take = [](CUserBaseList& list) {
        std::vector<std::unique_ptr<CItemToZaziz>> users;
        users.reserve(list.GetCount());
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            users.emplace_back(list.GetItemAt(i));
        }
        list.SetOwnsItems(false);
        return users;
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto held = std::make_unique<UserMap>();
        {
            std::unique_ptr<CUserBaseList> list(ReadUserList(*heldBytes));
            for (auto& user : take(*list)) {
                const int32_t id = user->GetRecordID();
                held->emplace(id, std::move(user));
            }
        }
        std::unique_ptr<CUserBaseList> changed(ReadUserList(*changedBytes));
        std::vector<std::unique_ptr<CItemToZaziz>> received = take(*changed);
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
            shown.reset();
            shown = std::make_unique<CNBRecordList>();
            FillBenchRecordList(*shown, kListRows);
        }
        const auto start = std::chrono::steady_clock::now();
        const bool merged = MergeRecordList(shown.get(), &fresh, 0);
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
        if (!merged) {
            state.SkipWithError("merge refused");
            break;
        }
    }
}

// The shown rows are the fixture's too, held as copies in the vector, so
// both sides append beside as many heap blocks.
void BM_Baseline_CopyCellsToVector(benchmark::State& state) {
    CNBRecordList fresh;
    FillBenchRecordList(fresh, kMergedRows);
    const auto copyRows = [](const CNBRecordList& from, std::vector<CNBRecordListCells>& to) {
        for (int32_t row = 1; row <= from.GetRowCount(); ++row) {
            const CNBRecordListCells* cells = nullptr;
            from.GetRowInfo(row, nullptr, nullptr, &cells, nullptr, nullptr);
            CNBRecordListCells& copy = to.emplace_back();
            copy.reserve(cells->size());
            for (const CNBRecordListCell& cell : *cells) {
                copy.push_back(cell.Clone());
            }
        }
    };
    CNBRecordList rows;
    FillBenchRecordList(rows, kListRows);
    std::unique_ptr<std::vector<CNBRecordListCells>> shown;
    int32_t merges = 0;
    for (auto _ : state) {
        if (merges++ % kMergesPerList == 0) {
            shown.reset();
            shown = std::make_unique<std::vector<CNBRecordListCells>>();
            shown->reserve(kListRows);
            copyRows(rows, *shown);
        }
        const auto start = std::chrono::steady_clock::now();
        copyRows(fresh, *shown);
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
    }
}

void Settings(benchmark::internal::Benchmark* b) {
    b->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ApplyChangeNotifications)->Apply(Settings);
BENCHMARK(BM_Baseline_MapErase)->Apply(Settings);
BENCHMARK(BM_MergeLookupUsers)->ArgName("new_every")->Arg(0)->Arg(10)->Apply(Settings);
BENCHMARK(BM_Baseline_MapInsertOrAssign)->ArgName("new_every")->Arg(0)->Arg(10)->Apply(Settings);
BENCHMARK(BM_MergeRows)->Apply(Settings)->UseManualTime();
BENCHMARK(BM_Baseline_CopyCellsToVector)->Apply(Settings)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    const auto seconds = [&runs](const char* run) {
        return runs.RealSeconds(std::string(run) + "/min_warmup_time:0.200");
    };
    runs.Ratio("client_cache_bench", "notices_of_map_erase", seconds("BM_ApplyChangeNotifications"),
               seconds("BM_Baseline_MapErase"), "<=", 3);
    // Each merge against the map taking the same users.
    runs.Ratio("client_cache_bench", "merge_users_of_map",
               seconds("BM_MergeLookupUsers/new_every:0"),
               seconds("BM_Baseline_MapInsertOrAssign/new_every:0"), "<=", 3);
    runs.Ratio("client_cache_bench", "merge_users_new_every_10_of_map",
               seconds("BM_MergeLookupUsers/new_every:10"),
               seconds("BM_Baseline_MapInsertOrAssign/new_every:10"), "<=", 3);
    runs.Ratio("client_cache_bench", "merge_rows_of_copy",
               runs.RealSeconds("BM_MergeRows/min_warmup_time:0.200/manual_time"),
               runs.RealSeconds("BM_Baseline_CopyCellsToVector/min_warmup_time:0.200/manual_time"),
               "<=", 2);
    return 0;
}
