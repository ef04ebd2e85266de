#pragma once
// CEditWorkflowAssignmentRulesDlg: one state's assignment rules: whether
// only assigned users may enter events in it, which resulting state wins
// when several assigned users answer, and the priority order of the states
// its events lead to. The two rules that weigh priorities need the
// only-assigned rule; Up and Down matter only with them. Cancel with
// changes asks, and No puts the rules and the order back.
//
//     CEditWorkflowAssignmentRulesDlg dialog(page);
//     dialog.Init(kConfigModeEdit, &workflow, &document, transition, state);
//     if (dialog.DoModal() == kIdOk) { ...show the rule texts again... }

#include <cstdint>

#include <QDialog>

#include "client/config/config_dialog.h"

class CCustomListCtrl;
class CDBDoc;
class CDefectWorkflowEditObj;
class CNBButton;
class CNBStatic;
class CStateDefinition;
class CTransition;
class CWorkflowEditObj;
class QCheckBox;
class QRadioButton;

class CEditWorkflowAssignmentRulesDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdState = 1001,
        kIdOnlyAssigned = 1002,
        kIdMultiText = 1003,
        kIdFirstResponse = 1004,
        kIdWaitForAll = 1005,
        kIdTopPriority = 1006,
        kIdPriorityText = 1007,
        kIdPriorities = 1008,
        kIdUp = 1009,
        kIdDown = 1010,
    };

    static constexpr char kCaptionEdit[] = "Edit Assignment Rules For State: ";
    static constexpr char kCaptionView[] = "View Assignment Rules For State: ";
    static constexpr char kHelpTopic[] = "Edit_assign_rules.html";
    static constexpr char kOnlyAssignedText[] =
        "Only allow assigned users to enter an event when the %DFLS_L% is in the selected state";
    static constexpr char kMultiText[] =
        "When %DFLP_L% are assigned to multiple users, events entered by the users can indicate "
        "different resulting states. Select a rule to determine the resulting state:";

    explicit CEditWorkflowAssignmentRulesDlg(QWidget* parent = nullptr);
    ~CEditWorkflowAssignmentRulesDlg() override;

    // The state's two rules and the transition's priorities go into the
    // issue workflow's assignment-rules snapshot. Add mode is edit mode here.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document, CTransition* transition,
              CStateDefinition* state);
    // kConfigNotShown without an issue workflow, the document, the
    // transition or the state.
    int32_t DoModal();

    // The selected state one place up or down among the shown ones.
    void OnUp();
    void OnDown();
    void accept() override;
    void reject() override;

    CCustomListCtrl* GetPriorityList() const { return m_pPriorities; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The active states of the priorities in order, the row given selected.
    void FillPriorities(int32_t select);
    void OnOnlyAssignedToggled();
    void UpdateButtons();
    // 1, 2 or 3 by the radio checked; the state's own rule with none.
    int16_t SelectedRule() const;
    void Gather();
    void Move(int32_t step);

    int32_t m_nMode = kConfigModeEdit;
    CDefectWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CTransition* m_pTransition = nullptr;
    CStateDefinition* m_pState = nullptr;
    bool m_bInitialised = false;
    bool m_bHelpBound = false;

    CNBStatic* m_pStateText = nullptr;
    QCheckBox* m_pOnlyAssigned = nullptr;
    CNBStatic* m_pMultiText = nullptr;
    QRadioButton* m_pRules[3] = {};
    CCustomListCtrl* m_pPriorities = nullptr;
    CNBButton* m_pUp = nullptr;
    CNBButton* m_pDown = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
