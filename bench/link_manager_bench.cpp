// Loading a project's links, each against the floor of the same pairs in plain
// hash maps (links by id, entries by item), in the same run:
// - BM_LinkManagerBuild: the manager built link by link from links already
//   made (room reserved once, as a load from a table does), its link states
//   computed, then destroyed; floor BM_UnorderedMapBuild
//   (the same pairs into the maps, then destroyed);
// - BM_LinkManagerRead: the manager read from its wire form; floor
//   BM_PlainLoopRead (a loop decoding the same pairs from a buffer into the maps);
// - BM_LinkManagerFind: an entry by item and a link by id; floor
//   BM_UnorderedMapFind (the same finds in the maps).
// At 10,000, 100,000 and 1,000,000 links. Time per link should stay flat, and
// the time per find should grow with the number of links no faster than the
// floor's does (which is the memory's latency as the maps outgrow the caches).
//
// Each runs one untimed round first: the first round takes its memory from
// the system, which on a virtual machine costs several times the work. The
// heap is kept as the server keeps it (NBKeepServerHeapWarm), which holds the
// manager, so a freed round's memory serves the next one.
//
// Goals: build, read and find at most twice the floor at 100,000 links, and
// find_growth_10k_to_1m_vs_baseline, the manager's time per find at 1,000,000
// over its time at 10,000 divided by the same for the floor, at most 1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "common/req_buffer.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "platform/process/heap_policy.h"

namespace {

const bool g_bServerHeap = NBKeepServerHeapWarm();

constexpr int32_t kDfct = 0x64666374;
constexpr int32_t kDefinitionId = 7;

// Link i ties parent i to children i + 1 and i + 2, so every item sits in up
// to three links, as a long chain of sub-tasks would.
std::unique_ptr<CLink> MakeLink(int32_t i) {
    auto link = std::make_unique<CLink>();
    link->SetRecordID(i + 1);
    link->SetDefinitionID(kDefinitionId);
    link->SetParent(std::make_unique<CLinkedItem>(kDfct, i));
    link->AddChild(std::make_unique<CLinkedItem>(kDfct, i + 1));
    link->AddChild(std::make_unique<CLinkedItem>(kDfct, i + 2));
    return link;
}

std::vector<std::unique_ptr<CLink>> MakeLinks(int32_t count) {
    std::vector<std::unique_ptr<CLink>> links;
    links.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        links.push_back(MakeLink(i));
    }
    return links;
}

void MakeDefinitions(CLinkDefinitionList& list) {
    auto* definition = new CLinkDefinition;
    definition->SetRecordID(kDefinitionId);
    definition->SetName("Sub-task");
    definition->GetBehaviors().AddBehavior(
        std::make_unique<CLinkWorkflowBehavior>(kLinkRelationParentRestricts, 1));
    definition->GetBehaviors().SetHasParent(true);
    list.AddItem(definition);
}

// A million-link round takes seconds: each case runs for a short while only.
constexpr double kMinSeconds = 0.3;

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(kMinSeconds);
}

void BuildManager(CLinkManager& manager, int32_t count) {
    for (auto& link : MakeLinks(count)) {
        manager.AddLink(std::move(link));
    }
}

// The same links as plain structs in hash maps by id and by item.
struct PlainLink {
    int32_t id;
    int32_t parent;
    std::vector<int32_t> children;
};

struct PlainEntry {
    std::vector<int32_t> links;
    bool isParent = false;
    bool isChild = false;
};

struct PlainLinks {
    std::unordered_map<int32_t, std::unique_ptr<PlainLink>> links;
    std::unordered_map<int64_t, PlainEntry> entries;

    static int64_t Key(int32_t itemId) { return (int64_t{kDfct} << 32) | itemId; }

    void Add(std::unique_ptr<PlainLink> link) {
        PlainEntry& parent = entries[Key(link->parent)];
        parent.links.push_back(link->id);
        parent.isParent = true;
        for (int32_t child : link->children) {
            PlainEntry& entry = entries[Key(child)];
            entry.links.push_back(link->id);
            entry.isChild = true;
        }
        const int32_t id = link->id;
        links.emplace(id, std::move(link));
    }
};

std::vector<std::unique_ptr<PlainLink>> MakePlainLinks(int32_t count) {
    std::vector<std::unique_ptr<PlainLink>> links;
    links.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        links.push_back(std::make_unique<PlainLink>(PlainLink{i + 1, i, {i + 1, i + 2}}));
    }
    return links;
}

