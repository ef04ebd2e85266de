// The workflow as the web gateway edits it: the session holds the copy
// ('wflw') from the begin request (221) to the end request (222), and each
// page command changes it and answers the next page: the main page with
// its four tabs (223, 225, 226, 265), the state page (228), the transition
// page (229) and the assignment-rules page (232). The event pages are in
// user_session_web_workflow_events.cpp.

#include <algorithm>

#include "common/adv_dynamic_array.h"
#include "messages/message_texts.h"
#include "messages/web/web_event_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/fields/field_display_name.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// HandleWebBeginConfigWorkflow checks this right before it takes the editing object, so a user
// without it gets neither a lock nor a copy of the workflow.
constexpr int32_t kWebWfRight = 125;

using WebWfTabs = CWebDefectWorkflowEditObj;

// Texts for the web pages keep their line breaks as HTML breaks.
CNBString WebWfHtmlBreaks(CNBString text) {
    // Just the pair of carriage return and line feed is matched; a lone line feed stays as it is.
    // The text came in by value, so the caller's string keeps its own line breaks.
    text.Replace("\r\n", "<br>");
    return text;
}

// For messages the workflow writes into a string, such as the reason a state cannot be deleted,
// which may run over several lines. The fixed one-line texts go straight to Refuse.
void WebWfRefuse(CNBRequestResponse& response, uint8_t status, const CNBString& text) {
    Refuse(response, status, WebWfHtmlBreaks(text).GetText());
}

// Copies the rows the user had selected from the request into the workflow copy. The handlers call
// this before they act, because the page built at the end reads the selection back from the
// workflow and not from the request.
void WebWfStoreSelection(CWebDefectWorkflowEditObj& workflow,
                         const CNBReqWebConfigWorkflowBase& page) {
    CWebWorkflowSelection selection;
    selection.m_bItemSelected = page.m_bSelectionPresent;
    selection.m_nSelectedId = page.m_nSelectedId;
    selection.m_nSecondSelection = page.m_nSelectedTransitionId;
    workflow.SetSelection(selection);
}

// The row of the id selected, else the first.
void WebWfSelect(CNBDropdownData& rows, int32_t id) {
    // Row indexes count from 1, and FindIndexById gives 0 for an id that is not there. With three
    // rows and an id that has since been deleted, row 1 is selected; with no rows the selection is
    // -1.
    const int32_t index = rows.FindIndexById(id);
    rows.SetSelection(index != 0 ? index : (rows.GetCount() > 0 ? 1 : -1));
}

// A state or event of a transition list: "name [Active]", the name encoded.
CNBString WebWfTransitionRow(const CWorkflowDefinition& definition) {
    CNBString text(definition.GetName());
    // The name is user text and must be encoded before the suffix is added. The suffix is fixed
    // text and needs no encoding.
    text.EncodeHtmlChars();
    text += definition.IsActive() ? " [Active]" : " [Inactive]";
    return text;
}

CNBString WebWfEncodedName(const CWorkflowDefinition& definition) {
    CNBString text(definition.GetName());
    text.EncodeHtmlChars();
    return text;
}

// The transition's resulting states in priority order; 0 is its own state.
void WebWfFillPriorityRows(const CWorkflow& workflow, const CTransition& transition,
                           CNBDropdownData& rows) {
    // The rows can be fewer than the priorities, because entries whose state is missing or deleted
    // are left out. A row index is therefore no position in the priority list, and the page
    // commands name an entry by its id.
    const CStatePriorityList& priorities = transition.GetPriorities();
    for (ArrayIndexT i = 1; i <= priorities.GetCount(); ++i) {
        const int32_t id = priorities.GetValue(i);
        // Entry 0 borrows its name from the transition's state, but the row keeps the id 0. For a
        // transition from state 4 with priorities 0 and 6, the rows are 0 with the name of state
        // 4, and 6 with its own name. The page sends that 0 back, and MoveUp and MoveDown look for
        // the same 0 in the list.
        const CStateDefinition* state =
            workflow.FindStateDefinition(id == 0 ? transition.GetStateId() : id);
        if (state == nullptr || state->IsDeleted()) {
            continue;
        }
        CNBString text = WebWfTransitionRow(*state);
        rows.AppendItemString(id, &text);
    }
}

