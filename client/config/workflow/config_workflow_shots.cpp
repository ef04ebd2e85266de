// Screenshots of the workflow dialog over a hand-built service-desk
// workflow, on each of its four pages and in view mode, and of the diagram
// of the same workflow as the gallery's server draws it.

#include <memory>
#include <utility>
#include <vector>

#include <QTabBar>

#include "client/config/workflow/config_workflow_dlg.h"
#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/reports/html_preview.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_diagram.h"

namespace nb_config_workflow_shots {

// One project document is built on the first call and shared by the dialog shots. release() gives
// up ownership and nothing here deletes it, so the pointer handed to each dialog stays valid.
CDBDoc* WorkflowShotDocument() {
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// The transition stores the event's key, not its address, so the event must already have been
// added to the workflow's event list and hold its key.
void Allow(CTransition* transition, const CEventDefinitionEditObj* event) {
    transition->GetAllowedEvents().AppendItem(
        static_cast<ListValue>(static_cast<uint32_t>(event->GetKey())));
}

// The value is appended as it comes, 0 included, which is what the Comment event passes.
void LeadTo(CEventDefinitionEditObj* event, int32_t state) {
    event->GetResultingStates().AppendItem(static_cast<ListValue>(static_cast<uint32_t>(state)));
}

// New, Assigned, In Progress, Fixed, Verified and Closed, with a retired
// Deferred state; seven events between them.
CDefectWorkflowEditObj* WorkflowShotCopy() {
    // Ownership passes to the caller as a raw pointer. DialogShot and the diagram shot both put it
    // into a unique_ptr at once.
    auto* workflow = new CDefectWorkflowEditObj;
    CStateDefinitionListEditObj* states = workflow->GetStateEditList();
    struct State {
        const char* name;
        int16_t attribute;
        bool active;
        bool onlyAssigned;
    };
    // The row order is a rule here: the event and transition code below picks states by their
    // index in this table, from ids[0] for New to ids[6] for Deferred.
    constexpr State kStates[] = {
        {"New", kStateAttributeOpen, true, false},
        {"Assigned", kStateAttributeOpen, true, true},
        {"In Progress", kStateAttributeOpen, true, true},
        {"Fixed", kStateAttributeOpen, true, false},
        {"Verified", kStateAttributeClosed, true, false},
        {"Closed", kStateAttributeClosed, true, false},
        {"Deferred", kStateAttributeOpen, false, false},
    };
    // One slot for each row of kStates. A further row needs a larger array, or the loop below
    // writes past its end.
    int32_t ids[7] = {};
    int32_t order = 1;
    for (const State& state : kStates) {
        // The display order counts from 1 while ids counts from 0. Assigned is added with order 2,
        // for example, and its key lands in ids[1].
        ids[order - 1] = states
                             ->AddStateFromValues(state.name, "", state.active, order,
                                                  state.attribute, state.onlyAssigned, 1)
                             ->GetKey();
        ++order;
    }
    CEventDefinitionListEditObj* events = workflow->GetEventEditList();
    auto event = [&](const char* name, const char* description, int16_t effect, int32_t leadsTo) {
        // Each event is placed after those already live, so with an empty list Assign gets
        // position 1 and Comment, the seventh, gets 7.
        CEventDefinitionEditObj* made =
            events->AddEventFromValues(name, description, true, events->CountLiveItems() + 1, false,
                                       true, false, 0, effect, "", false);
        LeadTo(made, leadsTo);
        return made;
    };
    // The label token stays in the text on purpose of the page: the events page replaces it with
    // the project's wording when it fills the description column.
    auto* assign = event("Assign", "Assigns the %DFLS_L% to a developer.", 1, ids[1]);
    auto* start = event("Start Work", "The developer begins work.", 0, ids[2]);
    auto* fix = event("Fix", "The change is made and checked in.", 0, ids[3]);
    auto* verify = event("Verify", "Quality assurance confirms the fix.", 0, ids[4]);
    auto* close = event("Close", "No further work is needed.", 0, ids[5]);
    auto* reopen = event("Re-Open", "The %DFLS_L% needs more work.", 1, ids[1]);
    // Comment leads to no state of the table, so it passes 0 and is marked informational. No
    // transition below lists it as an allowed event.
    auto* comment = event("Comment", "Adds a note without changing the state.", 0, 0);
    comment->SetInformational(true);
    CTransitionListEditObj* transitions = workflow->GetTransitionEditList();
    // New is the one state whose transition is added with true as the second argument; the other
    // six pass false.
    CTransition* fresh = transitions->AddNewTransition(ids[0], true);
    Allow(fresh, assign);
    Allow(fresh, close);
    Allow(transitions->AddNewTransition(ids[1], false), start);
    CTransition* working = transitions->AddNewTransition(ids[2], false);
    Allow(working, fix);
    Allow(working, assign);
    CTransition* fixed = transitions->AddNewTransition(ids[3], false);
    Allow(fixed, verify);
    Allow(fixed, reopen);
    CTransition* verified = transitions->AddNewTransition(ids[4], false);
    Allow(verified, close);
    Allow(verified, reopen);
    Allow(transitions->AddNewTransition(ids[5], false), reopen);
    // Deferred gets a transition with no allowed events, so the transitions page also has an empty
    // case to show.
    transitions->AddNewTransition(ids[6], false);
    // This pass must come after the Allow calls, because the states a transition reaches are
    // derived from its allowed events. New allows Assign and Close, which lead to Assigned and
    // Closed. Positions in the list count from 1.
    for (uint32_t i = 1; i <= transitions->GetCount(); ++i) {
        CTransition* transition = transitions->GetTransitionAt(static_cast<int32_t>(i));
        CAdvDynamicArray reached(4);
        workflow->GetEventList()->CollectResultingStates(transition->GetAllowedEvents(), reached,
                                                         true, false, 0, true,
                                                         transition->GetStateId());
        workflow->AddPriorityStates(transition, reached);
    }
    return workflow;
}

NBShotWidget DialogShot(int32_t mode, int32_t page) {
    // Each shot edits a copy of its own, kept as long as the gallery.
    static std::vector<std::unique_ptr<CDefectWorkflowEditObj>> copies;
    // The vector holds pointers, so when it grows the workflows themselves do not move and the
    // address given to an earlier dialog stays good.
    copies.emplace_back(WorkflowShotCopy());
    auto dialog = std::make_unique<CConfigWorkflowDlg>();
    dialog->Init(mode, copies.back().get(), WorkflowShotDocument());
    NBShotWidget shot(std::move(dialog));
    // The page is captured by value because the callback runs after this function has returned.
    // The cast relies on the shown widget being the dialog moved into the shot just above.
    shot.afterShow = [page](QWidget& shown) {
        static_cast<CConfigWorkflowDlg&>(shown).GetTabCtrl()->GetTabBar()->setCurrentIndex(page);
    };
    return shot;
}

// The workflow and the dialog are built inside the lambda, so each call starts from a fresh copy
// and no shot sees changes made in another.
const NBShotRegistrar kStates("config", "CConfigWorkflowDlg", "states", [] {
    return DialogShot(kConfigModeEdit, CConfigWorkflowDlg::kPageStates);
});
const NBShotRegistrar kEvents("config", "CConfigWorkflowDlg", "events", [] {
    return DialogShot(kConfigModeEdit, CConfigWorkflowDlg::kPageEvents);
});
const NBShotRegistrar kTransitions("config", "CConfigWorkflowDlg", "transitions", [] {
    return DialogShot(kConfigModeEdit, CConfigWorkflowDlg::kPageTransitions);
});
const NBShotRegistrar kAssignRules("config", "CConfigWorkflowDlg", "assign-rules", [] {
    return DialogShot(kConfigModeEdit, CConfigWorkflowDlg::kPageAssignRules);
});
// In view mode the states page enables its edit button alone, captioned View, and only while a row
// is selected.
const NBShotRegistrar kView("config", "CConfigWorkflowDlg", "view", [] {
    return DialogShot(kConfigModeView, CConfigWorkflowDlg::kPageStates);
});

// The picture the gallery's server draws of the same workflow.
const NBShotRegistrar kDiagram("config", "HtmlPreview", "workflow-diagram", [] {
    // The drawing is done through the gallery's own project, not the shared document of the dialog
    // shots. Without such a project the shot is empty.
    CDBDoc* document = NBShotProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    // The graph text is all that is needed from this copy, so it may go when the lambda returns,
    // unlike the copies the dialogs keep pointing to.
    std::unique_ptr<CDefectWorkflowEditObj> workflow(WorkflowShotCopy());
    CNBString graph;
    BuildDotGraph(*workflow, graph);
    CNBString path;
    CNBString message;
    // A call that succeeds but gives no path is treated like a failed one, since the preview would
    // have nothing to load. The message is not shown.
    if (!document->RunWorkflowGraph(graph.GetText(), path, message) || path.IsEmpty()) {
        return NBShotWidget(nullptr);
    }
    NBRegisterHtmlPreviewTemplate();
    auto dialog = std::make_unique<CHtmlPreviewDialog>("View Html - Workflow Diagram",
                                                       CConfigWorkflowDlg::kDiagramTitle,
                                                       path.GetText(), true, true, true, nullptr);
    // The dialog is handed back to be shown instead of being run here, so its set-up is called by
    // hand before it is passed on.
    dialog->OnInitDialog();
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_config_workflow_shots
