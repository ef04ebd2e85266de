#pragma once
// CEditNotifyRuleDlg: one notification rule of a trigger's list: its name,
// filter, recipients (the project's rules only), e-mail template and the two
// conditions on the person who made the change. A new rule is the dialog's
// until OK has checked it and appended it to the list.
//
//     CEditNotifyRuleDlg editor(kRulesSystemNotify, this);
//     editor.SetRulesOwner(userId, groupId, false);
//     editor.Init(kConfigModeAdd, &list, 0, &document, &manager);
//     if (editor.DoModal() == kIdOk) { ... the list holds the rule ... }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/req_buffer.h"

class CDBDoc;
class CFilterRulesManager;
class CMultiUserComboBox;
class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBGroupBox;
class CNBStatic;
class CNotifyRule;
class CNotifyRuleList;
class QCheckBox;

class CEditNotifyRuleDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdNameLabel = 1001,
        kIdName = 1002,
        kIdFilterLabel = 1003,
        kIdFilter = 1004,
        kIdActionFrame = 1005,
        kIdRecipientLabel = 1006,
        kIdEnteredBy = 1007,
        kIdAssigned = 1008,
        kIdFoundByCheck = 1009,
        kIdFoundBy = 1010,
        kIdEventCheck = 1011,
        kIdEvent = 1012,
        kIdListedCheck = 1013,
        kIdListed = 1014,
        kIdTemplateCaption = 1015,
        kIdTemplateLabel = 1016,
        kIdTemplate = 1017,
        kIdOwnChange = 1018,
        kIdAssignedOnly = 1019,
    };

    static constexpr char kNoRuleText[] =
        "The rule you are trying to configure was unable to be retrieved or created.";
    static constexpr char kProblemsHeading[] =
        "The following problem(s) were found with this rule configuration:";

    CEditNotifyRuleDlg(int32_t rulesKind, QWidget* parent = nullptr);
    ~CEditNotifyRuleDlg() override;

    // The person whose rules these are (kinds 3 and 4): the filters and
    // templates offered are theirs. The project's rules take the logged-on
    // user's.
    void SetRulesOwner(int32_t recordId, int32_t groupId, bool isCustomer);
    // Mode 0 adds a new rule, 1 edits and 2 views the rule at the 1-based
    // index.
    void Init(int32_t mode, CNotifyRuleList* list, int32_t index, CDBDoc* document,
              CFilterRulesManager* manager);
    int32_t DoModal();

    CNotifyRule* GetRule() const { return m_pRule; }
    const char* GetHelpTopic() const { return m_pHelpTopic; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void LoadRule();
    void HideRecipients();
    // The controls into the rule.
    void CommitRule();
    bool Validate(CNBString& problems) const;
    bool IsModified() const;
    void WriteRule(CNBReqBuffer& buffer) const;
    void UpdateChoices();

    int32_t m_nKind;
    int32_t m_nMode = kConfigModeEdit;
    CNotifyRuleList* m_pList = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CFilterRulesManager* m_pManager = nullptr;
    CNotifyRule* m_pRule = nullptr;
    // The rule being added, until the list takes it.
    std::unique_ptr<CNotifyRule> m_pNewRule;
    int32_t m_nOwnerId = -1;
    int32_t m_nOwnerGroup = -1;
    bool m_bOwnerIsCustomer = false;
    bool m_bHasOwner = false;
    const char* m_pHelpTopic = "";
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;

    CNBStatic* m_pNameLabel = nullptr;
    CNBEdit* m_pName = nullptr;
    CNBStatic* m_pFilterLabel = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    CNBGroupBox* m_pFrame = nullptr;
    CNBStatic* m_pRecipientLabel = nullptr;
    QCheckBox* m_pEnteredBy = nullptr;
    QCheckBox* m_pAssigned = nullptr;
    QCheckBox* m_pFoundByCheck = nullptr;
    CNBDropdownDataMenu* m_pFoundBy = nullptr;
    QCheckBox* m_pEventCheck = nullptr;
    CNBDropdownDataMenu* m_pEvent = nullptr;
    QCheckBox* m_pListedCheck = nullptr;
    CMultiUserComboBox* m_pListed = nullptr;
    CNBStatic* m_pTemplateCaption = nullptr;
    CNBStatic* m_pTemplateLabel = nullptr;
    CNBDropdownDataMenu* m_pTemplate = nullptr;
    QCheckBox* m_pOwnChange = nullptr;
    QCheckBox* m_pAssignedOnly = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