// A new record of the list's own kind, not yet in the list.
template <class T>
std::unique_ptr<T> WebWfNewDefinition(const CWorkflowDefinitionList* list) {
    if (list == nullptr) {
        return nullptr;
    }
    std::unique_ptr<CWorkflowDefinition> created = list->CreateDefinition();
    // The type is tested while the base pointer still owns the record, so a record of another kind
    // is freed on return. Ownership is released after the test has passed, which is why the
    // static_cast below needs no check of its own.
    if (dynamic_cast<T*>(created.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<T>(static_cast<T*>(created.release()));
}

// Shared by the evaluate request and by the end request before a save. CheckWorkflow writes its
// findings into the text and returns true when there are none. Without a lookup the findings still
// go out, but with their label macros unreplaced.
std::unique_ptr<CNBReqEvaluateWorkflowEditObjResp> WebWfEvaluation(const CNBRequest& request,
                                                                   const CWorkflow& workflow,
                                                                   const CNBLookup* lookup) {
    CNBString text;
    const bool clean = workflow.CheckWorkflow(text);
    if (clean) {
        text = kWorkflowNoPotentialIssuesText;
    } else if (lookup != nullptr) {
        lookup->ReplaceLabelMacros(text);
    }
    auto answer = std::make_unique<CNBReqEvaluateWorkflowEditObjResp>(
        request, WebWfHtmlBreaks(text).GetText(), !clean);
    answer->CopyHeaderFrom(request);
    return answer;
}

}  // namespace

// Answers a command that was not carried out yet but may be. For a delete or deactivation the
// client repeats the same request with m_bConfirmed set; the begin request uses it to say that the
// workflow is open for viewing.
std::unique_ptr<CNBReqConfigWorkflowWarningResp> CNBUserSession::BuildWorkflowWarningResp(
    const CNBRequest& request, const CNBString& text) {
    auto warning =
        std::make_unique<CNBReqConfigWorkflowWarningResp>(request, WebWfHtmlBreaks(text).GetText());
    warning->CopyHeaderFrom(request);
    return warning;
}

// ------------------------------------------------------------ page builders

bool CNBUserSession::FillWorkflowPageLabels(CNBRequestResponse& page, int16_t& flags,
                                            CFieldDisplayNameLookupList& labels) {
    // The flags are set before the checks, so a refused page carries them too. A failure is
    // written onto the page itself as status 16, which is why the page builders here can ignore
    // the returned bool.
    flags = GetWebNavigationFlags();
    if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
        Refuse(page, 16, kProcessingErrorText);
        return false;
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), labels);
    return true;
}

// Builds the main page from the state of the workflow copy alone; the request serves for the
// response header. A handler must therefore store its selection, tab and changes in the workflow
// before it calls this.
std::unique_ptr<CNBReqDispConfigWorkflowDlgResp> CNBUserSession::BuildDispConfigWorkflowDlgResp(
    const CNBRequest& request, CWebDefectWorkflowEditObj& workflow) {
    auto page = StartResponse<CNBReqDispConfigWorkflowDlgResp>(request);
    page->m_nTabPage = workflow.GetCurrentTab();
    page->m_nEditMode = workflow.GetDialogMode();
    // The reset handler depends on the same count, so the page offers the reset under the
    // condition that the handler tests. For a view-only copy the count was filled in by the begin
    // request.
    page->m_bResetAllowed = workflow.GetItemCount() == 0;
    // Each tab fills just its own lists, and the lists of the other tabs stay empty in the answer.
    // A tab number outside the first three is shown as the assignment-rules tab.
    switch (workflow.GetCurrentTab()) {
        case WebWfTabs::kTabStates:
            workflow.FillStateList(page->m_states);
            WebWfSelect(page->m_states, workflow.GetSelectedState());
            break;
        case WebWfTabs::kTabEvents:
            workflow.FillEventList(page->m_events);
            WebWfSelect(page->m_events, workflow.GetSelectedEvent());
            break;
        case WebWfTabs::kTabTransitions:
            // The states are listed twice on this tab, once to choose whose transitions to edit
            // and once to choose the default state, and each list has its own selection.
            workflow.FillStateList(page->m_transitionStates);
            WebWfSelect(page->m_transitionStates, workflow.GetSelectedTransitionState());
            // The tab's state list chooses the default state.
            workflow.FillStateList(page->m_states);
            WebWfSelect(page->m_states, workflow.GetDefaultStateID());
            break;
        default: {
            workflow.FillAssignRulesList(page->m_states);
            WebWfSelect(page->m_states, workflow.GetSelectedAssignRulesState());
            // The id is read back from the row and not from the stored selection, because
            // WebWfSelect falls back to the first row when the stored state is gone. The rule
            // details below then belong to the row that the user sees selected.
            const int32_t stateId = page->m_states.GetItemId(page->m_states.GetSelection());
            const CStateDefinition* state = workflow.FindStateDefinition(stateId);
            if (state == nullptr) {
                // Without a state, as when the list is empty, the page goes out with the default
                // rule values and no resulting states.
                break;
            }
            page->m_bOnlyAssignedUsers = state->IsOnlyAssignedUsers();
            page->m_nAssignmentRule = state->GetMultiAssignRule();
            if (const CTransition* transition = workflow.FindTransitionsFromState(stateId)) {
                WebWfFillPriorityRows(workflow, *transition, page->m_resultingStates);
            }
            break;
        }
    }
    FillWorkflowPageLabels(*page, page->m_nFeatureFlags, page->m_fieldDisplayNames);
    return page;
}

