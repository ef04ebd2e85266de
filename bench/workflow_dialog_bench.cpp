// The workflow dialog offscreen over the copy of bench/workflow_config_bench.cpp's
// size (40 states, 60 events, every event allowed in every state, 500 issue
// custom fields), against a baseline doing the bytes and rows by hand in the
// same run:
// - BM_WorkflowDialogOpenEditOk: Init and the first show of all four pages,
//   one state edited with OnStatesOrEventsChanged after it, then OK's
//   CommitInitialState and the compare with the snapshot.
//   Baseline BM_Baseline_WorkflowBytesAndModel: the copy written into a
//   CNBReqBuffer twice around the same edit with a memcmp, and a
//   QStandardItemModel filled with the rows the four pages show
//   (goal: within 2x).
// - BM_WorkflowDialogRefillEditOk: the same rounds in a dialog built and
//   shown once, the four pages refilled as their first show fills them,
//   against the same baseline (goal: within 2x). The first pair also pays
//   for making and showing the widgets, which the baseline cannot have.
//
// The workflow dialog's editors offscreen, each against a baseline doing
// the same model work in the same run.
//
// The transition editor over 363 states and 330 events (event i leads to
// state i):
// - BM_TransitionEditorMove318: 318 of the configured events chosen and
//   added with ">> Add >>", then all of them chosen and removed with
//   "<< Remove <<", both lists refilled after each.
//   Baseline BM_Baseline_ChangeAllowedEvents318: the same two
//   ChangeAllowedEvents calls on a bare transition (goal: within 2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTabBar>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/config_dialog.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/config/workflow/config_workflow_states_pages.h"
#include "client/config/workflow/config_workflow_transitions_pages.h"
#include "client/config/workflow/edit_transition_dlg.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/workflow/defect_workflow_edit.h"

namespace nb_workflow_dialog_bench_dlg {

constexpr int32_t kDialogBenchStates = 40;
constexpr int32_t kDialogBenchEvents = 60;
constexpr int32_t kDialogBenchFields = 500;

struct CDialogBenchWorld {
    std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject({});
    CDefectWorkflowEditObj workflow;

    CDialogBenchWorld() {
        auto fields = std::make_unique<CNBFieldDefinitionListEditObj>();
        AddFixedIssueFieldDefinitions(*fields);
        for (int32_t n = 0; n < kDialogBenchFields; ++n) {
            const auto id = static_cast<int16_t>(kFirstCustomFieldId + n);
            const std::string name = "Field " + std::to_string(n);
            const std::string code = "Z_FIELD" + std::to_string(n);
            fields->CreateDefinition(kRecordKindDefect, 0, id, code.c_str(), 15, name.c_str(),
                                     name.c_str(), "", kFieldControlEdit, kFieldValueText, true,
                                     false, true, -1, 60, n + 1, true);
        }
        workflow.SetFieldDefinitions(std::move(fields));
        CNBString why;
        for (int32_t n = 0; n < kDialogBenchStates; ++n) {
            std::unique_ptr<CStateDefinitionEditObj> state(new CDefectStateDefinitionEditObj());
            state->SetName(("State " + std::to_string(n)).c_str());
            state->SetStateAttribute(n % 4 == 3 ? kStateAttributeClosed : kStateAttributeOpen);
            state->SetActive(true);
            workflow.AddState(state, true, &why, false);
        }
        CStateDefinitionList& states = *workflow.GetStateList();
        workflow.SetDefaultState(states.GetAt(1)->GetKey());
        CAdvDynamicArray all(4);
        for (int32_t n = 0; n < kDialogBenchEvents; ++n) {
            std::unique_ptr<CEventDefinitionEditObj> event(new CDefectEventDefinitionEditObj());
            event->SetName(("Event " + std::to_string(n)).c_str());
            event->SetDescription("Moves the %DFLS_L% on.");
            event->SetActive(true);
            const int32_t to = states.GetAt(n % kDialogBenchStates + 1)->GetKey();
            event->GetResultingStates().AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(to)));
            event->CreateEventFields();
            CEventDefinitionEditObj* made = event.get();
            if (workflow.AddEvent(event, true, &why, false)) {
                all.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(made->GetKey())));
            }
        }
        for (int32_t n = 1; n <= kDialogBenchStates; ++n) {
            workflow.ChangeAllowedEvents(
                workflow.FindTransitionsFromState(states.GetAt(n)->GetKey()), all, true);
        }
    }
};

