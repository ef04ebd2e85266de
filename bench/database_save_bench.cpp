// Durable single-issue saves against the disk's ceiling and SQLite, in one
// run.
//
// Native: CNimbraDatabase::SaveDefectRecord of the test fixture's full issue
// (new each time: one issue row, five events with one event value, two
// custom values, two reports with their attachments, two source files, two
// history entries) with flushing on, on a real native project.
// SQLite: the same tables with the same columns and indexes (from the table
// descriptions), WAL with synchronous=FULL, one transaction per issue
// writing the same rows through prepared statements.
// PostgreSQL: the same SaveDefectRecord on a project database in a cluster
// this program starts through the test fixture program with the server's
// durable defaults (fsync and synchronous_commit on) and stops at exit;
// without PostgreSQL that row is skipped with the reason.
// Ceiling: 4 KiB appended and fdatasync'd on the same file system.
//
// Each save benchmark reports its saves per second as a fraction of the
// ceiling measured once in the same process ("of_ceiling"; the loop's own
// clock, so the set-up is left out), and the fsync plus
// fdatasync calls per save ("syncs/save"), counted by interposing both
// calls for the whole process. PostgreSQL syncs in its server processes,
// which the interposer does not see, so that row's syncs are not counted;
// it counts instead the messages the client library sends per save
// ("sends/save"), one for each round trip to the server, and the commits of
// the process's relational connections per save ("commits/save").

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/io_count.h"
#include "bench/sqlite_bench_support.h"
#include "serverbase/database/defect_records_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/issue_item_tables.h"
#include "serverbase/tables/issue_tables.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "database_save_bench: %s\n", what);
    abort();
}

std::string TempDir(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    return pattern;
}

