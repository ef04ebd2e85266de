// 1M appends of an 8-character text to CNBGrowString and to a plain CNBString,
// against std::string::append of the same NUL-terminated text (which also has
// to find its length).
// "Fresh": a new string each time, so growth counts; std::string copies on each
// doubling into new pages, while our blocks grow with realloc.
// "Reused": one string emptied each time with its block kept (Reset for ours,
// which also zero-fills the block; clear for std::string): the append path alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common/nb_string.h"

namespace {

constexpr int32_t kAppends = 1'000'000;

// Not a literal the compiler can see through, as texts from callers are not.
const char* volatile g_piece = "abcdefgh";

void AppendAll(CNBString& s, const char* piece) {
    for (int32_t i = 0; i < kAppends; ++i) {
        s.Append(piece);
    }
    benchmark::DoNotOptimize(s.GetText());
}

void AppendAll(std::string& s, const char* piece) {
    for (int32_t i = 0; i < kAppends; ++i) {
        s.append(piece);
    }
    benchmark::DoNotOptimize(s.data());
}

void Empty(CNBString& s) {
    s.Reset();
}
void Empty(std::string& s) {
    s.clear();
}

template <class S>
void RunFresh(benchmark::State& state) {
    const char* piece = g_piece;
    for (auto _ : state) {
        S s;
        AppendAll(s, piece);
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

template <class S>
void RunReused(benchmark::State& state) {
    const char* piece = g_piece;
    S s;
    AppendAll(s, piece);
    for (auto _ : state) {
        Empty(s);
        AppendAll(s, piece);
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

void BM_GrowString_Append(benchmark::State& state) {
    RunFresh<CNBGrowString>(state);
}
void BM_NBString_Append(benchmark::State& state) {
    RunFresh<CNBString>(state);
}
void BM_Baseline_StdString_Append(benchmark::State& state) {
    RunFresh<std::string>(state);
}
void BM_GrowString_Append_Reused(benchmark::State& state) {
    RunReused<CNBGrowString>(state);
}
void BM_NBString_Append_Reused(benchmark::State& state) {
    RunReused<CNBString>(state);
}
void BM_Baseline_StdString_Append_Reused(benchmark::State& state) {
    RunReused<std::string>(state);
}

BENCHMARK(BM_GrowString_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NBString_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StdString_Append)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowString_Append_Reused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NBString_Append_Reused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StdString_Append_Reused)->Unit(benchmark::kMillisecond);

}  // namespace
