// The rule list dialogs filling 500 rules, offscreen, each rule checked as
// the dialog checks it, against a baseline in the same run:
// - BM_NotifyRulesDialogFill: CConfigNotifyRulesDlg (system rules, open and
//   shown) refills its list of 500 notification rules: per rule the filter
//   name, the recipients' description and ValidateNotifyRule, then the rows
//   in one model reset. Baseline BM_Baseline_NotifyRulesStandardModel: the
//   same lookup and validator calls for the same rules and a hand-written
//   loop putting the same texts into a QStandardItemModel behind a shown
//   QTreeView (goal: within 2x).
//
// Auto-assignment (one state's list, 500 rules with their own filters and
// a mix of actions):
// - BM_AutoAssignRulesDlgFill: ConfigAutoAssignRulesDlg's fill of its list:
//   per rule the filter's name, the action text, the rule check, the row's
//   look, and the warning line.
// - BM_Baseline_AutoAssignModelFill: the same lookup calls per rule (filter
//   name, action text, ValidateAutoAssignRule) and a hand-written loop
//   filling a QStandardItemModel with the same three texts per row.
//   Target: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/config_dialog.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/config/rules/config_notify_rules_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/config/rules/rule_dialogs_test_support.h"
#include "client/config/rules/rule_list_ctrl.h"
#include "client/widgets/control_text.h"
#include "common/adv_dynamic_array.h"
#include "common/string_list.h"
#include "model/filters/filter.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/workflow/workflow_test_fixture.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace {

// Measures how long two rule list dialogs take to refill their lists, and sets each against a loop
// that makes lookup calls for the same rules and puts the texts into a plain Qt model. Each pair
// of benchmarks shares one lazily built world: a notification list in which some rules must fail
// validation, and an auto-assignment list in which all must pass. After its timing loop a
// benchmark checks the row count and that expectation, and reports an error if they do not hold.
// main has one callback that builds both worlds and another that frees them and compares the
// times.
constexpr int32_t kNotifyBenchRules = 500;

