#pragma once
// CEditEventDefinitionFieldsPage: the "Fields" tab of the event editor: the
// fields the event dialog of an issue shows for the event (the standard
// ones its options use, then its custom fields) with their names, long
// labels and codes; "Edit" (or a double click) opens the field editor on
// an active field. Shown, the page first lets the editor commit the
// event's name, so the standard fields carry the new one.
//
//     m_fieldsPage.Init(m_nMode, m_pWorkflow, m_pDocument, m_pEvent, this);
//     m_tabs.AddPage(CEditEventDefinitionFieldsPage::kTemplateId, "Fields", &m_fieldsPage);
//     ...
//     m_fieldsPage.Refresh();  // after an option, the name or the custom fields changed

#include <cstdint>

#include "client/config/config_dialog.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"

class CDBDoc;
class CEditEventDefinitionDlg;
class CEventDefinitionEditObj;
class CFieldDefinitionListCtrl;
class CNBButton;
class CNBStatic;
class CWorkflowEditObj;

class CEditEventDefinitionFieldsPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 2310,
        kIdIntro = 1001,
        kIdFields = 1002,
        kIdEdit = 1003,
    };

    static constexpr char kIntroText[] =
        "The following fields are displayed in the event dialog.  You can edit the field labels "
        "and associated field codes.";
    static constexpr char kActivateFirstText[] =
        "Please activate the field before performing this action.";
    static constexpr char kHelpTopic[] = "Add_wflow_event.html#wp93196";

    explicit CEditEventDefinitionFieldsPage(QWidget* parent = nullptr);
    ~CEditEventDefinitionFieldsPage() override;

    // None is owned; the dialog may be null (then the name is not committed
    // when the page shows).
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CEventDefinitionEditObj* event, CEditEventDefinitionDlg* dialog);
    // The rows anew, the selected field kept by its id; "Edit" follows.
    void Refresh();
    void OnEdit();

    void OnPageShown() override;
    void LoadControls() override;
    CFieldDefinitionListCtrl* GetListCtrl() const { return m_pFields; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();
    void UpdateButtons();

    int32_t m_nMode = kConfigModeEdit;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CEventDefinitionEditObj* m_pEvent = nullptr;
    CEditEventDefinitionDlg* m_pDialog = nullptr;

    CNBStatic* m_pIntro = nullptr;
    CFieldDefinitionListCtrl* m_pFields = nullptr;
    CNBButton* m_pEdit = nullptr;
};
