#pragma once
// CEditAutoAssignRuleDlg: one auto-assignment rule: its name, its filter
// and the assignment it makes. A new rule stays the dialog's until OK puts
// it at the end of the list; Cancel → No puts an edited rule back as it was.
//
//     CEditAutoAssignRuleDlg editor(parent);
//     editor.Init(kConfigModeAdd, list, 0, &document, &manager);
//     if (editor.DoModal() == kIdOk) { ... the list holds the rule ... }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/rules/auto_assign_action_controls.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CAutoAssignRule;
class CAutoAssignRuleList;
class CDBDoc;
class CFilterRulesManager;
class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;

class CEditAutoAssignRuleDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdNameLabel = 1001,
        kIdName,
        kIdFilterLabel,
        kIdFilter,
        kIdFrame,
        kIdFrameText,
        kIdActionLabel,
        kIdFirstAssign,
    };
    static constexpr int32_t kNameLimit = 100;
    static constexpr char kNoRuleText[] =
        "The rule you are trying to configure was unable to be retrieved or created.";
    static constexpr char kProblemsHeading[] =
        "The following problem(s) were found with this rule configuration:";

    explicit CEditAutoAssignRuleDlg(QWidget* parent = nullptr);
    ~CEditAutoAssignRuleDlg() override;

    // mode: kConfigModeAdd, kConfigModeEdit or kConfigModeView; ruleIndex
    // the rule's 1-based position in the list (not used when adding).
    void Init(int32_t mode, CAutoAssignRuleList* list, int32_t ruleIndex, CDBDoc* document,
              CFilterRulesManager* manager);
    int32_t DoModal();
    // False (after its message) when there is no rule.
    bool OnInitDialog();
    void accept() override;
    void reject() override;

    const char* GetHelpTopic() const { return m_strHelpTopic.GetText(); }
    CAutoAssignRule* GetRule() const { return m_pRule; }
    CNBEdit* GetName() const { return m_pName; }
    CNBDropdownDataMenu* GetFilter() const { return m_pFilter; }
    CAutoAssignActionControls& GetAssignControls() { return m_assign; }

private:
    void WriteControls();
    bool IsChanged() const;

    int32_t m_nMode = 1;
    CAutoAssignRuleList* m_pRules = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CFilterRulesManager* m_pManager = nullptr;
    std::unique_ptr<CAutoAssignRule> m_pNewRule;
    CAutoAssignRule* m_pRule = nullptr;
    CNBString m_strHelpTopic;
    CNBReqBuffer m_snapshot;
    CNBDropdownData m_filters;

    CNBEdit* m_pName = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CAutoAssignActionControls m_assign;
};
