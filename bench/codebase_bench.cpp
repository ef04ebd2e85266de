// The native table engine against SQLite doing the same work on the same
// records, in one run: 100,000 rows of an issue-like layout with two numeric
// indexes (the unique record id and the issue number). Append in bulk, seek
// each row by key in random order, scan in issue-number order, update 10,000
// rows in place. SQLite runs with journal_mode=WAL and synchronous=NORMAL, the
// inserts and updates in one transaction, every statement prepared once.
//
// Each benchmark runs twice: bigcache:0 with both engines' default caches
// (native: 4 MiB for all the files of a context; SQLite: 2 MiB per
// connection), bigcache:1 with 32 MiB for each table file and for SQLite,
// where all rows fit in memory and the CPU path is compared.
//
// Durability, after those: one-row transactions committed to disk against
// SQLite in WAL mode with synchronous=FULL; eight writers on eight contexts
// against the disk's own ceiling (4 KiB append + fdatasync, same run, same
// disk); the same on tmpfs for the engine's own cost; a logged append flushed
// after every entry; pack at half deleted and index rebuild against VACUUM
// and REINDEX; the memory and descriptors of many open tables.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/sqlite_bench_support.h"
#include "platform/codebase/nbcb.h"

namespace {

using namespace nbcb;

// kRows is also a check: the scans abort unless they count exactly this many rows, and the pack
// must leave half of it. kUpdates may not exceed kRows, since the update ids are the first
// kUpdates entries of the shuffled seek order.
constexpr int kRows = 100000;
constexpr int kUpdates = 10000;
constexpr size_t kBigCache = size_t{32} << 20;

// The entry with the null name ends the list; d4create gets no count. Fill looks the fields up by
// these names, and ProjectDir builds its 130 tables from the same layout.
const FIELD4INFO kFields[] = {{"idRecord", 'N', 10, 0, 0},  {"DefectNum", 'N', 10, 0, 0},
                              {"Summary", 'C', 80, 0, 0},   {"Status", 'C', 20, 0, 0},
                              {"EnteredBy", 'C', 30, 0, 0}, {"Notes", 'M', 10, 0, 0},
                              {"DateEnter", 'T', 8, 0, 0},  {nullptr, 0, 0, 0, 0}};
// The benchmarks pick their order by these tag names. CSqlite::Fill makes the same pair, one
// unique index and one plain, so both engines maintain equal indexes on every append.
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {"tDefectNum", "DefectNum", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// The rows both engines store: ids in order, issue numbers shuffled.
struct CRows {
    // Entry i belongs to record id i + 1. The values are 1000 to 100,999 shuffled, each once, so
    // issue-number order jumps about in the table.
    std::vector<int32_t> numbers;
    // Record ids 1 to 100,000, each once, so every seek must find a row.
    std::vector<int32_t> seekOrder;
    // The first 10,000 ids of seekOrder: distinct, and spread at random over the table.
    std::vector<int32_t> updateIds;
    std::vector<std::string> summaries;
    std::string notes = std::string(120, 'n');

    CRows() {
        // The fixed seed gives both engines the same data in every run. One generator feeds both
        // shuffles, so swapping them or adding a draw between them changes all the orders.
        std::mt19937 random(42);
        numbers.resize(kRows);
        std::iota(numbers.begin(), numbers.end(), 1000);
        std::shuffle(numbers.begin(), numbers.end(), random);
        seekOrder.resize(kRows);
        std::iota(seekOrder.begin(), seekOrder.end(), 1);
        std::shuffle(seekOrder.begin(), seekOrder.end(), random);
        updateIds.assign(seekOrder.begin(), seekOrder.begin() + kUpdates);
        for (int i = 0; i < kRows; ++i) {
            summaries.push_back(std::string("Crash when saving issue ").append(std::to_string(i)));
        }
    }
};

// Built on the first call and kept to the end of the program. The SQLite inserts rely on that
// lifetime, because they bind pointers into these strings without copying.
const CRows& Rows() {
    static const CRows rows;
    return rows;
}

// tmpfs: in /dev/shm, where a sync costs nothing; else beside the other
// benchmarks' files on disk.
std::string TempDir(const char* what, bool tmpfs = false) {
    const std::filesystem::path root =
        tmpfs ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    // mkdtemp overwrites the six X's in place, so it needs the writable buffer of this string, and
    // the string then holds the name of the directory really made. Each call yields a new
    // directory, which is what keeps iterations and threads apart.
    std::string pattern = (root / what).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        abort();
    }
    return pattern;
}

// --- Native ---

struct CNative {
    // The directory exists before the constructor body runs, and this object removes it again, so
    // one CNative must never share its directory with another.
    std::string dir = TempDir("nbcb_bench");
    Code4 c4;
    // Null until Fill or Open, and null again after Close. Benchmarks that keep this pointer must
    // fetch it after the last Open.
    DATA4* data = nullptr;