// Opens the state page. Id 0 asks for a new state, another id for one of the workflow. Nothing is
// added to the workflow here: a new state joins it when the commit request (228) comes back with
// its fields.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleBeginAddEditViewStateDefinition(
    const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t stateId) {
    auto page = StartResponse<CNBReqGetStateDefinitionEditObjResp>(request);
    try {
        if (stateId == 0) {
            auto state = WebWfNewDefinition<CDefectStateDefinitionEditObj>(workflow.GetStateList());
            if (state == nullptr) {
                Refuse(*page, 16, kProcessingErrorText);
                return page;
            }
            // A new state is proposed for the end of the list. With five live states it gets order
            // 6; deleted states are not counted.
            state->SetOrder(workflow.GetStateList()->CountLiveItems() + 1);
            // Who frees the state differs between the two branches. The new one is in no list, so
            // the page owns it; the existing one belongs to the workflow and is lent to the page,
            // which must not free it.
            page->m_state.Own(std::move(state));
            page->m_nPageMode = kWorkflowPageModeNew;
        } else {
            auto* state =
                dynamic_cast<CDefectStateDefinitionEditObj*>(workflow.FindStateDefinition(stateId));
            // The cast also gives null for a record of another kind, so a missing, foreign or
            // deleted state ends in the same refusal.
            if (state == nullptr || state->IsDeleted()) {
                Refuse(*page, 12, kObjectNotFoundText);
                return page;
            }
            page->m_state.Lend(state);
            page->m_nPageMode = workflow.GetDialogMode();
        }
        FillWorkflowPageLabels(*page, page->m_nFeatureFlags, page->m_fieldDisplayNames);
        FinishLentResponse(*page, "HandleBeginAddEditViewStateDefinition");
    } catch (...) {
        // The page is still returned after an exception, so it lets go of the state first and goes
        // back with the refusal alone.
        page->m_state.Reset();
        LogHandlerException("HandleBeginAddEditViewStateDefinition");
        Refuse(*page, 16, kProcessingErrorText);
    }
    return page;
}

// Builds the transition page for one state with two lists: the events already allowed and the
// events that could still be added. Both are worked out anew on each call, so an event that was
// just added moves from the second list to the first.
std::unique_ptr<CNBRequestResponse> CNBUserSession::BuildStateTransitionDlgResp(
    const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t stateId) {
    auto page = StartResponse<CNBReqDispStateTransitionDlgResp>(request);
    const CStateDefinition* state = workflow.FindStateDefinition(stateId);
    const CTransition* transition = workflow.FindTransitionsFromState(stateId);
    if (state == nullptr || transition == nullptr) {
        Refuse(*page, 12, kObjectNotFoundText);
        return page;
    }
    page->m_nEditMode = workflow.GetDialogMode();
    page->m_strStateName = WebWfEncodedName(*state);
    page->m_nStateId = stateId;
    const CStateAllowedEventList& allowed = transition->GetAllowedEvents();
    for (ArrayIndexT i = 1; i <= allowed.GetCount(); ++i) {
        const CEventDefinition* event = workflow.FindEventDefinition(allowed.GetValue(i));
        // The allowed list holds ids, and an id may belong to an event that is missing or deleted
        // by now; such entries are not shown. Inactive events are shown, marked by the suffix of
        // their row.
        if (event != nullptr && !event->IsDeleted()) {
            CNBString text = WebWfTransitionRow(*event);
            page->m_allowedEvents.AppendItemString(event->GetKey(), &text);
        }
    }
    if (page->m_allowedEvents.GetCount() > 0) {
        page->m_allowedEvents.SetSelection(1);
    }
    const CEventDefinitionList& events = *workflow.GetEventList();
    for (int32_t i = 1; i <= static_cast<int32_t>(events.GetCount()); ++i) {
        const CEventDefinition* event = events.GetAt(i);
        // An event is offered when it is live, active, not informational and not allowed yet;
        // FindValue gives 0 for an id that is absent. With events 1 to 4, none informational,
        // where 2 is allowed and 3 is inactive, the page offers 1 and 4.
        if (event != nullptr && !event->IsDeleted() && event->IsActive() &&
            !event->IsInformational() && allowed.FindValue(event->GetKey()) == 0) {
            CNBString text = WebWfEncodedName(*event);
            page->m_otherEvents.AppendItemString(event->GetKey(), &text);
        }
    }
    FillWorkflowPageLabels(*page, page->m_nFeatureFlags, page->m_fieldDisplayNames);
    return page;
}

