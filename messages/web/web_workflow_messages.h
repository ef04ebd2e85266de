#pragma once
// The web gateway's workflow pages: the main page with its four tabs (223),
// the state page (227), the transition page (230), the assignment-rules page
// (231), the warning (224) and the check (225), and the buttons that come
// back from them (221, 222, 226, 228, 229, 232, 265). The event pages are in
// web_event_messages.h.
//
// Page answers are made from the request they answer and keep their own
// type id; each lists the request types it answers:
//
//     CNBReqDispConfigWorkflowDlgResp page(tabAction);   // type 223, seq of 226
//     page.IsResponseTo(tabAction);                      // true
//
// Names in the page lists come from the editing object already HTML-encoded;
// the messages carry the bytes as they are.

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/web/web_page_messages.h"
#include "model/fields/field_display_name.h"
#include "model/workflow/defect_workflow_edit.h"

enum : int16_t {
    kMsgTypeBeginConfigWorkflow = 221,
    kMsgTypeEndConfigWorkflow = 222,
    kMsgTypeDispConfigWorkflowDlg = 223,
    kMsgTypeConfigWorkflowWarning = 224,
    kMsgTypeEvaluateWorkflowEditObj = 225,
    kMsgTypeCfgWfTabPageAction = 226,
    kMsgTypeGetStateDefinitionEditObj = 227,
    kMsgTypeAddCommitEditStateDefinition = 228,
    kMsgTypeEditStateTransition = 229,
    kMsgTypeDispStateTransitionDlg = 230,
    kMsgTypeDispWorkflowAssignRulesDlg = 231,
    kMsgTypeEditWorkflowAssignRules = 232,
    kMsgTypeWebResetWorkflowEditObj = 265,
};

// The edit mode of every page answer; a state page for a new state carries
// kWorkflowPageModeNew in its place.
enum : int32_t {
    kWorkflowPageModeNew = 0,
    kWorkflowEditModeChange = 1,
    kWorkflowEditModeViewOnly = 2,
};

// 226's commands, given on tab pages 0 to 3 (CWebDefectWorkflowEditObj::kTab...).
enum : int32_t {
    kTabCommandAdd = 0,
    kTabCommandEdit = 1,
    kTabCommandDelete = 2,
    kTabCommandToggleActive = 3,
    kTabCommandRefresh = 5,
    kTabCommandMoveUp = 6,
    kTabCommandMoveDown = 7,
    kTabCommandNone = 8,
};

// 229's commands.
enum : int32_t {
    kTransitionCommandAddEvent = 1,
    kTransitionCommandRemoveEvent = 2,
    kTransitionCommandOk = 3,
    kTransitionCommandCancel = 4,
    kTransitionCommandNone = 5,
};

// 232's commands.
enum : int32_t {
    kAssignRulesCommandUp = 0,
    kAssignRulesCommandDown = 1,
    kAssignRulesCommandOk = 2,
    kAssignRulesCommandCancel = 3,
    kAssignRulesCommandNone = 4,
};

// The most events one transition allows from the web pages.
inline constexpr int32_t kMaxTransitionAllowedEvents = 318;

// ---- requests ----------------------------------------------------------------

// Answered by 223, 224 or a plain response.
using CNBReqBeginConfigWorkflow = CNBRequestWithoutMembers<kMsgTypeBeginConfigWorkflow>;

// Answered by a plain response or 225.
class CNBReqEndConfigWorkflow : public CNBReqWebConfigWorkflowBase {
public:
    CNBReqEndConfigWorkflow() : CNBReqWebConfigWorkflowBase(kMsgTypeEndConfigWorkflow) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBReqWebConfigWorkflowBase::Members(ar);
        ar.Byte(m_bSave);
        ar.Byte(m_bIgnoreWarnings);
    }

    // Else the edited workflow is dropped.
    bool m_bSave = false;
    // Saves even when the check finds potential issues.
    bool m_bIgnoreWarnings = false;
};

class CNBReqDispConfigWorkflowDlg : public CNBReqWebConfigWorkflowBase {
public:
    CNBReqDispConfigWorkflowDlg() : CNBReqWebConfigWorkflowBase(kMsgTypeDispConfigWorkflowDlg) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBReqWebConfigWorkflowBase::Members(ar);
        ar.Byte(m_bChangeTab);
    }

    // The base's tab page becomes the current tab.
    bool m_bChangeTab = false;
};

class CNBReqEvaluateWorkflowEditObj : public CNBReqWebConfigWorkflowBase {
public:
    CNBReqEvaluateWorkflowEditObj()
        : CNBReqWebConfigWorkflowBase(kMsgTypeEvaluateWorkflowEditObj) {}

