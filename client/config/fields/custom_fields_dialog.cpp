/*
 * Edits a caller's list of custom field definitions in a modal window, together with the choice of
 * where the fields are displayed. Init stores the inputs and a serialised snapshot, DoModal runs
 * the window, and the first show event fills the rows. The button handlers change the shared list
 * directly, and its positions, counted from 1, decide the row order, so FillList rebuilds the rows
 * after each change. On closing, the current state is compared with the snapshot: accept reports a
 * change, and reject can read the snapshot back into the list. Init has to come before DoModal.
 */
#include "client/config/fields/custom_fields_dialog.h"

#include <QPointer>
#include <QRadioButton>

#include "client/config/fields/add_edit_custom_field.h"
#include "client/config/fields/custom_fields_list_ctrl.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The index of a text is also the display option its radio stands for, 0 to 2, so the order must
// match kDisplayOnTab, kDisplayFirst and kDisplayFirstTwo. The %DFLS_L% placeholder is replaced in
// InitDisplayOptions, once a document is known.
constexpr char kCustomFieldsRadioTexts[3][72] = {
    "Display all custom fields on the Custom Fields tab",
    "Display the first custom field in the main %DFLS_L% window",
    "Display the first two custom fields in the main %DFLS_L% window",
};
// The dialog-unit height the display group takes, with its gap.
constexpr int kCustomFieldsGroupHeight = 56;

}  // namespace

// Builds and wires the widgets without touching any data; the document and the list arrive later
// through Init. Positions are in dialog units, so the layout scales with the font.
CCustomFieldsDialog::CCustomFieldsDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(330), units.ToPixelsY(242));
    CNBTemplatePlacer t(*this);
    m_pIntro = t.Place(new CNBStatic(this), kIdIntro, QRect(7, 7, 256, 8));
    m_pIntro->setText(
        QStringLiteral("Use this dialog to add, edit, delete, or re-order custom fields."));
    m_pFields = t.Place(new CCustomFieldsListCtrl(this), kIdList, QRect(7, 20, 256, 140));
    m_pAdd = t.Button(kIdAdd, "Add", QRect(271, 20, 52, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(271, 37, 52, 14));
    m_pInactivate = t.Button(kIdInactivate, "Inactivate", QRect(271, 54, 52, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(271, 71, 52, 14));
    m_pUp = t.Button(kIdUp, "Up", QRect(271, 95, 52, 14));
    m_pDown = t.Button(kIdDown, "Down", QRect(271, 112, 52, 14));
    m_pDisplayGroup = t.Place(new CNBGroupBox(this), kIdDisplayGroup, QRect(7, 166, 316, 50));
    m_pDisplayGroup->setTitle(QStringLiteral("Display Location Options"));
    constexpr int32_t kRadioIds[3] = {kIdDisplayAll, kIdDisplayFirst, kIdDisplayFirstTwo};
    // The three radios sit 12 units apart, at 178, 190 and 202, inside the group box that spans
    // 166 to 216.
    for (int i = 0; i < 3; ++i) {
        m_pDisplayRadios[i] =
            t.Place(new QRadioButton(QString::fromLatin1(kCustomFieldsRadioTexts[i]), this),
                    kRadioIds[i], QRect(15, 178 + 12 * i, 300, 10));
        // clicked is not emitted by setChecked, so the preselection in InitDisplayOptions leaves
        // m_nDisplayOption alone. An option of -1 shows the first radio checked yet stays -1 until
        // a radio is clicked.
        connect(m_pDisplayRadios[i], &QRadioButton::clicked, this,
                [this, i] { m_nDisplayOption = static_cast<int16_t>(i); });
    }
    m_pOk = t.Button(kIdOk, "OK", QRect(214, 222, 52, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(271, 222, 52, 14));

    // Each call places its second widget right after its first, so the pairs must form one
    // unbroken chain from the list to Cancel.
    setTabOrder(m_pFields, m_pAdd);
    setTabOrder(m_pAdd, m_pEdit);
    setTabOrder(m_pEdit, m_pInactivate);
    setTabOrder(m_pInactivate, m_pDelete);
    setTabOrder(m_pDelete, m_pUp);
    setTabOrder(m_pUp, m_pDown);
    setTabOrder(m_pDown, m_pDisplayRadios[0]);
    setTabOrder(m_pDisplayRadios[0], m_pDisplayRadios[1]);
    setTabOrder(m_pDisplayRadios[1], m_pDisplayRadios[2]);
    setTabOrder(m_pDisplayRadios[2], m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pAdd, &QPushButton::clicked, this, &CCustomFieldsDialog::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CCustomFieldsDialog::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CCustomFieldsDialog::OnDelete);
    connect(m_pUp, &QPushButton::clicked, this, &CCustomFieldsDialog::OnUp);
    connect(m_pDown, &QPushButton::clicked, this, &CCustomFieldsDialog::OnDown);
    // OK and Cancel go through the overrides of accept and reject, which decide by comparing with
    // the snapshot what the dialog answers.
    connect(m_pOk, &QPushButton::clicked, this, &CCustomFieldsDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CCustomFieldsDialog::reject);
    connect(m_pFields->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_pFields, &QAbstractItemView::clicked, this, [this] { UpdateButtons(); });
    // A double click follows the state of the Edit button, so it opens nothing that the button
    // would refuse.
    connect(m_pFields, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_pEdit->isEnabled()) {
            OnEdit();
        }
    });
    NBBindConfigHelp(*this, kHelpTopic);
}