// Builds the assignment-rules page of one state. The two rule settings come from the state and the
// order of the resulting states from its transition, so both must exist.
std::unique_ptr<CNBRequestResponse> CNBUserSession::BuildWorkflowAssignRulesDlgResp(
    const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t stateId) {
    auto page = StartResponse<CNBReqDispWorkflowAssignRulesDlgResp>(request);
    const CStateDefinition* state = workflow.FindStateDefinition(stateId);
    const CTransition* transition = workflow.FindTransitionsFromState(stateId);
    if (state == nullptr || transition == nullptr) {
        Refuse(*page, 12, kObjectNotFoundText);
        return page;
    }
    page->m_nStateId = stateId;
    page->m_strStateName = WebWfEncodedName(*state);
    page->m_nEditMode = workflow.GetDialogMode();
    page->m_bOnlyAssignedUsers = state->IsOnlyAssignedUsers();
    page->m_nAssignmentRule = state->GetMultiAssignRule();
    WebWfFillPriorityRows(workflow, *transition, page->m_resultingStates);
    // On this page the selected transition event holds the id of a resulting state, stored there
    // by the edit request (232). On opening it is 0, which selects the row of the transition's own
    // state if there is one, else the first row.
    WebWfSelect(page->m_resultingStates, workflow.GetSelectedTransitionEvent());
    FillWorkflowPageLabels(*page, page->m_nFeatureFlags, page->m_fieldDisplayNames);
    return page;
}

