#pragma once
// CConfigNotifyRulesDlg: the notification rules of one trigger: add, edit,
// delete and switch them off, each row checked as it is listed. It edits the
// manager's list in place; the manager goes back to the server when the
// trigger selection's owner ends.
//
//     CConfigNotifyRulesDlg dialog(kRulesSystemNotify, this);
//     dialog.Init(&list, &document, kConfigModeEdit, &manager);
//     if (dialog.DoModal() == kIdOk) { ... }

#include <cstdint>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/req_buffer.h"

class CDBDoc;
class CFilterRulesManager;
class CNBButton;
class CNBGroupBox;
class CNBStatic;
class CNBWarnStatic;
class CNotifyRuleList;
class CNotifyRuleListCtrl;

class CConfigNotifyRulesDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdAction = 1001,
        kIdFrame = 1002,
        kIdIntro = 1003,
        kIdList = 1004,
        kIdAdd = 1005,
        kIdEdit = 1006,
        kIdActivate = 1007,
        kIdDelete = 1008,
        kIdWarning = 1009,
    };

    static constexpr char kNoStateText[] =
        "The state definition this rule list is associated with was not able to be retrieved";
    static constexpr char kProblemText[] = "There is a problem with one or more rules!";

    CConfigNotifyRulesDlg(int32_t rulesKind, QWidget* parent = nullptr);
    ~CConfigNotifyRulesDlg() override;

    // Mode 1 configures, 2 views. Unless viewing, the list is kept as it
    // came for Cancel.
    void Init(CNotifyRuleList* list, CDBDoc* document, int32_t mode, CFilterRulesManager* manager);
    // The person whose rules these are (kinds 3 and 4).
    void SetRulesOwner(int32_t recordId, int32_t groupId, bool isCustomer);
    int32_t DoModal();

    CNotifyRuleList* GetRuleList() const { return m_pList; }
    CNotifyRuleListCtrl* GetListCtrl() const { return m_pRules; }
    int32_t GetRulesKind() const { return m_nKind; }
    const char* GetHelpTopic() const { return m_pHelpTopic; }
    bool HasInvalidRule() const { return m_bInvalidRule; }

    // Refills the rows, then selects the row.
    void FillList(int32_t select);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnActivate();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool OnInitDialog();
    // The name of the state a state's list belongs to; false when it is gone.
    bool FindListState();
    void UpdateButtons();
    void RunEditor(int32_t mode, int32_t index, int32_t selectAfter);

    int32_t m_nKind;
    int32_t m_nMode = kConfigModeView;
    CNotifyRuleList* m_pList = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CFilterRulesManager* m_pManager = nullptr;
    int32_t m_nOwnerId = -1;
    int32_t m_nOwnerGroup = -1;
    bool m_bOwnerIsCustomer = false;
    bool m_bHasOwner = false;
    bool m_bInvalidRule = false;
    const char* m_pHelpTopic = "";
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    CNBString m_strStateName;

    CNBStatic* m_pAction = nullptr;
    CNBGroupBox* m_pFrame = nullptr;
    CNBStatic* m_pIntro = nullptr;
    CNotifyRuleListCtrl* m_pRules = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pActivate = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBWarnStatic* m_pWarning = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
