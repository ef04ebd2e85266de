#pragma once
// CEditStateDefinitionDlg: one workflow state's name, description and
// attribute. Without a state it makes a new one and owns it until the
// workflow takes it on OK; with a state it edits it in place and puts it
// back when the person cancels and discards. It changes only the workflow
// edit object, never the server.
//
//     CEditStateDefinitionDlg dialog(page);
//     dialog.Init(kConfigModeEdit, &workflow, &document, state);  // null: add
//     if (dialog.DoModal() == kIdOk) { ...dialog.GetState()... }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/config/config_dialog.h"
#include "common/req_buffer.h"

class CDBDoc;
class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;
class CStateDefinition;
class CStateDefinitionEditObj;
class CWorkflowEditObj;

class CEditStateDefinitionDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdNameLabel = 1001,
        kIdName = 1002,
        kIdDescriptionLabel = 1003,
        kIdDescription = 1004,
        kIdAttributeLabel = 1005,
        kIdAttribute = 1006,
    };

    static constexpr char kCaptionAdd[] = "Add State";
    static constexpr char kCaptionEdit[] = "Edit State";
    static constexpr char kCaptionView[] = "View State";
    static constexpr char kAddHelpTopic[] = "Add_state.html";
    static constexpr char kEditHelpTopic[] = "Edit_state.html";
    static constexpr int32_t kMaxNameLength = 32;
    static constexpr int32_t kMaxDescriptionLength = 255;

    explicit CEditStateDefinitionDlg(QWidget* parent = nullptr);
    ~CEditStateDefinitionDlg() override;

    // Without a state the mode becomes add and a new state of the
    // workflow's kind is made; the state is written into the snapshot.
    void Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document, CStateDefinition* state);
    // kConfigNotShown without the workflow, the document or a state.
    int32_t DoModal();
    int32_t GetMode() const { return m_nMode; }
    // The state edited; after kIdOk in add mode the one the workflow took,
    // null once a new state was discarded.
    CStateDefinition* GetState() const { return m_pState; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The controls into the state: the name trimmed, the description as
    // typed, the chosen attribute (-1 with none).
    void Gather();
    bool IsChanged() const;
    void Discard();

    int32_t m_nMode = kConfigModeEdit;
    CWorkflowEditObj* m_pWorkflow = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CStateDefinition* m_pState = nullptr;
    // A new state until the workflow takes it.
    std::unique_ptr<CStateDefinitionEditObj> m_pOwned;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    bool m_bHelpBound = false;

    CNBEdit* m_pName = nullptr;
    CNBEdit* m_pDescription = nullptr;
    CNBDropdownDataMenu* m_pAttribute = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
