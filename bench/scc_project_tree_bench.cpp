// The provider project tree's filing of many siblings and of deep nested
// paths with their ancestors, and the source file list's folders, each
// against the plain container doing the same keyed work on the same paths:
// std::map inserts of every path and ancestor for the tree, an
// std::unordered_set dedupe for the folders.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "client/scc/scc_project_tree.h"
#include "client/scc/scc_source_file_list.h"
#include "common/string_list.h"

namespace {

constexpr int kSiblings = 10000;
constexpr int kNested = 50000;
constexpr int kFiles = 20000;

std::vector<std::string> MakeSiblings() {
    std::vector<std::string> paths;
    char text[64];
    for (int index = 0; index < kSiblings; ++index) {
        std::snprintf(text, sizeof text, "depot/module%05d", (index * 7919) % kSiblings);
        paths.emplace_back(text);
    }
    return paths;
}

// Four levels, each a spread of its parent, in a shuffled order.
std::vector<std::string> MakeNested() {
    std::vector<std::string> paths;
    char text[96];
    for (int index = 0; index < kNested; ++index) {
        const int n = static_cast<int>((static_cast<int64_t>(index) * 104729) % kNested);
        std::snprintf(text, sizeof text, "proj%d/area%02d/comp%03d/leaf%05d", n % 10, n % 50,
                      n % 500, n);
        paths.emplace_back(text);
    }
    return paths;
}

std::vector<std::string> MakeFiles() {
    std::vector<std::string> paths;
    char text[96];
    for (int index = 0; index < kFiles; ++index) {
        std::snprintf(text, sizeof text, "src/part%03d/file%05d.c", index % 400, index);
        paths.emplace_back(text);
    }
    return paths;
}

const std::vector<std::string>& Siblings() {
    static const std::vector<std::string> paths = MakeSiblings();
    return paths;
}
const std::vector<std::string>& Nested() {
    static const std::vector<std::string> paths = MakeNested();
    return paths;
}
const std::vector<std::string>& Files() {
    static const std::vector<std::string> paths = MakeFiles();
    return paths;
}

void FillTree(benchmark::State& state, const std::vector<std::string>& paths) {
    for (auto _ : state) {
        CSCCProjectTree tree('/');
        for (const std::string& path : paths) {
            tree.AddPathWithAncestors(path.c_str());
        }
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

// The same keyed work in one std::map: each path and each of its
// ancestors inserted (a prefix already there is kept), keyed with its
// parent, as the tree files a node for every level.
void FillMap(benchmark::State& state, const std::vector<std::string>& paths) {
    for (auto _ : state) {
        std::map<std::string, std::string> nodes;
        for (const std::string& path : paths) {
            size_t parent = 0;
            for (size_t q = path.find('/'); q != std::string::npos; q = path.find('/', q + 1)) {
                nodes.emplace(path.substr(0, q), path.substr(0, parent));
                parent = q;
            }
            nodes.emplace(path, path.substr(0, parent));
        }
        benchmark::DoNotOptimize(nodes.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void BM_ProjectTree_Siblings(benchmark::State& state) {
    FillTree(state, Siblings());
}
BENCHMARK(BM_ProjectTree_Siblings)->Unit(benchmark::kMillisecond);

void BM_Baseline_Map_Siblings(benchmark::State& state) {
    FillMap(state, Siblings());
}
BENCHMARK(BM_Baseline_Map_Siblings)->Unit(benchmark::kMillisecond);

void BM_ProjectTree_Nested(benchmark::State& state) {
    FillTree(state, Nested());
}
BENCHMARK(BM_ProjectTree_Nested)->Unit(benchmark::kMillisecond);

void BM_Baseline_Map_Nested(benchmark::State& state) {
    FillMap(state, Nested());
}
BENCHMARK(BM_Baseline_Map_Nested)->Unit(benchmark::kMillisecond);

void BM_SourceFileList_GetFolders(benchmark::State& state) {
    CSCCSourceFileList files;
    for (const std::string& path : Files()) {
        files.AddFile(path.c_str());
    }
    for (auto _ : state) {
        CNBStringList folders;
        files.GetFolders(folders);
        benchmark::DoNotOptimize(folders.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SourceFileList_GetFolders)->Unit(benchmark::kMillisecond);

// The same folders cut from the same paths, kept once in first order.
void BM_Baseline_UnorderedSet_Folders(benchmark::State& state) {
    std::vector<std::string> cut;
    for (const std::string& path : Files()) {
        cut.push_back(path.substr(0, path.rfind('/')));
    }
    for (auto _ : state) {
        std::unordered_set<std::string> seen;
        std::vector<std::string> folders;
        for (const std::string& folder : cut) {
            if (seen.insert(folder).second) {
                folders.push_back(folder);
            }
        }
        benchmark::DoNotOptimize(folders.size());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_Baseline_UnorderedSet_Folders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    const char* name = "scc_project_tree_bench";
    runs.Ratio(name, "siblings_vs_map", runs.RealSeconds("BM_ProjectTree_Siblings"),
               runs.RealSeconds("BM_Baseline_Map_Siblings"), "<", 2);
    runs.Ratio(name, "nested_vs_map", runs.RealSeconds("BM_ProjectTree_Nested"),
               runs.RealSeconds("BM_Baseline_Map_Nested"), "<", 2);
    runs.Ratio(name, "folders_vs_unordered_set", runs.RealSeconds("BM_SourceFileList_GetFolders"),
               runs.RealSeconds("BM_Baseline_UnorderedSet_Folders"), "<", 2);
    return 0;
}