// ------------------------------------------------------------ 221, 222, 223, 225, 265

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebBeginConfigWorkflow(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        if (!HasSecurityRight(kWebWfRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Taking the locks writes the cache: not under the session's read lock.
        UnlockDbCache();
        uint8_t status = 0;
        bool exclusive = false;
        // The cast relies on the lock type: the editing object of the workflow type is a
        // CWebDefectWorkflowEditObj. The call can succeed without exclusive use, and the copy is
        // then opened for viewing.
        auto* workflow = static_cast<CWebDefectWorkflowEditObj*>(
            SetEditingObject(kLockTypeWorkflow, 0, true, &status, &exclusive));
        if (workflow == nullptr) {
            // The status from the locking call is kept when it gave one; 12 stands in when it left
            // 0, so that the refusal never carries the success status.
            Refuse(*response, status != 0 ? status : 12, kDatabaseErrorText);
            return response;
        }
        // A copy without usage marks has not counted the issues.
        if (!exclusive) {
            workflow->SetItemCount(cache->GetDefectCount());
        }
        // The mode set here steers the rest of the edit. In view-only mode the end request does
        // not save, a commit to an existing state is dropped, and OK on the assignment-rules page
        // acts as Cancel.
        workflow->SetDialogMode(exclusive ? kWorkflowEditModeChange : kWorkflowEditModeViewOnly);
        if (exclusive) {
            return BuildDispConfigWorkflowDlgResp(request, *workflow);
        }
        // The copy is already in place when this warning goes out, so the client can go on to
        // request the main page and look at the workflow.
        return BuildWorkflowWarningResp(request, CNBString(kWorkflowOthersLoggedInText));
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleWebBeginConfigWorkflow");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Closes the edit, with or without a save. A failed check or save returns early and keeps the
// workflow copy, so the user can correct it and send the request again; the copy is given up at
// the end of the method.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEndConfigWorkflow(
    CNBRequest& request) {
    auto& end = static_cast<CNBReqEndConfigWorkflow&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // GetWorkflowEditObj is handed the response, so when it returns null the handlers send
        // that response back as it stands.
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        WebWfStoreSelection(*workflow, end);
        // A save asked for in view-only mode is passed over, and the request simply closes the
        // copy.
        if (end.m_bSave && workflow->GetDialogMode() == kWorkflowEditModeChange) {
            // Only a session alone in the project changes its workflow.
            if (!HoldsProjectAdminLock()) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
            CNBString message;
            // These errors stop the save for good, and m_bIgnoreWarnings has no effect on them.
            // The evaluation that follows finds things the user may accept.
            if (!workflow->ValidateStates(message)) {
                WebWfRefuse(*response, 11, message);
                return response;
            }
            if (!end.m_bIgnoreWarnings) {
                auto evaluation =
                    WebWfEvaluation(request, *workflow, SetUpLookup() ? &m_lookup : nullptr);
                if (evaluation->m_bHasIssues) {
                    // The findings go back in place of a save. If the user accepts them, the
                    // client repeats the request with m_bIgnoreWarnings set, which skips the
                    // evaluation but not the validation above.
                    return evaluation;
                }
            }
            // The save rewrites the cache under its write lock.
            UnlockDbCache();
            CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
            // A result of 0 means saved. A missing cache is given the result 1, so it takes the
            // same refusal path as a failed save.
            const int32_t result =
                cache != nullptr ? cache->SaveWorkflowDefinition(workflow, GetSessionID()) : 1;
            if (result != 0) {
                RefuseSaveResult(*response, result);
                return response;
            }
            if (IsWebSession()) {
                ProcessChangeNotificationsForWebSession();
            }
        }
        UnlockDbCache();
        // Reached after a successful save and when nothing is to be saved. Clearing the editing
        // object ends the edit, and without a save the changes made to the copy are dropped, since
        // nothing has written them to the cache.
        SetEditingObject(0, 0, false);
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleWebEndConfigWorkflow");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebDispConfigWorkflowDlg(
    CNBRequest& request) {
    auto& display = static_cast<CNBReqDispConfigWorkflowDlg&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        // The selection is stored while the tab that it was sent from is still the current one;
        // the change of tab comes after. Without m_bChangeTab the current tab is simply built
        // again.
        WebWfStoreSelection(*workflow, display);
        if (display.m_bChangeTab) {
            workflow->SetCurrentTab(display.m_nTabPage);
        }
        return BuildDispConfigWorkflowDlgResp(request, *workflow);
    } catch (...) {
        LogHandlerException("HandleWebDispConfigWorkflowDlg");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Runs the check that a save would run and reports the outcome. Apart from the stored selection,
// the handler sets nothing in the workflow.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEvalWorkflow(CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        WebWfStoreSelection(*workflow, static_cast<CNBReqEvaluateWorkflowEditObj&>(request));
        return WebWfEvaluation(request, *workflow, SetUpLookup() ? &m_lookup : nullptr);
    } catch (...) {
        LogHandlerException("HandleWebEvalWorkflow");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebResetWorkflowEditObj(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        // Refused while the project holds issues. The reset frees the new
        // events, the one in the event dialog among them.
        CNBString message;
        // The edited event must be released before the reset, since afterwards its pointer could
        // lead to freed memory. While there are issues the reset is refused, so the event dialog
        // keeps its event.
        if (workflow->GetItemCount() == 0) {
            workflow->ReleaseEditedEvent();
        }
        if (!workflow->ResetToDefaultState(&message)) {
            WebWfRefuse(*response, 5, message);
            return response;
        }
        return BuildDispConfigWorkflowDlgResp(request, *workflow);
    } catch (...) {
        LogHandlerException("HandleWebResetWorkflowEditObj");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 226

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebCfgWfTabPageAction(
    CNBRequest& request) {
    auto& action = static_cast<CNBReqCfgWfTabPageAction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        WebWfStoreSelection(*workflow, action);
        const int32_t id = action.m_nObjectId;
        // The tab named in the request chooses the branch, not the current tab of the workflow.
        // States and events share one handler because their commands are the same.
        switch (action.m_nCommandTabPage) {
            case WebWfTabs::kTabStates:
            case WebWfTabs::kTabEvents:
                return HandleWebCfgWfStateEventsTabCmd(request, *workflow);
            case WebWfTabs::kTabTransitions: {
                if (action.m_nCommand == kTabCommandRefresh) {
                    // A refresh on this tab is answered with the plain response and no page.
                    return response;
                }
                CTransition* transition = workflow->FindTransitionsFromState(id);
                if (transition == nullptr) {
                    Refuse(*response, 12, kObjectNotFoundText);
                    return response;
                }
                workflow->SetSelectedTransitionEvent(0);
                // The snapshot must be taken before the page goes out, because the transition page
                // changes the transition with each command. Cancel in HandleWebEditStateTransition
                // goes back to this snapshot.
                workflow->SnapshotTransition(transition);
                return BuildStateTransitionDlgResp(request, *workflow, id);
            }
            case WebWfTabs::kTabAssignRules:
                if (action.m_nCommand == kTabCommandRefresh) {
                    return BuildDispConfigWorkflowDlgResp(request, *workflow);
                }
                if (action.m_nCommand == kTabCommandEdit) {
                    const CStateDefinition* state = workflow->FindStateDefinition(id);
                    const CTransition* transition = workflow->FindTransitionsFromState(id);
                    // The snapshot for Cancel needs both objects. When one is missing it is
                    // skipped, and the page builder below makes the same lookups and refuses with
                    // status 12.
                    if (state != nullptr && transition != nullptr) {
                        workflow->SnapshotAssignRules(state, transition);
                    }
                    workflow->SetSelectedTransitionEvent(0);
                    return BuildWorkflowAssignRulesDlgResp(request, *workflow, id);
                }
                break;
            default:
                break;
        }
        // No answer: the dispatcher's unhandled-request one goes back.
        return nullptr;
    } catch (...) {
        LogHandlerException("HandleWebCfgWfTabPageAction");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Carries out a command of the states or events tab. Add and edit open a dialog page; refresh,
// move, delete and toggle work on the list and answer with the main page, a refusal or a request
// to confirm.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebCfgWfStateEventsTabCmd(
    CNBRequest& request, CWebDefectWorkflowEditObj& workflow) {
    auto& action = static_cast<CNBReqCfgWfTabPageAction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const bool states = action.m_nCommandTabPage == WebWfTabs::kTabStates;
        const int32_t id = action.m_nObjectId;
        const int32_t command = action.m_nCommand;
        if (command == kTabCommandAdd || command == kTabCommandEdit) {
            if (states) {
                return HandleBeginAddEditViewStateDefinition(request, workflow,
                                                             command == kTabCommandAdd ? 0 : id);
            }
            workflow.SetEventDialogTab(kEventTabDetails);
            workflow.SetEventDialogField(0);
            // The dialog state belongs to the session and the workflow and outlives a single
            // dialog. It is put back here so that the new dialog starts on the details tab and
            // does not take an earlier dialog's field snapshot for its own.
            m_bEventFieldsSnapshotTaken = false;
            if (command == kTabCommandAdd) {
                workflow.BeginNewEvent();
            } else {
                auto* event =
                    dynamic_cast<CEventDefinitionEditObj*>(workflow.FindEventDefinition(id));
                if (event == nullptr || event->IsDeleted()) {
                    Refuse(*response, 12, kObjectNotFoundText);
                    return response;
                }
                workflow.BeginEditEvent(event);
                workflow.SnapshotEvent(event);
            }
            // Remembered as it was on opening, since the dialog may change the event. An absent
            // edited event counts as not informational.
            m_bWebEventBeganInformational = workflow.GetEditedEvent() != nullptr &&
                                            workflow.GetEditedEvent()->IsInformational();
            return BuildEventDefinitionDlgResp(request, workflow, -1);
        }
        if (command == kTabCommandRefresh) {
            return BuildDispConfigWorkflowDlgResp(request, workflow);
        }
        // Other commands are turned away before the item is looked up. Once the moves are handled
        // below, delete and toggle are the two that remain.
        if (command != kTabCommandDelete && command != kTabCommandToggleActive &&
            command != kTabCommandMoveUp && command != kTabCommandMoveDown) {
            Refuse(*response, 15);
            return response;
        }
        // The two lookups return different pointer types, so one side is cast to the shared base
        // to give the conditional expression a single type.
        CWorkflowDefinition* item =
            states ? static_cast<CWorkflowDefinition*>(workflow.FindStateDefinition(id))
                   : workflow.FindEventDefinition(id);
        if (item == nullptr || item->IsDeleted()) {
            Refuse(*response, 12, kObjectNotFoundText);
            return response;
        }
        // A move needs no permission check and no confirmation. It returns here, before the
        // message and status handling of the other commands.
        if (command == kTabCommandMoveUp || command == kTabCommandMoveDown) {
            COrderedItemWithDBRecordIDList* list =
                states ? static_cast<COrderedItemWithDBRecordIDList*>(workflow.GetStateList())
                       : workflow.GetEventList();
            if (command == kTabCommandMoveUp) {
                list->MoveItemUp(item);
            } else {
                list->MoveItemDown(item);
            }
            return BuildDispConfigWorkflowDlgResp(request, workflow);
        }
        // Exactly one of the two pointers is set, and each conditional below picks its call by the
        // same flag, so the null one is not passed on.
        auto* state = states ? static_cast<CStateDefinition*>(item) : nullptr;
        auto* event = states ? nullptr : static_cast<CEventDefinition*>(item);
        CNBString message;
        uint8_t status = 0;
        bool warn = false;
        if (command == kTabCommandDelete) {
            // Delete goes through three steps: may it be done, must the user confirm it, do it.
            // The first step is repeated for a confirmed request, because the workflow may have
            // changed since the warning.
            if (states ? !workflow.CanDeleteState(state, &message)
                       : !workflow.CanDeleteEvent(event, &message)) {
                status = 5;
            } else if (!action.m_bConfirmed &&
                       (states ? workflow.ConfirmDeleteState(message, state)
                               : workflow.ConfirmDeleteEvent(message, event))) {
                // Nothing has been changed at this point. The message filled by the confirm call
                // becomes the warning, and the repeated request with m_bConfirmed set goes past
                // this branch to the deletion.
                warn = true;
            } else {
                // A new event is freed by its deletion: the dialog must not
                // keep pointing at it.
                if (!states && event == workflow.GetEditedEvent()) {
                    workflow.ReleaseEditedEvent();
                }
                if (states ? !workflow.DeleteState(state, &message)
                           : !workflow.DeleteEvent(event, &message)) {
                    status = 5;
                }
            }
        } else if (!item->IsActive()) {
            // The toggle turns an inactive item on without any check or question. Turning an
            // active one off runs through the branches below, in the same order as a delete.
            item->SetActive(true);
            item->SetModified();
        } else if (states && !workflow.CanDeactivateState(state, &message)) {
            // This test is made for states alone; for an event the chain goes straight on to the
            // confirmation.
            status = 5;
        } else if (!action.m_bConfirmed &&
                   (states ? workflow.ConfirmDeactivateState(message, state)
                           : workflow.ConfirmDeactivateEvent(message, event))) {
            warn = true;
        } else if (states ? !workflow.DeactivateState(state, &message)
                          : !workflow.DeactivateEvent(event, &message)) {
            status = 5;
        }
        if (warn) {
            return BuildWorkflowWarningResp(request, message);
        }
        if (status != 0) {
            WebWfRefuse(*response, status, message);
            return response;
        }
        return BuildDispConfigWorkflowDlgResp(request, workflow);
    } catch (...) {
        LogHandlerException("HandleWebCfgWfStateEventsTabCmd");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 228, 229, 232

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebAddCommitEditStateDefinition(
    CNBRequest& request) {
    // Takes the fields of the state page into the workflow. An existing state is changed in place
    // and restored if the workflow refuses the change; a new one is built apart from the list and
    // handed over when it is accepted.
    auto& commit = static_cast<CNBReqAddCommitEditStateDefinition&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        CStateDefinitionListEditObj* list = workflow->GetStateEditList();
        if (list == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        CStateDefinitionEditObj* existing = nullptr;
        std::unique_ptr<CStateDefinitionEditObj> fresh;
        CNBReqBuffer snapshot;
        if (commit.m_nStateId != 0) {
            // In view-only mode the fields sent for an existing state are ignored, and the user is
            // taken back to the main page.
            if (workflow->GetDialogMode() == kWorkflowEditModeViewOnly) {
                return BuildDispConfigWorkflowDlgResp(request, *workflow);
            }
            existing = list->FindEditState(commit.m_nStateId);
            if (existing == nullptr || existing->IsDeleted()) {
                Refuse(*response, 12, kObjectNotFoundText);
                return response;
            }
            // The old values are kept because the new ones are written straight into the live
            // state before UpdateState judges them.
            existing->WriteMembersToReqBuffer(snapshot);
        } else {
            fresh = WebWfNewDefinition<CDefectStateDefinitionEditObj>(list);
            if (fresh == nullptr) {
                Refuse(*response, 16, kProcessingErrorText);
                return response;
            }
        }
        CStateDefinitionEditObj& state = existing != nullptr ? *existing : *fresh;
        // The order comes from the client and is forced into the list. With five live states, 0
        // becomes 1 and 9 becomes 6. The upper bound is at least 1 even for an empty list, as
        // std::clamp needs.
        const int32_t order = std::clamp(commit.m_nOrder, 1, list->CountLiveItems() + 1);
        state.SetName(commit.m_strName.GetText());
        state.SetDescription(commit.m_strDescription.GetText());
        state.SetStateAttribute(commit.m_nStateAttribute);
        state.SetOrder(order);
        CNBString message;
        bool done = false;
        if (existing != nullptr) {
            done = workflow->UpdateState(existing, &message);
            if (done) {
                // Moves the state to its new place: take it out, close the gap, insert it. With
                // states A, B, C, D and B sent to order 4, the rest become A 1, C 2, D 3, and B
                // goes in at 4. The state is used again after RemoveItems, so that call must not
                // free it.
                list->RemoveItems(1, list->IndexOfItem(existing));
                list->Renumber();
                list->InsertAtOrder(existing, order, true);
            }
        } else {
            // A refused state stays in fresh and goes with it.
            done = workflow->AddState(fresh, true, &message, true);
        }
        if (!done) {
            if (existing != nullptr) {
                // The buffer was just written, so it has to be rewound before the old values can
                // be read. A refused new state needs no such step, as it never reached the list.
                snapshot.RewindToBody();
                existing->ReadMembersFromReqBuffer(snapshot);
            }
            WebWfRefuse(*response, 11, message);
            return response;
        }
        list->Renumber();
        return BuildDispConfigWorkflowDlgResp(request, *workflow);
    } catch (...) {
        LogHandlerException("HandleWebAddCommitEditStateDefinition");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Handles the buttons of the transition page. Adding and removing change the transition at once
// and answer the same page again; OK and Cancel lead back to the main page.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEditStateTransition(
    CNBRequest& request) {
    auto& edit = static_cast<CNBReqEditStateTransition&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        CTransition* transition = workflow->FindTransitionsFromState(edit.m_nStateId);
        if (transition == nullptr) {
            Refuse(*response, 12, kObjectNotFoundText);
            return response;
        }
        workflow->SetSelectedTransitionEvent(edit.m_nRemoveEventId);
        // ChangeAllowedEvents takes a list of ids, and these commands pass it a list with a single
        // entry. Its last argument is true to add and false to remove.
        CAdvDynamicArray ids(4);
        switch (edit.m_nCommand) {
            case kTransitionCommandAddEvent: {
                if (transition->GetAllowedEvents().GetCount() >=
                    static_cast<uint32_t>(kMaxTransitionAllowedEvents)) {
                    std::unique_ptr<CNBRequestResponse> page =
                        BuildStateTransitionDlgResp(request, *workflow, edit.m_nStateId);
                    // At the limit the user keeps the page, with the refusal written on it. The
                    // text is added only to a page that was built without error, so that an
                    // earlier refusal is not overwritten.
                    if (page->GetStatus() == 0) {
                        CNBString text;
                        text.Format(128, kTransitionTooManyEventsText, kMaxTransitionAllowedEvents);
                        Refuse(*page, 16, text.GetText());
                    }
                    return page;
                }
                // Only an event of the workflow joins a transition.
                const CEventDefinition* event = workflow->FindEventDefinition(edit.m_nAddEventId);
                if (event == nullptr || event->IsDeleted()) {
                    Refuse(*response, 12, kObjectNotFoundText);
                    return response;
                }
                ids.AddUnique(edit.m_nAddEventId);
                workflow->ChangeAllowedEvents(transition, ids, true);
                return BuildStateTransitionDlgResp(request, *workflow, edit.m_nStateId);
            }
            case kTransitionCommandRemoveEvent:
                ids.AddUnique(edit.m_nRemoveEventId);
                workflow->ChangeAllowedEvents(transition, ids, false);
                return BuildStateTransitionDlgResp(request, *workflow, edit.m_nStateId);
            case kTransitionCommandOk:
                // OK has nothing left to store, because each add and remove was already made in
                // the workflow copy.
                return BuildDispConfigWorkflowDlgResp(request, *workflow);
            case kTransitionCommandCancel:
                // Goes back to the snapshot taken when the page was opened, which undoes all adds
                // and removes since then and not just the last one.
                if (workflow->IsTransitionChanged(transition)) {
                    workflow->RestoreTransition(transition);
                }
                return BuildDispConfigWorkflowDlgResp(request, *workflow);
            default:
                Refuse(*response, 15);
                return response;
        }
    } catch (...) {
        LogHandlerException("HandleWebEditStateTransition");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Handles the buttons of the assignment-rules page. The settings are taken over first, whatever
// the button, and Cancel relies on the snapshot from the opening of the page to undo them.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEditWorkflowAssignRules(
    CNBRequest& request) {
    auto& edit = static_cast<CNBReqEditWorkflowAssignRules&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CWebDefectWorkflowEditObj* workflow = GetWorkflowEditObj(response.get());
        if (workflow == nullptr) {
            return response;
        }
        CStateDefinition* state = workflow->FindStateDefinition(edit.m_nStateId);
        CTransition* transition = workflow->FindTransitionsFromState(edit.m_nStateId);
        if (state == nullptr || transition == nullptr) {
            Refuse(*response, 12, kObjectNotFoundText);
            return response;
        }
        // Rules 1 to 3 are the only ones an issue save knows.
        if (edit.m_nAssignmentRule < 1 || edit.m_nAssignmentRule > 3) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // Written before the command is looked at, so that the page built after a move shows the
        // user's current choices, and the tests below see them too.
        state->SetOnlyAssignedUsers(edit.m_bOnlyAssignedUsers);
        state->SetMultiAssignRule(edit.m_nAssignmentRule);
        // Keeps the moved state selected when the page is built again. The id may be 0, the row of
        // the transition's own state.
        workflow->SetSelectedTransitionEvent(edit.m_nSelectedStateId);
        int32_t command = edit.m_nCommand;
        // The settings above were written in view-only mode too. Treating OK as Cancel restores
        // the snapshot, so a viewer's choices do not stay in the copy.
        if (command == kAssignRulesCommandOk &&
            workflow->GetDialogMode() == kWorkflowEditModeViewOnly) {
            command = kAssignRulesCommandCancel;
        }
        switch (command) {
            case kAssignRulesCommandUp:
            case kAssignRulesCommandDown:
                // The order can be changed only while the option for assigned users is on, as just
                // sent with this request. Otherwise the page comes back with the order as it was.
                if (state->IsOnlyAssignedUsers()) {
                    CStatePriorityList& priorities = transition->GetPriorities();
                    if (command == kAssignRulesCommandUp) {
                        priorities.MoveUp(edit.m_nSelectedStateId);
                    } else {
                        priorities.MoveDown(edit.m_nSelectedStateId);
                    }
                }
                return BuildWorkflowAssignRulesDlgResp(request, *workflow, edit.m_nStateId);
            case kAssignRulesCommandOk:
                // With the option for assigned users off, OK accepts just the first-response rule.
                // After this refusal the page's snapshot is still there, so Cancel can go back to
                // the settings from before.
                if (!state->IsOnlyAssignedUsers() &&
                    state->GetMultiAssignRule() != kMultiAssignFirstResponse) {
                    Refuse(*response, 11, kAssignRuleNeedsFirstUserText);
                    return response;
                }
                return BuildDispConfigWorkflowDlgResp(request, *workflow);
            case kAssignRulesCommandCancel:
                if (workflow->IsAssignRulesChanged(state, transition)) {
                    workflow->RestoreAssignRules(state, transition);
                }
                return BuildDispConfigWorkflowDlgResp(request, *workflow);
            default:
                Refuse(*response, 15);
                return response;
        }
    } catch (...) {
        LogHandlerException("HandleWebEditWorkflowAssignRules");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
