#pragma once
// CEditEventDefCustomFieldsDlg: "Setup Custom Fields" on one workflow
// event's custom fields. What differs from the issue custom fields: four
// columns with the long label, no display options, "Inactivate" toggles a
// field's active mark, a field in use in history, filters or reports is
// not deleted, the event numbers a new field and its names are checked
// against every event's and issue field. It changes only the event.
//
//     CEditEventDefCustomFieldsDlg dialog(page);
//     dialog.Init(mode, &workflow, &document, event);
//     if (dialog.DoModal() == kIdOk) { editor.RefreshFields(); }

#include <cstdint>

#include "client/config/fields/custom_fields_dialog.h"

class CEventDefinitionEditObj;
class CWorkflowEditObj;

class CEditEventDefCustomFieldsDlg : public CCustomFieldsDialog {
    Q_OBJECT

public:
    static constexpr char kEventHelpTopic[] = "Add_wflow_event.html";
    static constexpr int32_t kEventFieldLimit = 100;

    explicit CEditEventDefCustomFieldsDlg(QWidget* parent = nullptr);
    ~CEditEventDefCustomFieldsDlg() override;

    // The event's field list, record type 'dfct', the event as owner, the
    // editor's mode (add counts as edit), a limit of 100 and no display
    // option. Neither the workflow nor the event is owned.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CEventDefinitionEditObj* event);
    // The selected field's active mark turned over.
    void OnInactivate();

    void InitColumns() override;
    void InitDisplayOptions() override;
    bool ValidateField(const CNBFieldDefinitionEditObj* definition, CNBString& error) override;
    bool AddField(CNBFieldDefinitionEditObj* definition) override;
    void UpdateButtons() override;
    bool ConfirmDelete(const CNBFieldDefinitionEditObj* definition) override;
    void FillList(int32_t select) override;

private:
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CEventDefinitionEditObj* m_pEvent = nullptr;
};