    NB_MESSAGE_IO
};

class CNBReqCfgWfTabPageAction : public CNBReqWebConfigWorkflowBase {
public:
    CNBReqCfgWfTabPageAction() : CNBReqWebConfigWorkflowBase(kMsgTypeCfgWfTabPageAction) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBReqWebConfigWorkflowBase::Members(ar);
        ar.Long(m_nCommandTabPage);
        ar.Long(m_nCommand);
        ar.Long(m_nObjectId);
        ar.Byte(m_bConfirmed);
    }

    // The tab the command was given on.
    int32_t m_nCommandTabPage = -1;
    int32_t m_nCommand = kTabCommandNone;
    // The state or event the command works on.
    int32_t m_nObjectId = 0;
    // The user has agreed to the warning of a delete or deactivate.
    bool m_bConfirmed = false;
};

// The state page's OK; answered by 223.
class CNBReqAddCommitEditStateDefinition : public CNBReqWebConfigWorkflowBase {
public:
    CNBReqAddCommitEditStateDefinition()
        : CNBReqWebConfigWorkflowBase(kMsgTypeAddCommitEditStateDefinition) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBReqWebConfigWorkflowBase::Members(ar);
        ar.Text(m_strName);
        ar.Text(m_strDescription);
        ar.Short(m_nStateAttribute);
        ar.Long(m_nOrder);
        ar.Byte(m_bUnused);
        ar.Long(m_nStateId);
    }

    CNBString m_strName;
    CNBString m_strDescription;
    int16_t m_nStateAttribute = kStateAttributeOpen;
    // 1-based; the session clamps it to the list.
    int32_t m_nOrder = 0;
    // Travels; the session does not use it.
    bool m_bUnused = false;
    // 0 adds a new state.
    int32_t m_nStateId = 0;
};

// The transition page's buttons; answered by 230 or 223.
class CNBReqEditStateTransition : public CNBRequest {
public:
    CNBReqEditStateTransition() : CNBRequest(kMsgTypeEditStateTransition) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nStateId);
        ar.Long(m_nCommand);
        ar.Long(m_nAddEventId);
        ar.Long(m_nRemoveEventId);
    }

    // The transition's from-state.
    int32_t m_nStateId = 0;
    int32_t m_nCommand = kTransitionCommandNone;
    // Also the selections of the page's two lists.
    int32_t m_nAddEventId = 0;
    int32_t m_nRemoveEventId = 0;
};

// The assignment-rules page's buttons; answered by 231 or 223.
class CNBReqEditWorkflowAssignRules : public CNBRequest {
public:
    CNBReqEditWorkflowAssignRules() : CNBRequest(kMsgTypeEditWorkflowAssignRules) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nStateId);
        ar.Long(m_nSelectedStateId);
        ar.Long(m_nCommand);
        ar.Short(m_nAssignmentRule);
        ar.Byte(m_bOnlyAssignedUsers);
    }

    int32_t m_nStateId = 0;
    // The selected resulting state.
    int32_t m_nSelectedStateId = 0;
    int32_t m_nCommand = kAssignRulesCommandNone;
    int16_t m_nAssignmentRule = 1;
    bool m_bOnlyAssignedUsers = false;
};

// Answered by 223.
using CNBReqWebResetWorkflowEditObj = CNBRequestWithoutMembers<kMsgTypeWebResetWorkflowEditObj>;

// ---- page answers ------------------------------------------------------------

// The main workflow page.
class CNBReqDispConfigWorkflowDlgResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {223, 221, 226, 228, 229, 232, 234, 265};

    CNBReqDispConfigWorkflowDlgResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispConfigWorkflowDlg, kAnswers) {}
    explicit CNBReqDispConfigWorkflowDlgResp(const CNBRequest& request)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispConfigWorkflowDlg, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Long(m_nEditMode);
        ar.Long(m_nTabPage);
        nb_lists::FreshList(ar, m_states);
        nb_lists::FreshList(ar, m_events);
        nb_lists::FreshList(ar, m_resultingStates);
        nb_lists::FreshList(ar, m_transitionStates);
        ar.Byte(m_bOnlyAssignedUsers);
        ar.Short(m_nAssignmentRule);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        ar.Byte(m_bResetAllowed);
    }

    int32_t m_nEditMode = kWorkflowEditModeViewOnly;
    int32_t m_nTabPage = 0;
    // Tabs 0, 2 and 3; a workflow without states shows one kNoneDefinedItemText
    // item with id 0.
    CNBDropdownData m_states;
    // Tab 1.
    CNBDropdownData m_events;
    // Tab 3: the selected state's resulting states in priority order.
    CNBDropdownData m_resultingStates;
    // Tab 2.
    CNBDropdownData m_transitionStates;
    // Tab 3: only the users assigned may enter events in the selected state.
    bool m_bOnlyAssignedUsers = false;
    int16_t m_nAssignmentRule = 1;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    // The project holds no issues, so 265 may reset the workflow.
    bool m_bResetAllowed = false;
};