std::unique_ptr<CDialogBenchWorld>& DialogWorldSlot() {
    static std::unique_ptr<CDialogBenchWorld> world;
    return world;
}

CDialogBenchWorld& DialogWorld() {
    if (DialogWorldSlot() == nullptr) {
        DialogWorldSlot() = std::make_unique<CDialogBenchWorld>();
    }
    return *DialogWorldSlot();
}

// The edit of each round: one state's description, put back the next round.
void EditOneState(CWorkflowEditObj& workflow) {
    CStateDefinition* state = workflow.GetStateList()->GetAt(2);
    state->SetDescription(state->GetDescription().IsEmpty() ? "Checked." : "");
}

void BM_WorkflowDialogOpenEditOk(benchmark::State& state) {
    CDialogBenchWorld& world = DialogWorld();
    bool changed = false;
    for (auto _ : state) {
        CConfigWorkflowDlg dialog;
        dialog.Init(kConfigModeEdit, &world.workflow, world.document.get());
        dialog.show();
        QTabBar* tabs = dialog.GetTabCtrl()->GetTabBar();
        for (int32_t page = 1; page < CConfigWorkflowDlg::kPageCount; ++page) {
            tabs->setCurrentIndex(page);
        }
        EditOneState(world.workflow);
        dialog.OnStatesOrEventsChanged();
        dialog.GetTransitionsPage()->CommitInitialState();
        changed = dialog.IsChanged();
        benchmark::DoNotOptimize(changed);
        dialog.hide();
    }
    if (!changed) {
        state.SkipWithError("the edit was not seen");
    }
}
BENCHMARK(BM_WorkflowDialogOpenEditOk)->Unit(benchmark::kMillisecond);

// The same rounds in a dialog built and shown once: the four pages refilled
// (what their first show fills), the edit, the refresh chain and OK's
// commit and compare, without the widgets' construction, which the
// baseline has no counterpart of.
void BM_WorkflowDialogRefillEditOk(benchmark::State& state) {
    CDialogBenchWorld& world = DialogWorld();
    CConfigWorkflowDlg dialog;
    dialog.Init(kConfigModeEdit, &world.workflow, world.document.get());
    dialog.show();
    QTabBar* tabs = dialog.GetTabCtrl()->GetTabBar();
    for (int32_t page = 1; page < CConfigWorkflowDlg::kPageCount; ++page) {
        tabs->setCurrentIndex(page);
    }
    bool changed = false;
    int64_t round = 0;
    for (auto _ : state) {
        dialog.GetStatesPage()->Refresh();
        dialog.GetEventsPage()->Refresh();
        dialog.GetTransitionsPage()->Refresh();
        dialog.GetAssignRulesPage()->Refresh();
        // Never back to the state of the snapshot, which Init took once.
        world.workflow.GetStateList()->GetAt(2)->SetDescription(
            ("Checked " + std::to_string(++round) + ".").c_str());
        dialog.OnStatesOrEventsChanged();
        dialog.GetTransitionsPage()->CommitInitialState();
        changed = dialog.IsChanged();
        benchmark::DoNotOptimize(changed);
    }
    dialog.hide();
    if (!changed) {
        state.SkipWithError("the edit was not seen");
    }
}
BENCHMARK(BM_WorkflowDialogRefillEditOk)->Unit(benchmark::kMillisecond);

void AppendRow(QStandardItemModel& model, const CNBString& first, const char* second) {
    QList<QStandardItem*> row;
    row.append(new QStandardItem(QString::fromLatin1(first.GetText())));
    row.append(new QStandardItem(QString::fromLatin1(second)));
    model.appendRow(row);
}

