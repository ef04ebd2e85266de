/*
 * Adds, edits or views one workflow state, with one pointer for the state in use and a second,
 * owning one for a state not yet handed over. Init picks or creates the state and takes the
 * snapshot, the first show fills the controls, and Gather writes them back into the state. OK then
 * passes the state to the workflow, which can refuse it with a message. Cancel gathers too, so
 * that changes can be detected, and Discard undoes them by dropping the new state or restoring the
 * old one.
 */
#include "client/config/workflow/edit_state_definition_dlg.h"

#include "client/config/workflow/workflow_editor_run.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "model/workflow/workflow_edit.h"

CEditStateDefinitionDlg::CEditStateDefinitionDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(250), units.ToPixelsY(84));
    CNBTemplatePlacer t(*this);
    t.Label(kIdNameLabel, "State Name:", QRect(7, 9, 48, 8));
    m_pName = t.NBEdit(kIdName, QRect(58, 7, 185, 12));
    t.Label(kIdDescriptionLabel, "Description:", QRect(7, 25, 48, 8));
    m_pDescription = t.NBEdit(kIdDescription, QRect(58, 23, 185, 12));
    t.Label(kIdAttributeLabel, "Attribute:", QRect(7, 42, 48, 8));
    m_pAttribute = t.Menu(kIdAttribute, QRect(58, 39, 80, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(136, 63, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(193, 63, 50, 14));

    setTabOrder(m_pName, m_pDescription);
    setTabOrder(m_pDescription, m_pAttribute);
    setTabOrder(m_pAttribute, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pOk, &QPushButton::clicked, this, &CEditStateDefinitionDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditStateDefinitionDlg::reject);
}

CEditStateDefinitionDlg::~CEditStateDefinitionDlg() = default;

void CEditStateDefinitionDlg::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                                   CStateDefinition* state) {
    m_nMode = mode;
    m_pWorkflow = workflow;
    m_pDocument = document;
    // A second Init frees a new state left over from the first that no workflow took.
    m_pOwned.reset();
    m_pState = state;
    if (state == nullptr) {
        // A null state overrides the requested mode, so even a view request becomes add.
        m_nMode = kConfigModeAdd;
        CStateDefinitionListEditObj* states =
            workflow != nullptr ? workflow->GetStateEditList() : nullptr;
        if (states != nullptr) {
            std::unique_ptr<CWorkflowDefinition> made = states->CreateDefinition();
            // The type is tested before ownership moves. On a mismatch made still owns the object
            // and frees it, m_pState stays null and DoModal returns kConfigNotShown.
            if (auto* fresh = dynamic_cast<CStateDefinitionEditObj*>(made.get())) {
                made.release();
                m_pOwned.reset(fresh);
                m_pState = fresh;
            }
        }
    }
    m_snapshot.Reset();
    if (m_pState != nullptr) {
        // In add mode the snapshot holds the fresh state's starting values, so IsChanged measures
        // what the person entered against those.
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { m_pState->WriteMembersToReqBuffer(b); });
    }
}

int32_t CEditStateDefinitionDlg::DoModal() {
    if (m_pWorkflow == nullptr || m_pDocument == nullptr || m_pState == nullptr) {
        return kConfigNotShown;
    }
    // View mode shares the edit topic.
    return NBRunWorkflowEditor(*this, m_nMode == kConfigModeAdd ? kAddHelpTopic : kEditHelpTopic,
                               m_bHelpBound, m_bInitialised);
}

void CEditStateDefinitionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filling the controls once keeps typed input when the dialog is shown again.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditStateDefinitionDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(m_nMode == kConfigModeAdd    ? kCaptionAdd
                                       : m_nMode == kConfigModeEdit ? kCaptionEdit
                                                                    : kCaptionView));
    NBLimitTextBytes(m_pName, kMaxNameLength);
    NBLimitTextBytes(m_pDescription, kMaxDescriptionLength);
    CNBDropdownData attributes;
    for (int16_t attribute : {kStateAttributeOpen, kStateAttributeClosed}) {
        // The attribute value doubles as the item's id, so SelectId and GetSelectedId work with
        // attribute values directly and need no mapping from rows.
        attributes.InsertItem(-1, attribute, GetStateAttributeName(attribute));
    }
    m_pAttribute->LoadDropdownData(&attributes);
    m_pName->SetText(m_pState->GetName());
    m_pDescription->SetText(m_pState->GetDescription());
    m_pAttribute->SelectId(m_pState->GetStateAttribute());
    if (m_nMode == kConfigModeView) {
        for (QWidget* input :
             std::initializer_list<QWidget*>{m_pName, m_pDescription, m_pAttribute}) {
            input->setEnabled(false);
        }
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        // Enter now presses Cancel; accept would end in a reject in this mode as well.
        m_pCancel->setDefault(true);
    }
    m_pName->setFocus();
}

void CEditStateDefinitionDlg::Gather() {
    CNBString name = m_pName->GetText();
    m_pState->SetName(name.Trim().GetText());
    // The temporary string lives until the end of the statement, so its character pointer is valid
    // during the call but must not be kept in a variable.
    m_pState->SetDescription(m_pDescription->GetText().GetText());
    m_pState->SetStateAttribute(static_cast<int16_t>(m_pAttribute->GetSelectedId()));
}

bool CEditStateDefinitionDlg::IsChanged() const {
    // Both sides are the state's written form, so a member added to WriteMembersToReqBuffer is
    // compared without a change here.
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pState->WriteMembersToReqBuffer(b); });
}

void CEditStateDefinitionDlg::accept() {
    if (m_nMode == kConfigModeView) {
        QDialog::reject();
        return;
    }
    Gather();
    CNBString message;
    // AddState receives the owning pointer itself, so it can take the state or leave it.
    // Afterwards m_pOwned tells which happened: null means the workflow side took it. An edited
    // state is already in the workflow and is passed as a plain pointer.
    const bool taken = m_nMode == kConfigModeAdd
                           ? m_pWorkflow->AddState(m_pOwned, true, &message, false)
                           : m_pWorkflow->UpdateState(m_pState, &message);
    if (!taken) {
        NBMessageBox(NBConfigText(m_pDocument, message.GetText()), kMbOk | kMbIconStop);
        if (m_nMode == kConfigModeAdd && m_pOwned == nullptr) {
            // Refused after the list took it over: nothing left to edit.
            m_pState = nullptr;
            QDialog::reject();
        }
        // Otherwise a refused new state stays ours, with the person's input.
        return;
    }
    QDialog::accept();
}

void CEditStateDefinitionDlg::Discard() {
    if (m_nMode == kConfigModeAdd) {
        // m_pState points at the same object in add mode, so it is cleared along with the owner,
        // and GetState returns null instead of a dangling pointer.
        m_pOwned.reset();
        m_pState = nullptr;
        return;
    }
    // Reading has to begin at the body's start, or the members would get the wrong values.
    m_snapshot.RewindToBody();
    m_pState->ReadMembersFromReqBuffer(m_snapshot);
}

void CEditStateDefinitionDlg::reject() {
    // Gather would use the state, so a dialog without one closes before that call.
    if (m_nMode == kConfigModeView || m_pState == nullptr) {
        QDialog::reject();
        return;
    }
    Gather();
    // Gather has already changed the state, so an edit that is thrown away would stay in the
    // workflow if this callback did not run Discard.
    NBCancelWorkflowEditor(*this, IsChanged(), [this] { Discard(); });
}