struct CNotifyBenchWorld {
    // Declared before app, which is constructed with its path; the reverse order of destruction
    // takes app down while the folder object still exists.
    NBTempFolder prefs;
    CNBHeadlessClient app{prefs.Root()};
    nb_rule_dialogs_test::RulesProject project;
    CNotifyRulesManager manager;
    // Does not own the list: it points to the object whose unique_ptr the constructor moves into
    // manager.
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
            // Disables 71 of the 500 rules: 7, 14 and so on up to 497. The baseline loop describes
            // and validates them like the others.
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

// Returning the slot by reference lets main reset it, so the world, with its client object and
// folder, goes away inside the callback and not during static destruction.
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
    // Setting up and showing the dialog stays outside the loop, so only the refill is timed. The
    // list, document and manager are passed by address, so the world must outlive the dialog.
    dialog.Init(world.list, &world.project.Doc(), kConfigModeEdit, &world.manager);
    dialog.show();
    for (auto _ : state) {
        dialog.FillList(0);
        benchmark::DoNotOptimize(dialog.GetListCtrl()->GetItemCount());
    }
    // An invalid rule is expected here. A fill that skipped the rule check would otherwise pass as
    // a fast time; this way it is reported as an error.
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
    // With a shown view attached, the model's changes also reach the view, so the baseline pays
    // for more than creating the items.
    view.setModel(&model);
    view.resize(500, 300);
    view.show();
    int32_t failed = 0;
    for (auto _ : state) {
        model.clear();
        // clear() drops the columns along with the rows, so the count has to be set again in each
        // pass.
        model.setColumnCount(3);
        // Restarted in each pass, so after the loop it holds the failures of the last pass alone.
        failed = 0;
        // List positions run from 1 to GetCount() inclusive.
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
            // The model takes ownership of the three items, and the next clear() deletes them.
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

namespace {

constexpr int32_t kAutoAssignRules = 500;
constexpr int32_t kAutoAssignState = 4;
constexpr int32_t kAutoAssignEvent = 1;

struct AutoAssignBenchProject {
    // Declared before document, whose lookup is given a pointer to this workflow, so the workflow
    // is destroyed after the document.
    CWorkflowBuilder workflow;
    std::unique_ptr<CDBDoc> document;
    CAutoAssignRulesManager manager;
    CAutoAssignRuleList* list = nullptr;

    AutoAssignBenchProject() {
        workflow.State(1, "Open");
        workflow.State(kAutoAssignState, "Fixed");
        workflow.Event(kAutoAssignEvent, "Assign", {}, kAssignEffectAssigns);
        workflow.Event(2, "Verify", {1});
        // Lets state 4 be left through event 1. The rules below name this state and this event,
        // and the benchmarks require each of them to be valid, so a change here has to be carried
        // over there.
        workflow.Transition(kAutoAssignState, {kAutoAssignEvent, 2});
        document = nb_mail_options_test::MailProject({});
        CNBLookup& lookup = *document->GetLookup();
        lookup.SetWorkflow(&workflow.Workflow());
        auto* filters = new CFilterBaseList;
        // One filter per rule: rule n uses filter n, so the name lookup has a different answer for
        // each row, such as "Component 12 issues" for rule 12.
        for (int32_t id = 1; id <= kAutoAssignRules; ++id) {
            auto* filter = new CFilterBase;
            filter->SetRecordID(id);
            filter->SetName(("Component " + std::to_string(id) + " issues").c_str());
            filter->SetOwnerId(1);
            filter->SetAccessStat(3);
            filters->AddItem(filter);
        }
        lookup.SetList(NBKindCode("dflt"), filters, true);
        auto made = std::make_unique<CAutoAssignRuleList>(kRuleTypeStateChange, kAutoAssignState);
        // Both benchmarks expect exactly 500 entries, so the default rule must not count as one.
        made->InitDefaultRule();
        list = made.get();
        manager.AddRuleList(std::move(made));
        CAdvDynamicArray ids(4);
        ids.AppendItem(1);
        for (int32_t n = 1; n <= kAutoAssignRules; ++n) {
            auto rule = std::make_unique<CAutoAssignRule>();
            rule->SetName(("Assign component " + std::to_string(n)).c_str());
            rule->SetFilterId(n);
            rule->SetTypeOption(kAutoAssignState);
            rule->SetOrder(n);
            rule->SetDisabled(n % 7 == 0);
            // Varies the action text from row to row: rule 1 takes kRuleTargetFoundBy, rule 2
            // kRuleTargetEnteredBy, and rule 3 kRuleTargetListedUsers with the single id in ids.
            // Over 500 rules that makes 167, 167 and 166.
            switch (n % 3) {
                case 0:
                    rule->GetOrAddAction(kAssignActionType, kRuleTargetListedUsers, 0, &ids);
                    break;
                case 1:
                    rule->GetOrAddAction(kAssignActionType, kRuleTargetFoundBy, 3);
                    break;
                default:
                    rule->GetOrAddAction(kAssignActionType, kRuleTargetEnteredBy, 0);
                    break;
            }
            rule->SetEventId(kAutoAssignEvent);
            list->AppendRule(std::move(rule));
        }
    }
};

std::unique_ptr<AutoAssignBenchProject>& AutoAssignSlot() {
    static std::unique_ptr<AutoAssignBenchProject> project;
    return project;
}

AutoAssignBenchProject& AutoAssignProject() {
    if (AutoAssignSlot() == nullptr) {
        AutoAssignSlot() = std::make_unique<AutoAssignBenchProject>();
    }
    return *AutoAssignSlot();
}

void BM_AutoAssignRulesDlgFill(benchmark::State& state) {
    AutoAssignBenchProject& project = AutoAssignProject();
    ConfigAutoAssignRulesDlg dialog;
    dialog.Init(project.list, project.document.get(), kConfigModeEdit, &project.manager);
    // Called by hand, as nothing here shows the dialog. On failure the function returns before the
    // timing loop, so no fill is attempted.
    if (!dialog.OnInitDialog()) {
        state.SkipWithError("the dialog did not open");
        return;
    }
    for (auto _ : state) {
        dialog.FillList(0);
        benchmark::DoNotOptimize(dialog.GetList()->GetItemCount());
    }
    // The opposite expectation to the notification benchmark: here a single invalid rule is an
    // error, because each rule has its own existing filter.
    if (dialog.GetList()->GetItemCount() != kAutoAssignRules || dialog.HasInvalidRule()) {
        state.SkipWithError("not every rule was listed and valid");
    }
    state.SetItemsProcessed(state.iterations() * kAutoAssignRules);
}
BENCHMARK(BM_AutoAssignRulesDlgFill)->Unit(benchmark::kMillisecond);

void BM_Baseline_AutoAssignModelFill(benchmark::State& state) {
    AutoAssignBenchProject& project = AutoAssignProject();
    const CNBLookup& lookup = *project.document->GetLookup();
    QStandardItemModel model(0, 3);
    int32_t invalid = 0;
    for (auto _ : state) {
        // removeRows keeps the three columns given to the constructor, so they are not set again
        // as they are after clear(). On the first pass there is nothing to remove.
        model.removeRows(0, model.rowCount());
        invalid = 0;
        for (ArrayIndexT i = 1; i <= project.list->GetCount(); ++i) {
            const CAutoAssignRule* rule = project.list->GetAutoAssignRuleAt(i);
            CNBString filter;
            CNBString action;
            lookup.GetFilterName(filter, rule->GetFilterId());
            lookup.DescribeAutoAssignRule(rule, action, 255);
            CNBStringList problems;
            if (!lookup.ValidateAutoAssignRule(rule, project.list, &project.manager, problems,
                                               false)) {
                ++invalid;
            }
            // Read before the insertion, so it is the index of the new last row: with 12 rows
            // present it is 12.
            const int row = model.rowCount();
            model.insertRow(row);
            // setItem hands the item to the model, which deletes it when removeRows drops the row
            // in the next pass.
            model.setItem(row, 0,
                          new QStandardItem(QString::fromLatin1(rule->GetName().GetText())));
            model.setItem(row, 1, new QStandardItem(QString::fromLatin1(filter.GetText())));
            model.setItem(row, 2, new QStandardItem(QString::fromLatin1(action.GetText())));
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (model.rowCount() != kAutoAssignRules || invalid != 0) {
        state.SkipWithError("not every rule was listed and valid");
    }
    // Counts 500 rules per iteration, as the dialog benchmark does, so the two rates can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * kAutoAssignRules);
}
BENCHMARK(BM_Baseline_AutoAssignModelFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Captured by reference in the closing callback and also passed by address, so it has to live
    // until NBRunOffscreenBenchmarks returns.
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv,
        [] {
            (void)NotifyWorld();
            (void)AutoAssignProject();
        },
        [&runs] {
            NotifyWorldSlot().reset();
            AutoAssignSlot().reset();
            // The times are looked up by benchmark function name, so a renamed benchmark needs its
            // string changed here as well. Each dialog is paired with its own baseline.
            runs.Ratio("rule_dialogs_bench", "notify_rules_fill_500",
                       runs.RealSeconds("BM_NotifyRulesDialogFill"),
                       runs.RealSeconds("BM_Baseline_NotifyRulesStandardModel"), "<=", 2);
            runs.Ratio("rule_dialogs_bench", "auto_assign_fill",
                       runs.RealSeconds("BM_AutoAssignRulesDlgFill"),
                       runs.RealSeconds("BM_Baseline_AutoAssignModelFill"), "<=", 2);
        },
        &runs);
}