CCustomFieldsDialog::~CCustomFieldsDialog() = default;

// Must run before DoModal. The list and the document are kept as plain pointers and have to
// outlive the dialog's use. A negative displayOption is recorded as having no option.
void CCustomFieldsDialog::Init(int32_t recordType, int32_t owner, CDBDoc* document,
                               CNBFieldDefinitionListEditObj* list, int32_t mode,
                               bool mayRestructure, bool windowsOpen, int32_t limit,
                               int16_t displayOption) {
    m_nRecordType = recordType;
    m_nOwner = owner;
    m_pDocument = document;
    m_pLookup = document != nullptr ? document->GetLookup() : nullptr;
    m_pList = list;
    m_nMode = mode;
    m_bMayRestructure = mayRestructure;
    m_bWindowsOpen = windowsOpen;
    m_nLimit = limit;
    m_nDisplayOption = displayOption;
    m_bHasDisplayOption = displayOption >= 0;
    // WriteState reads m_pList and m_nDisplayOption, so the snapshot comes after both are set and
    // is skipped without a list.
    if (list != nullptr) {
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { WriteState(b); });
    }
}

int32_t CCustomFieldsDialog::DoModal() {
    if (m_pDocument == nullptr || m_pList == nullptr) {
        return kConfigNotShown;
    }
    // Clearing the flag makes the next show event fill the dialog again, so one object can be run
    // more than once.
    m_bInitialised = false;
    // The dialog may be destroyed while its event loop runs. The guarded pointer then turns null,
    // and the function returns without touching a member.
    QPointer<CCustomFieldsDialog> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

// A window can get several show events during one run; the flag lets the first one alone do the
// set-up, so later ones do not reset the rows or the selection.
void CCustomFieldsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CCustomFieldsDialog::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    // The columns survive from an earlier run of the same object and must not be inserted twice.
    if (m_pFields->GetColumnCount() == 0) {
        InitColumns();
    }
    m_pFields->SetFieldList(m_pList, m_nRecordType, m_nOwner);
    // In view mode the Edit button opens the properties for reading, and Cancel becomes the
    // default button, so Enter closes the dialog.
    if (m_nMode == kConfigModeView) {
        m_pEdit->setText(QStringLiteral("View"));
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_pCancel->setDefault(true);
    }
    FillList(0);
    InitDisplayOptions();
    // FillList refreshes the buttons when it has rows; this call sets them for an empty list too.
    UpdateButtons();
}

