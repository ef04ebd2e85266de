// std::sort of 100k numbered names with CompareNatural, against std::sort with
// glibc strverscmp, which also orders digit runs by value (it is case-sensitive
// and does not skip blanks, so the two orders differ; the work is comparable).
//
// CompareNatural must not allocate: this program counts operator new calls
// made while sorting (counter allocs_per_sort, expected 0). It does not see
// malloc called directly; CompareNatural only walks the two texts.

#include <benchmark/benchmark.h>
#include <string.h>  // strverscmp (g++ defines _GNU_SOURCE)

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "common/compare.h"

namespace {

std::atomic<uint64_t> g_newCalls{0};

}  // namespace

// Out of line: gcc flags free() of a pointer from operator new once both are
// inlined into one caller, although this pair is matched.
__attribute__((noinline)) void* operator new(std::size_t n) {
    g_newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) {
    return ::operator new(n);
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int32_t kNames = 100'000;

struct Names {
    std::vector<std::string> texts;
    std::vector<const char*> shuffled;
};

const Names& GetNames() {
    static const Names names = [] {
        Names n;
        std::mt19937 rng(2024);
        auto below = [&rng](int32_t limit) {
            return static_cast<int32_t>(rng() % static_cast<uint32_t>(limit));
        };
        char buf[64];
        for (int32_t i = 0; i < kNames; ++i) {
            switch (i % 4) {
                case 0:
                    std::snprintf(buf, sizeof buf, "item%d", below(100000));
                    break;
                case 1:
                    std::snprintf(buf, sizeof buf, "Release %d.%d.%d", below(20), below(30),
                                  below(200));
                    break;
                case 2:
                    std::snprintf(buf, sizeof buf, "file%03d%c", below(1000),
                                  static_cast<char>('a' + below(26)));
                    break;
                default:
                    std::snprintf(buf, sizeof buf, "Build %d rc%d of %d", below(5000), below(10),
                                  below(100));
                    break;
            }
            n.texts.emplace_back(buf);
        }
        for (const std::string& s : n.texts) {
            n.shuffled.push_back(s.c_str());
        }
        std::shuffle(n.shuffled.begin(), n.shuffled.end(), rng);
        return n;
    }();
    return names;
}

template <class Less>
void SortNames(benchmark::State& state, Less less) {
    const std::vector<const char*>& input = GetNames().shuffled;
    std::vector<const char*> names(input.size());
    uint64_t newCalls = 0;
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), names.begin());
        uint64_t before = g_newCalls.load(std::memory_order_relaxed);
        std::sort(names.begin(), names.end(), less);
        newCalls += g_newCalls.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
    state.counters["allocs_per_sort"] =
        benchmark::Counter(static_cast<double>(newCalls), benchmark::Counter::kAvgIterations);
}

void BM_CompareNatural_Sort(benchmark::State& state) {
    SortNames(state, [](const char* a, const char* b) { return CompareNatural(a, b) < 0; });
}
BENCHMARK(BM_CompareNatural_Sort)->Unit(benchmark::kMillisecond);

void BM_Baseline_Strverscmp_Sort(benchmark::State& state) {
    SortNames(state, [](const char* a, const char* b) { return strverscmp(a, b) < 0; });
}
BENCHMARK(BM_Baseline_Strverscmp_Sort)->Unit(benchmark::kMillisecond);

}  // namespace
