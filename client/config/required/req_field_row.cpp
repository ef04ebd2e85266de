/*
 * Edits one field's required flag and default value as a row of widgets over plain members. Init
 * copies the settings out of the definition and fills the choices; showEvent pushes the members
 * into the controls, and the control signals bring the person's changes back. The definition
 * itself is not written here, so the owner must read the getters to keep a change.
 * CReqDefectFieldRow supplies the choices and the rule for the check box by looking the field up
 * by key.
 */
#include "client/config/required/req_field_row.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"

CReqFieldRow::CReqFieldRow(QWidget* parent) : QWidget(parent) {
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kWidthUnits), units.ToPixelsY(kHeightUnits));
    CNBTemplatePlacer t(*this);
    m_pRequired =
        t.Place(new CNBButton(this, CNBButton::Kind::kCheckBox), kIdRequired, QRect(4, 3, 10, 10));
    m_pName = t.Label(kIdName, "", QRect(17, 4, 118, 8));
    m_pDefaults = t.Menu(kIdDefault, QRect(140, 1, 106, 100));
    setTabOrder(m_pRequired, m_pDefaults);
    // Both signals come from the person's own action, so setting the controls in showEvent does
    // not write back into the members.
    connect(m_pRequired, &QAbstractButton::clicked, this,
            [this] { m_bRequired = m_pRequired->GetCheck() == 1; });
    connect(m_pDefaults, qOverload<int>(&QComboBox::activated), this,
            [this] { m_nDefaultValue = m_pDefaults->GetSelectedId(); });
}

CReqFieldRow::~CReqFieldRow() = default;

void CReqFieldRow::Init(const char* caption, const CNBFieldDefinition& definition,
                        const CNBLookup* lookup) {
    m_pLookup = lookup;
    m_strCaption = caption != nullptr ? caption : "";
    m_nFieldKey = definition.GetFieldKey();
    m_bRequired = definition.IsRequired();
    m_bDefaultSettable = definition.GetAllowDeflt();
    m_nDefaultValue = definition.GetDefaultVal();
    m_nGivenDefault = m_nDefaultValue;
    // A pop-up without a default shows its "not set" entry, whose id is 0.
    if (definition.GetFieldType() == kFieldControlPopup && m_nDefaultValue == kFieldDefaultNone) {
        m_nDefaultValue = 0;
    }
    // With a pop-up given kFieldDefaultNone, the given value stays -1 while the shown and opening
    // values are 0. GetDefaultValue finds those two equal and returns -1.
    m_nOpeningDefault = m_nDefaultValue;
    // Comes last because the override reads m_pLookup and m_nFieldKey.
    LoadDefaultChoices();
}

void CReqFieldRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_pName->setText(NBToQString(m_strCaption));
    m_pRequired->SetCheck(m_bRequired ? 1 : 0);
    // Only disables the box; a flag that came in as set stays set and is stored back.
    m_pRequired->setEnabled(CanBeRequired(m_nFieldKey));
    m_pDefaults->SelectId(m_nDefaultValue);
    m_pDefaults->setEnabled(m_bDefaultSettable);
}

void CReqFieldRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list takes the row's width beyond its place.
    const int32_t margin = CNBDialogUnits(font()).ToPixelsX(4);
    // The clamp keeps the width from going negative when the row is narrower than the list's left
    // edge plus the margin.
    m_pDefaults->resize(std::max(0, width() - m_pDefaults->x() - margin), m_pDefaults->height());
}

void CReqFieldRow::keyPressEvent(QKeyEvent* event) {
    // Enter inside a row must not reach the dialog's default button; Esc
    // goes on to the dialog, whose Cancel stores the rows and asks.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CReqDefectFieldRow::LoadDefaultChoices() {
    CNBDropdownData values;
    FillDefaultChoices(values);
    m_pDefaults->LoadDropdownData(&values);
}

void CReqDefectFieldRow::FillDefaultChoices(CNBDropdownData& values) {
    if (m_pLookup != nullptr) {
        m_pLookup->FillDefaultValueDropdown(kRecordKindDefect, m_nFieldKey, values);
    }
}

bool CReqDefectFieldRow::CanBeRequired(int32_t fieldKey) {
    const CNBFieldDefinition* definition =
        m_pLookup != nullptr ? m_pLookup->FindFieldDefinitionByKey(kRecordKindDefect, fieldKey)
                             : nullptr;
    if (definition == nullptr) {
        return true;
    }
    const int16_t kind = definition->GetFieldType();
    if (kind == kFieldControlCheckBox) {
        return false;
    }
    if (!IsEventFieldKey(fieldKey)) {
        return true;
    }
    // Event fields refuse two more kinds than issue fields do; an event's ordinary pop-up can
    // still be required.
    return kind != kFieldControlVersionPopup && kind != kFieldControlEdit;
}
