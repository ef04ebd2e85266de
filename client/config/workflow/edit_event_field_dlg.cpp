/*
 * Edits the name, long label and code of one event field directly in the field object. Init stores
 * the pointers and takes a snapshot, the first show fills the controls, and Gather writes the
 * controls back before a check or a comparison. OK validates the field after that write, so a
 * refused text is already in it while the dialog stays open. Cancel relies on the snapshot to undo
 * such writes, so Init must run before the dialog is shown.
 */
#include "client/config/workflow/edit_event_field_dlg.h"

#include "client/config/workflow/workflow_editor_run.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/workflow/workflow_edit.h"

CEditEventFieldDlg::CEditEventFieldDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(82));
    CNBTemplatePlacer t(*this);
    t.Label(kIdNameLabel, "Name:", QRect(7, 9, 50, 8));
    m_pName = t.NBEdit(kIdName, QRect(60, 7, 195, 12));
    t.Label(kIdLongLabelLabel, "Long Label:", QRect(7, 25, 50, 8));
    m_pLongLabel = t.NBEdit(kIdLongLabel, QRect(60, 23, 195, 12));
    t.Label(kIdCodeLabel, "Field Code:", QRect(7, 41, 50, 8));
    // The labels around the edit show the fixed parts of the code, so the person types just the
    // middle: ABC reads as %Z_ABC%. The percent signs are display text and are not put into the
    // field.
    t.Label(kIdCodePrefix, "%Z_", QRect(60, 41, 14, 8));
    m_pCode = t.NBEdit(kIdCode, QRect(75, 39, 172, 12));
    t.Label(kIdCodeSuffix, "%", QRect(250, 41, 6, 8));
    m_pOk = t.Button(kIdOk, "OK", QRect(148, 61, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(205, 61, 50, 14));

    setTabOrder(m_pName, m_pLongLabel);
    setTabOrder(m_pLongLabel, m_pCode);
    setTabOrder(m_pCode, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pOk, &QPushButton::clicked, this, &CEditEventFieldDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditEventFieldDlg::reject);
}

CEditEventFieldDlg::~CEditEventFieldDlg() = default;

void CEditEventFieldDlg::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                              CEventDefinitionEditObj* event, CNBFieldDefinitionEditObj* field) {
    // Every mode but view becomes edit, add included, because the dialog works on a field that
    // exists already.
    m_nMode = mode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pEvent = event;
    m_pField = field;
    m_snapshot.Reset();
    // In view mode the snapshot stays empty; accept and reject both leave before they would use
    // it.
    if (field != nullptr && m_nMode != kConfigModeView) {
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { field->WriteMembersToReqBuffer(b); });
    }
}

int32_t CEditEventFieldDlg::DoModal() {
    if (m_pWorkflow == nullptr || m_pDocument == nullptr || m_pEvent == nullptr ||
        m_pField == nullptr) {
        return kConfigNotShown;
    }
    return NBRunWorkflowEditor(*this, kHelpTopic, m_bHelpBound, m_bInitialised);
}

void CEditEventFieldDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A widget can be shown more than once. The flag keeps a later show from overwriting typed
    // text with the field's values.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditEventFieldDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    NBLimitTextBytes(m_pName, kMaxNameLength);
    NBLimitTextBytes(m_pLongLabel, kMaxLongLabelLength);
    NBLimitTextBytes(m_pCode, kMaxCodeLength);
    m_pName->SetText(m_pField->GetShortName());
    m_pLongLabel->SetText(m_pField->GetLongName());
    CNBString code(m_pField->GetFieldCode());
    // Gather puts the prefix back, so a stored Z_ABC is edited as ABC and stored as Z_ABC again.
    m_pCode->SetText(StripGeneratedNamePrefix(code));
    if (m_nMode == kConfigModeView) {
        for (QWidget* input : std::initializer_list<QWidget*>{m_pName, m_pLongLabel, m_pCode}) {
            input->setEnabled(false);
        }
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_pCancel->setDefault(true);
    }
    m_pName->setFocus();
}

void CEditEventFieldDlg::Gather() {
    CNBString text = m_pName->GetText();
    // The getter returns a reference, so this assignment changes the field itself.
    m_pField->GetShortName() = text.Trim();
    text = m_pLongLabel->GetText();
    m_pField->GetLongName() = text.Trim();
    text = m_pCode->GetText();
    text.Trim();
    // An empty code stays empty, so the length check refuses it rather
    // than taking the bare prefix for a code.
    m_pField->GetFieldCode() = text.IsEmpty() ? text : AddGeneratedNamePrefix(text);
}

bool CEditEventFieldDlg::IsChanged() const {
    // Compares the field's written form with the snapshot, so Gather must have run for typed text
    // to count. Spaces added around a text are trimmed by then and make no difference.
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pField->WriteMembersToReqBuffer(b); });
}

void CEditEventFieldDlg::accept() {
    if (m_nMode == kConfigModeView) {
        // Closing with OK in view mode counts as a cancel, so callers that test for kIdOk do not
        // refresh.
        QDialog::reject();
        return;
    }
    Gather();
    CNBString problem;
    // The lengths are checked first; the workflow's check runs just when they pass, so one message
    // is shown at a time.
    if (!m_pField->ValidateLengths(problem, true, kMaxNameLength) ||
        !m_pWorkflow->ValidateEventField(m_pEvent, m_pField, problem)) {
        NBMessageBox(NBConfigText(m_pDocument, problem.GetText()), kMbOk | kMbIconStop);
        return;
    }
    // The person's texts stay when the event is renamed later.
    if (!m_pField->IsExisting() && IsChanged()) {
        // OK without a change leaves the flag alone, so such a field can still follow the event's
        // name.
        m_pField->SetExisting(true);
    }
    QDialog::accept();
}

void CEditEventFieldDlg::reject() {
    if (m_nMode == kConfigModeView || m_pField == nullptr) {
        QDialog::reject();
        return;
    }
    // Without this the comparison would miss what was typed since the last gather.
    Gather();
    NBCancelWorkflowEditor(*this, IsChanged(), [this] {
        // The members must be read from the start of the body, in the order they were written.
        m_snapshot.RewindToBody();
        m_pField->ReadMembersFromReqBuffer(m_snapshot);
    });
}
