/*
 * Adapts the general custom-field dialog to the fields of one workflow event by overriding its
 * steps for columns, list, buttons, checking, adding and deleting. Init keeps the workflow and the
 * event, then hands the event's own field list to the base class. The list leaves out definitions
 * that the event claims through IsEventField. Turning a field's active mark over refills the list,
 * and a new field passes into the event's ownership.
 */
#include "client/config/workflow/edit_event_def_custom_fields_dlg.h"

#include <memory>
#include <utility>
#include <vector>

#include <QKeySequence>
#include <QShortcut>

#include "client/config/fields/custom_fields_list_ctrl.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_definition.h"
#include "model/workflow/workflow_edit.h"

CEditEventDefCustomFieldsDlg::CEditEventDefCustomFieldsDlg(QWidget* parent)
    : CCustomFieldsDialog(parent) {
    // F1 opens the event's topic, not the issue fields' one.
    for (QShortcut* shortcut : findChildren<QShortcut*>()) {
        // Qt reports a key held by two shortcuts of one window as ambiguous and activates neither,
        // so the inherited one must be gone before F1 is bound again. findChildren returned a list
        // of its own, which the deletion does not disturb.
        if (shortcut->key() == QKeySequence(Qt::Key_F1)) {
            delete shortcut;
        }
    }
    NBBindConfigHelp(*this, kEventHelpTopic);
    connect(m_pInactivate, &QPushButton::clicked, this,
            &CEditEventDefCustomFieldsDlg::OnInactivate);
}

CEditEventDefCustomFieldsDlg::~CEditEventDefCustomFieldsDlg() = default;

void CEditEventDefCustomFieldsDlg::Init(int32_t mode, CWorkflowEditObj* workflow, CDBDoc* document,
                                        CEventDefinitionEditObj* event) {
    // Both pointers are set before the base class runs, so that an override reached from its Init
    // already finds them.
    m_pWorkflow = workflow;
    m_pEvent = event;
    // The workflow is edited only in a session of its own, without issue
    // windows: the fields may always be restructured.
    CCustomFieldsDialog::Init(kRecordKindDefect, event != nullptr ? event->GetDefinitionID() : 0,
                              document, event != nullptr ? &event->GetFieldDefinitions() : nullptr,
                              mode == kConfigModeView ? kConfigModeView : kConfigModeEdit, true,
                              false, kEventFieldLimit, kDisplayNone);
    m_nAllowVersionPopup = 1;
}

void CEditEventDefCustomFieldsDlg::InitColumns() {
    const int32_t width = m_pFields->width() - 2 * m_pFields->frameWidth();
    // Integer division rounds the first three widths down and the last column takes the rest, so
    // no gap is left: 333 pixels give 66, 83, 49 and 135.
    const int32_t name = width * 20 / 100;
    const int32_t longLabel = width * 25 / 100;
    const int32_t code = width * 15 / 100;
    m_pFields->InsertColumn(0, "Name", kListFormatLeft, name);
    m_pFields->InsertColumn(1, "Long Label", kListFormatLeft, longLabel);
    m_pFields->InsertColumn(2, "Field Code", kListFormatLeft, code);
    m_pFields->InsertColumn(3, "Field Format", kListFormatLeft, width - name - longLabel - code);
    m_pFields->SubclassHeader();
}

void CEditEventDefCustomFieldsDlg::InitDisplayOptions() {
    // Once: the dialog keeps its shrunk size when it is shown again.
    if (!m_pDisplayGroup->isHidden()) {
        HideDisplayOptions();
    }
}

void CEditEventDefCustomFieldsDlg::FillList(int32_t select) {
    std::vector<CNBListRowModel::Row> rows;
    for (ArrayIndexT position = 1;
         m_pList != nullptr && m_pEvent != nullptr && position <= m_pList->GetCount(); ++position) {
        // Positions count from 1, and one without a matching definition is skipped, so rows and
        // positions can drift apart. That is why the row carries the position as its data.
        const CNBFieldDefinition* definition =
            m_pList->FindActiveByPosition(m_nRecordType, m_nOwner, static_cast<int32_t>(position));
        if (definition == nullptr || m_pEvent->IsEventField(definition->GetFieldID())) {
            continue;
        }
        CNBString code("%");
        code.AppendString(definition->GetFieldCode());
        code.Append("%");
        rows.push_back(
            {static_cast<ListValue>(position),
             {NBToQString(definition->GetShortName()), NBToQString(definition->GetLongName()),
              NBToQString(code), NBToQString(GetFormatText(definition))}});
    }
    m_pFields->Model().AssignRows(std::move(rows));
    const int32_t count = m_pFields->GetItemCount();
    if (count > 0) {
        // A row that no longer exists falls back to the first: with 3 rows, both -1 and 3 select
        // row 0.
        m_pFields->SelectItem(select < 0 || select >= count ? 0 : select);
        UpdateButtons();
    }
}

void CEditEventDefCustomFieldsDlg::UpdateButtons() {
    CCustomFieldsDialog::UpdateButtons();
    const CNBFieldDefinitionEditObj* chosen =
        m_pFields->GetDefinitionAt(m_pFields->GetSelectedIndex());
    // Set after the base class has updated the buttons. Without a selected field the text is
    // "Inactivate".
    m_pInactivate->setText(
        QString::fromLatin1(chosen != nullptr && !chosen->IsActive() ? "Activate" : "Inactivate"));
}

void CEditEventDefCustomFieldsDlg::OnInactivate() {
    const int32_t row = m_pFields->GetSelectedIndex();
    CNBFieldDefinitionEditObj* chosen = m_pFields->GetDefinitionAt(row);
    if (chosen == nullptr || !m_pInactivate->isEnabled()) {
        return;
    }
    chosen->SetActive(!chosen->IsActive());
    // The old row index is kept across the refill, and FillList falls back to row 0 if the list
    // became too short for it.
    FillList(row);
}

// False refuses the deletion, after the message has told the user where the field is in use.
bool CEditEventDefCustomFieldsDlg::ConfirmDelete(const CNBFieldDefinitionEditObj* definition) {
    if (definition->IsNotInUse()) {
        return true;
    }
    CNBString text;
    NBMessageBox(definition->GetInUseMessage(text), kMbOk | kMbIconStop);
    return false;
}

bool CEditEventDefCustomFieldsDlg::ValidateField(const CNBFieldDefinitionEditObj* definition,
                                                 CNBString& error) {
    // Without a workflow there is nothing to check the names against, and the field passes.
    return m_pWorkflow == nullptr || m_pWorkflow->ValidateEventField(m_pEvent, definition, error);
}

bool CEditEventDefCustomFieldsDlg::AddField(CNBFieldDefinitionEditObj* definition) {
    // The position has to be set first, because the pointer must not be used once the event has
    // taken the field.
    definition->SetPosition(m_pEvent->GetNextCustomFieldPosition());
    // The event numbers the field and keeps it, or destroys it when its list
    // cannot grow: either way it is no longer the caller's.
    m_pEvent->AddCustomField(std::unique_ptr<CNBFieldDefinitionEditObj>(definition));
    return true;
}
