#pragma once
// The "Transitions" and "Assignment Rules" tabs of the workflow dialog.
// Transitions: the initial state of a new issue (written into the workflow
// as soon as it is chosen), every state with the events allowed in it, and
// the transition editor of the selected state. Assignment Rules: the active
// states with their two assignment rules and the priorities of the states
// their events lead to, and the assignment-rules editor.
//
//     m_transitionsPage.Init(mode, &workflow, &document, this);   // before AddPage
//     ...
//     m_transitionsPage.CommitInitialState();   // before OK and Cancel compare

#include <cstdint>
#include <map>
#include <string>

#include <QString>

#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"

class CConfigWorkflowDlg;
class CDBDoc;
class CNBButton;
class CNBDropdownDataMenu;
class CNBStatic;
class CStateDefinition;
class CStateDefinitionList;
class CTransitionsAllowedEventsListCtrl;
class CWorkflowEditObj;

// Every state of the workflow, inactive ones grey. Item data: the state's key.
class CTransitionsStateListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CTransitionsStateListCtrl(QWidget* parent = nullptr);
    // Not owned; null until the page sets it.
    void SetStateList(const CStateDefinitionList* states) { m_pStates = states; }
    EListRowLook RowLook(int32_t row) const override;

private:
    const CStateDefinitionList* m_pStates = nullptr;
};

class CConfigWorkflowTransitionsPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 2303;
    enum : int32_t {
        kIdIntro = 1001,
        kIdInitialLabel = 1002,
        kIdInitialState = 1003,
        kIdStates = 1004,
        kIdAllowedEvents = 1005,
        kIdEdit = 1006,
    };
    static constexpr char kHelpTopic[] = "Define_wflow_transition.html";

    explicit CConfigWorkflowTransitionsPage(QWidget* parent = nullptr);
    ~CConfigWorkflowTransitionsPage() override;

    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CConfigWorkflowDlg* owner);
    // The page's OnInitDialog, run once by AddPage.
    void LoadControls() override;
    // Both lists (the selected state kept, else row 0) and the initial
    // states with the workflow's default selected.
    void Refresh();
    // The drop-down's choice into the workflow: none, or a state that
    // cannot carry it, clears the default mark.
    void CommitInitialState();
    void OnEdit();

    CNBDropdownDataMenu* GetInitialStateMenu() const { return m_pInitial; }
    CTransitionsStateListCtrl* GetStateListCtrl() const { return m_pStates; }
    CTransitionsAllowedEventsListCtrl* GetAllowedEventsCtrl() const { return m_pEvents; }
    const char* GetHelpTopic() const { return kHelpTopic; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
    void FillInitialStates();
    // The state of the key selected again, else the first row.
    void FillStates(int32_t keepKey);
    void FillAllowedEvents();
    void UpdateButtons();
    // The state of the selected row; null without one.
    CStateDefinition* SelectedState() const;
    void OnInitialStateChosen();

    int32_t m_nMode = 1;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CConfigWorkflowDlg* m_pOwner = nullptr;
    bool m_bFilling = false;

    CNBStatic* m_pIntro = nullptr;
    CNBStatic* m_pInitialLabel = nullptr;
    CNBDropdownDataMenu* m_pInitial = nullptr;
    CTransitionsStateListCtrl* m_pStates = nullptr;
    CTransitionsAllowedEventsListCtrl* m_pEvents = nullptr;
    CNBButton* m_pEdit = nullptr;
};

class CConfigWorkflowAssignRulesPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 2304;
    enum : int32_t {
        kIdIntro = 1001,
        kIdStates = 1002,
        kIdAssignRule = 1003,
        kIdMultiAssignRule = 1004,
        kIdPriorities = 1005,
        kIdExplanation = 1006,
        kIdEdit = 1007,
    };
    static constexpr char kHelpTopic[] = "Define_wflow_state_assign.html";
    static constexpr char kExplanation[] =
        "Resulting state priorities are used when evaluating responses to multi-user "
        "assignments.  Each state can possibly move into one of several other states, based on "
        "the events that can be entered when a %DFLS_L% is in that state and the resulting "
        "state(s) that are defined for each event.";

    explicit CConfigWorkflowAssignRulesPage(QWidget* parent = nullptr);
    ~CConfigWorkflowAssignRulesPage() override;

    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CConfigWorkflowDlg* owner);
    void LoadControls() override;
    // The states (the selected one kept), its rule texts and priorities (the
    // selected priority row kept).
    void Refresh();
    void OnEdit();

    CCustomListCtrl* GetStateListCtrl() const { return m_pStates; }
    CCustomListCtrl* GetPriorityListCtrl() const { return m_pPriorities; }
    const char* GetHelpTopic() const { return kHelpTopic; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
    void FillStates(int32_t keepKey);
    // The rule texts and the priorities of the selected state.
    void ShowSelectedState(int32_t selectPriority);
    void UpdateButtons();
    CStateDefinition* SelectedState() const;
    // A rule text with the labels put in, each distinct text expanded once.
    const QString& RuleText(const char* text);

    int32_t m_nMode = 1;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CConfigWorkflowDlg* m_pOwner = nullptr;

    std::map<std::string, QString> m_ruleTexts;
    std::map<QString, int32_t> m_stateTextWidths;
    // The wrapped heights of the fixed texts, for the widths last placed.
    int32_t m_nMeasuredInner = -1;
    int32_t m_nMeasuredWidth = -1;
    int32_t m_nIntroHeight = 0;
    int32_t m_nAssignHeight = 0;
    int32_t m_nMultiHeight = 0;
    int32_t m_nExplanationHeight = 0;

    CNBStatic* m_pIntro = nullptr;
    CCustomListCtrl* m_pStates = nullptr;
    CNBStatic* m_pAssignHeading = nullptr;
    CNBStatic* m_pAssignRule = nullptr;
    CNBStatic* m_pMultiHeading = nullptr;
    CNBStatic* m_pMultiAssignRule = nullptr;
    CCustomListCtrl* m_pPriorities = nullptr;
    CNBStatic* m_pExplanation = nullptr;
    CNBButton* m_pEdit = nullptr;
};
