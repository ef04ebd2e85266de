// A 200-value list saved whole (66), each against its floor in the same run:
// - BM_ValueListSave: 66 from a Windows client over loopback to the issue
//   server as make run starts it (the run helper, a temporary home), every
//   value renamed; the fetch with its lock (65) that must precede each save
//   is outside the timing.
// - BM_Baseline_CacheSave: the cache's SaveFieldItemNameList of the same
//   renamed list in process, on a native project (lock and copy untimed).
// - BM_Baseline_SqliteSave: SQLite updating the same 200 rows in one
//   durable transaction (WAL, synchronous=FULL).
// Goals: the request within 1.2x of the cache save, the cache save at or
// near SQLite.
// Has its own main: the servers fork from the main thread before the
// benchmarks run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/issue_project_bench_support.h"
#include "bench/server_bench_support.h"
#include "bench/sqlite_bench_support.h"
#include "messages/lists/item_list_messages.h"
#include "model/fields/field_item_name.h"
#include "model/items/record_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/locks/db_cache_lock.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"

using namespace nb_record_road_client;

namespace {

constexpr int kValues = 200;
constexpr int32_t kSessionId = (1 << 16) | 0x66;
const int32_t kList = NBKindCode("rpro");

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "value_list_save_bench: %s\n", what.c_str());
    std::abort();
}

// Every value renamed for round n; values up to kValues added when fewer.
void Rename(CFieldItemNameEditObjList& list, int64_t n) {
    for (int i = static_cast<int>(list.GetCount()); i < kValues; ++i) {
        auto* item = new CFieldItemNameEditObj();
        item->SetOrder(i + 1);
        list.AddSorted(item);
    }
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const std::string name = "Level " + std::to_string(i) + " round " + std::to_string(n);
        list.GetEditObjAt(i)->SetName(name.c_str());
    }
}

// ---------------------------------------------------------------- loopback

NBRunHelperServers* g_pServers = nullptr;

std::unique_ptr<CFieldItemNameEditObjList> FetchLocked(CClient& client) {
    CNBRequestGetFieldItemNameEditObjList get;
    get.SetCode(kList);
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(get, answer, "fetch the value list")) {
        Fail(client.Failure());
    }
    auto* got = dynamic_cast<CNBRequestGetFieldItemNameEditObjListResp*>(answer.get());
    if (got == nullptr || got->GetLock() != nullptr || got->GetValues().GetList() == nullptr) {
        Fail("the value list came without its lock");
    }
    return got->GetValues().ReleaseList();
}

void SaveOverLoopback(CClient& client, std::unique_ptr<CFieldItemNameEditObjList> list) {
    CNBRequestSaveFieldItemNameEditObjList save;
    save.GetValues().SetList(kList, std::move(list));
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(save, answer, "save the value list")) {
        Fail(client.Failure());
    }
}

void BM_ValueListSave(benchmark::State& state) {
    CClient client;
    if (!client.ConnectAndLogOn(g_pServers->GetIssueServerPort(), "Administrator",
                                g_pServers->GetAdminPassword())) {
        Fail(client.Failure());
    }
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CFieldItemNameEditObjList> list = FetchLocked(client);
        Rename(*list, ++n);
        state.ResumeTiming();
        SaveOverLoopback(client, std::move(list));
    }
    client.LogOff();
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ValueListSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- in process

void BM_Baseline_CacheSave(benchmark::State& state) {
    const std::string root = NBMakeBenchRoot("value_list_bench");
    auto db = std::make_unique<NBBenchServerDB>();
    CNimbraDbCache* cache = &db->m_cache;
    CUser& admin =
        NBLoadBenchProject(*cache, root + "/Project/", "Administrator", "{VALUE-LIST-BENCH}");
    SetProcessServerDB(db.get());
    const int32_t adminId = admin.GetRecordID();
    auto save = [&](int64_t round) {
        std::unique_ptr<CRecordLock> holder;
        if (!cache->GetRecordLockForUserSession(1, kList, adminId, kSessionId, &holder)) {
            Fail("no lock");
        }
        auto list = std::make_unique<CFieldItemNameEditObjList>(kList, 0);
        {
            CHVDbCacheLock lock(cache);
            if (!lock.ReadLock()) {
                Fail("no read lock");
            }
            cache->BuildFieldItemEditObjList(*list, kList, false);
        }
        Rename(*list, round);
        return list;
    };
    // Grown to its 200 values before anything is timed.
    if (cache->SaveFieldItemNameList(save(0).get(), kSessionId) != 0) {
        Fail("the cache save failed");
    }
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CFieldItemNameEditObjList> list = save(++n);
        state.ResumeTiming();
        if (cache->SaveFieldItemNameList(list.get(), kSessionId) != 0) {
            Fail("the cache save failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    SetProcessServerDB(nullptr);
    cache->Uninitialize();
    db.reset();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_Baseline_CacheSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_SqliteSave(benchmark::State& state) {
    const std::string root = NBMakeBenchRoot("value_list_sqlite");
    nb_sqlite_bench::CSqliteConnection sql;
    sql.OpenDurableWal(root + "/values.db");
    sql.Exec(
        "CREATE TABLE FLDREPRO (idRecord INTEGER PRIMARY KEY, FieldOrder INTEGER, "
        "Descriptor TEXT)");
    sqlite3_stmt* insert = sql.Prepare("INSERT INTO FLDREPRO VALUES (?, ?, ?)");
    for (int i = 1; i <= kValues; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_bind_text(insert, 3, "Level", -1, SQLITE_STATIC);
        nb_sqlite_bench::Check(sqlite3_step(insert), sql.db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* update =
        sql.Prepare("UPDATE FLDREPRO SET FieldOrder = ?, Descriptor = ? WHERE idRecord = ?");
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        sql.Exec("BEGIN");
        for (int i = 1; i <= kValues; ++i) {
            const std::string name = "Level " + std::to_string(i) + " round " + std::to_string(n);
            sqlite3_bind_int(update, 1, i);
            sqlite3_bind_text(update, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(update, 3, i);
            nb_sqlite_bench::Check(sqlite3_step(update), sql.db);
            sqlite3_reset(update);
        }
        sql.Exec("COMMIT");
    }
    sqlite3_finalize(update);
    sql.Close();
    state.SetItemsProcessed(state.iterations() * kValues);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_Baseline_SqliteSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The servers are forked from the main thread, which outlives them.
    NBRunHelperServers servers;
    servers.Start();
    if (!servers.IsRunning()) {
        Fail("the servers did not start: " + servers.Output());
    }
    g_pServers = &servers;
    // The list grows to its 200 values once, before anything is timed.
    {
        CClient admin;
        if (!admin.ConnectAndLogOn(servers.GetIssueServerPort(), "Administrator",
                                   servers.GetAdminPassword())) {
            Fail(admin.Failure());
        }
        std::unique_ptr<CFieldItemNameEditObjList> list = FetchLocked(admin);
        Rename(*list, 0);
        SaveOverLoopback(admin, std::move(list));
        admin.LogOff();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