// Appends and syncs one 4 KiB page per call.
class CRawAppender {
public:
    CRawAppender() : m_strDir(TempDir("save_bench_raw")) {
        m_fd = ::open((m_strDir + "/RAW.BIN").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (m_fd < 0) {
            Fail("no raw file");
        }
    }
    ~CRawAppender() {
        ::close(m_fd);
        std::filesystem::remove_all(m_strDir);
    }
    void Append() {
        if (::pwrite(m_fd, m_page.data(), m_page.size(), m_nAt) !=
                static_cast<ssize_t>(m_page.size()) ||
            ::fdatasync(m_fd) != 0) {
            Fail("raw append");
        }
        m_nAt += static_cast<off_t>(m_page.size());
    }

private:
    std::string m_strDir;
    int m_fd = -1;
    off_t m_nAt = 0;
    std::vector<char> m_page = std::vector<char>(4096, 'r');
};

// The ceiling in appends per second, measured once per process.
double CeilingPerSecond() {
    static const double rate = [] {
        CRawAppender raw;
        constexpr int kAppends = 300;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAppends; ++i) {
            raw.Append();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return kAppends / took.count();
    }();
    return rate;
}

// What one save benchmark measured, reported beside the ceiling.
struct CSaveRun {
    int64_t syncsBefore = NBSyncCount();
    int64_t sendsBefore = NBSendCount();
    int64_t commitsBefore = NBRdbmsCommits();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // countSyncs false: the syncs happen in another process.
    void Report(benchmark::State& state, bool countSyncs = true) const {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double saves = static_cast<double>(state.iterations());
        state.SetItemsProcessed(state.iterations());
        if (countSyncs) {
            state.counters["syncs/save"] =
                static_cast<double>(NBSyncCount() - syncsBefore) / (saves > 0 ? saves : 1);
        } else {
            state.SetLabel("syncs/save not counted (server process)");
            // Each statement or commit the client sends is a round trip.
            state.counters["sends/save"] =
                static_cast<double>(NBSendCount() - sendsBefore) / (saves > 0 ? saves : 1);
            state.counters["commits/save"] =
                static_cast<double>(NBRdbmsCommits() - commitsBefore) / (saves > 0 ? saves : 1);
        }
        state.counters["ceiling/s"] = CeilingPerSecond();
        state.counters["of_ceiling"] = saves / took.count() / CeilingPerSecond();
    }
};

void BM_AppendSyncCeiling(benchmark::State& state) {
    CRawAppender raw;
    const int64_t before = NBSyncCount();
    for (auto _ : state) {
        raw.Append();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["syncs/op"] =
        static_cast<double>(NBSyncCount() - before) / static_cast<double>(state.iterations());
}

// Saves a new full issue per iteration through the open project database.
void SaveIssues(benchmark::State& state, CNimbraDatabase& db, bool countSyncs) {
    const CSaveRun run;
    for (auto _ : state) {
        std::unique_ptr<CDefect> issue = nb_defect_records_test_support::MakeNewIssue();
        if (db.SaveDefectRecord(issue.get(), true, nullptr, 25) == -1) {
            Fail("a save failed");
        }
    }
    run.Report(state, countSyncs);
}

void BM_DurableSave_Native(benchmark::State& state) {
    CeilingPerSecond();
    nb_nimbra_test::NBNativeProject project;
    CNimbraDatabase db;
    if (!project.Ok() || !project.Open(db)) {
        Fail("the native project did not open");
    }
    SaveIssues(state, db, true);
    nb_nimbra_test::NBTestProject::Close(db);
}

// The durable cluster for the whole run, stopped when the program ends.
struct CDurableCluster {
    NBOwnPgCluster m_cluster{true};
    std::string m_strError = NBServeTestDatabasesFrom(m_cluster);
};

void BM_DurableSave_Postgres(benchmark::State& state) {
    CeilingPerSecond();
    static CDurableCluster cluster;
    if (!cluster.m_strError.empty()) {
        state.SkipWithError(cluster.m_strError.c_str());
        return;
    }
    nb_nimbra_test::NBPgProject project;
    if (!project.Ok()) {
        state.SkipWithError(("no PostgreSQL project: " + project.Error()).c_str());
        return;
    }
    // A cluster that does not wait for its WAL would make this row meaningless.
    const std::string settings = project.Pg().Query(
        "SELECT current_setting('fsync') || ' ' || "
        "current_setting('synchronous_commit')");
    if (settings != "on on") {
        state.SkipWithError(
            ("the cluster is not durable: fsync, synchronous_commit = " + settings).c_str());
        return;
    }
    CNimbraDatabase db;
    if (!project.Open(db)) {
        state.SkipWithError("the PostgreSQL project did not open");
        return;
    }
    SaveIssues(state, db, false);
    nb_nimbra_test::NBTestProject::Close(db);
}

// One table of the SQLite side, made from the native table's description:
// the same columns, an index per tag, one prepared insert.
class CSqliteTable {
public:
    template <class Desc>
    static CSqliteTable Make(nb_sqlite_bench::CSqliteConnection& db) {
        CSqliteTable table;
        std::string create = std::string("CREATE TABLE ") + Desc::kTableName + "(";
        std::string insert = std::string("INSERT INTO ") + Desc::kTableName + " VALUES(";
        for (const CTableColumnDesc& column : Desc::kColumns) {
            const bool first = table.m_types.empty();
            create += (first ? "" : ", ") + std::string(column.name) + " " +
                      nb_sqlite_bench::SqlType(column.type);
            insert += first ? "?" : ", ?";
            table.m_types.push_back(column);
        }
        db.Exec((create + ")").c_str());
        for (const CTableTagDesc& tag : Desc::kTags) {
            const std::string index = std::string("CREATE ") + (tag.unique ? "UNIQUE " : "") +
                                      "INDEX " + Desc::kTableName + "_" + tag.name + " ON " +
                                      Desc::kTableName + "(" + tag.key + ")";
            db.Exec(index.c_str());
        }
        table.m_pInsert = db.Prepare((insert + ")").c_str());
        table.m_pDb = db.db;
        return table;
    }

    // One row: the record id and parent given, the other columns filled to
    // the sizes the fixture's records have.
    void Insert(int64_t recordId, int64_t parentId) {
        for (size_t i = 0; i < m_types.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            const CTableColumnDesc& column = m_types[i];
            if (i == 1) {
                sqlite3_bind_int64(m_pInsert, at, recordId);
            } else if (i == 2) {
                sqlite3_bind_int64(m_pInsert, at, parentId);
            } else if (column.type == 'C' || column.type == 'M') {
                const int length = column.type == 'M' ? 40 : column.width < 24 ? column.width : 24;
                sqlite3_bind_text(m_pInsert, at, kText, length, SQLITE_STATIC);
            } else if (column.type == 'T' || column.type == 'F') {
                sqlite3_bind_double(m_pInsert, at, 46082.5);
            } else {
                sqlite3_bind_int64(m_pInsert, at, static_cast<int64_t>(i));
            }
        }
        nb_sqlite_bench::Check(sqlite3_step(m_pInsert), m_pDb);
        sqlite3_reset(m_pInsert);
    }
    void Finalize() { sqlite3_finalize(m_pInsert); }

private:
    static constexpr char kText[] = "Crash on save when the disk is full, then retried";

    std::vector<CTableColumnDesc> m_types;
    sqlite3_stmt* m_pInsert = nullptr;
    sqlite3* m_pDb = nullptr;
};

void BM_DurableSave_Sqlite(benchmark::State& state) {
    CeilingPerSecond();
    const std::string dir = TempDir("save_bench_sqlite");
    nb_sqlite_bench::CSqliteConnection db;
    db.OpenDurableWal(dir + "/project.db");
    CSqliteTable defects = CSqliteTable::Make<CDefectsDesc>(db);
    CSqliteTable events = CSqliteTable::Make<CDefectEventsDesc>(db);
    CSqliteTable eventValues = CSqliteTable::Make<CCustomDefectEventFieldsDesc>(db);
    CSqliteTable values = CSqliteTable::Make<CCustomFieldValuesDesc>(db);
    CSqliteTable reports = CSqliteTable::Make<CReportedByDesc>(db);
    CSqliteTable attachments = CSqliteTable::Make<CFileAttachmentDesc>(db);
    CSqliteTable files = CSqliteTable::Make<CSCCFileDesc>(db);
    CSqliteTable history = CSqliteTable::Make<CDefectLogDesc>(db);
    int64_t next = 0;
    const CSaveRun run;
    for (auto _ : state) {
        // The fixture's rows in the native save's order.
        db.Exec("BEGIN");
        const int64_t issue = ++next;
        defects.Insert(issue, 0);
        for (int i = 0; i < 5; ++i) {
            const int64_t event = ++next;
            events.Insert(event, issue);
            if (i == 3) {
                eventValues.Insert(++next, event);
            }
        }
        for (int i = 0; i < 2; ++i) {
            values.Insert(++next, issue);
        }
        for (int i = 0; i < 2; ++i) {
            const int64_t report = ++next;
            reports.Insert(report, issue);
            attachments.Insert(++next, report);
        }
        for (int i = 0; i < 2; ++i) {
            files.Insert(++next, issue);
        }
        for (int i = 0; i < 2; ++i) {
            history.Insert(++next, issue);
        }
        db.Exec("COMMIT");
    }
    run.Report(state);
    for (CSqliteTable* table :
         {&defects, &events, &eventValues, &values, &reports, &attachments, &files, &history}) {
        table->Finalize();
    }
    db.Close();
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_AppendSyncCeiling)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DurableSave_Native)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DurableSave_Sqlite)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DurableSave_Postgres)->UseRealTime()->MinTime(2.0);

}  // namespace

// Goals: PostgreSQL saves at least at the native rate, in at most four
// round trips a save.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    const std::string postgres = "BM_DurableSave_Postgres/min_time:2.000/real_time";
    runs.Ratio("database_save_bench", "postgres_save_of_native",
               runs.Counter(postgres, "items_per_second"),
               runs.Counter("BM_DurableSave_Native/min_time:2.000/real_time", "items_per_second"),
               ">=", 1);
    runs.Ratio("database_save_bench", "postgres_round_trips_per_save",
               runs.Counter(postgres, "sends/save"), "<=", 4);
    return 0;
}
