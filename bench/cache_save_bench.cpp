// Durable issue saves through a loaded project cache at 1, 8 and 32
// writers, against the disk's ceiling, and how long readers wait for the
// cache's read lock while the saves run, in one run.
//
// Save: CNimbraDbCache::SaveDefectRecord of a new issue with one reported-by
// record on a native default project (flushing on), each writer its own
// session. One iteration is one save by every writer, all started together.
// Ceiling: 4 KiB appended and fdatasync'd on the same file system. Each
// save row reports its saves per second as a fraction of the ceiling
// ("of_ceiling"); the saves serialise on the cache's write lock, so more
// writers add waiting, not throughput.
// "syncs/save": the fsync and fdatasync calls of the process per save;
// "waits/save": the writers' waits for the cache's lock per save (a write
// mutex found taken, readers still in).
// Readers: one thread takes and drops the read lock in a loop; "read_p99_us"
// is the 99th percentile of its waits. The idle row is the same loop with
// no save running, its baseline.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/io_count.h"
#include "model/defects/defect.h"
#include "model/items/reported_by.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "cache_save_bench: %s\n", what);
    std::abort();
}

std::string TempDir(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    return pattern;
}

// The ceiling in appends per second, measured once per process.
double CeilingPerSecond() {
    static const double rate = [] {
        const std::string dir = TempDir("cache_save_raw");
        const int fd = ::open((dir + "/RAW.BIN").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            Fail("no raw file");
        }
        const std::vector<char> page(4096, 'r');
        constexpr int kAppends = 300;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAppends; ++i) {
            if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i) * 4096) != 4096 ||
                ::fdatasync(fd) != 0) {
                Fail("raw append");
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ::close(fd);
        std::filesystem::remove_all(dir);
        return kAppends / took.count();
    }();
    return rate;
}

// A default native project loaded into a cache, removed with it.
class CLoadedProject {
public:
    CLoadedProject() : m_strRoot(TempDir("cache_save_bench")) {
        const std::string dir = m_strRoot + "/P/";
        CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
        {
            CNBDbBuilder builder;
            if (builder.CreateDatabaseWithDefaults(&destination, "padmin") != kBuildOK) {
                Fail("the project was not built");
            }
        }
        int32_t lockStatus = 0;
        if (!m_cache.Initialize(1, dir.c_str(), false, &lockStatus, kConnectionTypeNative, -1,
                                "{6F1C2B7A-0D54-4E0B-9C55-5A3E2B1D0C01}")) {
            Fail("the project was not loaded");
        }
    }
    ~CLoadedProject() {
        m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }
    CNimbraDbCache& Cache() { return m_cache; }

private:
    std::string m_strRoot;
    CNimbraDbCache m_cache;
};

std::unique_ptr<CDefect> NewIssue() {
    auto issue = std::make_unique<CDefect>();
    issue->SetSummary("Crash on save");
    issue->SetCreationMethod(kDefectAddedByWindow);
    auto report = std::make_unique<CReportedByRecord>();
    report->SetFoundByID(1);
    report->SetDescription("It crashes when the file is saved.");
    issue->AddReportedByRecord(std::move(report), true);
    return issue;
}

// Read-lock waits of one thread until stopped; p99 in microseconds.
class CReaderProbe {
public:
    explicit CReaderProbe(CNimbraDbCache& cache)
        : m_thread([this, &cache] {
              while (!m_bStop.load()) {
                  const auto start = std::chrono::steady_clock::now();
                  CHVDbCacheLock lock(&cache);
                  if (!lock.ReadLock()) {
                      Fail("a read lock was refused");
                  }
                  m_waits.push_back(std::chrono::duration<double, std::micro>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
                  lock.ReleaseLock();
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    double StopAndP99() {
        m_bStop = true;
        m_thread.join();
        if (m_waits.empty()) {
            return 0;
        }
        std::sort(m_waits.begin(), m_waits.end());
        return m_waits[static_cast<size_t>(static_cast<double>(m_waits.size() - 1) * 0.99)];
    }

private:
    std::atomic<bool> m_bStop{false};
    std::vector<double> m_waits;
    std::thread m_thread;
};

void BM_AppendSyncCeiling(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CeilingPerSecond());
    }
    state.counters["appends/s"] = CeilingPerSecond();
}

void BM_DurableCacheSave(benchmark::State& state) {
    CeilingPerSecond();
    const int writers = static_cast<int>(state.range(0));
    CLoadedProject project;
    CNimbraDbCache& cache = project.Cache();
    CReaderProbe reader(cache);
    const int64_t syncsBefore = NBSyncCount();
    const int64_t waitsBefore = NBCacheWriterWaits();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                std::unique_ptr<CDefect> issue = NewIssue();
                if (cache.SaveDefectRecord(*issue, 1, 100 + w, nullptr) != 0) {
                    ++failures;
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        if (failures.load() != 0) {
            Fail("a save failed");
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double saves = static_cast<double>(state.iterations()) * writers;
    state.SetItemsProcessed(static_cast<int64_t>(saves));
    state.counters["ceiling/s"] = CeilingPerSecond();
    state.counters["of_ceiling"] = saves / took.count() / CeilingPerSecond();
    state.counters["read_p99_us"] = reader.StopAndP99();
    state.counters["syncs/save"] = static_cast<double>(NBSyncCount() - syncsBefore) / saves;
    state.counters["waits/save"] = static_cast<double>(NBCacheWriterWaits() - waitsBefore) / saves;
}

void BM_ReadLockIdle(benchmark::State& state) {
    CLoadedProject project;
    CReaderProbe reader(project.Cache());
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["read_p99_us"] = reader.StopAndP99();
}

}  // namespace

BENCHMARK(BM_AppendSyncCeiling)->Iterations(1);
BENCHMARK(BM_ReadLockIdle)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DurableCacheSave)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->MinTime(2.0);

// Goals: 32 writers reach at least half the flush ceiling, and a reader
// waits under 100 µs at the 99th percentile while they write.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    const std::string writers32 = "BM_DurableCacheSave/32/min_time:2.000/real_time";
    runs.Ratio("cache_save_bench", "writers_32_of_ceiling", runs.Counter(writers32, "of_ceiling"),
               ">=", 0.5);
    runs.Ratio("cache_save_bench", "reader_p99_us_at_32_writers",
               runs.Counter(writers32, "read_p99_us"), "<", 100);
    return 0;
}
