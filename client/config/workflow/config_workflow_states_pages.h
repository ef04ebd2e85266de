#pragma once
// The "States" and "Events" tabs of the workflow dialog: one ordered list of
// the workflow edit object each, with Add, Edit (View), Inactivate
// (Activate), Delete, Up and Down, a double click that edits and the
// "Workflow List Actions" menu on a right click in the rows. Every change
// goes to the edit object in memory and then to the dialog's
// OnStatesOrEventsChanged, which refreshes the other two pages.
//
//     m_statesPage.Init(mode, &workflow, &document, this);   // before AddPage
//     m_tabs.AddPage(CConfigWorkflowStatesPage::kTemplateId, "States", &m_statesPage);
//
// The two pages differ only in their list, texts and model calls; what they
// share is CConfigWorkflowListPage.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/nb_string.h"

class CConfigWorkflowDlg;
class CDBDoc;
class CEventDefinitionList;
class CNBButton;
class CStateDefinitionList;
class CWorkflowDefinition;
class CWorkflowDefinitionList;
class CWorkflowEditObj;
class QMenu;

// The width a list's columns share, right after the list was placed.
int32_t ListClientWidth(const CCustomListCtrl& list);

// The states of a workflow, inactive ones grey. Item data: the state's key.
class CStateDefinitionListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CStateDefinitionListCtrl(QWidget* parent = nullptr);
    // Not owned; null until the page sets it.
    void SetStateList(const CStateDefinitionList* states) { m_pStates = states; }
    EListRowLook RowLook(int32_t row) const override;

private:
    const CStateDefinitionList* m_pStates = nullptr;
};

// The events of a workflow, inactive ones grey. Item data: the event's key.
class CEventDefinitionListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CEventDefinitionListCtrl(QWidget* parent = nullptr);
    void SetEventList(const CEventDefinitionList* events) { m_pEvents = events; }
    EListRowLook RowLook(int32_t row) const override;

private:
    const CEventDefinitionList* m_pEvents = nullptr;
};

class CConfigWorkflowListPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdList = 1001,
        kIdAdd = 1002,
        kIdEdit = 1003,
        kIdInactivate = 1004,
        kIdDelete = 1005,
        kIdUp = 1006,
        kIdDown = 1007,
    };
    // FillList's row to select besides a row number.
    static constexpr int32_t kSelectLast = -2;

    // What tells the two pages apart.
    struct Texts {
        const char* firstColumn;
        const char* secondColumn;
        const char* deleteQuestion;
        const char* inactivateQuestion;
        const char* menuEdit;
        const char* menuDelete;
        const char* menuInactivate;
        const char* menuActivate;
        const char* helpTopic;
    };

    CConfigWorkflowListPage(int32_t templateId, const Texts& texts, CCustomListCtrl* list,
                            QWidget* parent);
    ~CConfigWorkflowListPage() override;

    // Before the page is added to the tab control; nothing is owned.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CConfigWorkflowDlg* owner);
    // The page's OnInitDialog, run once by AddPage.
    void LoadControls() override;
    // After the whole workflow changed: the selected entry again, else row 0.
    void Refresh();
    // kSelectLast, or an index past the end, selects the last row.
    void FillList(int32_t select);
    void UpdateButtons();

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnInactivate();
    void OnUp();
    void OnDown();

    // "Workflow List Actions" for the selected row, its entries carrying the
    // ids of the buttons they stand for; null without a selected row.
    std::unique_ptr<QMenu> CreateContextMenu() const;
    // A right click at a point of the list's viewport (its rows area): the
    // menu, and the chosen entry's handler; false when nothing was shown.
    bool ShowContextMenu(const QPoint& viewportPos);

    CCustomListCtrl* GetListCtrl() const { return m_pList; }
    int32_t GetMode() const { return m_nMode; }
    const char* GetHelpTopic() const { return m_texts.helpTopic; }
    // The entry of the selected row; null without one.
    CWorkflowDefinition* GetSelectedEntry() const;

