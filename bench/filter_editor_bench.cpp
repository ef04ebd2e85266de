// The Restriction dialog on a list of 40,000 values, offscreen, against a
// baseline doing the same work with plain containers in the same run:
// - BM_ItemsDialogOpenAndOk: the dialog opened on an items restriction of
//   the component field, whose list holds 40,000 components and the
//   restriction 20,000 of them, shown and painted once, then OK (the items
//   restriction built and taken) and the dialog closed.
// - BM_Baseline_FillAndCollect: a hand-written loop filling a
//   std::vector<QString> with the same 40,000 texts and collecting the ids
//   of the checked ones (goal: within 2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/bench_support.h"
#include "bench/offscreen_bench_main.h"
#include "client/issues/filter_editors.h"
#include "client/issues/filter_restriction_dlg.h"
#include "client/shell/db_doc.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace {

constexpr int32_t kItems = 40000;
constexpr int32_t kComponentField = 24;

// The component names, the same in every run; every second one is checked.
struct BenchItems {
    std::vector<std::string> texts;
    std::vector<char> checked;

    BenchItems() {
        std::mt19937 rng(20260214);
        texts.reserve(kItems);
        checked.reserve(kItems);
        for (int32_t id = 1; id <= kItems; ++id) {
            texts.push_back(NBBenchNameWord(rng) + " " + NBBenchNameWord(rng));
            checked.push_back(id % 2 == 0 ? 1 : 0);
        }
    }
};

const BenchItems& Items() {
    static const BenchItems items;
    return items;
}

// A project document opened without a server whose component list holds the
// items, and the restriction naming the checked ones.
struct BenchProject {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CDBDoc> document;
    CDefectItemsRestriction held;

    BenchProject() {
        document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        project.lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        document->OpenDocument(1, logon, nullptr);
        CNBLookup& lookup = *document->GetLookup();
        lookup.SetWorkflow(project.lookup.GetWorkflow());

        const BenchItems& items = Items();
        auto* components = new CFieldItemNameList(NBKindCode("comp"), 0);
        auto checked = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t id = 1; id <= kItems; ++id) {
            components->AddNewItem(items.texts[static_cast<size_t>(id - 1)].c_str(), id, id);
            if (items.checked[static_cast<size_t>(id - 1)] != 0) {
                checked->AppendItem(static_cast<uint32_t>(id));
            }
        }
        lookup.SetList(NBKindCode("comp"), components, true);
        held.SetFieldKey(kComponentField);
        held.SetItemList(std::move(checked));
    }
};

std::unique_ptr<BenchProject>& ProjectSlot() {
    static std::unique_ptr<BenchProject> project;
    return project;
}

BenchProject& Project() {
    if (!ProjectSlot()) {
        ProjectSlot() = std::make_unique<BenchProject>();
    }
    return *ProjectSlot();
}

void BM_ItemsDialogOpenAndOk(benchmark::State& state) {
    BenchProject& project = Project();
    size_t built = 0;
    for (auto _ : state) {
        CDefectFilterRestrictionDlg dialog(*project.document, &project.held, false, nullptr);
        dialog.show();
        dialog.repaint();
        dialog.OnOK();
        std::unique_ptr<CRestriction> taken = dialog.TakeRestriction();
        const auto* items = dynamic_cast<const CItemsRestriction*>(taken.get());
        built = items != nullptr ? items->GetItemList().GetCount() : 0;
        benchmark::DoNotOptimize(built);
    }
    if (built != static_cast<size_t>(kItems / 2)) {
        state.SkipWithError("OK did not build the checked items");
    }
}
BENCHMARK(BM_ItemsDialogOpenAndOk)->Unit(benchmark::kMillisecond);

void BM_Baseline_FillAndCollect(benchmark::State& state) {
    const BenchItems& items = Items();
    for (auto _ : state) {
        std::vector<QString> texts;
        std::vector<int32_t> checked;
        texts.reserve(items.texts.size());
        for (size_t i = 0; i < items.texts.size(); ++i) {
            texts.push_back(QString::fromStdString(items.texts[i]));
            if (items.checked[i] != 0) {
                checked.push_back(static_cast<int32_t>(i + 1));
            }
        }
        benchmark::DoNotOptimize(texts.data());
        benchmark::DoNotOptimize(checked.data());
    }
}
BENCHMARK(BM_Baseline_FillAndCollect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv,
        [] {
            (void)Items();
            (void)Project();
        },
        [&runs] {
            ProjectSlot().reset();
            runs.Ratio("filter_editor_bench", "items_dialog_open_ok",
                       runs.RealSeconds("BM_ItemsDialogOpenAndOk"),
                       runs.RealSeconds("BM_Baseline_FillAndCollect"), "<=", 2);
        },
        &runs);
}
