#pragma once
// CEditTransitionDlg: the events that may be entered in one state. The
// workflow's active, non-informational events the state does not allow yet
// stand on the left, the allowed ones on the right; ">> Add >>" and
// "<< Remove <<" move the selected ones across through the workflow, which
// keeps the state's resulting-state priorities in step. Cancel with changes
// asks, and No puts the transition back as it came.
//
//     CEditTransitionDlg dialog(page);
//     dialog.Init(kConfigModeEdit, &workflow, &document, transition, "Open");
//     if (dialog.DoModal() == kIdOk) { ...the transitions changed... }

#include <cstdint>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CCustomListCtrl;
class CDBDoc;
class LList;
class CNBButton;
class CNBStatic;
class CTransition;
class CTransitionsAllowedEventsListCtrl;
class CWorkflowEditObj;

class CEditTransitionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdState = 1001,
        kIdConfigured = 1002,
        kIdAdd = 1003,
        kIdRemove = 1004,
        kIdAllowed = 1005,
    };

    static constexpr char kCaptionEdit[] = "Edit Transitions For State: ";
    static constexpr char kCaptionView[] = "View Transitions For State: ";
    static constexpr char kHelpTopic[] = "Edit_transition.html";
    // The most events one state may allow.
    static constexpr int32_t kMaxAllowedEvents = 318;
    static constexpr char kLimitText[] = "The maximum number of allowed events is %d.";

    explicit CEditTransitionDlg(QWidget* parent = nullptr);
    ~CEditTransitionDlg() override;

    // The transition is written into the snapshot. Add mode is edit mode here.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document, CTransition* transition,
              const char* stateName);
    // kConfigNotShown without the workflow, the document or the transition.
    int32_t DoModal();

    // The selected configured events go to the allowed ones, unless that
    // makes more than kMaxAllowedEvents; the selected allowed ones go back.
    void OnAdd();
    void OnRemove();
    void accept() override;
    void reject() override;

    CCustomListCtrl* GetConfiguredList() const { return m_pConfigured; }
    CTransitionsAllowedEventsListCtrl* GetAllowedList() const { return m_pAllowed; }
    // "The maximum number of allowed events is 318."
    static CNBString GetLimitText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // Both lists anew, each with the row index given selected (-1 none).
    void FillLists(int32_t configuredRow, int32_t allowedRow);
    void UpdateButtons();
    // The chosen events (row data) into or out of the allowed ones.
    void MoveEvents(const LList& chosen, bool add);
    bool IsChanged() const;

    int32_t m_nMode = kConfigModeEdit;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CTransition* m_pTransition = nullptr;
    CNBString m_strStateName;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    bool m_bHelpBound = false;

    CNBStatic* m_pState = nullptr;
    CCustomListCtrl* m_pConfigured = nullptr;
    CTransitionsAllowedEventsListCtrl* m_pAllowed = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pRemove = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
