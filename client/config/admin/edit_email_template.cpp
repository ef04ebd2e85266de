/*
 * Edits one template in place through a modal dialog. SetTemplate and SetFlags come first; DoModal
 * then takes a snapshot of the template, and the first show fills the controls from it. OK writes
 * the controls into the template and validates it, while Cancel compares the controls with the
 * snapshot and asks before dropping changes. The same controls serve adding, editing and viewing,
 * with the flags deciding the caption and what is enabled.
 */
#include "client/config/admin/edit_email_template.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>

#include "client/config/config_dialog.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_definition.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"

namespace {

// Used for the snapshot and for the later comparison alike, so that both sides hold the same
// members in the same form.
void MailTemplateWriteTo(const CEmailTemplate& mailTemplate, CNBReqBuffer& buffer) {
    mailTemplate.WriteMembersToReqBuffer(buffer);
}

void MailTemplateFrame(CNBTemplatePlacer& t, QWidget& dialog, const char* title, QRect rect) {
    auto* frame = t.Place(new CNBGroupBox(&dialog), 0, rect);
    frame->setTitle(QString::fromLatin1(title));
}

QRadioButton* MailTemplateRadio(CNBTemplatePlacer& t, QWidget& dialog, int32_t id, const char* text,
                                QRect rect) {
    return t.Place(new QRadioButton(QString::fromLatin1(text), &dialog), id, rect);
}

}  // namespace

CEditEmailTemplate::CEditEmailTemplate(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(330), units.ToPixelsY(328));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Name:", QRect(7, 9, 50, 8));
    m_pName = t.NBEdit(kIdName, QRect(66, 7, 150, 12));
    NBLimitTextBytes(m_pName, kNameLimit);
    t.Label(0, "Description:", QRect(7, 25, 56, 8));
    m_pDescription = t.Place(new CNBSpellEdit(this, true), kIdDescription, QRect(66, 23, 257, 12));
    m_pDescription->SetLimitText(kTextLimit);

    MailTemplateFrame(t, *this, "Template Format", QRect(7, 40, 316, 150));
    t.Label(0, "Subject:", QRect(14, 55, 60, 8));
    m_pSubject = t.Place(new CNBSpellEdit(this, true), kIdSubject, QRect(80, 53, 236, 12));
    m_pSubject->SetLimitText(kTextLimit);
    t.Label(0, "Body of message:", QRect(14, 70, 100, 8));
    m_pBody = t.MultiLine(kIdBody, QRect(14, 80, 302, 86));
    t.Label(0, "Available field codes:", QRect(14, 173, 80, 8));
    m_pFieldCodes = t.Menu(kIdFieldCodes, QRect(96, 171, 220, 12));

    MailTemplateFrame(t, *this, "Template Access", QRect(7, 194, 316, 52));
    m_pAllUsers = MailTemplateRadio(t, *this, kIdAllUsers, "All users can view this template",
                                    QRect(14, 206, 300, 10));
    m_pGroupsOnly = MailTemplateRadio(
        t, *this, kIdGroupsOnly,
        "Only allow users in the following groups to view this template:", QRect(14, 218, 300, 10));
    m_pGroups =
        t.Place(new CNBMultiSelectDropdownDataMenu(this), kIdGroups, QRect(26, 230, 290, 12));
    // Keeps the width from the layout but takes the control's preferred height in place of the 12
    // units given above.
    m_pGroups->resize(m_pGroups->width(), m_pGroups->sizeHint().height());

    MailTemplateFrame(t, *this, "Recipient list for email notifications", QRect(7, 250, 316, 40));
    m_pSingle =
        MailTemplateRadio(t, *this, kIdSingleRecipient,
                          "Each email has a single recipient (ensures privacy of email addresses)",
                          QRect(14, 262, 300, 10));
    m_pMultiple = MailTemplateRadio(
        t, *this, kIdMultipleRecipients,
        "Email contains multiple recipients (can see who received mail)", QRect(14, 274, 300, 10));
    m_pHtml = t.Check(kIdHtml, "Send email in HTML format", QRect(7, 294, 200, 10));

    m_pOk = t.Button(kIdOk, "OK", QRect(219, 308, 50, 14));
    // The member is held as a QAbstractButton, which has no setDefault; that belongs to
    // QPushButton.
    static_cast<QPushButton*>(m_pOk)->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(273, 308, 50, 14));

    // The two pairs of radios share the dialog as parent: each pair its own group.
    auto* access = new QButtonGroup(this);
    access->addButton(m_pAllUsers);
    access->addButton(m_pGroupsOnly);
    auto* recipients = new QButtonGroup(this);
    recipients->addButton(m_pSingle);
    recipients->addButton(m_pMultiple);

    connect(m_pAllUsers, &QRadioButton::clicked, this, &CEditEmailTemplate::OnAccessClicked);
    connect(m_pGroupsOnly, &QRadioButton::clicked, this, &CEditEmailTemplate::OnAccessClicked);
    connect(m_pHtml, &QCheckBox::clicked, this, &CEditEmailTemplate::OnHtmlClicked);
    connect(m_pOk, &QAbstractButton::clicked, this, &CEditEmailTemplate::accept);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CEditEmailTemplate::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CEditEmailTemplate::~CEditEmailTemplate() = default;

