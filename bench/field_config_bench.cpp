// 500 custom field definitions of issues saved whole (100) over loopback,
// answered by a real user session on a loaded native project (a forked copy
// of this process), beside the bare cache save of the same list in process
// and SQLite writing the same number of rows in one durable transaction (WAL,
// synchronous=FULL). Each round changes every custom field's long label and
// takes the definitions' lock (99) outside the timing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/issue_project_bench_support.h"
#include "bench/server_bench_support.h"
#include "bench/session_bench_server.h"
#include "bench/sqlite_bench_support.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/message_registry.h"
#include "model/fields/field_definition.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/field_tables.h"
#include "tests/support/wire_test_server.h"

namespace {

// Times saving a whole list of custom field definitions in three ways: through a socket to a
// forked server, straight into a cache of this process, and as SQLite upserts. Two CFieldProject
// objects hold equal fixtures; Server() gives one up to the child, while InProcess() keeps the
// other loaded here. Both saving benchmarks repeat one cycle: fetch the list under the lock,
// relabel it with the timer paused, then save it with the timer on. The SQLite run takes its row
// count from the in-process project, so the row counts agree.
constexpr int32_t kFieldCount = 500;
// Works out to 65545. Seeding, the served session, the record lock and the cache save are all
// given this one number, so lock and save name the same session.
constexpr int32_t kSession = (1 << 16) | 9;
constexpr int32_t kCustomFieldsLock = NBKindCode("cudf");
constexpr char kProjectGuid[] = "{2A6E0F1B-7C3D-4B58-9E21-3D4C5B6A7F80}";

// Ends through abort, which runs no static destructors, so the project directories made so far
// stay on disk.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "field_config_bench: %s\n", what);
    std::abort();
}

// Every custom field of issues gets a long label of the round.
void Relabel(CNBFieldDefinitionList& list, int32_t round) {
    // Positions in the list run from 1 up to and including GetCount().
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CNBFieldDefinition* field = list.GetDefinitionAt(i);
        // Definitions that are not custom, or that carry a non-zero entity RID, keep their label
        // but still count towards the reported rows.
        if (field->IsCustomField() && field->GetEntityRID() == 0) {
            // In round 3 the field with ID 12 becomes "Label 12 round 3". The round number makes
            // the text differ from the one stored a round earlier, so a save is never handed an
            // unchanged label.
            field->GetLongName() =
                ("Label " + std::to_string(field->GetFieldID()) + " round " + std::to_string(round))
                    .c_str();
            field->SetModified(true);
        }
    }
}

// A loaded project with the 500 fields stored.
class CFieldProject {
public:
    CFieldProject() : m_strRoot(NBMakeBenchRoot("fieldcfg_bench")) {
        // The record ID of the loaded project's user is kept, because the field seeding below, the
        // served session and the record lock all need it.
        m_nAdminId =
            NBLoadBenchProject(m_db.m_cache, GetDir(), "padmin", kProjectGuid).GetRecordID();
        NBStoreBenchCustomFields(m_db.m_cache, kFieldCount, m_nAdminId, kSession);
    }
    ~CFieldProject() {
        // The cache lets go of the project before its directory is deleted on the next line.
        m_db.m_cache.Uninitialize();  // nothing when already given up
        std::filesystem::remove_all(m_strRoot);
    }
    std::string GetDir() const { return m_strRoot + "/P/"; }
    CNimbraDbCache& Cache() { return m_db.m_cache; }
    int32_t GetAdminId() const { return m_nAdminId; }

private:
    std::string m_strRoot;
    NBBenchServerDB m_db;
    int32_t m_nAdminId = 0;
};

// The project given up here and served by a forked child.
class CFieldServer {
public:
    CFieldServer() {
        // m_project is already loaded and filled here, as members are built before the constructor
        // body. Its cache has to be released before the server starts on the same directory.
        m_project.Cache().Uninitialize();
        m_pServer = std::make_unique<CNBBenchSessionServer>(
            m_project.GetDir(), m_project.GetAdminId(), kProjectGuid, kSession, false);
    }
    int32_t GetPort() const { return m_pServer->GetPort(); }

private:
    // Declared before m_pServer and therefore destroyed after it: the server object is gone before
    // this project's destructor deletes the directory it serves.
    CFieldProject m_project;
    std::unique_ptr<CNBBenchSessionServer> m_pServer;
};

CFieldServer& Server() {
    static CFieldServer server;
    return server;
}

CFieldProject& InProcess() {
    static CFieldProject project;
    return project;
}