void CCustomFieldsDialog::InitColumns() {
    // The widths are pixels of the template's font, 1.5 to a dialog unit:
    // scaled with the font so the format texts fit.
    const CNBDialogUnits units(font());
    const auto scaled = [&](int32_t pixels) { return units.ToPixelsX(pixels * 2 / 3); };
    // The name column gets what the other two leave: 171 is 90 plus 81. In dialog units, 90 pixels
    // become 60 and 81 become 54, so 114 units are taken off the inner width.
    const int32_t width = m_pFields->width() - 2 * m_pFields->frameWidth();
    m_pFields->InsertColumn(0, "Field Name", kListFormatLeft, width - scaled(171));
    m_pFields->InsertColumn(1, "Field Format", kListFormatLeft, scaled(90));
    m_pFields->InsertColumn(2, "Field Code", kListFormatLeft, scaled(81));
    m_pFields->SubclassHeader();
}

void CCustomFieldsDialog::InitDisplayOptions() {
    m_pInactivate->hide();
    // Delete closes the gap that the hidden button leaves. Repeating this on a second run changes
    // nothing.
    m_pDelete->move(m_pInactivate->pos());
    for (int i = 0; i < 3; ++i) {
        m_pDisplayRadios[i]->setText(NBConfigQText(m_pDocument, kCustomFieldsRadioTexts[i]));
    }
    // Any value other than the two main window options, -1 included, falls back to the first
    // radio.
    const int checked = m_nDisplayOption == kDisplayFirst      ? 1
                        : m_nDisplayOption == kDisplayFirstTwo ? 2
                                                               : 0;
    m_pDisplayRadios[checked]->setChecked(true);
    const bool enabled = m_bMayRestructure && !m_bWindowsOpen;
    for (QRadioButton* radio : m_pDisplayRadios) {
        radio->setEnabled(enabled);
    }
}

// The shift of 56 units is the distance from the top of the group at 166 to the ending buttons at
// 222. Call it once per dialog, since each call moves the buttons and shrinks the window again.
void CCustomFieldsDialog::HideDisplayOptions() {
    m_pDisplayGroup->hide();
    for (QRadioButton* radio : m_pDisplayRadios) {
        radio->hide();
    }
    const CNBDialogUnits units(font());
    const int shift = units.ToPixelsY(kCustomFieldsGroupHeight);
    m_pOk->move(m_pOk->x(), m_pOk->y() - shift);
    m_pCancel->move(m_pCancel->x(), m_pCancel->y() - shift);
    setFixedSize(width(), height() - shift);
}

CNBString CCustomFieldsDialog::GetFormatText(const CNBFieldDefinition* definition) {
    CNBString text;
    if (definition != nullptr) {
        GetFieldControlName(definition->GetFieldType(), definition->GetFieldOpts(), text);
    }
    return text;
}

// Rebuilds the rows by asking the list for positions 1, 2, 3 and so on, so the rows come in
// position order however the list stores them. select is a row counted from 0; a value out of
// range selects the first row.
void CCustomFieldsDialog::FillList(int32_t select) {
    m_pFields->DeleteAllItems();
    // The list also holds entries that get no row, such as deleted fields and those of other
    // owners. Its full count is therefore an upper bound for the positions, and positions without
    // a match are skipped.
    for (ArrayIndexT position = 1; m_pList != nullptr && position <= m_pList->GetCount();
         ++position) {
        const CNBFieldDefinition* definition =
            m_pList->FindActiveByPosition(m_nRecordType, m_nOwner, static_cast<int32_t>(position));
        if (definition == nullptr) {
            continue;
        }
        const int32_t row =
            m_pFields->InsertItem(m_pFields->GetItemCount(), definition->GetShortName().GetText());
        m_pFields->SetItemData(row, static_cast<ListValue>(position));
        m_pFields->SetItemText(row, 1, GetFormatText(definition).GetText());
        CNBString code("%");
        code.AppendString(definition->GetFieldCode());
        code.Append("%");
        m_pFields->SetItemText(row, 2, code.GetText());
    }
    const int32_t rows = m_pFields->GetItemCount();
    // With no rows the buttons are left as they were, so a caller that may have emptied the list
    // calls UpdateButtons itself.
    if (rows > 0) {
        m_pFields->SelectItem(select < 0 || select >= rows ? 0 : select);
        UpdateButtons();
    }
}

