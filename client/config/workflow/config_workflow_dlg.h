#pragma once
// CConfigWorkflowDlg: "Configure Workflow" (or "View Workflow"), the issue
// workflow's states, events, transitions and assignment rules on four pages
// over one edit object the document loaded, with the evaluation, the
// diagram drawn by the server and the reset. It sends nothing about the
// workflow itself: the document saves on kIdOk, which it answers only when
// the edit object changed, and cancels the session otherwise.
//
//     CConfigWorkflowDlg dialog(parent);
//     dialog.Init(kConfigModeEdit, &workflow, &document);
//     if (dialog.DoModal() == kIdOk) { document.SaveEditWorkflow(workflow); }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/req_buffer.h"

class CConfigWorkflowAssignRulesPage;
class CConfigWorkflowEventsPage;
class CConfigWorkflowStatesPage;
class CConfigWorkflowTransitionsPage;
class CCustomTabCtrl;
class CDBDoc;
class CNBButton;
class CWorkflowEditObj;
class QKeyEvent;
class QShowEvent;

class CConfigWorkflowDlg : public QDialog {
    Q_OBJECT

public:
    // Above the pages' own ids: a search of the dialog's children by id
    // must not find a page's control first.
    enum : int32_t {
        kIdTabs = 1101,
        kIdEvaluate = 1102,
        kIdDiagram = 1103,
        kIdReset = 1104,
    };
    // The pages in tab order.
    enum : int32_t { kPageStates, kPageEvents, kPageTransitions, kPageAssignRules, kPageCount };

    static constexpr char kCaptionConfigure[] = "Configure Workflow";
    static constexpr char kCaptionView[] = "View Workflow";
    static constexpr char kEvaluationTitle[] = "Potential Issues Found With Configured Workflow";
    static constexpr char kEvaluationTopic[] = "Eval_wflow.html";
    static constexpr char kEvaluationSaveTitle[] = "Save Workflow Evaluation";
    static constexpr char kEvaluationFileName[] = "workfloweval.txt";
    static constexpr char kCleanText[] =
        "The configured workflow does not contain any potential issues.";
    static constexpr char kResetQuestion[] =
        "Resetting the workflow removes all states, events, and transitions from the workflow. "
        "The default state is not removed.\r\n\r\nDo you want to continue?";
    static constexpr char kDiagramTitle[] = "Workflow Diagram";
    // The help topic of each page, by tab.
    static constexpr const char* kPageTopics[kPageCount] = {
        "Define_wflow_state.html", "Define_wflow_event.html", "Define_wflow_transition.html",
        "Define_wflow_state_assign.html"};

    explicit CConfigWorkflowDlg(QWidget* parent = nullptr);
    ~CConfigWorkflowDlg() override;

    // Keeps the three (the edit object and document stay the caller's),
    // puts the states and events in their display order, takes the
    // snapshot and hands all of it to the pages.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document);
    // kConfigNotShown without an edit object or a document; kIdOk only when
    // the edit object changed and passed the checks.
    int32_t DoModal();

    // The States and Events pages after any change: the other two follow.
    void OnStatesOrEventsChanged();
    // The Transitions page after its editor: the Assignment Rules follow.
    void OnTransitionsChanged();

    // The findings in the scrollable box (OK alone when showWhenClean,
    // "Continue" and Cancel from OK); kIdOk at once when clean and not
    // showWhenClean. Returns the box's answer.
    int32_t EvaluateWorkflow(bool showWhenClean);
    void OnDiagram();
    void OnReset();
    void accept() override;
    void reject() override;

    // True when the edit object written anew differs from the snapshot.
    bool IsChanged() const;
    int32_t GetMode() const { return m_nMode; }
    CWorkflowEditObj* GetWorkflow() const { return m_pWorkflow; }
    CCustomTabCtrl* GetTabCtrl() const { return m_pTabs; }
    CConfigWorkflowStatesPage* GetStatesPage() const { return m_pStatesPage.get(); }
    CConfigWorkflowEventsPage* GetEventsPage() const { return m_pEventsPage.get(); }
    CConfigWorkflowTransitionsPage* GetTransitionsPage() const { return m_pTransitionsPage.get(); }
    CConfigWorkflowAssignRulesPage* GetAssignRulesPage() const { return m_pAssignRulesPage.get(); }
    // The help topic of the page on top.
    const char* GetCurrentTopic() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void CommitInitialState();
    bool IsResetForbidden() const;

    int32_t m_nMode = kConfigModeView;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;

    CCustomTabCtrl* m_pTabs = nullptr;
    // The tab control never deletes the pages it is given.
    std::unique_ptr<CConfigWorkflowStatesPage> m_pStatesPage;
    std::unique_ptr<CConfigWorkflowEventsPage> m_pEventsPage;
    std::unique_ptr<CConfigWorkflowTransitionsPage> m_pTransitionsPage;
    std::unique_ptr<CConfigWorkflowAssignRulesPage> m_pAssignRulesPage;
    CNBButton* m_pEvaluate = nullptr;
    CNBButton* m_pDiagram = nullptr;
    CNBButton* m_pReset = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
