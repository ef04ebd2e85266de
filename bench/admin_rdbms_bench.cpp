// The administration session creating a project's tables in a fresh
// PostgreSQL database through its dispatcher in process (329: the character
// set check, the statement file, the options load, the table check), against
// its baseline in the same run:
// - BM_CreateProjectTables: 329 on an empty database of the benchmark's own
//   cluster;
// - BM_Baseline_PsqlStatementFile: psql running the same NBProjDB.sql on an
//   empty database of the same cluster, statement by statement as psql -f
//   does.
// Target: within 1.2x of the baseline. Each round's database is made and
// dropped outside the timing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/native_server_db_bench.h"
#include "messages/admin/upgrade_messages.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_session.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "tests/support/pg_test_database.h"

namespace {

constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE29}";
constexpr char kStatementFile[] = NB_RDBMS_SQL_DIR "/PostgreSQL/NBProjDB.sql";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_rdbms_bench: %s\n", what.c_str());
    std::abort();
}

// The cluster, a native server database and the session, made once and
// stopped when the program ends.
class CRdbmsFixture {
public:
    static CRdbmsFixture& Get() {
        static CRdbmsFixture* fixture = new CRdbmsFixture();
        return *fixture;
    }

    CNBAdminSession& Session() { return m_session; }
    const std::string& Error() const { return m_strError; }

private:
    CRdbmsFixture() : m_server(kServerUUID) {
        m_session.SetServerDB(&m_server.Db());
        m_session.SetStatementFolder(NB_RDBMS_SQL_DIR "/");
        if (!std::filesystem::exists(kStatementFile)) {
            Fail(std::string("no statement file at ") + kStatementFile);
        }
    }

    NBOwnPgCluster m_cluster;
    std::string m_strError = NBServeTestDatabasesFrom(m_cluster);
    CBenchNativeServerDb<CNimbraServerDB> m_server;
    CNBAdminSession m_session;
};

// Each round on an empty database of its own, made and dropped outside the
// timing; work fails the run when it answers false.
template <class Work>
void OnFreshDatabases(benchmark::State& state, const char* what, Work&& work) {
    CRdbmsFixture& fixture = CRdbmsFixture::Get();
    if (!fixture.Error().empty()) {
        state.SkipWithError(fixture.Error().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<NBPgTestDatabase>();
        if (!database->Ok()) {
            Fail("no database: " + database->Error());
        }
        state.ResumeTiming();
        if (!work(fixture, *database)) {
            Fail(what);
        }
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
}

void BM_CreateProjectTables(benchmark::State& state) {
    OnFreshDatabases(state, "329 did not create the tables",
                     [](CRdbmsFixture& fixture, const NBPgTestDatabase& database) {
                         CNBAdminCreateTablesForProjectDBRequest create;
                         create.m_connection.CopyFrom(*PoolDefinition(database, 0, 1, 1));
                         create.m_nVendor = kVendorPostgreSQL;
                         std::unique_ptr<CNBRequestResponse> answer =
                             fixture.Session().HandleRequest(create);
                         return answer != nullptr && answer->GetStatus() == 0;
                     });
}

void BM_Baseline_PsqlStatementFile(benchmark::State& state) {
    OnFreshDatabases(state, "psql did not run the statement file",
                     [](CRdbmsFixture&, const NBPgTestDatabase& database) {
                         return database.Exec(std::string("\\i ") + kStatementFile);
                     });
}

BENCHMARK(BM_CreateProjectTables)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Baseline_PsqlStatementFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