void BM_LinkManagerBuild(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CLinkDefinitionList definitions;
    MakeDefinitions(definitions);
    auto build = [&definitions](std::vector<std::unique_ptr<CLink>> links) {
        CLinkManager manager;
        manager.Reserve(static_cast<int32_t>(links.size()));
        for (auto& link : links) {
            manager.AddLink(std::move(link));
        }
        return manager.ComputeLinkStates(definitions);
    };
    build(MakeLinks(count));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CLink>> links = MakeLinks(count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(build(std::move(links)));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinkManagerBuild)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapBuild(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    auto build = [](std::vector<std::unique_ptr<PlainLink>> links) {
        PlainLinks plain;
        for (auto& link : links) {
            plain.Add(std::move(link));
        }
        return plain.entries.size();
    };
    build(MakePlainLinks(count));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<PlainLink>> links = MakePlainLinks(count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(build(std::move(links)));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UnorderedMapBuild)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_LinkManagerRead(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CLinkManager source;
    BuildManager(source, count);
    CNBReqBuffer buffer;
    source.WriteToReqBuffer(buffer);
    auto read = [&buffer] {
        buffer.RewindToBody();
        CLinkManager manager;
        return manager.ReadFromReqBuffer(buffer);
    };
    read();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinkManagerRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Count, then per link its id, parent item, child count and children.
void BM_PlainLoopRead(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CNBReqBuffer buffer;
    buffer.WriteLong(count);
    for (const auto& link : MakePlainLinks(count)) {
        buffer.WriteLong(link->id);
        buffer.WriteLong(kDfct);
        buffer.WriteLong(link->parent);
        buffer.WriteLong(static_cast<int32_t>(link->children.size()));
        for (int32_t child : link->children) {
            buffer.WriteLong(kDfct);
            buffer.WriteLong(child);
        }
    }
    auto read = [&buffer] {
        buffer.RewindToBody();
        PlainLinks plain;
        for (int32_t i = buffer.ReadLong(); i > 0; --i) {
            auto link = std::make_unique<PlainLink>();
            link->id = buffer.ReadLong();
            buffer.ReadLong();
            link->parent = buffer.ReadLong();
            for (int32_t k = buffer.ReadLong(); k > 0; --k) {
                buffer.ReadLong();
                link->children.push_back(buffer.ReadLong());
            }
            plain.Add(std::move(link));
        }
        return plain.entries.size();
    };
    read();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainLoopRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Each iteration: an entry by item and a link by id, spread over the links.
void BM_LinkManagerFind(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CLinkManager manager;
    BuildManager(manager, count);
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.FindItemInfo(kDfct, i));
        benchmark::DoNotOptimize(manager.FindLink(i + 1));
        i = (i + 7919) % count;
    }
}
BENCHMARK(BM_LinkManagerFind)->Apply(Sizes);

void BM_UnorderedMapFind(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    PlainLinks plain;
    for (auto& link : MakePlainLinks(count)) {
        plain.Add(std::move(link));
    }
    int32_t i = 0;
    for (auto _ : state) {
        auto entry = plain.entries.find(PlainLinks::Key(i));
        benchmark::DoNotOptimize(entry == plain.entries.end() ? nullptr : &entry->second);
        auto link = plain.links.find(i + 1);
        benchmark::DoNotOptimize(link == plain.links.end() ? nullptr : link->second.get());
        i = (i + 7919) % count;
    }
}
BENCHMARK(BM_UnorderedMapFind)->Apply(Sizes);

std::string RunName(const char* benchmark, int32_t links) {
    return std::string(benchmark) + "/" + std::to_string(links) + "/min_time:0.300";
}

}  // namespace

int main(int argc, char** argv) {
    if (!g_bServerHeap) {
        std::fprintf(stderr, "link_manager_bench: the heap policy was refused\n");
    }
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    auto at = [&runs](const char* benchmark, int32_t links) {
        return runs.RealSeconds(RunName(benchmark, links));
    };
    runs.Ratio("link_manager_bench", "build_of_unordered_map_at_100k",
               at("BM_LinkManagerBuild", 100000), at("BM_UnorderedMapBuild", 100000), "<=", 2);
    runs.Ratio("link_manager_bench", "read_of_plain_loop_at_100k", at("BM_LinkManagerRead", 100000),
               at("BM_PlainLoopRead", 100000), "<=", 2);
    runs.Ratio("link_manager_bench", "find_of_unordered_map_at_100k",
               at("BM_LinkManagerFind", 100000), at("BM_UnorderedMapFind", 100000), "<=", 2);
    const double managerGrowth =
        at("BM_LinkManagerFind", 10000) > 0
            ? at("BM_LinkManagerFind", 1000000) / at("BM_LinkManagerFind", 10000)
            : 0;
    const double floorGrowth =
        at("BM_UnorderedMapFind", 10000) > 0
            ? at("BM_UnorderedMapFind", 1000000) / at("BM_UnorderedMapFind", 10000)
            : 0;
    runs.Ratio("link_manager_bench", "find_growth_10k_to_1m_vs_baseline", managerGrowth,
               floorGrowth, "<=", 1);
    return 0;
}
