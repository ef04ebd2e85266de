// Loading a project's links: the link manager built link by link, its link
// states computed and its wire form read back, against the floor of the same
// items put into plain hash maps. Time per link should stay flat from 10,000
// to 100,000 links.

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "common/req_buffer.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"

namespace {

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

void MakeDefinitions(CLinkDefinitionList& list) {
    auto* definition = new CLinkDefinition;
    definition->SetRecordID(kDefinitionId);
    definition->SetName("Sub-task");
    definition->GetBehaviors().AddBehavior(
        std::make_unique<CLinkWorkflowBehavior>(kLinkRelationParentRestricts, 1));
    definition->GetBehaviors().SetHasParent(true);
    list.AddItem(definition);
}

void BuildManager(CLinkManager& manager, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        manager.AddLink(MakeLink(i));
    }
}

void BM_LinkManagerBuild(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CLinkDefinitionList definitions;
    MakeDefinitions(definitions);
    for (auto _ : state) {
        CLinkManager manager;
        BuildManager(manager, count);
        benchmark::DoNotOptimize(manager.ComputeLinkStates(definitions));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinkManagerBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LinkManagerRead(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CLinkManager source;
    BuildManager(source, count);
    CNBReqBuffer buffer;
    source.WriteToReqBuffer(buffer);
    for (auto _ : state) {
        buffer.RewindToBody();
        CLinkManager manager;
        benchmark::DoNotOptimize(manager.ReadFromReqBuffer(buffer));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinkManagerRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LinkManagerFind)->Arg(100000);

// Floor: the same links as plain structs in hash maps by id and by item.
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

void BM_UnorderedMapBuild(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::unordered_map<int32_t, std::unique_ptr<PlainLink>> links;
        std::unordered_map<int64_t, PlainEntry> entries;
        for (int32_t i = 0; i < count; ++i) {
            auto link = std::make_unique<PlainLink>(PlainLink{i + 1, i, {i + 1, i + 2}});
            PlainEntry& parent = entries[(int64_t{kDfct} << 32) | link->parent];
            parent.links.push_back(link->id);
            parent.isParent = true;
            for (int32_t child : link->children) {
                PlainEntry& entry = entries[(int64_t{kDfct} << 32) | child];
                entry.links.push_back(link->id);
                entry.isChild = true;
            }
            links.emplace(link->id, std::move(link));
        }
        benchmark::DoNotOptimize(entries.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UnorderedMapBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