    explicit CNative(bool bigCache) {
        // The settings below follow code4initLow and come before the first table is created or
        // opened in this context.
        code4initLow(&c4, kInterfaceVersion);
        c4.m_nAccessMode = kAccessDenyReadWrite;
        c4.m_bSafety = false;
        // Zero leaves the engine its default cache; otherwise each table file gets 32 MiB.
        c4.m_nTableCacheBytes = bigCache ? kBigCache : 0;
    }
    ~CNative() {
        // The context is ended first and its files are removed after that, so the engine never
        // works on a directory that is already gone.
        code4initUndo(&c4);
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* ext) const { return dir + "/DEFECTS" + ext; }

    void Fill() {
        // Table and index are both created before the first row, so the append figure includes the
        // upkeep of both tags, as it does on the SQLite side.
        data = d4create(&c4, Path(".NBT").c_str(), kFields, nullptr);
        if (data == nullptr || i4create(data, Path(".NBI").c_str(), kTags) == nullptr) {
            abort();
        }
        const CRows& rows = Rows();
        // The field objects are bound once, outside the loop. They refer to the current record of
        // the table, so the same objects serve all the rows.
        Field4 id(data, "idRecord");
        Field4 num(data, "DefectNum");
        Field4 summary(data, "Summary");
        Field4 status(data, "Status");
        Field4 by(data, "EnteredBy");
        Field4memo notes(data, "Notes");
        Field4 entered(data, "DateEnter");
        for (int i = 0; i < kRows; ++i) {
            // The order matters: start the append, blank the record, assign the fields, then let
            // d4append store it. Values assigned before the blank would be lost.
            d4appendStart(data, 0);
            d4blank(data);
            id.AssignLong(i + 1);
            num.AssignLong(rows.numbers[i]);
            summary.Assign(rows.summaries[i].c_str());
            status.Assign("Open");
            by.Assign("someone");
            // Passed with its length of 120 bytes, as the SQLite insert does with its blob.
            notes.Assign(rows.notes.data(), static_cast<uint32_t>(rows.notes.size()));
            entered.AssignDateTime("2024051710:30:00");
            if (d4append(data) != kOk) {
                abort();
            }
        }
    }
    void Close() {
        // The status is checked because a failed write may only show up here; an append figure
        // without the data stored would be worthless.
        if (d4close(data) != kOk) {
            abort();
        }
        data = nullptr;
    }
    // Works in the same context as before, with its cache setting. Table and index are opened one
    // after the other, and the tags can be looked up only once the index is open too.
    void Open() {
        data = d4open(&c4, Path(".NBT").c_str());
        if (data == nullptr || i4open(data, Path(".NBI").c_str()) == nullptr) {
            abort();
        }
    }
};

// --- SQLite ---

using nb_sqlite_bench::Check;

struct CSqlite : nb_sqlite_bench::CSqliteConnection {
    std::string dir = TempDir("sqlite_bench");
    bool bigCache;

    explicit CSqlite(bool big) : bigCache(big) {}

