// The Charting page of a distribution report on a user field of a project
// with 40,000 users, offscreen:
// - BM_ShowChart: the page shows the report's chart: the data pop-up
//   filled with the 40,000 users and the totals, 363 of them checked.
//   Baseline BM_Baseline_PairsAndSet: the same 40,000 (id, text) pairs
//   copied into a std::vector and the 363 checked ids into a
//   std::unordered_set. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/reports/report_chart_tab.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/users/user.h"

namespace {

constexpr int32_t kUsers = 40000;
constexpr int32_t kChecked = 363;
// Assigned To: its values are the users.
constexpr int32_t kUserField = 9;

struct SWorld {
    SWorld() {
        auto* users = new CUserList;
        for (int32_t id = 1; id <= kUsers; ++id) {
            const std::string first = "First" + std::to_string(id);
            const std::string last = "Last" + std::to_string(id);
            nb_lookup_test::AddTestUser(*users, id, first.c_str(), last.c_str(), "", 1, false);
        }
        project.lookup.SetList(kItemKindUser, users, true);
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
        document.OpenDocument(1, logon, nullptr);

        auto chart = std::make_unique<CReportChart>();
        chart->SetTitle(CNBString("By assignee"));
        chart->SetPosition(1);
        chart->SetDataFieldID(kUserField);
        // Spread over the list, as a person picks them.
        for (int32_t i = 0; i < kChecked; ++i) {
            chart->GetDataProviderList()->AppendItem(static_cast<uint32_t>(1 + i * 110));
        }
        report.GetChartList().AddChart(std::move(chart));

        NBRegisterReportChartTemplate();
        CNBTabCtrl::CreatePage(page, kReportChartTemplate);
        page.LoadControls();
        page.SetDocumentAndMode(&document, 1);
        page.InitControls();
        page.OnReportOnChanged(kUserField);

        // The baseline's pairs, as the lookup holds them.
        CNBDropdownData values;
        document.GetLookup()->FillDistributionFieldDropdown(values, kUserField, 0, true, false);
        for (int32_t i = 1; i <= values.GetCount(); ++i) {
            pairs.emplace_back(values.GetItemId(i), *values.GetItemTextPtr(i));
        }
    }

    nb_lookup_test::NBTestProject project;
    CDBDoc document;
    CDistribReport report;
    CReport_ChartTab page;
    std::vector<std::pair<int32_t, CNBString>> pairs;
};

std::unique_ptr<SWorld>& WorldSlot() {
    static std::unique_ptr<SWorld> world;
    return world;
}

SWorld& World() {
    if (!WorldSlot()) {
        WorldSlot() = std::make_unique<SWorld>();
    }
    return *WorldSlot();
}

void BM_ShowChart(benchmark::State& state) {
    SWorld& world = World();
    for (auto _ : state) {
        world.page.ShowReport(&world.report);
        benchmark::DoNotOptimize(world.page.DataPopup()->CountChecked());
    }
    if (world.page.DataPopup()->CountChecked() != kChecked ||
        world.page.DataPopup()->count() != kUsers + 2) {
        state.SkipWithError("the pop-up does not hold the users with the chart's checks");
    }
}
BENCHMARK(BM_ShowChart)->Unit(benchmark::kMillisecond);

void BM_Baseline_PairsAndSet(benchmark::State& state) {
    SWorld& world = World();
    const CAdvDynamicArray& ids = *world.report.GetChartList().GetAt(1)->GetDataProviderList();
    for (auto _ : state) {
        std::vector<std::pair<int32_t, CNBString>> shown;
        shown.reserve(world.pairs.size());
        for (const auto& [id, text] : world.pairs) {
            shown.emplace_back(id, text);
        }
        std::unordered_set<int32_t> checked;
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            checked.insert(ids.GetValue(i));
        }
        benchmark::DoNotOptimize(shown.data());
        benchmark::DoNotOptimize(checked.size());
    }
}
BENCHMARK(BM_Baseline_PairsAndSet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            WorldSlot().reset();
            NBClearTemplates();
            runs.Ratio("report_chart_tab_bench", "show_chart", runs.RealSeconds("BM_ShowChart"),
                       runs.RealSeconds("BM_Baseline_PairsAndSet"), "<=", 2);
        },
        &runs);
}
