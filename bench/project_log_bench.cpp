// The native project's transaction log through 100,000 durable issue saves:
// checkpointed at the server's bound (64 MB) it stays under it, written back
// as the run goes; the baseline is the same saves with no bound, where the
// log grows with every save until the project closes. Each case prints the
// log's largest size, the bytes of log written per save and the checkpoints;
// the last lines are the ratios of the bounded case to the bound and to the
// baseline's rate.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_ratio.h"
#include "platform/codebase/nbcb.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/defect_records_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace {

constexpr int64_t kSaves = 100000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "project_log_bench: %s\n", what);
    std::exit(1);
}

struct CCase {
    double largestMb = 0;
    double savesPerSecond = 0;
};
CCase g_bounded;
CCase g_unbounded;

void SaveThroughTheLog(benchmark::State& state, bool bounded, CCase& result) {
    nb_nimbra_test::NBNativeProject project;
    CNimbraDatabase db;
    if (!project.Ok() || !project.Open(db)) {
        Fail("the native project did not open");
    }
    CDBConnectionSmartPtr holder;
    auto* connection =
        db.GetDBConnection(holder)
            ? dynamic_cast<CCbDbConnection*>(db.GetConnectionManager().GetDBConnection())
            : nullptr;
    if (connection == nullptr) {
        Fail("no native connection");
    }
    nbcb::Code4& c4 = connection->GetCode4();
    nbcb::code4logLimits(&c4, bounded ? CCbDbConnection::GetLogBoundBytes() : UINT64_MAX / 2, 0);
    const nbcb::CNBLogCounts before = nbcb::code4logCounts(&c4);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::unique_ptr<CDefect> issue = nb_defect_records_test_support::MakeNewIssue();
        if (db.SaveDefectRecord(issue.get(), true, nullptr, 25) == -1) {
            Fail("a save failed");
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const nbcb::CNBLogCounts after = nbcb::code4logCounts(&c4);
    const double saves = static_cast<double>(state.iterations());
    result.largestMb = static_cast<double>(after.m_nLargest) / (1 << 20);
    result.savesPerSecond = saves / took.count();
    state.SetItemsProcessed(state.iterations());
    state.counters["largest_log_MB"] = result.largestMb;
    state.counters["log_bytes/save"] =
        static_cast<double>(after.m_nBytesWritten - before.m_nBytesWritten) / saves;
    state.counters["checkpoints"] =
        static_cast<double>(after.m_nCheckpoints - before.m_nCheckpoints);
    holder.ReleaseDBConnection();
    nb_nimbra_test::NBTestProject::Close(db);
}

void BM_ProjectLog_Bounded(benchmark::State& state) {
    SaveThroughTheLog(state, true, g_bounded);
}

void BM_ProjectLog_Unbounded(benchmark::State& state) {
    SaveThroughTheLog(state, false, g_unbounded);
}

BENCHMARK(BM_ProjectLog_Unbounded)->Iterations(kSaves)->UseRealTime();
BENCHMARK(BM_ProjectLog_Bounded)->Iterations(kSaves)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double boundMb = static_cast<double>(CCbDbConnection::GetLogBoundBytes()) / (1 << 20);
    if (g_bounded.savesPerSecond > 0) {
        NBPrintRatio("project_log_bench", "largest_log_of_bound", g_bounded.largestMb / boundMb,
                     "<=", 1.05);
    }
    if (g_bounded.savesPerSecond > 0 && g_unbounded.savesPerSecond > 0) {
        NBPrintRatio("project_log_bench", "bounded_saves_of_unbounded",
                     g_bounded.savesPerSecond / g_unbounded.savesPerSecond, ">=", 0.9);
    }
    return 0;
}