protected:
    // Null here: the selection signals of a list being built or taken down
    // reach the page while only this part of it exists.
    virtual CWorkflowDefinitionList* GetWorkflowList() const { return nullptr; }
    virtual void BindList() = 0;
    virtual CNBString SecondColumnText(const CWorkflowDefinition& entry) const = 0;
    // The second column of every row, in order; a page whose texts carry
    // labels expands them all in one go.
    virtual void SecondColumnTexts(const std::vector<const CWorkflowDefinition*>& entries,
                                   std::vector<QString>& texts) const;
    // Null entry: add mode. The editor's answer.
    virtual int32_t RunEditor(CWorkflowDefinition* entry, int32_t mode) = 0;
    virtual bool ConfirmDelete(CNBString& warning, const CWorkflowDefinition& entry) const = 0;
    virtual bool DeleteEntry(CWorkflowDefinition& entry, CNBString& message) = 0;
    virtual bool ConfirmInactivate(CNBString& warning, const CWorkflowDefinition& entry) const = 0;
    virtual bool InactivateEntry(CWorkflowDefinition& entry, CNBString& message) = 0;

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int32_t m_nMode = 1;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CConfigWorkflowDlg* m_pOwner = nullptr;

private:
    void PlaceControls();
    void Changed();
    void RunCommand(int32_t id);
    // The question with the page's labels expanded.
    int32_t Ask(const char* text, uint32_t style) const;
    void MoveSelected(bool up);

    Texts m_texts;
    CCustomListCtrl* m_pList = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pInactivate = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pUp = nullptr;
    CNBButton* m_pDown = nullptr;
};

class CConfigWorkflowStatesPage : public CConfigWorkflowListPage {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 2301;
    explicit CConfigWorkflowStatesPage(QWidget* parent = nullptr);
    CStateDefinitionListCtrl* GetStateListCtrl() const { return m_pStates; }

protected:
    CWorkflowDefinitionList* GetWorkflowList() const override;
    void BindList() override;
    CNBString SecondColumnText(const CWorkflowDefinition& entry) const override;
    int32_t RunEditor(CWorkflowDefinition* entry, int32_t mode) override;
    bool ConfirmDelete(CNBString& warning, const CWorkflowDefinition& entry) const override;
    bool DeleteEntry(CWorkflowDefinition& entry, CNBString& message) override;
    bool ConfirmInactivate(CNBString& warning, const CWorkflowDefinition& entry) const override;
    bool InactivateEntry(CWorkflowDefinition& entry, CNBString& message) override;

private:
    CConfigWorkflowStatesPage(CStateDefinitionListCtrl* list, QWidget* parent);
    CStateDefinitionListCtrl* m_pStates;
};

class CConfigWorkflowEventsPage : public CConfigWorkflowListPage {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 2302;
    explicit CConfigWorkflowEventsPage(QWidget* parent = nullptr);
    CEventDefinitionListCtrl* GetEventListCtrl() const { return m_pEvents; }

protected:
    CWorkflowDefinitionList* GetWorkflowList() const override;
    void BindList() override;
    CNBString SecondColumnText(const CWorkflowDefinition& entry) const override;
    void SecondColumnTexts(const std::vector<const CWorkflowDefinition*>& entries,
                           std::vector<QString>& texts) const override;
    int32_t RunEditor(CWorkflowDefinition* entry, int32_t mode) override;
    bool ConfirmDelete(CNBString& warning, const CWorkflowDefinition& entry) const override;
    bool DeleteEntry(CWorkflowDefinition& entry, CNBString& message) override;
    bool ConfirmInactivate(CNBString& warning, const CWorkflowDefinition& entry) const override;
    bool InactivateEntry(CWorkflowDefinition& entry, CNBString& message) override;

private:
    CConfigWorkflowEventsPage(CEventDefinitionListCtrl* list, QWidget* parent);
    CEventDefinitionListCtrl* m_pEvents;
};