// Three cases exclude one another. View mode enables just Edit; without the right to restructure,
// or with windows open, Edit works for pop-up fields alone; otherwise everything follows the
// selection. With three rows and row 2 selected, Up is on and Down is off, because 2 is not below
// 3 - 1.
void CCustomFieldsDialog::UpdateButtons() {
    const int32_t sel = m_pFields->GetSelectedIndex();
    const int32_t rows = m_pFields->GetItemCount();
    const CNBFieldDefinitionEditObj* chosen = m_pFields->GetDefinitionAt(sel);
    bool add = false, edit = false, remove = false, up = false, down = false;
    if (m_nMode == kConfigModeView) {
        // This holds even without a selection; OnEdit returns when no definition is chosen.
        edit = true;
    } else if (!m_bMayRestructure || m_bWindowsOpen) {
        edit = chosen != nullptr && chosen->GetFieldType() == kFieldControlPopup;
    } else {
        add = true;
        edit = remove = chosen != nullptr;
        up = chosen != nullptr && sel > 0;
        down = chosen != nullptr && sel < rows - 1;
    }
    m_pAdd->setEnabled(add);
    m_pEdit->setEnabled(edit);
    m_pDelete->setEnabled(remove);
    m_pInactivate->setEnabled(remove);
    m_pUp->setEnabled(up);
    m_pDown->setEnabled(down);
}

// Reads m_pList without a check, relying on DoModal refusing to run without a list.
int32_t CCustomFieldsDialog::CountLiveFields() const {
    return m_pList->CountLiveCustomFieldsOfOwner(m_nRecordType, m_nOwner);
}

void CCustomFieldsDialog::OnAdd() {
    if (m_nMode == kConfigModeView || !m_pAdd->isEnabled()) {
        return;
    }
    // Deleted fields do not count, so marking one deleted makes room at once. With a limit of 100,
    // the hundredth field can still be added and the next one is refused.
    if (CountLiveFields() >= m_nLimit) {
        CNBString text("The limit of ");
        text.AppendInt(m_nLimit);
        text.Append(" ");
        text.Append(kLimitText);
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return;
    }
    CAddEditCustomField dialog(this);
    dialog.Init(m_nRecordType, m_nOwner, kConfigModeAdd, nullptr, this, m_nAllowVersionPopup);
    dialog.m_pList = m_pList;
    dialog.m_bMayRestructure = m_bMayRestructure;
    dialog.m_nWindowsOpen = m_bWindowsOpen ? 1 : 0;
    dialog.m_pHelpTopic = kAddHelpTopic;
    if (dialog.DoModal() != kIdOk) {
        return;
    }
    std::unique_ptr<CNBFieldDefinitionEditObj> added = dialog.TakeDefinition();
    if (added == nullptr) {
        return;
    }
    // Other kinds, such as a check box, keep the default value that a new definition starts with.
    const int16_t kind = added->GetFieldType();
    if (kind == kFieldControlPopup || kind == kFieldControlVersionPopup) {
        added->SetDefaultVal(kFieldDefaultNone);
    } else if (kind == kFieldControlEdit) {
        added->SetDefaultVal(kFieldDefaultNoDefault);
    }
    // The list owns the definition only when AddField answers true. Until then the unique_ptr
    // keeps it, and deletes it on a refusal.
    if (AddField(added.get())) {
        added.release();
        // The count now includes the new field, which stands last: with four live fields, row 3 is
        // selected.
        FillList(CountLiveFields() - 1);
    }
}

