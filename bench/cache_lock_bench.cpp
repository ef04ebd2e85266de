// The project cache lock against std::shared_mutex doing the same work:
// - read lock/unlock pairs at 1, 8 and 32 threads (every request takes one);
// - a writer's wait from asking to holding the cache alone, p50 and p99,
//   while 8 readers each hold it for 1 ms at a time. The cache lock's
//   intention stops new readers; glibc's rwlock prefers readers, so its
//   writer waits for a moment with no reader at all.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

namespace {

class BenchCache : public CHalvornDbCacheCore {
public:
    bool IsValidRecordLockType(int32_t&, int32_t&) override { return true; }
    void LookupUserNameByID(int32_t, CNBString& nameOut) override { nameOut.Reset(); }
};

BenchCache& SharedCache() {
    static BenchCache cache;
    return cache;
}

std::shared_mutex& SharedMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

void BM_CacheLock_ReadPair(benchmark::State& state) {
    BenchCache& cache = SharedCache();
    for (auto _ : state) {
        CHVDbCacheLock lock(&cache);
        if (!lock.ReadLock()) {
            state.SkipWithError("read lock refused");
            break;
        }
    }
}

void BM_SharedMutex_ReadPair(benchmark::State& state) {
    std::shared_mutex& mutex = SharedMutex();
    for (auto _ : state) {
        std::shared_lock<std::shared_mutex> lock(mutex);
        benchmark::DoNotOptimize(lock.owns_lock());
    }
}

BENCHMARK(BM_CacheLock_ReadPair)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();
BENCHMARK(BM_SharedMutex_ReadPair)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();

constexpr int kReaders = 8;
constexpr auto kReaderHold = std::chrono::milliseconds(1);
constexpr int kWrites = 200;
// Between two writes, so that readers read.
constexpr auto kWriterPause = std::chrono::milliseconds(2);
// Each reader's holds; bounds the run should a writer starve.
constexpr int kMaxReaderHolds = 3000;

struct CacheLockOps {
    BenchCache cache;
    bool Read(const std::atomic<bool>& stop) {
        CHVDbCacheLock lock(&cache);
        if (!lock.ReadLock()) {
            return false;
        }
        std::this_thread::sleep_for(kReaderHold);
        return !stop.load();
    }
    bool Write() {
        CHVDbCacheLock lock(&cache);
        return lock.IntentionToWriteLock() && lock.WriteLock();
    }
};

struct SharedMutexOps {
    std::shared_mutex mutex;
    bool Read(const std::atomic<bool>& stop) {
        std::shared_lock<std::shared_mutex> lock(mutex);
        std::this_thread::sleep_for(kReaderHold);
        return !stop.load();
    }
    bool Write() {
        std::unique_lock<std::shared_mutex> lock(mutex);
        return true;
    }
};

template <class Ops>
void WriterLatency(benchmark::State& state) {
    std::vector<double> waitsUs;
    int refused = 0;
    for (auto _ : state) {
        Ops ops;
        std::atomic<bool> stop{false};
        std::vector<std::thread> readers;
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&] {
                for (int i = 0; i < kMaxReaderHolds && ops.Read(stop); ++i) {
                }
            });
        }
        for (int w = 0; w < kWrites; ++w) {
            std::this_thread::sleep_for(kWriterPause);
            const auto start = std::chrono::steady_clock::now();
            if (!ops.Write()) {
                ++refused;
            }
            const auto end = std::chrono::steady_clock::now();
            waitsUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        stop = true;
        for (std::thread& t : readers) {
            t.join();
        }
    }
    std::sort(waitsUs.begin(), waitsUs.end());
    auto at = [&](double q) {
        return waitsUs[std::min(waitsUs.size() - 1, static_cast<size_t>(q * waitsUs.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = waitsUs.back();
    state.counters["refused"] = refused;
}

void BM_CacheLock_WriterLatency(benchmark::State& state) {
    WriterLatency<CacheLockOps>(state);
}
void BM_SharedMutex_WriterLatency(benchmark::State& state) {
    WriterLatency<SharedMutexOps>(state);
}

BENCHMARK(BM_CacheLock_WriterLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedMutex_WriterLatency)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