    // Close has to be called here: the base class's destructor runs only after this body, when the
    // directory would already be removed. BM_Append_Sqlite closes before this runs, so Close must
    // also accept a connection that is already closed.
    ~CSqlite() {
        Close();
        std::filesystem::remove_all(dir);
    }
    void Open() {
        OpenWal(dir + "/defects.db");
        if (bigCache) {
            // A negative cache_size counts KiB instead of pages: 33,554,432 >> 10 gives
            // cache_size=-32768, or 32 MiB. The setting belongs to the connection and is not
            // stored in the database, so it is repeated at every Open.
            Exec((std::string("PRAGMA cache_size=-").append(std::to_string(kBigCache >> 10)))
                     .c_str());
        }
    }
    void Fill() {
        Open();
        // idRecord is a plain INTEGER column and not the primary key, so SQLite keeps its own
        // hidden rowid beside it. A look-up by record id therefore goes through the index
        // tRecordId and then to the row, much like a seek by tag.
        Exec(
            "CREATE TABLE defects(idRecord INTEGER, defectNum INTEGER, summary TEXT, "
            "status TEXT, enteredBy TEXT, notes BLOB, dateEnter TEXT)");
        Exec("CREATE UNIQUE INDEX tRecordId ON defects(idRecord)");
        Exec("CREATE INDEX tDefectNum ON defects(defectNum)");
        const CRows& rows = Rows();
        sqlite3_stmt* insert = Prepare("INSERT INTO defects VALUES(?, ?, ?, ?, ?, ?, ?)");
        // One transaction around all the inserts; without it SQLite would commit each of the
        // 100,000 rows by itself.
        Exec("BEGIN");
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int(insert, 1, i + 1);
            sqlite3_bind_int(insert, 2, rows.numbers[i]);
            // SQLITE_STATIC promises that the text stays valid and unchanged, so SQLite makes no
            // copy. That holds for the strings in Rows() and for the literals.
            sqlite3_bind_text(insert, 3, rows.summaries[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, "Open", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "someone", -1, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 6, rows.notes.data(), static_cast<int>(rows.notes.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, "2024051710:30:00", -1, SQLITE_STATIC);
            // An insert that worked returns SQLITE_DONE and not SQLITE_OK, so Check has to let
            // both pass.
            Check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        Exec("COMMIT");
        // Finalized before anyone closes the connection: sqlite3_close refuses while a statement
        // is still alive.
        sqlite3_finalize(insert);
    }
};

// Tables filled once per cache setting for the read and update benchmarks;
// removed at exit.
CNative& SharedNative(bool bigCache) {
    // Both objects and their directories are made on the first call, but each table is filled only
    // when its own setting is first asked for. The elements are constructed in place; a copy would
    // share, and later remove, the same directory.
    static CNative natives[2] = {CNative(false), CNative(true)};
    static bool filled[2] = {false, false};
    CNative& native = natives[bigCache];
    if (!filled[bigCache]) {
        native.Fill();
        // Closed and opened again so that the benchmarks work on a table read back from its files,
        // not on one that has just been written.
        native.Close();
        native.Open();
        filled[bigCache] = true;
    }
    return native;
}

CSqlite& SharedSqlite(bool bigCache) {
    static CSqlite sqlites[2] = {CSqlite(false), CSqlite(true)};
    static bool filled[2] = {false, false};
    CSqlite& sqlite = sqlites[bigCache];
    if (!filled[bigCache]) {
        sqlite.Fill();
        // The new connection starts with an empty page cache of its own, though the system may
        // still hold the file's pages in memory.
        sqlite.Close();
        sqlite.Open();
        filled[bigCache] = true;
    }
    return sqlite;
}

// Called after the timing loop, when iterations() is final. Three iterations of 100,000 rows make
// 300,000 items, from which the library derives rows per second.
void SetRows(benchmark::State& state, int64_t rows) {
    state.SetItemsProcessed(state.iterations() * rows);
}

// --- Append 100k rows, then close (files written and synced) ---

void BM_Append_Native(benchmark::State& state) {
    for (auto _ : state) {
        // A new object for each iteration, so every fill starts in an empty directory. Creating
        // the directory and removing it in the destructor fall into the timed part, in the same
        // way for both engines.
        CNative native(state.range(0) != 0);
        native.Fill();
        native.Close();
    }
    SetRows(state, kRows);
}

void BM_Append_Sqlite(benchmark::State& state) {
    for (auto _ : state) {
        CSqlite sqlite(state.range(0) != 0);
        sqlite.Fill();
        sqlite.Close();
    }
    SetRows(state, kRows);
}

// --- Seek each row by record id, random order, reading two fields ---

void BM_SeekEach_Native(benchmark::State& state) {
    CNative& native = SharedNative(state.range(0) != 0);
    DATA4* data = native.data;
    // The table is shared with other benchmarks and keeps the tag that was selected last, so each
    // benchmark selects the one it needs before it starts.
    d4tagSelect(data, d4tag(data, "tRecordId"));
    FIELD4* num = d4field(data, "DefectNum");
    Field4 summary(data, "Summary");
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t id : Rows().seekOrder) {
            if (d4seekDouble(data, id) != kSeekFound) {
                abort();
            }
            // One number and one byte of text per row, as in the SQLite loop. The sum goes to
            // DoNotOptimize, so the compiler cannot drop the reads.
            sum += f4long(num) + summary.Ptr()[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    SetRows(state, kRows);
}

void BM_SeekEach_Sqlite(benchmark::State& state) {
    CSqlite& sqlite = SharedSqlite(state.range(0) != 0);
    sqlite3_stmt* select =
        sqlite.Prepare("SELECT defectNum, summary FROM defects WHERE idRecord = ?");
    for (auto _ : state) {
        int64_t sum = 0;
        sqlite.Exec("BEGIN");  // one read transaction, not one per lookup
        for (int32_t id : Rows().seekOrder) {
            sqlite3_bind_int(select, 1, id);
            if (sqlite3_step(select) != SQLITE_ROW) {
                abort();
            }
            sum += sqlite3_column_int(select, 0) + sqlite3_column_text(select, 1)[0];
            // Without the reset the next bind would fail, because a statement that has been
            // stepped takes no new values until it is reset.
            sqlite3_reset(select);
        }
        sqlite.Exec("COMMIT");
        benchmark::DoNotOptimize(sum);
    }
    // The connection is shared and lives on; a statement left here would keep it from closing at
    // exit.
    sqlite3_finalize(select);
    SetRows(state, kRows);
}

// --- Full scan in issue-number order ---

void BM_ScanTagOrder_Native(benchmark::State& state) {
    CNative& native = SharedNative(state.range(0) != 0);
    DATA4* data = native.data;
    d4tagSelect(data, d4tag(data, "tDefectNum"));
    FIELD4* num = d4field(data, "DefectNum");
    Field4 summary(data, "Summary");
    for (auto _ : state) {
        int64_t sum = 0;
        int rows = 0;
        // Any code other than kOk ends the loop, an error as well as the end of the table. The row
        // count below tells the two apart.
        for (int32_t rc = d4top(data); rc == kOk; rc = d4skip(data, 1)) {
            sum += f4long(num) + summary.Ptr()[0];
            ++rows;
        }
        if (rows != kRows) {
            abort();
        }
        benchmark::DoNotOptimize(sum);
    }
    SetRows(state, kRows);
}

void BM_ScanTagOrder_Sqlite(benchmark::State& state) {
    CSqlite& sqlite = SharedSqlite(state.range(0) != 0);
    sqlite3_stmt* scan =
        sqlite.Prepare("SELECT defectNum, summary FROM defects ORDER BY defectNum");
    for (auto _ : state) {
        int64_t sum = 0;
        int rows = 0;
        // The loop ends on SQLITE_DONE but also on an error, so the count is checked here too. The
        // reset then rewinds the statement for the next iteration.
        while (sqlite3_step(scan) == SQLITE_ROW) {
            sum += sqlite3_column_int(scan, 0) + sqlite3_column_text(scan, 1)[0];
            ++rows;
        }
        sqlite3_reset(scan);
        if (rows != kRows) {
            abort();
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(scan);
    SetRows(state, kRows);
}

// --- Update 10k rows in place (two text fields), then flush / commit ---

void BM_Update10k_Native(benchmark::State& state) {
    CNative& native = SharedNative(state.range(0) != 0);
    DATA4* data = native.data;
    d4tagSelect(data, d4tag(data, "tRecordId"));
    Field4 summary(data, "Summary");
    Field4 status(data, "Status");
    // Counts the iterations of this call, so the text differs from one to the next: round 1 writes
    // "Updated in round 1" and "Fixed", round 2 writes "Open" again. Neither field is part of a
    // tag, so the keys and the row count that the seeks and scans rely on stay as they were.
    int round = 0;
    for (auto _ : state) {
        std::string text = std::string("Updated in round ").append(std::to_string(++round));
        for (int32_t id : Rows().updateIds) {
            // There is no write call per row. The loop leaves a changed record by seeking the next
            // one, and the d4flush after the loop covers whatever is still pending, the last row
            // included.
            if (d4seekDouble(data, id) != kSeekFound) {
                abort();
            }
            summary.Assign(text.c_str());
            status.Assign(round % 2 ? "Fixed" : "Open");
        }
        if (d4flush(data) != kOk) {
            abort();
        }
    }
    SetRows(state, kUpdates);
}

void BM_Update10k_Sqlite(benchmark::State& state) {
    CSqlite& sqlite = SharedSqlite(state.range(0) != 0);
    sqlite3_stmt* update =
        sqlite.Prepare("UPDATE defects SET summary = ?, status = ? WHERE idRecord = ?");
    int round = 0;
    for (auto _ : state) {
        std::string text = std::string("Updated in round ").append(std::to_string(++round));
        sqlite.Exec("BEGIN");
        for (int32_t id : Rows().updateIds) {
            // Bound without a copy, which is allowed because text lives until the end of the
            // iteration and the next round binds its own string before it steps.
            sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 2, round % 2 ? "Fixed" : "Open", -1, SQLITE_STATIC);
            sqlite3_bind_int(update, 3, id);
            Check(sqlite3_step(update), sqlite.db);
            sqlite3_reset(update);
        }
        sqlite.Exec("COMMIT");
    }
    sqlite3_finalize(update);
    SetRows(state, kUpdates);
}

// The argument arrives as state.range(0): 0 for the default caches, 1 for the big ones. Each
// setting runs exactly three iterations, each filling a whole table.
BENCHMARK(BM_Append_Native)
    ->ArgName("bigcache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Append_Sqlite)
    ->ArgName("bigcache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SeekEach_Native)->ArgName("bigcache")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekEach_Sqlite)->ArgName("bigcache")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanTagOrder_Native)
    ->ArgName("bigcache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanTagOrder_Sqlite)
    ->ArgName("bigcache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update10k_Native)->ArgName("bigcache")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update10k_Sqlite)->ArgName("bigcache")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- Durability ---

const FIELD4INFO kLogFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Text", 'C', 120, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The tag is unique, so CLogged must never hand out the same id twice.
const TAG4INFO kLogTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};

// A context with its log and one table, in a directory of its own.
struct CLogged {
    std::string dir;
    Code4 c4;
    DATA4* data = nullptr;
    // Left unbound at first; the constructor binds both fields once the table exists.
    Field4 id;
    Field4 text;
    // The id used last; the first row gets 1. It only grows during the life of the object, which
    // keeps the unique tag satisfied over all iterations.
    int32_t next = 0;

    explicit CLogged(bool tmpfs) : dir(TempDir("nbcb_commit", tmpfs)) {
        code4initLow(&c4, kInterfaceVersion);
        c4.m_nAccessMode = kAccessDenyReadWrite;
        c4.m_bSafety = false;
        // The log file goes into this subdirectory, so it has to exist before code4logCreate. The
        // log in turn is in place before the table, ready for the first transaction.
        std::filesystem::create_directory(dir + "/Log");
        if (code4logCreate(&c4, (dir + "/Log/NBACTIVE.LOG").c_str(), nullptr) != kOk) {
            abort();
        }
        data = d4create(&c4, (dir + "/MSGLOG.NBT").c_str(), kLogFields, nullptr);
        if (data == nullptr || i4create(data, (dir + "/MSGLOG.NBI").c_str(), kLogTags) == nullptr) {
            abort();
        }
        id.Init(data, "idRecord");
        text.Init(data, "Text");
    }
    ~CLogged() {
        code4initUndo(&c4);
        std::filesystem::remove_all(dir);
    }
    // Adds a row but does not make it durable. That is the caller's part: Commit wraps it in a
    // transaction, and the message-log benchmark calls d4flush.
    void Append() {
        d4appendStart(data, 0);
        d4blank(data);
        id.AssignLong(++next);
        text.Assign("Issue 1234 saved by someone from 127.0.0.1");
        if (d4append(data) != kOk) {
            abort();
        }
    }
    // A failure at any step aborts the whole run, so there is no rollback path and no iteration is
    // counted without its commit.
    void Commit() {
        if (code4tranStart(&c4) != kOk) {
            abort();
        }
        Append();
        if (code4tranCommit(&c4) != kOk) {
            abort();
        }
    }
};

// The disk's ceiling: 4 KiB appended and fdatasync'd, each thread on its own
// file. rewrite:1 writes over bytes the file already holds (a log reused in
// place), where the sync has no size change to record.
void BM_RawAppendSync(benchmark::State& state) {
    // With Threads(8) the library calls this function once in each thread, so every thread gets
    // its own directory, file and offset.
    const std::string dir = TempDir("raw_sync", state.range(0) != 0);
    const int fd = ::open((dir + "/RAW.BIN").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        abort();
    }
    // 16 MiB, or 4096 pages of 4 KiB. It must stay a multiple of the page size, because the offset
    // below is compared for equality and would otherwise step past the end.
    constexpr off_t kRewriteSpan = off_t{16} << 20;
    if (state.range(1) != 0) {
        // The span is written out and synced before the timing starts, so the timed writes find a
        // file that already has its full size.
        const std::vector<char> zeros(kRewriteSpan);
        if (::pwrite(fd, zeros.data(), zeros.size(), 0) != kRewriteSpan || ::fsync(fd) != 0) {
            abort();
        }
    }
    std::vector<char> page(4096, 'r');
    off_t at = 0;
    for (auto _ : state) {
        // A short write counts as a failure, since the figure stands for whole pages.
        if (::pwrite(fd, page.data(), page.size(), at) != static_cast<ssize_t>(page.size()) ||
            ::fdatasync(fd) != 0) {
            abort();
        }
        at += static_cast<off_t>(page.size());
        // After 4096 iterations the rewrite run starts again at offset 0, so its file never grows;
        // the append run gets 4 KiB longer each time.
        if (state.range(1) != 0 && at == kRewriteSpan) {
            at = 0;
        }
    }
    ::close(fd);
    std::filesystem::remove_all(dir);
    // One item per sync. With threads the library adds up their items, so the rate is that of all
    // the writers together.
    state.SetItemsProcessed(state.iterations());
}

// One durable one-row transaction per iteration; with threads, each thread
// has its own context on its own directory (group commit across contexts).
void BM_Commit_Native(benchmark::State& state) {
    // Context, log and table are set up before the loop, so only the transactions are timed.
    CLogged logged(state.range(0) != 0);
    for (auto _ : state) {
        logged.Commit();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Commit_Sqlite(benchmark::State& state) {
    // CSqlite is not used here: its directory is always on disk, and this benchmark needs its own
    // synchronous setting.
    const std::string dir = TempDir("sqlite_commit", state.range(0) != 0);
    sqlite3* db = nullptr;
    Check(sqlite3_open((dir + "/msglog.db").c_str(), &db), db);
    // Captures the db pointer by value, so it must come after sqlite3_open has set it.
    auto exec = [db](const char* sql) {
        Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
    };
    exec("PRAGMA journal_mode=WAL");
    // In WAL mode it is FULL that syncs the log at every commit; with NORMAL a commit could return
    // before its row is on disk, and the comparison with Commit would not hold.
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE msglog(idRecord INTEGER, text TEXT)");
    exec("CREATE UNIQUE INDEX tRecordId ON msglog(idRecord)");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO msglog VALUES(?, ?)", -1, &insert, nullptr), db);
    int next = 0;
    for (auto _ : state) {
        exec("BEGIN");
        sqlite3_bind_int(insert, 1, ++next);
        sqlite3_bind_text(insert, 2, "Issue 1234 saved by someone from 127.0.0.1", -1,
                          SQLITE_STATIC);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
        exec("COMMIT");
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations());
}

// A message-log entry: appended outside any transaction, then d4flush, which
// makes it durable in the log (one log sync per entry).
void BM_LoggedAppendFlush_Native(benchmark::State& state) {
    CLogged logged(state.range(0) != 0);
    // Set once for the table, before the first Append, and it stays in force for the whole loop.
    d4outsideTran(logged.data, 1);
    for (auto _ : state) {
        logged.Append();
        if (d4flush(logged.data) != kOk) {
            abort();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// --- Pack at half deleted, index rebuild ---

void BM_PackHalfDeleted_Native(benchmark::State& state) {
    for (auto _ : state) {
        // Packing uses the table up, so each iteration needs a fresh one. Filling it and marking
        // the rows happen with the timer stopped.
        state.PauseTiming();
        CNative native(false);
        native.Fill();
        // With no tag selected the table is walked in record order. Starting at the first record,
        // steps of two reach 1, 3, 5 and so on to 99,999: 50,000 rows, the same ids that the
        // SQLite side deletes.
        d4tagSelect(native.data, nullptr);
        for (int32_t rc = d4top(native.data); rc == kOk; rc = d4skip(native.data, 2)) {
            d4delete(native.data);
        }
        // Writes the deletion marks out before the timer starts, so their cost does not count as
        // part of the pack.
        d4flush(native.data);
        state.ResumeTiming();
        if (d4pack(native.data) != kOk || d4recCountDo2(native.data, 0) != kRows / 2) {
            abort();
        }
        state.PauseTiming();
        native.Close();
        state.ResumeTiming();
    }
    SetRows(state, kRows);
}

void BM_PackHalfDeleted_Sqlite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CSqlite sqlite(false);
        sqlite.Fill();
        // Run as a transaction of its own and finished before VACUUM, which SQLite refuses inside
        // an open transaction.
        sqlite.Exec("DELETE FROM defects WHERE idRecord % 2 = 1");
        state.ResumeTiming();
        sqlite.Exec("VACUUM");
        state.PauseTiming();
        sqlite.Close();
        state.ResumeTiming();
    }
    SetRows(state, kRows);
}

void BM_IndexRebuild_Native(benchmark::State& state) {
    CNative native(false);
    native.Fill();
    native.Close();
    // Opens the table alone. CNative::Open would open the index as well, but the loop removes that
    // file and builds it anew each time.
    native.data = d4open(&native.c4, native.Path(".NBT").c_str());
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(native.Path(".NBI"));
        state.ResumeTiming();
        INDEX4* index = i4create(native.data, native.Path(".NBI").c_str(), kTags);
        // Closing belongs to the timed part, and it lets the next iteration remove the file and
        // create it again under the same name.
        if (index == nullptr || i4close(index) != kOk) {
            abort();
        }
    }
    SetRows(state, kRows);
}

void BM_IndexRebuild_Sqlite(benchmark::State& state) {
    // The shared database can be used because REINDEX rebuilds both indexes from the rows and
    // leaves the rows themselves unchanged.
    CSqlite& sqlite = SharedSqlite(false);
    for (auto _ : state) {
        sqlite.Exec("REINDEX defects");
    }
    SetRows(state, kRows);
}

// --- Many open tables ---

size_t ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The first two numbers in statm are the total and the resident size, counted in pages:
        // 2,560 resident pages of 4 KiB come to 10 MiB. If the file cannot be opened or read, the
        // result is 0.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Heap bytes in use: unlike the resident size, not hidden by memory that an
// earlier benchmark freed and this one reuses.
size_t HeapBytes() {
    return mallinfo2().uordblks;
}

size_t OpenDescriptors() {
    // The directory iterator holds a descriptor of its own and counts it too. Callers take the
    // difference of two calls, where it cancels out.
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

constexpr int kProjectTables = 130;
constexpr int kProjectRows = 200;

// One project's tables (130, with memos and one index each), made once.
const std::string& ProjectDir() {
    static const std::string dir = [] {
        std::string made = TempDir("nbcb_project");
        Code4 c4;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_bSafety = false;
        for (int t = 0; t < kProjectTables; ++t) {
            const std::string base = made + "/T" + std::to_string(t);
            DATA4* data = d4create(&c4, (base + ".NBT").c_str(), kFields, nullptr);
            if (data == nullptr || i4create(data, (base + ".NBI").c_str(), kTags) == nullptr) {
                abort();
            }
            Field4 id(data, "idRecord");
            Field4memo notes(data, "Notes");
            for (int i = 1; i <= kProjectRows; ++i) {
                d4appendStart(data, 0);
                d4blank(data);
                id.AssignLong(i);
                // This call passes no length, which works because the text is 120 plain letters
                // without a zero byte.
                notes.Assign(Rows().notes.c_str());
                d4append(data);
            }
            d4close(data);
        }
        code4initUndo(&c4);
        std::atexit([] { std::filesystem::remove_all(ProjectDir()); });
        return made;
    }();
    return dir;
}

// Opens every table of the project in the context and reads records of each.
void OpenProject(Code4& c4) {
    // The tables stay open in the caller's context when this returns; the memory and descriptor
    // figures are taken in that state.
    for (int t = 0; t < kProjectTables; ++t) {
        const std::string base = ProjectDir() + "/T" + std::to_string(t);
        DATA4* data = d4open(&c4, (base + ".NBT").c_str());
        if (data == nullptr || i4open(data, (base + ".NBI").c_str()) == nullptr) {
            abort();
        }
        d4tagSelect(data, d4tag(data, "tRecordId"));
        // Reads ids 1, 18, 35 and so on up to 188, 12 records per table. Asking for the memo's
        // length brings the memo into play as well, and the SQLite side reads length(notes) for
        // the same ids.
        for (int id = 1; id <= kProjectRows; id += 17) {
            if (d4seekDouble(data, id) != kSeekFound || f4memoLen(d4field(data, "Notes")) == 0) {
                abort();
            }
        }
    }
}

// Memory and descriptors of contexts with 130 tables open each. The
// descriptor limit of the run caps the count; per-context figures scale.
void BM_OpenProjects_Native(benchmark::State& state) {
    const int contexts = static_cast<int>(state.range(0));
    // Called for its effect: the tables are made now, so that neither the time nor the memory of
    // making them ends up in the figures below.
    ProjectDir();
    for (auto _ : state) {
        const size_t rss = ResidentBytes();
        const size_t heap = HeapBytes();
        const size_t fds = OpenDescriptors();
        // Held through pointers because the address of each context is given to the engine; a
        // vector of Code4 itself would move them as it grows.
        std::vector<std::unique_ptr<Code4>> open;
        for (int c = 0; c < contexts; ++c) {
            open.push_back(std::make_unique<Code4>());
            code4initLow(open.back().get(), kInterfaceVersion);
            OpenProject(*open.back());
        }
        state.counters["rss_MiB"] = static_cast<double>(ResidentBytes() - rss) / (1 << 20);
        state.counters["heap_MiB"] = static_cast<double>(HeapBytes() - heap) / (1 << 20);
        state.counters["heap_KiB_per_context"] =
            static_cast<double>(HeapBytes() - heap) / 1024 / contexts;
        state.counters["fds"] = static_cast<double>(OpenDescriptors() - fds);
    }
}

// Baseline: one SQLite connection reading the same rows of 130 tables.
void BM_OpenProjects_Sqlite(benchmark::State& state) {
    const std::string dir = TempDir("sqlite_project");
    {
        sqlite3* db = nullptr;
        Check(sqlite3_open((dir + "/project.db").c_str(), &db), db);
        // All 130 tables are created and filled in one transaction, ended by the COMMIT below the
        // loop.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN", nullptr, nullptr, nullptr);
        for (int t = 0; t < kProjectTables; ++t) {
            const std::string table = "t" + std::to_string(t);
            // For table t0 this makes the index it0 and lets the recursive query count from 1 to
            // 200, with a blob of 120 zero bytes per row, as long as the native memo.
            const std::string sql = "CREATE TABLE " + table +
                                    "(idRecord INTEGER, notes BLOB); CREATE UNIQUE INDEX i" +
                                    table + " ON " + table + "(idRecord); WITH RECURSIVE n(i) AS " +
                                    "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(kProjectRows) + ") INSERT INTO " + table +
                                    " SELECT i, zeroblob(120) FROM n";
            Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    for (auto _ : state) {
        const size_t rss = ResidentBytes();
        const size_t heap = HeapBytes();
        sqlite3* db = nullptr;
        // A new connection, opened after the starting figures were taken, so its own memory is
        // part of the result and nothing is cached from building the tables.
        Check(sqlite3_open((dir + "/project.db").c_str(), &db), db);
        for (int t = 0; t < kProjectTables; ++t) {
            // A table name cannot be bound as a parameter, so every table needs a statement of its
            // own. Each is finalized before the next, so none is left when the connection closes.
            sqlite3_stmt* select = nullptr;
            const std::string sql =
                "SELECT length(notes) FROM t" + std::to_string(t) + " WHERE idRecord = ?";
            Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr), db);
            for (int id = 1; id <= kProjectRows; id += 17) {
                sqlite3_bind_int(select, 1, id);
                if (sqlite3_step(select) != SQLITE_ROW) {
                    abort();
                }
                sqlite3_reset(select);
            }
            sqlite3_finalize(select);
        }
        // Taken while the connection is still open; closing it would free the page cache that is
        // being measured.
        state.counters["rss_MiB"] = static_cast<double>(ResidentBytes() - rss) / (1 << 20);
        state.counters["heap_MiB"] = static_cast<double>(HeapBytes() - heap) / (1 << 20);
        sqlite3_close(db);
    }
    std::filesystem::remove_all(dir);
}

// The first argument is state.range(0), the second state.range(1). Real time is used because a
// thread waiting for the disk uses hardly any CPU time, and rates based on CPU time would come out
// far too high.
BENCHMARK(BM_RawAppendSync)
    ->ArgNames({"tmpfs", "rewrite"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_RawAppendSync)
    ->ArgNames({"tmpfs", "rewrite"})
    ->Args({0, 0})
    ->Threads(8)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_Commit_Sqlite)->ArgName("tmpfs")->Arg(0)->Arg(1)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Commit_Native)->ArgName("tmpfs")->Arg(0)->Arg(1)->UseRealTime()->MinTime(2);
// To be read against the eight-thread BM_RawAppendSync run, which has the same number of writers
// on the same kind of directory.
BENCHMARK(BM_Commit_Native)->ArgName("tmpfs")->Arg(0)->Threads(8)->UseRealTime()->MinTime(2);
BENCHMARK(BM_LoggedAppendFlush_Native)->ArgName("tmpfs")->Arg(0)->Arg(1)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PackHalfDeleted_Native)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackHalfDeleted_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexRebuild_Native)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexRebuild_Sqlite)->Unit(benchmark::kMillisecond);
// With 40 contexts, 5,200 tables are open at once. A single iteration is enough, since the result
// lies in the counters and not in the time.
BENCHMARK(BM_OpenProjects_Native)
    ->ArgName("contexts")
    ->Arg(1)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenProjects_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