// A warning the page confirms by sending its request again with confirmed
// set; never the answer to a request of its own type.
class CNBReqConfigWorkflowWarningResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {221, 226, 234};

    CNBReqConfigWorkflowWarningResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeConfigWorkflowWarning, kAnswers) {}
    explicit CNBReqConfigWorkflowWarningResp(const char* warning)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeConfigWorkflowWarning, kAnswers),
          m_strWarning(warning) {}
    CNBReqConfigWorkflowWarningResp(const CNBRequest& request, const char* warning)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeConfigWorkflowWarning, kAnswers, request),
          m_strWarning(warning) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strWarning);
    }

    CNBString m_strWarning;
};

// The workflow check.
class CNBReqEvaluateWorkflowEditObjResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {225, 222};

    CNBReqEvaluateWorkflowEditObjResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeEvaluateWorkflowEditObj, kAnswers) {}
    CNBReqEvaluateWorkflowEditObjResp(const char* text, bool hasIssues)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeEvaluateWorkflowEditObj, kAnswers),
          m_bHasIssues(hasIssues),
          m_strText(text) {}
    CNBReqEvaluateWorkflowEditObjResp(const CNBRequest& request, const char* text, bool hasIssues)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeEvaluateWorkflowEditObj, kAnswers, request),
          m_bHasIssues(hasIssues),
          m_strText(text) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bHasIssues);
        ar.Text(m_strText);
    }

    bool m_bHasIssues = false;
    // The potential issues, or kWorkflowNoPotentialIssuesText.
    CNBString m_strText;
};

// The state page. A new state made for an add is the page's own; the state
// of an edit is lent by the editing object.
class CNBReqGetStateDefinitionEditObjResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {227, 226};

    CNBReqGetStateDefinitionEditObjResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeGetStateDefinitionEditObj, kAnswers) {}
    explicit CNBReqGetStateDefinitionEditObjResp(const CNBRequest& request)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeGetStateDefinitionEditObj, kAnswers, request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nPageMode);
        ar.Optional(m_state);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
    }

    // kWorkflowPageModeNew for an add, else the edit mode.
    int32_t m_nPageMode = kWorkflowEditModeViewOnly;
    NBHeld<CDefectStateDefinitionEditObj> m_state;
    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

// The transition page of one state.
class CNBReqDispStateTransitionDlgResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {230, 226, 229};

    CNBReqDispStateTransitionDlgResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispStateTransitionDlg, kAnswers) {}
    explicit CNBReqDispStateTransitionDlgResp(const CNBRequest& request)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispStateTransitionDlg, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strStateName);
        ar.Long(m_nEditMode);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_otherEvents);
        nb_lists::FreshList(ar, m_allowedEvents);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        ar.Long(m_nStateId);
    }

    CNBString m_strStateName;
    int32_t m_nEditMode = kWorkflowEditModeViewOnly;
    int16_t m_nFeatureFlags = 0;
    // The events not allowed from the state.
    CNBDropdownData m_otherEvents;
    // Each "name [Active]" or "name [Inactive]".
    CNBDropdownData m_allowedEvents;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int32_t m_nStateId = -1;
};

// The assignment-rules page of one state.
class CNBReqDispWorkflowAssignRulesDlgResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {231, 226, 232};

    CNBReqDispWorkflowAssignRulesDlgResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispWorkflowAssignRulesDlg, kAnswers) {}
    explicit CNBReqDispWorkflowAssignRulesDlgResp(const CNBRequest& request)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispWorkflowAssignRulesDlg, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nStateId);
        ar.Text(m_strStateName);
        ar.Long(m_nEditMode);
        ar.Byte(m_bOnlyAssignedUsers);
        ar.Short(m_nAssignmentRule);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        nb_lists::FreshList(ar, m_resultingStates);
    }

    int32_t m_nStateId = 0;
    CNBString m_strStateName;
    int32_t m_nEditMode = kWorkflowEditModeViewOnly;
    bool m_bOnlyAssignedUsers = false;
    int16_t m_nAssignmentRule = 1;
    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    // In priority order, the session's selection selected.
    CNBDropdownData m_resultingStates;
};
