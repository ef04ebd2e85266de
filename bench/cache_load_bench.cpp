// A project loaded into its cache, against reading its table files and
// against SQLite reading the same rows, cold and warm, in one run.
//
// The project: the load benchmarks' 100,000 issues and 50 users
// (bench/project_load_fixture.h), built once and kept under the build tree.
//
// Cache: CNimbraDbCache::Initialize of the native project, which opens it
// and reads every list the cache holds (issues with their events, values
// and reports, users, groups, test configurations, filters, options,
// workflow, links, ...), under the server programs' heap policy; "rss_MB" is
// the process's resident set right after, the cache still loaded.
// Raw: every table file of the native project (rows, indexes, memos) read
// front to back in 1 MiB reads, the floor under any load of those files. SQLite: SELECT * of every
// table of the SQLite twin, each column of each row fetched as its stored type; the same rows, with
// no records built.
//
// Each load runs in a process of its own (this program started again with
// --load-child), so its resident set is that load's alone. Warm: the files
// read once beforehand; cold: after a sync, POSIX_FADV_DONTNEED on every
// file of the side's folder. The cache rows carry their ratios to the two
// baselines of the same state ("of_raw", "of_sqlite"), and a summary
// follows the table.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/project_load_fixture.h"
#include "model/defects/defect_list.h"
#include "platform/process/heap_policy.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

using namespace nb_project_load;

std::string SideDir(const std::string& side, const std::string& root) {
    return side == "sqlite" ? root + "/sqlite" : NativeDir(root);
}

// A native table's rows, index or memo file; not the project's log.
bool IsTableFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".NBT" || extension == ".NBI" || extension == ".FPT";
}

// The files under dir (only the table files when tablesOnly), each read
// front to back; the bytes read.
int64_t ReadFiles(const std::string& dir, bool tablesOnly) {
    std::vector<char> buffer(1 << 20);
    int64_t total = 0;
    ForEachFile(dir, [&](int fd, const fs::path& path) {
        if (tablesOnly && !IsTableFile(path)) {
            return;
        }
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) != 0;) {
            if (n < 0) {
                Fail("cannot read " + path.string());
            }
            total += n;
        }
    });
    return total;
}

// The process's resident set in KiB.
int64_t ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtoll(line.c_str() + 6, nullptr, 10);
        }
    }
    Fail("no VmRSS in /proc/self/status");
}

int64_t LoadCache(const std::string& root) {
    // Never destroyed: the lists' teardown is left to the process's end, as
    // in a server that keeps the project loaded.
    CNimbraDbCache& cache = *new CNimbraDbCache;
    int32_t lockStatus = 0;
    if (!cache.Initialize(1, NativeDir(root).c_str(), false, &lockStatus, kConnectionTypeNative, -1,
                          kProjectUUID)) {
        Fail("the project did not load into the cache (lock status " + std::to_string(lockStatus) +
             ")");
    }
    int64_t issues = 0;
    {
        CHVDbCacheLock lock(&cache);
        if (!lock.ReadLock()) {
            Fail("a read lock was refused");
        }
        issues = cache.GetDefectList().GetCount();
    }
    // Closed properly so the next load finds the project as it was.
    cache.Uninitialize();
    return issues;
}

// Every column of every row of every table; the rows read.
int64_t SelectAll(const std::string& root) {
    nb_sqlite_bench::CSqliteConnection connection;
    connection.OpenWal(SqlitePath(root));
    int64_t rows = 0;
    int64_t touched = 0;
    CSqliteProject::ForEachTable([&]<class Table>() {
        using Desc = typename Table::Desc;
        sqlite3_stmt* select =
            connection.Prepare((std::string("SELECT * FROM ") + Desc::kTableName).c_str());
        const int columns = sqlite3_column_count(select);
        while (Step(select, connection.db)) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(select, c)) {
                    case SQLITE_INTEGER:
                        touched += sqlite3_column_int64(select, c);
                        break;
                    case SQLITE_FLOAT:
                        touched += static_cast<int64_t>(sqlite3_column_double(select, c));
                        break;
                    case SQLITE_TEXT:
                        touched += sqlite3_column_text(select, c)[0];
                        touched += sqlite3_column_bytes(select, c);
                        break;
                    case SQLITE_BLOB:
                        sqlite3_column_blob(select, c);
                        touched += sqlite3_column_bytes(select, c);
                        break;
                    default:
                        break;
                }
            }
        }
        sqlite3_finalize(select);
    });
    benchmark::DoNotOptimize(touched);
    return rows;
}

