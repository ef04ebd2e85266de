// Select Issues to Add over a prepared search answer of 40,000 issues (read
// from its bytes as a received answer is), against the same work on plain
// containers, in the same run:
// - BM_ShowAndSort: a search shown (the answer read, the result items built,
//   the rows filled), then sorted by summary, then by number twice; floor
//   BM_Baseline_SortKeysAndModel: std::stable_sort of the same 40,000 keys
//   precomputed (summary, then number twice) and a QStandardItemModel
//   filled with the same three texts per row.
// - BM_AddSelected: Add of 10,000 selected rows (the first 10,000, as a
//   Shift-click selects them; a tenth of them already children) into a link of 1,000 children, the
//   link and the index put back between rounds untimed; floor BM_Baseline_MembershipLoop: a
//   std::unordered_set of the 1,000 children, then for each selected item its membership, and for a
//   new one the same two copies (item and entry) into vectors.
// Goals: each at most twice its floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/views/links/select_items_for_link_dlg.h"
#include "client/views/links/select_items_test_support.h"
#include "client/widgets/widget_test_input.h"

namespace {

constexpr int32_t kIssues = 40000;
constexpr int32_t kChildren = 1000;
constexpr int32_t kSelected = 10000;

const char* const kStatuses[] = {"Open", "Assigned", "Fixed", "Closed", "Verified"};

std::vector<SSelectItemsIssue> MakeIssues() {
    std::vector<SSelectItemsIssue> issues;
    issues.reserve(kIssues);
    std::mt19937 random(11);
    for (int32_t i = 0; i < kIssues; ++i) {
        // Summaries repeat (about one in four), so the stable sort has ties.
        const uint32_t word = random() % (kIssues / 4);
        issues.push_back({i + 1, static_cast<int32_t>(random() % 1000000),
                          "Issue summary " + std::to_string(word) + " in the build",
                          kStatuses[random() % 5], random() % 3 == 0});
    }
    return issues;
}

struct SSelectBenchWorld {
    std::vector<SSelectItemsIssue> issues = MakeIssues();
    CNBLookup lookup;
    CSelectItemsAnswerBackend backend;
    std::unique_ptr<CSelectItemsDocument> document;
    CLink link;
    CLinkedItemInfoList index;
    std::unique_ptr<CSelectItemsForLinkDlg> dialog;

    SSelectBenchWorld() {
        backend.SetAnswer(issues);
        document = std::make_unique<CSelectItemsDocument>(lookup, backend);
        dialog = std::make_unique<CSelectItemsForLinkDlg>();
        dialog->SetData(document.get(), &link, &index);
        dialog->resize(900, 600);
        nb_widget_input::ShowNow(dialog.get());
    }
};

std::unique_ptr<SSelectBenchWorld>& WorldSlot() {
    static std::unique_ptr<SSelectBenchWorld> world;
    return world;
}

SSelectBenchWorld& World() {
    if (WorldSlot() == nullptr) {
        WorldSlot() = std::make_unique<SSelectBenchWorld>();
    }
    return *WorldSlot();
}

void BM_ShowAndSort(benchmark::State& state) {
    SSelectBenchWorld& world = World();
    for (auto _ : state) {
        world.dialog->RunSearch();
        world.dialog->OnColumnClick(1);
        world.dialog->OnColumnClick(0);
        world.dialog->OnColumnClick(0);
        benchmark::DoNotOptimize(world.dialog->Results().GetItemCount());
    }
    state.counters["rows"] = world.dialog->Results().GetItemCount();
}
BENCHMARK(BM_ShowAndSort)->Unit(benchmark::kMillisecond);

void BM_Baseline_SortKeysAndModel(benchmark::State& state) {
    const SSelectBenchWorld& world = World();
    struct Key {
        int32_t number;
        std::string summary;
        int32_t row;
    };
    std::vector<Key> precomputed;
    for (int32_t row = 0; row < kIssues; ++row) {
        const SSelectItemsIssue& issue = world.issues[static_cast<size_t>(row)];
        precomputed.push_back({issue.number, issue.summary, row});
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Key> keys = precomputed;
        state.ResumeTiming();
        QStandardItemModel model(0, 3);
        for (const SSelectItemsIssue& issue : world.issues) {
            model.appendRow({new QStandardItem(QString::number(issue.number)),
                             new QStandardItem(QString::fromLatin1(issue.summary.c_str())),
                             new QStandardItem(QString::fromLatin1(issue.status.c_str()))});
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.summary < b.summary; });
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.number < b.number; });
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.number > b.number; });
        benchmark::DoNotOptimize(keys.front().row);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_Baseline_SortKeysAndModel)->Unit(benchmark::kMillisecond);

