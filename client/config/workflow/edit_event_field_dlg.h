#pragma once
// CEditEventFieldDlg: the name, long label and field code of one field of a
// workflow event. OK checks the texts and their uniqueness among the
// event's fields and across all events and issue fields, and marks the
// field's texts as the person's own, so they no longer follow the event's
// name. Cancel with changes asks, and No puts the field back.
//
//     CEditEventFieldDlg dialog(page);
//     dialog.Init(kConfigModeEdit, &workflow, &document, event, field);
//     if (dialog.DoModal() == kIdOk) { page.Refresh(); }

#include <cstdint>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/req_buffer.h"

class CDBDoc;
class CEventDefinitionEditObj;
class CNBButton;
class CNBEdit;
class CNBFieldDefinitionEditObj;
class CWorkflowEditObj;

class CEditEventFieldDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdNameLabel = 1001,
        kIdName = 1002,
        kIdLongLabelLabel = 1003,
        kIdLongLabel = 1004,
        kIdCodeLabel = 1005,
        kIdCodePrefix = 1006,
        kIdCode = 1007,
        kIdCodeSuffix = 1008,
    };

    static constexpr char kCaption[] = "Edit Event Field";
    static constexpr char kHelpTopic[] = "Add_wflow_event.html#wp93196";
    static constexpr int32_t kMaxNameLength = 32;
    static constexpr int32_t kMaxLongLabelLength = 64;
    // The code is stored with "Z_" in at most 32 characters.
    static constexpr int32_t kMaxCodeLength = 30;

    explicit CEditEventFieldDlg(QWidget* parent = nullptr);
    ~CEditEventFieldDlg() override;

    // Outside view mode the field is written into the snapshot.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
              CEventDefinitionEditObj* event, CNBFieldDefinitionEditObj* field);
    // kConfigNotShown without the workflow, the document, the event or the field.
    int32_t DoModal();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The three texts into the field, trimmed, a code with its prefix.
    void Gather();
    bool IsChanged() const;

    int32_t m_nMode = kConfigModeEdit;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CEventDefinitionEditObj* m_pEvent = nullptr;
    CNBFieldDefinitionEditObj* m_pField = nullptr;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    bool m_bHelpBound = false;

    CNBEdit* m_pName = nullptr;
    CNBEdit* m_pLongLabel = nullptr;
    CNBEdit* m_pCode = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