void BM_SaveCustomFields100OverLoopback(benchmark::State& state) {
    CNBSocket socket(&NBServerBenchFactory());
    // One counter goes through the connect, load and save exchanges of this connection.
    int32_t sequence = 0;
    CNBRequestConnect connect;
    if (!socket.Open("127.0.0.1", Server().GetPort()) ||
        !NBBenchExchange(socket, connect, sequence)) {
        state.SkipWithError("no connection");
        return;
    }
    int32_t round = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CNBRequestGetCustomFieldDefinitionEditObjList load;
        // Fetched anew in each round, since the previous list was moved into the previous save
        // request.
        std::unique_ptr<CNBRequest> loaded = NBBenchExchange(socket, load, sequence);
        // dynamic_cast of a null pointer yields null, so a missing answer and an answer of another
        // type both end in the check below.
        auto* list = dynamic_cast<CNBRequestGetCustomFieldDefinitionEditObjListResp*>(loaded.get());
        if (list == nullptr || !list->m_definitions.IsOwned()) {
            state.SkipWithError("99 gave no list");
            break;
        }
        CNBRequestSaveCustomFieldDefinitionEditObjList save;
        // Release and Own pass the loaded list on without copying it; from here the save request
        // owns it.
        save.m_definitions.Own(list->m_definitions.Release());
        Relabel(*save.m_definitions.GetOwned(), ++round);
        save.m_nMainWindowCount = -1;
        rows = static_cast<int64_t>(save.m_definitions->GetCount());
        state.ResumeTiming();
        // The timed part: sending the request, the save in the child process and the wait for its
        // answer.
        std::unique_ptr<CNBRequest> saved = NBBenchExchange(socket, save, sequence);
        auto* answer = dynamic_cast<CNBRequestResponse*>(saved.get());
        // Status 0 is success. Other values end the run with the answer's number and text in the
        // error.
        if (answer == nullptr || answer->GetStatus() != 0) {
            const std::string why = answer != nullptr
                                        ? "100 answered " + std::to_string(answer->GetStatus()) +
                                              ": " + answer->GetMessageText().GetText()
                                        : std::string("100 had no answer");
            state.SkipWithError(why.c_str());
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}
// The save runs in another process, so this process's CPU time would miss it and real time is
// measured. The fixed 20 iterations give all three benchmarks the same number of rounds.
BENCHMARK(BM_SaveCustomFields100OverLoopback)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_BareCacheSave(benchmark::State& state) {
    CFieldProject& project = InProcess();
    CNimbraDbCache& cache = project.Cache();
    int32_t round = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<CNBFieldDefinitionListEditObj>();
        {
            // The inner block destroys this lock object before the record lock is requested and
            // the save runs on the same cache.
            CHVDbCacheLock lock(&cache);
            if (!lock.ReadLock()) {
                state.SkipWithError("read lock");
                break;
            }
            cache.BuildCustomFieldDefsEditObjList(*list, false);
        }
        Relabel(*list, ++round);
        rows = static_cast<int64_t>(list->GetCount());
        // Asked for with the same lock kind and session that the save below passes on.
        if (!cache.GetRecordLockForUserSession(1, kCustomFieldsLock, project.GetAdminId(), kSession,
                                               nullptr)) {
            state.SkipWithError("no lock");
            break;
        }
        state.ResumeTiming();
        if (cache.SaveFieldDefinitionList(kRecordKindDefect, list.get(), kFieldDefinitionPart,
                                          kSession, kCustomFieldsLock, -1) != 0) {
            state.SkipWithError("the cache save failed");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BareCacheSave)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same number of definition rows, as the native table's columns, in one
// durable transaction.
void BM_SqliteDurableRows(benchmark::State& state) {
    const std::string root = NBMakeBenchRoot("fieldcfg_bench");
    nb_sqlite_bench::CSqliteConnection sqlite;
    sqlite.OpenDurableWal(root + "/fields.db");
    sqlite.Exec(
        "CREATE TABLE fdef (rid INTEGER PRIMARY KEY, etype INTEGER, erid INTEGER, fid INTEGER, "
        "ftype INTEGER, fopts INTEGER, attflag INTEGER, webcode TEXT, shortname TEXT, "
        "longname TEXT, fieldcode TEXT, maxsize INTEGER, pos INTEGER, active INTEGER, "
        "edtreq INTEGER, required INTEGER, allowdef INTEGER, defval INTEGER)");
    // Filled for its count alone; the rows written below get made-up names.
    CNBFieldDefinitionListEditObj stored;
    {
        CHVDbCacheLock lock(&InProcess().Cache());
        if (!lock.ReadLock()) {
            Fail("read lock");
        }
        InProcess().Cache().BuildCustomFieldDefsEditObjList(stored, false);
    }
    const auto rows = static_cast<int32_t>(stored.GetCount());
    // ?1 fills rid, fid and pos at once. The first round inserts the rows, and later rounds
    // replace those with the same rid, so the table does not grow.
    sqlite3_stmt* upsert = sqlite.Prepare(
        "INSERT OR REPLACE INTO fdef VALUES (?1, 1684432500, 0, ?1, 2, 0, 15, '', ?2, ?3, ?4, 40, "
        "?1, 1, 1, 0, 1, -1)");
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        // One BEGIN and COMMIT around all rows makes one durable commit per iteration, not one per
        // row.
        sqlite.Exec("BEGIN");
        for (int32_t n = 1; n <= rows; ++n) {
            const std::string name = "Field " + std::to_string(n);
            const std::string label =
                "Label " + std::to_string(n) + " round " + std::to_string(round);
            const std::string code = "Z_F" + std::to_string(n);
            sqlite3_bind_int(upsert, 1, n);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the bindings do not depend on
            // strings that end with this pass.
            sqlite3_bind_text(upsert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 3, label.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upsert, 4, code.c_str(), -1, SQLITE_TRANSIENT);
            nb_sqlite_bench::Check(sqlite3_step(upsert), sqlite.db);
            // A stepped statement must be reset before it can be bound again.
            sqlite3_reset(upsert);
        }
        sqlite.Exec("COMMIT");
    }
    // The statement is finalized before its connection closes, and the directory is removed after
    // both.
    sqlite3_finalize(upsert);
    sqlite.Close();
    std::filesystem::remove_all(root);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SqliteDurableRows)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The server is forked from the main thread, which outlives it.
    Server();
    // Built after Server(), so the child is forked before this second loaded project exists, and
    // no benchmark pays for loading it.
    InProcess();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