void BM_Baseline_WorkflowBytesAndModel(benchmark::State& state) {
    CDialogBenchWorld& world = DialogWorld();
    const CWorkflowEditObj& workflow = world.workflow;
    const CStateDefinitionList& states = *workflow.GetStateList();
    const CEventDefinitionList& events = *workflow.GetEventList();
    bool changed = false;
    for (auto _ : state) {
        CNBReqBuffer before;
        workflow.WriteMembersToReqBuffer(before);
        EditOneState(world.workflow);
        CNBReqBuffer after;
        workflow.WriteMembersToReqBuffer(after);
        changed = before.GetLength() != after.GetLength() ||
                  std::memcmp(before.GetData(), after.GetData(),
                              static_cast<size_t>(before.GetLength())) != 0;
        // The states page, the events page, the transitions page's states and
        // the first state's allowed events, the assignment page's states and
        // the first state's priorities.
        QStandardItemModel model;
        for (uint32_t i = 1; i <= states.GetCount(); ++i) {
            const CStateDefinition* shown = states.GetAt(static_cast<int32_t>(i));
            AppendRow(model, shown->GetName(), shown->GetStateAttribute() == 2 ? "Closed" : "Open");
            AppendRow(model, shown->GetName(), shown->IsOnlyAssignedUsers() ? "Yes" : "No");
            AppendRow(model, shown->GetName(), "");
        }
        for (uint32_t i = 1; i <= events.GetCount(); ++i) {
            const CEventDefinition* shown = events.GetAt(static_cast<int32_t>(i));
            const CNBString description =
                NBConfigText(world.document.get(), shown->GetDescription().GetText());
            AppendRow(model, shown->GetName(), description.GetText());
        }
        const CTransition* first = workflow.FindTransitionsFromState(workflow.GetDefaultStateID());
        for (ArrayIndexT i = 1; first != nullptr && i <= first->GetAllowedEvents().GetCount();
             ++i) {
            const CEventDefinition* allowed =
                events.FindEvent(static_cast<int32_t>(first->GetAllowedEvents().ValueAt(i)));
            AppendRow(model, allowed != nullptr ? allowed->GetName() : CNBString(), "");
        }
        for (ArrayIndexT i = 1; first != nullptr && i <= first->GetPriorities().GetCount(); ++i) {
            const CStateDefinition* ranked =
                states.FindState(static_cast<int32_t>(first->GetPriorities().ValueAt(i)));
            AppendRow(model, ranked != nullptr ? ranked->GetName() : CNBString(), "");
        }
        benchmark::DoNotOptimize(changed);
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (!changed) {
        state.SkipWithError("the edit was not seen");
    }
}
BENCHMARK(BM_Baseline_WorkflowBytesAndModel)->Unit(benchmark::kMillisecond);

void WorkflowDialogBenchRatios(CNBRunsKept& runs) {
    runs.Ratio("workflow_dialog_bench", "dialog_open_edit_ok",
               runs.RealSeconds("BM_WorkflowDialogOpenEditOk"),
               runs.RealSeconds("BM_Baseline_WorkflowBytesAndModel"), "<=", 2);
    runs.Ratio("workflow_dialog_bench", "dialog_refill_edit_ok",
               runs.RealSeconds("BM_WorkflowDialogRefillEditOk"),
               runs.RealSeconds("BM_Baseline_WorkflowBytesAndModel"), "<=", 2);
}

}  // namespace nb_workflow_dialog_bench_dlg

// ---------------------------------------------------------------- the transition editor

namespace nb_transition_editor_bench {

constexpr int32_t kTransitionBenchStates = 363;
constexpr int32_t kTransitionBenchEvents = 330;
constexpr int32_t kTransitionBenchMoved = CEditTransitionDlg::kMaxAllowedEvents;

struct CTransitionBenchWorld {
    CDefectWorkflowEditObj workflow;
    CTransition* edited = nullptr;
    CTransition* bare = nullptr;
    CWorkflowIdList moved;

