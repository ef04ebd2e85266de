// One update pass over the client's whole menu on the offscreen platform:
// the main frame's commands through the route (frame, application, command
// handler) and the 100 custom-field and 100 event-field items of the
// project's submenus, with a project open in which every right is granted.
// - BM_CommandUpdatePass: the pass as the frame runs it, each action's rule
//   asked of the route and set.
// - BM_Baseline_PrecomputedSetEnabled: QAction::setEnabled over the same
//   actions from a table of the states the pass computed.
// Goal: at most 2x. Has its own main: the QApplication comes first. The
// pass also shows how many of its runs asked the rules (rules_runs) and how
// many found their inputs unchanged and set nothing (skipped_runs).

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <memory>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "common/adv_dynamic_array.h"
#include "common/codepage.h"
#include "messages/session/logon_messages.h"
#include "tests/support/dialog_entry_fakes.h"
#include "tests/support/temp_folder.h"

namespace {

struct Setup {
    NBTempFolder folder;
    NBScopedEnv registry{"NIMBRA_REGISTRY_USER", folder.Path("registry")};
    NBScopedEnv home{"NIMBRA_HOME", folder.Path("home")};
    std::unique_ptr<CNimbraApp> app;
    std::unique_ptr<CMainFrame> frame;
    // The field items the project's submenus hold, with their ids.
    std::vector<std::pair<QAction*, int32_t>> fieldItems;
    QMenu* customItems = nullptr;
    QMenu* eventItems = nullptr;
};
Setup* g_pSetup = nullptr;

void MakeSetup() {
    g_pSetup = new Setup;
    NBFillDialogEntryFakes();
    g_pSetup->app = std::make_unique<CNimbraApp>();
    g_pSetup->frame = std::make_unique<CMainFrame>(*g_pSetup->app);
    g_pSetup->frame->Create();
    auto document = std::make_unique<CDBDoc>();
    CNBRequestLogonResp logon;
    logon.m_nUserId = 4;
    logon.m_lookup.Make();
    logon.m_options.Make();
    logon.m_displaySettings.Make();
    logon.m_deniedCommands.Make(4);
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    document->OpenDocument(1, logon, nullptr);
    g_pSetup->app->InstallDocument(std::move(document));
    QMenu* lists = g_pSetup->frame->FindMainMenu("&Tools/Configure &List Values");
    QMenu* custom = lists->addMenu(QStringLiteral("C&ustom Field Items"));
    QMenu* events = lists->addMenu(QStringLiteral("&Event Custom Field Items"));
    g_pSetup->customItems = custom;
    g_pSetup->eventItems = events;
    for (int32_t n = 1; n <= kMaxFieldItemCommands; ++n) {
        QAction* item = custom->addAction(QStringLiteral("Field %1").arg(n));
        item->setProperty(kNBCommandProperty, kCmdCustomFieldItemBase + n);
        g_pSetup->fieldItems.emplace_back(item, kCmdCustomFieldItemBase + n);
        item = events->addAction(QStringLiteral("Event field %1").arg(n));
        item->setProperty(kNBCommandProperty, kCmdEventFieldItemBase + n);
        g_pSetup->fieldItems.emplace_back(item, kCmdEventFieldItemBase + n);
    }
}

void UpdatePass() {
    CMainFrame& frame = *g_pSetup->frame;
    frame.UpdateCommands();
    // As the submenus' own update does it when they open.
    frame.UpdateItemStates(g_pSetup->customItems->actions(), kCmdCustomFieldItemBase);
    frame.UpdateItemStates(g_pSetup->eventItems->actions(), kCmdEventFieldItemBase);
}

// Every action the pass sets, with the state it set.
std::vector<std::pair<QAction*, bool>> PassStates() {
    UpdatePass();
    std::vector<std::pair<QAction*, bool>> states;
    for (const NBCommand& command : NBCommands()) {
        QAction* action = g_pSetup->frame->FindAction(command.id);
        states.emplace_back(action, action->isEnabled());
    }
    for (const auto& [item, id] : g_pSetup->fieldItems) {
        states.emplace_back(item, item->isEnabled());
    }
    return states;
}

void BM_CommandUpdatePass(benchmark::State& state) {
    const size_t actions = PassStates().size();
    const CMainFrame& frame = *g_pSetup->frame;
    const uint64_t run = frame.GetPassesRun();
    const uint64_t skipped = frame.GetPassesSkipped();
    for (auto _ : state) {
        UpdatePass();
    }
    const auto perPass = [&state](uint64_t count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    state.counters["actions"] = static_cast<double>(actions);
    state.counters["rules_runs"] = perPass(frame.GetPassesRun() - run);
    state.counters["skipped_runs"] = perPass(frame.GetPassesSkipped() - skipped);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(actions));
}
BENCHMARK(BM_CommandUpdatePass);

// Where the pass's time goes: the handler's rules alone, no route and no
// action touched.
void BM_HandlerRulesOnly(benchmark::State& state) {
    std::vector<int32_t> ids;
    for (const NBCommand& command : NBCommands()) {
        ids.push_back(command.id);
    }
    for (const auto& [item, id] : g_pSetup->fieldItems) {
        ids.push_back(id);
    }
    CNimbraCommandHandler& handler = g_pSetup->app->GetCommandHandler();
    for (auto _ : state) {
        for (const int32_t id : ids) {
            CNBCommandRule rule;
            benchmark::DoNotOptimize(handler.OnUpdateCommand(id, rule));
            benchmark::DoNotOptimize(rule.bEnabled);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_HandlerRulesOnly);

void BM_Baseline_PrecomputedSetEnabled(benchmark::State& state) {
    const std::vector<std::pair<QAction*, bool>> states = PassStates();
    for (auto _ : state) {
        for (const auto& [action, enabled] : states) {
            action->setEnabled(enabled);
        }
        benchmark::ClobberMemory();
    }
    state.counters["actions"] = static_cast<double>(states.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(states.size()));
}
BENCHMARK(BM_Baseline_PrecomputedSetEnabled);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    KeepNumericLocaleC();
    MakeSetup();
    CNBRunsKept runs;
    const bool ran = NBRunKept(argc, argv, runs);
    runs.Ratio("command_update_bench", "update_pass_vs_precomputed_set_enabled",
               runs.RealSeconds("BM_CommandUpdatePass"),
               runs.RealSeconds("BM_Baseline_PrecomputedSetEnabled"), "<=", 2);
    g_pSetup->frame.reset();
    delete g_pSetup;
    return ran ? 0 : 1;
}