// In the child: one load of a side, printed as "seconds rss_kb count".
int RunChild(const std::string& side, const std::string& root) {
    // The heap policy the server programs set at start-up.
    if (side == "cache" && !NBKeepServerHeapWarm()) {
        Fail("the C library refused the server's heap settings");
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t count = 0;
    if (side == "cache") {
        count = LoadCache(root);
    } else if (side == "raw") {
        count = ReadFiles(NativeDir(root), true);
    } else {
        count = SelectAll(root);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %lld %lld\n", seconds, static_cast<long long>(ResidentKb()),
                static_cast<long long>(count));
    std::fflush(stdout);
    std::_Exit(0);
}

struct CLoadRun {
    double seconds = 0;
    double rssMb = 0;
    int64_t count = 0;
};

CLoadRun RunLoadProcess(const std::string& side) {
    struct rusage usage {};
    const std::string text = RunSelf({"--load-child", side, Fixture()}, usage);
    double seconds = 0;
    long long rssKb = 0;
    long long count = 0;
    if (std::sscanf(text.c_str(), "%lf %lld %lld", &seconds, &rssKb, &count) != 3) {
        Fail("the " + side + " load printed no result");
    }
    return {seconds, static_cast<double>(rssKb) / 1024.0, count};
}

// Mean seconds of each side and state, for the ratios.
std::map<std::string, double>& MeanSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}
std::map<std::string, double>& ResidentMb() {
    static std::map<std::string, double> rss;
    return rss;
}
// The megabytes the raw side read: the project's files.
double& ReadMb() {
    static double mb = 0;
    return mb;
}

std::string Key(const char* side, bool cold) {
    return std::string(side) + (cold ? "/cold" : "/warm");
}

void BM_Load(benchmark::State& state, const char* side, bool cold) {
    const std::string& root = Fixture();
    const std::string dir = SideDir(side, root);
    if (!cold) {
        ReadFiles(dir, false);
    }
    CLoadRun last;
    double total = 0;
    double rss = 0;
    for (auto _ : state) {
        if (cold) {
            DropFromPageCache(dir);
        }
        last = RunLoadProcess(side);
        state.SetIterationTime(last.seconds);
        total += last.seconds;
        rss = std::max(rss, last.rssMb);
    }
    const double mean = total / static_cast<double>(state.iterations());
    const std::string key = Key(side, cold);
    MeanSeconds()[key] = mean;
    ResidentMb()[key] = rss;
    state.counters["rss_MB"] = rss;
    if (std::strcmp(side, "cache") == 0) {
        state.counters["issues"] = static_cast<double>(last.count);
        state.counters["issues/s"] = static_cast<double>(last.count) / mean;
        for (const char* baseline : {"raw", "sqlite"}) {
            const auto found = MeanSeconds().find(Key(baseline, cold));
            if (found != MeanSeconds().end()) {
                state.counters[std::string("of_") + baseline] = mean / found->second;
            }
        }
    } else if (std::strcmp(side, "raw") == 0) {
        state.counters["MB"] = static_cast<double>(last.count) / 1e6;
        ReadMb() = static_cast<double>(last.count) / (1 << 20);
        state.counters["MB/s"] = static_cast<double>(last.count) / 1e6 / mean;
    } else {
        state.counters["rows"] = static_cast<double>(last.count);
        state.counters["rows/s"] = static_cast<double>(last.count) / mean;
    }
}

void PrintSummary() {
    std::map<std::string, double>& s = MeanSeconds();
    for (const bool cold : {false, true}) {
        const std::string cache = Key("cache", cold);
        const std::string raw = Key("raw", cold);
        const std::string sqlite = Key("sqlite", cold);
        if (s.count(cache) == 0 || s.count(raw) == 0 || s.count(sqlite) == 0) {
            continue;
        }
        std::printf(
            "%s: cache load %.3f s (RSS %.0f MB), raw read %.3f s, SQLite SELECT * %.3f s; "
            "cache/raw %.2f, cache/SQLite %.2f\n",
            cold ? "cold" : "warm", s[cache], ResidentMb()[cache], s[raw], s[sqlite],
            s[cache] / s[raw], s[cache] / s[sqlite]);
    }
    // Goals: the cache loads at least as fast as SQLite selects the rows,
    // warm and cold, and holds them in at most three quarters of the bytes
    // their files take.
    for (const bool cold : {false, true}) {
        const std::string cache = Key("cache", cold);
        if (s.count(cache) != 0 && s.count(Key("sqlite", cold)) != 0) {
            NBPrintRatio("cache_load_bench", cold ? "cold_load_of_sqlite" : "warm_load_of_sqlite",
                         s[cache] / s[Key("sqlite", cold)], "<=", 1);
        }
    }
    if (ResidentMb().count(Key("cache", false)) != 0 && ReadMb() > 0) {
        NBPrintRatio("cache_load_bench", "resident_of_bytes_read",
                     ResidentMb()[Key("cache", false)] / ReadMb(), "<=", 0.75);
    }
}

// Baselines first, so the cache rows find them.
const bool kRegistered = [] {
    for (const bool cold : {false, true}) {
        for (const char* side : {"raw", "sqlite", "cache"}) {
            benchmark::RegisterBenchmark((std::string(side) + (cold ? "_cold" : "_warm")).c_str(),
                                         BM_Load, side, cold)
                ->UseManualTime()
                ->Iterations(2)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return LoadBenchMain(argc, argv, RunChild, PrintSummary);
}