// Both pointers are kept, so the template and the lookup must outlive the dialog's run. Clearing
// the flag makes the next show load the new template into the controls.
void CEditEmailTemplate::SetTemplate(CEmailTemplate* mailTemplate, const CNBLookup* lookup) {
    m_pTemplate = mailTemplate;
    m_pLookup = lookup;
    m_bInitialised = false;
}

void CEditEmailTemplate::SetFlags(bool editable, bool add, bool usesMAPI) {
    m_bEditable = editable;
    m_bAdd = add;
    m_bUsesMAPI = usesMAPI;
}

int32_t CEditEmailTemplate::DoModal() {
    if (m_pTemplate == nullptr || m_pLookup == nullptr) {
        return kConfigNotShown;
    }
    // Taken before the dialog is shown, while the template is still as the caller passed it.
    // IsChanged and RestoreFromSnapshot both depend on it.
    NBTakeConfigSnapshot(m_snapshot,
                         [&](CNBReqBuffer& b) { MailTemplateWriteTo(*m_pTemplate, b); });
    m_bInitialised = false;
    QPointer<CEditEmailTemplate> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    // Any ending other than OK is reported as a cancel, so callers need to test for kIdOk alone.
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CEditEmailTemplate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditEmailTemplate::OnInitDialog() {
    if (m_pTemplate == nullptr || m_pLookup == nullptr) {
        return;
    }
    CNBString title(m_bAdd ? kAddCaption : m_bEditable ? kEditCaption : kViewCaption);
    // The add caption stands alone; the other two end in a dash and take the name, as in "View
    // Email Template - Weekly summary". Labels are replaced after the name is joined on, so macros
    // inside the name are replaced too.
    if (!m_bAdd) {
        title += m_pTemplate->GetName();
    }
    m_pLookup->ReplaceLabelMacros(title);
    setWindowTitle(NBToQString(title.GetText()));

    m_pName->SetText(m_pTemplate->GetName());
    m_pDescription->SetText(m_pTemplate->GetDescription());
    m_pSubject->SetText(m_pTemplate->GetSubject());
    m_pBody->SetText(m_pTemplate->GetBody());
    (m_pTemplate->IsOneMessageForAll() ? m_pMultiple : m_pSingle)->setChecked(true);

    m_groupData.RemoveAll();
    m_pLookup->FillItemDropdown(NBKindCode("ugrp"), m_groupData, -2, false, false, -1);
    m_pGroups->ResetContent();
    m_pGroups->LoadDropdownData(&m_groupData);
    // The template's own groups come first. The default group is ticked only when the template
    // names none, and -1 means that there is no default.
    if (m_pTemplate->GetGroups().GetCount() > 0) {
        m_pGroups->SetChecksByIds(m_pTemplate->GetGroups(), true, true);
    } else if (m_nDefaultGroup != -1) {
        m_pGroups->SetCheckById(m_nDefaultGroup, true);
    }

    m_fieldCodeData.RemoveAll();
    m_pLookup->FillPlaceholderDropdown(kRecordKindDefect, m_fieldCodeData);
    m_pFieldCodes->LoadDropdownData(&m_fieldCodeData);

    (m_pTemplate->IsForAllGroups() ? m_pAllUsers : m_pGroupsOnly)->setChecked(true);
    m_pHtml->setChecked(m_pTemplate->IsSendAsHTML());

    // The groups dropdown is left out because it also depends on the access radios, which
    // OnAccessClicked takes into account below. The field codes are left out too and stay usable
    // in a view.
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_pName, m_pDescription, m_pSubject, m_pBody, m_pAllUsers,
                                         m_pGroupsOnly, m_pSingle, m_pMultiple, m_pHtml}) {
        input->setEnabled(m_bEditable);
    }
    if (!m_bEditable) {
        NBShowConfigViewButtons(m_pOk, m_pCancel);
    }
    // The setChecked calls above raise no clicked signal, so the state of the groups dropdown has
    // to be worked out by hand.
    OnAccessClicked();
    m_pName->setFocus();
}

