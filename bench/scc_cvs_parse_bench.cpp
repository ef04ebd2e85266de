// The cvs wrapper's walks of recorded log output: the file list of a
// working copy of 20,000 files (every twentieth dead) from "cvs -q log -N -r",
// and the history of one file of 10,000 revisions from "cvs -q log", each
// against a memchr scan of the same bytes' lines (the least any reader of
// the output does).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/cvs_api.h"
#include "common/nb_string.h"
#include "common/string_list.h"

namespace {

// Generates two cvs logs in memory and times the wrapper's parsers over them, with a newline count
// over the same bytes as the lower bound. The texts are built once and shared by reference, so a
// parser and its baseline read identical input. After the benchmarks have run, main looks their
// times up by registered name and forms one ratio for each log. Those names carry the suffixes
// that the registrations add, so the two places must change together.
constexpr int kFiles = 20000;
constexpr int kRevisions = 10000;
const char kRule[] =
    "=============================================================================\n";

// For i = 19 the file is src/module19/file19.c at revision 1.6 (19 % 7 + 1) and dead. The 20,000
// files spread over 50 folders, 400 in each, and 1,000 of them are dead.
std::string FileListLog() {
    std::string log;
    for (int i = 0; i < kFiles; ++i) {
        const std::string folder = "src/module" + std::to_string(i % 50);
        const std::string name = folder + "/file" + std::to_string(i) + ".c";
        const bool dead = i % 20 == 19;
        log +=
            "\nRCS file: /var/lib/cvs/proj/" +
            (dead ? folder + "/Attic/file" + std::to_string(i) + ".c" : name) +
            ",v\nWorking file: " + name + "\nhead: 1." + std::to_string(i % 7 + 1) +
            "\nbranch:\nlocks: strict\naccess list:\nkeyword substitution: kv\n"
            "total revisions: 3;\tselected revisions: 1\ndescription:\n"
            "----------------------------\nrevision 1." +
            std::to_string(i % 7 + 1) +
            "\ndate: 2026-03-02 11:00:00 +0000;  author: ann;  state: " + (dead ? "dead" : "Exp") +
            ";  lines: +1 -0;  commitid: 100" + std::to_string(i) + ";\nchange number " +
            std::to_string(i) + "\n" + kRule;
    }
    return log;
}

std::string HistoryLog() {
    std::string log = "\nRCS file: /var/lib/cvs/proj/a.c,v\nWorking file: a.c\nhead: 1." +
                      std::to_string(kRevisions) +
                      "\nbranch:\nlocks: strict\naccess list:\nkeyword substitution: kv\n"
                      "total revisions: " +
                      std::to_string(kRevisions) +
                      ";\tselected revisions: " + std::to_string(kRevisions) + "\ndescription:\n";
    // Revisions run from 1.10000 down to 1.1, newest first as cvs log prints them.
    for (int r = kRevisions; r >= 1; --r) {
        log += "----------------------------\nrevision 1." + std::to_string(r) +
               "\ndate: 2026-03-02 11:00:00 +0000;  author: ann;  state: Exp;  lines: +3 -1;"
               "  commitid: 200" +
               std::to_string(r) + ";\n";
        // Only the oldest revision has a branches line, which stands between its date line and its
        // comment.
        if (r == 1) {
            log += "branches:  1.1.1;\n";
        }
        log += "fix number " + std::to_string(r) + "\nsecond line of the comment\n";
    }
    return log + kRule;
}

const CNBString& Recorded(bool history) {
    // The first call builds both texts, whichever is asked for. The benchmarks call this before
    // their loops, so the building is not timed.
    static const CNBString files(FileListLog().c_str());
    static const CNBString revisions(HistoryLog().c_str());
    return history ? revisions : files;
}

// Counts line feeds, so a last line without one is left out: "a\nb" gives 1. Both logs end with a
// line feed; the file list has 15 lines per file, 300,000 in all, and the history 50,012.
int64_t CountLines(const CNBString& text) {
    const char* at = text.GetText();
    const char* end = at + text.GetLength();
    int64_t lines = 0;
    while (at < end) {
        const void* feed = std::memchr(at, '\n', static_cast<size_t>(end - at));
        if (feed == nullptr) {
            break;
        }
        at = static_cast<const char*>(feed) + 1;
        ++lines;
    }
    return lines;
}

void BM_CvsFileListWalk(benchmark::State& state) {
    const CNBString& text = Recorded(false);
    const CNBString folder("/home/ann/wc");
    for (auto _ : state) {
        // A new list for each pass keeps results from piling up, and its allocation is part of the
        // measured time.
        auto files = std::make_unique<CSCCSourceFileList>();
        CNBCvsApi::ParseFileList(text, folder, files.get());
        benchmark::DoNotOptimize(files->GetCount());
        // Freeing the list is its owner's business, not the walk's.
        state.PauseTiming();
        files.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.GetLength());
}

void BM_CvsHistoryWalk(benchmark::State& state) {
    const CNBString& text = Recorded(true);
    for (auto _ : state) {
        auto lists = std::make_unique<CNBStringList[]>(4);
        CNBCvsApi::ParseHistory(text, &lists[0], &lists[1], &lists[2], &lists[3]);
        benchmark::DoNotOptimize(lists[0].GetCount());
        state.PauseTiming();
        // The four lists are freed while the clock is stopped; left to the end of the scope, their
        // destruction would be timed.
        lists.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.GetLength());
}

void BM_Baseline_MemchrLines(benchmark::State& state) {
    // Argument 0 picks the file list and 1 the history.
    const CNBString& text = Recorded(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountLines(text));
    }
    state.SetBytesProcessed(state.iterations() * text.GetLength());
}

// UseRealTime adds "/real_time" to the reported name, and Arg adds "/0" or "/1" before it; main
// relies on these exact names.
BENCHMARK(BM_CvsFileListWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvsHistoryWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_MemchrLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    // Without a completed run there are no times to compare, so the program ends before the
    // ratios.
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("scc_cvs_parse_bench", "file_list_over_memchr",
               runs.RealSeconds("BM_CvsFileListWalk/real_time"),
               runs.RealSeconds("BM_Baseline_MemchrLines/0/real_time"), "<", 2);
    runs.Ratio("scc_cvs_parse_bench", "history_over_memchr",
               runs.RealSeconds("BM_CvsHistoryWalk/real_time"),
               runs.RealSeconds("BM_Baseline_MemchrLines/1/real_time"), "<", 2);
    return 0;
}
