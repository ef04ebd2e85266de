// The Charting page of a distribution report on a user field of a project
// with 40,000 users, offscreen:
// - BM_ShowChart: the page shows the report's chart: the data pop-up
//   filled with the 40,000 users and the totals, 363 of them checked.
//   Baseline BM_Baseline_PairsAndSet: the same 40,000 (id, text) pairs
//   copied into a std::vector and the 363 checked ids into a
//   std::unordered_set. Goal: within 2x.
// - BM_SaveAndReopen: a distribution report with 20 charts saved (63) and
//   reopened for editing (62 with the lock, which the save gives back) by a
//   Windows client on the issue server as make run starts it (the run
//   helper, a temporary home); the copy handed to the save is made untimed. Baseline
//   BM_Baseline_RawSaveAndReopen: raw loopback ping-pongs of the same
//   request and answer sizes. Goal: within 2x.
// Has its own main: the servers start before the application.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "bench/raw_ping_pong.h"
#include "client/reports/report_chart_tab.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/users/user.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/wire_test_server.h"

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

// ---------------------------------------------------------------- save and reopen

using nb_record_road_client::CClient;
using nb_record_road_client::NBExchangeBytes;

constexpr int32_t kCharts = 20;
// Priority: a handful of values to chart.
constexpr int32_t kPriorityField = 5;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "report_chart_tab_bench: %s\n", what.c_str());
    std::abort();
}

std::unique_ptr<CDistribReport> ReportWithCharts(int32_t owner) {
    auto report = std::make_unique<CDistribReport>();
    report->SetRecordID(-1);
    report->SetName("Twenty charts");
    report->SetTitle("Issues by priority, twenty ways");
    report->SetOwnerId(owner);
    report->SetAccessStat(kReportPrivate);
    report->SetReportOn(2);
    report->SetReportByField(kPriorityField);
    for (int32_t n = 1; n <= kCharts; ++n) {
        auto chart = std::make_unique<CReportChart>();
        chart->SetTitle(CNBString(("Chart_" + std::to_string(n)).c_str()));
        chart->SetChartType(n % 2 == 0 ? kChartTypeBar : kChartTypePie);
        chart->SetDataFieldID(kPriorityField);
        chart->GetDataProviderList()->AppendItem(static_cast<ListValue>(kChartProviderRowTotals));
        report->GetChartList().AddChart(std::move(chart));
        report->GetChartList().GetAt(static_cast<ArrayIndexT>(n))->SetPosition(n);
    }
    report->ApplyDefaultStyleSheet();
    return report;
}

// What main sets up before the application: the servers, the stored report
// locked by the client, the frames of one save and reopen and their raw
// servers.
struct SServers {
    NBRunHelperServers servers;
    CClient client;
    std::unique_ptr<CDistribReport> report;
    std::vector<NBExchangeBytes> frames;
    std::vector<std::unique_ptr<CNBTestRawServer>> raw;
};
SServers* g_pServers = nullptr;

// One save and reopen for editing, which takes the edit lock the save gave
// back; false, the failure noted, when either failed.
bool SaveAndReopen(SServers& run, std::unique_ptr<CItemToZaziz> copy) {
    CNBRequestGetItemToZaziz reopen;
    reopen.SetRecordId(run.report->GetRecordID());
    reopen.SetRecordKind(kItemKindReport);
    reopen.SetLock(true);
    std::unique_ptr<CNBRequest> answer;
    if (!run.client.SaveRecord(kItemKindReport, std::move(copy)) ||
        !run.client.Ask(reopen, answer, "reopen")) {
        return false;
    }
    const auto* got = dynamic_cast<const CNBRequestGetItemToZazizResp*>(answer.get());
    const auto* report =
        got != nullptr ? dynamic_cast<const CDistribReport*>(got->m_item.Get()) : nullptr;
    return report != nullptr && !got->m_recordLock && report->GetChartList().GetCount() == kCharts;
}

void SetUpServers(SServers& run) {
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    CClient& client = run.client;
    if (!client.ConnectAndLogOn(run.servers.GetIssueServerPort(), "Administrator",
                                run.servers.GetAdminPassword())) {
        Fail(client.Failure());
    }
    run.report = ReportWithCharts(client.GetUserId());
    std::vector<int32_t> before;
    std::vector<int32_t> after;
    if (!client.ListRecords(kItemKindReport, before) ||
        !client.SaveRecord(kItemKindReport, run.report->Clone()) ||
        !client.ListRecords(kItemKindReport, after)) {
        Fail(client.Failure());
    }
    for (int32_t id : after) {
        if (std::find(before.begin(), before.end(), id) == before.end()) {
            run.report->SetRecordID(id);
        }
    }
    if (run.report->GetRecordID() <= 0 ||
        !client.LockRecord(kItemKindReport, run.report->GetRecordID())) {
        Fail("the report was not stored and locked: " + client.Failure());
    }
    client.RecordExchanges();
    if (!SaveAndReopen(run, run.report->Clone())) {
        Fail("the report was not saved and reopened: " + client.Failure());
    }
    run.frames = client.TakeExchanges();
    for (const NBExchangeBytes& frame : run.frames) {
        run.raw.push_back(std::make_unique<CNBTestRawServer>());
        if (!run.raw.back()->Start(frame.request, static_cast<int32_t>(frame.response))) {
            Fail("no raw server");
        }
    }
}

void BM_SaveAndReopen(benchmark::State& state) {
    SServers& run = *g_pServers;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CItemToZaziz> copy = run.report->Clone();
        state.ResumeTiming();
        if (!SaveAndReopen(run, std::move(copy))) {
            state.SkipWithError(run.client.Failure().c_str());
            break;
        }
    }
    state.counters["save_bytes"] = static_cast<double>(run.frames[0].request);
    state.counters["reopen_bytes"] = static_cast<double>(run.frames[1].response);
}
BENCHMARK(BM_SaveAndReopen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_RawSaveAndReopen(benchmark::State& state) {
    std::vector<const CNBTestRawServer*> servers;
    for (const auto& raw : g_pServers->raw) {
        servers.push_back(raw.get());
    }
    NBRunRawPingPongs(state, servers, g_pServers->frames);
}
BENCHMARK(BM_Baseline_RawSaveAndReopen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The servers are started (and the raw ones forked) before the
    // application's threads.
    SServers servers;
    SetUpServers(servers);
    g_pServers = &servers;
    CNBRunsKept runs;
    const int status = NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            WorldSlot().reset();
            NBClearTemplates();
            runs.Ratio("report_chart_tab_bench", "show_chart", runs.RealSeconds("BM_ShowChart"),
                       runs.RealSeconds("BM_Baseline_PairsAndSet"), "<=", 2);
            runs.Ratio("report_chart_tab_bench", "save_and_reopen_20_charts",
                       runs.RealSeconds("BM_SaveAndReopen/real_time"),
                       runs.RealSeconds("BM_Baseline_RawSaveAndReopen/real_time"), "<=", 2);
        },
        &runs);
    if (!servers.client.UnlockRecord(kItemKindReport, servers.report->GetRecordID()) ||
        !servers.client.LogOff()) {
        std::fprintf(stderr, "report_chart_tab_bench: %s\n", servers.client.Failure().c_str());
    }
    g_pServers = nullptr;
    return status;
}