    CTransitionBenchWorld() {
        std::vector<int32_t> states;
        for (int32_t i = 1; i <= kTransitionBenchStates; ++i) {
            CStateDefinitionEditObj* state = workflow.GetStateEditList()->AddStateFromValues(
                ("State " + std::to_string(i)).c_str(), "", true, 0, kStateAttributeOpen, false,
                kMultiAssignFirstResponse);
            workflow.GetTransitionEditList()->AddNewTransition(state->GetKey(), false);
            states.push_back(state->GetKey());
        }
        for (int32_t i = 1; i <= kTransitionBenchEvents; ++i) {
            CEventDefinitionEditObj* event = workflow.GetEventEditList()->AddEventFromValues(
                ("Event " + std::to_string(i)).c_str(), "", true, 0, false, false, false,
                kTimeTrackingSum, kAssignEffectNone, "", false);
            event->GetResultingStates().AppendItem(static_cast<uint32_t>(states[i - 1]));
            if (i <= kTransitionBenchMoved) {
                moved.AppendItem(static_cast<uint32_t>(event->GetKey()));
            }
        }
        edited = workflow.FindTransitionsFromState(states[0]);
        bare = workflow.FindTransitionsFromState(states[1]);
    }
};

std::unique_ptr<CTransitionBenchWorld>& TransitionWorldSlot() {
    static std::unique_ptr<CTransitionBenchWorld> world;
    return world;
}

CTransitionBenchWorld& TransitionWorld() {
    if (TransitionWorldSlot() == nullptr) {
        TransitionWorldSlot() = std::make_unique<CTransitionBenchWorld>();
    }
    return *TransitionWorldSlot();
}

void ChooseRows(CCustomListCtrl& list, int32_t rows) {
    list.clearSelection();
    list.selectionModel()->select(
        QItemSelection(list.Model().index(0, 0), list.Model().index(rows - 1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void BM_TransitionEditorMove318(benchmark::State& state) {
    CTransitionBenchWorld& world = TransitionWorld();
    // No document: the editor is shown directly, not run modally.
    CEditTransitionDlg dialog;
    dialog.Init(kConfigModeEdit, &world.workflow, nullptr, world.edited, "State 1");
    dialog.show();
    QApplication::processEvents();
    for (auto _ : state) {
        ChooseRows(*dialog.GetConfiguredList(), kTransitionBenchMoved);
        dialog.OnAdd();
        ChooseRows(*dialog.GetAllowedList(), dialog.GetAllowedList()->GetItemCount());
        dialog.OnRemove();
        benchmark::DoNotOptimize(dialog.GetConfiguredList()->GetItemCount());
    }
    dialog.hide();
    if (dialog.GetConfiguredList()->GetItemCount() != kTransitionBenchEvents ||
        world.edited->GetAllowedEvents().GetCount() != 0) {
        state.SkipWithError("the events did not come back");
    }
    state.counters["events_moved"] = kTransitionBenchMoved;
}
BENCHMARK(BM_TransitionEditorMove318)->Unit(benchmark::kMillisecond);

void BM_Baseline_ChangeAllowedEvents318(benchmark::State& state) {
    CTransitionBenchWorld& world = TransitionWorld();
    for (auto _ : state) {
        world.workflow.ChangeAllowedEvents(world.bare, world.moved, true);
        world.workflow.ChangeAllowedEvents(world.bare, world.moved, false);
        benchmark::DoNotOptimize(world.bare->GetPriorities().GetCount());
    }
    if (world.bare->GetAllowedEvents().GetCount() != 0) {
        state.SkipWithError("the events did not come back");
    }
}
BENCHMARK(BM_Baseline_ChangeAllowedEvents318)->Unit(benchmark::kMillisecond);

void TransitionEditorBenchRatios(const CNBRunsKept& runs) {
    runs.Ratio("workflow_dialog_bench", "transition_editor_move_318",
               runs.RealSeconds("BM_TransitionEditorMove318"),
               runs.RealSeconds("BM_Baseline_ChangeAllowedEvents318"), "<=", 2);
}

}  // namespace nb_transition_editor_bench

// One main for the whole file: each half warms its world before the runs
// and lets it go after them, then prints its ratios.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv,
        [] {
            (void)nb_workflow_dialog_bench_dlg::DialogWorld();
            (void)nb_transition_editor_bench::TransitionWorld();
        },
        [&runs] {
            nb_workflow_dialog_bench_dlg::DialogWorldSlot().reset();
            nb_transition_editor_bench::TransitionWorldSlot().reset();
            nb_workflow_dialog_bench_dlg::WorkflowDialogBenchRatios(runs);
            nb_transition_editor_bench::TransitionEditorBenchRatios(runs);
        },
        &runs);
}
