/*
 * Resets the workflow configuration requests and the answers that carry their pages. The requests
 * that send the page selection back clear their own members and then call
 * CNBReqWebConfigWorkflowBase::Init for the shared ones. The others clear everything themselves
 * and return true, so a member added to one of those needs its own line in that Init.
 */
#include "messages/web/web_workflow_messages.h"

#include "messages/lent_objects.h"

bool CNBReqEndConfigWorkflow::Init() {
    m_bSave = false;
    m_bIgnoreWarnings = false;
    return CNBReqWebConfigWorkflowBase::Init();
}

bool CNBReqDispConfigWorkflowDlg::Init() {
    m_bChangeTab = false;
    return CNBReqWebConfigWorkflowBase::Init();
}

bool CNBReqCfgWfTabPageAction::Init() {
    m_nCommandTabPage = -1;
    m_nCommand = kTabCommandNone;
    m_nObjectId = 0;
    m_bConfirmed = false;
    // Without this call a reused message would keep the selected ids and tab page of its last use.
    return CNBReqWebConfigWorkflowBase::Init();
}

bool CNBReqAddCommitEditStateDefinition::Init() {
    m_strName.Empty();
    m_strDescription.Empty();
    m_nStateAttribute = kStateAttributeOpen;
    m_nOrder = 0;
    m_bUnused = false;
    m_nStateId = 0;
    return CNBReqWebConfigWorkflowBase::Init();
}

bool CNBReqEditStateTransition::Init() {
    m_nStateId = 0;
    m_nCommand = kTransitionCommandNone;
    m_nAddEventId = 0;
    m_nRemoveEventId = 0;
    return true;
}

bool CNBReqEditWorkflowAssignRules::Init() {
    m_nStateId = 0;
    m_nSelectedStateId = 0;
    m_nCommand = kAssignRulesCommandNone;
    // The rule starts at 1, not 0, here and in the two answers that carry it, so the three places
    // have to change together.
    m_nAssignmentRule = 1;
    m_bOnlyAssignedUsers = false;
    return true;
}

bool CNBReqDispConfigWorkflowDlgResp::Init() {
    m_nEditMode = kWorkflowEditModeViewOnly;
    m_nTabPage = 0;
    m_states.RemoveAll();
    m_events.RemoveAll();
    m_resultingStates.RemoveAll();
    m_transitionStates.RemoveAll();
    m_bOnlyAssignedUsers = false;
    m_nAssignmentRule = 1;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_bResetAllowed = false;
    return true;
}

bool CNBReqConfigWorkflowWarningResp::Init() {
    m_strWarning.Empty();
    return true;
}

bool CNBReqEvaluateWorkflowEditObjResp::Init() {
    m_bHasIssues = false;
    m_strText.Empty();
    return true;
}

bool CNBReqGetStateDefinitionEditObjResp::Init() {
    m_nPageMode = kWorkflowEditModeViewOnly;
    m_state.Reset();
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBReqGetStateDefinitionEditObjResp::BorrowsObjects() const {
    // Asked of m_state on each call rather than kept in a flag, so Init has no second value to
    // reset.
    return NBAnyLent(m_state);
}

bool CNBReqDispStateTransitionDlgResp::Init() {
    m_strStateName.Empty();
    m_nEditMode = kWorkflowEditModeViewOnly;
    m_nFeatureFlags = 0;
    m_otherEvents.RemoveAll();
    m_allowedEvents.RemoveAll();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    // The state id starts at -1 here but at 0 in the assign rules answer, so one test for an unset
    // id does not fit both.
    m_nStateId = -1;
    return true;
}

bool CNBReqDispWorkflowAssignRulesDlgResp::Init() {
    m_nStateId = 0;
    m_strStateName.Empty();
    m_nEditMode = kWorkflowEditModeViewOnly;
    m_bOnlyAssignedUsers = false;
    m_nAssignmentRule = 1;
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_resultingStates.RemoveAll();
    return true;
}
