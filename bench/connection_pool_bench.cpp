// Lending and returning a pooled RDBMS connection with 8 threads on a warm
// pool (nothing opened, so the pool lock is held for the list work only),
// against a plain mutex-and-deque pool of the same connections.
//
// The pool's connections are real ones to a PostgreSQL cluster that this
// program starts through the test fixture program and stops at exit; without
// PostgreSQL the benchmarks are skipped with the reason.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "serverbase/database/connection_pool.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/db_connection.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kThreads = 8;
constexpr int32_t kDefinitionId = 1;

// One cluster, database and warm pool for the whole run.
struct BenchEnvironment {
    BenchEnvironment() {
        m_strError = NBServeTestDatabasesFrom(m_cluster);
        if (!m_strError.empty()) {
            return;
        }
        m_pDatabase = std::make_unique<NBPgTestDatabase>();
        if (!m_pDatabase->Ok() || !m_pDatabase->Exec(kPoolOptionsSchema)) {
            m_strError = "no test database: " + m_pDatabase->Error();
            return;
        }
        if (!m_pool.AddRDBMSConnection(
                *PoolDefinition(*m_pDatabase, kDefinitionId, kThreads, kThreads))) {
            m_strError = "the definition was refused";
            return;
        }
        std::vector<CDbConnection*> lent;
        for (int i = 0; i < kThreads; ++i) {
            uint8_t status = kDbStatusFailure;
            CDbConnection* connection = m_pool.GetDBConnection(kDefinitionId, status);
            if (connection == nullptr) {
                m_strError = "the pool could not open its connections";
                return;
            }
            lent.push_back(connection);
        }
        for (CDbConnection* connection : lent) {
            m_pool.ReturnDBConnection(connection);
            m_baseline.push_back(connection);
        }
    }
    ~BenchEnvironment() {
        m_pool.RemoveAllConnections();
        m_pDatabase.reset();
    }

    NBOwnPgCluster m_cluster;
    std::string m_strError;
    std::unique_ptr<NBPgTestDatabase> m_pDatabase;
    CDBConnectionPool m_pool;
    // The baseline: the same connections behind one mutex.
    std::mutex m_baselineLock;
    std::deque<CDbConnection*> m_baseline;
};

BenchEnvironment& Environment() {
    static BenchEnvironment environment;
    return environment;
}

void BM_PoolLendAndReturn(benchmark::State& state) {
    BenchEnvironment& environment = Environment();
    if (!environment.m_strError.empty()) {
        state.SkipWithError(environment.m_strError.c_str());
        return;
    }
    for (auto _ : state) {
        uint8_t status = kDbStatusFailure;
        CDbConnection* connection = environment.m_pool.GetDBConnection(kDefinitionId, status);
        if (connection == nullptr) {
            state.SkipWithError("the warm pool lent nothing");
            break;
        }
        benchmark::DoNotOptimize(connection);
        environment.m_pool.ReturnDBConnection(connection);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MutexDequeLendAndReturn(benchmark::State& state) {
    BenchEnvironment& environment = Environment();
    if (!environment.m_strError.empty()) {
        state.SkipWithError(environment.m_strError.c_str());
        return;
    }
    for (auto _ : state) {
        CDbConnection* connection = nullptr;
        {
            std::lock_guard<std::mutex> guard(environment.m_baselineLock);
            if (!environment.m_baseline.empty()) {
                connection = environment.m_baseline.front();
                environment.m_baseline.pop_front();
            }
        }
        if (connection == nullptr) {
            state.SkipWithError("the deque lent nothing");
            break;
        }
        benchmark::DoNotOptimize(connection);
        std::lock_guard<std::mutex> guard(environment.m_baselineLock);
        environment.m_baseline.push_back(connection);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_PoolLendAndReturn)->Threads(kThreads)->UseRealTime();
BENCHMARK(BM_MutexDequeLendAndReturn)->Threads(kThreads)->UseRealTime();
