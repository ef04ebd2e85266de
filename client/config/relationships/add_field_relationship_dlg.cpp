/*
 * Lets the user choose a parent and a child field and hands the two keys back to the caller; it
 * adds no relationship itself. Init lends it the lookup and the relationship list, which must
 * outlive the run, and DoModal refuses to start without them. DoModal fills the parent candidates,
 * the first show loads them into the menu, and each change of parent rebuilds the child candidates
 * and the state of OK. The keys are stored when the dialog is accepted, so they are meaningful
 * after kIdOk.
 */
#include "client/config/relationships/add_field_relationship_dlg.h"

#include <QLabel>
#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

CAddFieldRelationshipDlg::CAddFieldRelationshipDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The sizes are dialog units, scaled by the font. Both menus and Cancel end at 223 (60 + 163
    // and 173 + 50), which leaves a margin of 7 in the width of 230.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(230), units.ToPixelsY(84));
    CNBTemplatePlacer t(*this);
    t.Place(new QLabel(QStringLiteral("Parent Field:"), this), 0, QRect(7, 9, 50, 10));
    m_pParentField = t.Place(new CNBDropdownDataMenu(this), kIdParentField, QRect(60, 7, 163, 14));
    t.Place(new QLabel(QStringLiteral("Child Field:"), this), 0, QRect(7, 32, 50, 10));
    m_pChildField = t.Place(new CNBDropdownDataMenu(this), kIdChildField, QRect(60, 30, 163, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(119, 63, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(173, 63, 50, 14));
    setTabOrder(m_pParentField, m_pChildField);
    setTabOrder(m_pChildField, m_pOk);
    setTabOrder(m_pOk, m_pCancel);
    connect(m_pParentField, &QComboBox::currentIndexChanged, this,
            &CAddFieldRelationshipDlg::OnParentChanged);
    connect(m_pOk, &QPushButton::clicked, this, &CAddFieldRelationshipDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CAddFieldRelationshipDlg::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CAddFieldRelationshipDlg::~CAddFieldRelationshipDlg() = default;

void CAddFieldRelationshipDlg::Init(CNBLookup* lookup, CRelationalFieldRecordList* relationships) {
    m_pLookup = lookup;
    m_pRelationships = relationships;
}

int32_t CAddFieldRelationshipDlg::DoModal() {
    if (m_pLookup == nullptr || m_pRelationships == nullptr) {
        return kConfigNotShown;
    }
    setWindowTitle(QString::fromLatin1(kCaption));
    FillParentCandidates();
    // Cleared for each run, so that a second DoModal loads the menus again with the new
    // candidates.
    m_bInitialised = false;
    // The dialog can be deleted while its modal loop runs, for example along with its parent.
    // After that no member may be touched.
    QPointer<CAddFieldRelationshipDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

bool CAddFieldRelationshipDlg::IsTakenChild(int32_t fieldKey) const {
    return m_pRelationships->GetParentField(fieldKey) != 0;
}

bool CAddFieldRelationshipDlg::HasPartnerInEvent(int32_t candidateKey) const {
    const CNBFieldDefinitionList* definitions = m_pLookup->GetFieldDefinitions();
    const int32_t owner = FieldKeyOwner(candidateKey);
    const int32_t parent = m_pRelationships->GetParentField(candidateKey);
    const int32_t root = m_pRelationships->GetRootParentField(candidateKey);
    // Definitions are counted from 1. Without a definition list the loop does not start and the
    // answer is false.
    for (ArrayIndexT i = 1; definitions != nullptr && i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* field = definitions->GetDefinitionAt(i);
        if (field == nullptr || field->GetEntityType() != kRecordKindDefect ||
            field->GetEntityRID() != owner || !field->IsCustomField() || field->IsDeleted() ||
            !field->IsActive()) {
            continue;
        }
        const int32_t kind = field->GetFieldType();
        const int32_t key = field->GetFieldKey();
        // These tests mirror the ones in FillChildCandidates, so a parent offered here does not
        // lead to an empty child menu.
        if ((kind == kFieldControlPopup || kind == kFieldControlVersionPopup) &&
            key != candidateKey && !IsTakenChild(key) && key != parent && key != root) {
            return true;
        }
    }
    return false;
}

void CAddFieldRelationshipDlg::FillParentCandidates() {
    m_pLookup->FillRelationshipFields(m_parents, true, true);
    // Counting down keeps the indexes still to be visited valid when an item is removed.
    for (int32_t i = m_parents.GetCount(); i >= 1; --i) {
        const int32_t key = m_parents.GetItemId(i);
        if (IsEventFieldKey(key) && !HasPartnerInEvent(key)) {
            m_parents.RemoveItem(i);
        }
    }
}

void CAddFieldRelationshipDlg::FillChildCandidates(int32_t parentKey) {
    m_pLookup->FillRelationshipFields(m_children, false, true);
    // Leaving out the root and the parent itself is enough to prevent a loop: in A → B → C the
    // root of C is A, and B drops out as a taken child.
    const int32_t root = m_pRelationships->GetRootParentField(parentKey);
    const bool eventParent = IsEventFieldKey(parentKey);
    for (int32_t i = m_children.GetCount(); i >= 1; --i) {
        const int32_t key = m_children.GetItemId(i);
        // An issue field as parent sets no limit on the owner, so it may lead an event's field.
        const bool otherOwner = eventParent && FieldKeyOwner(key) != FieldKeyOwner(parentKey);
        if (key == root || key == parentKey || IsTakenChild(key) || otherOwner) {
            m_children.RemoveItem(i);
        }
    }
}

void CAddFieldRelationshipDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CAddFieldRelationshipDlg::OnInitDialog() {
    m_pParentField->LoadDropdownData(&m_parents);
    // Called directly because the menu's signal comes only when the current index changes, which
    // loading does not guarantee.
    OnParentChanged();
}

void CAddFieldRelationshipDlg::OnParentChanged() {
    FillChildCandidates(m_pParentField->GetSelectedId());
    m_pChildField->LoadDropdownData(&m_children);
    m_pOk->setEnabled(m_children.GetCount() > 0);
}

void CAddFieldRelationshipDlg::accept() {
    // accept is public and can be called past the disabled OK button.
    if (m_children.GetCount() == 0) {
        return;
    }
    m_nParentKey = m_pParentField->GetSelectedId();
    m_nChildKey = m_pChildField->GetSelectedId();
    QDialog::accept();
}