// The link's 1,000 children: issues 1, 11, 21 ..., each one of the selected
// rows, so a tenth of the selection is held.
void ResetLink(CLink& link, CLinkedItemInfoList& index) {
    link.GetChildren().DeleteAllItems();
    index.DeleteAll();
    std::vector<std::unique_ptr<CLinkedItem>> children;
    for (int32_t i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<CLinkedItem>(kItemKindDefect, 1 + i * 10));
        index.Append(std::make_unique<CLinkedItemInfo>(kItemKindDefect, 1 + i * 10));
    }
    link.AppendNewChildren(std::move(children));
}

void BM_AddSelected(benchmark::State& state) {
    SSelectBenchWorld& world = World();
    CSelectItemsForLinkDlg& dialog = *world.dialog;
    dialog.RunSearch();
    CLinkItemInfoListCtrl& rows = dialog.Results();
    rows.selectionModel()->select(
        QItemSelection(rows.Model().index(0, 0), rows.Model().index(kSelected - 1, 2)),
        QItemSelectionModel::ClearAndSelect);
    for (auto _ : state) {
        ResetLink(world.link, world.index);
        const auto start = std::chrono::steady_clock::now();
        dialog.OnAdd();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["children"] = world.link.GetChildren().GetCount();
}
BENCHMARK(BM_AddSelected)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Baseline_MembershipLoop(benchmark::State& state) {
    SSelectBenchWorld& world = World();
    std::vector<CLinkedItemInfo> selected;
    for (int32_t i = 0; i < kSelected; ++i) {
        const SSelectItemsIssue& issue = world.issues[static_cast<size_t>(i)];
        CLinkedItemInfo entry;
        entry.SetFromIssue(issue.id, issue.number, issue.summary.c_str(), issue.status.c_str(),
                           issue.closed);
        selected.push_back(entry);
    }
    size_t added = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unordered_set<uint64_t> held;
        held.reserve(kChildren + selected.size());
        for (int32_t i = 0; i < kChildren; ++i) {
            held.insert(static_cast<uint64_t>(kItemKindDefect) << 32 | (1 + i * 10));
        }
        std::vector<std::unique_ptr<CLinkedItem>> items;
        std::vector<std::unique_ptr<CLinkedItemInfo>> entries;
        for (const CLinkedItemInfo& entry : selected) {
            const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(entry.GetItemType()))
                                     << 32 |
                                 static_cast<uint32_t>(entry.GetItemID());
            if (held.insert(key).second) {
                items.push_back(
                    std::make_unique<CLinkedItem>(entry.GetItemType(), entry.GetItemID()));
                entries.push_back(std::make_unique<CLinkedItemInfo>(entry));
            }
        }
        const auto end = std::chrono::steady_clock::now();
        added = items.size();
        benchmark::DoNotOptimize(entries.data());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_Baseline_MembershipLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            WorldSlot().reset();
            runs.Ratio("select_items_bench", "show_and_sort", runs.RealSeconds("BM_ShowAndSort"),
                       runs.RealSeconds("BM_Baseline_SortKeysAndModel"), "<=", 2);
            runs.Ratio("select_items_bench", "add_selected",
                       runs.RealSeconds("BM_AddSelected/manual_time"),
                       runs.RealSeconds("BM_Baseline_MembershipLoop/manual_time"), "<=", 2);
        },
        &runs);
}
