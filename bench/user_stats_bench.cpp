// Every user's statistics counted over a project cache's 100,000 issues (the
// filter benchmark's project, 50 users), in the same run as:
// - BM_FlatArrayRecount, the floor: the same reads of every issue (assigned
//   users, closing user, reported-by records and their dates) counted into
//   plain arrays indexed by user id;
// - BM_UsersTimesIssuesRecount: each user asks every issue, the walk the
//   load must not make, to show what the one pass saves (it grows with the
//   users; here only 50).
// BM_GenerateUserStatsForAllUsers finds each user through the lookup's
// record-id index; it should stay within a small factor of the floor.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/filter_bench_project.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"

namespace {

CNimbraDbCache& BenchCache() {
    static const std::unique_ptr<CNimbraDbCache> cache = [] {
        auto made = std::make_unique<CNimbraDbCache>();
        nb_filter_bench::CFilterBenchProject project;
        auto* users = static_cast<CUserList*>(
            project.lookup.GetListInSlot(CNBLookup::ListSlotOfCode(kItemKindUser)));
        for (ArrayIndexT i = 1; i <= users->GetCount(); ++i) {
            made->GetUserList().AddItem(users->GetUserAt(i)->CreateCopy().release());
        }
        made->GetLookup().SetList(kItemKindUser, &made->GetUserList(), false);
        for (std::unique_ptr<CDefect>& issue : project.issues) {
            made->GetDefectList().AddItem(issue.release());
        }
        return made;
    }();
    return *cache;
}

void BM_GenerateUserStatsForAllUsers(benchmark::State& state) {
    CNimbraDbCache& cache = BenchCache();
    for (auto _ : state) {
        cache.GenerateUserStatsForAllUsers();
        benchmark::DoNotOptimize(cache.GetUserList().GetUserAt(1)->GetStats().m_nReported);
    }
    state.SetItemsProcessed(state.iterations() * cache.GetDefectList().GetCount());
}
BENCHMARK(BM_GenerateUserStatsForAllUsers)->Unit(benchmark::kMillisecond);

void BM_FlatArrayRecount(benchmark::State& state) {
    CNimbraDbCache& cache = BenchCache();
    CDefectList& issues = cache.GetDefectList();
    constexpr size_t kSlots = nb_filter_bench::kUsers + 1;
    for (auto _ : state) {
        std::vector<int32_t> assigned(kSlots), closed(kSlots), found(kSlots);
        std::vector<CHVDate> last(kSlots);
        auto slot = [](int32_t id) { return id > 0 && id < static_cast<int32_t>(kSlots); };
        for (ArrayIndexT d = 1; d <= issues.GetCount(); ++d) {
            const CDefect* issue = issues.GetDefectAt(d);
            const CAdvDynamicArray& users = issue->GetAssignedUsers();
            for (ArrayIndexT a = 1; a <= users.GetCount(); ++a) {
                const int32_t id = users.GetValue(a);
                assigned[slot(id) ? id : 0]++;
            }
            const int32_t closer = issue->GetClosedByUserID();
            closed[slot(closer) ? closer : 0]++;
            for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
                const CReportedByRecord* record = issue->GetReportedByRecord(r);
                const int32_t id = slot(record->GetFoundByID()) ? record->GetFoundByID() : 0;
                found[id]++;
                if (record->GetDateFound().Compare(last[id], false) > 0) {
                    last[id] = record->GetDateFound();
                }
            }
        }
        benchmark::DoNotOptimize(found.data());
        benchmark::DoNotOptimize(last.data());
    }
    state.SetItemsProcessed(state.iterations() * issues.GetCount());
}
BENCHMARK(BM_FlatArrayRecount)->Unit(benchmark::kMillisecond);

void BM_UsersTimesIssuesRecount(benchmark::State& state) {
    CNimbraDbCache& cache = BenchCache();
    CDefectList& issues = cache.GetDefectList();
    CUserList& users = cache.GetUserList();
    for (auto _ : state) {
        int32_t counted = 0;
        for (ArrayIndexT u = 1; u <= users.GetCount(); ++u) {
            const int32_t id = users.GetUserAt(u)->GetRecordID();
            for (ArrayIndexT d = 1; d <= issues.GetCount(); ++d) {
                const CDefect* issue = issues.GetDefectAt(d);
                counted += issue->IsAssignedToUser(id) ? 1 : 0;
                counted += issue->GetClosedByUserID() == id ? 1 : 0;
                counted += issue->IsFoundByUser(id) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(counted);
    }
    state.SetItemsProcessed(state.iterations() * issues.GetCount());
}
BENCHMARK(BM_UsersTimesIssuesRecount)->Unit(benchmark::kMillisecond);

}  // namespace