bool CCustomFieldsDialog::AddField(CNBFieldDefinitionEditObj* definition) {
    // Counted before the insertion, so three live fields give the new one position 4.
    definition->SetPosition(CountLiveFields() + 1);
    // Counted among the custom fields until the server numbers it when it
    // stores it.
    definition->SetFieldID(static_cast<int16_t>(m_pList->NextCustomFieldId(kFirstCustomFieldId)));
    return m_pList->InsertSortedIfNotNull(definition);
}

// The chosen definition is edited in place inside the list, so after OK only the rows need
// rebuilding. View mode is passed on to the properties dialog.
void CCustomFieldsDialog::OnEdit() {
    const int32_t row = m_pFields->GetSelectedIndex();
    CNBFieldDefinitionEditObj* chosen = m_pFields->GetDefinitionAt(row);
    if (chosen == nullptr || !m_pEdit->isEnabled()) {
        return;
    }
    CAddEditCustomField dialog(this);
    dialog.Init(m_nRecordType, m_nOwner,
                m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit, chosen, this,
                m_nAllowVersionPopup);
    dialog.m_pList = m_pList;
    dialog.m_bMayRestructure = m_bMayRestructure;
    dialog.m_nWindowsOpen = m_bWindowsOpen ? 1 : 0;
    // An edit is not shown without a document, unlike an add.
    dialog.m_pDocument = m_pDocument;
    dialog.m_pHelpTopic = kEditHelpTopic;
    dialog.m_nFieldKey = MakeFieldKey(m_nOwner, chosen->GetFieldID());
    if (dialog.DoModal() == kIdOk) {
        FillList(row);
    }
}

// Asks up to two questions, and No to either keeps the field. The relationship question is for
// stored fields that are a parent in a relationship; a new field has just a provisional ID. No is
// the default button of both.
bool CCustomFieldsDialog::ConfirmDelete(const CNBFieldDefinitionEditObj* definition) {
    const CRelationalFieldRecordList* relations =
        m_pLookup != nullptr ? m_pLookup->GetRelationalFieldRecords() : nullptr;
    if (!definition->IsNew() && relations != nullptr && relations->GetCount() > 0 &&
        relations->IsParentField(definition->GetFieldKey()) &&
        NBMessageBox(NBConfigText(m_pDocument, kRelationshipQuestion),
                     kMbYesNo | kMbIconExclamation | kMbDefButton2) == kIdNo) {
        return false;
    }
    return NBMessageBox(NBConfigText(m_pDocument, kDeleteQuestion), kMbYesNo | kMbDefButton2) !=
           kIdNo;
}

void CCustomFieldsDialog::OnDelete() {
    const int32_t row = m_pFields->GetSelectedIndex();
    CNBFieldDefinitionEditObj* chosen = m_pFields->GetDefinitionAt(row);
    if (chosen == nullptr || !m_pDelete->isEnabled() || !ConfirmDelete(chosen)) {
        return;
    }
    // Read before DeleteItem, because a field that was never stored is removed from the list
    // altogether and chosen must not be used afterwards.
    const int32_t position = chosen->GetPosition();
    CItemWithDBRecordId* item = chosen;
    m_pList->DeleteItem(&item);
    const int32_t live = CountLiveFields();
    // Closes the gap unless the last field went. Deleting position 2 of 3 leaves 2 live, 1 differs
    // from 2, and position 3 becomes 2. Deleting position 3 gives 2 equal to 2, with nothing to
    // move.
    if (position - 1 != live) {
        for (ArrayIndexT i = 1; i <= m_pList->GetCount(); ++i) {
            CNBFieldDefinition* other = m_pList->GetDefinitionAt(i);
            // Deleted fields and those of other types or owners keep their positions, as they are
            // not part of this sequence.
            if (!other->IsDeleted() && other->GetEntityType() == m_nRecordType &&
                other->GetEntityRID() == m_nOwner && other->GetPosition() > position) {
                other->SetPosition(other->GetPosition() - 1);
            }
        }
    }
    // The same row now shows the following field; after deleting the last row, the new last one is
    // selected.
    FillList(row < live ? row : live - 1);
    UpdateButtons();
}

