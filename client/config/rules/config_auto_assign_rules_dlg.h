#pragma once
// ConfigAutoAssignRulesDlg: the auto-assignment rules of one state, in the
// order they are checked, and the list's default action for an issue that
// passes no rule's filter. Rules are edited in place in the manager's list;
// OK answers IDOK only when the list differs from what it was, so an
// untouched list is not sent back.
//
//     ConfigAutoAssignRulesDlg dialog(parent);
//     dialog.Init(list, &document, kConfigModeEdit, &manager);
//     if (dialog.DoModal() == kIdOk) { ... the list changed ... }

#include <cstdint>

#include <QDialog>

#include "client/config/rules/auto_assign_action_controls.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CAutoAssignRule;
class CAutoAssignRuleList;
class CAutoAssignRuleListCtrl;
class CDBDoc;
class CFilterRulesManager;
class CNBButton;
class CNBStringList;
class CNBWarnStatic;
class QLabel;

// The problems of a rule check under their heading, as the rule dialogs
// show them: the first after a blank line, each on its own line.
CNBString NBRuleProblemsText(const char* heading, const CNBStringList& problems);

class ConfigAutoAssignRulesDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdAction = 1001,
        kIdRulesFrame,
        kIdRulesText,
        kIdRuleList,
        kIdAdd,
        kIdEdit,
        kIdDelete,
        kIdActivate,
        kIdMoveUp,
        kIdMoveDown,
        kIdDefaultFrame,
        kIdDefaultText,
        kIdFirstAssign,
        kIdWarning = kIdFirstAssign + CAutoAssignActionControls::kControlCount,
    };
    static constexpr char kCaption[] = "Configure Auto-Assignment Rules";
    static constexpr char kNoStateText[] =
        "The state definition this rule list is associated with was not able to be retrieved";
    static constexpr char kProblemText[] = "There is a problem with one or more rules!";
    static constexpr char kDefaultProblemsHeading[] =
        "The following problem(s) were found with the default rule configuration:";

    explicit ConfigAutoAssignRulesDlg(QWidget* parent = nullptr);
    ~ConfigAutoAssignRulesDlg() override;

    // mode: kConfigModeEdit or kConfigModeView. Nothing is owned.
    void Init(CAutoAssignRuleList* list, CDBDoc* document, int32_t mode,
              CFilterRulesManager* manager);
    // kIdOk when the list changed; kIdCancel otherwise (also when the
    // dialog cannot open).
    int32_t DoModal();
    // Fills the dialog; false (after its message) when it cannot open.
    bool OnInitDialog();
    CAutoAssignRuleList* GetRuleList() const { return m_pRules; }

    // One row per live rule in list order; the row of the 1-based list
    // position selected (-2: the last row).
    void FillList(int32_t selectRow);
    void UpdateButtons();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnActivate();
    void OnMoveUp();
    void OnMoveDown();
    void accept() override;
    void reject() override;

    const char* GetHelpTopic() const { return m_strHelpTopic.GetText(); }
    bool HasInvalidRule() const { return m_bInvalidRule; }
    CAutoAssignRuleListCtrl* GetList() const { return m_pList; }
    CAutoAssignActionControls& GetDefaultControls() { return m_default; }

private:
    // The rule of the selected row; null without one.
    CAutoAssignRule* SelectedRule() const;
    int32_t SelectedRow() const;
    bool IsChanged() const;
    void RunEditor(int32_t mode, int32_t ruleIndex, int32_t selectAfter);

    CAutoAssignRuleList* m_pRules = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CFilterRulesManager* m_pManager = nullptr;
    int32_t m_nMode = 1;
    CNBString m_strHelpTopic;
    bool m_bInvalidRule = false;
    CNBReqBuffer m_snapshot;

    QLabel* m_pAction = nullptr;
    QLabel* m_pRulesText = nullptr;
    QLabel* m_pDefaultText = nullptr;
    CAutoAssignRuleListCtrl* m_pList = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pActivate = nullptr;
    CNBButton* m_pMoveUp = nullptr;
    CNBButton* m_pMoveDown = nullptr;
    CNBWarnStatic* m_pWarning = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CAutoAssignActionControls m_default;
};
