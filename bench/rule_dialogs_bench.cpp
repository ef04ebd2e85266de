// The rule list dialogs filling 500 rules, offscreen, each rule checked as
// the dialog checks it, against a baseline in the same run:
// - BM_NotifyRulesDialogFill: CConfigNotifyRulesDlg (system rules, open and
//   shown) refills its list of 500 notification rules: per rule the filter
//   name, the recipients' description and ValidateNotifyRule, then the rows
//   in one model reset. Baseline BM_Baseline_NotifyRulesStandardModel: the
//   same lookup and validator calls for the same rules and a hand-written
//   loop putting the same texts into a QStandardItemModel behind a shown
//   QTreeView (goal: within 2x).

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTreeView>

#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/rules/config_notify_rules_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/config/rules/rule_dialogs_test_support.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/widgets/control_text.h"
#include "common/string_list.h"
#include "model/rules/notify_rule.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kNotifyBenchRules = 500;

struct CNotifyBenchWorld {
    NBTempFolder prefs;
    CNBHeadlessClient app{prefs.Root()};
    nb_rule_dialogs_test::RulesProject project;
    CNotifyRulesManager manager;
    CNotifyRuleList* list = nullptr;

    CNotifyBenchWorld() {
        auto made = std::make_unique<CNotifyRuleList>(kRuleTypeCreated, 0);
        list = made.get();
        for (int32_t n = 1; n <= kNotifyBenchRules; ++n) {
            auto* rule = new CNotifyRule;
            rule->SetName(("Mail the team about new issue kind " + std::to_string(n)).c_str());
            // Every fifth rule names a filter the project lost.
            rule->SetFilterId(n % 5 == 0 ? 99 : n % 3);
            rule->SetEmailTemplateId(nb_rule_dialogs_test::kNotice);
            rule->SetRuleType(kRuleTypeCreated);
            rule->SetDisabled(n % 7 == 0);
            rule->GetOrAddAction(kNotifyActionType, kRuleTargetEnteredBy, 0);
            rule->GetOrAddAction(kNotifyActionType, kRuleTargetFoundBy, 3);
            rule->GetOrAddAction(kNotifyActionType, kRuleTargetEventUsers,
                                 nb_rule_dialogs_test::kAssign);
            list->InsertAtOrder(rule, n, false);
        }
        list->Renumber();
        manager.AddRuleList(std::move(made));
    }
};

std::unique_ptr<CNotifyBenchWorld>& NotifyWorldSlot() {
    static std::unique_ptr<CNotifyBenchWorld> world;
    return world;
}

CNotifyBenchWorld& NotifyWorld() {
    if (NotifyWorldSlot() == nullptr) {
        NotifyWorldSlot() = std::make_unique<CNotifyBenchWorld>();
    }
    return *NotifyWorldSlot();
}

void BM_NotifyRulesDialogFill(benchmark::State& state) {
    CNotifyBenchWorld& world = NotifyWorld();
    CConfigNotifyRulesDlg dialog(kRulesSystemNotify);
    dialog.Init(world.list, &world.project.Doc(), kConfigModeEdit, &world.manager);
    dialog.show();
    for (auto _ : state) {
        dialog.FillList(0);
        benchmark::DoNotOptimize(dialog.GetListCtrl()->GetItemCount());
    }
    if (dialog.GetListCtrl()->GetItemCount() != kNotifyBenchRules || !dialog.HasInvalidRule()) {
        state.SkipWithError("the list did not show every rule with its marks");
    }
    state.counters["rows"] = dialog.GetListCtrl()->GetItemCount();
    dialog.done(2);
}
BENCHMARK(BM_NotifyRulesDialogFill)->Unit(benchmark::kMillisecond);

void BM_Baseline_NotifyRulesStandardModel(benchmark::State& state) {
    CNotifyBenchWorld& world = NotifyWorld();
    const CNBLookup& lookup = world.project.Lookup();
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(500, 300);
    view.show();
    int32_t failed = 0;
    for (auto _ : state) {
        model.clear();
        model.setColumnCount(3);
        failed = 0;
        for (ArrayIndexT i = 1; i <= world.list->GetCount(); ++i) {
            const CFilterRule* rule = world.list->GetRuleAt(i);
            CNBString filter;
            lookup.GetFilterName(filter, rule->GetFilterId());
            CNBString recipients;
            lookup.DescribeRuleActions(&rule->GetActions(), recipients, 255);
            CNBStringList problems;
            if (!lookup.ValidateNotifyRule(rule, world.list, &world.manager, problems, false)) {
                ++failed;
            }
            QList<QStandardItem*> row;
            row.append(new QStandardItem(NBToQString(rule->GetName())));
            row.append(new QStandardItem(NBToQString(filter)));
            row.append(new QStandardItem(NBToQString(recipients)));
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (model.rowCount() != kNotifyBenchRules || failed == 0) {
        state.SkipWithError("the baseline did not list every rule");
    }
}
BENCHMARK(BM_Baseline_NotifyRulesStandardModel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)NotifyWorld(); },
        [&runs] {
            NotifyWorldSlot().reset();
            runs.Ratio("rule_dialogs_bench", "notify_rules_fill_500",
                       runs.RealSeconds("BM_NotifyRulesDialogFill"),
                       runs.RealSeconds("BM_Baseline_NotifyRulesStandardModel"), "<=", 2);
        },
        &runs);
}