// Swaps the positions of two neighbouring rows and keeps the moved field selected. Moving down and
// up again restores the original bytes, so it does not count as a change.
void CCustomFieldsDialog::MoveSelected(int32_t step) {
    const int32_t row = m_pFields->GetSelectedIndex();
    CNBFieldDefinitionEditObj* chosen = m_pFields->GetDefinitionAt(row);
    CNBFieldDefinitionEditObj* other = m_pFields->GetDefinitionAt(row + step);
    if (chosen == nullptr || other == nullptr) {
        return;
    }
    const int32_t position = chosen->GetPosition();
    chosen->SetPosition(other->GetPosition());
    other->SetPosition(position);
    FillList(row + step);
}

void CCustomFieldsDialog::OnUp() {
    if (m_pUp->isEnabled()) {
        MoveSelected(-1);
    }
}

void CCustomFieldsDialog::OnDown() {
    if (m_pDown->isEnabled()) {
        MoveSelected(1);
    }
}

bool CCustomFieldsDialog::ValidateField(const CNBFieldDefinitionEditObj* definition,
                                        CNBString& error) {
    CNBFieldDefinitionList others;
    // The temporary list borrows definitions that belong to the lookup. Without this setting its
    // destructor would delete them.
    others.m_bOwnsItems = false;
    const CNBFieldDefinitionList* known =
        m_pLookup != nullptr ? m_pLookup->GetFieldDefinitions() : nullptr;
    for (ArrayIndexT i = 1; known != nullptr && i <= known->GetCount(); ++i) {
        CNBFieldDefinition* field = known->GetDefinitionAt(i);
        // Collects the issue fields with a nonzero owner, which are the event fields named in the
        // suffix. Without a lookup the check covers m_pList alone.
        if (field->GetEntityType() == kRecordKindDefect && field->GetEntityRID() != 0) {
            others.AddItem(field);
        }
    }
    return m_pList->ValidateUniqueness(definition, &others, error, kUniqueSuffix);
}

// The order, list first and option second, is a contract with reject, which reads the snapshot
// back the same way.
void CCustomFieldsDialog::WriteState(CNBReqBuffer& buffer) const {
    m_pList->WriteToReqBuffer(buffer);
    buffer.WriteShort(m_nDisplayOption);
}

// Compares serialised states instead of tracking edits, so changes that cancel each other out
// count as none.
bool CCustomFieldsDialog::IsModified() const {
    return NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { WriteState(b); });
}

// OK without a change ends as a rejection, which spares the opener a needless save. View mode ends
// that way too.
void CCustomFieldsDialog::accept() {
    if (m_nMode != kConfigModeView && IsModified()) {
        QDialog::accept();
        return;
    }
    QDialog::reject();
}

// Escape also arrives here. Yes continues as OK, No restores the snapshot and closes, and any
// other answer leaves the dialog open with its changes.
void CCustomFieldsDialog::reject() {
    if (m_nMode == kConfigModeView || !IsModified()) {
        QDialog::reject();
        return;
    }
    const int32_t answer = NBAskSaveConfigChanges();
    if (answer == kIdYes) {
        accept();
        return;
    }
    if (answer != kIdNo) {
        return;
    }
    // Back to the list and the option exactly as they came.
    m_pList->RemoveAll();
    m_snapshot.RewindToBody();
    m_pList->ReadFromReqBuffer(m_snapshot);
    m_nDisplayOption = m_snapshot.ReadShort();
    QDialog::reject();
}