void CEditEmailTemplate::OnAccessClicked() {
    m_pGroups->setEnabled(m_bEditable && m_pGroupsOnly->isChecked());
}

void CEditEmailTemplate::OnHtmlClicked() {
    // Asks only when the box has just been turned on and the server sends through MAPI. Taking the
    // tick off again with setChecked raises no clicked signal, so the question does not repeat.
    if (m_bUsesMAPI && m_pHtml->isChecked() &&
        NBMessageBox(kMAPIQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) {
        m_pHtml->setChecked(false);
    }
}

// Writes to whichever template it is given: the real one on OK, a throwaway copy in IsChanged.
void CEditEmailTemplate::ApplyControls(CEmailTemplate& mailTemplate) const {
    mailTemplate.SetName(m_pName->GetText().GetText());
    mailTemplate.SetDescription(m_pDescription->GetText().GetText());
    mailTemplate.SetSubject(m_pSubject->GetText().GetText());
    mailTemplate.SetBody(m_pBody->GetText().GetText());
    mailTemplate.SetOneMessageForAll(!m_pSingle->isChecked());
    mailTemplate.SetSendAsHTML(m_pHtml->isChecked());
    mailTemplate.SetForAllGroups(m_pAllUsers->isChecked());
    // Emptied first, so that the ticked ids replace the old ones instead of joining them. With
    // "All users" checked the list stays empty, and groups still ticked in the disabled dropdown
    // are not kept.
    mailTemplate.GetGroups().RemoveAllItems();
    if (m_pGroupsOnly->isChecked()) {
        m_pGroups->GetCheckedIds(mailTemplate.GetGroups());
    }
}

bool CEditEmailTemplate::ApplyAndValidate() {
    // Validate looks at the template and not at the controls, so the values have to go in before
    // the check.
    ApplyControls(*m_pTemplate);
    CNBString reason;
    if (!m_pTemplate->Validate(reason)) {
        NBMessageBox(reason, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

void CEditEmailTemplate::accept() {
    // In a view OK has nothing to apply. Calling the base class's reject closes the dialog without
    // the question about changes, and DoModal returns kIdCancel.
    if (m_pTemplate == nullptr || !m_bEditable) {
        QDialog::reject();
        return;
    }
    if (ApplyAndValidate()) {
        QDialog::accept();
    }
}

bool CEditEmailTemplate::IsChanged() const {
    if (m_pTemplate == nullptr || !m_bEditable) {
        return false;
    }
    // The controls are applied to a copy, so asking about changes leaves the real template alone.
    // The copy is filled through a buffer, which brings along the members that have no control
    // here; otherwise they would count as differences. If just the description was typed over,
    // that alone makes the copy differ from the snapshot.
    CEmailTemplate copy;
    {
        CNBReqBuffer buffer;
        m_pTemplate->WriteMembersToReqBuffer(buffer);
        buffer.RewindToBody();
        copy.ReadMembersFromReqBuffer(buffer);
    }
    ApplyControls(copy);
    return NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { MailTemplateWriteTo(copy, b); });
}

void CEditEmailTemplate::RestoreFromSnapshot() {
    m_pTemplate->ReadMembersFromReqBuffer(m_snapshot);
    // Reading moves the buffer's position on; the rewind lets the snapshot be read again from its
    // body.
    m_snapshot.RewindToBody();
}

// Yes goes through accept, so values that fail validation keep the dialog open. No puts the
// snapshot back into the template before closing. Any other answer returns to editing with the
// controls untouched.
void CEditEmailTemplate::reject() {
    if (!IsChanged()) {
        QDialog::reject();
        return;
    }
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            accept();
            return;
        case kIdNo:
            RestoreFromSnapshot();
            QDialog::reject();
            return;
        default:
            return;
    }
}
